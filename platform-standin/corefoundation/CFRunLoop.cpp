// Run loops and their timers, stepped from outside (runDueTimers, advance).
// Timers keep their dates as clock readings in nanoseconds, so virtual time
// in whole milliseconds meets them exactly.
#include <CoreFoundation/CFRunLoop.h>

#include <AxoStandin/CFRuntime.h>
#include <AxoStandin/Clock.h>
#include <AxoStandin/RunLoop.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// A floor for repeat intervals, so that a runaway tiny interval cannot stall
// an advance with millions of callouts.
constexpr uint64_t kMinimumIntervalNanoseconds = 100000;  // 0.1 ms

// One lock for all run loops; never held during a callout or a release.
std::mutex& runLoopMutex() {
  // A function-local static is built on first call, so the lock exists whatever order the files'
  // statics are initialised in.
  static std::mutex mutex;
  return mutex;
}

}  // namespace

struct AxoCFRunLoop;

// A timer holds its callout, its context and its schedule; it lives in at most one run loop, which
// keeps one reference to it while any mode is listed.
struct AxoCFRunLoopTimer : AxoCFObject {
  // Gives back the hold on info that CFRunLoopTimerCreate took through context.retain; it runs
  // when the last reference goes.
  ~AxoCFRunLoopTimer() {
    if (context.release != nullptr && context.info != nullptr) context.release(context.info);
  }
  // The next due date as a clock reading; earliestDueLocked compares it with a limit, and fire
  // moves it forward by whole intervals.
  uint64_t fireNanoseconds = 0;
  uint64_t intervalNanoseconds = 0;  // 0: fires once
  // Kept only for CFRunLoopTimerGetInterval; scheduling uses intervalNanoseconds, which is rounded
  // and floored.
  CFTimeInterval interval = 0;       // as given
  // The second tie-breaker in firesBefore, after the fire date; the lower order fires first.
  CFIndex order = 0;
  uint64_t sequence = 0;  // creation order, the last tie-breaker
  CFRunLoopTimerCallBack callout = nullptr;
  CFRunLoopTimerContext context{};
  // Cleared by CFRunLoopTimerInvalidate or after a one-shot fires; an invalid timer is never
  // fired, re-added or counted.
  bool valid = true;
  // Set while the callout runs with the lock dropped, so earliestDueLocked skips the timer and a
  // nested runDueTimers cannot re-enter it.
  bool firing = false;
  // Null while the timer is detached; CFRunLoopAddTimer refuses to move a timer to a second loop.
  AxoCFRunLoop* runLoop = nullptr;
  // The timer stays attached while this list is non-empty; when CFRunLoopRemoveTimer empties it,
  // the timer is detached.
  std::vector<CFStringRef> modes;  // retained
};

// A run loop is only a list of timers. Timers fire when runDueTimers or advanceNanoseconds is
// called on the loop's own thread.
struct AxoCFRunLoop : AxoCFObject {
  std::vector<AxoCFRunLoopTimer*> timers;  // one reference each
  // Set for the whole of advanceNanoseconds; a second advance on the same loop from inside a
  // callout faults.
  bool advancing = false;
};

