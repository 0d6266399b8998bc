// CMultiPositionSwitch ... position of the value, mouse and keys (vertical and horizontal)
// CRockerSwitch .......... three positions, spring return, wheel timer
#include "lattice/controls/CSwitch.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CLatticeTimer.h"

#include <cmath>

namespace Lattice {

namespace {
// The rocker's sub-images from the top of the strip are minimum, middle and maximum.
constexpr int32 kRockerPositions = 3;
} // namespace

// ---------------------------------------------------------------------------
// CMultiPositionSwitch
// ---------------------------------------------------------------------------
CMultiPositionSwitch::CMultiPositionSwitch(Axis switchAxis, const CRect& rect, CControlListener* controlListener,
                                           int32 controlTag, CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CControl(rect, controlListener, controlTag, backgroundBitmap), axis(switchAxis), offset(sourceOffset)
{
    // One sub-image is as long as the view along the switch's axis, and the position count is the
    // strip length over that, truncated. Example: a view 20 high over an 80-high strip has 4
    // positions; a view 30 wide over a 100-wide strip has 3.
    heightOfOneImage = axis == Axis::kVertical ? rect.getHeight() : rect.getWidth();
    subPixmaps = 0;
    // Without a bitmap, or with a view of zero length, subPixmaps stays 0, which turns off mouse
    // and key input.
    if (background && heightOfOneImage > 0) {
        const CCoord strip = axis == Axis::kVertical ? background->getHeight() : background->getWidth();
        subPixmaps = int32(strip / heightOfOneImage);
    }
    invalidate();
    setDefaultValue(0.f);
    setWantsFocus(true);
}

CMultiPositionSwitch::CMultiPositionSwitch(const CMultiPositionSwitch& other)
: CControl(other), IMultiBitmapControl(other), axis(other.axis), offset(other.offset)
{
    // stepSize starts at 0 again and is recomputed at the next press.
    invalidate();
}

void CMultiPositionSwitch::setNumSubPixmaps(const int32& count)
{
    IMultiBitmapControl::setNumSubPixmaps(count);
    // The image shown depends on the count, so the view is redrawn.
    invalidate();
}

int32 CMultiPositionSwitch::positionIndex() const
{
    if (subPixmaps < 2)
        return 0;
    // The normalized value is rounded to the nearest position by adding 0.5 and truncating.
    // Example: with 4 positions, 0.5 gives 1.5 + 0.5 = 2.0, index 2; 0.4 gives 1.2 + 0.5 = 1.7,
    // index 1.
    const double position = double(getValueNormalized() * float(subPixmaps - 1)) + 0.5;
    // The negated test also sends NaN to 0.
    if (!(position >= 0))
        return 0;
    // A normalized value above 1 would otherwise index past the strip.
    if (position >= double(subPixmaps))
        return subPixmaps - 1;
    return int32(position);
}

void CMultiPositionSwitch::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, CPoint(0, positionIndex() * heightOfOneImage), 1.f);
    setDirty(false);
}

CMouseEventResult CMultiPositionSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || subPixmaps < 2)
        return kMouseEventNotHandled;
    // Example: a vertical view 20 high with 4 positions gives a step of 5.
    if (axis == Axis::kVertical)
        stepSize = heightOfOneImage / subPixmaps;
    else
        stepSize = background ? background->getWidth() / subPixmaps : 0;
    // This also rejects NaN; onMouseMoved divides by this step.
    if (!(stepSize > 0))
        return kMouseEventNotHandled;
    beginEdit();
    // A click that applies the default value ends the edit here, and no move or release events
    // follow.
    if (applyDefaultOnClick(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // The press is handled as a first move, so the value jumps to the clicked position at once.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMultiPositionSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return axis == Axis::kVertical ? kMouseEventHandled : kMouseEventNotHandled;
    if (subPixmaps < 2 || !(stepSize > 0))
        return kMouseEventHandled;
    const CCoord along = axis == Axis::kVertical ? where.y - size.top : where.x - size.left;
    // Truncation rounds toward zero, so anything from just under one step before the start to just
    // under one step past it lands on position 0.
    double position = std::trunc(along / stepSize);
    // Limited before it becomes an integer; the value is limited to the range anyway.
    if (!(position >= -1))
        position = -1;
    else if (position > subPixmaps)
        position = subPixmaps;
    const int32 index = int32(position);
    // Example: with min 0, max 1 and 4 positions, index 2 gives 2/3. An index of -1 or subPixmaps
    // falls outside the range and is clamped back to min or max.
    value = getMin() + float(index) / float(subPixmaps - 1) * (getMax() - getMin());
    if (value > getMax())
        value = getMax();
    else if (value < getMin())
        value = getMin();
    if (isDirty()) {
        valueChanged();
        invalidate();
    }
    return kMouseEventHandled;
}

CMouseEventResult CMultiPositionSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    // This ends the edit begun at the press.
    endEdit();
    return kMouseEventHandled;
}

