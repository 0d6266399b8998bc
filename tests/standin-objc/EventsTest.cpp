// Events as a run-time view receives them from the harness and the input
// timeline: mouse, wheel and keys in the view's own coordinates, click
// counts, the first click in an inactive window, NSApp's current event and
// the pool around each dispatch, and a polling loop inside mouseDown:.
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/ObjC.h>
#include <Carbon/Carbon.h>
#include <CoreGraphics/CGWindowLevel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;
namespace standin = axo::standin;

namespace {


// Declared ahead because evKey and tracerDealloc pass their own class to sendSuper before these
// functions are defined.
Class eventViewClass();
Class tracerClass();

// Per-object switches read by the IMPs. operator[] on the map default-constructs an entry for an
// object not yet seen, so such a view is unflipped, accepts the first mouse, can be a key view,
// refuses key equivalents and logs no updates.
struct Behaviour {
  std::string name;
  bool flipped = false;
  bool firstMouse = true;
  bool keyEquivalent = false;  // answer to performKeyEquivalent:
  bool logUpdates = false;     // of updateTrackingAreas
  bool keyView = true;         // answer to canBecomeKeyView
  // Called after the mouseDown: line is logged and inside the same dispatch, so anything it logs
  // follows that line.
  std::function<void(id self, id event)> onMouseDown;
};
std::map<id, Behaviour>& behaviours() {
  static std::map<id, Behaviour> all;
  return all;
}
std::vector<std::string>& log() {
  static std::vector<std::string> lines;
  return lines;
}

// Falls back to "nil" or the run-time class name for objects with no registered name, such as a
// first responder the test never named.
std::string nameOf(id object) {
  auto it = behaviours().find(object);
  return it != behaviours().end() ? it->second.name : (object == nil ? "nil" : class_getName(object_getClass(object)));
}


// "NAME selector (x, y) [bN] [nN]" with the point in the view's coordinates.
void record(id self, SEL cmd, id event, bool withClicks) {
  // A nil fromView converts from window base coordinates. A down at (20, 70) from the top left of
  // the 150-high window is base (20, 80); F is flipped with its top at base 90 and its left at x
  // 10, which gives (10, 10).
  const NSPoint p = send<NSPoint>(self, sel("convertPoint:fromView:"), send<NSPoint>(event, sel("locationInWindow")), nil);
  std::string line = nameOf(self) + " " + sel_getName(cmd) + " (" + num(p.x) + ", " + num(p.y) + ")";
  line += " b" + std::to_string(send<NSInteger>(event, sel("buttonNumber")));
  if (withClicks) line += " n" + std::to_string(send<NSInteger>(event, sel("clickCount")));
  log().push_back(line);
}

void evMouse(id self, SEL cmd, id event) { record(self, cmd, event, true); }
void evMouseDown(id self, SEL cmd, id event) {
  record(self, cmd, event, true);
  // Goes through operator[], so a view with no behaviour gets one added with no handler.
  if (behaviours()[self].onMouseDown) behaviours()[self].onMouseDown(self, event);
}
void evWheel(id self, SEL cmd, id event) {
  log().push_back(nameOf(self) + " " + sel_getName(cmd) + " " + num(send<CGFloat>(event, sel("deltaX"))) + " " +
                  num(send<CGFloat>(event, sel("deltaY"))));
}
// Only shift and command are written; control and option presses log no modifier word, which is
// why the "d" and "f" lines show none.
std::string keyText(SEL cmd, id self, id event) {
  return nameOf(self) + " " + sel_getName(cmd) + " " +
         send<const char*>(send<id>(event, sel("characters")), sel("UTF8String")) + " k" +
         std::to_string(send<unsigned short>(event, sel("keyCode"))) +
         ((send<NSUInteger>(event, sel("modifierFlags")) & NSShiftKeyMask) ? " shift" : "") +
         ((send<NSUInteger>(event, sel("modifierFlags")) & NSCommandKeyMask) ? " cmd" : "");
}
// Passes "x" on to AppKit's default, as the frame views do with what the
// toolkit leaves.
void evKey(id self, SEL cmd, id event) {
  log().push_back(keyText(cmd, self, event));
  const std::string chars = send<const char*>(send<id>(event, sel("characters")), sel("UTF8String"));
  // Only "x" is handed to NSView's inherited keyDown:/keyUp:. The last test shows it travelling
  // from U to F and then, through the content view, to the window's record of unhandled events.
  if (chars == "x") axo::objc::sendSuper<void>(eventViewClass(), self, cmd, event);
}
BOOL evKeyEquivalent(id self, SEL cmd, id event) {
  log().push_back(keyText(cmd, self, event));
  // Answering YES ends the search for a key equivalent, and the key down is then not delivered,
  // though its key up still is.
  return behaviours()[self].keyEquivalent ? YES : NO;
}
void evTracking(id self, SEL cmd, id event) {
  const NSPoint p = send<NSPoint>(self, sel("convertPoint:fromView:"), send<NSPoint>(event, sel("locationInWindow")), nil);
  log().push_back(nameOf(self) + " " + sel_getName(cmd) + " (" + num(p.x) + ", " + num(p.y) + ")");
}
void evUpdateTrackingAreas(id self, SEL) {
  // Logs only for views that set logUpdates, so the update test sees exactly the views it watches.
  if (behaviours()[self].logUpdates) log().push_back(nameOf(self) + " updateTrackingAreas");
}
BOOL evFlipped(id self, SEL) { return behaviours()[self].flipped ? YES : NO; }
BOOL evYes(id, SEL) { return YES; }
BOOL evKeyView(id self, SEL) { return behaviours()[self].keyView ? YES : NO; }
// Each ask is logged, so a test can tell whether the window asked before delivering the first
// click.
BOOL evFirstMouse(id self, SEL, id) {
  log().push_back(nameOf(self) + " acceptsFirstMouse:");
  return behaviours()[self].firstMouse ? YES : NO;
}

// Built once. The same down IMP serves all three buttons and the same mouse IMP all ups and drags;
// sel_getName(cmd) in the log tells them apart.
Class eventViewClass() {
  static Class made = [] {
    Class c = objc_allocateClassPair(cls("NSView"), "AxoEventView", 0);
    const IMP mouse = reinterpret_cast<IMP>(&evMouse);
    const IMP down = reinterpret_cast<IMP>(&evMouseDown);
    for (const char* name : {"mouseDown:", "rightMouseDown:", "otherMouseDown:"}) class_addMethod(c, sel(name), down, "v@:@");
    for (const char* name : {"mouseUp:", "rightMouseUp:", "otherMouseUp:", "mouseDragged:", "rightMouseDragged:",
                             "otherMouseDragged:"}) {
      class_addMethod(c, sel(name), mouse, "v@:@");
    }
    class_addMethod(c, sel("scrollWheel:"), reinterpret_cast<IMP>(&evWheel), "v@:@");
    for (const char* name : {"mouseEntered:", "mouseExited:", "mouseMoved:", "cursorUpdate:"})
      class_addMethod(c, sel(name), reinterpret_cast<IMP>(&evTracking), "v@:@");
    class_addMethod(c, sel("updateTrackingAreas"), reinterpret_cast<IMP>(&evUpdateTrackingAreas), "v@:");
    class_addMethod(c, sel("keyDown:"), reinterpret_cast<IMP>(&evKey), "v@:@");
    class_addMethod(c, sel("keyUp:"), reinterpret_cast<IMP>(&evKey), "v@:@");
    class_addMethod(c, sel("performKeyEquivalent:"), reinterpret_cast<IMP>(&evKeyEquivalent), "c@:@");
    class_addMethod(c, sel("isFlipped"), reinterpret_cast<IMP>(&evFlipped), "c@:");
    class_addMethod(c, sel("acceptsFirstResponder"), reinterpret_cast<IMP>(&evYes), "c@:");
    class_addMethod(c, sel("canBecomeKeyView"), reinterpret_cast<IMP>(&evKeyView), "c@:");
    // The type strings give BOOL returns as 'c' and object arguments as '@', matching the C
    // signatures of the IMPs.
    class_addMethod(c, sel("acceptsFirstMouse:"), reinterpret_cast<IMP>(&evFirstMouse), "c@:@");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}

// The log line comes before the superclass's dealloc runs, so its place in the log shows when the
// autorelease pool released the tracer.
void tracerDealloc(id self, SEL cmd) {
  log().push_back("tracer gone");
  axo::objc::sendSuper<void>(tracerClass(), self, cmd);
}

Class tracerClass() {
  static Class made = [] {
    Class c = objc_allocateClassPair(cls("NSObject"), "AxoEventTracer", 0);
    class_addMethod(c, sel("dealloc"), reinterpret_cast<IMP>(&tracerDealloc), "v@:");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}

// Logs the notification name and the name of its object; with windows named in creation order this
// reads e.g. "NSWindowDidBecomeKeyNotification window2".
void noteKey(id, SEL, id notification) {
  log().push_back(std::string(send<const char*>(send<id>(notification, sel("name")), sel("UTF8String"))) + " " +
                  nameOf(send<id>(notification, sel("object"))));
}

Class keyObserverClass() {
  static Class made = [] {
    Class c = objc_allocateClassPair(cls("NSObject"), "AxoEventKeyObserver", 0);
    class_addMethod(c, sel("note:"), reinterpret_cast<IMP>(&noteKey), "v@:@");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}

// Swaps the log out, leaving it empty for the next action.
std::vector<std::string> takeLog() {
  std::vector<std::string> lines;
  lines.swap(log());
  return lines;
}

// A tracking area added to `view`, autoreleased.
id area(NSRect rect, NSUInteger options, id owner, id view) {
  // The option bits are passed through as given; the tests' own comments say what each combination
  // is meant to do.
  id a = send<id>(send<id>(cls("NSTrackingArea"), sel("alloc")), sel("initWithRect:options:owner:userInfo:"), rect,
                  options, owner, nil);
  // The area is autoreleased and handed to the view, so the test owns no reference to it.
  send<void>(view, sel("addTrackingArea:"), send<id>(a, sel("autorelease")));
  return a;
}

// One action and the lines it must leave in the log.
struct LoggedStep {
  const char* what;
  std::function<void()> act;
  std::vector<std::string> expected;
};

// Each step's lines are taken right after its action, so a stray line fails the step that caused
// it, and SCOPED_TRACE names that step in the failure.
void expectSteps(const std::vector<LoggedStep>& steps) {
  for (const LoggedStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(takeLog(), step.expected);
  }
}

class Events : public ::testing::Test {
 protected:
  void SetUp() override { log().clear(); }
  // Releases every window the test made and drains the unhandled-event record, so neither carries
  // into the next test.
  void TearDown() override {
    for (id w : windows) send<void>(w, sel("release"));
    behaviours().clear();
    standin::takeUnhandledEvents();
    standin::resetEvents();
  }

  id hostWindow(standin::HostWindowOptions options = {}) {
    windows.push_back(standin::makeHostWindow(options));
    // Windows are named window1, window2 and so on in creation order; the key-notification lines
    // depend on that order.
    behaviours()[windows.back()].name = "window" + std::to_string(windows.size());
    return windows.back();
  }
  id view(const char* name, NSRect frame, bool flipped, id parent) {
    id v = send<id>(send<id>(eventViewClass(), sel("alloc")), sel("initWithFrame:"), frame);
    behaviours()[v].name = name;
    behaviours()[v].flipped = flipped;
    send<void>(parent, sel("addSubview:"), v);
    return send<id>(v, sel("autorelease"));
  }

  // A 200 x 150 window; F flipped at (10, 10, 120, 80) in the unflipped
  // content view, U unflipped at (60, 10, 50, 40) in F. From the window's
  // top left, F covers x 10..130, y 60..140 and U x 70..120, y 70..110.
  void makeTree() {
    // A 200 x 150 window placed at (100, 100) from the screen's top left; the polling test derives
    // its screen points from this.
    w = hostWindow({{200, 150}, {100, 100}});
    f = view("F", NSRect{{10, 10}, {120, 80}}, true, send<id>(w, sel("contentView")));
    u = view("U", NSRect{{60, 10}, {50, 40}}, false, f);
  }

  AxoTest::StandinScope scope;
  std::vector<id> windows;
  id w = nil, f = nil, u = nil;
};

TEST_F(Events, MouseEventsReachTheViewThatTookTheDownInItsOwnCoordinates) {
  makeTree();
  expectSteps({
      {"a down in the flipped view", [&] { standin::mouseDown(w, {20, 70}); }, {"F mouseDown: (10, 10) b0 n1"}},
      {"its drag into the unflipped child stays with it",
       [&] { standin::mouseDragged(w, {80, 100}); },
       {"F mouseDragged: (70, 40) b0 n1"}},
      {"and the up outside the window", [&] { standin::mouseUp(w, {-30, 200}); }, {"F mouseUp: (-40, 140) b0 n1"}},
      {"a right down in the unflipped child", [&] { standin::mouseDown(w, {80, 100}, 1); },
       {"U rightMouseDown: (10, 10) b1 n1"}},
      {"its drag outside the window", [&] { standin::mouseDragged(w, {-30, 200}, 1); },
       {"U rightMouseDragged: (-100, -90) b1 n1"}},
      {"its up", [&] { standin::mouseUp(w, {300, 0}, 1); }, {"U rightMouseUp: (230, 110) b1 n1"}},
      {"the middle button", [&] { standin::click(w, {80, 100}, 2); },
       {"U otherMouseDown: (10, 10) b2 n1", "U otherMouseUp: (10, 10) b2 n1"}},
      {"the fifth button", [&] { standin::click(w, {20, 70}, 4); },
       {"F otherMouseDown: (10, 10) b4 n1", "F otherMouseUp: (10, 10) b4 n1"}},
      {"a drag with no down goes to the view under the pointer", [&] { standin::mouseDragged(w, {80, 100}); },
       {"U mouseDragged: (10, 10) b0 n0"}},
      {"a wheel with both deltas", [&] { standin::scrollWheel(w, {80, 100}, 1.5, -3); }, {"U scrollWheel: 1.5 -3"}},
  });
  // Outside every view the window's default records the click.
  standin::click(w, {150, 20});
  // A click outside every view reaches the window's default handlers, so both the down and the up
  // are recorded, in that order.
  const auto unhandled = standin::takeUnhandledEvents();
  ASSERT_EQ(unhandled.size(), 2u);
  EXPECT_EQ(unhandled[0].selector, "mouseDown:");
  EXPECT_EQ(unhandled[0].window, w);
}

// The view that took a down holds the window and itself only while both
// are on screen: ordering the window out, or the view leaving it, ends the
// capture, so they can go, and the release goes where the pointer is.
TEST_F(Events, APressEndsItsCaptureWhenItsWindowOrdersOutOrItsViewLeaves) {
  // Counts all live instances before anything is made, so the check after each round can show that
  // the pressed view and its window were freed.
  const long liveBefore = axo::standin::liveInstanceCountTotal();
  const id other = hostWindow({{200, 150}, {100, 100}});
  view("O", NSRect{{0, 0}, {200, 150}}, false, send<id>(other, sel("contentView")));
  for (const bool orderOut : {true, false}) {
    SCOPED_TRACE(orderOut ? "the window orders out" : "the view leaves it");
    {
      // Autoreleased objects from the dispatches in this block are released when the block ends,
      // before the live count is checked.
      const axo::standin::AutoreleasePoolScope pool;
      const id window = standin::makeHostWindow({{200, 150}, {100, 100}});
      const id v = send<id>(send<id>(eventViewClass(), sel("alloc")), sel("initWithFrame:"), NSRect{{0, 0}, {200, 150}});
      behaviours()[v].name = "V";
      send<void>(send<id>(window, sel("contentView")), sel("addSubview:"), v);
      standin::mouseDown(window, {20, 20});
      standin::mouseDragged(window, {30, 20});
      EXPECT_EQ(takeLog(), (std::vector<std::string>{"V mouseDown: (20, 130) b0 n1", "V mouseDragged: (30, 130) b0 n1"}));
      if (orderOut) send<void>(window, sel("orderOut:"), nil);
      else send<void>(v, sel("removeFromSuperview"));
      send<void>(v, sel("release"));
      send<void>(window, sel("release"));
      // The behaviour entry is erased because the view's address may be reused by a later object.
      behaviours().erase(v);
    }
    // Only the other window, its content view and O remain, so neither the capture nor the
    // dispatch kept the released window or V alive.
    EXPECT_EQ(axo::standin::liveInstanceCountTotal(), liveBefore + 3) << "the other window, its content and O";
    // A drag with no preceding down on the other window goes to O with click count 0, which shows
    // the earlier capture has ended.
    standin::mouseDragged(other, {40, 30});
    standin::mouseUp(other, {40, 30});
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"O mouseDragged: (40, 120) b0 n0", "O mouseUp: (40, 120) b0 n0"}));
  }
}

TEST_F(Events, ClickCountsFollowTheDoubleClickIntervalAndDistance) {
  makeTree();
  struct Case {
    const char* what;
    double waitMs;
    CGPoint at;
    int button;
    long given;
    long expected;
  };
  // Going by these cases, a click 499 ms after the previous one counts on and one 501 ms after
  // starts again; a 2-pixel move in each axis still counts while a 5-pixel one does not; a given
  // count is used as-is and the next click counts on from it.
  const Case cases[] = {
      {"a first click", 0, {20, 70}, 0, 0, 1},
      {"a second one soon after", 200, {22, 72}, 0, 0, 2},
      {"a third", 499, {20, 70}, 0, 0, 3},
      {"too late", 501, {20, 70}, 0, 0, 1},
      {"too far", 100, {25, 70}, 0, 0, 1},
      {"another button starts again", 100, {25, 70}, 1, 0, 1},
      {"a given count", 100, {25, 70}, 0, 5, 5},
      {"counts on from a given one", 100, {25, 70}, 0, 0, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    standin::runFor(k.waitMs);
    // The last argument is the given count from the table; 0 lets the harness compute one.
    standin::click(w, k.at, k.button, 0, k.given);
    const auto lines = takeLog();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" n" + std::to_string(k.expected)), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" n" + std::to_string(k.expected)), std::string::npos) << "the up carries it: " << lines[1];
  }
  // After this, a click 1500 ms after the previous one still counts on, to 7.
  standin::setDoubleClickInterval(2);
  standin::runFor(1500);
  standin::click(w, {25, 70});
  EXPECT_NE(takeLog()[0].find(" n7"), std::string::npos) << "a longer interval set";
}

