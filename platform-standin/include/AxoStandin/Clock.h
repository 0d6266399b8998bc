// The one process clock. Every time source of the stand-in reads it:
// CFAbsoluteTimeGetCurrent, mach_absolute_time, the run-loop timers, and the
// Carbon tick count and up-time. It runs on real time in interactive use;
// tests and scripts switch it to virtual time, which moves only when told to
// (see AxoStandin/RunLoop.h for advancing it with timers firing).
#pragma once

#include <cstdint>

namespace axo::standin {

enum class ClockMode {
  Real,     // follows the system's monotonic clock
  Virtual,  // stands still until advanced or set
};

// Nanoseconds since the clock's origin (about the time the library loaded).
// Lock-free, so audio code may read it.
uint64_t clockNanoseconds();

// Seconds since 1 January 2001 00:00 UTC (the platform's absolute time): the
// wall-clock second of the origin plus clockNanoseconds().
double clockAbsoluteTime();
// The absolute time of a clock reading, and the reading of an absolute time
// rounded to the microsecond (so that times made by adding seconds to a
// reading come back exactly).
double clockAbsoluteTimeAt(uint64_t nanoseconds);
uint64_t clockNanosecondsAt(double absoluteTime);

ClockMode clockMode();
// Switching never makes the clock jump: virtual time starts at the current
// reading raised to the next whole millisecond, real time continues from
// the virtual reading.
void setClockMode(ClockMode mode);

// Virtual mode only (elsewhere a fault): moves the clock forward without
// firing timers, or sets it to a reading (also backwards, for tests that
// need a particular value, such as a millisecond counter near its wrap).
void advanceClockNanoseconds(uint64_t nanoseconds);
void setVirtualClockNanoseconds(uint64_t nanoseconds);

// Switches to virtual time for the life of the object and back afterwards.
class VirtualClockScope {
 public:
  VirtualClockScope();
  ~VirtualClockScope();
  VirtualClockScope(const VirtualClockScope&) = delete;
  VirtualClockScope& operator=(const VirtualClockScope&) = delete;

 private:
  ClockMode previous;
};

}  // namespace axo::standin