int32 CMultiPositionSwitch::onKeyDown(AxoKeyCode& keyCode)
{
    // A key with any modifier, or a switch with fewer than two positions, is left unhandled.
    if (keyCode.modifiers != 0 || subPixmaps < 2)
        return -1;
    const uint8_t backKey = axis == Axis::kVertical ? kVirtualKeyUp : kVirtualKeyLeft;
    const uint8_t forwardKey = axis == Axis::kVertical ? kVirtualKeyDown : kVirtualKeyRight;
    // Steps start from the rounded position, so a value between positions first snaps to the
    // nearest one. Example: with 4 positions, normalized 0.4 is index 1, and Down sets index 2,
    // two thirds of the range.
    const int32 index = positionIndex();
    int32 newIndex = index;
    // At either end the key is not consumed; there is no wrap-around.
    if (keyCode.virtualKey == backKey && index > 0)
        newIndex = index - 1;
    else if (keyCode.virtualKey == forwardKey && index < subPixmaps - 1)
        newIndex = index + 1;
    else
        return -1;
    const float before = value;
    value = getMin() + float(newIndex) / float(subPixmaps - 1) * (getMax() - getMin());
    // The earlier value goes to commitStep, whose result decides whether the key counts as
    // handled.
    return commitStep(before) ? 1 : -1;
}

bool CMultiPositionSwitch::sizeToFit()
{
    return fitToBackground(heightOfOneImage);
}

