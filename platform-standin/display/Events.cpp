// Event dispatch on the headless display: the harness's events and the input
// timeline's steps go through one queue, delivered in order whenever no
// dispatch is running, each in its own autorelease pool with NSApp's
// currentEvent set, and sent as AppKit sends them (see AxoStandin/Display.h).
#include "appkit/AppKitInternal.h"
#include "display/InputHooks.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Clock.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/ObjC.h>
#include <AxoStandin/RunLoop.h>

#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>

namespace axo::standin {

namespace {

using objc::sel;
using objc::send;

// What a queued record asks to be delivered.
enum class Kind { Down, Up, Drag, Move, Wheel, KeyDown, KeyUp };

// One queued event, with its point in screen coordinates. enqueue retains the window, and the
// record's window is released once the record has been dispatched or dropped.
struct Record {
  Kind kind = Kind::Move;
  int button = 0;
  CGPoint screen{};
  uint32_t modifiers = 0;  // Carbon bits
  // An explicit count is used as it stands; 0 or less lets countClick work out the count.
  long clickCount = 0;     // 0: by the double-click rule
  double deltaX = 0, deltaY = 0;
  std::string characters, ignoringModifiers;
  unsigned short keyCode = 0;
  id window = nil;  // retained; nil: the window under the pointer, of the capture, or key
  double timestamp = 0;
};

// Set by a mouse down: later drags and the up of the same button go to the same view in the same
// window, whatever lies under the pointer by then.
struct Capture {
  bool active = false;
  int button = 0;
  id view = nil;    // retained; nil when the first click was kept from the view
  id window = nil;  // retained
};

// The last mouse down, kept for the double-click rule. The window is not retained and is only
// compared by identity.
struct Clicks {
  bool any = false;
  double timestamp = 0;
  CGPoint screen{};
  int button = 0;
  id window = nil;  // compared only
  long count = 0;
};

// Event state for the process. Only the queue is guarded by the mutex; the other fields are used
// on the dispatching thread.
struct EventWorld {
  std::mutex mutex;  // the queue: the timeline's hook runs under the input lock
  std::deque<Record> queue;
  // Non-zero while a record is being dispatched. Calls to deliverPendingEvents made from handlers
  // then only leave their records queued, which keeps delivery in order.
  int dispatching = 0;
  Capture capture;
  uint32_t held = 0;  // the buttons down as far as dispatched events go
  Clicks clicks;
  double doubleClickInterval = kDefaultDoubleClickInterval;
  bool displayAtPump = false;
};

EventWorld& world() {
  // Allocated once and never deleted.
  static auto* w = new EventWorld();
  return *w;
}

double nowSeconds() { return double(clockNanoseconds()) / 1e9; }

void retainObject(id object) {
  if (object != nil) CFRetain(object);
}
void releaseObject(id object) {
  if (object != nil) CFRelease(object);
}

// The window is retained before the lock is taken. deliverPendingEvents or resetEvents releases
// it.
void enqueue(Record record) {
  retainObject(record.window);
  std::lock_guard<std::mutex> lock(world().mutex);
  world().queue.push_back(std::move(record));
}

// Buttons 0 to 4 map to bits 1 to 16; any other button number gives no bit.
uint32_t bitOfButton(int button) { return button >= 0 && button < 5 ? 1u << button : 0; }

// Anything other than a single bit from 1 to 16 gives button 0.
int buttonOfBit(uint32_t bit) {
  for (int b = 0; b < 5; ++b) {
    if (bit == (1u << b)) return b;
  }
  return 0;
}

// A timeline step as the events a user's hand makes: the move (a drag while
// a button is held) first, then releases, then presses.
void timelineChanged(const InputState& before, const InputState& after) {
  const double at = nowSeconds();
  if (before.pointer.x != after.pointer.x || before.pointer.y != after.pointer.y) {
    Record r;
    r.screen = after.pointer;
    r.modifiers = after.modifiers;
    r.timestamp = at;
    // The move is dispatched before this step's button changes, so its drag button comes from the
    // buttons held before the step.
    const uint32_t held = before.buttons & kAllButtons;
    r.kind = held != 0 ? Kind::Drag : Kind::Move;
    // held & -held keeps only the lowest set bit. For example, 0b110 gives 0b010, which is button
    // 1.
    if (held != 0) r.button = buttonOfBit(held & -held);
    enqueue(r);
  }
  auto eachButton = [&](uint32_t changed, Kind kind) {
    for (uint32_t bit = 1; bit <= kButtonFifth; bit <<= 1) {
      if (!(changed & bit)) continue;
      Record r;
      r.kind = kind;
      r.button = buttonOfBit(bit);
      r.screen = after.pointer;
      r.modifiers = after.modifiers;
      r.timestamp = at;
      enqueue(r);
    }
  };
  // Releases are queued before presses, so a step that swaps button 0 for button 1 gives an up
  // followed by a down.
  eachButton(before.buttons & ~after.buttons, Kind::Up);
  eachButton(after.buttons & ~before.buttons, Kind::Down);
}

void displayVisibleWindows() {
  for (id window : objc::windowsInOrder()) {
    if (send<BOOL>(window, sel("isVisible"))) displayWindow(window);
  }
}

void pumped() {
  if (world().displayAtPump) displayVisibleWindows();
}

// Installed when the library loads, before any timeline can run.
const bool hooksInstalled = [] {
  // setInputHooks runs during static initialisation; the result of the lambda is kept only so it
  // runs.
  setInputHooks(InputHooks{&timelineChanged, &pumped});
  return true;
}();

NSPoint screenToBase(id window, CGPoint screen) {
  return send<NSPoint>(window, sel("convertScreenToBase:"), NSPoint(screen));
}

// The front visible window under a screen point that takes mouse events.
id windowAt(CGPoint screen) {
  const std::vector<id> ordered = objc::windowsInOrder();
  // The list is walked from its end, so later windows are tried first.
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    if (!send<BOOL>(*it, sel("isVisible")) || send<BOOL>(*it, sel("ignoresMouseEvents"))) continue;
    if (CGRectContainsPoint(send<NSRect>(*it, sel("frame")), screen)) return *it;
  }
  return nil;
}

id hitView(id window, NSPoint base) {
  const id content = send<id>(window, sel("contentView"));
  // The content view's superview space is the window's base space.
  return content == nil ? nil : send<id>(content, sel("hitTest:"), base);
}

const char* mouseSelector(Kind kind, int button) {
  static const char* const names[3][3] = {{"mouseDown:", "mouseUp:", "mouseDragged:"},
                                          {"rightMouseDown:", "rightMouseUp:", "rightMouseDragged:"},
                                          {"otherMouseDown:", "otherMouseUp:", "otherMouseDragged:"}};
  // Button 0 uses the left-mouse selectors, button 1 the right ones, and any other button the
  // other-mouse ones. Kinds other than Down and Up get the dragged column; for example, button 3
  // with Drag gives otherMouseDragged:.
  const int row = button == 0 ? 0 : button == 1 ? 1 : 2;
  const int column = kind == Kind::Down ? 0 : kind == Kind::Up ? 1 : 2;
  return names[row][column];
}

unsigned long mouseType(Kind kind, int button) {
  static const unsigned long types[3][3] = {{NSLeftMouseDown, NSLeftMouseUp, NSLeftMouseDragged},
                                            {NSRightMouseDown, NSRightMouseUp, NSRightMouseDragged},
                                            {NSOtherMouseDown, NSOtherMouseUp, NSOtherMouseDragged}};
  const int row = button == 0 ? 0 : button == 1 ? 1 : 2;
  const int column = kind == Kind::Down ? 0 : kind == Kind::Up ? 1 : 2;
  return types[row][column];
}

// Autoreleased, so it lives to the end of the dispatch's pool.
id eventFor(const Record& r, unsigned long type, id window, long clickCount) {
  EventFields f;
  f.type = type;
  // With no window, the location is the screen point itself.
  f.locationInWindow = window != nil ? screenToBase(window, r.screen) : NSPoint(r.screen);
  f.modifierFlags = cocoaModifierFlags(r.modifiers);
  f.buttonNumber = r.button;
  f.clickCount = clickCount;
  f.deltaX = r.deltaX;
  f.deltaY = r.deltaY;
  f.characters = r.characters;
  f.charactersIgnoringModifiers = r.ignoringModifiers;
  f.keyCode = r.keyCode;
  f.window = window;
  f.timestamp = r.timestamp;
  return send<id>(makeEvent(f), sel("autorelease"));
}

void sendEvent(id target, const char* selector, id event) {
  // The event is NSApp's current event for the length of the send.
  CurrentEventScope current(event);
  send<void>(target, sel(selector), event);
}

// An explicit count is used as given. Otherwise the count grows when the button and window match,
// the click falls within the interval, and the point is within kDoubleClickDistance on each axis.
// For example, downs at 1.0 s and 1.2 s with a 0.5 s interval give 2. Either way, this down
// becomes the one the next click is compared against.
long countClick(const Record& r, id window) {
  Clicks& c = world().clicks;
  long count = r.clickCount;
  if (count <= 0) {
    const bool again = c.any && c.button == r.button && c.window == window &&
                       r.timestamp - c.timestamp <= world().doubleClickInterval &&
                       std::fabs(r.screen.x - c.screen.x) <= kDoubleClickDistance &&
                       std::fabs(r.screen.y - c.screen.y) <= kDoubleClickDistance;
    count = again ? c.count + 1 : 1;
  }
  c = Clicks{true, r.timestamp, r.screen, r.button, window, count};
  return count;
}

void endCapture() {
  Capture& c = world().capture;
  // The fields are cleared before the two releases run.
  const id view = c.view, window = c.window;
  c = Capture{};
  releaseObject(view);
  releaseObject(window);
}

void dispatchDown(const Record& r) {
  const id window = r.window != nil ? r.window : windowAt(r.screen);
  if (window == nil) return;
  // The event, and with it the click count, is made before the window is made key.
  const id event = eventFor(r, mouseType(Kind::Down, r.button), window, countClick(r, window));
  const bool activating = !send<BOOL>(window, sel("isKeyWindow"));
  if (activating) send<void>(window, sel("makeKeyWindow"));
  const id hit = hitView(window, screenToBase(window, r.screen));
  const id target = hit != nil ? hit : window;
  bool reaches = true;
  // On a click that makes the window key, the hit view decides through acceptsFirstMouse: whether
  // the click reaches it.
  if (activating && hit != nil) {
    CurrentEventScope current(event);
    reaches = send<BOOL>(hit, sel("acceptsFirstMouse:"), event);
  }
  // Any earlier capture ends here. A capture of this button in this window starts even when the
  // click does not reach the view.
  endCapture();
  Capture& c = world().capture;
  c.active = true;
  c.button = r.button;
  c.window = window;
  retainObject(window);
  // A refused first click leaves the captured view nil, so the drags and the up of the same click
  // go nowhere.
  if (!reaches) return;
  c.view = target;
  retainObject(target);
  // AppKit focuses what a left click lands on when it takes the focus.
  if (r.button == 0 && hit != nil && send<id>(window, sel("firstResponder")) != hit &&
      send<BOOL>(hit, sel("acceptsFirstResponder"))) {
    send<BOOL>(window, sel("makeFirstResponder:"), hit);
  }
  sendEvent(target, mouseSelector(Kind::Down, r.button), event);
}

// Drags and the up go where the down went; without a down, to the view
// under the pointer.
void dispatchDragOrUp(const Record& r) {
  Capture& c = world().capture;
  id window = nil;
  id target = nil;
  long clickCount = 0;
  // When the captured button matches, the record goes to the captured view and takes the count of
  // the last down.
  if (c.active && c.button == r.button) {
    window = c.window;
    target = c.view;
    if (world().clicks.any) clickCount = world().clicks.count;
    // Retained here so that ending the capture on an up cannot drop them before the send. Release
    // gives them back on every return path.
    retainObject(target);
    retainObject(window);
  } else {
    window = r.window != nil ? r.window : windowAt(r.screen);
    if (window == nil) return;
    const id hit = hitView(window, screenToBase(window, r.screen));
    target = hit != nil ? hit : window;
    retainObject(target);
    retainObject(window);
  }
  if (r.kind == Kind::Up && c.active && c.button == r.button) endCapture();
  struct Release {
    id a, b;
    ~Release() {
      releaseObject(a);
      releaseObject(b);
    }
  } release{target, window};
  // target is nil only when the captured view was nil, meaning the first click was refused.
  if (target == nil) return;
  const id event = eventFor(r, mouseType(r.kind, r.button), window, clickCount);
  sendEvent(target, mouseSelector(r.kind, r.button), event);
}

void dispatchWheel(const Record& r) {
  const id window = r.window != nil ? r.window : windowAt(r.screen);
  if (window == nil) return;
  const id hit = hitView(window, screenToBase(window, r.screen));
  const id event = eventFor(r, NSScrollWheel, window, 0);
  // Wheel events ignore any capture and go to the view under the pointer, or else to the window.
  sendEvent(hit != nil ? hit : window, "scrollWheel:", event);
}

void dispatchKey(const Record& r) {
  const id window = r.window != nil ? r.window : keyWindow();
  if (window == nil) return;
  const bool down = r.kind == Kind::KeyDown;
  const id event = eventFor(r, down ? NSKeyDown : NSKeyUp, window, 0);
  // A key down with command, control or option is first offered to the content view's
  // performKeyEquivalent:. If that returns YES, no keyDown: is sent. Key ups are never offered
  // this way.
  if (down && (r.modifiers & (cmdKey | controlKey | optionKey)) != 0) {
    CurrentEventScope current(event);
    const id content = send<id>(window, sel("contentView"));
    if (content != nil && send<BOOL>(content, sel("performKeyEquivalent:"), event)) return;
  }
  sendEvent(send<id>(window, sel("firstResponder")), down ? "keyDown:" : "keyUp:", event);
}

void dispatch(const Record& r) {
  // Areas follow the pointer whatever the event; moves only without a button.
  // While a button is held only the areas enabled during drags do; the
  // others catch up once the last button is up, after its release.
  uint32_t& held = world().held;
  if (r.kind != Kind::KeyDown && r.kind != Kind::KeyUp) {
    updateTrackingAreasForPointer(r.screen, r.modifiers, r.kind == Kind::Move, held != 0 || r.kind == Kind::Drag);
  }
  switch (r.kind) {
    case Kind::Down:
      // The button counts as held before the down is dispatched.
      held |= bitOfButton(r.button);
      dispatchDown(r);
      break;
    case Kind::Up: {
      const bool wasHeld = held != 0;
      held &= ~bitOfButton(r.button);
      dispatchDragOrUp(r);
      // Once the last held button is released, tracking areas get a full update so the areas held
      // back during the drag catch up.
      if (wasHeld && held == 0) updateTrackingAreasForPointer(r.screen, r.modifiers, false, false);
      break;
    }
    case Kind::Drag: dispatchDragOrUp(r); break;
    case Kind::Move: break;
    case Kind::Wheel: dispatchWheel(r); break;
    case Kind::KeyDown:
    case Kind::KeyUp: dispatchKey(r); break;
  }
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Down: return "mouse down";
    case Kind::Up: return "mouse up";
    case Kind::Drag: return "mouse drag";
    case Kind::Move: return "mouse move";
    case Kind::Wheel: return "wheel";
    case Kind::KeyDown: return "key down";
    case Kind::KeyUp: return "key up";
  }
  return "event";
}

