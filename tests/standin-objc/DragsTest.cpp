// Drags both ways as run-time views meet them: drops from another program
// reach the view that registered their type, with only the messages it
// implements, and a drag a view starts is recorded and ends at once with
// the scripted operation.
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;
namespace standin = axo::standin;

namespace {


// Maps each drop view to the name that starts its log lines. The map is function-local static, so
// it outlives a single test; TearDown clears it so a later object at a reused address is not taken
// for an old view.
std::map<id, std::string>& names() {
  static std::map<id, std::string> all;
  return all;
}
// The operation that draggingEntered: and draggingUpdated: return for each view. dropView starts
// every view at 4; a test sets 0 to make the view refuse, which then brings an exit and no
// perform.
std::map<id, NSUInteger>& answers() {
  static std::map<id, NSUInteger> all;
  return all;
}
// The one log shared by the destination IMPs and, through sourceLog, by the drag source, so lines
// from both sides keep their relative order.
std::vector<std::string>& dragLog() {
  static std::vector<std::string> lines;
  return lines;
}
// Swapping with an empty vector leaves the log empty, so each expectation sees only the lines
// written since the previous take.
std::vector<std::string> takeDragLog() {
  std::vector<std::string> lines;
  lines.swap(dragLog());
  return lines;
}


// The point as the frame views read it: the window's pointer in view
// coordinates; and what the pasteboard offers, text first.
std::string describe(id self, id info) {
  // The pointer is read from the window, not from the dragging info, so the line shows both where
  // the view thinks the pointer is and where the drag says it is.
  id window = send<id>(self, sel("window"));
  // A nil fromView converts from window base coordinates. For dropAt {41, 51} in the 200-high
  // window the base point is (41, 149); R is flipped with its top at base y 190, so the view point
  // is (41 - 10, 190 - 149) = (31, 41).
  const NSPoint p =
      send<NSPoint>(self, sel("convertPoint:fromView:"), send<NSPoint>(window, sel("mouseLocationOutsideOfEventStream")), nil);
  const NSPoint d = send<NSPoint>(info, sel("draggingLocation"));
  id board = send<id>(info, sel("draggingPasteboard"));
  std::string what;
  // Text is tried first, so when a pasteboard holds both text and file names only the text is
  // reported.
  if (id text = send<id>(board, sel("stringForType:"), NSStringPboardType); text != nil) {
    what = send<const char*>(text, sel("UTF8String"));
  } else if (id files = send<id>(board, sel("propertyListForType:"), NSFilenamesPboardType); files != nil) {
    // File names are joined by single spaces. A colour offers neither type, which leaves `what`
    // empty and gives the trailing space in the S lines.
    for (NSUInteger i = 0; i < send<NSUInteger>(files, sel("count")); ++i)
      what += std::string(i ? " " : "") + send<const char*>(send<id>(files, sel("objectAtIndex:"), i), sel("UTF8String"));
  }
  // Line shape: "(view x, view y) base (drag x, drag y) contents".
  return "(" + num(p.x) + ", " + num(p.y) + ") base (" + num(d.x) + ", " + num(d.y) + ") " + what;
}

// Logs the entry and returns the scripted operation; the tests show that a 0 here means no perform
// and an exit message instead.
NSUInteger dropEntered(id self, SEL, id info) {
  dragLog().push_back(names()[self] + " entered " + describe(self, info));
  return answers()[self];
}
// Implemented only by the full class; the sparse class never receives this message, so its drags
// log nothing between entry and drop.
NSUInteger dropUpdated(id self, SEL, id info) {
  dragLog().push_back(names()[self] + " updated " + describe(self, info));
  return answers()[self];
}
void dropExited(id self, SEL, id) { dragLog().push_back(names()[self] + " exited"); }
// Always answers YES, so when dropAt returns false that comes only from the view refusing earlier,
// not from the perform.
BOOL dropPerform(id self, SEL, id info) {
  dragLog().push_back(names()[self] + " perform " + describe(self, info));
  return YES;
}
// Every drop view is flipped, so in-view y grows downward from the view's top edge, as the
// expected lines assume.
BOOL isFlippedYes(id, SEL) { return YES; }

// Every destination message; and one with only entered and perform.
Class dropViewClass(bool sparse) {
  // Each variant is built once and cached in its own static. A second objc_allocateClassPair under
  // the same name would fail, so later calls must reuse the cached class.
  static Class full = nullptr, partial = nullptr;
  Class& made = sparse ? partial : full;
  if (made == nullptr) {
    // Both variants implement entered, perform and isFlipped; only the full one adds updated and
    // exited, which lets the sparse one check that optional messages go only where they are
    // implemented.
    made = objc_allocateClassPair(cls("NSView"), sparse ? "AxoSparseDropView" : "AxoDropView", 0);
    class_addMethod(made, sel("draggingEntered:"), reinterpret_cast<IMP>(&dropEntered), "Q@:@");
    class_addMethod(made, sel("performDragOperation:"), reinterpret_cast<IMP>(&dropPerform), "c@:@");
    class_addMethod(made, sel("isFlipped"), reinterpret_cast<IMP>(&isFlippedYes), "c@:");
    if (!sparse) {
      class_addMethod(made, sel("draggingUpdated:"), reinterpret_cast<IMP>(&dropUpdated), "Q@:@");
      class_addMethod(made, sel("draggingExited:"), reinterpret_cast<IMP>(&dropExited), "v@:@");
    }
    objc_registerClassPair(made);
  }
  return made;
}

// Builds an autoreleased NSMutableArray in list order, in the shape registerForDraggedTypes: and
// declareTypes:owner: take.
id types(std::initializer_list<id> list) {
  id array = send<id>(cls("NSMutableArray"), sel("array"));
  for (id t : list) send<void>(array, sel("addObject:"), t);
  return array;
}

class Drags : public ::testing::Test {
 protected:
  void SetUp() override {
    dragLog().clear();
    // A fresh 300 x 200 host window for each test. The log is cleared first so lines from an
    // earlier test cannot leak in. The later comment puts the window's bottom left at screen y
    // 780, which is 1080 - 100 - 200.
    window = standin::makeHostWindow({{300, 200}, {100, 100}});
  }
  // The window is released before the maps are cleared; the views it holds go with it.
  void TearDown() override {
    send<void>(window, sel("release"));
    names().clear();
    answers().clear();
  }
  // A drop view named for the log, answering 4 until a test changes it. The superview keeps it,
  // and the returned pointer is autoreleased, so the test owns nothing.
  id dropView(const char* name, NSRect frame, bool sparse = false) {
    id v = send<id>(send<id>(dropViewClass(sparse), sel("alloc")), sel("initWithFrame:"), frame);
    names()[v] = name;
    answers()[v] = 4;
    send<void>(send<id>(window, sel("contentView")), sel("addSubview:"), v);
    return send<id>(v, sel("autorelease"));
  }

