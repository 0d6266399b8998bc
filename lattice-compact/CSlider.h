// The linear control: a handle bitmap moving along a straight travel over a
// background, grabbed or centred under the mouse, with shift as fine mode.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

class CSlider : public CControl
{
public:
    // Travel = handle range minus the handle's extent, from the handle offset.
    CSlider(const CRect& size, CControlListener* listener, int64_t tag, const CPoint& handleOffset, int64_t handleRange,
            CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset = CPoint(), int64_t style = kLeft | kHorizontal);
    // Travel between two absolute positions (x, or y when vertical).
    CSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t minPosition, int64_t maxPosition,
            CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset = CPoint(), int64_t style = kLeft | kHorizontal);
    CSlider(const CSlider& other);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int64_t onKeyDown(KeyCodeRecord& key) override;
    void setViewSize(const CRect& rect, bool redraw = true) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CSlider(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    virtual void setTransparentHandle(bool state) { transparentHandle = state; }
    virtual void setFreeClick(bool state) { freeClick = state; }
    virtual bool getFreeClick() const { return freeClick; }
    virtual void setHandleOffset(const CPoint& offset);
    virtual CPoint getHandleOffset() const { return handleOffset; }
    virtual void setBitmapOffset(const CPoint& offset) { bitmapOffset = offset; }
    virtual CPoint getBitmapOffset() const { return bitmapOffset; }
    virtual int64_t getStyle() const { return style; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual CBitmap* getHandleBitmap() const { return handleBitmap; }
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    virtual float getZoomFactor() const { return zoomFactor; }

    CCoord getTravel() const { return travel; }

protected:
    bool horizontal() const { return (style & kHorizontal) != 0; }
    CCoord extent() const { return horizontal() ? handleWidth : handleHeight; }
    // The handle's place along the travel for the drawn value, in pixels.
    CCoord handleShift() const;
    // Where the mouse coordinate that puts the handle at the travel's start
    // lies; false when the click must grab the handle and misses it.
    bool grabDelta(const CPoint& where, CCoord& result) const;
    // The position's value on the 0 to 1 travel, inverted by the style.
    float travelFraction(const CPoint& where) const;

    CPoint bitmapOffset;
    CPoint handleOffset;
    CBitmap* handleBitmap = nullptr;  // retained
    int64_t style;
    CCoord handleWidth = 1;
    CCoord handleHeight = 1;
    CCoord travel = 0;
    CCoord travelStart = 0;
    CCoord travelEnd = 0;
    CCoord minPosition = 0;  // relative to the view
    CCoord sliderWidth;
    CCoord sliderHeight;
    float zoomFactor = 10.0f;
    bool transparentHandle = true;
    bool freeClick = true;
    // Tracking state between the mouse events.
    CCoord delta = 0;
    float fineAnchor = 0;
    CButtonState rememberedButtons = 0;
};

class CHorizontalSlider : public CSlider
{
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int64_t tag, const CPoint& handleOffset,
                      int64_t handleRange, CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset = CPoint(),
                      int64_t style = kLeft);
    CHorizontalSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t minPosition,
                      int64_t maxPosition, CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset = CPoint(),
                      int64_t style = kLeft);
    ~CHorizontalSlider() override = default;
};

class CVerticalSlider : public CSlider
{
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t minPosition,
                    int64_t maxPosition, CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset = CPoint(),
                    int64_t style = kBottom);
    ~CVerticalSlider() override = default;
};

} // namespace Lattice
