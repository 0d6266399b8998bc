// Views and windows as run-time subclasses meet them: geometry through mixed
// flipped and unflipped ancestors, autoresizing, hit testing, the tree and
// invalidation, the responder chain and the fixed first-responder order, and
// the key window.
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;

namespace {


// What each recording view answers and is called.
struct Answers {
  // The name that nameOf reports for the object. flipped is what isFlipped returns. become and
  // resign are what becomeFirstResponder and resignFirstResponder answer; both default to
  // accepting, so a view takes and gives up the focus unless a test says otherwise.
  std::string name;
  bool flipped = false;
  bool become = true;
  bool resign = true;
};
// Per-object answers keyed by the object pointer, shared by every recording-view method and by
// tests that change an answer mid-test. The recording methods read it with operator[], so an
// unregistered object gets a default entry: not flipped, accepting both. TearDown clears it.
std::map<id, Answers>& answers() {
  static std::map<id, Answers> all;
  return all;
}
// Ordered log of recorded calls and notifications. SetUp clears it, and tests clear it again just
// before the step they compare, so setup calls never show.
std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

// A registered name wins, then nil reads "nil", and anything else reads as its class name. That is
// how a plain content view shows up as "NSView" in the hit-test cases.
std::string nameOf(id object) {
  auto it = answers().find(object);
  if (it != answers().end()) return it->second.name;
  if (object == nil) return "nil";
  return class_getName(object_getClass(object));
}

// The first responder as the window answers it, during a call.
std::string responderNow(id self) {
  // Reports the window itself as "window", so a log line such as "W become (first window)" shows
  // that the window had already replaced the old responder when W was asked.
  id window = send<id>(self, sel("window"));
  id responder = send<id>(window, sel("firstResponder"));
  return responder == window ? "window" : nameOf(responder);
}

BOOL recIsFlipped(id self, SEL) { return answers()[self].flipped ? YES : NO; }
// Every recording view accepts the focus, so makeFirstResponder: outcomes depend only on the
// become and resign answers.
BOOL recAccepts(id, SEL) { return YES; }
// Logs before answering, so the log shows the call even when the answer is a refusal.
BOOL recBecome(id self, SEL) {
  calls().push_back(nameOf(self) + " become (first " + responderNow(self) + ")");
  return answers()[self].become ? YES : NO;
}
BOOL recResign(id self, SEL) {
  calls().push_back(nameOf(self) + " resign (first " + responderNow(self) + ")");
  return answers()[self].resign ? YES : NO;
}
// Asks for the window after the move, so the log shows whether the view arrived in a window or
// left one.
void recDidMove(id self, SEL) {
  calls().push_back(nameOf(self) + " moved to " + (send<id>(self, sel("window")) != nil ? "window" : "nil"));
}
// Handles the click itself instead of passing it on, which lets the responder-chain test see an
// event stop at the first view that implements mouseDown:.
void recMouseDown(id self, SEL, id) { calls().push_back(nameOf(self) + " mouseDown"); }

// A run-time subclass, as the platform layers build theirs.
Class recordingViewClass() {
  // Built once, on first use, through a function-local static, because a class name can be
  // registered only once per process. The methods are added between allocating and registering the
  // pair. "c@:" encodes a BOOL result with self and _cmd; "v@:@" encodes a void method taking one
  // object.
  static Class made = [] {
    Class c = objc_allocateClassPair(cls("NSView"), "AxoRecordingView", 0);
    class_addMethod(c, sel("isFlipped"), reinterpret_cast<IMP>(&recIsFlipped), "c@:");
    class_addMethod(c, sel("acceptsFirstResponder"), reinterpret_cast<IMP>(&recAccepts), "c@:");
    class_addMethod(c, sel("becomeFirstResponder"), reinterpret_cast<IMP>(&recBecome), "c@:");
    class_addMethod(c, sel("resignFirstResponder"), reinterpret_cast<IMP>(&recResign), "c@:");
    class_addMethod(c, sel("viewDidMoveToWindow"), reinterpret_cast<IMP>(&recDidMove), "v@:");
    class_addMethod(c, sel("mouseDown:"), reinterpret_cast<IMP>(&recMouseDown), "v@:@");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}

// Logs the notification's name followed by its object's name, for example
// "NSWindowDidBecomeKeyNotification first".
void recordNotification(id, SEL, id notification) {
  std::string name = send<const char*>(send<id>(notification, sel("name")), sel("UTF8String"));
  calls().push_back(name + " " + nameOf(send<id>(notification, sel("object"))));
}

// An NSObject subclass whose only method is note:, the selector the key-window test registers with
// the notification center.
Class observerClass() {
  static Class made = [] {
    Class c = objc_allocateClassPair(cls("NSObject"), "AxoWindowObserver", 0);
    class_addMethod(c, sel("note:"), reinterpret_cast<IMP>(&recordNotification), "v@:@");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}

// Text for failure messages. A rectangle prints as its origin followed by its width and height as
// a second pair.
std::string str(NSPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }
std::string str(NSRect r) { return str(r.origin) + " " + str(NSPoint{r.size.width, r.size.height}); }

class Views : public ::testing::Test {
 protected:
  void SetUp() override { calls().clear(); }
  // Releases every window the test made. Drops all answers so no entry keyed by a freed object's
  // address can misname a later object. Drains the record of unhandled events so none carries into
  // the next test.
  void TearDown() override {
    for (id w : windowsMade) send<void>(w, sel("release"));
    answers().clear();
    axo::standin::takeUnhandledEvents();
  }

  // A window whose top is 100 points below the top of the first screen.
  id window(NSRect content = NSRect{{50, 1080 - 100 - 300}, {400, 300}}) {
    // With a first screen 1080 points high, the default content rectangle runs from y 680 to 980,
    // which is 100 below the top. The screen checks rely on its origin (50, 680).
    id w = send<id>(send<id>(cls("NSWindow"), sel("alloc")), sel("initWithContentRect:styleMask:backing:defer:"), content,
                    NSUInteger(0), NSUInteger(2), BOOL(NO));
    // Kept so TearDown releases the window; tests never release their windows themselves.
    windowsMade.push_back(w);
    return w;
  }
  // A recording view, autoreleased, added to the parent when one is given.
  id view(const char* name, NSRect frame, bool flipped, id parent = nil) {
    // The name is registered before addSubview:, so anything the view logs while being added
    // already carries it. autorelease balances the alloc, leaving the parent's hold to keep the
    // view alive.
    id v = send<id>(send<id>(recordingViewClass(), sel("alloc")), sel("initWithFrame:"), frame);
    answers()[v] = Answers{name, flipped};
    if (parent != nil) send<void>(parent, sel("addSubview:"), v);
    return send<id>(v, sel("autorelease"));
  }
  // An NSView with none of the recording methods: it logs nothing, names itself "NSView", and
  // passes events it does not implement up the chain.
  id plainView(NSRect frame, id parent) {
    id v = send<id>(send<id>(cls("NSView"), sel("alloc")), sel("initWithFrame:"), frame);
    send<void>(parent, sel("addSubview:"), v);
    return send<id>(v, sel("autorelease"));
  }

  AxoTest::StandinScope world;
  std::vector<id> windowsMade;
};

TEST_F(Views, PointsAndRectanglesConvertThroughMixedFlippedAncestorsTheWindowAndTheScreen) {
  id w = window();
  id content = send<id>(w, sel("contentView"));
  // A is flipped inside the unflipped content view, B is unflipped inside A, and C is flipped
  // inside B, so converting from C to the window crosses both kinds of flip.
  id a = view("A", NSRect{{20, 30}, {200, 150}}, true, content);
  id b = view("B", NSRect{{10, 20}, {100, 50}}, false, a);
  id c = view("C", NSRect{{5, 5}, {40, 30}}, true, b);

  struct Case {
    const char* what;
    id from;  // nil: base coordinates
    id to;
    NSPoint point;
    NSPoint expected;
  };
  // Worked first case. C's (0, 0) is its top left, which is (5, 35) in unflipped B. B's bottom
  // lies 70 down from A's top, so that point is (15, 35) in flipped A. A's top sits at y 180 in
  // the base, giving (20 + 15, 180 - 35) = (35, 145).
  const Case points[] = {
      {"C's top left to base", c, nil, {0, 0}, {35, 145}},
      {"C's bottom right to base", c, nil, {40, 30}, {75, 115}},
      {"base to C", nil, c, {35, 145}, {0, 0}},
      {"C to A", c, a, {0, 0}, {15, 35}},
      {"A to C", a, c, {15, 35}, {0, 0}},
      {"B's origin to the content view", b, content, {0, 0}, {30, 110}},
      {"the content view is the base", content, nil, {7, 9}, {7, 9}},
      {"A's top left to base", a, nil, {0, 0}, {20, 180}},
  };
  for (const Case& k : points) {
    SCOPED_TRACE(k.what);
    // A nil source means the point is already in base coordinates, so the case asks the
    // destination to convert from nil instead.
    const NSPoint to = k.from != nil ? send<NSPoint>(k.from, sel("convertPoint:toView:"), k.point, k.to)
                                     : send<NSPoint>(k.to, sel("convertPoint:fromView:"), k.point, nil);
    EXPECT_TRUE(same(to, k.expected)) << str(to);
    // When both views are given, fromView: on the destination must give the same answer as toView:
    // on the source.
    if (k.from != nil && k.to != nil) {
      const NSPoint back = send<NSPoint>(k.to, sel("convertPoint:fromView:"), k.point, k.from);
      EXPECT_TRUE(same(back, k.expected)) << "the fromView: form " << str(back);
    }
  }

  struct RectCase {
    const char* what;
    id from;
    id to;
    NSRect rect;
    NSRect expected;
  };
  // A rectangle's origin is its minimum corner in the destination's own orientation. C's bounds
  // span y 35 to 65 from A's top, so the origin in flipped A is (15, 35). In the unflipped base it
  // is the bottom corner, (35, 115).
  const RectCase rects[] = {
      {"C's bounds to base", c, nil, {{0, 0}, {40, 30}}, {{35, 115}, {40, 30}}},
      {"C's bounds to A", c, a, {{0, 0}, {40, 30}}, {{15, 35}, {40, 30}}},
      {"a flipped view's top strip to base", a, nil, {{0, 0}, {200, 10}}, {{20, 170}, {200, 10}}},
      {"base to B", nil, b, {{30, 110}, {10, 5}}, {{0, 0}, {10, 5}}},
  };
  for (const RectCase& k : rects) {
    SCOPED_TRACE(k.what);
    const NSRect to = k.from != nil ? send<NSRect>(k.from, sel("convertRect:toView:"), k.rect, k.to)
                                    : send<NSRect>(k.to, sel("convertRect:fromView:"), k.rect, nil);
    EXPECT_TRUE(same(to, k.expected)) << str(to);
  }

  // The screen: y up from the bottom of the first screen.
  EXPECT_TRUE(same(send<NSPoint>(w, sel("convertBaseToScreen:"), NSPoint{35, 145}), NSPoint{85, 825}));
  // Screen and base differ by the content rectangle's origin (50, 680), so base (35, 145) is
  // screen (85, 825) in both directions. A pointer placed at that screen point must read as that
  // base point.
  EXPECT_TRUE(same(send<NSPoint>(w, sel("convertScreenToBase:"), NSPoint{85, 825}), NSPoint{35, 145}));
  axo::standin::setPointer(CGPoint{85, 825});
  EXPECT_TRUE(same(send<NSPoint>(w, sel("mouseLocationOutsideOfEventStream")), NSPoint{35, 145}));

  // isFlipped is asked at every conversion, never remembered.
  answers()[a].flipped = false;
  // The answer changes after all the conversions above. With A unflipped, its (0, 0) is its bottom
  // left, at (20, 30) in the base, which shows the flip is asked anew.
  EXPECT_TRUE(same(send<NSPoint>(a, sel("convertPoint:toView:"), NSPoint{0, 0}, nil), NSPoint{20, 30}));
}

TEST_F(Views, SubviewsFollowTheirSuperviewsSizeByEachAutoresizingBit) {
  struct Case {
    NSUInteger mask;
    NSRect expected;  // after the superview grows from 100 x 100 to 160 x 130
  };
  // The superview grows by 60 in width and 30 in height, and each flexible part in the mask takes
  // an equal share. With 1 | 2 | 4 each part gets 20, moving x from 10 to 30 and width from 30 to
  // 50. Growth given only to the right or top margin leaves the frame unchanged.
  const Case cases[] = {
      {0, {{10, 20}, {30, 40}}},
      {1, {{70, 20}, {30, 40}}},       // left margin
      {2, {{10, 20}, {90, 40}}},       // width
      {4, {{10, 20}, {30, 40}}},       // right margin
      {8, {{10, 50}, {30, 40}}},       // bottom margin (minimum y)
      {16, {{10, 20}, {30, 70}}},      // height
      {32, {{10, 20}, {30, 40}}},      // top margin
      {1 | 2, {{40, 20}, {60, 40}}},   // shared evenly
      {1 | 2 | 4, {{30, 20}, {50, 40}}},
      {8 | 16, {{10, 35}, {30, 55}}},
      {2 | 16, {{10, 20}, {90, 70}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mask);
    // Each case gets a fresh parent and child, so no earlier mask's resize carries over. The new
    // frame's origin (5, 5) plays no part; only the change in size does.
    id parent = view("parent", NSRect{{0, 0}, {100, 100}}, false);
    id child = view("child", NSRect{{10, 20}, {30, 40}}, false, parent);
    send<void>(child, sel("setAutoresizingMask:"), k.mask);
    send<void>(parent, sel("setFrame:"), NSRect{{5, 5}, {160, 130}});
    EXPECT_TRUE(same(send<NSRect>(child, sel("frame")), k.expected)) << str(send<NSRect>(child, sel("frame")));
  }

  id fixed = view("fixed", NSRect{{0, 0}, {100, 100}}, false);
  id inside = view("inside", NSRect{{10, 20}, {30, 40}}, false, fixed);
  send<void>(inside, sel("setAutoresizingMask:"), NSUInteger(2));
  // With autoresizing turned off on the superview, even a flexible width leaves the child as it
  // was.
  send<void>(fixed, sel("setAutoresizesSubviews:"), BOOL(NO));
  send<void>(fixed, sel("setFrame:"), NSRect{{0, 0}, {160, 130}});
  EXPECT_TRUE(same(send<NSRect>(inside, sel("frame")), NSRect{{10, 20}, {30, 40}})) << "autoresizing off";

  // A window's new frame resizes the content view, and through it the tree.
  id w = window(NSRect{{0, 0}, {200, 100}});
  id content = send<id>(w, sel("contentView"));
  id panel = view("panel", NSRect{{0, 0}, {200, 100}}, true, content);
  send<void>(panel, sel("setAutoresizingMask:"), NSUInteger(2 | 16));
  id knob = view("knob", NSRect{{10, 10}, {20, 20}}, false, panel);
  send<void>(knob, sel("setAutoresizingMask:"), NSUInteger(1));
  // The window grows by 60 by 50, and the content view takes the new size. The panel, with
  // flexible width and height, fills the content view. The knob's flexible left margin moves it
  // from x 10 to 70.
  send<void>(w, sel("setFrame:display:"), NSRect{{0, 0}, {260, 150}}, BOOL(NO));
  EXPECT_TRUE(same(send<NSRect>(content, sel("frame")), NSRect{{0, 0}, {260, 150}}));
  EXPECT_TRUE(same(send<NSRect>(panel, sel("frame")), NSRect{{0, 0}, {260, 150}}));
  EXPECT_TRUE(same(send<NSRect>(knob, sel("frame")), NSRect{{70, 10}, {20, 20}}));
}

TEST_F(Views, HitTestTakesAPointInTheSuperviewsCoordinatesAndSkipsHiddenViews) {
  id w = window(NSRect{{0, 0}, {400, 300}});
  id content = send<id>(w, sel("contentView"));
  // hidden covers B and is in front of it. front is added again after "under front", so it ends up
  // frontmost. Each pair shares a frame, so only order and hiding decide the hit.
  id a = view("A", NSRect{{20, 30}, {200, 150}}, true, content);
  id b = view("B", NSRect{{10, 20}, {100, 50}}, false, a);
  id hidden = view("hidden", NSRect{{10, 20}, {100, 50}}, false, a);
  send<void>(hidden, sel("setHidden:"), BOOL(YES));
  id front = view("front", NSRect{{150, 0}, {50, 50}}, false, a);
  view("under front", NSRect{{150, 0}, {50, 50}}, false, a);
  send<void>(a, sel("addSubview:"), front);  // moved to the front again

  struct Case {
    const char* what;
    id receiver;
    NSPoint point;
    const char* expected;
  };
  // Points are in the receiver's superview's coordinates, and the content view's frame starts at
  // the origin. For (40, 150), A's frame puts the point at (20, 30) in flipped A, which is inside
  // B and under the skipped hidden view. For (190, 175) the point is (170, 5) in A, inside front.
  const Case cases[] = {
      {"inside B, under a hidden view", content, {40, 150}, "B"},
      {"in A outside B", content, {200, 60}, "A"},
      {"in the content view outside A", content, {5, 5}, "NSView"},
      {"outside the window", content, {401, 5}, "nil"},
      {"the front of two overlapping views", content, {190, 175}, "front"},
      {"A's own coordinates are not its superview's", a, {15, 25}, "nil"},
      {"A in its superview's coordinates", a, {40, 150}, "B"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(nameOf(send<id>(k.receiver, sel("hitTest:"), k.point)), k.expected);
  }
  (void)b;
}

TEST_F(Views, TheTreeSetsWindowSuperviewAndResponderChainAndRemovalGivesUpTheFocus) {
  id w = window();
  id content = send<id>(w, sel("contentView"));
  EXPECT_EQ(send<id>(content, sel("window")), w);
  EXPECT_EQ(send<id>(content, sel("nextResponder")), w);
  EXPECT_EQ(send<id>(w, sel("firstResponder")), w);

  // A and B are built outside any window. B has its superview and next responder at once, but no
  // window until A joins the content view.
  id a = view("A", NSRect{{0, 0}, {100, 100}}, false);
  id b = view("B", NSRect{{0, 0}, {50, 50}}, false, a);
  EXPECT_EQ(send<id>(b, sel("window")), nil);
  EXPECT_EQ(send<id>(b, sel("superview")), a);
  EXPECT_EQ(send<id>(b, sel("nextResponder")), a);
  send<void>(content, sel("addSubview:"), a);
  EXPECT_EQ(send<id>(b, sel("window")), w);
  EXPECT_EQ(send<NSUInteger>(send<id>(content, sel("subviews")), sel("count")), 1u);

  ASSERT_TRUE(send<BOOL>(w, sel("makeFirstResponder:"), b));
  // Set after B took the focus, so B refuses only at its removal.
  answers()[b].resign = false;  // cannot keep the focus when it leaves
  calls().clear();
  // The content view's hold is A's only one, so A is retained across the removal and released once
  // it is added back.
  send<void>(a, sel("retain"));
  send<void>(a, sel("removeFromSuperview"));
  // B is asked to resign while still first and loses the focus to the window even though it
  // refuses. The removed view hears of the move before its subview does.
  EXPECT_EQ(calls(), (std::vector<std::string>{"B resign (first B)", "A moved to nil", "B moved to nil"}));
  EXPECT_EQ(send<id>(w, sel("firstResponder")), w);
  EXPECT_EQ(send<id>(a, sel("superview")), nil);
  EXPECT_EQ(send<id>(b, sel("window")), nil);
  EXPECT_EQ(send<id>(a, sel("nextResponder")), nil);

  calls().clear();
  send<void>(content, sel("addSubview:"), a);
  send<void>(a, sel("release"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"A moved to window", "B moved to window"}));

  // An event no responder takes goes up the chain to the record; one a
  // responder implements stops there.
  id event = [] {
    axo::standin::EventFields fields;
    fields.type = NSKeyDown;
    return axo::standin::makeEvent(fields);
  }();
  id leaf = plainView(NSRect{{0, 0}, {10, 10}}, b);
  // Neither the leaf nor the recording views implement keyDown:, so the event passes up the chain
  // past every responder and lands in the record of unhandled events.
  send<void>(leaf, sel("keyDown:"), event);
  const auto unhandled = axo::standin::takeUnhandledEvents();
  ASSERT_EQ(unhandled.size(), 1u);
  EXPECT_EQ(unhandled[0].selector, "keyDown:");
  EXPECT_EQ(unhandled[0].type, NSUInteger(NSKeyDown));
  calls().clear();
  // B implements mouseDown:, so the click stops at B and nothing is recorded as unhandled.
  send<void>(leaf, sel("mouseDown:"), event);
  EXPECT_EQ(calls(), std::vector<std::string>{"B mouseDown"});
  EXPECT_TRUE(axo::standin::takeUnhandledEvents().empty());
  // The test owns the event made above and releases it once both sends are done.
  send<void>(event, sel("release"));

  // Replacing the content view takes the old one out of the window.
  calls().clear();
  // The old content view and its subviews leave the window before the new one arrives. The window
  // then sizes the new one to its 400 x 300 content area, not the 1 x 1 frame it was made with.
  send<void>(w, sel("setContentView:"), view("new content", NSRect{{0, 0}, {1, 1}}, false));
  EXPECT_EQ(calls(), (std::vector<std::string>{"A moved to nil", "B moved to nil", "new content moved to window"}));
  EXPECT_TRUE(same(send<NSRect>(send<id>(w, sel("contentView")), sel("frame")), NSRect{{0, 0}, {400, 300}}));
}

TEST_F(Views, MakeFirstResponderFollowsOneFixedOrder) {
  struct Case {
    const char* what;
    const char* start;  // V, W or nil (the window)
    const char* target;
    bool vResigns, wBecomes;
    bool answer;
    const char* first;
    std::vector<std::string> calls;
  };
  // The order throughout: the current responder resigns while still first. If it agrees, the
  // window becomes first responder before the target is asked, so a refusal by the target leaves
  // the window first. A refused resignation keeps the old responder and the target is never asked.
  // Asking for the current responder again makes no calls and answers YES.
  const Case cases[] = {
      {"from the window", nullptr, "V", true, true, true, "V", {"V become (first window)"}},
      {"from one view to another", "V", "W", true, true, true, "W",
       {"V resign (first V)", "W become (first window)"}},
      {"a refused resignation keeps the focus", "V", "W", false, true, false, "V", {"V resign (first V)"}},
      {"a refused becoming leaves the window", "V", "W", true, false, false, "window",
       {"V resign (first V)", "W become (first window)"}},
      {"nil leaves the window", "V", nullptr, true, true, true, "window", {"V resign (first V)"}},
      {"the same responder again", "V", "V", true, true, true, "V", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets its own window and views, and TearDown releases all the windows together.
    id w = window();
    id content = send<id>(w, sel("contentView"));
    std::map<std::string, id> views{{"V", view("V", NSRect{{0, 0}, {10, 10}}, false, content)},
                                    {"W", view("W", NSRect{{10, 0}, {10, 10}}, false, content)}};
    calls().clear();
    if (k.start != nullptr) {
      ASSERT_TRUE(send<BOOL>(w, sel("makeFirstResponder:"), views[k.start]));
    }
    // Drops the calls made while reaching the start state. The answers are set only after that, so
    // V's own taking of the focus is never refused.
    calls().clear();
    answers()[views["V"]].resign = k.vResigns;
    answers()[views["W"]].become = k.wBecomes;
    // A null target stands for nil, which hands the focus to the window.
    const id target = k.target != nullptr ? views[k.target] : nil;
    EXPECT_EQ(bool(send<BOOL>(w, sel("makeFirstResponder:"), target)), k.answer);
    id first = send<id>(w, sel("firstResponder"));
    EXPECT_EQ(first == w ? std::string("window") : nameOf(first), k.first);
    EXPECT_EQ(calls(), k.calls);
  }
}

TEST_F(Views, OneWindowIsKeyAtATimeWithItsNotifications) {
  id first = window();
  id second = window(NSRect{{0, 0}, {10, 10}});
  // Windows are not recording views; these entries only give nameOf a name for the notifications'
  // objects.
  answers()[first] = Answers{"first"};
  answers()[second] = Answers{"second"};
  id observer = send<id>(send<id>(observerClass(), sel("alloc")), sel("init"));
  id center = send<id>(cls("NSNotificationCenter"), sel("defaultCenter"));
  // A nil object means these notifications are observed from every window.
  for (id name : {NSWindowDidBecomeKeyNotification, NSWindowDidResignKeyNotification}) {
    send<void>(center, sel("addObserver:selector:name:object:"), observer, sel("note:"), name, nil);
  }

  send<void>(first, sel("makeKeyAndOrderFront:"), nil);
  send<void>(second, sel("makeKeyWindow"));
  EXPECT_FALSE(send<BOOL>(first, sel("isKeyWindow")));
  EXPECT_TRUE(send<BOOL>(second, sel("isKeyWindow")));
  EXPECT_EQ(send<id>(NSApp, sel("keyWindow")), second);
  EXPECT_EQ(axo::standin::keyWindow(), second);
  // A second makeKeyWindow on the key window posts nothing. Ordering it out leaves no key window
  // instead of passing the key back to first, which stays visible. The exact list of four
  // notifications checks both.
  send<void>(second, sel("makeKeyWindow"));
  send<void>(second, sel("orderOut:"), nil);
  EXPECT_EQ(axo::standin::keyWindow(), nil);
  EXPECT_TRUE(send<BOOL>(first, sel("isVisible")));
  EXPECT_FALSE(send<BOOL>(second, sel("isVisible")));
  EXPECT_EQ(calls(), (std::vector<std::string>{"NSWindowDidBecomeKeyNotification first",
                                               "NSWindowDidResignKeyNotification first",
                                               "NSWindowDidBecomeKeyNotification second",
                                               "NSWindowDidResignKeyNotification second"}));
  // Removed before release, so the center keeps no reference to a freed observer.
  send<void>(center, sel("removeObserver:"), observer);
  send<void>(observer, sel("release"));
}

TEST_F(Views, InvalidationReachesTheWindowInBaseCoordinatesAndWaitsOutsideOne) {
  id w = window(NSRect{{0, 0}, {400, 300}});
  id content = send<id>(w, sel("contentView"));
  id a = view("A", NSRect{{20, 30}, {200, 150}}, true, content);
  // The window may already hold dirty rectangles, so only those added after this count are
  // checked.
  const size_t before = axo::standin::windowDirtyRects(w).size();
  // In flipped A, (0, 0, 10, 20) is the strip at A's top left. A's top is at base y 180, so the
  // strip covers base y 160 to 180, with origin (20, 160).
  send<void>(a, sel("setNeedsDisplayInRect:"), NSRect{{0, 0}, {10, 20}});
  // Clipped to A's 200 x 150 bounds, this leaves (190, 140, 10, 10), the bottom-right corner of
  // flipped A, which lands at (210, 30) in the base.
  send<void>(a, sel("setNeedsDisplayInRect:"), NSRect{{190, 140}, {50, 50}});  // clipped to A
  auto dirty = axo::standin::windowDirtyRects(w);
  ASSERT_EQ(dirty.size(), before + 2);
  EXPECT_TRUE(same(dirty[before], NSRect{{20, 160}, {10, 20}})) << str(dirty[before]);
  EXPECT_TRUE(same(dirty[before + 1], NSRect{{210, 30}, {10, 10}})) << str(dirty[before + 1]);

  id detached = view("detached", NSRect{{100, 100}, {40, 40}}, false);
  // A view outside any window keeps its invalid rectangle until it joins one, then reports it in
  // base coordinates. At (100, 100) in the content view, (0, 0, 4, 4) becomes (100, 100, 4, 4).
  send<void>(detached, sel("setNeedsDisplayInRect:"), NSRect{{0, 0}, {4, 4}});
  const size_t beforeJoining = axo::standin::windowDirtyRects(w).size();
  send<void>(content, sel("addSubview:"), detached);
  dirty = axo::standin::windowDirtyRects(w);
  // At least one new rectangle: joining may add more, but the kept rectangle is checked as the
  // first one added.
  ASSERT_GE(dirty.size(), beforeJoining + 1);
  EXPECT_TRUE(same(dirty[beforeJoining], NSRect{{100, 100}, {4, 4}})) << "kept until it joined";
  // A nil window reports no dirty rectangles.
  EXPECT_TRUE(axo::standin::windowDirtyRects(nil).empty());
}

}  // namespace
