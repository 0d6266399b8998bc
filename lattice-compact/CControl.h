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

// How many sub-images of a height fit a strip's extent: at least one, also
// without a strip or with a height of no length.
int64_t subImageCount(int64_t stripExtent, CCoord heightOfOneImage);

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
    // The background drawn into the size rectangle from a source point, with
    // its transparent colour masked when the view is transparent; nothing
    // without a background.
    void drawBackgroundFrom(CDrawContext* context, const CPoint& source);
    void drawBitmapFrom(CDrawContext* context, CBitmap* bitmap, const CRect& rect, const CPoint& source);
    // Tells the listener of a change when the value differs from the drawn one.
    void notifyIfChanged();
    // The end of a move on the event path: the listener hears of a change,
    // then the view asks to be redrawn.
    void tellAndInvalidateIfDirty();
    // The opening every polling loop shares: false when the view takes no
    // mouse; buttons -1 become the state polled now.
    bool openTracking(CDrawContext* context, CButtonState& buttons) const;
    CButtonState pollButtons(CDrawContext* context) const;
    // A click with a modifier offered to the listener; true when it took it.
    bool modifierClickTaken(CButtonState buttons);
    // The passes of a polling loop. Each polls the buttons, runs pass (point,
    // polled) and idles the editor; keepGoing (polled) is asked before the
    // pass or after it. The point is the click, converted afresh each pass.
    struct TrackingPasses
    {
        int passes = 0;
        CButtonState firstPolled = 0;
    };
    template <typename KeepGoing, typename Pass>
    TrackingPasses runTrackingPasses(CDrawContext* context, const CPoint& where, bool testBeforePass,
                                     KeepGoing keepGoing, Pass pass);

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

template <typename KeepGoing, typename Pass>
CControl::TrackingPasses CControl::runTrackingPasses(CDrawContext* context, const CPoint& where, bool testBeforePass,
                                                     KeepGoing keepGoing, Pass pass)
{
    TrackingPasses result;
    const CPoint contextPoint = clickInContext(context, where);
    CPoint point = where;
    for (;;) {
        const CButtonState polled = pollButtons(context);
        if (result.passes == 0)
            result.firstPolled = polled;
        if (testBeforePass && !keepGoing(polled))
            return result;
        pass(point, polled);
        ++result.passes;
        point = context ? pollPoint(context, contextPoint) : where;
        runEditorIdle();
        if (!testBeforePass && !keepGoing(polled))
            return result;
    }
}

// Style bits shared by the sliders, the rocker switch and the VU meter.
enum : int64_t {
    kHorizontal = 1,
    kVertical = 2,
    kLeft = 8,     // sliders draw the value as it is (also kTop)
    kRight = 16,   // sliders track inverted (also kBottom)
    kTop = 32,
    kBottom = 64,
};

// Every float-to-integer "truncate" of this toolkit: toward zero, NaN gives 0,
// values beyond the range give its nearest end.
int64_t truncateToInteger(double value);
// The same, held to 32 bits, for pixel shifts that are added to coordinates.
int64_t truncateTo32Bits(double value);

} // namespace Lattice
