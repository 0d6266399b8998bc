/*
 * Wraps a repeating CoreFoundation run-loop timer around a listener notification, and builds on it
 * a shared idle updater that calls onIdle on registered views. start passes this object as the
 * timer's context info, so each tick goes timerCallback, then fire, then kMsgTimerFired to the
 * listener. The first addView creates the single updater, whose constructor starts its timer. The
 * updater's notify walks the view list; removeView copes with removal during that walk by nulling
 * entries, which the outermost cycle then compacts. The updater is released when its list empties.
 */
#include "lattice/core/CLatticeTimer.h"

#include "lattice/core/CView.h"

#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>

namespace Lattice {

namespace {
void timerCallback(CFRunLoopTimerRef, void* info)
{
    // The info pointer is the CLatticeTimer given in start, so the object must outlive the
    // scheduled timer; the destructor's stop invalidates it first.
    static_cast<CLatticeTimer*>(info)->fire();
}

CFRunLoopTimerRef runLoopTimer(void* timer)
{
    return static_cast<CFRunLoopTimerRef>(timer);
}
} // namespace

// ---------------------------------------------------------------------------
// CLatticeTimer
// ---------------------------------------------------------------------------
CLatticeTimer::CLatticeTimer(CBaseObject* timerListener, int32 fireTimeMs)
: fireTime(fireTimeMs), listener(timerListener)
{
}

CLatticeTimer::~CLatticeTimer()
{
    stop();
}

bool CLatticeTimer::start()
{
    if (platformTimer)
        return true;
    // Seconds in single precision, as the interval has always been computed.
    const float intervalSeconds = float(fireTime) * 0.001f;
    // Version 0 and no retain or release callbacks: the run loop holds a raw pointer to this
    // object, not a reference to it.
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef const timer = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + intervalSeconds, intervalSeconds, 0, 0, timerCallback, &context);
    if (!timer)
        return false;
    // Common modes keep ticks coming during modal and tracking run-loop modes as well as the
    // default one.
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    platformTimer = timer;
    return true;
}

bool CLatticeTimer::stop()
{
    if (!platformTimer)
        return false;
    CFRunLoopTimerInvalidate(runLoopTimer(platformTimer));
    // Invalidate takes it off the run loop; CFRelease then drops the reference
    // CFRunLoopTimerCreate returned.
    CFRelease(runLoopTimer(platformTimer));
    platformTimer = nullptr;
    return true;
}

bool CLatticeTimer::setFireTime(int32 newFireTimeMs)
{
    if (newFireTimeMs == fireTime)
        return false;
    // Example: a running timer changed from 33 to 50 ms is stopped and restarted at 50 ms; a
    // stopped one only stores the value and returns true.
    const bool wasRunning = stop();
    fireTime = newFireTimeMs;
    return wasRunning ? start() : true;
}

void CLatticeTimer::fire()
{
    if (listener)
        listener->notify(this, kMsgTimerFired);
}

// ---------------------------------------------------------------------------
// IdleViewUpdater
// ---------------------------------------------------------------------------
int32 IdleViewUpdater::idleRate = 30;
IdleViewUpdater* IdleViewUpdater::gInstance = nullptr;

IdleViewUpdater::IdleViewUpdater()
{
    // With idleRate 30, integer division gives 33 ms, about 30 ticks per second.
    timer = new CLatticeTimer(this, 1000 / idleRate);
    timer->start();
}

IdleViewUpdater::~IdleViewUpdater()
{
    timer->release();
    if (gInstance == this)
        gInstance = nullptr;
}

void IdleViewUpdater::addView(CView* view)
{
    if (!gInstance)
        gInstance = new IdleViewUpdater();
    gInstance->viewList.push_back(view);
}

void IdleViewUpdater::removeView(CView* view)
{
    IdleViewUpdater* const updater = gInstance;
    if (!updater)
        return;
    auto& list = updater->viewList;
    // cycleDepth above zero means notify is on the stack, possibly nested through onIdle, so
    // erasing here would shift indices under the running loop.
    if (updater->cycleDepth > 0) {
        // The running cycle skips the entry instead of reading a freed view.
        std::replace(list.begin(), list.end(), view, static_cast<CView*>(nullptr));
        if (std::all_of(list.begin(), list.end(), [](CView* v) { return v == nullptr; }))
            list.clear();
    } else {
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
    }
    // During a cycle the retain of notify keeps the updater alive until the cycle ends.
    if (list.empty()) {
        gInstance = nullptr;
        updater->release();
    }
}

CMessageResult IdleViewUpdater::notify(CBaseObject*, IdStringPtr)
{
    // The retain keeps the updater alive if an onIdle call removes the last view and removeView
    // releases it.
    retain();
    ++cycleDepth;
    // Views registered during the cycle are called from the next one.
    const size_t count = viewList.size();
    // Both bounds are needed: count stops at the entries present when the cycle began, and the
    // size check covers a list that removeView has cleared.
    for (size_t i = 0; i < count && i < viewList.size(); ++i) {
        CView* const view = viewList[i];
        if (view)
            view->onIdle();
    }
    if (--cycleDepth == 0)
        viewList.erase(std::remove(viewList.begin(), viewList.end(), static_cast<CView*>(nullptr)), viewList.end());
    release();
    return kMessageNotified;
}

} // namespace Lattice
