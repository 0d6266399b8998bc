/*
 * Draws a handle bitmap moving along a straight track over a background, and turns mouse, wheel
 * and key input into the slider's value. Both constructors derive travel, travelStart and
 * travelEnd in pixels relative to the view; draw places the handle through handleShift and clamps
 * it to that range. On a press, grabDelta fixes delta, the coordinate that would put the handle at
 * the start of its travel, and travelFraction then maps every later position to a fraction through
 * it. delta, fineAnchor and rememberedButtons carry state from onMouseDown through onMouseMoved to
 * onMouseUp, and trackMouse's own polling loop reuses delta and rememberedButtons. Holding shift
 * gives a fine mode that divides movement from an anchor by zoomFactor.
 */
#include "lattice-compact/CSlider.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"

#include <algorithm>
#include <cstring>

namespace Lattice {

CSlider::CSlider(const CRect& size, CControlListener* listener, int64_t tag, const CPoint& handleOffset,
                 int64_t handleRange, CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset, int64_t style)
    : CControl(size, listener, tag, background), bitmapOffset(bitmapOffset), handleOffset(handleOffset),
      style(style), sliderWidth(size.width()), sliderHeight(size.height())
{
    // The qualified call skips virtual dispatch during construction and sets the handle size,
    // which extent() needs for the travel below.
    CSlider::setHandleBitmap(handle);
    setWantsFocus(true);
    // Example: handleRange 200, handle width 20 and handleOffset.x 10 give travel 180, travelStart
    // 10 and travelEnd 210.
    travel = handleRange - extent();
    minPosition = 0;
    travelStart = (horizontal() ? handleOffset.x : handleOffset.y) + minPosition;
    travelEnd = travelStart + travel + extent();
}

CSlider::CSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t minPosition, int64_t maxPosition,
                 CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset, int64_t style)
    : CControl(size, listener, tag, background), bitmapOffset(bitmapOffset), style(style),
      sliderWidth(size.width()), sliderHeight(size.height())
{
    CSlider::setHandleBitmap(handle);
    setWantsFocus(true);
    // Absolute positions become view-relative: size.left 50, min 60 and max 200 give travel 140,
    // minPosition 10 and travelStart 10.
    travel = maxPosition - minPosition;
    this->minPosition = minPosition - (horizontal() ? size.left : size.top);
    travelStart = this->minPosition;
    travelEnd = travelStart + travel + extent();
}

// The copy shares the handle bitmap and retains it again; the tracking fields are not copied and
// start from their defaults.
CSlider::CSlider(const CSlider& other)
    : CControl(other), bitmapOffset(other.bitmapOffset), handleOffset(other.handleOffset),
      handleBitmap(other.handleBitmap), style(other.style), handleWidth(other.handleWidth),
      handleHeight(other.handleHeight), travel(other.travel), travelStart(other.travelStart),
      travelEnd(other.travelEnd), minPosition(other.minPosition), sliderWidth(other.sliderWidth),
      sliderHeight(other.sliderHeight), zoomFactor(other.zoomFactor), transparentHandle(other.transparentHandle),
      freeClick(other.freeClick)
{
    if (handleBitmap)
        handleBitmap->retain();
}

CSlider::~CSlider()
{
    if (handleBitmap)
        handleBitmap->release();
}

bool CSlider::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CSlider") == 0 || CControl::matchesClassName(name));
}

void CSlider::setHandleOffset(const CPoint& offset)
{
    handleOffset = offset;
    // Moves the travel's ends along with the offset; the travel's length is unchanged.
    travelStart = (horizontal() ? handleOffset.x : handleOffset.y) + minPosition;
    travelEnd = travelStart + travel + extent();
}

void CSlider::setHandleBitmap(CBitmap* bitmap)
{
    if (handleBitmap)
        handleBitmap->release();
    handleBitmap = bitmap;
    // A null bitmap keeps the previous handle size.
    if (handleBitmap) {
        handleBitmap->retain();
        handleWidth = handleBitmap->getWidth();
        handleHeight = handleBitmap->getHeight();
    }
}

