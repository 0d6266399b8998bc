/*
 * Wraps a CoreFoundation run-loop timer whose info pointer is the CLatticeTimer itself, so each
 * tick goes through timerCallout to fire and on to the listener. start creates the timer and
 * schedules it on the current thread's run loop; stop removes, invalidates and releases it;
 * setFireTime stops a running timer and starts it again at the new interval.
 */
#include "lattice-compact/cocoa/CLatticeTimer.h"

#include <CoreFoundation/CoreFoundation.h>

namespace Lattice {

const char* const kMsgTimerFired = "timer fired";

namespace {

CFRunLoopTimerRef asTimer(void* timer)
{
    return static_cast<CFRunLoopTimerRef>(timer);
}

void timerCallout(CFRunLoopTimerRef, void* info)
{
    static_cast<CLatticeTimer*>(info)->fire();
}

} // namespace

CLatticeTimer::CLatticeTimer(CBaseObject* listener, int32_t fireTimeMs) : fireTime(fireTimeMs), listener(listener) {}

CLatticeTimer::~CLatticeTimer()
{
    stop();
}

bool CLatticeTimer::start()
{
    if (runLoopTimer)
        return true;
    // The product in single precision, as the interval has always been formed.
    const float seconds = float(fireTime) * 0.001f;
    // The info pointer is this, unretained, so the timer has to be stopped before this object
    // goes; the destructor does that.
    CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef const timer =
        CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + seconds, seconds, 0, 0,
                             timerCallout, &context);
    if (!timer)
        return false;
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    runLoopTimer = timer;
    return true;
}

bool CLatticeTimer::stop()
{
    if (!runLoopTimer)
        return false;
    CFRunLoopTimerRef const timer = asTimer(runLoopTimer);
    runLoopTimer = nullptr;
    CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
    return true;
}

bool CLatticeTimer::setFireTime(int32_t newFireTimeMs)
{
    if (newFireTimeMs == fireTime)
        return false;
    // stop reports whether the timer was running. For example, a stopped timer given 250 ms only
    // stores the value and answers true.
    const bool wasRunning = stop();
    fireTime = newFireTimeMs;
    return wasRunning ? start() : true;
}

void CLatticeTimer::fire()
{
    if (listener)
        listener->notify(this, kMsgTimerFired);
}

} // namespace Lattice