namespace {

AxoCFClass runLoopClass = AxoCFCppClass<AxoCFRunLoop>("CFRunLoop");
AxoCFClass timerClass = AxoCFCppClass<AxoCFRunLoopTimer>("CFRunLoopTimer");

// Gives each timer a distinct, rising sequence; it is only read and written with runLoopMutex
// held.
uint64_t nextTimerSequence = 0;  // under runLoopMutex

// On Linux the main thread's thread ID equals the process ID, so comparing the two is enough.
bool onMainThread() { return syscall(SYS_gettid) == getpid(); }

// Both callers hold runLoopMutex, which guards the shared list. Immortal loops ignore CFRetain and
// CFRelease.
AxoCFRunLoop* makeRunLoop() {
  AxoCFRunLoop* runLoop = AxoCFNew<AxoCFRunLoop>(runLoopClass);
  AxoCFMakeImmortal(runLoop);
  // Kept reachable for the life of the process.
  static auto* all = new std::vector<AxoCFRunLoop*>();
  all->push_back(runLoop);
  return runLoop;
}

// Set once, with the lock held, by CFRunLoopGetMain.
AxoCFRunLoop*& mainRunLoop() {
  static AxoCFRunLoop* loop = nullptr;
  return loop;
}

// The main thread always gets the main loop. Any other thread gets a loop of its own on first
// call; that loop stays in makeRunLoop's list after the thread ends.
AxoCFRunLoop* currentRunLoop() {
  if (onMainThread()) return static_cast<AxoCFRunLoop*>(CFRunLoopGetMain());
  static thread_local AxoCFRunLoop* threadLoop = nullptr;
  if (threadLoop == nullptr) {
    // makeRunLoop appends to a list shared by all threads, so it needs the lock.
    std::lock_guard<std::mutex> lock(runLoopMutex());
    threadLoop = makeRunLoop();
  }
  return threadLoop;
}

// CFEqual matches strings by their text, so a mode made separately from a constant with the same
// text still matches.
bool hasMode(const AxoCFRunLoopTimer& timer, CFRunLoopMode mode) {
  for (CFStringRef m : timer.modes) {
    if (CFEqual(m, mode)) return true;
  }
  return false;
}

// A timer in the common modes fires in whatever mode the loop is run in.
bool firesIn(const AxoCFRunLoopTimer& timer, CFRunLoopMode mode) {
  return hasMode(timer, kCFRunLoopCommonModes) || hasMode(timer, mode);
}

// Takes the timer out of its run loop; the run loop's reference goes to
// `releases`, to be released once the lock is dropped.
void detachLocked(AxoCFRunLoopTimer* timer, std::vector<CFTypeRef>& releases) {
  // The mode strings go too, so a detached timer holds no modes.
  for (CFStringRef mode : timer->modes) releases.push_back(mode);
  timer->modes.clear();
  AxoCFRunLoop* runLoop = timer->runLoop;
  // This happens when the timer is already detached, for example on a second invalidation; then
  // only the modes are handed over.
  if (runLoop == nullptr) return;
  auto& timers = runLoop->timers;
  timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
  timer->runLoop = nullptr;
  // This is the reference that CFRunLoopAddTimer took when the timer first joined the loop.
  releases.push_back(timer);
}

// Called with the lock dropped: the last release of a timer runs the context release callback,
// which may call back into these functions and take the lock.
void releaseAll(const std::vector<CFTypeRef>& releases) {
  for (CFTypeRef object : releases) CFRelease(object);
}

// Orders by fire date, then order, then creation. For example, two timers both due at 5000000 ns
// with order 0 fire by sequence, 3 before 7.
bool firesBefore(const AxoCFRunLoopTimer& a, const AxoCFRunLoopTimer& b) {
  if (a.fireNanoseconds != b.fireNanoseconds) return a.fireNanoseconds < b.fireNanoseconds;
  if (a.order != b.order) return a.order < b.order;
  return a.sequence < b.sequence;
}

// The first timer due at or before `limit` that may fire now; NULL for none.
AxoCFRunLoopTimer* earliestDueLocked(AxoCFRunLoop& runLoop, uint64_t limit, CFRunLoopMode mode,
                                     const std::vector<AxoCFRunLoopTimer*>& excluded) {
  AxoCFRunLoopTimer* earliest = nullptr;
  for (AxoCFRunLoopTimer* timer : runLoop.timers) {
    // Skips timers that are invalid, mid-callout, not yet due by the limit, or not scheduled in
    // this mode.
    if (!timer->valid || timer->firing || timer->fireNanoseconds > limit || !firesIn(*timer, mode)) continue;
    // A linear search; runDueTimers passes the timers it has already fired in this pass.
    if (std::find(excluded.begin(), excluded.end(), timer) != excluded.end()) continue;
    if (earliest == nullptr || firesBefore(*timer, *earliest)) earliest = timer;
  }
  return earliest;
}

// Runs one callout with the lock dropped; the timer is retained throughout,
// so the callout may invalidate or release it.
void fire(AxoCFRunLoopTimer* timer, std::unique_lock<std::mutex>& lock) {
  // Set before the lock drops, so no other pass picks the timer while its callout runs.
  timer->firing = true;
  // This extra reference keeps the timer alive if the callout invalidates it and the loop's
  // reference is dropped.
  CFRetain(timer);
  lock.unlock();
  // A raise must not unwind through the loop's state: it is a fault here.
  // Short of memory, the caller ends as for an allocation of its own, once
  // the loop's state is put right.
  bool outOfMemory = false;
  try {
    timer->callout(timer, timer->context.info);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  } catch (const std::exception& e) {
    AxoStandinFault("timer callout", (std::string("an exception escaped: ") + e.what()).c_str());
  } catch (...) {
    AxoStandinFault("timer callout", "an exception escaped");
  }
  lock.lock();
  timer->firing = false;
  // The list starts with the timer itself, which balances the retain taken before the callout.
  std::vector<CFTypeRef> releases{timer};
  // If the callout invalidated the timer, invalidation has already detached it and nothing is
  // rescheduled.
  if (timer->valid) {
    // A one-shot is invalidated and leaves its loop after its single callout.
    if (timer->intervalNanoseconds == 0) {
      timer->valid = false;
      detachLocked(timer, releases);
    } else {
      // The next date is strictly after now, and missed slots are skipped rather than fired in a
      // burst. With a date of 1000, an interval of 300 and now at 2000: next = 1300, missed =
      // (2000-1300)/300+1 = 3, so next = 2200.
      const uint64_t now = axo::standin::clockNanoseconds();
      uint64_t next = timer->fireNanoseconds + timer->intervalNanoseconds;
      if (next <= now) {
        const uint64_t missed = (now - next) / timer->intervalNanoseconds + 1;
        next += missed * timer->intervalNanoseconds;
      }
      timer->fireNanoseconds = next;
    }
  }
  // Releases happen without the lock, which is then taken again because the caller's loop expects
  // it held.
  lock.unlock();
  releaseAll(releases);
  lock.lock();
  // Rethrown only after the flags, the schedule and the references are settled; the caller's
  // unique_lock still owns the lock as it unwinds.
  if (outOfMemory) throw std::bad_alloc();
}

// AxoStandinFault returns in NDEBUG builds, so callers still check for NULL.
AxoCFRunLoopTimer* timerOf(CFRunLoopTimerRef timer, const char* function) {
  AxoCFRunLoopTimer* typed = AxoCFCast<AxoCFRunLoopTimer>(timer, timerClass);
  if (typed == nullptr) AxoStandinFault(function, "not a run-loop timer");
  return typed;
}

AxoCFRunLoop* runLoopOf(CFRunLoopRef runLoop, const char* function) {
  AxoCFRunLoop* typed = AxoCFCast<AxoCFRunLoop>(runLoop, runLoopClass);
  if (typed == nullptr) AxoStandinFault(function, "not a run loop");
  return typed;
}

}  // namespace