// Takes one record at a time under the lock, so records queued during a dispatch are picked up by
// the same loop.
bool takeNext(Record& next) {
  std::lock_guard<std::mutex> lock(world().mutex);
  if (world().queue.empty()) return false;
  next = std::move(world().queue.front());
  world().queue.pop_front();
  return true;
}

// The screen point of a point given from the window's top left.
CGPoint screenPointOf(id window, CGPoint topLeft) {
  // Window-local y runs down from the top edge, and screen y runs up. For example, frame origin
  // (100, 200), height 300 and top-left point (10, 20) give (110, 480).
  const NSRect frame = send<NSRect>(window, sel("frame"));
  return CGPoint{frame.origin.x + topLeft.x, frame.origin.y + frame.size.height - topLeft.y};
}

bool usableWindow(id window, const char* call) {
  if (window != nil && objc::isKindOf(window, objc::appkit.window)) return true;
  AxoStandinFault(call, "not a window");
  return false;
}

// Checks the call, then updates the input state's pointer, modifiers and buttons before queueing,
// so the input state already matches the event by the time it is delivered.
void postMouse(Kind kind, id window, CGPoint topLeft, int button, uint32_t modifiers, long clickCount,
               const char* call) {
  if (!usableWindow(window, call)) return;
  if (button < 0 || button > 4) {
    AxoStandinFault(call, "buttons are numbered 0 to 4");
    return;
  }
  Record r;
  r.kind = kind;
  r.button = button;
  r.screen = screenPointOf(window, topLeft);
  r.modifiers = modifiers;
  r.clickCount = clickCount;
  r.window = window;
  r.timestamp = nowSeconds();
  const InputState state = inputState();
  setPointer(r.screen);
  setModifiers(modifiers);
  // A drag also marks its button as down in the input state, even if no down came first.
  if (kind == Kind::Down || kind == Kind::Drag) setButtons(state.buttons | bitOfButton(r.button));
  if (kind == Kind::Up) setButtons(state.buttons & ~bitOfButton(r.button));
  enqueue(std::move(r));
  deliverPendingEvents();
}

