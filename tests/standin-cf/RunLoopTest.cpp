#include <AxoStandin/Clock.h>
#include <AxoStandin/RunLoop.h>
#include <CoreFoundation/CoreFoundation.h>
#include <mach/mach_time.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using axo::standin::advance;
using axo::standin::clockNanoseconds;
using axo::standin::VirtualClockScope;

// Nanoseconds per millisecond; clock readings are in nanoseconds.
constexpr uint64_t kMillisecond = 1000000;

struct Record {
  // Elapsed times are truncated to whole milliseconds by the integer division in recordCallout.
  std::vector<std::pair<std::string, uint64_t>> fired;  // name, milliseconds since the start
  uint64_t start = 0;
};

struct Probe {
  std::string name;
  Record* record;
};

// info is the Probe given at creation, so the Probe must outlive the timer.
void recordCallout(CFRunLoopTimerRef, void* info) {
  auto* probe = static_cast<Probe*>(info);
  probe->record->fired.emplace_back(probe->name, (clockNanoseconds() - probe->record->start) / kMillisecond);
}

// firstMs and intervalMs are converted to seconds for the CF calls, and an interval of 0 makes a
// one-shot timer. The caller keeps the creation reference, while the run loop holds its own as
// long as the timer is scheduled.
CFRunLoopTimerRef addTimer(Probe& probe, double firstMs, double intervalMs, CFIndex order = 0,
                           CFRunLoopMode mode = kCFRunLoopCommonModes) {
  CFRunLoopTimerContext context{0, &probe, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + firstMs * 0.001,
                                                 intervalMs * 0.001, 0, order, &recordCallout, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, mode);
  return timer;
}

// Invalidating takes the timer out of the run loop, and the release then drops the reference
// addTimer handed out.
void stop(CFRunLoopTimerRef timer) {
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
}

TEST(RunLoop, AdvanceFiresTimersInTimeOrderAtTheirOwnDates) {
  VirtualClockScope virtualClock;
  Record record;
  record.start = clockNanoseconds();
  Probe fast{"fast", &record}, slow{"slow", &record}, once{"once", &record};
  CFRunLoopTimerRef fastTimer = addTimer(fast, 30, 30);
  CFRunLoopTimerRef slowTimer = addTimer(slow, 50, 20);
  CFRunLoopTimerRef onceTimer = addTimer(once, 45, 0);
  EXPECT_EQ(axo::standin::scheduledTimerCount(), 3u);

  // fast fires at 30, 60 and 90, slow at 50, 70 and 90, once at 45: seven callouts in 100 ms. At
  // 90 both repeaters are due with order 0, and fast, created first, goes first.
  EXPECT_EQ(advance(100), 7);
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"fast", 30}, {"once", 45}, {"slow", 50}, {"fast", 60}, {"slow", 70}, {"fast", 90}, {"slow", 90}};
  EXPECT_EQ(record.fired, expected);
  EXPECT_EQ((clockNanoseconds() - record.start) / kMillisecond, 100u);
  // The one-shot timer is spent and out of the run loop.
  EXPECT_FALSE(CFRunLoopTimerDoesRepeat(onceTimer));
  EXPECT_FALSE(CFRunLoopTimerIsValid(onceTimer));
  EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), onceTimer, kCFRunLoopCommonModes));
  EXPECT_EQ(axo::standin::scheduledTimerCount(), 2u);
  // After 100 ms slow is next due at 110 and fast at 120, so 110 is the earliest.
  EXPECT_EQ(axo::standin::nextTimerFireNanoseconds(), record.start + 110 * kMillisecond);

  for (CFRunLoopTimerRef t : {fastTimer, slowTimer, onceTimer}) stop(t);
  EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u);
  // UINT64_MAX means no timer is scheduled.
  EXPECT_EQ(axo::standin::nextTimerFireNanoseconds(), UINT64_MAX);
}