extern "C" {

const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
// A timer added in this mode fires in every mode; see firesIn.
const CFRunLoopMode kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

// The type ID is assigned on first use.
CFTypeID CFRunLoopGetTypeID(void) { return AxoCFRegisterClass(&runLoopClass); }
CFTypeID CFRunLoopTimerGetTypeID(void) { return AxoCFRegisterClass(&timerClass); }

// The main loop is made on the first call from any thread.
CFRunLoopRef CFRunLoopGetMain(void) {
  std::lock_guard<std::mutex> lock(runLoopMutex());
  if (mainRunLoop() == nullptr) mainRunLoop() = makeRunLoop();
  return mainRunLoop();
}

CFRunLoopRef CFRunLoopGetCurrent(void) { return currentRunLoop(); }

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
  // This return is reached only in builds where AxoStandinFault does not abort.
  if (callout == nullptr) {
    AxoStandinFault("CFRunLoopTimerCreate", "no callout");
    return nullptr;
  }
  // Non-zero flags fault, but in NDEBUG builds the timer is still created.
  if (flags != 0) AxoStandinFault("CFRunLoopTimerCreate", "flags must be 0");
  AxoCFRunLoopTimer* timer = AxoCFNew<AxoCFRunLoopTimer>(timerClass);
  // The fire date is converted to a clock reading once; later reads convert it back.
  timer->fireNanoseconds = axo::standin::clockNanosecondsAt(fireDate);
  timer->interval = interval;
  // An interval that is zero, negative or NaN fails this test and leaves a one-shot.
  if (interval > 0) {
    // Rounded to whole microseconds: 0.0015 s gives 1500 µs, or 1500000 ns. 0.00001 s gives 10000
    // ns, which is raised to the 100000 floor. Values too large for uint64_t are capped at half
    // its range, so adding one to a fire date in the lower half cannot wrap.
    const double nanoseconds = std::nearbyint(interval * 1e6) * 1000.0;  // microsecond grid, as the clock
    timer->intervalNanoseconds =
        nanoseconds >= 1.8e19 ? UINT64_MAX / 2 : std::max(kMinimumIntervalNanoseconds, uint64_t(nanoseconds));
  }
  timer->order = order;
  timer->callout = callout;
  // The context is copied. info is retained through the retain callback when one is given, and the
  // destructor releases it.
  if (context != nullptr) {
    timer->context = *context;
    if (context->retain != nullptr && context->info != nullptr) {
      timer->context.info = const_cast<void*>(context->retain(context->info));
    }
  }
  // The lock is needed only for the shared sequence counter.
  std::lock_guard<std::mutex> lock(runLoopMutex());
  timer->sequence = ++nextTimerSequence;
  // The caller owns the single reference; adding the timer to a loop takes a second one.
  return timer;
}

void CFRunLoopAddTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  AxoCFRunLoop* loop = runLoopOf(runLoop, "CFRunLoopAddTimer");
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopAddTimer");
  if (loop == nullptr || typed == nullptr || mode == nullptr) return;
  std::lock_guard<std::mutex> lock(runLoopMutex());
  // An invalidated timer cannot be scheduled again.
  if (!typed->valid) return;
  if (typed->runLoop != nullptr && typed->runLoop != loop) {
    AxoStandinFault("CFRunLoopAddTimer", "the timer is in another run loop");
    return;
  }
  // Adding a mode the timer already has does nothing, so its mode list holds no duplicates.
  if (hasMode(*typed, mode)) return;
  typed->modes.push_back(static_cast<CFStringRef>(CFRetain(mode)));
  // The first mode attaches the timer, and the loop takes its own reference.
  if (typed->runLoop == nullptr) {
    typed->runLoop = loop;
    loop->timers.push_back(static_cast<AxoCFRunLoopTimer*>(const_cast<void*>(CFRetain(typed))));
  }
}

void CFRunLoopRemoveTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  AxoCFRunLoop* loop = runLoopOf(runLoop, "CFRunLoopRemoveTimer");
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopRemoveTimer");
  if (loop == nullptr || typed == nullptr || mode == nullptr) return;
  std::vector<CFTypeRef> releases;
  {
    std::lock_guard<std::mutex> lock(runLoopMutex());
    // A timer in another loop, or in none, is left alone.
    if (typed->runLoop != loop) return;
    auto& modes = typed->modes;
    for (auto it = modes.begin(); it != modes.end(); ++it) {
      if (CFEqual(*it, mode)) {
        releases.push_back(*it);
        modes.erase(it);
        break;
      }
    }
    // When the last mode is removed the timer leaves the loop, and the loop's reference is
    // released below.
    if (modes.empty()) detachLocked(typed, releases);
  }
  releaseAll(releases);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
  AxoCFRunLoop* loop = runLoopOf(runLoop, "CFRunLoopContainsTimer");
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopContainsTimer");
  if (loop == nullptr || typed == nullptr || mode == nullptr) return false;
  std::lock_guard<std::mutex> lock(runLoopMutex());
  return typed->runLoop == loop && hasMode(*typed, mode);
}

// It may be called from inside the timer's own callout; fire then sees valid is false and does not
// reschedule. A second call finds nothing to detach.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopTimerInvalidate");
  if (typed == nullptr) return;
  std::vector<CFTypeRef> releases;
  {
    std::lock_guard<std::mutex> lock(runLoopMutex());
    typed->valid = false;
    detachLocked(typed, releases);
  }
  releaseAll(releases);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopTimerIsValid");
  if (typed == nullptr) return false;
  std::lock_guard<std::mutex> lock(runLoopMutex());
  return typed->valid;
}

// The read takes the lock because fire rewrites fireNanoseconds under it.
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopTimerGetNextFireDate");
  if (typed == nullptr) return 0;
  std::lock_guard<std::mutex> lock(runLoopMutex());
  return axo::standin::clockAbsoluteTimeAt(typed->fireNanoseconds);
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) {
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopTimerGetInterval");
  return typed != nullptr ? typed->interval : 0;
}

// Decided by the scheduled interval, so a non-positive interval reports no repeat.
Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer) {
  AxoCFRunLoopTimer* typed = timerOf(timer, "CFRunLoopTimerDoesRepeat");
  return typed != nullptr && typed->intervalNanoseconds != 0;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) { return axo::standin::clockAbsoluteTime(); }

}  // extern "C"

