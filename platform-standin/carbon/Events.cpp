// Carbon event services over the stand-in's input state and run loop.
#include <Carbon/CarbonEvents.h>

#include <AxoStandin/CFRuntime.h>
#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>

#include <cmath>

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;

// Sixtieths of a second, split so that the product cannot overflow.
UInt32 ticksAt(uint64_t nanoseconds) {
  const uint64_t seconds = nanoseconds / kNanosecondsPerSecond;
  const uint64_t fraction = nanoseconds % kNanosecondsPerSecond;
  return UInt32(seconds * 60 + fraction * 60 / kNanosecondsPerSecond);
}

uint64_t timeoutNanoseconds(EventTimeout seconds) {
  // Forever, negative and NaN times pump once without moving the clock.
  if (!(seconds > 0)) return 0;
  if (seconds >= 1.8e10) return UINT64_MAX / 2;
  return uint64_t(std::nearbyint(seconds * 1e6)) * 1000u;
}

}  // namespace

extern "C" {

UInt32 GetCurrentButtonState(void) {
  return axo::standin::pollInput(axo::standin::PollKind::Buttons).buttons;
}

UInt32 GetCurrentKeyModifiers(void) {
  return axo::standin::pollInput(axo::standin::PollKind::Modifiers).modifiers;
}

UInt32 TickCount(void) {
  axo::standin::pollInput(axo::standin::PollKind::Ticks);
  return ticksAt(axo::standin::clockNanoseconds());
}

OSStatus RunCurrentEventLoop(EventTimeout timeout) {
  axo::standin::runEventLoop(timeoutNanoseconds(timeout));
  return eventLoopTimedOutErr;
}

OSStatus ReceiveNextEvent(ItemCount, const EventTypeSpec*, EventTimeout, Boolean, EventRef* outEvent) {
  // A wait for an event is a poll: a loop of waits still progresses.
  axo::standin::pollInput(axo::standin::PollKind::Buttons);
  if (outEvent != nullptr) *outEvent = nullptr;
  return eventLoopTimedOutErr;
}

UInt32 GetEventClass(EventRef event) {
  if (event != nullptr) AxoStandinFault("GetEventClass", "not an event of this process");
  return 0;
}

UInt32 GetEventKind(EventRef event) {
  if (event != nullptr) AxoStandinFault("GetEventKind", "not an event of this process");
  return 0;
}

void ReleaseEvent(EventRef event) {
  if (event != nullptr) AxoStandinFault("ReleaseEvent", "not an event of this process");
}

}  // extern "C"