TEST_F(Events, TheFirstClickInAnInactiveWindowMakesItKeyAndReachesTheViewOnlyWhenItAcceptsFirstMouse) {
  id other = hostWindow({{100, 100}, {500, 100}});
  makeTree();
  // Making the other window key leaves w inactive, so the next press in w is a first click.
  send<void>(other, sel("makeKeyWindow"));
  id observer = send<id>(send<id>(keyObserverClass(), sel("alloc")), sel("init"));
  id center = send<id>(cls("NSNotificationCenter"), sel("defaultCenter"));
  // The observer logs each window that becomes key, so the log shows the activation before F is
  // asked.
  send<void>(center, sel("addObserver:selector:name:object:"), observer, sel("note:"), NSWindowDidBecomeKeyNotification, nil);
  takeLog();

  // With F refusing, the down only makes w key and asks F; the down, the drag and the up all stay
  // away from F.
  behaviours()[f].firstMouse = false;
  standin::mouseDown(w, {20, 70});
  standin::mouseDragged(w, {30, 70});
  standin::mouseUp(w, {30, 70});
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"NSWindowDidBecomeKeyNotification window2", "F acceptsFirstMouse:"}));
  EXPECT_EQ(standin::keyWindow(), w);
  // The wait keeps the next click from counting as a double click of the first.
  standin::runFor(1000);  // no double click
  standin::click(w, {20, 70});
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F mouseDown: (10, 10) b0 n1", "F mouseUp: (10, 10) b0 n1"}))
      << "a key window's click is not asked";

  behaviours()[f].firstMouse = true;
  send<void>(other, sel("makeKeyWindow"));
  takeLog();
  standin::runFor(1000);
  // This time the key notification, the ask and the down arrive in that order, all from the one
  // press.
  standin::mouseDown(w, {20, 70});
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"NSWindowDidBecomeKeyNotification window2", "F acceptsFirstMouse:",
                                                 "F mouseDown: (10, 10) b0 n1"}));
  standin::mouseUp(w, {20, 70});
  // A left click gave the focus to the view that takes it.
  EXPECT_EQ(send<id>(w, sel("firstResponder")), f);
  send<void>(center, sel("removeObserver:"), observer);
  send<void>(observer, sel("release"));
}

