// The Carbon input services over the one input state: the hardware table,
// the tick count, the timeline as polling loops meet it, event-loop pumping
// and the watchdog.
#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/RunLoop.h>
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>
#include <mach/mach_time.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace standin = axo::standin;
using standin::InputTimeline;

// Clock readings and poll quanta are in nanoseconds, and the default quantum equals this value.
constexpr uint64_t kMillisecond = 1000000;
constexpr uint64_t kStart = 1000ull * 1000000000ull;  // 1000 s: 60000 ticks

// Each test starts from reset input state with the virtual clock at kStart, so elapsed() counts
// from zero. The reset gives the 1 ms quantum and the single default screen that the tests below
// rely on. TearDown resets again, so a loaded script or a changed budget does not carry into the
// next test.
class CarbonInput : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::resetInput();
    standin::setVirtualClockNanoseconds(kStart);
  }
  void TearDown() override { standin::resetInput(); }

  // Reading the clock is not a poll, so this call does not move the time it reports.
  uint64_t elapsed() const { return standin::clockNanoseconds() - kStart; }

  standin::VirtualClockScope clock;
};

// One row holds the buttons and Carbon modifiers that are set, and the Cocoa flag bits that
// cocoaModifierFlags must map those modifiers to.
struct HardwareCase {
  uint32_t buttons;
  uint32_t modifiers;
  UInt32 cocoaFlags;
};

TEST_F(CarbonInput, ButtonsAndModifiersAnswerTheHardwareState) {
  // Each single modifier maps to one Cocoa bit. The last row's 0x1e0000 is the OR of the four rows
  // above it: 0x20000 | 0x40000 | 0x80000 | 0x100000.
  const HardwareCase cases[] = {
      {standin::kButtonLeft, 0, 0},
      {standin::kButtonRight, shiftKey, 0x20000},
      {standin::kButtonMiddle, controlKey, 0x40000},
      {standin::kButtonLeft | standin::kButtonRight, optionKey, 0x80000},
      {standin::kButtonFourth, cmdKey, 0x100000},
      {standin::kButtonFifth, alphaLock, 0x10000},
      {0, cmdKey | shiftKey | optionKey | controlKey, 0x1e0000},
  };
  for (const HardwareCase& c : cases) {
    // Names the failing row, since every row shares these expectations.
    SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << ", modifiers " << c.modifiers);
    standin::setButtons(c.buttons);
    standin::setModifiers(c.modifiers);
    // The platform's bit set, not a button number: middle alone is 4, left with right 3.
    EXPECT_EQ(GetCurrentButtonState(), c.buttons);
    EXPECT_EQ(GetCurrentKeyModifiers(), c.modifiers);
    EXPECT_EQ(standin::cocoaModifierFlags(c.modifiers), c.cocoaFlags);
  }
  // Bits outside the defined buttons are dropped, so setting all 32 answers only kAllButtons.
  standin::setButtons(0xffffffffu);
  EXPECT_EQ(GetCurrentButtonState(), standin::kAllButtons);
}

