// Run loops with timers. Each thread has its own run loop; nothing runs it
// by itself: the display steps it, and tests advance the virtual clock
// (AxoStandin/RunLoop.h), which fires the due timers in time order.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDate.h>
#include <CoreFoundation/CFString.h>

typedef struct AxoCFRunLoop* CFRunLoopRef;
typedef struct AxoCFRunLoopTimer* CFRunLoopTimerRef;
typedef CFStringRef CFRunLoopMode;

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

struct CFRunLoopTimerContext {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
};

extern "C" {

extern const CFRunLoopMode kCFRunLoopDefaultMode;
// Stands for every standard mode: a timer added with it fires in all of them.
extern const CFRunLoopMode kCFRunLoopCommonModes;

CFTypeID CFRunLoopGetTypeID(void);
CFRunLoopRef CFRunLoopGetCurrent(void);
CFRunLoopRef CFRunLoopGetMain(void);

CFTypeID CFRunLoopTimerGetTypeID(void);
// A repeating timer when interval > 0, else a one-shot timer that is
// invalidated after it fired. The context is copied; its retain is applied
// to info now and its release when the timer is destroyed.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
// The run loop holds one reference to a timer while the timer is in any of
// its modes. A timer belongs to one run loop at most; an invalid timer is
// not added.
void CFRunLoopAddTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFRunLoopMode mode);

// Stops the timer for good and takes it out of its run loop. Safe from
// inside the timer's own callout (the run loop holds a reference for it).
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer);

}  // extern "C"