TEST_F(Events, TheCurrentEventAndTheAutoreleasePoolLastExactlyAsLongAsTheDispatch) {
  makeTree();
  id seen = nil;
  behaviours()[f].onMouseDown = [&](id, id event) {
    seen = send<id>(NSApp, sel("currentEvent"));
    EXPECT_EQ(seen, event);
    // The tracer is autoreleased inside the handler. Its "tracer gone" line comes after "handler
    // ends" and before mouseDown returns to the test, so the pool is drained at the end of that
    // dispatch.
    send<id>(send<id>(send<id>(tracerClass(), sel("alloc")), sel("init")), sel("autorelease"));
    log().push_back("handler ends");
  };
  // Outside a dispatch there is no current event, before the press as well as after it.
  EXPECT_EQ(send<id>(NSApp, sel("currentEvent")), nil);
  standin::mouseDown(w, {20, 70});
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F mouseDown: (10, 10) b0 n1", "handler ends", "tracer gone"}));
  EXPECT_NE(seen, nil);
  EXPECT_EQ(send<id>(NSApp, sel("currentEvent")), nil) << "after the dispatch";
  standin::mouseUp(w, {20, 70});
}

TEST_F(Events, TrackingAreasSendCrossingsMovesAndCursorUpdatesByTheirOptions) {
  makeTree();
  // V hangs out of F's right edge: only x 110..130, y 120..140 of it shows.
  id v = view("V", NSRect{{100, 60}, {50, 40}}, false, f);
  // The pointer is placed before any area exists, so every area starts from the pointer being
  // outside it.
  standin::mouseMoved(w, {1, 1});
  area(NSRect{{0, 0}, {80, 60}}, 0x1 | 0x2 | 0x40, f, f);    // x 10..90, y 60..120
  area(NSRect{{0, 0}, {50, 40}}, 0x1 | 0x100, u, u);         // assumed inside, the pointer is not
  area(NSRect{{1000, 1000}, {5, 5}}, 0x1 | 0x200, v, v);     // follows V's visible part
  id cursorArea = area(NSRect{{0, 0}, {10, 10}}, 0x4, u, u);  // cursor updates only
  // U holds two areas, its assumed-inside one and the cursor one.
  EXPECT_EQ(send<NSUInteger>(send<id>(u, sel("trackingAreas")), sel("count")), 2u);
  EXPECT_EQ(send<id>(cursorArea, sel("owner")), u);
  EXPECT_EQ(send<NSUInteger>(cursorArea, sel("options")), 0x4u);
  takeLog();

  expectSteps({
      {"the first move ends what was assumed", [&] { standin::mouseMoved(w, {2, 2}); }, {"U mouseExited: (-68, 108)"}},
      {"into F's area", [&] { standin::mouseMoved(w, {20, 70}); },
       {"F mouseEntered: (10, 10)", "F mouseMoved: (10, 10)"}},
      {"moving inside it", [&] { standin::mouseMoved(w, {30, 75}); }, {"F mouseMoved: (20, 15)"}},
      {"on into U's cursor corner and U's assumed area",
       [&] { standin::mouseMoved(w, {75, 105}); },
       {"U mouseEntered: (5, 5)", "U cursorUpdate: (5, 5)", "F mouseMoved: (65, 45)"}},
      {"out of F's area, still in U's", [&] { standin::mouseMoved(w, {95, 105}); }, {"F mouseExited: (85, 45)"}},
      {"into the part of V that shows", [&] { standin::mouseMoved(w, {125, 130}); },
       {"U mouseExited: (55, -20)", "V mouseEntered: (15, 30)"}},
      {"into the part of V that does not", [&] { standin::mouseMoved(w, {135, 130}); }, {"V mouseExited: (25, 30)"}},
      {"a drag that comes back crosses no area that is not enabled during drags", [&] {
         standin::mouseDown(w, {140, 30});
         standin::mouseDragged(w, {20, 70});
         standin::mouseUp(w, {140, 30});
       },
       {}},
  });

  // With the cursor area gone, the move back into U's corner produces no cursorUpdate: line.
  send<void>(u, sel("removeTrackingArea:"), cursorArea);
  EXPECT_EQ(send<NSUInteger>(send<id>(u, sel("trackingAreas")), sel("count")), 1u);
  standin::mouseMoved(w, {75, 105});
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F mouseEntered: (65, 45)", "U mouseEntered: (5, 5)",
                                                 "F mouseMoved: (65, 45)"}))
      << "the cursor area is gone";
}