TEST_F(CarbonInput, TickCountIsSixtiethsOfTheClockAndWrapsAt32Bits) {
  // With no quantum, TickCount does not move the clock, so each reading is taken at exactly the
  // time set.
  standin::setPollQuantumNanoseconds(0);
  EXPECT_EQ(TickCount(), 60000u);
  standin::setVirtualClockNanoseconds(kStart + 16666667);  // a sixtieth, rounded up
  // The count is floor(ns × 60 / 10^9). Adding 16666667 ns adds 1.00000002 ticks, while 16666666
  // ns adds only 0.99999996.
  EXPECT_EQ(TickCount(), 60001u);
  standin::setVirtualClockNanoseconds(kStart + 16666666);
  EXPECT_EQ(TickCount(), 60000u);

  // 2^32 ticks are 71582788.2666... s.
  const uint64_t wrap = 71582788ull * 1000000000ull + 266666667ull;
  // The wrap is rounded up to the nanosecond. 71582788 s give 4294967280 ticks and the 266666667
  // ns add 16.00000002 more, just past 2^32. One sixtieth earlier is exactly 4294967295.
  standin::setVirtualClockNanoseconds(wrap - 16666667);
  EXPECT_EQ(TickCount(), 0xffffffffu);
  standin::setVirtualClockNanoseconds(wrap);
  // Only the low 32 bits are kept, so 2^32 reads as 0 and one second later reads as 60.
  EXPECT_EQ(TickCount(), 0u);
  standin::setVirtualClockNanoseconds(wrap + 1000000000ull);
  EXPECT_EQ(TickCount(), 60u);

  // Near 19.9 hours the toolkits' millisecond formula wraps while the count does not.
  const uint64_t msWrap = 71582ull * 1000000000ull + 800000000ull;  // 4294968 ticks
  standin::setVirtualClockNanoseconds(msWrap);
  const UInt32 ticks = TickCount();
  EXPECT_EQ(ticks, 4294968u);
  // In 32 bits, 4294968 × 1000 = 4294968000 loses 2^32 and leaves 704. The toolkits' formula
  // therefore yields 11 here while the tick count has not wrapped.
  EXPECT_EQ(UInt32(ticks * 1000u) / 60, 704u / 60);
}

TEST_F(CarbonInput, EachMainThreadPollMovesTheClockByTheQuantum) {
  EXPECT_EQ(standin::pollQuantumNanoseconds(), kMillisecond);
  // Each of these four polls adds the 1 ms quantum.
  GetCurrentButtonState();
  GetCurrentKeyModifiers();
  TickCount();
  standin::pollPointer();
  EXPECT_EQ(elapsed(), 4 * kMillisecond);
  // The seventeenth poll makes a tick.
  for (int i = 0; i < 11; ++i) TickCount();
  // The quantum is added before a poll answers. This sixteenth poll reads at 16 ms, still under a
  // sixtieth (16.67 ms), and the next one reads at 17 ms.
  EXPECT_EQ(TickCount(), 60000u);
  EXPECT_EQ(TickCount(), 60001u);

  // A new quantum applies from the next poll on.
  standin::setPollQuantumNanoseconds(250000);
  const uint64_t before = standin::clockNanoseconds();
  GetCurrentButtonState();
  EXPECT_EQ(standin::clockNanoseconds() - before, 250000u);

  // Time readers for other threads never move it, nor do polls made there.
  mach_absolute_time();
  CFAbsoluteTimeGetCurrent();
  // A main-thread poll would apply this press. The thread below must neither see it nor apply it.
  standin::InputTimeline timeline;
  timeline.press(standin::kButtonLeft);
  standin::loadInputTimeline(timeline);
  // Starts nonzero so that the thread's answer of 0 shows it was written.
  UInt32 otherThreadButtons = 99;
  // join() finishes the thread before the checks read what it wrote.
  std::thread([&] { otherThreadButtons = GetCurrentButtonState(); TickCount(); }).join();
  EXPECT_EQ(otherThreadButtons, 0u);
  EXPECT_EQ(standin::clockNanoseconds() - before, 250000u);
  EXPECT_EQ(standin::inputStepsApplied(), 0u);
}

// Holds what one pass of a tracking loop saw: the polled pointer, the tick count and the
// nanoseconds since start.
struct Pass {
  CGPoint pointer;
  UInt32 ticks;
  uint64_t elapsed;
};

// The shape of the toolkits' legacy tracking loops, which pump nothing.
std::vector<Pass> trackWhileLeftIsDown(uint64_t start) {
  std::vector<Pass> passes;
  // Bit 1 is the left button. Each pass makes three polls (button, pointer and tick), so with the
  // default quantum a pass costs 3 ms.
  while (GetCurrentButtonState() & 1) {
    const CGPoint pointer = standin::pollPointer();
    const UInt32 ticks = TickCount();
    passes.push_back(Pass{pointer, ticks, standin::clockNanoseconds() - start});
    // Stops after at most 100001 passes, so a loop that nothing ends still returns.
    if (passes.size() > 100000) break;
  }
  return passes;
}

