// Controls that show one sub-image of a vertical strip by their value: the
// multi-position switches, the three-position spring switch and the movie
// bitmap that only displays.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

// What the vertical and the horizontal switch share; it answers to no class
// name of its own.
class CMultiPositionSwitch : public CControl, public IMultiBitmapControl
{
public:
    ~CMultiPositionSwitch() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    int64_t getNumSubPixmaps() const { return subPixmaps; }
    int64_t getNumPositions() const { return positions; }

protected:
    CMultiPositionSwitch(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                         CCoord heightOfOneImage, int64_t positions, CBitmap* background, const CPoint& offset,
                         bool horizontal);
    CMultiPositionSwitch(const CMultiPositionSwitch& other);

    // Pixels per position along the switch; false when a click cannot be
    // placed (a horizontal switch without a background).
    bool computeCoefficient();
    float valueAt(const CPoint& where) const;

    CPoint offset;  // kept and copied; the drawing starts at x 0
    int64_t subPixmaps;
    int64_t positions;
    double coefficient = 0;
    bool horizontal;
};

class CVerticalSwitch : public CMultiPositionSwitch
{
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                    CCoord heightOfOneImage, int64_t positions, CBitmap* background, const CPoint& offset = CPoint());
    // Positions and sub-images from the strip, one sub-image as high as the view.
    CVerticalSwitch(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                    const CPoint& offset = CPoint());
    CVerticalSwitch(const CVerticalSwitch& other) = default;
    ~CVerticalSwitch() override = default;

    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CVerticalSwitch(*this); }
};

class CHorizontalSwitch : public CMultiPositionSwitch
{
public:
    CHorizontalSwitch(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                      CCoord heightOfOneImage, int64_t positions, CBitmap* background, const CPoint& offset = CPoint());
    // Positions from the strip's width over the view's; the view's width is
    // also the height of one sub-image.
    CHorizontalSwitch(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                      const CPoint& offset = CPoint());
    CHorizontalSwitch(const CHorizontalSwitch& other) = default;
    ~CHorizontalSwitch() override = default;

    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CHorizontalSwitch(*this); }
};

class CRockerSwitch : public CControl, public IMultiBitmapControl
{
public:
    // Style kHorizontal splits the view into left and right halves, any
    // other style into upper and lower.
    CRockerSwitch(const CRect& size, CControlListener* listener, int64_t tag, CCoord heightOfOneImage,
                  CBitmap* background, const CPoint& offset = CPoint(), int64_t style = kHorizontal);
    CRockerSwitch(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                  const CPoint& offset = CPoint(), int64_t style = kHorizontal);
    CRockerSwitch(const CRockerSwitch& other);
    ~CRockerSwitch() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CRockerSwitch(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

protected:
    // -1 and +1 for the halves (edges inside), the entry value elsewhere.
    float valueAt(const CPoint& where) const;

    CPoint offset;
    int64_t style;
    float entryValue = 0;
};

class CMovieBitmap : public CControl, public IMultiBitmapControl
{
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());
    CMovieBitmap(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                 const CPoint& offset = CPoint());
    CMovieBitmap(const CMovieBitmap& other);
    ~CMovieBitmap() override = default;

    void draw(CDrawContext* context) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CMovieBitmap(*this); }

    int64_t getNumSubPixmaps() const { return subPixmaps; }

protected:
    CPoint offset;
    int64_t subPixmaps;
};

} // namespace Lattice