// While a button is held only an area enabled during drags (0x400) follows
// the pointer; the others hold their state and catch up after the release,
// so a view pressed and dragged out of its area hears the exit after its up.
TEST_F(Events, DuringAPressOnlyAreasEnabledForDragsFollowAndTheRestCatchUpAfterTheRelease) {
  makeTree();
  standin::mouseMoved(w, {1, 1});
  // F's area covers all of F but does not follow the pointer while a button is held.
  area(NSRect{{0, 0}, {120, 80}}, 0x1 | 0x2, f, f);  // all of F
  // U's area also follows during drags, so it alone reports crossings while the button is down.
  area(NSRect{{0, 0}, {50, 40}}, 0x1 | 0x400, u, u);  // all of U, also during drags
  takeLog();

  expectSteps({
      {"the press comes after the entry", [&] { standin::mouseDown(w, {20, 70}); },
       {"F mouseEntered: (10, 10)", "F mouseDown: (10, 10) b0 n1"}},
      {"into U: only its area follows", [&] { standin::mouseDragged(w, {80, 100}); },
       {"U mouseEntered: (10, 10)", "F mouseDragged: (70, 40) b0 n1"}},
      {"out of the window", [&] { standin::mouseDragged(w, {-30, 200}); },
       {"U mouseExited: (-100, -90)", "F mouseDragged: (-40, 140) b0 n1"}},
      {"back into F", [&] { standin::mouseDragged(w, {20, 70}); }, {"F mouseDragged: (10, 10) b0 n1"}},
      {"the release outside F, then its exit", [&] { standin::mouseUp(w, {140, 30}); },
       {"F mouseUp: (130, -30) b0 n1", "F mouseExited: (130, -30)"}},
      {"without a button F follows again", [&] { standin::mouseMoved(w, {20, 70}); },
       {"F mouseEntered: (10, 10)", "F mouseMoved: (10, 10)"}},
  });
}

