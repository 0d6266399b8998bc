// The bitmap buttons: a toggle showing the upper or lower half of its
// background, a momentary button, and a toggle that follows the mouse while
// held.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

// The toggle takes no sub-image height; unlike the two buttons below, it does not derive from
// IMultiBitmapControl.
class COnOffButton : public CControl
{
public:
    // Style 1 tells the listener before the editor idle, 0 after it, any
    // other value not at all.
    COnOffButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, int64_t style = 0);
    COnOffButton(const COnOffButton& other);
    ~COnOffButton() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    // Allocates a new COnOffButton with new, through the copy constructor, and returns it as a
    // CView.
    CView* clone() const override { return new COnOffButton(*this); }
    // The buttons arrive by value, so a kReadCurrentButtons request replaced by openTracking with
    // the polled state changes only this call's copy.
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    virtual int64_t getStyle() const { return style; }
    virtual void setStyle(int64_t newStyle) { style = newStyle; }

protected:
    void toggleAndNotify(bool redraw);

    int64_t style;
};

// Because it derives from both CControl and IMultiBitmapControl, the dynamic_cast in
// setHeightFromView finds its CView and takes the view's height as the sub-image height.
class CKickButton : public CControl, public IMultiBitmapControl
{
public:
    CKickButton(const CRect& size, CControlListener* listener, int64_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());
    CKickButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                const CPoint& offset = CPoint());
    CKickButton(const CKickButton& other);
    ~CKickButton() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CKickButton(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

protected:
    // Pressed inside (edges count), the opposite of the entry value.
    float valueAt(const CPoint& where) const;

    // Defaults to the origin when the constructor is given no offset.
    CPoint offset;
    // The value held when a press began; valueAt compares against it to choose the pressed value.
    float entryValue = 0;
};

class CMovieButton : public CControl, public IMultiBitmapControl
{
public:
    CMovieButton(const CRect& size, CControlListener* listener, int64_t tag, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = CPoint());
    CMovieButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                 const CPoint& offset = CPoint());
    CMovieButton(const CMovieButton& other);
    ~CMovieButton() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CMovieButton(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    // Non-virtual; it reads buttonState, which is kept apart from the control's value.
    float getButtonState() const { return buttonState; }

protected:
    // Called from the event and polling paths with the current point, so the button follows the
    // mouse while held.
    void followMouse(const CPoint& where);

    CPoint offset;  // kept and copied; the drawing starts at x 0
    // Starts at 0; a copy only receives it through the copy constructor.
    float buttonState = 0;
    float entryValue = 0;
};

} // namespace Lattice