void postKey(Kind kind, const KeyPress& press) {
  Record r;
  r.kind = kind;
  r.characters = press.characters;
  // When no unmodified characters are given, the characters are used.
  r.ignoringModifiers = press.charactersIgnoringModifiers.empty() ? press.characters
                                                                  : press.charactersIgnoringModifiers;
  r.keyCode = press.keyCode;
  r.modifiers = press.carbonModifiers;
  r.screen = inputState().pointer;
  r.timestamp = nowSeconds();
  setModifiers(press.carbonModifiers);
  enqueue(std::move(r));
  deliverPendingEvents();
}

// The US keyboard's key codes for what type() sends.
unsigned short keyCodeOf(uint32_t c) {
  // A character's position in row is its key code. '\0' entries are gaps that never match. Letters
  // are folded to lower case first, and characters that are not found give 0.
  static const char row[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.";
  if (c >= 'A' && c <= 'Z') c += 32;
  switch (c) {
    case '\r': return 36;
    case '\t': return 48;
    case ' ': return 49;
    case '`': return 50;
    case 0x7f:
    case 8: return 51;
    case 27: return 53;
    default: break;
  }
  for (unsigned short i = 0; i < sizeof row - 1; ++i) {
    if (row[i] != '\0' && uint32_t(row[i]) == c) return i;
  }
  return 0;
}

}  // namespace

