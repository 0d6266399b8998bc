// Value controls neither editor builds: a fader whose track is split at its
// handle, the same fader with text on the handle, a film-strip slider and a
// switch drawn transparently over a backdrop.
#pragma once

#include "lattice-compact/CControl.h"
#include "lattice-compact/CSwitch.h"

#include <cstddef>

namespace Lattice {

class CFontDesc;

class CAnimatedFader : public CControl
{
public:
    // The track holds the filled part below the empty part; any bitmap may be null.
    CAnimatedFader(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* track, CBitmap* handle,
                   CBitmap* inactive);
    CAnimatedFader(const CAnimatedFader& other);
    ~CAnimatedFader() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CAnimatedFader(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    virtual void setActive(bool state);
    bool isActive() const { return active; }
    const CRect& handleRect() const { return handleArea; }

protected:
    void drawPart(CDrawContext* context, CBitmap* bitmap, const CRect& rect, const CPoint& source);

    CBitmap* track;
    CBitmap* handle;
    CBitmap* inactive;
    CRect handleArea;
    bool active = true;
};

class CHorizontalTextSlider : public CAnimatedFader
{
public:
    static constexpr size_t kTextCapacity = 64;  // bytes, the terminator included

    CHorizontalTextSlider(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* track,
                          CBitmap* handle);
    ~CHorizontalTextSlider() override = default;

    void draw(CDrawContext* context) override;
    CView* clone() const override { return new CHorizontalTextSlider(*this); }

    // Longer texts are cut to the capacity.
    virtual void setText(const char* text);
    virtual void setFont(CFontDesc* font) { textFont = font; }
    virtual void setTextColor(const CColor& colour) { textColour = colour; }
    const char* text() const { return label; }

private:
    CFontDesc* textFont;  // not retained
    CColor textColour{255, 255, 255, 255};
    char label[kTextCapacity] = {};
};

class CMovieSlider : public CControl
{
public:
    // Orientation 1 drags along x, anything else along y.
    CMovieSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t frameHeight, int64_t frameCount,
                 CBitmap* background, const CPoint& offset, int64_t orientation, bool inverse, bool throughOffscreen);
    ~CMovieSlider() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CMovieSlider(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    virtual void setContainerView(CView* view) { container = view; }
    virtual CView* containerView() const { return container; }

private:
    CView* container = nullptr;  // not owned
    CPoint offset;
    int64_t frameHeight;
    int64_t frameCount;
    int64_t orientation;
    bool inverse;
    bool throughOffscreen;
};

class CVerticalTransparentSwitch : public CVerticalSwitch
{
public:
    // The background is a backdrop spanning the editor; the strip holds the
    // positions' images, drawn over it.
    CVerticalTransparentSwitch(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                               CCoord heightOfOneImage, int64_t positions, CBitmap* strip, const CPoint& offset,
                               CBitmap* background);
    CVerticalTransparentSwitch(const CVerticalTransparentSwitch& other);
    ~CVerticalTransparentSwitch() override;

    void draw(CDrawContext* context) override;
    CView* clone() const override { return new CVerticalTransparentSwitch(*this); }

    virtual void setContainerView(CView* view) { container = view; }
    virtual CView* containerView() const { return container; }
    // The position drawn for a value: the floor of value × (positions - 1).
    int64_t positionShown() const;

private:
    CView* container = nullptr;  // not owned
    CBitmap* strip;
};

} // namespace Lattice
