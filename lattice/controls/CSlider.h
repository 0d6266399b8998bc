// The linear control: a handle bitmap travelling horizontally or vertically
// over a background, optionally with a drawn frame, background and value
// bar. Dragged (anywhere with free click, else by the handle), turned by the
// wheel and stepped by the arrow keys; the fine-adjust modifier slows every
// kind of change.
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

class CSlider : public CControl
{
public:
    enum Style : int32
    {
        kHorizontal = 1,
        kVertical = 2,
        kLeft = 8,      // value origin; 16 and 64 reverse the handle's direction
        kRight = 16,
        kTop = 32,
        kBottom = 64,
    };
    enum DrawStyle : int32
    {
        kDrawFrame = 1,             // "draw-frame"
        kDrawBack = 2,              // "draw-back"
        kDrawValue = 4,             // "draw-value"
        kDrawValueFromCenter = 8,   // "draw-value-from-center"
        kDrawInverted = 16,         // "draw-value-inverted"
    };

    // The handle positions are in the coordinates of `size`.
    CSlider(const CRect& size, CControlListener* listener, int32 tag, int32 handleStartPosition,
            int32 handleEndPosition, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
            int32 style = kLeft | kHorizontal);
    // Every setting; no drag in progress.
    CSlider(const CSlider& other);
    ~CSlider() override;

    LATTICE_CLASS_NAME(CSlider, CControl)
    CBaseObject* clone() const override { return new CSlider(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    // Recomputes the travel from the new size and the handle offset.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool sizeToFit() override;

    virtual void setTransparentHandle(bool state) { transparentHandle = state; }
    virtual bool getTransparentHandle() const { return transparentHandle; }
    virtual void setFreeClick(bool state) { freeClick = state; }
    virtual bool getFreeClick() const { return freeClick; }
    virtual void setHandleOffset(const CPoint& offset);
    virtual CPoint getHandleOffset() const { return handleOffset; }
    virtual void setBitmapOffset(const CPoint& offset) { bitmapOffset = offset; }
    virtual CPoint getBitmapOffset() const { return bitmapOffset; }
    virtual void setStyle(int32 newStyle) { style = newStyle; }
    virtual int32 getStyle() const { return style; }
    // A new bitmap sets the handle size and recomputes the travel; null keeps both.
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual CBitmap* getHandleBitmap() const { return handleBitmap; }
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    virtual float getZoomFactor() const { return zoomFactor; }
    virtual void setDrawStyle(int32 newDrawStyle);
    virtual void setFrameColor(const CColor& color);
    virtual void setBackColor(const CColor& color);
    virtual void setValueColor(const CColor& color);

    int32 getDrawStyle() const { return drawStyle; }
    const CColor& getFrameColor() const { return frameColor; }
    const CColor& getBackColor() const { return backColor; }
    const CColor& getValueColor() const { return valueColor; }
    CCoord getHandleTravel() const { return handleTravel; }
    // The handle's rectangle for the current value, in the parent's coordinates.
    CRect handleRect() const;

private:
    bool isHorizontal() const { return (style & kHorizontal) != 0; }
    // Value 1 at the left or top end of the travel.
    bool runsBackwards() const { return (style & (kRight | kBottom)) != 0; }
    // Wheel and keys turn round.
    bool isReversed() const { return isHorizontal() ? (style & kRight) != 0 : (style & kTop) != 0; }
    float handlePosition() const;   // normalised, direction applied
    void computeTravelEnds();

    CPoint bitmapOffset;            // source offset into the background
    CPoint handleOffset;            // travel's distance from the view's edge; other axis places the handle
    CBitmap* handleBitmap = nullptr;   // retained
    int32 style;
    CCoord handleWidth = 1;
    CCoord handleHeight = 1;
    CCoord handleTravel = 0;        // pixels the leading edge moves from value 0 to 1
    CCoord travelStart = 0;         // drawn handle limits, relative to the view
    CCoord travelEnd = 0;
    CCoord minPos = 0;              // start of the travel, relative to the view
    CCoord controlWidth = 0;        // size of the drawn background
    CCoord controlHeight = 0;
    float zoomFactor = 10.f;        // mouse movement divisor with fine adjust
    bool transparentHandle = true;
    bool freeClick = true;
    int32 drawStyle = 0;
    CColor frameColor;
    CColor backColor;
    CColor valueColor;

    // Drag state.
    CCoord dragDelta = 0;           // mouse coordinate of the travel's start
    float dragAnchor = 0.f;         // normalised value fine movement is measured from
    bool anchorTaken = false;
    CButtonState dragButtons = 0;   // 0 while no drag is in progress
};

} // namespace Lattice