TEST_F(Events, UpdateTrackingAreasFollowsEnteringAWindowAndGeometryChangesOfTheViewOrAnAncestor) {
  makeTree();
  // Not yet in any window, so the frame change below produces no update call.
  id loose = send<id>(send<id>(eventViewClass(), sel("alloc")), sel("initWithFrame:"), NSRect{{0, 0}, {20, 20}});
  behaviours()[loose].name = "L";
  behaviours()[loose].logUpdates = true;
  id inner = view("I", NSRect{{1, 1}, {5, 5}}, false, loose);
  behaviours()[inner].logUpdates = true;
  behaviours()[f].logUpdates = true;
  behaviours()[u].logUpdates = true;
  expectSteps({
      {"outside a window nothing", [&] { send<void>(loose, sel("setFrame:"), NSRect{{0, 0}, {30, 30}}); }, {}},
      {"entering one, the whole subtree", [&] { send<void>(f, sel("addSubview:"), loose); },
       {"L updateTrackingAreas", "I updateTrackingAreas"}},
      {"its own frame", [&] { send<void>(u, sel("setFrame:"), NSRect{{61, 10}, {50, 40}}); },
       {"U updateTrackingAreas"}},
      {"an ancestor's frame, once per view, also through autoresizing",
       [&] {
         // This mask makes U resize when F does, so F's frame change below reaches U as well.
         send<void>(u, sel("setAutoresizingMask:"), NSUInteger(2));
         send<void>(f, sel("setFrame:"), NSRect{{10, 10}, {140, 80}});
       },
       {"F updateTrackingAreas", "U updateTrackingAreas", "L updateTrackingAreas", "I updateTrackingAreas"}},
      {"no change, no call", [&] { send<void>(f, sel("setFrame:"), NSRect{{10, 10}, {140, 80}}); }, {}},
  });
  // F retained loose when it was added, so giving up the creation reference here leaves it in
  // place.
  send<void>(loose, sel("release"));
}

