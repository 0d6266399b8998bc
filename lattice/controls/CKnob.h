// The rotary control: a background with a handle turning around the view's
// centre (a line, a small circle or a handle bitmap), optionally with an arc
// (the corona) showing the value. Turned by circular or linear dragging (the
// frame's knob mode, swapped by option), the wheel and the arrow keys.
// Angles are radians in the toolkit's y-down system: growing angles turn
// clockwise; by default the minimum is at 135 degrees and the maximum at 405.
//
// CAnimKnob shows one sub-image of a vertical strip chosen by the value
// instead of a handle, and keeps the knob's input handling.
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

class CKnob : public CControl
{
public:
    enum DrawStyle : int32
    {
        kHandleCircleDrawing = 1,   // "circle-drawing"
        kCoronaDrawing = 2,         // "corona-drawing"
        kCoronaFromCenter = 4,      // "corona-from-center"
        kCoronaInverted = 8,        // "corona-inverted"
        kCoronaLineDashDot = 16,    // "corona-dash-dot"
        kCoronaOutline = 32,        // "corona-outline"
    };
    // The frame's knob mode that drags linearly.
    static constexpr int32 kLinearMode = 2;

    CKnob(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1, CBitmap* background = nullptr,
          CBitmap* handle = nullptr, const CPoint& offset = CPoint(0, 0), int32 drawStyle = 0);
    // Every setting; the tracking state starts cleared.
    CKnob(const CKnob& other);
    ~CKnob() override;

    LATTICE_CLASS_NAME(CKnob, CControl)
    CBaseObject* clone() const override { return new CKnob(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool sizeToFit() override;
    // Pull the value into the new range.
    void setMin(float minimum) override;
    void setMax(float maximum) override;

    virtual void setStartAngle(float radians);
    virtual float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float radians);
    virtual float getRangeAngle() const { return rangeAngle; }
    // The handle point of the current value, relative to the view's top-left corner.
    virtual void pointForValue(CPoint& point) const;
    // The inverse of pointForValue; points beyond the range give min or max.
    virtual float valueForPoint(const CPoint& point) const;
    virtual CCoord getInsetValue() const { return inset; }
    virtual void setInsetValue(CCoord value) { inset = value; }
    virtual int32 getDrawStyle() const { return drawStyle; }
    virtual void setDrawStyle(int32 style);
    virtual CColor getCoronaColor() const { return coronaColor; }
    virtual void setCoronaColor(const CColor& color);
    virtual CCoord getCoronaInset() const { return coronaInset; }
    virtual void setCoronaInset(CCoord value);
    virtual CColor getHandleShadowColor() const { return handleShadowColor; }
    virtual void setHandleShadowColor(const CColor& color);
    virtual CColor getHandleColor() const { return handleColor; }
    virtual void setHandleColor(const CColor& color);
    virtual CCoord getHandleLineWidth() const { return handleLineWidth; }
    virtual void setHandleLineWidth(CCoord width);
    virtual CBitmap* getHandleBitmap() const { return handleBitmap; }
    // A new bitmap also sets the inset from its width; null keeps the inset.
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    virtual float getZoomFactor() const { return zoomFactor; }
    virtual void drawHandleAndCorona(CDrawContext* context);

    const CPoint& getOffset() const { return offset; }

protected:
    void setInsetFromHandle();

    CPoint offset;                       // source offset into the background
    int32 drawStyle;
    CColor handleColor;
    CColor handleShadowColor;
    CColor coronaColor;
    CCoord handleLineWidth = 1.0;
    CCoord inset = 3;                    // handle circle's distance from the edge
    CCoord coronaInset = 0;
    CBitmap* handleBitmap = nullptr;     // retained
    float startAngle = 0.f;              // radians, of the minimum
    float rangeAngle = 0.f;              // radians, signed, minimum to maximum
    float zoomFactor = 1.5f;             // linear drag stretch with fine adjust

private:
    // Mouse tracking, reset at each press.
    CPoint firstPoint;
    CPoint lastPoint;
    float startValue = 0.f;
    float entryState = 0.f;
    float dragRange = 0.f;               // pixels for the whole range
    float coefficient = 0.f;             // value per pixel
    CButtonState oldButtons = 0;
    bool linearMode = false;
};

class CAnimKnob : public CKnob, public IMultiBitmapControl
{
public:
    CAnimKnob(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
              CBitmap* background = nullptr, const CPoint& offset = CPoint(0, 0));
    CAnimKnob(const CAnimKnob& other);

    LATTICE_CLASS_NAME(CAnimKnob, CKnob)
    CBaseObject* clone() const override { return new CAnimKnob(*this); }
    // The sub-image of the value (1 - value when inverse); no handle.
    void draw(CDrawContext* context) override;
    bool sizeToFit() override;
    void setBackgroundBitmap(CBitmap* bitmap) override;
    // Recounts the sub-images from the background.
    void setHeightOfOneImage(const CCoord& height) override;
    void setNumSubPixmaps(const int32& count) override;

    bool isInverse() const { return inverse; }

private:
    void recountSubPixmaps();

    bool inverse = false;
};

} // namespace Lattice