TEST_F(CarbonInput, PlainPollingLoopSeesTheScriptedMoveAndRelease) {
  InputTimeline timeline;
  timeline.press(standin::kButtonLeft, CGPoint{10, 20})
      .atMilliseconds(30)
      .moveTo(CGPoint{40, 25})
      .afterPolls(6)
      .release(standin::kButtonLeft);
  standin::loadInputTimeline(timeline);
  // The first poll applies the press, and pass k polls at 3k+1, 3k+2 and 3k+3 ms. 30 ms is pass
  // 9's tick poll, after its pointer poll at 29 ms. Six polls later, at 36 ms, is pass 11's tick
  // poll, so the button poll at 37 ms answers 0 and the loop ends with 12 passes.
  const std::vector<Pass> passes = trackWhileLeftIsDown(kStart);

  // Three polls a pass, a millisecond each: the move shows in the pass that
  // crosses 30 ms, the release six polls later.
  ASSERT_EQ(passes.size(), 12u);
  EXPECT_EQ(passes[0].pointer.x, 10);
  EXPECT_EQ(passes[0].elapsed, 3 * kMillisecond);
  EXPECT_EQ(passes[9].pointer.x, 10);
  EXPECT_EQ(passes[10].pointer.x, 40);  // applied by the tick poll at 30 ms
  EXPECT_EQ(passes[10].pointer.y, 25);
  // 36 ms is past two sixtieths (33.3 ms) but not past three.
  EXPECT_EQ(passes[11].ticks, 60002u);
  // The press, the move and the release all ran.
  EXPECT_EQ(standin::inputStepsApplied(), 3u);
  EXPECT_EQ(standin::inputStepCount(), 3u);
  EXPECT_EQ(GetCurrentButtonState(), 0u);
  // The scripted release ended the loop, so the watchdog made no record.
  EXPECT_TRUE(standin::takeWatchdogRecords().empty());
}

TEST_F(CarbonInput, WithoutTheQuantumStepsFallDueAtExactTimes) {
  // With no quantum, only the pumps move the clock, 4 ms each, so steps fall due at their exact
  // times rather than at poll boundaries.
  standin::setPollQuantumNanoseconds(0);
  std::vector<uint64_t> appliedAt;
  InputTimeline timeline;
  timeline.press(standin::kButtonLeft)
      .atMilliseconds(30)
      .action([&] { appliedAt.push_back(elapsed()); })
      .moveTo(CGPoint{5, 5})
      .atMilliseconds(50)
      .release();
  standin::loadInputTimeline(timeline);
  int pumps = 0;
  while (GetCurrentButtonState() & 1) {
    // The condition poll adds nothing, so before each pump the clock reads exactly 4 ms per
    // earlier pump.
    EXPECT_EQ(elapsed(), uint64_t(pumps) * 4 * kMillisecond);
    RunCurrentEventLoop(0.004);
    if (++pumps > 100) break;
  }
  ASSERT_EQ(appliedAt.size(), 1u);
  // The action saw 30 ms, inside the pump that runs from 28 to 32 ms, so a pump applies a step at
  // the step's own due time.
  EXPECT_EQ(appliedAt[0], 30 * kMillisecond);
  EXPECT_EQ(standin::inputState().pointer.x, 5);
  // The release fell due inside the 13th pump, which still ran to 52 ms.
  EXPECT_EQ(pumps, 13);
  EXPECT_EQ(elapsed(), 52 * kMillisecond);
}

