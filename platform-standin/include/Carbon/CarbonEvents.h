// Carbon event services: the current mouse buttons and modifier keys, the
// tick count, pumping the event loop and waiting for an event. They read the
// stand-in's one input state (AxoStandin/Input.h), so a polling tracking
// loop sees what the test scripted; nothing here ever blocks.
#pragma once

#include <CoreFoundation/CFBase.h>

typedef unsigned long ItemCount;
typedef double EventTime;  // seconds
typedef EventTime EventTimeout;
typedef EventTime EventTimeInterval;

static const EventTimeout kEventDurationNoWait = 0.0;
static const EventTimeout kEventDurationSecond = 1.0;
static const EventTimeout kEventDurationMillisecond = 0.001;
static const EventTimeout kEventDurationForever = -1.0;

enum {
  eventLoopTimedOutErr = -9875,  // the time passed without an event
};

// GetCurrentKeyModifiers bits.
enum {
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

// Event classes and the mouse kinds.
enum {
  kEventClassMouse = 0x6d6f7573,  // 'mous'
};
enum {
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
};

typedef struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
} EventTypeSpec;

typedef struct OpaqueEventRef* EventRef;

extern "C" {

// The buttons held now, as a bit set: bit 0 left, 1 right, 2 middle, 3 and 4
// the fourth and fifth buttons.
UInt32 GetCurrentButtonState(void);
// The modifier keys held now (cmdKey, shiftKey, alphaLock, optionKey, controlKey).
UInt32 GetCurrentKeyModifiers(void);
// Sixtieths of a second of the process clock; wraps at 32 bits.
UInt32 TickCount(void);

// Runs the run loop for that many seconds: timers fire at their own dates.
// Window events are not dispatched here. Answers eventLoopTimedOutErr.
OSStatus RunCurrentEventLoop(EventTimeout timeout);
// No event ever arrives this way: answers eventLoopTimedOutErr at once and
// sets *outEvent to NULL, whatever the timeout.
OSStatus ReceiveNextEvent(ItemCount numTypes, const EventTypeSpec* list, EventTimeout timeout,
                          Boolean pullEvent, EventRef* outEvent);
// For the events ReceiveNextEvent hands out (none): 0 for NULL.
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
void ReleaseEvent(EventRef event);

}  // extern "C"
