// The one input state of the process, its timeline and its watchdog. One
// mutex guards it; it is never held while a test's action or a timer runs.
#include <AxoStandin/Input.h>

#include "display/InputHooks.h"

#include <AxoStandin/CFRuntime.h>
#include <AxoStandin/Clock.h>
#include <AxoStandin/RunLoop.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace axo::standin {

namespace {

// The virtual time each main-thread poll adds to the clock and to the watchdog's watched time.
constexpr uint64_t kDefaultQuantum = 1000000;  // 1 ms
// The defaults let a loop run 100000 polls or 30 seconds of watched time with no input activity
// before the watchdog fires.
constexpr WatchdogBudget kDefaultBudget{100000, 30ull * 1000000000ull};
// A single main screen: the one present at start and after resetInput.
constexpr CGRect kDefaultScreen{{0, 0}, {1920, 1080}};

// All of the process's input state, reached through model() with inputMutex held. The exception is
// the applying flag, whose reset in applyDueSteps happens right after relocking.
struct InputModel {
  InputState state{{0, 0}, 0, 0};
  std::vector<CGRect> screens{kDefaultScreen};
  uint64_t quantum = kDefaultQuantum;

  bool loaded = false;
  std::vector<InputTimeline::Step> steps;
  // The index of the next step to apply; every step before it has run.
  size_t applied = 0;
  uint64_t loadNanoseconds = 0;
  bool keepButtons = false;
  bool endReleased = false;
  uint64_t pollsSinceStep = 0;  // for the poll dues
  bool applying = false;        // an action is running

