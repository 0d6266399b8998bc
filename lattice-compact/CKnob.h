// The rotary controls: a handle (bitmap or line) on a circle at an angle
// linear in the value, dragged circularly or linearly; and the film-strip
// knob that shows the sub-image of its value.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

// Rotary control that maps its value linearly to an angle and is dragged either around the circle
// or by pixel distance.
class CKnob : public CControl
{
public:
    CKnob(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint());
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int64_t onKeyDown(KeyCodeRecord& key) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CKnob(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    // Both angle setters recompute slope, intercept and halfDeadAngle and mark the control dirty.
    virtual void setStartAngle(float angle);
    virtual float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float angle);
    virtual float getRangeAngle() const { return rangeAngle; }
    virtual void pointForValue(CPoint& point) const;
    virtual float valueForPoint(const CPoint& point) const;
    virtual CCoord getInsetValue() const { return inset; }
    // Changes the handle's distance from the rim without marking the control dirty.
    virtual void setInsetValue(CCoord value) { inset = value; }
    virtual CColor getHandleShadowColor() const { return shadowColor; }
    virtual void setHandleShadowColor(const CColor& color);
    virtual CColor getHandleColor() const { return handleColor; }
    virtual void setHandleColor(const CColor& color);
    virtual CBitmap* getHandleBitmap() const { return handleBitmap; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    // Read at a press and at each modifier change during a linear drag.
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    virtual float getZoomFactor() const { return zoomFactor; }
    virtual void drawHandle(CDrawContext* context);

protected:
    void computeFactors();
    bool linearApplies(const CButtonState& buttons) const;
    // One step of a drag to point (view's parent coordinates), with buttons
    // standing for the remembered state in linear mode.
    void dragTo(CPoint point, const CButtonState& buttons);

    // Source point in the background bitmap that draw starts from.
    CPoint offset;
    CColor handleColor = CColor(255, 255, 255, 255);
    CColor shadowColor = CColor(127, 127, 127, 255);
    CBitmap* handleBitmap = nullptr;  // retained
    // Pixels from the rim to the handle point; recomputed whenever a non-null handle bitmap is
    // set.
    CCoord inset = 3;
    float startAngle = 0;   // radians
    float rangeAngle = 0;   // radians, signed
    float halfDeadAngle = 0;
    // Together with intercept: value = slope * angle + intercept.
    float slope = 0;
    float intercept = 0;
    // Set by the constructor to half the view width.
    float radius;
    float zoomFactor = 1.5f;
    // Tracking state between the mouse events.
    CPoint firstPoint;
    // (-1, -1) marks no point yet, so the first move is not skipped.
    CPoint lastPoint;
    // Last value accepted in a circular drag; a jump of more than half the range from it counts as
    // crossing the dead arc.
    float startValue = 0;
    // The value a linear drag adds its pixel delta to, rebased when the modifiers change.
    float entryValue = 0;
    float linearRange = 200;  // pixels
    float coefficient = 0;    // value per pixel
    // The buttons the current coefficient was computed for.
    CButtonState rangeButtons = 0;
    bool linear = false;
};

// Film-strip knob: draws the sub-image for its value from the background bitmap instead of a
// handle.
class CAnimKnob : public CKnob, public IMultiBitmapControl
{
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint());
    CAnimKnob(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
              const CPoint& offset = CPoint());
    CAnimKnob(const CAnimKnob& other);

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CAnimKnob(*this); }
    virtual void setSubImageHeightAndCount(const CCoord& height);
    void setHeightOfOneImage(const CCoord& height) override { setSubImageHeightAndCount(height); }

    int64_t getNumSubPixmaps() const { return subPixmaps; }
    // Reverses which end of the strip shows the minimum.
    bool inverseBitmap = false;

protected:
    void countSubImages();

    int64_t subPixmaps = 1;  // at least one
    // The handle point at the last draw, compared in isDirty.
    CPoint lastDrawnHandle;
};

} // namespace Lattice