  AxoTest::StandinScope scope;
  id window = nil;
};

TEST_F(Drags, DropsReachTheRegisteredViewWithTheMessagesItImplements) {
  // R flipped at x 10..110 from the top left, y 10..110, with a plain child;
  // N beside it takes nothing.
  id r = dropView("R", NSRect{{10, 90}, {100, 100}});
  // R accepts both text and file names; N registers nothing, so drags over N reach no destination.
  send<void>(r, sel("registerForDraggedTypes:"), types({NSStringPboardType, NSFilenamesPboardType}));
  // A plain NSView that registers no types: drags over it are looked for up the view tree and land
  // on R.
  id child = send<id>(send<id>(cls("NSView"), sel("alloc")), sel("initWithFrame:"), NSRect{{20, 20}, {30, 30}});
  send<void>(r, sel("addSubview:"), child);
  // addSubview: retains the child, so the creation reference is given up at once.
  send<void>(child, sel("release"));
  id n = dropView("N", NSRect{{150, 90}, {100, 100}});
  (void)n;

  standin::offerDragString("hello");
  // Over N the drag answers 0 and writes no log line, because nothing registered a matching type.
  EXPECT_EQ(standin::dragTo(window, {160, 20}), 0u) << "over a view that registered nothing";
  EXPECT_TRUE(takeDragLog().empty());
  // The first drag over R's area sends entered. (35, 35) from the top left is base (35, 165),
  // which is (25, 25) in flipped R.
  EXPECT_EQ(standin::dragTo(window, {35, 35}), 4u) << "over the child, so to R";
  EXPECT_EQ(standin::dragTo(window, {40, 50}), 4u);
  // A drop at a new point is sent first as an update there and then as the perform, as the
  // expected lines show.
  EXPECT_TRUE(standin::dropAt(window, {41, 51}));
  EXPECT_EQ(takeDragLog(), (std::vector<std::string>{"R entered (25, 25) base (35, 165) hello",
                                                 "R updated (30, 40) base (40, 150) hello",
                                                 "R updated (31, 41) base (41, 149) hello",
                                                 "R perform (31, 41) base (41, 149) hello"}));

  // Three files; text would win over them.
  send<NSInteger>(standin::dragPasteboard(), sel("clearContents"));
  // Offered after clearContents, so the earlier "hello" no longer wins over the file names.
  standin::offerDragFileNames({"/tmp/a.wav", "/tmp/b.wav", "/tmp/c.wav"});
  EXPECT_TRUE(standin::dropAt(window, {20, 20}));
  EXPECT_EQ(takeDragLog(), (std::vector<std::string>{"R entered (10, 10) base (20, 180) /tmp/a.wav /tmp/b.wav /tmp/c.wav",
                                                 "R perform (10, 10) base (20, 180) /tmp/a.wav /tmp/b.wav /tmp/c.wav"}));

  // An answer of 0 gets no perform, and the destination hears it left.
  answers()[r] = 0;
  // With R answering 0 the drop fails and R hears an exit instead of a perform.
  EXPECT_FALSE(standin::dropAt(window, {20, 20}));
  EXPECT_EQ(takeDragLog(), (std::vector<std::string>{
                           "R entered (10, 10) base (20, 180) /tmp/a.wav /tmp/b.wav /tmp/c.wav", "R exited"}));

  // Leaving for a view that takes nothing, and leaving the windows.
  answers()[r] = 4;
  // Moving onto N, which takes nothing, ends R's part with an exit. The dragLeave that follows
  // adds no line, because by then no destination is current.
  standin::dragTo(window, {20, 20});
  standin::dragTo(window, {160, 20});
  standin::dragLeave();
  EXPECT_EQ(takeDragLog(), (std::vector<std::string>{
                           "R entered (10, 10) base (20, 180) /tmp/a.wav /tmp/b.wav /tmp/c.wav", "R exited"}));

  // Unregistered, R gets nothing.
  send<void>(r, sel("unregisterDraggedTypes"));
  // After unregistering, R is no longer a destination, so the drop fails without any message.
  EXPECT_FALSE(standin::dropAt(window, {20, 20}));
  EXPECT_TRUE(takeDragLog().empty());
}

TEST_F(Drags, OptionalDestinationMessagesAreSentOnlyToViewsThatImplementThem) {
  // S uses the sparse class and has no draggingUpdated: or draggingExited:.
  id s = dropView("S", NSRect{{10, 90}, {100, 100}}, true);
  send<void>(s, sel("registerForDraggedTypes:"), types({NSColorPboardType}));
  standin::offerDragColor(0.2, 0.4, 0.6, 1);
  // The dragTo to (30, 30) and the dragLeave write nothing because S lacks those messages. The
  // drop at (40, 40) therefore starts a new entry, which is why "entered" appears twice.
  standin::dragTo(window, {20, 20});
  standin::dragTo(window, {30, 30});
  standin::dragLeave();
  EXPECT_TRUE(standin::dropAt(window, {40, 40}));
  EXPECT_EQ(takeDragLog(), (std::vector<std::string>{"S entered (10, 10) base (20, 180) ",
                                                 "S entered (30, 30) base (40, 160) ",
                                                 "S perform (30, 30) base (40, 160) "}));
  // The colour is read back from the drag pasteboard to show that the offered components are what
  // a destination sees.
  id color = send<id>(cls("NSColor"), sel("colorFromPasteboard:"), standin::dragPasteboard());
  EXPECT_NEAR(send<CGFloat>(color, sel("blueComponent")), 0.6, 1e-9);
}

// Gives the source's lines a name of their own while they land in the same log as the destination
// lines.
std::vector<std::string>& sourceLog() { return dragLog(); }

// Logs where the drag ended, which operation it ended with, and whether an image came with it.
void sourceEnded(id, SEL, id image, NSPoint at, NSUInteger operation) {
  sourceLog().push_back("ended at (" + num(at.x) + ", " + num(at.y) + ") op " + std::to_string(operation) +
                        (image != nil ? " with the image" : ""));
}

// An NSObject subclass that implements only the end-of-drag callback; it needs nothing else to act
// as the drag source.
Class sourceClass() {
  static Class made = [] {
    Class c = objc_allocateClassPair(cls("NSObject"), "AxoDragSource", 0);
    class_addMethod(c, sel("draggedImage:endedAt:operation:"), reinterpret_cast<IMP>(&sourceEnded), "v@:@{CGPoint=dd}Q");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}

// A global because startDrag is a bare IMP with no way to reach test state. The test sets it
// before clicking and releases and clears it at the end.
id dragSource = nil;

// Starts a drag from its mouse-down, as the frame views do.
void startDrag(id self, SEL, id event) {
  // The string goes on the named drag pasteboard; the drag record later reports that pasteboard
  // and its single string item.
  id board = send<id>(cls("NSPasteboard"), sel("pasteboardWithName:"), NSDragPboard);
  send<NSInteger>(board, sel("declareTypes:owner:"), types({NSStringPboardType}), nil);
  send<BOOL>(board, sel("setString:forType:"), send<id>(cls("NSString"), sel("stringWithUTF8String:"), "drag me"),
             NSStringPboardType);
  id image = send<id>(send<id>(send<id>(cls("NSImage"), sel("alloc")), sel("initWithSize:"), NSSize{16, 8}),
                      sel("autorelease"));
  // During the mouse-down dispatch NSApp's current event is the event passed to the handler.
  EXPECT_EQ(send<id>(NSApp, sel("currentEvent")), event);
  // The source's ended line comes before "dragImage returned" in the log, so this call ends the
  // drag before it returns.
  send<void>(self, sel("dragImage:at:offset:event:pasteboard:source:slideBack:"), image, NSPoint{5, 6}, NSSize{0, 0},
             event, board, dragSource, BOOL(YES));
  sourceLog().push_back("dragImage returned");
}

TEST_F(Drags, AStartedDragIsRecordedAndEndsAtOnceWithTheScriptedOperation) {
  // The starter class implements only mouseDown:, which begins the drag.
  Class c = objc_allocateClassPair(cls("NSView"), "AxoDragStarter", 0);
  class_addMethod(c, sel("mouseDown:"), reinterpret_cast<IMP>(&startDrag), "v@:@");
  objc_registerClassPair(c);
  id starter = send<id>(send<id>(c, sel("alloc")), sel("initWithFrame:"), NSRect{{10, 10}, {50, 50}});
  send<void>(send<id>(window, sel("contentView")), sel("addSubview:"), starter);
  send<void>(starter, sel("release"));
  dragSource = send<id>(send<id>(sourceClass(), sel("alloc")), sel("init"));

  // Scripts the end point and operation for the next drag only; the second drag below, unscripted,
  // ends with op 0.
  standin::scriptDragEnd(CGPoint{500, 400}, 16);
  // From the top left (20, 170) is base (20, 30), inside the starter's frame of x 10..60 and y
  // 10..60.
  standin::click(window, {20, 170});
  EXPECT_EQ(takeDragLog(), (std::vector<std::string>{"ended at (500, 400) op 16 with the image", "dragImage returned"}));
  standin::runFor(1000);
  standin::click(window, {20, 170});
  // Unscripted: nothing happened, where the image started on the screen
  // (the window's bottom left is at (100, 780)).
  EXPECT_EQ(takeDragLog(), (std::vector<std::string>{"ended at (115, 796) op 0 with the image", "dragImage returned"}));

  // Taking the records drains them, so the call after the checks returns empty. There is one
  // record for each of the two drags.
  const std::vector<standin::DragRecord> drags = standin::takeDragRecords();
  ASSERT_EQ(drags.size(), 2u);
  const standin::DragRecord& d = drags[0];
  EXPECT_EQ(d.view, starter);
  EXPECT_TRUE(d.hasImage);
  EXPECT_EQ(d.imageSize.width, 16);
  EXPECT_EQ(d.imageSize.height, 8);
  // The image was created at 16 x 8 and never drawn into.
  EXPECT_FALSE(d.imageDrawn) << "a blank image";
  EXPECT_EQ(d.at.x, 5);
  // The image point (5, 6) in starter coordinates becomes y 16 in base once the starter's origin
  // at y 10 is added.
  EXPECT_EQ(d.atInBase.y, 16);
  EXPECT_EQ(d.eventType, NSLeftMouseDown);
  EXPECT_EQ(d.pasteboardName, "Apple CFPasteboard drag");
  ASSERT_EQ(d.contents.size(), 1u);
  EXPECT_EQ(d.contents[0].kind, "string");
  EXPECT_EQ(d.contents[0].strings, std::vector<std::string>{"drag me"});
  EXPECT_TRUE(d.slideBack);
  EXPECT_EQ(d.operation, 16u);
  EXPECT_TRUE(standin::takeDragRecords().empty());
  send<void>(dragSource, sel("release"));
  dragSource = nil;
}

}  // namespace