  WatchdogBudget budget = kDefaultBudget;
  // The watchdog's counters. Every input activity resets them through noteActivity, and polls and
  // event-loop time raise them.
  uint64_t watchPolls = 0;
  uint64_t watchNanoseconds = 0;
  // Set when the watchdog has released every button. If the budget is exceeded again with no
  // activity in between, the process aborts.
  bool watchdogFired = false;
  std::vector<WatchdogRecord> records;
};

// Never destroyed: bundles may poll from their termination functions.
std::mutex& inputMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

InputModel& model() {
  // Heap-allocated and never freed, like the mutex, so it stays usable during teardown.
  static auto* input = new InputModel();
  return *input;
}

InputHooks& hooks() {
  // The hooks are not guarded by inputMutex; setInputHooks writes them without the lock.
  static InputHooks installed;
  return installed;
}

void noteChange(const InputState& before, const InputState& after) {
  if (hooks().stateChanged != nullptr) hooks().stateChanged(before, after);
}

// On Linux, only the process's initial thread has a thread id equal to the process id.
bool onMainThread() { return syscall(SYS_gettid) == getpid(); }

bool virtualClock() { return clockMode() == ClockMode::Virtual; }

// Any change of input counts as activity: it restarts both watchdog counts and rearms the first,
// non-aborting firing.
void noteActivity(InputModel& input) {
  input.watchPolls = 0;
  input.watchNanoseconds = 0;
  input.watchdogFired = false;
}

// Steps due by time are measured from the load, not from the previous step. Example: with the load
// at clock 1000000000, atMilliseconds(5) falls due at 1005000000.
bool isDue(const InputModel& input, const InputTimeline::Step& step) {
  if (!step.byTime) return input.pollsSinceStep >= step.polls;
  return clockNanoseconds() >= input.loadNanoseconds + step.nanoseconds;
}

// Applies every step that is due, in order. An action runs unlocked; the
// flag keeps polls made inside it from applying steps under it.
void applyDueSteps(std::unique_lock<std::mutex>& lock, bool buttonsPoll) {
  InputModel& input = model();
  // Returns at once when no script is loaded, or when called from inside a running action. That
  // keeps polls made by the action from applying later steps while it runs.
  if (!input.loaded || input.applying) return;
  while (input.applied < input.steps.size() && isDue(input, input.steps[input.applied])) {
    // The index advances before the step runs, so an action cannot be applied twice. Resetting
    // pollsSinceStep makes the next poll-due step count from this one.
    InputTimeline::Step& step = input.steps[input.applied++];
    input.pollsSinceStep = 0;
    noteActivity(input);
    const InputState before = input.state;
    if (step.moves) input.state.pointer = step.where;
    switch (step.kind) {
      // A press keeps only the bits inside kAllButtons, while a release clears whatever bits it
      // names.
      case InputTimeline::Kind::Press: input.state.buttons |= step.bits & kAllButtons; break;
      case InputTimeline::Kind::Release: input.state.buttons &= ~step.bits; break;
      case InputTimeline::Kind::Move: break;
      case InputTimeline::Kind::ModifiersDown: input.state.modifiers |= step.bits; break;
      case InputTimeline::Kind::ModifiersUp: input.state.modifiers &= ~step.bits; break;
      case InputTimeline::Kind::Action: {
        // The function is moved to a local before unlocking, so it stays alive even if the step
        // vector is replaced while the lock is free.
        std::function<void()> run = std::move(step.run);
        // The destructor relocks and clears the flag on every way out of the case, including an
        // exception from run, so the caller's lock is held again afterwards.
        struct Applying {
          std::unique_lock<std::mutex>& lock;
          ~Applying() {
            lock.lock();
            model().applying = false;
          }
        };
        input.applying = true;
        lock.unlock();
        Applying relock{lock};
        if (run) run();
        break;
      }
    }
    // Actions report no state change. Every other step tells the stateChanged hook, with the lock
    // held.
    if (step.kind != InputTimeline::Kind::Action) noteChange(before, input.state);
  }
  // The script ran out: the next button poll lets go of every button.
  if (buttonsPoll && input.applied == input.steps.size() && !input.keepButtons && !input.endReleased &&
      (input.steps.empty() || input.pollsSinceStep >= 1)) {
    input.endReleased = true;
    // endReleased is set even when no button is down. The hook and the activity reset happen only
    // when buttons actually change.
    if (input.state.buttons != 0) {
      const InputState before = input.state;
      input.state.buttons = 0;
      noteChange(before, input.state);
      noteActivity(input);
    }
  }
}

// A zero in either field switches that limit off; a budget of {0, 0} never fires.
bool overBudget(const InputModel& input) {
  return (input.budget.polls != 0 && input.watchPolls >= input.budget.polls) ||
         (input.budget.nanoseconds != 0 && input.watchNanoseconds >= input.budget.nanoseconds);
}

// Acts only on a virtual clock. The first overrun records what happened, releases every button and
// rearms the counters. A second overrun with no activity in between aborts the process.
void checkWatchdog(InputModel& input) {
  if (!virtualClock() || !overBudget(input)) return;
  const size_t stepCount = input.loaded ? input.steps.size() : 0;
  char text[256];
  std::snprintf(text, sizeof text,
                "tracking loop did not end (script at step %zu of %zu; %llu polls and %.3f ms since the last step)",
                input.applied, stepCount, static_cast<unsigned long long>(input.watchPolls),
                double(input.watchNanoseconds) / 1e6);
  if (input.watchdogFired) {
    std::fprintf(stderr, "axoplatform: %s after the watchdog released every button; aborting\n", text);
    std::abort();
  }
  std::fprintf(stderr, "axoplatform: %s; every button released\n", text);
  input.records.push_back(WatchdogRecord{text, input.applied, stepCount, input.watchPolls, input.watchNanoseconds});
  input.state.buttons = 0;
  input.watchPolls = 0;
  input.watchNanoseconds = 0;
  input.watchdogFired = true;
}

// The earliest clock reading at which the next step falls due by time, when
// it is the next one to apply; UINT64_MAX otherwise.
uint64_t nextTimedStepLocked(const InputModel& input) {
  // Also UINT64_MAX when nothing is loaded or every step has been applied.
  if (!input.loaded || input.applied >= input.steps.size()) return UINT64_MAX;
  const InputTimeline::Step& step = input.steps[input.applied];
  return step.byTime ? input.loadNanoseconds + step.nanoseconds : UINT64_MAX;
}

}  // namespace

// Each Carbon modifier present sets one fixed bit, and all other bits are dropped. Example:
// shiftKey | cmdKey gives 0x20000 | 0x100000 = 0x120000.
uint32_t cocoaModifierFlags(uint32_t carbon) {
  uint32_t flags = 0;
  if (carbon & alphaLock) flags |= 0x10000;
  if (carbon & shiftKey) flags |= 0x20000;
  if (carbon & controlKey) flags |= 0x40000;
  if (carbon & optionKey) flags |= 0x80000;
  if (carbon & cmdKey) flags |= 0x100000;
  return flags;
}

InputState inputState() {
  std::lock_guard<std::mutex> lock(inputMutex());
  return model().state;
}

// Direct setters count as activity for the watchdog but do not call the stateChanged hook.
void setPointer(CGPoint screenPoint) {
  std::lock_guard<std::mutex> lock(inputMutex());
  model().state.pointer = screenPoint;
  noteActivity(model());
}

void setButtons(uint32_t buttons) {
  std::lock_guard<std::mutex> lock(inputMutex());
  // Bits outside kAllButtons are dropped. Modifiers, by contrast, are stored exactly as given.
  model().state.buttons = buttons & kAllButtons;
  noteActivity(model());
}

void setModifiers(uint32_t carbonModifiers) {
  std::lock_guard<std::mutex> lock(inputMutex());
  model().state.modifiers = carbonModifiers;
  noteActivity(model());
}

