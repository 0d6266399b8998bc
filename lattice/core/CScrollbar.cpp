// CScrollbar
//   construction ........ constructors, destructor, setViewSize, setScrollSize, scroller length
//   drawing ............. draw, drawBackground, drawScroller
//   mouse and wheel ..... onMouseDown/Moved/Up, doStepping, notify (page timer), onWheelOnAxis
//   overlay fades ....... setOverlayStyle, onMouseEntered/Exited, scheduleFadeOut
#include "lattice/core/CScrollbar.h"

#include "lattice/core/Animation.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/CLatticeTimer.h"

#include <algorithm>

namespace Lattice {

namespace {

// One wheel unit moves the value by a twentieth of its 0..1 range, so 20 units take it from one
// end to the other.
constexpr float kWheelIncrement = 0.05f;
// Shift turns the wheel a tenth as far.
constexpr float kFineWheelFactor = -0.1f;
// Linear fade-in length used on entering an overlay scrollbar.
constexpr uint32 kFadeInMs = 100;
// Linear fade-out length used on leaving while the alpha is not yet 1, for example during a
// fade-in.
constexpr uint32 kFadeOutMs = 100;
// Leaving at full alpha: the fade is done three quarters into 400 ms.
constexpr uint32 kLeaveFadeMs = 400;
// As a timing point (0.75, 1), progress reaches 1 at 300 ms, and the remaining 100 ms hold the
// hidden alpha.
constexpr float kLeaveFadeDoneAt = 0.75f;
// After a programmatic scroll the scrollbar stays for 1000 ms, then fades within 100 ms.
constexpr uint32 kScheduledFadeMs = 1100;
// This is 1000 / 1100 as a float: as the timing point (0.909…, 0), progress stays 0 for the first
// 1000 ms and rises to 1 over the last 100 ms.
constexpr float kScheduledFadeHoldUntil = 0.90909094f;

// Moves every side inward by `amount`, so a 16-wide bar with kScrollerInset 2 gets a 12-wide
// track.
CRect insetRect(const CRect& rect, CCoord amount)
{
    return {rect.left + amount, rect.top + amount, rect.right - amount, rect.bottom - amount};
}

// Limits a value to 0..1; because of how std::max and std::min compare, a NaN input comes out as
// 0.
float clamped01(float value)
{
    return std::min(1.f, std::max(0.f, value));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
CScrollbar::CScrollbar(const CRect& rect, CControlListener* controlListener, int32 controlTag, int32 scrollDirection,
                       const CRect& contentSize)
: CControl(rect, controlListener, controlTag, nullptr),
  direction(scrollDirection),
  scrollSize(contentSize),
  scrollerArea(insetRect(rect, kScrollerInset))
{
    // Starts dirty so the first draw happens; the scroller length is derived from the initial size
    // and content.
    setViewFlag(kTransparent, true);
    setDirty(true);
    setWheelIncrement(kWheelIncrement);
    updateScrollerLength();
}

// The press state and the page timer keep their defaults, so a clone never starts out paging or
// dragging.
CScrollbar::CScrollbar(const CScrollbar& other)
: CControl(other),
  direction(other.direction),
  scrollSize(other.scrollSize),
  scrollerArea(other.scrollerArea),
  stepValue(other.stepValue),
  scrollerLength(other.scrollerLength),
  frameColor(other.frameColor),
  scrollerColor(other.scrollerColor),
  backgroundColor(other.backgroundColor),
  overlayStyle(other.overlayStyle),
  drawer(other.drawer)
{
    updateScrollerLength();
}

// Only a page press that never saw its mouse-up leaves a timer to release here.
CScrollbar::~CScrollbar()
{
    if (pageTimer)
        pageTimer->release();
}

// The track is taken from the new rect, but the length has to be computed after the base call,
// because it reads `size`.
void CScrollbar::setViewSize(const CRect& rect, bool invalidateView)
{
    scrollerArea = insetRect(rect, kScrollerInset);
    CControl::setViewSize(rect, invalidateView);
    updateScrollerLength();
}

// An equal content rect returns early, so it causes no redraw.
void CScrollbar::setScrollSize(const CRect& rect)
{
    if (rect == scrollSize)
        return;
    scrollSize = rect;
    updateScrollerLength();
    setDirty(true);
}

// The scroller takes the share of the bar that the bar's extent is of the content's extent; for
// example, 100 of 400 gives a fraction of 0.25. Empty content divides by zero, and the result is
// infinite or NaN, which the test below maps to 0.
CCoord CScrollbar::computeScrollerLength() const
{
    const bool horizontal = direction == kHorizontal;
    const float extent = float(horizontal ? size.getWidth() : size.getHeight());
    const float contentExtent = float(horizontal ? scrollSize.getWidth() : scrollSize.getHeight());
    const float fraction = extent / contentExtent;
    // Content that fits (and empty content, whose fraction is not below 1) shows no scroller.
    if (!(fraction < 1.f))
        return 0;
    return CCoord(extent) * CCoord(fraction);
}

// The scrollbar is marked dirty only when the length really changed.
void CScrollbar::updateScrollerLength()
{
    const CCoord length = computeScrollerLength();
    if (length == scrollerLength)
        return;
    scrollerLength = length;
    setDirty(true);
}

// The offset is value × (track extent − length), so value 0 puts the scroller at the track's start
// and value 1 puts its end flush with the track's end.
CRect CScrollbar::getScrollerRect() const
{
    const CRect& area = scrollerArea;
    if (direction == kHorizontal) {
        const CCoord offset = CCoord(value) * (area.getWidth() - scrollerLength);
        return {area.left + offset, area.top, area.left + offset + scrollerLength, area.bottom};
    }
    const CCoord offset = CCoord(value) * (area.getHeight() - scrollerLength);
    return {area.left, area.top + offset, area.right, area.top + offset + scrollerLength};
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void CScrollbar::draw(CDrawContext* context)
{
    // With no scroller (the content fits) only the background is drawn.
    drawBackground(context);
    if (scrollerLength > 0)
        drawScroller(context, getScrollerRect());
    setDirty(false);
}

void CScrollbar::drawBackground(CDrawContext* context)
{
    // A delegate replaces all of the bar's own background drawing.
    if (drawer) {
        drawer->drawScrollbarBackground(context, size, direction, this);
        return;
    }
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFillColor(backgroundColor);
    context->setFrameColor(frameColor);
    context->setLineStyle(kLineSolid);
    context->drawRect(size, kDrawFilledAndStroked);
}

void CScrollbar::drawScroller(CDrawContext* context, const CRect& rect)
{
    if (drawer) {
        drawer->drawScrollbarScroller(context, rect, direction, this);
        return;
    }
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFillColor(scrollerColor);
    context->setFrameColor(frameColor);
    context->drawRect(rect, kDrawFilledAndStroked);
}

// ---------------------------------------------------------------------------
// Mouse and wheel
// ---------------------------------------------------------------------------
void CScrollbar::applyUserValue(float newValue)
{
    // Nothing is clamped here; callers pass values already limited to 0..1. An unchanged value
    // neither notifies the listener nor redraws.
    if (newValue == value)
        return;
    value = newValue;
    valueChanged();
    invalidate();
}

CMouseEventResult CScrollbar::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Only the left button alone acts, and only when there is a scroller; other presses are
    // swallowed without asking for further events.
    if (buttons != kLButton || scrollerLength == 0)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The press point and the scroller's rect at the press fix the grab offset for dragging.
    pressPoint = where;
    pressScrollerRect = getScrollerRect();
    if (pressScrollerRect.pointInside(where)) {
        draggingScroller = true;
        return kMouseEventHandled;
    }
    // A press in the track beside the scroller pages once at once, then repeats by timer after 250
    // ms. A press in the 2-pixel margin outside the track does nothing.
    draggingScroller = false;
    if (!scrollerArea.pointInside(where))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    doStepping();
    if (pageTimer)
        pageTimer->release();
    pageTimer = new CLatticeTimer(this, kFirstRepeatMs);
    pageTimer->start();
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    if (draggingScroller) {
        // Example: track left 2 and width 96, with a 24-wide scroller whose left edge was at 20
        // when pressed at x 30, so the grab offset is 10. Moving to x 50 gives position 38, range
        // 72 and value 38 / 72 ≈ 0.53.
        const bool horizontal = direction == kHorizontal;
        // The grab offset inside the scroller stays under the mouse.
        const CCoord position = horizontal
                                    ? where.x - (pressPoint.x - pressScrollerRect.left) - scrollerArea.left
                                    : where.y - (pressPoint.y - pressScrollerRect.top) - scrollerArea.top;
        const float range = horizontal ? float(scrollerArea.getWidth()) - float(pressScrollerRect.getWidth())
                                       : float(scrollerArea.getHeight()) - float(pressScrollerRect.getHeight());
        // A scroller as long as its track has nowhere to go.
        if (!(range > 0.f))
            return kMouseEventHandled;
        applyUserValue(clamped01(float(position) / range));
        return kMouseEventHandled;
    }
    // During a page press, the last mouse point is tracked, and one extra page is taken when the
    // mouse moves within the bar from inside the current scroller to outside the scroller's rect
    // at the press.
    const CPoint previousPress = pressPoint;
    pressPoint = where;
    if (size.pointInside(where) && getScrollerRect().pointInside(previousPress) &&
        !pressScrollerRect.pointInside(where))
        doStepping();
    return kMouseEventHandled;
}

CMouseEventResult CScrollbar::onMouseUp(CPoint&, const CButtonState&)
{
    // Releasing the timer ends any paging; a scroller drag simply stops getting moves.
    if (pageTimer) {
        pageTimer->release();
        pageTimer = nullptr;
    }
    return kMouseEventHandled;
}

void CScrollbar::doStepping()
{
    // The stop test applies only while a timer exists; the first step from onMouseDown normally
    // runs before its timer is created, so it is never blocked.
    const CRect scroller = getScrollerRect();
    // The repeats stop once the scroller has reached the mouse.
    if (pageTimer && (!size.pointInside(pressPoint) || scroller.pointInside(pressPoint)))
        return;
    const bool horizontal = direction == kHorizontal;
    // A scroller beyond the press point pages towards 0; otherwise it pages towards 1.
    const bool backwards = horizontal ? scroller.left > pressPoint.x : scroller.top > pressPoint.y;
    const float areaExtent = float(horizontal ? scrollerArea.getWidth() : scrollerArea.getHeight());
    if (!(areaExtent > 0.f))
        return;
    // One page is the scroller's share of the track; a 24-long scroller in a 96-long track pages
    // by 0.25.
    const float page = float(scrollerLength) / areaExtent;
    applyUserValue(clamped01(backwards ? value - page : value + page));
}

CMessageResult CScrollbar::notify(CBaseObject*, IdStringPtr message)
{
    // Only timer ticks during a page press are handled.
    if (message != kMsgTimerFired || !pageTimer)
        return kMessageUnknown;
    doStepping();
    // The timer may have gone while the step reported to the listener.
    if (pageTimer)
        pageTimer->setFireTime(kRepeatMs);
    return kMessageNotified;
}

// The right and bottom edges of mouseRect count as outside.
bool CScrollbar::insideMouseArea(const CPoint& where) const
{
    return where.x >= mouseRect.left && where.x < mouseRect.right && where.y >= mouseRect.top &&
           where.y < mouseRect.bottom;
}

bool CScrollbar::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                               const CButtonState& buttons)
{
    // Any modifier other than Shift alone leaves the wheel to other views.
    if (!isMouseEnabled() || (buttons != 0 && buttons != kShift))
        return false;
    const CMouseWheelAxis ownAxis = direction == kHorizontal ? kMouseWheelAxisX : kMouseWheelAxisY;
    if (axis != ownAxis)
        return false;
    // Both branches move the value the same way; for distance 1, Shift changes it by −0.005
    // instead of −0.05.
    if (buttons & kShift)
        value += distance * kFineWheelFactor * getWheelIncrement();
    else
        value -= distance * getWheelIncrement();
    // If the control is not dirty after clamping, the wheel is consumed without telling the
    // listener.
    clampValue();
    if (!isDirty())
        return true;
    // A wheel turned elsewhere (through the scroll view) briefly shows an overlay scrollbar, then
    // fades it out.
    if (!insideMouseArea(where))
        scheduleFadeOut();
    valueChanged();
    invalidate();
    return true;
}

// ---------------------------------------------------------------------------
// Overlay fades
// ---------------------------------------------------------------------------
void CScrollbar::setOverlayStyle(bool state)
{
    // The alpha is set at once, with no fade; turning the style off makes the bar fully visible.
    if (state == overlayStyle)
        return;
    overlayStyle = state;
    setAlphaValue(state ? kHiddenAlpha : 1.f);
}

// Takes ownership of `timing`; without a frame there is no animator to hand it to, so it is
// deleted here.
void CScrollbar::startFade(float endAlpha, Animation::ITimingFunction* timing)
{
    CFrame* const myFrame = frame();
    if (!myFrame) {
        delete timing;
        return;
    }
    myFrame->animator()->addAnimation(this, kFadeAnimationName, new Animation::AlphaValueAnimation(endAlpha, false),
                                      timing, nullptr);
}

// Returns not handled, so the event still reaches other handlers.
CMouseEventResult CScrollbar::onMouseEntered(CPoint&, const CButtonState&)
{
    if (overlayStyle)
        startFade(1.f, new Animation::LinearTimingFunction(kFadeInMs));
    return kMouseEventNotHandled;
}

CMouseEventResult CScrollbar::onMouseExited(CPoint&, const CButtonState&)
{
    if (!overlayStyle)
        return kMouseEventNotHandled;
    // From full alpha the slower 400 ms curve is used; from a partial alpha, a 100 ms linear fade.
    if (alphaValue() == 1.f) {
        auto* const timing = new Animation::InterpolationTimingFunction(kLeaveFadeMs, 0.f, 1.f);
        timing->addPoint(kLeaveFadeDoneAt, 1.f);
        startFade(kHiddenAlpha, timing);
    } else {
        startFade(kHiddenAlpha, new Animation::LinearTimingFunction(kFadeOutMs));
    }
    return kMouseEventNotHandled;
}

// Without a frame nothing happens; if the mouse is known to be over the bar, it stays as it is and
// no fade is scheduled.
void CScrollbar::scheduleFadeOut()
{
    if (!overlayStyle)
        return;
    CFrame* const myFrame = frame();
    if (!myFrame)
        return;
    CPoint mouse;
    if (myFrame->currentMouseLocation(mouse)) {
        convertFromFrame(mouse);
        if (insideMouseArea(mouse))
            return;
    }
    auto* const timing = new Animation::InterpolationTimingFunction(kScheduledFadeMs, 0.f, 1.f);
    timing->addPoint(kScheduledFadeHoldUntil, 0.f);
    startFade(kHiddenAlpha, timing);
    // Fully visible until the fade starts; the fade takes its start alpha at its first tick.
    setAlphaValue(1.f);
}

} // namespace Lattice
