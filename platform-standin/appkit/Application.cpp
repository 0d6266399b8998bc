// NSResponder (the root the views and windows will build on), NSApplication
// and NSApp, NSScreen over the input model's screens, NSEvent, NSCursor.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Input.h>

#include <cstring>

namespace axo::standin::objc {

namespace {

// ---------------------------------------------------------------------------
// NSResponder

struct ResponderState {
  id nextResponder = nil;  // not retained, as on the platform
};
using Responder = NativeState<ResponderState>;

// Answers whatever setNextResponder: stored last, nil until then; since no reference is held, the
// caller must keep the next responder alive for as long as the chain is walked.
id nextResponder(id self, SEL) { return Responder::of(self).nextResponder; }
void setNextResponder(id self, SEL, id next) { Responder::of(self).nextResponder = next; }

// ---------------------------------------------------------------------------
// NSApplication

std::vector<id>& currentEvents() {
  // Never freed, so the stack outlives static destruction and calls made at exit still find it.
  static auto* events = new std::vector<id>();
  return *events;
}

// Answers the one instance registerApplication stores in NSApp; no application object is ever made
// here.
id sharedApplication(id, SEL) { return NSApp; }

// Events being dispatched, innermost last, each holding a reference taken by pushCurrentEvent: the
// answer is the most recently pushed event, or nil when no dispatch is under way.
id currentEvent(id, SEL) { return currentEvents().empty() ? nil : currentEvents().back(); }

// ---------------------------------------------------------------------------
// NSScreen

struct ScreenState {
  CGRect frame{};
};
using Screen = NativeState<ScreenState>;

// Builds new NSScreen objects on each call, one per frame in the order screenFrames() gives them,
// so the frames reflect the input model at the moment of the call.
id screens(id, SEL) {
  std::vector<id> list;
  for (const CGRect& frame : screenFrames()) {
    id screen = allocateInstance(appkit.screen);
    Screen::of(screen).frame = frame;
    list.push_back(screen);
  }
  id array = newArray(list);
  // Drops this function's own reference to each screen once the array has been built; the array
  // itself goes back autoreleased.
  for (id screen : list) CFRelease(screen);
  return autorelease(array);
}

// Takes index 0 of a fresh screens array, so the main screen is whichever frame screenFrames()
// lists first.
id mainScreen(id self, SEL cmd) { return send<id>(screens(self, cmd), sel("objectAtIndex:"), NSUInteger(0)); }

NSRect screenFrame(id self, SEL) { return Screen::of(self).frame; }

// ---------------------------------------------------------------------------
// NSEvent

struct EventState {
  // Copied whole by makeEvent; every getter reads from it except the two string getters.
  EventFields fields;
  id characters = nil;  // retained
  // Retained like characters; eventDealloc releases both.
  id charactersIgnoringModifiers = nil;
};
using Event = NativeState<EventState>;

NSUInteger eventType(id self, SEL) { return Event::of(self).fields.type; }
NSInteger buttonNumber(id self, SEL) { return Event::of(self).fields.buttonNumber; }
NSUInteger modifierFlags(id self, SEL) { return Event::of(self).fields.modifierFlags; }
NSInteger clickCount(id self, SEL) { return Event::of(self).fields.clickCount; }
NSPoint locationInWindow(id self, SEL) { return Event::of(self).fields.locationInWindow; }
CGFloat deltaX(id self, SEL) { return Event::of(self).fields.deltaX; }
CGFloat deltaY(id self, SEL) { return Event::of(self).fields.deltaY; }
id characters(id self, SEL) { return Event::of(self).characters; }
id charactersIgnoringModifiers(id self, SEL) { return Event::of(self).charactersIgnoringModifiers; }
unsigned short keyCode(id self, SEL) { return Event::of(self).fields.keyCode; }
id eventWindow(id self, SEL) { return Event::of(self).fields.window; }
double timestamp(id self, SEL) { return Event::of(self).fields.timestamp; }

// makeEvent gave the event its own reference to each string, and those references are dropped here
// before the superclass dealloc runs.
void eventDealloc(id self, SEL cmd) {
  send<void>(Event::of(self).characters, sel("release"));
  send<void>(Event::of(self).charactersIgnoringModifiers, sel("release"));
  sendSuper<void>(appkit.event, self, cmd);
}

// A poll of the input model, as the platform reads the pointer at the call.
NSPoint mouseLocation(id, SEL) { return pollPointer(); }

// ---------------------------------------------------------------------------
// NSCursor: one object per kind, named by the selector that answers it.

struct CursorState {
  // Points at the caller's text, with no copy kept, so the name must outlive the cursor; selector
  // names do.
  const char* name = "";
};
using Cursor = NativeState<CursorState>;

// The name of the cursor last sent set; it is empty until then and again after resetCursor.
std::string& lastCursorName() {
  static auto* name = new std::string();
  return *name;
}

// One permanent object per name, found by comparing text, so repeated calls with the same selector
// answer the same cursor object.
id cursorNamed(const char* name) {
  static auto* cursors = new std::vector<std::pair<const char*, id>>();
  for (const auto& [known, cursor] : *cursors) {
    if (std::strcmp(known, name) == 0) return cursor;
  }
  id cursor = allocateInstance(appkit.cursor);
  makePermanent(cursor);
  Cursor::of(cursor).name = name;
  cursors->emplace_back(name, cursor);
  return cursor;
}

// Each getter answers the cursor named after its own selector.
id cursorGetter(id, SEL cmd) { return cursorNamed(sel_getName(cmd)); }

// Records only the name: currentCursor maps it back to the shared object, and currentCursorName
// reports it.
void cursorSet(id self, SEL) { lastCursorName() = Cursor::of(self).name; }

// Nil until some cursor has been set. A stored name was always taken from an existing cursor, so
// this lookup finds that cursor and never adds an entry keyed by the string's buffer.
id currentCursor(id, SEL) { return lastCursorName().empty() ? nil : cursorNamed(lastCursorName().c_str()); }

}  // namespace

// Each class that keeps native state has its slot added before objc_registerClassPair, the same
// order throughout.
void registerApplication() {
  appkit.responder = allocateClass("NSResponder", foundation.object,
                                   {{"nextResponder", imp(&nextResponder)}, {"setNextResponder:", imp(&setNextResponder)}});
  Responder::add(appkit.responder);
  objc_registerClassPair(appkit.responder);

  // NSApplication adds only currentEvent and the sharedApplication class method, and keeps no
  // native state of its own.
  appkit.application = defineClass("NSApplication", appkit.responder, {{"currentEvent", imp(&currentEvent)}},
                                   {{"sharedApplication", imp(&sharedApplication)}});
  // Every process of the stand-in is an application.
  NSApp = allocateInstance(appkit.application);
  makePermanent(NSApp);

  // The first method list holds instance methods, the second class methods, here and in the calls
  // below.
  appkit.screen = allocateClass("NSScreen", foundation.object, {{"frame", imp(&screenFrame)}},
                                {{"screens", imp(&screens)}, {"mainScreen", imp(&mainScreen)}});
  Screen::add(appkit.screen);
  objc_registerClassPair(appkit.screen);

  appkit.event = allocateClass("NSEvent", foundation.object,
                               {{"type", imp(&eventType)},
                                {"buttonNumber", imp(&buttonNumber)},
                                {"modifierFlags", imp(&modifierFlags)},
                                {"clickCount", imp(&clickCount)},
                                {"locationInWindow", imp(&locationInWindow)},
                                {"deltaX", imp(&deltaX)},
                                {"deltaY", imp(&deltaY)},
                                {"characters", imp(&characters)},
                                {"charactersIgnoringModifiers", imp(&charactersIgnoringModifiers)},
                                {"keyCode", imp(&keyCode)},
                                {"window", imp(&eventWindow)},
                                {"timestamp", imp(&timestamp)},
                                {"dealloc", imp(&eventDealloc)}},
                               {{"mouseLocation", imp(&mouseLocation)}});
  Event::add(appkit.event);
  objc_registerClassPair(appkit.event);

  // All the named getters share one implementation, which takes the cursor's name from the
  // selector it was sent, so a new kind needs only another entry in this list.
  appkit.cursor = allocateClass("NSCursor", foundation.object, {{"set", imp(&cursorSet)}},
                                {{"arrowCursor", imp(&cursorGetter)},
                                 {"resizeLeftRightCursor", imp(&cursorGetter)},
                                 {"resizeUpDownCursor", imp(&cursorGetter)},
                                 {"crosshairCursor", imp(&cursorGetter)},
                                 {"dragCopyCursor", imp(&cursorGetter)},
                                 {"_copyDragCursor", imp(&cursorGetter)},
                                 {"operationNotAllowedCursor", imp(&cursorGetter)},
                                 {"openHandCursor", imp(&cursorGetter)},
                                 {"closedHandCursor", imp(&cursorGetter)},
                                 {"pointingHandCursor", imp(&cursorGetter)},
                                 {"IBeamCursor", imp(&cursorGetter)},
                                 {"currentCursor", imp(&currentCursor)}});
  Cursor::add(appkit.cursor);
  objc_registerClassPair(appkit.cursor);
}

}  // namespace axo::standin::objc

