// The stand-in's one process clock switched to virtual time for the life of
// the object; advancing it fires the run-loop timers that fall due, each at
// its own date.
#pragma once

#include <AxoStandin/Clock.h>

#include <cstddef>
#include <cstdint>

namespace AxoTest {

class ManualClock
{
public:
    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Answers the number of timer callouts.
    int advance(double milliseconds);
    uint64_t nowNanoseconds() const;
    // Valid timers on the current run loop.
    size_t scheduledTimers() const;

private:
    axo::standin::VirtualClockScope scope;
};

} // namespace AxoTest

namespace LatticeTest {
using AxoTest::ManualClock;
} // namespace LatticeTest