void endCaptureOfWindow(id window) {
  if (window != nil && world().capture.active && world().capture.window == window) endCapture();
}

// Ends the capture only when its view is a view that descends from the given view and its window
// is not the given window.
void endCaptureInside(id view, id window) {
  const Capture& c = world().capture;
  if (view != nil && c.active && c.view != nil && c.window != window && objc::isKindOf(c.view, objc::appkit.view) &&
      objc::isDescendantOf(c.view, view)) {
    endCapture();
  }
}

CurrentEventScope::CurrentEventScope(id event) { pushCurrentEvent(event); }
CurrentEventScope::~CurrentEventScope() { popCurrentEvent(); }

// Drains the queue unless a dispatch is already running. Each record gets its own autorelease
// pool. Raises other than bad_alloc are reported as faults and delivery goes on.
void deliverPendingEvents() {
  EventWorld& w = world();
  if (w.dispatching != 0) return;
  Record next;
  while (takeNext(next)) {
    ++w.dispatching;
    // Short of memory, the caller ends as for an allocation of its own, once
    // the queue's state is put right.
    bool outOfMemory = false;
    {
      AutoreleasePoolScope pool;
      try {
        dispatch(next);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      } catch (const std::exception& e) {
        AxoStandinFault("event dispatch",
                        (std::string("a raise escaped the handler of a ") + kindName(next.kind) + ": " + e.what())
                            .c_str());
      }
    }
    // The counter and the record's window are put right before bad_alloc is rethrown.
    --w.dispatching;
    releaseObject(next.window);
    if (outOfMemory) throw std::bad_alloc();
    // When display at every pump is on, visible windows are redrawn after each event.
    if (w.displayAtPump) displayVisibleWindows();
  }
}