namespace axo::standin {

using objc::appkit;

// Answers a new event that the caller owns, since nothing autoreleases it; its two strings are
// made from the UTF-8 text in the fields and are released by eventDealloc.
id makeEvent(const EventFields& fields) {
  objc_getClass("NSEvent");  // the runtime in place
  id event = objc::allocateInstance(appkit.event);
  objc::Event::of(event).fields = fields;
  objc::Event::of(event).characters = objc::newString(fields.characters);
  objc::Event::of(event).charactersIgnoringModifiers = objc::newString(fields.charactersIgnoringModifiers);
  return event;
}

// Each push takes a reference, so the event stays alive while it is current even if its creator
// releases it; popCurrentEvent gives that reference back.
void pushCurrentEvent(id event) {
  CFRetain(event);
  objc::currentEvents().push_back(event);
}

void popCurrentEvent() {
  auto& events = objc::currentEvents();
  // A pop with nothing pushed reports a fault and leaves the stack as it is.
  if (events.empty()) {
    AxoStandinFault("popCurrentEvent", "no event is being dispatched");
    return;
  }
  // The event comes off the stack before its reference is released.
  const id event = events.back();
  events.pop_back();
  CFRelease(event);
}

// After resetCursor, currentCursor answers nil and this answers an empty string until the next
// set.
std::string currentCursorName() { return objc::lastCursorName(); }
void resetCursor() { objc::lastCursorName().clear(); }

}  // namespace axo::standin