TEST(RunLoop, EqualDatesFireByOrderThenByCreation) {
  VirtualClockScope virtualClock;
  Record record;
  record.start = clockNanoseconds();
  Probe a{"a", &record}, b{"b", &record}, c{"c", &record};
  // All three are due at 10 ms; the fourth argument is the order.
  CFRunLoopTimerRef ta = addTimer(a, 10, 0, 5);
  CFRunLoopTimerRef tb = addTimer(b, 10, 0, 1);
  CFRunLoopTimerRef tc = addTimer(c, 10, 0, 5);
  advance(10);
  // Lower order fires first, so b leads; a and c share order 5 and fire in creation order.
  const std::vector<std::pair<std::string, uint64_t>> expected = {{"b", 10}, {"a", 10}, {"c", 10}};
  EXPECT_EQ(record.fired, expected);
  // The one-shots have fired and left the loop, so only the creation references remain to drop.
  for (CFRunLoopTimerRef t : {ta, tb, tc}) CFRelease(t);
}

TEST(RunLoop, TheClockReadsTheFireDateDuringTheCallout) {
  VirtualClockScope virtualClock;
  // As the toolkit's timer does: the interval is formed in single precision.
  const float interval = float(16) * 0.001f;
  struct Seen {
    std::vector<double> absolute;
    std::vector<uint64_t> mach;
  } seen;
  CFRunLoopTimerContext context{0, &seen, nullptr, nullptr, nullptr};
  const CFAbsoluteTime start = CFAbsoluteTimeGetCurrent();
  const uint64_t machStart = mach_absolute_time();
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
      nullptr, start + interval, interval, 0, 0,
      [](CFRunLoopTimerRef, void* info) {
        auto* s = static_cast<Seen*>(info);
        s->absolute.push_back(CFAbsoluteTimeGetCurrent());
        s->mach.push_back(mach_absolute_time());
      },
      &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
  EXPECT_EQ(advance(48), 3);  // 16, 32 and 48 ms: the float interval lands on the microsecond grid
  ASSERT_EQ(seen.mach.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The mach timebase is 1:1, so these deltas are exact nanoseconds: 16, 32 and 48 ms.
    EXPECT_EQ(seen.mach[i] - machStart, (i + 1) * 16 * kMillisecond);
    // Absolute times are doubles, so they are compared to within a microsecond.
    EXPECT_NEAR(seen.absolute[i] - start, double(i + 1) * 0.016, 1e-6);
  }
  // After the third fire the next date is one interval on, at 64 ms.
  EXPECT_NEAR(CFRunLoopTimerGetNextFireDate(timer) - start, 0.064, 1e-6);
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetInterval(timer), double(interval));
  EXPECT_TRUE(CFRunLoopTimerDoesRepeat(timer));
  stop(timer);
}

// The tooltip fade's pattern: the callout stops its owner, which removes,
// invalidates and releases the timer while the timer is running.
struct Owner {
  CFRunLoopTimerRef timer = nullptr;
  int ticks = 0;
  int infoReleases = 0;
};

TEST(RunLoop, ATimerMayInvalidateAndReleaseItselfInItsCallout) {
  VirtualClockScope virtualClock;
  Owner owner;
  // Retain passes info through and release counts its calls, so infoReleases shows when the timer
  // itself is destroyed.
  CFRunLoopTimerContext context{0, &owner, [](const void* info) { return info; },
                                [](const void* info) { ++static_cast<Owner*>(const_cast<void*>(info))->infoReleases; },
                                nullptr};
  owner.timer = CFRunLoopTimerCreate(
      nullptr, CFAbsoluteTimeGetCurrent() + 0.01, 0.01, 0, 0,
      [](CFRunLoopTimerRef timer, void* info) {
        auto* o = static_cast<Owner*>(info);
        // The first tick returns at once; the second tears the timer down.
        if (++o->ticks < 2) return;
        CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
        CFRunLoopTimerInvalidate(timer);
        CFRelease(o->timer);  // the owner's last reference
        o->timer = nullptr;
        EXPECT_EQ(o->infoReleases, 0);  // still alive: the run loop holds it for the callout
      },
      &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), owner.timer, kCFRunLoopCommonModes);
  // Ticks come at 10 and 20 ms; after the second the timer is gone, so nothing more fires up to
  // 100.
  EXPECT_EQ(advance(100), 2);
  EXPECT_EQ(owner.ticks, 2);
  EXPECT_EQ(owner.infoReleases, 1);  // destroyed once, after the callout
  EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u);
}