namespace axo::standin {

// Fires the calling thread's timers that are due as of one clock reading, each at most once, and
// returns the number of callouts.
int runDueTimers(CFRunLoopMode mode) {
  AxoCFRunLoop* loop = currentRunLoop();
  std::unique_lock<std::mutex> lock(runLoopMutex());
  const uint64_t now = clockNanoseconds();
  std::vector<AxoCFRunLoopTimer*> fired;  // each timer once per pass
  // The search starts over after each callout, because callouts may add, remove or invalidate
  // timers.
  while (AxoCFRunLoopTimer* timer = earliestDueLocked(*loop, now, mode, fired)) {
    fired.push_back(timer);
    fire(timer, lock);
  }
  return int(fired.size());
}

// Moves virtual time forward by the given amount, firing each timer as its date is reached; it
// returns the number of callouts.
int advanceNanoseconds(uint64_t nanoseconds, CFRunLoopMode mode) {
  if (clockMode() != ClockMode::Virtual) {
    AxoStandinFault("advance", "the clock is not virtual");
    return 0;
  }
  AxoCFRunLoop* loop = currentRunLoop();
  std::unique_lock<std::mutex> lock(runLoopMutex());
  if (loop->advancing) {
    AxoStandinFault("advance", "called from inside a timer callout");
    return 0;
  }
  loop->advancing = true;
  // Clears the flag on every exit, including a bad_alloc thrown out of fire. Because it is
  // declared after the lock, it is destroyed first, while the lock is still held.
  struct Advancing {
    AxoCFRunLoop* loop;
    ~Advancing() { loop->advancing = false; }
  } const advancing{loop};
  // The target is fixed before any callout, so callouts cannot extend it.
  const uint64_t target = clockNanoseconds() + nanoseconds;
  const std::vector<AxoCFRunLoopTimer*> noneExcluded;
  int callouts = 0;
  // No exclusions are used, so a repeating timer fires once for each interval crossed. With a 10
  // ms timer due at 10 ms and an advance of 35 ms from 0, it fires at 10, 20 and 30 ms, and the
  // clock ends at 35 ms.
  while (AxoCFRunLoopTimer* timer = earliestDueLocked(*loop, target, mode, noneExcluded)) {
    // The clock is set to each fire date before the callout, so fire reschedules exactly one
    // interval on. An overdue timer leaves the clock where it is, so time never goes back.
    if (timer->fireNanoseconds > clockNanoseconds()) setVirtualClockNanoseconds(timer->fireNanoseconds);
    fire(timer, lock);
    ++callouts;
  }
  if (clockNanoseconds() < target) setVirtualClockNanoseconds(target);
  return callouts;
}

int advance(double milliseconds, CFRunLoopMode mode) {
  // The negated test also rejects NaN.
  if (!(milliseconds >= 0)) {
    AxoStandinFault("advance", "time cannot go backwards");
    return 0;
  }
  // Milliseconds are converted on a microsecond grid, the same as timer intervals: 1.5 ms gives
  // 1500 µs, or 1500000 ns.
  return advanceNanoseconds(uint64_t(std::nearbyint(milliseconds * 1e3)) * 1000u, mode);
}

bool advanceInProgress() {
  AxoCFRunLoop* loop = currentRunLoop();
  std::lock_guard<std::mutex> lock(runLoopMutex());
  return loop->advancing;
}

// Counts the valid timers in the calling thread's loop, in every mode.
size_t scheduledTimerCount() {
  AxoCFRunLoop* loop = currentRunLoop();
  std::lock_guard<std::mutex> lock(runLoopMutex());
  return size_t(std::count_if(loop->timers.begin(), loop->timers.end(),
                              [](const AxoCFRunLoopTimer* t) { return t->valid; }));
}

// Returns UINT64_MAX when no timer is valid; modes are not considered.
uint64_t nextTimerFireNanoseconds() {
  AxoCFRunLoop* loop = currentRunLoop();
  std::lock_guard<std::mutex> lock(runLoopMutex());
  uint64_t earliest = UINT64_MAX;
  for (const AxoCFRunLoopTimer* timer : loop->timers) {
    if (timer->valid) earliest = std::min(earliest, timer->fireNanoseconds);
  }
  return earliest;
}

}  // namespace axo::standin