void setScreenFrames(const std::vector<CGRect>& frames) {
  // An empty list is refused and the previous frames are kept.
  if (frames.empty()) {
    AxoStandinFault("setScreenFrames", "a process always has a main screen");
    return;
  }
  std::lock_guard<std::mutex> lock(inputMutex());
  model().screens = frames;
}

std::vector<CGRect> screenFrames() {
  std::lock_guard<std::mutex> lock(inputMutex());
  return model().screens;
}

// Off the main thread, a poll only reads the state: it neither moves the clock nor counts a poll.
// On the main thread, it advances time, counts the poll, applies due steps and then checks the
// watchdog, in that order.
InputState pollInput(PollKind kind) {
  if (!onMainThread()) return inputState();
  std::unique_lock<std::mutex> lock(inputMutex());
  InputModel& input = model();
  // With a zero quantum, polls leave the clock still. Time-due steps then wait for runEventLoop or
  // some other clock advance.
  if (virtualClock() && input.quantum != 0) {
    advanceClockNanoseconds(input.quantum);
    input.watchNanoseconds += input.quantum;
  }
  ++input.pollsSinceStep;
  ++input.watchPolls;
  applyDueSteps(lock, kind == PollKind::Buttons);
  checkWatchdog(input);
  return input.state;
}

CGPoint pollPointer() { return pollInput(PollKind::Pointer).pointer; }

void setPollQuantumNanoseconds(uint64_t nanoseconds) {
  std::lock_guard<std::mutex> lock(inputMutex());
  model().quantum = nanoseconds;
}

uint64_t pollQuantumNanoseconds() {
  std::lock_guard<std::mutex> lock(inputMutex());
  return model().quantum;
}

InputTimeline& InputTimeline::afterPolls(uint64_t polls) {
  dueByTime = false;
  duePolls = polls;
  return *this;
}

InputTimeline& InputTimeline::atMilliseconds(double milliseconds) {
  dueByTime = true;
  // The value is rounded to whole microseconds, then scaled. Example: 2.5004 ms gives
  // nearbyint(2500.4) = 2500, times 1000, which is 2500000 ns. Zero, negative and NaN inputs all
  // give 0.
  dueNanoseconds = milliseconds > 0 ? uint64_t(std::nearbyint(milliseconds * 1e3)) * 1000u : 0;
  return *this;
}

InputTimeline& InputTimeline::add(Step step) {
  step.byTime = dueByTime;
  step.polls = duePolls;
  step.nanoseconds = dueNanoseconds;
  steps.push_back(std::move(step));
  // Later steps fall due with this one unless told otherwise.
  dueByTime = false;
  // With zero polls, the next step falls due as soon as this one is applied, in the same pass.
  // dueNanoseconds is left as it was but goes unused while dueByTime is false.
  duePolls = 0;
  return *this;
}

InputTimeline& InputTimeline::press(uint32_t buttons) {
  return add(Step{Kind::Press, false, 0, 0, buttons, false, {0, 0}, nullptr});
}

// The pointer moves and the buttons go down in one step, so stateChanged sees both changes
// together.
InputTimeline& InputTimeline::press(uint32_t buttons, CGPoint where) {
  return add(Step{Kind::Press, false, 0, 0, buttons, true, where, nullptr});
}

InputTimeline& InputTimeline::release(uint32_t buttons) {
  return add(Step{Kind::Release, false, 0, 0, buttons, false, {0, 0}, nullptr});
}

InputTimeline& InputTimeline::moveTo(CGPoint where) {
  return add(Step{Kind::Move, false, 0, 0, 0, true, where, nullptr});
}

InputTimeline& InputTimeline::modifiersDown(uint32_t carbonModifiers) {
  return add(Step{Kind::ModifiersDown, false, 0, 0, carbonModifiers, false, {0, 0}, nullptr});
}

InputTimeline& InputTimeline::modifiersUp(uint32_t carbonModifiers) {
  return add(Step{Kind::ModifiersUp, false, 0, 0, carbonModifiers, false, {0, 0}, nullptr});
}

InputTimeline& InputTimeline::action(std::function<void()> step) {
  return add(Step{Kind::Action, false, 0, 0, 0, false, {0, 0}, std::move(step)});
}

// Suppresses the automatic release of every button once the script has run out.
InputTimeline& InputTimeline::keepButtonsAtEnd() {
  keepButtons = true;
  return *this;
}

void loadInputTimeline(InputTimeline timeline) {
  std::vector<InputTimeline::Step> previous;  // destroyed unlocked: actions may hold anything
  std::lock_guard<std::mutex> lock(inputMutex());
  InputModel& input = model();
  // The old steps go into previous, which was declared before the guard, so they are destroyed
  // after the mutex is unlocked.
  previous.swap(input.steps);
  input.steps = std::move(timeline.steps);
  input.loaded = true;
  input.applied = 0;
  // The origin for every step that is due by time.
  input.loadNanoseconds = clockNanoseconds();
  input.keepButtons = timeline.keepButtons;
  input.endReleased = false;
  input.pollsSinceStep = 0;
  noteActivity(input);
}