CVerticalSwitch::CVerticalSwitch(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                                 CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CMultiPositionSwitch(Axis::kVertical, rect, controlListener, controlTag, backgroundBitmap, sourceOffset)
{
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                                     CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CMultiPositionSwitch(Axis::kHorizontal, rect, controlListener, controlTag, backgroundBitmap, sourceOffset)
{
}

// ---------------------------------------------------------------------------
// CRockerSwitch
// ---------------------------------------------------------------------------
CRockerSwitch::CRockerSwitch(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                             CBitmap* backgroundBitmap, const CPoint& sourceOffset, int32 rockerStyle)
: CControl(rect, controlListener, controlTag, backgroundBitmap), offset(sourceOffset), style(rockerStyle)
{
    // The count is fixed at three whatever the bitmap holds. draw picks sub-images by
    // heightOfOneImage, not by this count.
    subPixmaps = kRockerPositions;
    invalidate();
    // Each sub-image is as high as the view, in both styles.
    heightOfOneImage = rect.getHeight();
    // middle() is derived from min and max, so other ranges work too. Example: min 0 and max 10
    // give a middle of 5.
    setMin(-1.f);
    setMax(1.f);
    setValue(0.f);
    setWantsFocus(true);
}

// The gesture flags and entryState also start cleared.
CRockerSwitch::CRockerSwitch(const CRockerSwitch& other)
: CControl(other), IMultiBitmapControl(other), offset(other.offset), style(other.style)
{
}

CRockerSwitch::~CRockerSwitch()
{
    // This releases a timer still pending from a wheel event.
    if (timer)
        timer->release();
}

void CRockerSwitch::setNumSubPixmaps(const int32& count)
{
    IMultiBitmapControl::setNumSubPixmaps(count);
    invalidate();
}

void CRockerSwitch::draw(CDrawContext* context)
{
    CPoint source = offset;
    // The comparisons are exact: any other value, including one between the ends, draws the
    // minimum's sub-image at offset.
    if (value == getMax())
        source.y += 2 * heightOfOneImage;
    else if (value == middle())
        source.y += heightOfOneImage;
    if (background)
        background->draw(context, size, source, 1.f);
    setDirty(false);
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // The value at the press is kept so that dragging outside the view falls back to it.
    entryState = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    const CCoord halfWidth = size.getWidth() / 2;
    const CCoord halfHeight = size.getHeight() / 2;
    // Leaving the view across the rocking axis reverts the value to entryState, even when the
    // position along the axis is still inside.
    const bool insideAcross = (style & kHorizontal) ? where.y >= size.top && where.y <= size.bottom
                                                     : where.x >= size.left && where.x <= size.right;
    const CCoord along = (style & kHorizontal) ? where.x : where.y;
    const CCoord start = (style & kHorizontal) ? size.left : size.top;
    const CCoord end = (style & kHorizontal) ? size.right : size.bottom;
    const CCoord half = (style & kHorizontal) ? halfWidth : halfHeight;
    // The dividing line belongs to the first half.
    if (insideAcross && along >= start && along <= start + half)
        value = getMin();
    else if (insideAcross && along >= start + half && along <= end)
        value = getMax();
    else
        value = entryState;
    if (isDirty()) {
        valueChanged();
        invalidate();
    }
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    // The return to the middle is not reported.
    value = middle();
    // The middle is drawn and the edit ends without valueChanged, so the listener last heard an
    // end value.
    if (isDirty())
        invalidate();
    endEdit();
    return kMouseEventHandled;
}

int32 CRockerSwitch::keyTarget(const AxoKeyCode& keyCode) const
{
    if (keyCode.modifiers != 0)
        return -1;
    // A style with both bits answers only the left and right keys; with neither bit, no key moves
    // the rocker.
    if (style & kHorizontal) {
        if (keyCode.virtualKey == kVirtualKeyLeft)
            return 0;
        if (keyCode.virtualKey == kVirtualKeyRight)
            return 1;
    } else if (style & kVertical) {
        if (keyCode.virtualKey == kVirtualKeyUp)
            return 0;
        if (keyCode.virtualKey == kVirtualKeyDown)
            return 1;
    }
    return -1;
}

int32 CRockerSwitch::onKeyDown(AxoKeyCode& keyCode)
{
    const int32 target = keyTarget(keyCode);
    if (target < 0)
        return -1;
    // Key repeat calls this again: the value is set and reported each time, but beginEdit runs
    // only on the first call.
    value = target == 0 ? getMin() : getMax();
    invalidate();
    if (!keyGesture) {
        keyGesture = true;
        beginEdit();
    }
    valueChanged();
    return 1;
}

int32 CRockerSwitch::onKeyUp(AxoKeyCode& keyCode)
{
    if (keyTarget(keyCode) < 0)
        return -1;
    // Unlike the mouse release, key-up reports the middle before the edit ends. A key-up without
    // an earlier key-down still reports.
    value = middle();
    invalidate();
    valueChanged();
    if (keyGesture) {
        keyGesture = false;
        endEdit();
    }
    return 1;
}

bool CRockerSwitch::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (!isMouseEnabled())
        return false;
    const float before = value;
    // A positive distance moves to the minimum; zero or negative moves to the maximum. Repeated
    // events in one direction report nothing but still restart the timer.
    value = distance > 0 ? getMin() : getMax();
    if (value != before) {
        invalidate();
        if (!wheelGesture) {
            wheelGesture = true;
            beginEdit();
        }
        valueChanged();
    }
    if (!timer)
        timer = new CLatticeTimer(this, kWheelReleaseMs);
    // Stopping before starting restarts the countdown at every wheel event.
    timer->stop();
    timer->start();
    return true;
}

CMessageResult CRockerSwitch::notify(CBaseObject* sender, IdStringPtr message)
{
    // Messages not sent by the live wheel timer go to the base handling.
    if (!timer || sender != timer)
        return CControl::notify(sender, message);
    const float before = value;
    value = middle();
    // With the wheel gesture open, the middle is reported and the edit ends. Without it, a value
    // that still moved goes to commitStep instead.
    if (wheelGesture) {
        wheelGesture = false;
        valueChanged();
        endEdit();
    } else if (value != before) {
        commitStep(before);
    }
    invalidate();
    // Released last: the timer is the sender of this very call.
    CLatticeTimer* const firedTimer = timer;
    // The pointer is cleared before release, so the next wheel event makes a new timer and the
    // destructor does not release this one again.
    timer = nullptr;
    firedTimer->stop();
    firedTimer->release();
    return kMessageNotified;
}

bool CRockerSwitch::sizeToFit()
{
    return fitToBackground(heightOfOneImage);
}

} // namespace Lattice