TEST_F(Events, TheKeyViewLoopSkipsViewsThatCannotTakeTheFocusBothWays) {
  makeTree();
  id content = send<id>(w, sel("contentView"));
  id a = view("A", NSRect{{0, 0}, {10, 10}}, false, content);
  id b = view("B", NSRect{{20, 0}, {10, 10}}, false, content);
  id c = view("C", NSRect{{40, 0}, {10, 10}}, false, f);
  id other = hostWindow({{50, 50}, {600, 100}});
  id d = view("D", NSRect{{0, 0}, {10, 10}}, false, send<id>(other, sel("contentView")));
  id e = view("E", NSRect{{60, 0}, {10, 10}}, false, content);
  behaviours()[b].keyView = false;
  // Hiding F hides its subview C, so C is skipped without refusing itself.
  send<void>(f, sel("setHidden:"), BOOL(YES));  // C's superview
  // a → b → c → d → e → a. D sits in another window, which also puts it out of the running.
  const id loop[] = {a, b, c, d, e, a};
  for (size_t i = 0; i + 1 < std::size(loop); ++i) send<void>(loop[i], sel("setNextKeyView:"), loop[i + 1]);
  // setNextKeyView: also sets the back link, so previousKeyView follows the loop backwards.
  EXPECT_EQ(send<id>(e, sel("previousKeyView")), d);
  EXPECT_EQ(send<id>(a, sel("previousKeyView")), e);

  struct Case {
    const char* what;
    id from;
    bool forward;
    id expected;
  };
  const Case cases[] = {
      {"forward past a refusal, a hidden view and another window's view", a, true, e},
      {"forward round the loop", e, true, a},
      {"back", a, false, e},
      {"back past the same three", e, false, a},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    send<void>(w, sel(k.forward ? "selectKeyViewFollowingView:" : "selectKeyViewPrecedingView:"), k.from);
    EXPECT_EQ(nameOf(send<id>(w, sel("firstResponder"))), nameOf(k.expected));
  }

  // A loop with nothing to take the focus leaves it where it is.
  behaviours()[a].keyView = false;
  behaviours()[e].keyView = false;
  send<void>(w, sel("selectKeyViewFollowingView:"), a);
  EXPECT_EQ(send<id>(w, sel("firstResponder")), a);

  // A view that goes away is taken out of the loop.
  id gone = send<id>(send<id>(eventViewClass(), sel("alloc")), sel("initWithFrame:"), NSRect{});
  send<void>(gone, sel("setNextKeyView:"), a);
  send<void>(e, sel("setNextKeyView:"), gone);
  // Releasing gone frees it; the links that pointed to it are cleared in both directions, while
  // D's link to E stays.
  send<void>(gone, sel("release"));
  EXPECT_EQ(send<id>(e, sel("nextKeyView")), nil);
  EXPECT_EQ(send<id>(a, sel("previousKeyView")), nil);
  EXPECT_EQ(send<id>(d, sel("nextKeyView")), e);
}

// The fixed string the tooltip window's content view returns as its stringValue, which
// visibleWindows reports as the window's text.
id tipText(id, SEL) { return send<id>(cls("NSString"), sel("stringWithUTF8String:"), "Cutoff 1.2 kHz"); }

TEST(HarnessQueries, WhatAUserWouldSeeOfWindowsViewsAndTheFocus) {
  AxoTest::StandinScope scope;
  standin::HostWindowOptions options;
  options.size = {200, 150};
  options.flippedContent = true;
  // Host window with a flipped content view, as the dump's first line shows.
  id host = scope.hostWindow(options);
  id content = send<id>(host, sel("contentView"));
  EXPECT_TRUE(send<BOOL>(content, sel("isFlipped")));
  EXPECT_EQ(standin::screenSize().width, 1920);

  Class tipClass = objc_allocateClassPair(cls("NSView"), "AxoQueryTipView", 0);
  class_addMethod(tipClass, sel("stringValue"), reinterpret_cast<IMP>(&tipText), "@@:");
  objc_registerClassPair(tipClass);
  id tip = send<id>(send<id>(cls("NSWindow"), sel("alloc")), sel("initWithContentRect:styleMask:backing:defer:"),
                    NSRect{{0, 0}, {10, 10}}, NSUInteger(0), NSUInteger(2), BOOL(NO));
  id field = send<id>(send<id>(tipClass, sel("alloc")), sel("initWithFrame:"), NSRect{{0, 0}, {10, 10}});
  send<void>(tip, sel("setContentView:"), field);
  send<void>(field, sel("release"));
  // The floating level is higher than the host's, so the tip is listed after the host even though
  // the host is ordered front later.
  send<void>(tip, sel("setLevel:"), NSInteger(CGWindowLevelForKey(kCGFloatingWindowLevelKey)));
  send<void>(tip, sel("setAlphaValue:"), CGFloat(0.95));
  send<void>(tip, sel("setOpaque:"), BOOL(NO));
  send<void>(tip, sel("setFrame:display:"), NSRect{{300, 700}, {90, 18}}, BOOL(NO));
  send<void>(tip, sel("orderFront:"), nil);
  // orderFront: moves the host to the front of its own level only; it stays below the tip.
  send<void>(host, sel("orderFront:"), nil);  // in front of its level only

  auto windows = standin::visibleWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].window, host);
  EXPECT_TRUE(windows[0].key);
  EXPECT_FALSE(windows[0].hasText);
  // Frames are in screen coordinates from the bottom: a window 150 high whose top is 100 below the
  // top of a 1080-high screen has origin y 830.
  EXPECT_EQ(windows[0].frame.origin.y, 1080 - 100 - 150);
  EXPECT_EQ(windows[1].window, tip) << "the tooltip's level is above";
  EXPECT_EQ(windows[1].text, "Cutoff 1.2 kHz");
  EXPECT_DOUBLE_EQ(windows[1].alpha, 0.95);
  EXPECT_FALSE(windows[1].opaque);
  EXPECT_EQ(windows[1].frame.size.width, 90);
  send<void>(tip, sel("orderOut:"), nil);
  EXPECT_EQ(standin::visibleWindows().size(), 1u);
  send<void>(tip, sel("release"));

  id a = send<id>(send<id>(cls("NSView"), sel("alloc")), sel("initWithFrame:"), NSRect{{10, 20}, {100, 50}});
  send<void>(content, sel("addSubview:"), a);
  send<void>(a, sel("release"));
  id b = send<id>(send<id>(cls("NSView"), sel("alloc")), sel("initWithFrame:"), NSRect{{1, 2}, {3.5, 4}});
  send<void>(a, sel("addSubview:"), b);
  send<void>(b, sel("release"));
  send<void>(b, sel("setHidden:"), BOOL(YES));
  // With no view holding the focus, the window itself is reported as the focused responder.
  EXPECT_EQ(standin::focusedResponder(), host) << "no view has the focus";
  send<BOOL>(host, sel("makeFirstResponder:"), a);
  // Each line gives the class, the frame and any of the flags "flipped", "first responder" and
  // "hidden", indented two spaces per level.
  EXPECT_EQ(standin::viewTreeDump(host), "AxoHostFlippedView (0, 0, 200, 150) flipped\n"
                                         "  NSView (10, 20, 100, 50) first responder\n"
                                         "    NSView (1, 2, 3.5, 4) hidden\n");
  EXPECT_EQ(standin::focusedResponder(), a);
  send<void>(host, sel("orderOut:"), nil);
  // Once its window is ordered out nothing is reported as focused.
  EXPECT_EQ(standin::focusedResponder(), nil);

  // hostView makes another host window, which becomes the key window.
  id extra = scope.hostView();
  EXPECT_EQ(standin::keyWindow(), send<id>(extra, sel("window"))) << "a second host window in one line";
}

