// Stepping the run loop of the calling thread: used by tests now and by the
// display's event pump. Timers fire in the order of their fire dates (equal
// dates by their order value, then by creation); during a callout the clock
// reads the timer's fire date in virtual mode.
#pragma once

#include <CoreFoundation/CFRunLoop.h>

#include <cstddef>
#include <cstdint>

namespace axo::standin {

// Fires every timer of the current run loop that is due now, each once; a
// repeating timer that fell behind is rescheduled to its next date after
// now (missed ticks are skipped). Answers the number of callouts.
int runDueTimers(CFRunLoopMode mode = kCFRunLoopDefaultMode);

// Virtual clock only: moves the clock forward step by step to now + the
// given time, firing each due timer at its own date, so a repeating timer
// fires once for every interval that passes. Answers the number of callouts.
int advance(double milliseconds, CFRunLoopMode mode = kCFRunLoopDefaultMode);
int advanceNanoseconds(uint64_t nanoseconds, CFRunLoopMode mode = kCFRunLoopDefaultMode);
// Whether an advance of the current run loop is firing a timer now (where a
// further advance is refused).
bool advanceInProgress();

// What is scheduled on the current run loop: valid timers, and the clock
// reading of the earliest fire date (UINT64_MAX when there is none).
size_t scheduledTimerCount();
uint64_t nextTimerFireNanoseconds();

}  // namespace axo::standin