TEST_F(CarbonInput, StepsOfModifiersAndActionsApplyInOrderAfterTheirPolls) {
  std::vector<std::string> seen;
  InputTimeline timeline;
  timeline.afterPolls(2)
      .modifiersDown(shiftKey | cmdKey)
      .afterPolls(2)
      .modifiersUp(shiftKey)
      .action([&] {
        // A poll inside an action answers the state and applies nothing under it.
        seen.push_back("action " + std::to_string(GetCurrentKeyModifiers()));
      })
      .modifiersUp(cmdKey);
  standin::loadInputTimeline(timeline);
  std::vector<UInt32> modifiers;
  // afterPolls counts from the previous step. The modifiersDown step falls due at the 2nd poll,
  // which applies it before answering. The three later steps all fall due at the 4th poll and
  // apply in order.
  for (int i = 0; i < 6; ++i) modifiers.push_back(GetCurrentKeyModifiers());
  const std::vector<UInt32> expected{0, UInt32(shiftKey | cmdKey), UInt32(shiftKey | cmdKey), 0, 0, 0};
  EXPECT_EQ(modifiers, expected);
  // 256 is cmdKey alone: the action ran after shift went up and before cmd did.
  EXPECT_EQ(seen, std::vector<std::string>{"action 256"});
  // The action counts as a step, so the down step, the two up steps and the action make four.
  EXPECT_EQ(standin::inputStepsApplied(), 4u);
}

TEST_F(CarbonInput, ScriptThatRunsOutReleasesTheButtonsUnlessKept) {
  InputTimeline plain;
  plain.press(standin::kButtonRight);
  standin::loadInputTimeline(plain);
  // 2 is the right-button bit, and the poll that applies the press already answers it.
  EXPECT_EQ(GetCurrentButtonState(), 2u);
  EXPECT_EQ(standin::pollPointer().x, 0);  // other polls leave the buttons alone
  // Once the script has run out, the next button poll releases the button.
  EXPECT_EQ(GetCurrentButtonState(), 0u);

  InputTimeline kept;
  // keepButtonsAtEnd leaves the right button held however many polls follow.
  kept.press(standin::kButtonRight).keepButtonsAtEnd();
  standin::loadInputTimeline(kept);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetCurrentButtonState(), 2u);

  // An empty script releases what the harness pressed.
  standin::setButtons(standin::kButtonLeft);
  // Loading replaces the kept script, and the empty script releases at the first button poll.
  standin::loadInputTimeline(InputTimeline());
  EXPECT_EQ(GetCurrentButtonState(), 0u);
  standin::clearInputTimeline();
  EXPECT_EQ(standin::inputStepCount(), 0u);
}

// Records the clock, relative to kStart, each time its timer fires. pumpInside makes the callout
// run a 4 ms pump from inside the firing.
struct TimerProbe {
  std::vector<uint64_t> firedAt;
  bool pumpInside = false;
};

void probeCallout(CFRunLoopTimerRef, void* info) {
  auto* probe = static_cast<TimerProbe*>(info);
  // Subtracts kStart directly because this free function has no fixture to call elapsed() on.
  probe->firedAt.push_back(standin::clockNanoseconds() - kStart);
  if (probe->pumpInside) RunCurrentEventLoop(0.004);
}

CFRunLoopTimerRef addTimer(TimerProbe& probe, double milliseconds) {
  // Retain and release are null, so the timer keeps a bare pointer, and the probe must outlive the
  // timer.
  CFRunLoopTimerContext context{0, &probe, nullptr, nullptr, nullptr};
  // The fire date is the current absolute time plus the delay, and that time follows the virtual
  // clock, as the 2 ms firing below shows. An interval of 0 makes a one-shot timer.
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + milliseconds / 1000.0, 0, 0,
                                                 0, &probeCallout, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
  // The caller releases the returned timer.
  return timer;
}

