// The process clock: a monotonic reading in nanoseconds, either the system's
// monotonic clock shifted by an offset or a virtual value that only moves
// when told. All state is atomic so readers never lock.
#include <AxoStandin/Clock.h>

#include <AxoStandin/CFRuntime.h>

#include <atomic>
#include <cmath>
#include <ctime>

namespace axo::standin {

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;
constexpr uint64_t kNanosecondsPerMillisecond = 1000000ull;
constexpr double kUnixToAbsoluteSeconds = 978307200.0;  // 1970-01-01 to 2001-01-01

uint64_t systemMonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * kNanosecondsPerSecond + uint64_t(now.tv_nsec);
}

// Built once, on first use. The origin pair ties monotonic readings to absolute time: a reading of
// 0 nanoseconds is the absolute time originAbsoluteSeconds.
struct ClockState {
  ClockState() {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    // A whole second, so that absolute times of whole-millisecond readings
    // are exact decimal fractions of the origin.
    originAbsoluteSeconds = double(wall.tv_sec) - kUnixToAbsoluteSeconds;
    monotonicAtOrigin = systemMonotonicNanoseconds();
  }
  double originAbsoluteSeconds = 0;
  uint64_t monotonicAtOrigin = 0;
  std::atomic<int> mode{int(ClockMode::Real)};
  std::atomic<int64_t> realOffset{0};  // added to the real reading after a virtual period
  std::atomic<uint64_t> virtualNanoseconds{0};
};

ClockState& state() {
  static ClockState clock;
  return clock;
}

// Nanoseconds since the origin plus realOffset. It is clamped at 0 when a negative offset would
// make the sum negative.
uint64_t realReading(const ClockState& clock) {
  const int64_t elapsed = int64_t(systemMonotonicNanoseconds() - clock.monotonicAtOrigin);
  const int64_t reading = elapsed + clock.realOffset.load(std::memory_order_relaxed);
  return reading > 0 ? uint64_t(reading) : 0;
}

}  // namespace

uint64_t clockNanoseconds() {
  const ClockState& clock = state();
  if (clock.mode.load(std::memory_order_acquire) == int(ClockMode::Virtual)) {
    return clock.virtualNanoseconds.load(std::memory_order_acquire);
  }
  return realReading(clock);
}

// Whole seconds and the fraction are converted to double separately. For example, 2,500,000,000 ns
// gives origin + 2 + 0.5.
double clockAbsoluteTimeAt(uint64_t nanoseconds) {
  const uint64_t seconds = nanoseconds / kNanosecondsPerSecond;
  const uint64_t fraction = nanoseconds % kNanosecondsPerSecond;
  return state().originAbsoluteSeconds + double(seconds) + double(fraction) * 1e-9;
}

// This is the inverse of clockAbsoluteTimeAt. Times at or before the origin give 0, and so does
// NaN, because the comparison fails for it.
uint64_t clockNanosecondsAt(double absoluteTime) {
  const double sinceOrigin = absoluteTime - state().originAbsoluteSeconds;
  if (!(sinceOrigin > 0)) return 0;
  // Rounding to whole microseconds absorbs the double's error. For example, 1.5000000001 s after
  // the origin becomes 1,500,000 µs, which is 1,500,000,000 ns.
  const double microseconds = std::nearbyint(sinceOrigin * 1e6);
  // Below this bound, multiplying by 1000 stays far inside the uint64_t range.
  if (microseconds >= 1.8e13) return UINT64_MAX;  // beyond any reading a process meets
  return uint64_t(microseconds) * 1000u;
}

double clockAbsoluteTime() { return clockAbsoluteTimeAt(clockNanoseconds()); }

ClockMode clockMode() { return ClockMode(state().mode.load(std::memory_order_acquire)); }

// The reading stays continuous across a switch. Entering virtual mode starts from the real reading
// rounded up to a whole millisecond (1,234,567 ns becomes 2,000,000 ns). Leaving it sets
// realOffset so the real reading resumes from the virtual value.
void setClockMode(ClockMode mode) {
  ClockState& clock = state();
  if (clockMode() == mode) return;
  if (mode == ClockMode::Virtual) {
    const uint64_t now = realReading(clock);
    const uint64_t roundedUp = (now + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond *
                               kNanosecondsPerMillisecond;
    clock.virtualNanoseconds.store(roundedUp, std::memory_order_release);
  } else {
    const uint64_t virtualNow = clock.virtualNanoseconds.load(std::memory_order_acquire);
    const int64_t elapsed = int64_t(systemMonotonicNanoseconds() - clock.monotonicAtOrigin);
    clock.realOffset.store(int64_t(virtualNow) - elapsed, std::memory_order_relaxed);
  }
  // The mode is stored last, with release, so a reader that sees the new mode through its acquire
  // load also sees the values stored before it.
  clock.mode.store(int(mode), std::memory_order_release);
}

// Only the virtual clock can be moved; in real mode this call faults and changes nothing.
void advanceClockNanoseconds(uint64_t nanoseconds) {
  if (clockMode() != ClockMode::Virtual) {
    AxoStandinFault("advanceClockNanoseconds", "the clock is not virtual");
    return;
  }
  state().virtualNanoseconds.fetch_add(nanoseconds, std::memory_order_acq_rel);
}

void setVirtualClockNanoseconds(uint64_t nanoseconds) {
  if (clockMode() != ClockMode::Virtual) {
    AxoStandinFault("setVirtualClockNanoseconds", "the clock is not virtual");
    return;
  }
  state().virtualNanoseconds.store(nanoseconds, std::memory_order_release);
}

// The scope restores the mode that was in effect when it was made. In nested scopes, the inner
// destructor finds the clock already virtual and returns early, and the outer destructor restores
// real mode.
VirtualClockScope::VirtualClockScope() : previous(clockMode()) { setClockMode(ClockMode::Virtual); }

VirtualClockScope::~VirtualClockScope() { setClockMode(previous); }

}  // namespace axo::standin