// The pointer, buttons and modifiers stay as they are; only the script is dropped.
void clearInputTimeline() {
  std::vector<InputTimeline::Step> previous;
  std::lock_guard<std::mutex> lock(inputMutex());
  InputModel& input = model();
  previous.swap(input.steps);
  input.loaded = false;
  input.applied = 0;
}

size_t inputStepsApplied() {
  std::lock_guard<std::mutex> lock(inputMutex());
  return model().loaded ? model().applied : 0;
}

size_t inputStepCount() {
  std::lock_guard<std::mutex> lock(inputMutex());
  return model().loaded ? model().steps.size() : 0;
}

// Written without the lock, so hooks are meant to be installed before input is polled.
void setInputHooks(InputHooks installed) { hooks() = installed; }

// Unlike pollInput, this counts no poll, never performs the end-of-script release and never checks
// the watchdog.
void applyDueInputSteps() {
  if (!onMainThread()) return;
  std::unique_lock<std::mutex> lock(inputMutex());
  applyDueSteps(lock, false);
}

uint64_t nextTimedInputStepNanoseconds() {
  std::lock_guard<std::mutex> lock(inputMutex());
  return nextTimedStepLocked(model());
}

namespace {
void notePump() {
  if (hooks().pumped != nullptr) hooks().pumped();
}
}  // namespace

void runEventLoop(uint64_t nanoseconds) {
  // Declared before any lock, so it is destroyed last: the pumped hook runs on every return path
  // with the mutex already released.
  struct Pumped {
    ~Pumped() { notePump(); }
  } pumped;
  // With a real clock, or off the main thread, no time is advanced. Due steps are applied (on the
  // main thread only) and due timers fire.
  if (!onMainThread() || !virtualClock()) {
    if (onMainThread()) {
      std::unique_lock<std::mutex> lock(inputMutex());
      applyDueSteps(lock, false);
    }
    runDueTimers();
    return;
  }
  const bool nested = advanceInProgress();
  std::unique_lock<std::mutex> lock(inputMutex());
  if (nested) {
    // advance refuses to nest: move the clock and fire the others once.
    advanceClockNanoseconds(nanoseconds);
    model().watchNanoseconds += nanoseconds;
    applyDueSteps(lock, false);
    lock.unlock();
    runDueTimers();
    lock.lock();
  } else {
    // The advance is split at timed steps. Example: with the target 10 ms away and a step due in 4
    // ms, the loop advances 4 ms, applies the step, then advances the remaining 6 ms.
    const uint64_t target = clockNanoseconds() + nanoseconds;
    // Stop at each step's own time, so that timers after it see it applied.
    for (;;) {
      applyDueSteps(lock, false);
      const uint64_t now = clockNanoseconds();
      if (now >= target) break;
      uint64_t next = std::min(nextTimedStepLocked(model()), target);
      if (next <= now) next = target;  // due but held back: an action is running
      lock.unlock();
      advanceNanoseconds(next - now);
      lock.lock();
    }
    // The whole span is added to watched time once, after the loop.
    model().watchNanoseconds += nanoseconds;
  }
  applyDueSteps(lock, false);
  checkWatchdog(model());
}

void setWatchdogBudget(WatchdogBudget budget) {
  std::lock_guard<std::mutex> lock(inputMutex());
  model().budget = budget;
}

WatchdogBudget watchdogBudget() {
  std::lock_guard<std::mutex> lock(inputMutex());
  return model().budget;
}

// Hands over the accumulated records and leaves the list empty.
std::vector<WatchdogRecord> takeWatchdogRecords() {
  std::lock_guard<std::mutex> lock(inputMutex());
  std::vector<WatchdogRecord> records;
  records.swap(model().records);
  return records;
}

// Restores every default and clears the watchdog's records. The hooks and the clock are left
// untouched.
void resetInput() {
  std::vector<InputTimeline::Step> previous;
  std::lock_guard<std::mutex> lock(inputMutex());
  InputModel& input = model();
  previous.swap(input.steps);
  input.state = InputState{{0, 0}, 0, 0};
  input.screens.assign(1, kDefaultScreen);
  input.quantum = kDefaultQuantum;
  input.loaded = false;
  input.applied = 0;
  input.keepButtons = false;
  input.endReleased = false;
  input.pollsSinceStep = 0;
  input.budget = kDefaultBudget;
  noteActivity(input);
  input.records.clear();
}

}  // namespace axo::standin