TEST(RunLoop, ModesDecideWhereATimerFires) {
  VirtualClockScope virtualClock;
  Record record;
  record.start = clockNanoseconds();
  Probe common{"common", &record}, custom{"custom", &record};
  // Both timers are due at 10 ms and every 10 ms after; customTimer is scheduled only in the
  // custom mode.
  CFRunLoopTimerRef commonTimer = addTimer(common, 10, 10);
  CFRunLoopTimerRef customTimer = addTimer(custom, 10, 10, 0, CFSTR("custom"));
  EXPECT_TRUE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), customTimer, CFSTR("custom")));
  EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), customTimer, kCFRunLoopDefaultMode));

  // advance without a mode runs the default mode, so only the common-modes timer fires here.
  advance(10);
  // The common-modes timer also fires while the custom mode runs, at 20.
  advance(10, CFSTR("custom"));
  // The custom timer, due at 10 while only the default mode ran, fires as
  // soon as its mode runs, then on its own dates.
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"common", 10}, {"custom", 10}, {"common", 20}, {"custom", 20}};
  EXPECT_EQ(record.fired, expected);

  // Removed from its only mode, the timer leaves the run loop but stays valid.
  CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), commonTimer, kCFRunLoopCommonModes);
  EXPECT_TRUE(CFRunLoopTimerIsValid(commonTimer));
  // From 20 to 50 ms the removed timer passes its dates 30, 40 and 50 without firing.
  EXPECT_EQ(advance(30), 0);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), commonTimer, kCFRunLoopCommonModes);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), commonTimer, kCFRunLoopCommonModes);  // once is enough
  // One reference from creation and one from the run loop: the second add took none.
  EXPECT_EQ(CFGetRetainCount(commonTimer), 2);
  // The three missed dates give a single callout, and the next date is moved past now.
  EXPECT_EQ(axo::standin::runDueTimers(), 1);  // missed ticks collapse into one
  EXPECT_GT(CFRunLoopTimerGetNextFireDate(commonTimer), CFAbsoluteTimeGetCurrent());

  stop(commonTimer);
  stop(customTimer);
  // An invalid timer is not added again.
  CFRunLoopTimerRef spent = addTimer(common, 10, 10);
  CFRunLoopTimerInvalidate(spent);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), spent, kCFRunLoopCommonModes);
  // Invalidated before the add, the timer stays out of the loop and gains no run-loop reference.
  EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u);
  EXPECT_EQ(CFGetRetainCount(spent), 1);
  CFRelease(spent);
}

TEST(RunLoop, EachThreadHasItsOwnRunLoop) {
  VirtualClockScope virtualClock;
  CFRunLoopRef mainLoop = CFRunLoopGetCurrent();
  EXPECT_EQ(mainLoop, CFRunLoopGetMain());
  EXPECT_EQ(CFGetTypeID(mainLoop), CFRunLoopGetTypeID());
  CFRunLoopRef otherLoop = nullptr;
  // The other thread's loop is fetched there, and that thread has ended before the timer is added
  // to its loop.
  std::thread([&] { otherLoop = CFRunLoopGetCurrent(); }).join();
  EXPECT_NE(otherLoop, nullptr);
  EXPECT_NE(otherLoop, mainLoop);

  Record record;
  Probe probe{"other", &record};
  CFRunLoopTimerContext context{0, &probe, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 0.001, 0.001, 0, 0, &recordCallout, &context);
  EXPECT_EQ(CFGetTypeID(timer), CFRunLoopTimerGetTypeID());
  CFRunLoopAddTimer(otherLoop, timer, kCFRunLoopCommonModes);
  // The timer is due at 1 ms and every 1 ms after, yet advance steps only the calling thread's
  // loop.
  EXPECT_EQ(advance(10), 0);  // stepping the main thread's loop leaves the other alone
  EXPECT_TRUE(record.fired.empty());
  stop(timer);
}

