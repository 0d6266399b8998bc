// The base of every compact view that carries a value: range, default, tag,
// a listener told of user changes, and the edit gesture that reaches the
// host through the frame.
#pragma once

#include "lattice-compact/CView.h"

namespace Lattice {

class CControl;

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // Nonzero when the listener consumed the click.
    virtual int64_t modifierClicked(CControl*, CButtonState) { return 0; }
    virtual void beginEdit(CControl*) {}
    virtual void endEdit(CControl*) {}
};

// The second base of the controls that draw one sub-image of a vertical strip.
class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setHeightFromView();

protected:
    CCoord heightOfOneImage = 0;  // pixels
};

class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background = nullptr);
    CControl(const CControl& other);

    void draw(CDrawContext* context) override = 0;
    bool isDirty() const override;
    void setDirty(bool state = true) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override = 0;

    // Operations the control adds, in slot order.
    virtual void runEditorIdle();
    virtual void setValue(float newValue) { value = newValue; }
    virtual float getValue() const { return value; }
    virtual void setMin(float newMin) { minimum = newMin; }
    virtual float getMin() const { return minimum; }
    virtual void setMax(float newMax) { maximum = newMax; }
    virtual float getMax() const { return maximum; }
    virtual void setOldValue(float newOld) { oldValue = newOld; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float newDefault) { defaultValue = newDefault; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void clampValue();
    virtual bool resetToDefaultOnClick(CButtonState buttons);
    virtual void setTag(int64_t newTag) { tag = newTag; }
    virtual int64_t getTag() const { return tag; }
    virtual void beginEdit();
    virtual void endEdit();
    virtual CControlListener* getListener() const { return listener; }
    virtual void setListener(CControlListener* newListener) { listener = newListener; }
    virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
    virtual void setBackOffsetToOrigin() { backOffset = size.topLeft(); }
    virtual void setWheelInc(float increment) { wheelInc = increment; }
    virtual float getWheelInc() const { return wheelInc; }

    const CPoint& getBackOffset() const { return backOffset; }

protected:
    // The value-step rule of the wheel and the arrow keys.
    bool stepValueByWheel(const float& distance, const CButtonState& buttons);
    int64_t stepValueByKey(const KeyCodeRecord& key);
    // The polling loops' point: the click (in the parent's coordinates) once
    // in the context's coordinates, and each pass's conversion of a copy of it
    // back, so a mouse held still stays where it was clicked.
    CPoint clickInContext(CDrawContext* context, const CPoint& where) const;
    CPoint pollPoint(CDrawContext* context, const CPoint& contextPoint);
    // Tells the listener of a change when the value differs from the drawn one.
    void notifyIfChanged();

    CControlListener* listener;  // not retained
    int64_t tag;
    float oldValue = 1.0f;  // the value at the last draw
    float defaultValue = 0.5f;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float wheelInc = 0.1f;
    int64_t lastClickTime = -1;  // milliseconds of CFrame::ticks
    int64_t doubleClickInterval = 500;  // milliseconds
    CPoint backOffset;
};

// Every float-to-integer "truncate" of this toolkit: toward zero, NaN gives 0,
// values beyond the range give its nearest end.
int64_t truncateToInteger(double value);

} // namespace Lattice