CCoord CSlider::handleShift() const
{
    // With kLeft or kTop, value 0 sits at the travel's start; otherwise the value is inverted.
    // With travel 180 and value 0.25, that gives 45 and 135.
    const float drawn = (style & (kLeft | kTop)) ? value : 1.0f - value;
    return truncateTo32Bits(double(float(travel) * drawn));
}

void CSlider::draw(CDrawContext* context)
{
    // The background is drawn over sliderWidth by sliderHeight from the view's top-left corner,
    // starting at bitmapOffset in the bitmap.
    if (background)
        drawBitmapFrom(context, background, CRect(size.left, size.top, size.left + sliderWidth, size.top + sliderHeight),
                       bitmapOffset);
    const CCoord t = handleShift();
    CRect handle;
    // The handle's leading edge is kept at or after travelStart and its trailing edge at or before
    // travelEnd, in view-relative pixels, and then offset into the view.
    if (horizontal()) {
        handle.top = handleOffset.y;
        handle.bottom = handle.top + handleHeight;
        handle.left = std::max(travelStart, handleOffset.x + t);
        handle.right = std::min(handle.left + handleWidth, travelEnd);
    } else {
        handle.left = handleOffset.x;
        handle.right = handle.left + handleWidth;
        handle.top = std::max(travelStart, handleOffset.y + t);
        handle.bottom = std::min(handle.top + handleHeight, travelEnd);
    }
    handle.offset(size.left, size.top);
    if (handleBitmap) {
        if (transparentHandle)
            handleBitmap->drawTransparent(context, handle, CPoint(0, 0));
        else
            handleBitmap->draw(context, handle, CPoint(0, 0));
    }
    // Cleared even when there is no handle bitmap to draw.
    setDirty(false);
}

bool CSlider::grabDelta(const CPoint& where, CCoord& result) const
{
    result = horizontal() ? size.left + handleOffset.x : size.top + handleOffset.y;
    // Free click centres the handle under the pointer: size.left 50, handleOffset.x 10 and width
    // 20 give 69, and a click at 159 then maps to (159-69)/180 = 0.5.
    if (freeClick) {
        result = result - 1 + extent() / 2;
        return true;
    }
    // Otherwise the press must land on the handle at its unclamped place, and delta keeps how far
    // into the handle it landed, so the handle does not jump.
    const CCoord t = handleShift();
    CRect handle(size.left + handleOffset.x, size.top + handleOffset.y, 0, 0);
    if (horizontal())
        handle.left += t;
    else
        handle.top += t;
    handle.right = handle.left + handleWidth;
    handle.bottom = handle.top + handleHeight;
    if (!handle.pointInsideClosed(where))
        return false;
    result += horizontal() ? where.x - handle.left : where.y - handle.top;
    return true;
}