TEST(Clock, SwitchingModesNeverJumps) {
  using axo::standin::ClockMode;
  // This test opens no VirtualClockScope and expects the real clock on entry.
  ASSERT_EQ(axo::standin::clockMode(), ClockMode::Real);
  const uint64_t before = clockNanoseconds();
  axo::standin::setClockMode(ClockMode::Virtual);
  // Switching to virtual freezes the clock at a reading no earlier than the last real one.
  const uint64_t frozen = clockNanoseconds();
  EXPECT_GE(frozen, before);
  EXPECT_EQ(frozen % kMillisecond, 0u);  // virtual time starts on a whole millisecond
  EXPECT_EQ(clockNanoseconds(), frozen);
  axo::standin::advanceClockNanoseconds(5 * kMillisecond);
  EXPECT_EQ(clockNanoseconds(), frozen + 5 * kMillisecond);
  // mach_absolute_time returns the virtual reading unchanged, since the timebase checked below is
  // 1/1.
  axo::standin::setVirtualClockNanoseconds(uint64_t(0xFFFFFFF0) * kMillisecond);
  EXPECT_EQ(mach_absolute_time(), uint64_t(0xFFFFFFF0) * kMillisecond);
  // Set back to frozen + 5 ms before switching, so the real clock must resume at or after that
  // reading.
  axo::standin::setVirtualClockNanoseconds(frozen + 5 * kMillisecond);
  axo::standin::setClockMode(ClockMode::Real);
  EXPECT_GE(clockNanoseconds(), frozen + 5 * kMillisecond);

  mach_timebase_info_data_t base{0, 0};
  EXPECT_EQ(mach_timebase_info(&base), KERN_SUCCESS);
  EXPECT_EQ(base.numer, 1u);
  EXPECT_EQ(base.denom, 1u);
  EXPECT_EQ(mach_timebase_info(nullptr), KERN_INVALID_ARGUMENT);
  // Absolute time is about now: after 2020 and before 2100.
  EXPECT_GT(CFAbsoluteTimeGetCurrent(), 19.0 * 365 * 86400);
  EXPECT_LT(CFAbsoluteTimeGetCurrent(), 99.0 * 365 * 86400);
}

TEST(Clock, ReadingsAndAbsoluteTimesConvertBothWays) {
  VirtualClockScope virtualClock;
  const uint64_t now = clockNanoseconds();
  // With the clock unmoved, the current absolute time equals the conversion of the current
  // reading.
  EXPECT_EQ(axo::standin::clockAbsoluteTime(), axo::standin::clockAbsoluteTimeAt(now));
  EXPECT_EQ(CFAbsoluteTimeGetCurrent(), axo::standin::clockAbsoluteTime());
  // Readings on the microsecond grid come back exactly, however far out.
  for (const uint64_t reading : {now, now + 1000, now + 16 * kMillisecond, now + uint64_t(86400) * 1000 * kMillisecond}) {
    EXPECT_EQ(axo::standin::clockNanosecondsAt(axo::standin::clockAbsoluteTimeAt(reading)), reading);
  }
  // Seconds added to an absolute time move the reading by as many nanoseconds.
  EXPECT_EQ(axo::standin::clockNanosecondsAt(axo::standin::clockAbsoluteTimeAt(now) + 0.25), now + 250 * kMillisecond);
  // A date before the clock's origin is reading 0, never a wrapped one.
  EXPECT_EQ(axo::standin::clockNanosecondsAt(axo::standin::clockAbsoluteTimeAt(0) - 10), 0u);
}

TEST(RunLoop, AdvanceInNanosecondsFiresAtTheSameDates) {
  VirtualClockScope virtualClock;
  Record record;
  record.start = clockNanoseconds();
  Probe probe{"tick", &record};
  CFRunLoopTimerRef timer = addTimer(probe, 5, 5);
  // One nanosecond short of the 5 ms first date, so nothing fires.
  EXPECT_EQ(axo::standin::advanceNanoseconds(4999999), 0);
  EXPECT_EQ(axo::standin::advanceNanoseconds(1), 1);  // due exactly at 5 ms
  // The next 10 ms carry the clock from 5 to 15 ms, passing the dates 10 and 15.
  EXPECT_EQ(axo::standin::advanceNanoseconds(10 * kMillisecond), 2);
  const std::vector<std::pair<std::string, uint64_t>> expected = {{"tick", 5}, {"tick", 10}, {"tick", 15}};
  EXPECT_EQ(record.fired, expected);
  EXPECT_EQ(clockNanoseconds() - record.start, 15 * kMillisecond);
  stop(timer);
}

TEST(ClockDeath, AdvancingRealTimeFailsLoudly) {
  // No VirtualClockScope here, so the clock is real and both calls must abort with that message.
  EXPECT_DEATH(advance(10), "the clock is not virtual");
  EXPECT_DEATH(axo::standin::advanceClockNanoseconds(1), "the clock is not virtual");
}

}  // namespace