// Sends a selector no class implements, so the message raises inside the handler.
void raisingMouseDown(id self, SEL, id) { send<void>(self, sel("noSuchSelectorAnywhere")); }

TEST(EventsDeathTest, ARaiseEscapingAHandlerIsAFaultAtTheDispatch) {
  // The raise must not unwind past the dispatch; the process is expected to stop with a message
  // naming the event and the selector.
  EXPECT_DEATH(
      {
        AxoTest::StandinScope scope;
        Class c = objc_allocateClassPair(cls("NSView"), "AxoRaisingEventView", 0);
        class_addMethod(c, sel("mouseDown:"), reinterpret_cast<IMP>(&raisingMouseDown), "v@:@");
        objc_registerClassPair(c);
        id w = standin::makeHostWindow();
        id v = send<id>(send<id>(c, sel("alloc")), sel("initWithFrame:"), NSRect{{0, 0}, {50, 50}});
        send<void>(send<id>(w, sel("contentView")), sel("addSubview:"), v);
        standin::mouseDown(w, {10, 290});
      },
      "event dispatch: a raise escaped the handler of a mouse down: .*noSuchSelectorAnywhere");
}

// What a polling loop in mouseDown: saw: the pointer in view coordinates at
// each change, then how it ended.
void pollUntilRelease(id self, id) {
  id window = send<id>(self, sel("window"));
  std::string seen;
  NSPoint last{-1, -1};
  // Bit 0 of GetCurrentButtonState is the primary button; the loop runs while the timeline holds
  // it down.
  while (GetCurrentButtonState() & 1) {
    const NSPoint p =
        send<NSPoint>(self, sel("convertPoint:fromView:"), send<NSPoint>(window, sel("mouseLocationOutsideOfEventStream")), nil);
    if (p.x != last.x || p.y != last.y) seen += " (" + num(p.x) + ", " + num(p.y) + ")";
    last = p;
    // Each 5 ms pump lets the timeline move the pointer and set the button state, while the drag
    // and up events wait in the queue until mouseDown: returns.
    RunCurrentEventLoop(0.005);
  }
  log().push_back("loop saw" + seen);
}

TEST_F(Events, APollingLoopInsideMouseDownSeesTheScriptAndTheQueuedEventsFollowInOrder) {
  makeTree();
  behaviours()[f].onMouseDown = &pollUntilRelease;
  // From the window's top left to the screen: x + 100, 1080 - 100 - y.
  auto screen = [](double x, double y) { return CGPoint{100 + x, 980 - y}; };
  standin::InputTimeline script;
  script.atMilliseconds(10).press(standin::kButtonLeft, screen(20, 70));
  script.atMilliseconds(30).moveTo(screen(40, 80));
  script.atMilliseconds(50).moveTo(screen(60, 90));
  script.atMilliseconds(70).release(standin::kButtonLeft);
  standin::loadInputTimeline(std::move(script));
  // In the expected lines the loop saw all three positions before any queued event, then the two
  // drags and the up arrive in order after mouseDown: returned.
  standin::runFor(200);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F mouseDown: (10, 10) b0 n1", "loop saw (10, 10) (30, 20) (50, 30)",
                                                 "F mouseDragged: (30, 20) b0 n1", "F mouseDragged: (50, 30) b0 n1",
                                                 "F mouseUp: (50, 30) b0 n1"}));

  // Outside a dispatch each step is delivered as its event at its time.
  behaviours()[f].onMouseDown = nullptr;
  standin::runFor(1000);  // no double click
  standin::InputTimeline plain;
  plain.atMilliseconds(10).press(standin::kButtonLeft, screen(20, 70));
  plain.atMilliseconds(20).moveTo(screen(25, 75));
  plain.atMilliseconds(30).release(standin::kButtonLeft);
  standin::loadInputTimeline(std::move(plain));
  // At 15 ms only the press at 10 ms has happened; the move and the release come in the next run.
  standin::runFor(15);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F mouseDown: (10, 10) b0 n1"}));
  standin::runFor(100);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F mouseDragged: (15, 15) b0 n1", "F mouseUp: (15, 15) b0 n1"}));
}

int& drawCount() {
  static int count = 0;
  return count;
}
// Counts draws and paints nothing; only the number of passes matters here.
void countingDrawRect(id, SEL, NSRect) { ++drawCount(); }

// A loop that asks for a redraw at each pass, as a knob being turned does.
void pollAndInvalidate(id self, id) {
  // Invalidates on every pump until the button is released, then logs how many draws happened
  // meanwhile.
  while (GetCurrentButtonState() & 1) {
    send<void>(self, sel("setNeedsDisplay:"), BOOL(YES));
    RunCurrentEventLoop(0.01);
  }
  log().push_back("loop drew " + std::to_string(drawCount()));
}