float CSlider::travelFraction(const CPoint& where) const
{
    // A travel of no length leaves nowhere to go but its start.
    float v = travel != 0 ? float((horizontal() ? where.x : where.y) - delta) / float(travel) : 0.0f;
    // kRight or kBottom inverts the fraction; it is not clamped here, which clampValue does later.
    if (style & (kRight | kBottom))
        v = 1.0f - v;
    return v;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Presses that miss the handle when it must be grabbed are left to other views.
    if (!grabDelta(where, delta))
        return kMouseEventNotHandled;
    // A value below minimum marks the anchor as unset, so the first move replaces it.
    fineAnchor = minimum - 1.0f;  // not set yet
    rememberedButtons = buttons;
    beginEdit();
    // A reset-to-default click ends the edit at once and asks for no further mouse events.
    if (resetToDefaultOnClick(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A shift press does not jump, so fine mode starts from the current value.
    if (buttons & kShift)
        return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    // The current value as a 0 to 1 fraction of the range between minimum and maximum.
    const float normalized = (value - minimum) / (maximum - minimum);
    if (fineAnchor == minimum - 1.0f)
        fineAnchor = normalized;
    // The anchor follows the value unless shift is held with unchanged buttons, so fine motion is
    // measured from where shift began.
    if (!(buttons & kShift) || buttons != rememberedButtons)
        fineAnchor = normalized;
    if (buttons != rememberedButtons && (buttons & kShift))
        rememberedButtons = buttons;
    float v = travelFraction(where);
    if (buttons & kShift)
        v = fineAnchor + (v - fineAnchor) / zoomFactor;
    value = minimum + v * (maximum - minimum);
    clampValue();
    tellAndInvalidateIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    // Wheel and key input go to CControl's stepping helpers.
    return stepValueByWheel(distance, buttons);
}

int64_t CSlider::onKeyDown(KeyCodeRecord& key) { return stepValueByKey(key); }

void CSlider::setViewSize(const CRect& rect, bool redraw)
{
    // The travel grows or shrinks with the view along its axis, and minPosition moves with the
    // view's edge; this runs before the base call while size still holds the old rectangle. A
    // width going from 200 to 250 turns travel 180 into 230.
    if (horizontal()) {
        minPosition += rect.left - size.left;
        travel += rect.width() - size.width();
    } else {
        minPosition += rect.top - size.top;
        travel += rect.height() - size.height();
    }
    sliderWidth = rect.width();
    sliderHeight = rect.height();
    CControl::setViewSize(rect, redraw);
}

void CSlider::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    // Gives up when tracking cannot open, a modifier click or a reset to default took the click,
    // or the left button is not down.
    if (!openTracking(context, buttons) || modifierClickTaken(buttons) || resetToDefaultOnClick(buttons) ||
        !(buttons & kLButton))
        return;
    if (!grabDelta(where, delta))
        return;
    // Fine mode's anchor starts at the current value.
    float anchor = value;
    rememberedButtons = buttons;
    beginEdit();
    // The first callback reports whether the left button is still down; the second maps each
    // polled point to a value.
    runTrackingPasses(
        context, where, true, [](CButtonState polled) { return (polled & kLButton) != 0; },
        [&](const CPoint& point, CButtonState polled) {
            // Same anchoring as onMouseMoved: a new shift combination or no shift moves the anchor
            // to the current value.
            if (polled != rememberedButtons && (polled & kShift)) {
                anchor = value;
                rememberedButtons = polled;
            } else if (!(polled & kShift)) {
                anchor = value;
            }
            float v = travelFraction(point);
            if (polled & kShift)
                v = anchor + (v - anchor) / zoomFactor;
            value = v;
            clampValue();
            // The listener hears only when clampValue leaves the slider dirty.
            if (isDirty() && listener)
                listener->valueChanged(this);
        });
    endEdit();
}

// ---------------------------------------------------------------------------
// The two orientations: a style bit, nothing more
// ---------------------------------------------------------------------------
CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int64_t tag,
                                     const CPoint& handleOffset, int64_t handleRange, CBitmap* handle,
                                     CBitmap* background, const CPoint& bitmapOffset, int64_t style)
    : CSlider(size, listener, tag, handleOffset, handleRange, handle, background, bitmapOffset, style | kHorizontal)
{
}

// Each subclass ORs its orientation bit into the caller's style, which defaults to kLeft or
// kBottom.
CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t minPosition,
                                     int64_t maxPosition, CBitmap* handle, CBitmap* background,
                                     const CPoint& bitmapOffset, int64_t style)
    : CSlider(size, listener, tag, minPosition, maxPosition, handle, background, bitmapOffset, style | kHorizontal)
{
}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t minPosition,
                                 int64_t maxPosition, CBitmap* handle, CBitmap* background, const CPoint& bitmapOffset,
                                 int64_t style)
    : CSlider(size, listener, tag, minPosition, maxPosition, handle, background, bitmapOffset, style | kVertical)
{
}

} // namespace Lattice