TEST_F(CarbonInput, RunCurrentEventLoopFiresTimersAtTheirDatesAndAppliesDueSteps) {
  standin::setPollQuantumNanoseconds(0);
  TimerProbe early, late;
  CFRunLoopTimerRef earlyTimer = addTimer(early, 2);
  CFRunLoopTimerRef lateTimer = addTimer(late, 6);
  InputTimeline timeline;
  timeline.atMilliseconds(3).moveTo(CGPoint{7, 8});
  standin::loadInputTimeline(timeline);

  // A pump that runs its full 4 ms answers the timed-out status. It handles only what falls due up
  // to its end, so the 6 ms timer waits for the next pump.
  EXPECT_EQ(RunCurrentEventLoop(0.004), eventLoopTimedOutErr);
  EXPECT_EQ(early.firedAt, std::vector<uint64_t>{2 * kMillisecond});
  EXPECT_TRUE(late.firedAt.empty());
  EXPECT_EQ(standin::inputState().pointer.x, 7);
  EXPECT_EQ(elapsed(), 4 * kMillisecond);
  RunCurrentEventLoop(0.004);
  EXPECT_EQ(late.firedAt, std::vector<uint64_t>{6 * kMillisecond});
  CFRelease(earlyTimer);
  CFRelease(lateTimer);
}

TEST_F(CarbonInput, RunCurrentEventLoopInsideATimerCalloutMovesTheClockAndFiresTheOthers) {
  standin::setPollQuantumNanoseconds(0);
  TimerProbe pumping, other;
  pumping.pumpInside = true;
  CFRunLoopTimerRef pumpingTimer = addTimer(pumping, 1);
  CFRunLoopTimerRef otherTimer = addTimer(other, 3);
  InputTimeline timeline;
  timeline.atMilliseconds(2).press(standin::kButtonLeft).keepButtonsAtEnd();
  standin::loadInputTimeline(timeline);

  // The 1 ms timer's callout pumps 4 ms, which carries the clock to 5 ms, past the press due at 2
  // ms and the other timer due at 3 ms. That timer is recorded once at 5 ms, and nothing is added
  // after the nested pump.
  standin::advance(1);
  EXPECT_EQ(pumping.firedAt, std::vector<uint64_t>{1 * kMillisecond});
  EXPECT_EQ(other.firedAt, std::vector<uint64_t>{5 * kMillisecond});  // once, at the pumped reading
  EXPECT_EQ(standin::inputState().buttons, standin::kButtonLeft);
  EXPECT_EQ(elapsed(), 5 * kMillisecond);
  CFRelease(pumpingTimer);
  CFRelease(otherTimer);
}

TEST_F(CarbonInput, WithTheRealClockThePumpFiresDueTimersAndReturns) {
  TimerProbe due;
  // A fire date 5 ms in the past makes the timer due at once.
  CFRunLoopTimerRef timer = addTimer(due, -5);
  standin::setClockMode(standin::ClockMode::Real);
  // Under the real clock, a forever pump still returns after firing the due timer instead of
  // waiting.
  RunCurrentEventLoop(kEventDurationForever);
  EXPECT_EQ(due.firedAt.size(), 1u);
  standin::setClockMode(standin::ClockMode::Virtual);
  CFRelease(timer);
}

TEST_F(CarbonInput, WaitingForAMouseEventAnswersNoEventAtOnce) {
  standin::setButtons(standin::kButtonLeft);
  const EventTypeSpec kinds[] = {
      {kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}, {kEventClassMouse, kEventMouseDragged}};
  // The out-parameter starts out pointing at a local, so the test can see it overwritten with
  // nullptr.
  int sentinel = 0;
  EventRef event = reinterpret_cast<EventRef>(&sentinel);
  EXPECT_EQ(ReceiveNextEvent(3, kinds, kEventDurationForever, true, &event), eventLoopTimedOutErr);
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(elapsed(), kMillisecond);  // a poll, not a wait
  // A null event reads as class 0 and kind 0, and ReleaseEvent accepts it.
  EXPECT_EQ(GetEventClass(event), 0u);
  EXPECT_EQ(GetEventKind(event), 0u);
  ReleaseEvent(event);
  // A null out-parameter is accepted and gets the same answer.
  EXPECT_EQ(ReceiveNextEvent(3, kinds, 0.5, false, nullptr), eventLoopTimedOutErr);
}