TEST_F(Events, TheDisplayCanRunAtEveryPumpSoADragShowsWhileItLasts) {
  makeTree();
  // Built once even if the test runs again. It subclasses the event view so that mouseDown: still
  // logs and runs the handler.
  static Class counting = [] {
    Class c = objc_allocateClassPair(eventViewClass(), "AxoCountingEventView", 0);
    class_addMethod(c, sel("drawRect:"), reinterpret_cast<IMP>(&countingDrawRect), "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    objc_registerClassPair(c);
    return c;
  }();
  // From the window's top left x 140..190, y 10..50.
  id p = send<id>(send<id>(counting, sel("alloc")), sel("initWithFrame:"), NSRect{{140, 100}, {50, 40}});
  behaviours()[p].name = "P";
  behaviours()[p].onMouseDown = &pollAndInvalidate;
  send<void>(send<id>(w, sel("contentView")), sel("addSubview:"), p);
  send<void>(p, sel("release"));
  for (bool atPump : {false, true}) {
    SCOPED_TRACE(atPump ? "at every pump" : "only when asked");
    standin::setDisplayAtEveryPump(atPump);
    // Displays first so draws left from building the window are not counted in this round.
    standin::displayWindow(w);
    drawCount() = 0;
    standin::InputTimeline script;
    // The press at screen (250, 960) is window (150, 20), inside P; the release follows 50 ms
    // later.
    script.press(standin::kButtonLeft, CGPoint{250, 960}).atMilliseconds(50).release(standin::kButtonLeft);
    standin::loadInputTimeline(std::move(script));
    standin::runFor(100);
    const auto lines = takeLog();
    // The three lines are P's down, the loop's count and P's up.
    ASSERT_EQ(lines.size(), 3u);
    if (atPump) {
      // With display at every pump, redraws happen while the loop is still running; without it,
      // none happen until the handler returns.
      EXPECT_NE(lines[1], "loop drew 0");
    } else {
      EXPECT_EQ(lines[1], "loop drew 0");
    }
    // Keeps the next round's press from counting as a double click.
    standin::runFor(1000);
  }
}

TEST_F(Events, TheWatchdogEndsAPollingLoopThatIsNeverReleased) {
  makeTree();
  behaviours()[f].onMouseDown = &pollUntilRelease;
  // A budget of 500 before the watchdog steps in; the loop below would otherwise never end.
  standin::setWatchdogBudget({500, 0});
  standin::InputTimeline script;
  // The button stays down after the script ends, so only the watchdog can stop the polling loop.
  script.press(standin::kButtonLeft, CGPoint{120, 910}).keepButtonsAtEnd();
  standin::loadInputTimeline(std::move(script));
  standin::runFor(1);
  const auto lines = takeLog();
  ASSERT_EQ(lines.size(), 2u);
  // The pointer never moved, so the loop saw the one point where the press landed.
  EXPECT_EQ(lines[1], "loop saw (10, 10)");
  EXPECT_EQ(standin::takeWatchdogRecords().size(), 1u);
}

TEST_F(Events, KeyEquivalentsComeFirstAndKeysNobodyTakesGoUpTheChainToTheWindowsRecord) {
  makeTree();
  id e = view("E", NSRect{{140, 10}, {40, 40}}, false, send<id>(w, sel("contentView")));
  // U becomes first responder, so plain keys go to it.
  ASSERT_TRUE(send<BOOL>(w, sel("makeFirstResponder:"), u));
  struct Step {
    const char* what;
    standin::KeyPress press;
    bool eTakes;
    std::vector<std::string> expected;
  };
  // Command, control and option each ask F and then E for a key equivalent before the key down;
  // when E takes it the key down is not sent, though the key up still is. Shift alone skips the
  // asking.
  const Step steps[] = {
      {"a plain key to the first responder", {"a", "", 0, 0}, false, {"U keyDown: a k0", "U keyUp: a k0"}},
      {"a command key nobody takes arrives as keyDown:",
       {"s", "", 1, cmdKey},
       false,
       {"F performKeyEquivalent: s k1 cmd", "E performKeyEquivalent: s k1 cmd", "U keyDown: s k1 cmd",
        "U keyUp: s k1 cmd"}},
      {"a key equivalent taken is not sent again",
       {"s", "", 1, cmdKey},
       true,
       {"F performKeyEquivalent: s k1 cmd", "E performKeyEquivalent: s k1 cmd", "U keyUp: s k1 cmd"}},
      {"control also asks for key equivalents",
       {"d", "", 2, controlKey},
       false,
       {"F performKeyEquivalent: d k2", "E performKeyEquivalent: d k2", "U keyDown: d k2", "U keyUp: d k2"}},
      {"and option",
       {"f", "", 3, optionKey},
       true,
       {"F performKeyEquivalent: f k3", "E performKeyEquivalent: f k3", "U keyUp: f k3"}},
      {"shift alone does not", {"G", "", 5, shiftKey}, true, {"U keyDown: G k5 shift", "U keyUp: G k5 shift"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    behaviours()[e].keyEquivalent = step.eTakes;
    standin::key(step.press);
    EXPECT_EQ(takeLog(), step.expected);
  }

  // Each character is pressed and released in turn; "H" carries shift while it is down, and
  // afterwards no modifier is left held.
  standin::type("Hi!");
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"U keyDown: H k4 shift", "U keyUp: H k4 shift", "U keyDown: i k34",
                                                 "U keyUp: i k34", "U keyDown: ! k0", "U keyUp: ! k0"}));
  EXPECT_EQ(standin::inputState().modifiers, 0u);

  // U hands "x" to AppKit's default: up through F, which takes it the same
  // way, and the content view to the window, where it is recorded.
  standin::keyDown({"x", "", 7, 0});
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"U keyDown: x k7", "F keyDown: x k7"}));
  auto unhandled = standin::takeUnhandledEvents();
  ASSERT_EQ(unhandled.size(), 1u);
  EXPECT_EQ(unhandled[0].selector, "keyDown:");
  EXPECT_EQ(unhandled[0].type, NSKeyDown);
  EXPECT_EQ(unhandled[0].window, w);

  // With no key window, keys go nowhere.
  send<void>(w, sel("orderOut:"), nil);
  standin::key({"a", "", 0, 0});
  EXPECT_TRUE(takeLog().empty());
}

}  // namespace
