// The harness face of the stand-in's one input state: the hardware the
// Carbon calls (<Carbon/CarbonEvents.h>), the AppKit pointer queries and the
// display's event injection all read and write. Tests set it directly or load
// a timeline of steps that fall due as the state is polled, so a polling
// mouse-tracking loop runs headless and ends where the script says.
//
// Polls: with the virtual clock, every main-thread poll (the Carbon button,
// modifier and tick queries, the AppKit pointer queries through pollInput or
// pollPointer) first moves the clock by the poll quantum without firing
// timers, then applies the steps that are due, then answers. So a loop that
// waits on the state without pumping still progresses. Polls from other
// threads only read.
//
// Watchdog: with the virtual clock, a loop that keeps polling for a budget
// (polls, or virtual time moved by polls and event-loop pumping) since the
// last step or state change has every button forced up and a record made
// ("tracking loop did not end", with the script's position), also said on
// standard error; one that still polls after a second budget aborts the
// process, so a test fails instead of hanging.
#pragma once

#include <Carbon/CarbonEvents.h>
#include <CoreGraphics/CGGeometry.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace axo::standin {

// Buttons as GetCurrentButtonState answers them.
enum : uint32_t {
  kButtonLeft = 1u << 0,
  kButtonRight = 1u << 1,
  kButtonMiddle = 1u << 2,
  kButtonFourth = 1u << 3,
  kButtonFifth = 1u << 4,
  kAllButtons = 0x1fu,
};

// Modifiers are kept once, as Carbon bits (cmdKey, shiftKey, alphaLock,
// optionKey, controlKey); events carry them as Cocoa flags.
uint32_t cocoaModifierFlags(uint32_t carbonModifiers);

struct InputState {
  CGPoint pointer;    // screen coordinates, y up from the bottom of the first screen
  uint32_t buttons;   // kButton bits
  uint32_t modifiers; // Carbon bits
};

// The state as it stands; no poll.
InputState inputState();
// Harness and display writes; each counts as activity for the watchdog.
void setPointer(CGPoint screenPoint);
void setButtons(uint32_t buttons);
void setModifiers(uint32_t carbonModifiers);

// The screens, first the main one, whose height flips y. By default one
// screen of 1920 x 1080 at the origin. An empty list is refused.
void setScreenFrames(const std::vector<CGRect>& frames);
std::vector<CGRect> screenFrames();

// One poll of the state (see above). Only a poll of the buttons applies the
// release that ends a script, so a loop has seen the last step's state by
// the time its button test reads the release. The AppKit pointer queries
// poll the pointer.
enum class PollKind { Buttons, Modifiers, Ticks, Pointer };
InputState pollInput(PollKind kind);
CGPoint pollPointer();

// How far each main-thread poll moves the virtual clock: 1 ms by default;
// 0 turns it off, for tables of exact times.
void setPollQuantumNanoseconds(uint64_t nanoseconds);
uint64_t pollQuantumNanoseconds();

// A script of input steps. Each step falls due either after a number of
// polls counted from the poll that applied the step before it (or from the
// load), or once the clock has moved a given time since the load; steps
// apply in order, several in one poll when they are due together. A step
// with no due set falls due with the one before it.
class InputTimeline {
 public:
  // The due of the next step added.
  InputTimeline& afterPolls(uint64_t polls);
  InputTimeline& atMilliseconds(double millisecondsSinceLoad);

  InputTimeline& press(uint32_t buttons);
  InputTimeline& press(uint32_t buttons, CGPoint where);  // moves, then presses
  InputTimeline& release(uint32_t buttons = kAllButtons);
  InputTimeline& moveTo(CGPoint where);
  InputTimeline& modifiersDown(uint32_t carbonModifiers);
  InputTimeline& modifiersUp(uint32_t carbonModifiers);
  // A test's own step, run on the polling thread with no lock held. Polls
  // made from inside it answer the state without applying further steps.
  InputTimeline& action(std::function<void()> step);

  // When the script runs out, every button is released at the next poll of
  // the buttons, unless this was called.
  InputTimeline& keepButtonsAtEnd();

  size_t size() const { return steps.size(); }

  enum class Kind { Press, Release, Move, ModifiersDown, ModifiersUp, Action };
  struct Step {
    Kind kind;
    bool byTime;
    uint64_t polls;        // when !byTime
    uint64_t nanoseconds;  // when byTime, since the load
    uint32_t bits;
    bool moves;
    CGPoint where;
    std::function<void()> run;
  };

 private:
  friend void loadInputTimeline(InputTimeline timeline);
  InputTimeline& add(Step step);
  std::vector<Step> steps;
  bool dueByTime = false;
  uint64_t duePolls = 0;
  uint64_t dueNanoseconds = 0;
  bool keepButtons = false;
};

// Replaces the timeline in force; the load time is the clock's reading now.
void loadInputTimeline(InputTimeline timeline);
void clearInputTimeline();
// Steps applied so far and steps in the timeline (0 and 0 with none loaded).
size_t inputStepsApplied();
size_t inputStepCount();

// RunCurrentEventLoop's work: with the virtual clock, moves it by that time
// with advance (timers fire at their own dates, steps apply at theirs); from
// inside a timer callout of an advance, moves it and fires the other due
// timers once; with the real clock, fires the due timers. Never blocks.
void runEventLoop(uint64_t nanoseconds);

struct WatchdogBudget {
  uint64_t polls;        // 0: no poll limit
  uint64_t nanoseconds;  // virtual time moved by polls and pumping; 0: no time limit
};
// 100000 polls or 30 virtual seconds by default.
void setWatchdogBudget(WatchdogBudget budget);
WatchdogBudget watchdogBudget();

struct WatchdogRecord {
  std::string message;  // "tracking loop did not end (...)", with the script's position
  size_t stepsApplied;
  size_t stepCount;
  uint64_t polls;        // since the last step
  uint64_t nanoseconds;  // since the last step
};
// The records made since the last call, oldest first; clears them.
std::vector<WatchdogRecord> takeWatchdogRecords();

// Everything back to its defaults: no buttons, modifiers or timeline, the
// pointer at the origin, the default screen, quantum and budget, no records.
void resetInput();

}  // namespace axo::standin