TEST_F(CarbonInput, WatchdogEndsALoopWithoutReleaseWithinThirtyVirtualSeconds) {
  InputTimeline timeline;
  timeline.press(standin::kButtonLeft, CGPoint{3, 4}).keepButtonsAtEnd();
  standin::loadInputTimeline(timeline);
  // Captures the watchdog's stderr message so it can be checked below.
  testing::internal::CaptureStderr();
  // Nothing releases the kept press, so the loop ends only because the watchdog makes the button
  // poll answer without the left bit.
  const std::vector<Pass> passes = trackWhileLeftIsDown(kStart);
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_EQ(passes.size(), 10000u);  // three polls a pass, 30000 ms
  const std::vector<standin::WatchdogRecord> records = standin::takeWatchdogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message.rfind("tracking loop did not end (script at step 1 of 1", 0), 0u) << records[0].message;
  EXPECT_EQ(records[0].stepsApplied, 1u);
  // The record's time is the 30 s limit itself.
  EXPECT_EQ(records[0].nanoseconds, 30000 * kMillisecond);
  EXPECT_NE(said.find("tracking loop did not end"), std::string::npos);
  // takeWatchdogRecords empties the list it returns.
  EXPECT_TRUE(standin::takeWatchdogRecords().empty());
}

TEST_F(CarbonInput, WatchdogPollBudgetEndsALoopThatDoesNotMoveTime) {
  // With no quantum, time stands still, so only the poll budget can end this loop.
  standin::setPollQuantumNanoseconds(0);
  standin::setWatchdogBudget(standin::WatchdogBudget{50, 0});
  standin::setButtons(standin::kButtonLeft);
  testing::internal::CaptureStderr();
  // Starts at 1 to count the final poll: 49 polls answer the left button and the 50th answers 0.
  int polls = 1;
  while (GetCurrentButtonState() != 0) ++polls;
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(polls, 50);
  const std::vector<standin::WatchdogRecord> records = standin::takeWatchdogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].polls, 50u);
  // No script was loaded, so the record shows no steps.
  EXPECT_EQ(records[0].stepCount, 0u);
  EXPECT_EQ(elapsed(), 0u);
}

TEST_F(CarbonInput, LoopStillPollingAfterTheSecondBudgetAborts) {
  standin::setWatchdogBudget(standin::WatchdogBudget{20, 0});
  // TickCount never ends this loop, so polling runs past the budget. EXPECT_DEATH runs the loop in
  // a child process, which must abort with a message that matches this pattern.
  EXPECT_DEATH(
      {
        for (;;) TickCount();
      },
      "tracking loop did not end .* aborting");
}

TEST_F(CarbonInput, ScreensDefaultToOneMainScreen) {
  // After SetUp's reset there is one default screen, 1920 by 1080.
  ASSERT_EQ(standin::screenFrames().size(), 1u);
  EXPECT_EQ(standin::screenFrames()[0].size.height, 1080);
  standin::setScreenFrames({CGRect{{0, 0}, {800, 600}}, CGRect{{800, 0}, {1024, 768}}});
  EXPECT_EQ(standin::screenFrames().size(), 2u);
  EXPECT_EQ(standin::screenFrames()[0].size.height, 600);
  // An empty list leaves no main screen, and the call dies with a message saying so.
  EXPECT_DEATH(standin::setScreenFrames({}), "main screen");
  // resetInput restores the single default screen.
  standin::resetInput();
  EXPECT_EQ(standin::screenFrames()[0].size.width, 1920);
}

}  // namespace
