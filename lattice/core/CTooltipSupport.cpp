/*
 * Drives one tooltip at a time through a small state machine. The frame's mouse entered, exited
 * and moved calls feed it, and notify handles the ticks of a single timer. Entering a view with
 * non-empty 'cvtt' text starts the full delay from hidden, or the short switch delay while a
 * tooltip waits to hide. Exiting either resets at once or arms the hide delay. Each tick either
 * shows the text through the platform frame or finishes a pending hide with reset.
 */
#include "lattice/core/CTooltipSupport.h"

#include "lattice/core/CFrame.h"
#include "lattice/core/CLatticeTimer.h"

#include <vector>

namespace Lattice {

TooltipTracker::TooltipTracker(CFrame* frame, uint32 delayMs) : frame(frame), delayMs(delayMs)
{
    // Armed with the full delay here; startTimer changes the fire time for the switch and hide
    // waits, and reset puts the full delay back.
    waitTimer = new CLatticeTimer(this, int32(delayMs));
}

TooltipTracker::~TooltipTracker()
{
    waitTimer->release();
}

bool TooltipTracker::hasTooltip(const CView* view)
{
    int32 size = 0;
    // A zero-length 'cvtt' value counts as no tooltip, and a null view is rejected before any
    // attribute lookup.
    return view && view->getAttributeSize(kCViewTooltipAttribute, size) && size > 0;
}

void TooltipTracker::startTimer(uint32 fireTimeMs)
{
    // The fire time is set before start, so each run of the timer uses the wait chosen by the
    // state that armed it.
    waitTimer->setFireTime(int32(fireTimeMs));
    waitTimer->start();
}

void TooltipTracker::hide()
{
    if (IPlatformFrame* const platform = frame ? frame->platformFrame() : nullptr)
        platform->hideTooltip();
}

void TooltipTracker::reset()
{
    currentState = kHidden;
    waitTimer->stop();
    hide();
    // The switch or hide delay may still be set from the last startTimer, so the full delay is
    // restored for the next entry.
    waitTimer->setFireTime(int32(delayMs));
}

void TooltipTracker::onMouseEntered(CView* enteredView)
{
    // A view without text leaves the tracked view and the state untouched.
    if (!hasTooltip(enteredView))
        return;
    view = enteredView;
    // From hidden the full delay applies; while a shown tooltip waits to hide, a new view switches
    // after 50 ms. In the other states only the tracked view changes and the timer runs on.
    if (currentState == kHidden) {
        currentState = kShowAfterDelay;
        startTimer(delayMs);
    } else if (currentState == kHideAfterDelay) {
        currentState = kShowAfterDelay;
        startTimer(kSwitchDelayMs);
    }
}

void TooltipTracker::onMouseExited(CView* exitedView)
{
    // Only the tracked view's exit counts, so a late exit from a view already left behind cancels
    // nothing.
    if (!exitedView || exitedView != view)
        return;
    // Nothing on screen yet, so everything is dropped now; a shown tooltip lingers for the hide
    // delay and the tick then resets.
    if (currentState == kHidden || currentState == kShowAfterDelay) {
        reset();
    } else {
        currentState = kHideAfterDelay;
        startTimer(kHideDelayMs);
    }
    view = nullptr;
}

void TooltipTracker::onMouseMoved(const CPoint& where)
{
    const CPoint previous = lastPoint;
    lastPoint = where;
    if (!view || currentState == kShowing)
        return;
    // Half-open square around the previous point: with (10,10) and tolerance 2, x from 8 up to but
    // not including 12 stays still, and x = 12 counts as leaving.
    const bool leftSquare = where.x < previous.x - kMoveTolerance || where.x >= previous.x + kMoveTolerance ||
                            where.y < previous.y - kMoveTolerance || where.y >= previous.y + kMoveTolerance;
    if (!leftSquare)
        return;
    if (currentState == kVisible) {
        currentState = kHideAfterDelay;
        startTimer(kHideDelayMs);
    } else if (currentState == kHidden && waitTimer->isRunning()) {
        waitTimer->stop();
        waitTimer->start();
    }
}

void TooltipTracker::show()
{
    // The timer stops first, so no tick arrives while the text is shown; each early return leaves
    // the state hidden.
    waitTimer->stop();
    IPlatformFrame* const platform = frame ? frame->platformFrame() : nullptr;
    int32 textSize = 0;
    if (!view || !platform || !view->getAttributeSize(kCViewTooltipAttribute, textSize) || textSize <= 0) {
        currentState = kHidden;
        return;
    }
    // One byte more than the stored size, all zero, keeps the text terminated even if the value
    // lacks its NUL.
    std::vector<char> text(size_t(textSize) + 1, '\0');
    int32 copied = 0;
    view->getAttribute(kCViewTooltipAttribute, textSize, text.data(), copied);
    // Only the top-left corner is converted through the parent chain, so the rectangle keeps its
    // size in frame coordinates.
    CRect rect = view->viewSize();
    // The view's size is in its parent's system.
    CPoint origin = rect.topLeft();
    if (CView* const parent = view->parentView())
        parent->convertToFrame(origin);
    rect.moveTo(origin);
    // kShowing covers the call into the platform, during which onMouseMoved returns early.
    currentState = kShowing;
    platform->showTooltip(rect, text.data());
    currentState = kVisible;
}

CMessageResult TooltipTracker::notify(CBaseObject*, IdStringPtr message)
{
    if (message != kMsgTimerFired)
        return kMessageUnknown;
    // Held across the handling, so a release made inside show or reset cannot free the tracker
    // before this release.
    retain();
    if (currentState == kShowAfterDelay) {
        show();
    } else if (currentState == kHideAfterDelay) {
        reset();
    } else {
        // A tick in any other state only stops the timer.
        waitTimer->stop();
    }
    release();
    return kMessageNotified;
}

} // namespace Lattice