bool dispatchRunning() { return world().dispatching != 0; }

void mouseDown(id window, CGPoint point, int button, uint32_t modifiers, long clickCount) {
  postMouse(Kind::Down, window, point, button, modifiers, clickCount, "mouseDown");
}

void mouseDragged(id window, CGPoint point, int button, uint32_t modifiers) {
  postMouse(Kind::Drag, window, point, button, modifiers, 0, "mouseDragged");
}

void mouseUp(id window, CGPoint point, int button, uint32_t modifiers) {
  postMouse(Kind::Up, window, point, button, modifiers, 0, "mouseUp");
}

void click(id window, CGPoint point, int button, uint32_t modifiers, long clickCount) {
  mouseDown(window, point, button, modifiers, clickCount);
  mouseUp(window, point, button, modifiers);
}

void mouseMoved(id window, CGPoint point, uint32_t modifiers) {
  postMouse(Kind::Move, window, point, 0, modifiers, 0, "mouseMoved");
}

void scrollWheel(id window, CGPoint point, double deltaX, double deltaY, uint32_t modifiers) {
  if (!usableWindow(window, "scrollWheel")) return;
  Record r;
  r.kind = Kind::Wheel;
  r.screen = screenPointOf(window, point);
  r.modifiers = modifiers;
  r.deltaX = deltaX;
  r.deltaY = deltaY;
  r.window = window;
  r.timestamp = nowSeconds();
  setPointer(r.screen);
  setModifiers(modifiers);
  enqueue(std::move(r));
  deliverPendingEvents();
}

