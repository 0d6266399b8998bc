// Display controls no editor of this system builds: a film strip stepped by
// its owner, a row of bitmap digits, and a level meter that falls back a
// step per redraw.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

// The value is a pixel offset into the strip (0, height, 2 x height, ...).
class CAutoAnimation : public CControl, public IMultiBitmapControl
{
public:
    CAutoAnimation(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                   CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());
    CAutoAnimation(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                   const CPoint& offset = CPoint());
    CAutoAnimation(const CAutoAnimation& other);
    ~CAutoAnimation() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CAutoAnimation(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    virtual void openWindow() { windowOpened = true; }
    virtual void closeWindow() { windowOpened = false; }
    virtual void nextPixmap();
    virtual void previousPixmap();

    bool isWindowOpened() const { return windowOpened; }
    int64_t getNumSubPixmaps() const { return subPixmaps; }

protected:
    CPoint offset;
    int64_t subPixmaps;
    int64_t totalHeight;
    bool windowOpened = false;
};

class CSpecialDigit : public CControl
{
public:
    static constexpr int64_t kMaxDigits = 7;

    // Without x positions the digits sit side by side, one background width
    // apart, at the top; x positions without y positions put them at the top.
    CSpecialDigit(const CRect& size, CControlListener* listener, int64_t tag, int64_t value, int64_t digits,
                  const CCoord* xPositions, const CCoord* yPositions, CCoord digitWidth, CCoord digitHeight,
                  CBitmap* background);
    CSpecialDigit(const CSpecialDigit& other) = default;
    ~CSpecialDigit() override = default;

    void draw(CDrawContext* context) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CSpecialDigit(*this); }

    virtual float getNormValue() const;

    // The digits the value shows, most significant first.
    int64_t digitsShown(int64_t out[kMaxDigits]) const;

protected:
    int64_t digits;  // 0 to 7
    CCoord x[kMaxDigits] = {};
    CCoord y[kMaxDigits] = {};
    CCoord digitWidth;
    CCoord digitHeight;
};

class CVuMeter : public CControl
{
public:
    // Style kHorizontal lights from the left, any other style from the bottom.
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int64_t leds, int64_t style = kVertical);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;

    void draw(CDrawContext* context) override;
    // The shown level is the old value: only the flag changes here.
    void setDirty(bool state = true) override { dirty = state; }
    bool removed(CView* parent) override { return CControl::removed(parent); }
    bool attached(CView* parent) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CVuMeter(*this); }

    virtual void setDecreaseStepValue(float step) { decreaseStep = step; }

protected:
    CBitmap* onBitmap;   // retained
    CBitmap* offBitmap;  // retained, may be null
    int64_t leds;        // at least one
    int64_t style;
    float decreaseStep = 0.1f;
    CRect onRect;
    CRect offRect;
};

} // namespace Lattice