void keyDown(const KeyPress& press) { postKey(Kind::KeyDown, press); }
void keyUp(const KeyPress& press) { postKey(Kind::KeyUp, press); }

void key(const KeyPress& press) {
  keyDown(press);
  keyUp(press);
}

// Making the string checks that the text is valid UTF-8. Each character then becomes a key down
// and up. The lead byte gives the character's byte length and its key code, so non-ASCII
// characters get code 0. Only upper-case ASCII letters carry shift. The modifiers are cleared at
// the end.
void type(const std::string& text) {
  const id string = objc::newString(text);
  if (string == nil) {
    AxoStandinFault("type", "the text is not UTF-8");
    return;
  }
  CFRelease(string);
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    const std::string one = text.substr(i, length);
    i += length;
    KeyPress press{one, one, keyCodeOf(lead), 0};
    if (lead >= 'A' && lead <= 'Z') press.carbonModifiers = shiftKey;
    key(press);
  }
  setModifiers(0);
}

void runFor(double milliseconds) {
  deliverPendingEvents();
  // Milliseconds are rounded to whole microseconds and then turned into nanoseconds. For example,
  // 1.5 ms gives 1500 µs, which is 1,500,000 ns. A non-positive value gives 0, so the loop runs
  // one pass and stops.
  const uint64_t span = milliseconds > 0 ? uint64_t(std::nearbyint(milliseconds * 1e3)) * 1000u : 0;
  const uint64_t target = clockNanoseconds() + span;
  for (;;) {
    applyDueInputSteps();
    deliverPendingEvents();
    const uint64_t now = clockNanoseconds();
    if (now >= target) break;
    // Advances the clock to the next timed input step or to the target, whichever comes first.
    uint64_t next = std::min(nextTimedInputStepNanoseconds(), target);
    // A step that is due but was not applied would otherwise stop time from moving, so the clock
    // jumps to the target instead.
    if (next <= now) next = target;  // due but held back
    {
      AutoreleasePoolScope pool;
      advanceNanoseconds(next - now);
    }
    deliverPendingEvents();
    if (world().displayAtPump) displayVisibleWindows();
  }
}

// Negative intervals are clamped to 0.
void setDoubleClickInterval(double seconds) { world().doubleClickInterval = seconds < 0 ? 0 : seconds; }
double doubleClickInterval() { return world().doubleClickInterval; }

void setDisplayAtEveryPump(bool on) { world().displayAtPump = on; }

void resetEvents() {
  // The queue is swapped out under the lock, and its windows are released after the lock is let
  // go.
  std::deque<Record> dropped;
  {
    std::lock_guard<std::mutex> lock(world().mutex);
    dropped.swap(world().queue);
  }
  for (const Record& r : dropped) releaseObject(r.window);
  endCapture();
  world().held = 0;
  world().clicks = Clicks{};
  world().doubleClickInterval = kDefaultDoubleClickInterval;
  world().displayAtPump = false;
  resetTrackingStates();
  resetDrags();
}

}  // namespace axo::standin
