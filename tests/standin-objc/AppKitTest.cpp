/*
 * Tests the AppKit and Foundation classes from AxoStandin by sending raw Objective-C messages,
 * with each test running inside the StandinScope fixture. The tests use the library's hooks in
 * both directions: setters feed screens, the pointer and events in, scripted menu and panel
 * answers are consumed when a cell or panel is shown, and take* calls hand back records of what
 * was shown. Classes built at run time with objc_allocateClassPair act as menu targets, panel
 * delegates and notification observers, and they log their calls into file-level globals that the
 * tests reset before each check.
 */
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/Modal.h>
#include <AxoStandin/ObjC.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreText/CoreText.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;
using axo::objc::sendSuper;
using axo::objc::sendVariadic;
using axo::standin::ObjCException;

namespace {

// The object comes back only allocated, so each caller follows it with an init... selector, and
// the object must later be released or autoreleased.
id alloc(const char* className) { return send<id>(cls(className), sel("alloc")); }
// The list is copied into a vector so that arrayWithObjects:count: gets contiguous storage and an
// explicit count; for example, array({a, b}) passes a pointer to two ids and the count 2.
id array(std::initializer_list<id> objects) {
  std::vector<id> list(objects);
  return send<id>(cls("NSArray"), sel("arrayWithObjects:count:"), list.data(), NSUInteger(list.size()));
}

class AppKit : public ::testing::Test {
 protected:
  // This scope is constructed before each test body and destroyed after it, so every test,
  // including those in the Menus fixture, runs inside it.
  AxoTest::StandinScope world;
};

TEST_F(AppKit, ApplicationScreensEventsAndCursors) {
  EXPECT_EQ(send<id>(cls("NSApplication"), sel("sharedApplication")), NSApp);
  // No event has been pushed yet, so the current event is nil; pushCurrentEvent further down is
  // the only thing that changes this.
  EXPECT_EQ(send<id>(NSApp, sel("currentEvent")), nil) << "nothing is dispatched";

  // Two screens are set, and the first is 800 x 600, so the frame at index 0 must report height
  // 600.
  axo::standin::setScreenFrames({CGRect{{0, 0}, {800, 600}}, CGRect{{800, 0}, {1024, 768}}});
  id screens = send<id>(cls("NSScreen"), sel("screens"));
  ASSERT_EQ(send<NSUInteger>(screens, sel("count")), 2u);
  EXPECT_EQ(send<NSRect>(send<id>(screens, sel("objectAtIndex:"), NSUInteger(0)), sel("frame")).size.height, 600);
  axo::standin::setPointer(CGPoint{12, 34});
  // mouseLocation reports the point set just above unchanged, with x 12 and y 34.
  const NSPoint where = send<NSPoint>(cls("NSEvent"), sel("mouseLocation"));
  EXPECT_EQ(where.x, 12);
  EXPECT_EQ(where.y, 34);
  axo::standin::resetInput();

  axo::standin::EventFields fields;
  fields.type = NSLeftMouseDragged;
  fields.locationInWindow = CGPoint{5, 6};
  fields.modifierFlags = NSShiftKeyMask | NSCommandKeyMask;
  fields.buttonNumber = 2;
  fields.clickCount = 2;
  fields.deltaX = 1.5;
  fields.deltaY = -3;
  fields.characters = "a";
  fields.charactersIgnoringModifiers = "A";
  fields.keyCode = 0;
  // The test owns the event that makeEvent returns and releases it only after it has been popped
  // off the current-event stack.
  id event = axo::standin::makeEvent(fields);
  // The raw type must equal the value of NSLeftMouseDragged, and the raw modifier mask on the next
  // line must equal the shift and command flags ORed together in the fields above.
  EXPECT_EQ(send<NSUInteger>(event, sel("type")), 6u);
  EXPECT_EQ(send<NSUInteger>(event, sel("modifierFlags")), 0x120000u);
  EXPECT_EQ(send<NSInteger>(event, sel("buttonNumber")), 2);
  EXPECT_EQ(send<NSInteger>(event, sel("clickCount")), 2);
  EXPECT_EQ(send<NSPoint>(event, sel("locationInWindow")).y, 6);
  EXPECT_EQ(send<CGFloat>(event, sel("deltaX")), 1.5);
  EXPECT_EQ(send<CGFloat>(event, sel("deltaY")), -3);
  EXPECT_EQ(text(send<id>(event, sel("charactersIgnoringModifiers"))), "A");
  // The event is the application's current event only between the push and the pop; once it is
  // popped, currentEvent answers nil again.
  axo::standin::pushCurrentEvent(event);
  EXPECT_EQ(send<id>(NSApp, sel("currentEvent")), event);
  axo::standin::popCurrentEvent();
  EXPECT_EQ(send<id>(NSApp, sel("currentEvent")), nil);
  send<void>(event, sel("release"));

  EXPECT_TRUE(send<BOOL>(cls("NSCursor"), sel("respondsToSelector:"), sel("dragCopyCursor")));
  // The private cursor selector is reached through performSelector:, and after set,
  // currentCursorName reports the selector's name as the cursor's name.
  id copyCursor = send<id>(cls("NSCursor"), sel("performSelector:"), sel("_copyDragCursor"));
  send<void>(copyCursor, sel("set"));
  EXPECT_EQ(axo::standin::currentCursorName(), "_copyDragCursor");
  // arrowCursor hands back the same instance on every call, which the identity comparison relies
  // on.
  EXPECT_EQ(send<id>(cls("NSCursor"), sel("arrowCursor")), send<id>(cls("NSCursor"), sel("arrowCursor")));
  {
    // The method is withdrawn from the metaclass, because object_getClass of a class object gives
    // its metaclass, which holds class methods. While this scoped object lives,
    // respondsToSelector: answers NO and performSelector: throws ObjCException.
    axo::standin::MethodWithdrawal withdrawn(object_getClass(asId(cls("NSCursor"))), sel("_copyDragCursor"));
    EXPECT_FALSE(send<BOOL>(cls("NSCursor"), sel("respondsToSelector:"), sel("_copyDragCursor")));
    EXPECT_THROW(send<id>(cls("NSCursor"), sel("performSelector:"), sel("_copyDragCursor")), ObjCException);
  }
}

TEST_F(AppKit, FontsBridgeWithCoreTextAndTheManagerListsItsFamilies) {
  CTFontDescriptorRef descriptor = CTFontDescriptorCreateWithNameAndSize(CFSTR("Helvetica"), 17);
  // A CoreText descriptor must pass isKindOfClass: for NSFontDescriptor, so it can be passed
  // straight to NSFont.
  EXPECT_TRUE(send<BOOL>(descriptor, sel("isKindOfClass:"), cls("NSFontDescriptor")));
  // A requested size of 0 makes the font take the descriptor's size, so the font reports 17.
  id font = send<id>(cls("NSFont"), sel("fontWithDescriptor:size:"), asId(descriptor), CGFloat(0));
  ASSERT_NE(font, nil);
  EXPECT_TRUE(send<BOOL>(font, sel("isKindOfClass:"), cls("NSFont")));
  EXPECT_EQ(send<CGFloat>(font, sel("pointSize")), 17) << "size 0: the descriptor's size";
  // The NSFont must also work as a CTFontRef, with CTFontGetSize reading the same 17.
  EXPECT_EQ(CTFontGetSize(reinterpret_cast<CTFontRef>(font)), 17);
  CFRelease(descriptor);
  // controlContentFontOfSize: with 0 gives the default size 13, while systemFontOfSize: keeps an
  // explicit size such as 9.
  EXPECT_EQ(send<CGFloat>(send<id>(cls("NSFont"), sel("controlContentFontOfSize:"), CGFloat(0)), sel("pointSize")), 13);
  EXPECT_EQ(send<CGFloat>(send<id>(cls("NSFont"), sel("systemFontOfSize:"), CGFloat(9)), sel("pointSize")), 9);

  id families = send<id>(send<id>(cls("NSFontManager"), sel("sharedFontManager")), sel("availableFontFamilies"));
  CFArrayRef coreText = CTFontManagerCopyAvailableFontFamilyNames();
  // The manager's family list must match CoreText's list in both count and order; the loop below
  // compares the two entry by entry with isEqualToString:.
  ASSERT_EQ(send<NSUInteger>(families, sel("count")), NSUInteger(CFArrayGetCount(coreText)));
  for (CFIndex i = 0; i < CFArrayGetCount(coreText); ++i) {
    EXPECT_TRUE(send<BOOL>(send<id>(families, sel("objectAtIndex:"), NSUInteger(i)), sel("isEqualToString:"),
                           asId(CFArrayGetValueAtIndex(coreText, i))));
  }
  for (const char* mapped : {"Helvetica", "Arial"}) {
    EXPECT_TRUE(send<BOOL>(families, sel("containsObject:"), str(mapped))) << mapped;
  }
  CFRelease(coreText);
}

TEST_F(AppKit, PasteboardsKeepWhatIsWrittenPerBoardAndType) {
  id general = send<id>(cls("NSPasteboard"), sel("generalPasteboard"));
  // A named board is distinct from the general one, and asking again for the same name returns the
  // very same object.
  id drag = send<id>(cls("NSPasteboard"), sel("pasteboardWithName:"), NSDragPboard);
  EXPECT_NE(general, drag);
  EXPECT_EQ(send<id>(cls("NSPasteboard"), sel("pasteboardWithName:"), NSDragPboard), drag);
  id binaryType = str("org.axo.lattice.binary");

  // Declaring types fills the type list but no content, so the string type counts as one of two
  // types while stringForType: still answers nil.
  send<NSInteger>(general, sel("declareTypes:owner:"), array({NSStringPboardType, binaryType}), nil);
  EXPECT_EQ(send<NSUInteger>(send<id>(general, sel("types")), sel("count")), 2u);
  EXPECT_EQ(send<id>(general, sel("stringForType:"), NSStringPboardType), nil) << "declared, not set";
  EXPECT_TRUE(send<BOOL>(general, sel("setString:forType:"), str("text"), NSStringPboardType));
  // Writing a nil string throws ObjCException instead of clearing the entry.
  EXPECT_THROW(send<BOOL>(general, sel("setString:forType:"), nil, NSStringPboardType), ObjCException);
  const unsigned char raw[] = {0xFF, 0xFE, 0x00};
  id bytes = send<id>(cls("NSData"), sel("dataWithBytes:length:"), static_cast<const void*>(raw), NSUInteger(3));
  send<BOOL>(general, sel("setData:forType:"), bytes, binaryType);
  // The property list mixes a string with an NSNumber and must come back equal under isEqual:.
  id files = array({str("/a.wav"), send<id>(cls("NSNumber"), sel("numberWithInt:"), 3)});
  send<BOOL>(general, sel("setPropertyList:forType:"), files, NSFilenamesPboardType);

  // Each row sends one read selector for one type; a nil expected value means the read must answer
  // nil, and otherwise the answer must be isEqual: to the expected value.
  struct Read {
    const char* selector;
    id type;
    id expected;  // nil: answers nil
  };
  for (const Read& r : {Read{"stringForType:", NSStringPboardType, str("text")},
                        Read{"dataForType:", binaryType, bytes},
                        Read{"stringForType:", binaryType, nil},  // not UTF-8
                        Read{"propertyListForType:", NSFilenamesPboardType, files},
                        Read{"stringForType:", NSColorPboardType, nil}}) {
    id got = send<id>(general, sel(r.selector), r.type);
    if (r.expected == nil) {
      EXPECT_EQ(got, nil) << r.selector << " " << text(r.type);
    } else {
      EXPECT_TRUE(send<BOOL>(got, sel("isEqual:"), r.expected)) << r.selector << " " << text(r.type);
    }
  }
  // Both listed types are present on the general board, and the filenames type wins because it
  // comes first in the array that is passed in.
  EXPECT_EQ(send<id>(general, sel("availableTypeFromArray:"), array({NSFilenamesPboardType, NSStringPboardType})),
            NSFilenamesPboardType);
  // The drag board holds nothing written to the general board, so the same query on it answers
  // nil.
  EXPECT_EQ(send<id>(drag, sel("availableTypeFromArray:"), array({NSStringPboardType})), nil) << "boards apart";

  // A colour outside 0..1 comes back as written.
  id color = send<id>(cls("NSColor"), sel("colorWithDeviceRed:green:blue:alpha:"), CGFloat(1.5), CGFloat(-0.25),
                      CGFloat(0.5), CGFloat(1));
  // The color goes onto the drag board and is read back as a new object, which is then converted
  // to device RGB before its components are read.
  send<void>(color, sel("writeToPasteboard:"), drag);
  id back = send<id>(cls("NSColor"), sel("colorFromPasteboard:"), drag);
  CGFloat r = 0, g = 0, b = 0, a = 0;
  send<void>(send<id>(back, sel("colorUsingColorSpaceName:"), NSDeviceRGBColorSpace), sel("getRed:green:blue:alpha:"),
             &r, &g, &b, &a);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(g, -0.25);
  EXPECT_EQ(b, 0.5);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(send<CGFloat>(back, sel("greenComponent")), -0.25);
  // Bytes that are not in the form a color write produces, stored under the color type, make
  // colorFromPasteboard: answer nil.
  send<BOOL>(drag, sel("setData:forType:"), bytes, NSColorPboardType);
  EXPECT_EQ(send<id>(cls("NSColor"), sel("colorFromPasteboard:"), drag), nil) << "bytes of another form";

  // Declaring nil types empties the type list and drops any content written earlier, so the string
  // read answers nil again.
  send<NSInteger>(general, sel("declareTypes:owner:"), nil, nil);
  EXPECT_EQ(send<NSUInteger>(send<id>(general, sel("types")), sel("count")), 0u) << "nil clears";
  EXPECT_EQ(send<id>(general, sel("stringForType:"), NSStringPboardType), nil);
}

TEST_F(AppKit, AnImageTakesDrawingThroughLockFocusAndReadsUpright) {
  id image = send<id>(alloc("NSImage"), sel("initWithSize:"), NSSize{4, 2});
  // A 4 x 2 source, red on the top row and blue on the bottom one.
  const uint8_t source[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                            0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The bitmap has 4 pixels of 4 RGBA bytes in each row, so it has 16 bytes per row, matching the
  // 32-byte source with its alpha premultiplied and stored last.
  CGContextRef sourceContext = CGBitmapContextCreate(const_cast<uint8_t*>(source), 4, 2, 8, 16, space,
                                                     kCGImageAlphaPremultipliedLast);
  CGImageRef picture = CGBitmapContextCreateImage(sourceContext);
  // lockFocus makes a current NSGraphicsContext whose graphicsPort is the CGContext that draws
  // into the image; unlockFocus must come after it.
  send<void>(image, sel("lockFocus"));
  id context = send<id>(cls("NSGraphicsContext"), sel("currentContext"));
  ASSERT_NE(context, nil);
  CGContextRef port = static_cast<CGContextRef>(send<void*>(context, sel("graphicsPort")));
  // The source image is drawn over the whole 4 x 2 image, and the green 1 x 1 fill then covers its
  // bottom-left pixel.
  CGContextDrawImage(port, CGRect{{0, 0}, {4, 2}}, picture);
  CGContextSetRGBFillColor(port, 0, 1, 0, 1);
  CGContextFillRect(port, CGRect{{0, 0}, {1, 1}});  // y up: the bottom-left pixel
  send<void>(image, sel("unlockFocus"));
  // unlockFocus clears the current context, and a second unlockFocus with no matching lockFocus
  // throws.
  EXPECT_EQ(send<id>(cls("NSGraphicsContext"), sel("currentContext")), nil);
  EXPECT_THROW(send<void>(image, sel("unlockFocus")), ObjCException);

  size_t width = 0, height = 0;
  // The pixels come back as rows of RGBA bytes with the top row first. pixel(x, y) reads offset (y
  // * 4 + x) * 4, so pixel(3, 1) is bytes 28 to 31.
  const std::vector<uint8_t> pixels = axo::standin::imagePixels(image, &width, &height);
  ASSERT_EQ(width, 4u);
  ASSERT_EQ(height, 2u);
  auto pixel = [&](size_t x, size_t y) { return std::vector<uint8_t>(&pixels[(y * 4 + x) * 4], &pixels[(y * 4 + x) * 4 + 4]); };
  // The red source row stays at row 0, and the green fill placed at y 0 in the y-up context lands
  // at column 0 of row 1, the bottom row.
  EXPECT_EQ(pixel(3, 0), (std::vector<uint8_t>{255, 0, 0, 255})) << "the top row stays on top";
  EXPECT_EQ(pixel(3, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(0, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(send<NSSize>(image, sel("size")).width, 4);
  CGImageRelease(picture);
  CGContextRelease(sourceContext);
  CGColorSpaceRelease(space);
  send<void>(image, sel("release"));
}

// A run-time menu target as the toolkits build one: the action records its
// sender; validateMenuItem: answers NO for tag 2.
Class targetClass = Nil;
// Each item passed to the menu action is stored here; Menus::SetUp and each case of the enabled
// test clear it.
std::vector<id> senders;
void targetSelected(id, SEL, id item) { senders.push_back(item); }
// Validation answers NO only for the item tagged 2, "Refused", and YES for every other item.
BOOL targetValidate(id, SEL, id item) { return send<NSInteger>(item, sel("tag")) != 2; }

// The action is set only when a target is given, so "More" carries no action. The key equivalent
// is empty, and the item comes back autoreleased.
id item(const char* title, NSInteger tag, id target) {
  id made = send<id>(alloc("NSMenuItem"), sel("initWithTitle:action:keyEquivalent:"), str(title),
                     target != nil ? sel("menuItemSelected:") : SEL(nullptr), str(""));
  send<void>(made, sel("setTag:"), tag);
  send<void>(made, sel("setTarget:"), target);
  return send<id>(made, sel("autorelease"));
}

class Menus : public AppKit {
 protected:
  // The target class is registered once per suite under a fixed name and disposed of in
  // TearDownTestSuite, so the name cannot clash between tests.
  static void SetUpTestSuite() {
    targetClass = objc_allocateClassPair(cls("NSObject"), "AxoMenuTarget", 0);
    class_addMethod(targetClass, sel("menuItemSelected:"), reinterpret_cast<IMP>(&targetSelected), "v@:@:@:");
    class_addMethod(targetClass, sel("validateMenuItem:"), reinterpret_cast<IMP>(&targetValidate), "B@:@:@:");
    objc_registerClassPair(targetClass);
  }
  static void TearDownTestSuite() { objc_disposeClassPair(targetClass); }

  // The menu holds Saw (tag 0, with an image), a separator, Square (tag 1, state on, key
  // equivalent s with command and shift), Refused (tag 2, indented once) and More (tag 3, with no
  // target), and More's submenu holds Deep (tag 7).
  void SetUp() override {
    AppKit::SetUp();
    senders.clear();
    // The target is released in TearDown, while both menus and their items are autoreleased.
    target = make("AxoMenuTarget");
    menu = send<id>(make("NSMenu"), sel("autorelease"));
    send<void>(menu, sel("addItem:"), item("Saw", 0, target));
    send<void>(menu, sel("addItem:"), send<id>(cls("NSMenuItem"), sel("separatorItem")));
    id square = item("Square", 1, target);
    send<void>(square, sel("setState:"), NSInteger(1));
    send<void>(square, sel("setKeyEquivalent:"), str("s"));
    send<void>(square, sel("setKeyEquivalentModifierMask:"), NSUInteger(NSCommandKeyMask | NSShiftKeyMask));
    send<void>(menu, sel("addItem:"), square);
    id refused = item("Refused", 2, target);
    send<void>(refused, sel("setIndentationLevel:"), NSInteger(1));
    send<void>(menu, sel("addItem:"), refused);
    submenu = send<id>(make("NSMenu"), sel("autorelease"));
    send<void>(submenu, sel("addItem:"), item("Deep", 7, target));
    id parent = item("More", 3, nil);
    send<void>(parent, sel("setSubmenu:"), submenu);
    send<void>(menu, sel("addItem:"), parent);
    id image = send<id>(send<id>(alloc("NSImage"), sel("initWithSize:"), NSSize{16, 12}), sel("autorelease"));
    send<void>(send<id>(menu, sel("itemWithTag:"), NSInteger(0)), sel("setImage:"), image);
  }
  void TearDown() override {
    send<void>(target, sel("release"));
  }

  // Each call shows the menu once through a fresh autoreleased cell. altersStateOfSelectedItem is
  // off, so a selection leaves item states as they are. When the cell's autoenables setter is
  // used, it runs before setMenu:. A selectTag of -1 leaves nothing selected, and the frame's
  // width of 30 shows up in the record.
  id popUp(bool pullsDown, bool autoenablesBeforeMenu = false, NSInteger selectTag = -1) {
    id cell = send<id>(send<id>(alloc("NSPopUpButtonCell"), sel("initTextCell:pullsDown:"), str(""),
                                BOOL(pullsDown)), sel("autorelease"));
    send<void>(cell, sel("setAltersStateOfSelectedItem:"), NO);
    if (autoenablesBeforeMenu) send<void>(cell, sel("setAutoenablesItems:"), NO);
    send<void>(cell, sel("setMenu:"), menu);
    if (selectTag >= 0) send<BOOL>(cell, sel("selectItemWithTag:"), selectTag);
    send<void>(cell, sel("performClickWithFrame:inView:"), NSRect{{1, 2}, {30, 20}}, nil);
    return cell;
  }

  id target = nil;
  id menu = nil;
  id submenu = nil;
};

TEST_F(Menus, TheShownMenuIsRecordedWithEnabledStateAsAppKitDecidesIt) {
  EXPECT_EQ(send<id>(submenu, sel("supermenu")), menu);
  // The scripted cancel answers the next menu that is shown.
  axo::standin::scriptMenuCancel();
  popUp(false);
  auto records = axo::standin::takeMenuRecords();
  // Each menu that is shown leaves exactly one record, and takeMenuRecords returns the records
  // gathered so far.
  ASSERT_EQ(records.size(), 1u);
  const auto& shown = records[0];
  EXPECT_EQ(shown.outcome, "cancelled");
  EXPECT_EQ(shown.frame.size.width, 30);
  ASSERT_EQ(shown.items.size(), 5u);
  struct Expected {
    const char* title;
    bool separator, enabled;
    long state, indentation;
  };
  // The separator is recorded as disabled, and Refused is disabled because validation answers NO
  // for tag 2. More stays enabled even though it has no action.
  const Expected expected[] = {{"Saw", false, true, 0, 0},
                               {"", true, false, 0, 0},
                               {"Square", false, true, 1, 0},
                               {"Refused", false, false, 0, 1},
                               {"More", false, true, 0, 0}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(shown.items[i].title, expected[i].title);
    EXPECT_EQ(shown.items[i].separator, expected[i].separator) << i;
    EXPECT_EQ(shown.items[i].enabled, expected[i].enabled) << i;
    EXPECT_EQ(shown.items[i].state, expected[i].state) << i;
    EXPECT_EQ(shown.items[i].indentationLevel, expected[i].indentation) << i;
  }
  EXPECT_TRUE(shown.items[0].hasImage);
  EXPECT_EQ(shown.items[0].imageSize.width, 16);
  // The 16 x 12 image was never drawn into, so its record is 16 * 12 * 4 zero bytes; the separator
  // has no image bytes at all.
  EXPECT_EQ(shown.items[0].imagePixels, std::vector<uint8_t>(16 * 12 * 4, 0));
  EXPECT_TRUE(shown.items[1].imagePixels.empty());
  EXPECT_EQ(shown.items[2].keyEquivalent, "s");
  // The recorded mask must equal the command and shift flags ORed together in SetUp.
  EXPECT_EQ(shown.items[2].keyEquivalentModifierMask, 0x120000u);
  // The submenu is recorded nested under its parent item, and its first item is Deep.
  ASSERT_EQ(shown.items[4].submenu.size(), 1u);
  EXPECT_EQ(shown.items[4].submenu[0].items[0].title, "Deep");

  // A pull-down menu leaves its first item, the title, out; nothing scripted cancels.
  popUp(true);
  records = axo::standin::takeMenuRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].items.size(), 4u);
  EXPECT_EQ(records[0].outcome, "cancelled");
  EXPECT_TRUE(senders.empty());
}

TEST_F(Menus, APopUpMenuRecordsTheItemItOpensOn) {
  popUp(false, false, 1);
  popUp(false);
  popUp(true, false, 1);  // a pull-down menu opens on no item
  const auto records = axo::standin::takeMenuRecords();
  ASSERT_EQ(records.size(), 3u);
  // The selected index counts the separator, so Square, tagged 1, is at index 2; with no
  // selection, or with a pull-down menu, the index is -1.
  EXPECT_EQ(records[0].selectedIndex, 2);
  EXPECT_EQ(records[0].items[2].title, "Square");
  EXPECT_EQ(records[1].selectedIndex, -1);
  EXPECT_EQ(records[2].selectedIndex, -1);
}

TEST_F(Menus, ChoicesByTagAndTitleReachTheActionWithTheItemAsSender) {
  // Scripted choices are used up in order: the first popUp picks tag 1, and the second follows the
  // titles More and then Deep into the submenu.
  axo::standin::scriptMenuChoiceByTags({1});
  axo::standin::scriptMenuChoiceByTitles({"More", "Deep"});
  popUp(false);
  popUp(false);
  ASSERT_EQ(senders.size(), 2u);
  EXPECT_EQ(senders[0], send<id>(menu, sel("itemWithTag:"), NSInteger(1)));
  EXPECT_EQ(senders[1], send<id>(submenu, sel("itemWithTag:"), NSInteger(7)));
  // The sender is the Deep item itself, and its menu's supermenu leads back to the top menu.
  EXPECT_EQ(send<id>(send<id>(senders[1], sel("menu")), sel("supermenu")), menu);
  const auto records = axo::standin::takeMenuRecords();
  EXPECT_EQ(records[1].outcome, "chose Deep");
}

TEST_F(Menus, AnItemThatIsNotEnabledClosesTheMenuWithNothingChosen) {
  struct Case {
    const char* name;
    bool autoenablesBeforeMenu;  // the cell's setter before setMenu: reaches its old menu only
    bool menuAutoenables;
    bool itemEnabled;
    long tag;
    bool chosen;
  };
  // With autoenabling on, validateMenuItem: decides, and it refuses tag 2 even when the cell's
  // setter was used first. With autoenabling off, only the item's own flag counts, so tag 2 is
  // chosen when that flag is on.
  const Case cases[] = {
      {"validation answers NO", false, true, true, 2, false},
      {"validation answers NO despite the cell's earlier setter", true, true, true, 2, false},
      {"the item's own flag, off", false, false, false, 1, false},
      {"the item's own flag, on, validation not asked", false, false, true, 2, true},
  };
  for (const Case& c : cases) {
    senders.clear();
    // autoenablesItems is set on the menu itself, which is what decides whether validation is
    // asked.
    send<void>(menu, sel("setAutoenablesItems:"), BOOL(c.menuAutoenables));
    id chosenItem = send<id>(menu, sel("itemWithTag:"), NSInteger(c.tag));
    send<void>(chosenItem, sel("setEnabled:"), BOOL(c.itemEnabled));
    axo::standin::scriptMenuChoiceByTags({c.tag});
    popUp(false, c.autoenablesBeforeMenu);
    EXPECT_EQ(senders.size(), c.chosen ? 1u : 0u) << c.name;
    const auto records = axo::standin::takeMenuRecords();
    ASSERT_EQ(records.size(), 1u);
    // rfind with position 0 checks that the outcome starts with "chose" or with "not enabled".
    EXPECT_EQ(records[0].outcome.rfind(c.chosen ? "chose" : "not enabled", 0), 0u) << c.name << ": " << records[0].outcome;
    // The item is enabled again so that the next case starts from the state SetUp left.
    send<void>(chosenItem, sel("setEnabled:"), YES);
  }
  id untitled = alloc("NSMenuItem");
  // A nil title makes the initializer throw, and the object that was only allocated is then
  // released.
  EXPECT_THROW(send<id>(untitled, sel("initWithTitle:action:keyEquivalent:"), nil, SEL(nullptr), str("")),
               ObjCException);
  send<void>(untitled, sel("release"));
}

// A run-time panel delegate: records the did-end call.
struct Ended {
  id panel = nil;
  int code = -1;
  void* context = nullptr;
  std::vector<std::string> paths;
};
Ended ended;
void panelDidEnd(id, SEL, id panel, int code, void* context) {
  ended.panel = panel;
  ended.code = code;
  ended.context = context;
  // The count is read once, and each URL's path is copied at the moment of the call, while the
  // panel still holds the chosen URLs.
  for (NSUInteger i = 0, n = send<NSUInteger>(send<id>(panel, sel("URLs")), sel("count")); i < n; ++i) {
    ended.paths.push_back(text(send<id>(send<id>(send<id>(panel, sel("URLs")), sel("objectAtIndex:"), i), sel("path"))));
  }
}

TEST_F(AppKit, PanelsAnswerFromTheScriptAndSheetsWaitForTheTest) {
  id open = send<id>(cls("NSOpenPanel"), sel("openPanel"));
  send<void>(open, sel("setAllowsMultipleSelection:"), YES);
  send<void>(open, sel("setTitle:"), str("Load"));
  // The scripted answer makes the next modal run return 1 and leaves the panel's URLs set to these
  // two paths.
  axo::standin::scriptPanelAnswer(1, {"/tmp/a.wav", "/tmp/b.wav"});
  EXPECT_EQ(send<NSInteger>(open, sel("runModalForDirectory:file:types:"), str("/tmp"), nil, array({str("public.audio")})), 1);
  id urls = send<id>(open, sel("URLs"));
  ASSERT_EQ(send<NSUInteger>(urls, sel("count")), 2u);
  EXPECT_EQ(text(send<id>(send<id>(urls, sel("objectAtIndex:"), NSUInteger(1)), sel("path"))), "/tmp/b.wav");
  // With no script, the save panel's run returns 0.
  EXPECT_EQ(send<NSInteger>(send<id>(cls("NSSavePanel"), sel("savePanel")), sel("runModalForDirectory:file:"), nil,
                            str("x.fxp")),
            0)
      << "cancel by default";
  // The records come in the order the panels ran. The open panel records its title, its
  // multiple-selection flag, the directory and the types, while the save panel, run with a nil
  // directory, records that it has none.
  auto records = axo::standin::takePanelRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, "open");
  EXPECT_EQ(records[0].title, "Load");
  EXPECT_TRUE(records[0].allowsMultipleSelection);
  EXPECT_EQ(records[0].directory, "/tmp");
  EXPECT_EQ(records[0].allowedFileTypes, std::vector<std::string>{"public.audio"});
  EXPECT_EQ(records[1].kind, "save");
  EXPECT_FALSE(records[1].hasDirectory);
  EXPECT_EQ(records[1].file, "x.fxp");

  // The delegate class is built inside the test and disposed of at the end, after its only
  // instance has been released.
  Class delegateClass = objc_allocateClassPair(cls("NSObject"), "AxoPanelDelegate", 0);
  class_addMethod(delegateClass, sel("openPanelDidEnd:returnCode:contextInfo:"), reinterpret_cast<IMP>(&panelDidEnd),
                  "v@:@:@:I:@:");
  objc_registerClassPair(delegateClass);
  id delegate = send<id>(send<id>(delegateClass, sel("alloc")), sel("init"));
  // The address of context is passed as contextInfo, and the callback must hand back that same
  // pointer.
  int context = 0;
  // The first sheet is ended by the test with code 1 and one path, and the second is cancelled,
  // which gives code 0 and no paths.
  for (bool cancelled : {false, true}) {
    ended = Ended{};
    id sheet = send<id>(cls("NSOpenPanel"), sel("openPanel"));
    send<void>(sheet, sel("beginSheetForDirectory:file:types:modalForWindow:modalDelegate:didEndSelector:contextInfo:"),
               nil, nil, nil, NSApp, delegate, sel("openPanelDidEnd:returnCode:contextInfo:"),
               static_cast<void*>(&context));
    EXPECT_TRUE(axo::standin::sheetPending());
    // The did-end callback does not run while the sheet is pending; it runs only when the sheet is
    // ended or cancelled.
    EXPECT_EQ(ended.code, -1) << "pending until the test ends it";
    if (cancelled) {
      send<void>(sheet, sel("cancel:"), nil);
    } else {
      EXPECT_TRUE(axo::standin::endPendingSheet(1, {"/tmp/c.aif"}));
    }
    EXPECT_FALSE(axo::standin::sheetPending());
    EXPECT_EQ(ended.panel, sheet);
    EXPECT_EQ(ended.code, cancelled ? 0 : 1);
    EXPECT_EQ(ended.context, &context);
    EXPECT_EQ(ended.paths, cancelled ? std::vector<std::string>{} : std::vector<std::string>{"/tmp/c.aif"});
  }
  // With no sheet pending, endPendingSheet answers false.
  EXPECT_FALSE(axo::standin::endPendingSheet(1));
  records = axo::standin::takePanelRecords();
  ASSERT_EQ(records.size(), 2u);
  // Both sheets are recorded with the sheet flag set and with the window that was passed as
  // modalForWindow:.
  EXPECT_TRUE(records[0].sheet);
  EXPECT_EQ(records[0].window, NSApp);
  send<void>(delegate, sel("release"));
  objc_disposeClassPair(delegateClass);
}

}  // namespace

namespace {

TEST_F(AppKit, GraphicsContextsStackAndTheSetterReplacesTheTop) {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef first = CGBitmapContextCreate(nullptr, 2, 2, 8, 8, space, kCGImageAlphaPremultipliedLast);
  CGContextRef second = CGBitmapContextCreate(nullptr, 2, 2, 8, 8, space, kCGImageAlphaPremultipliedLast);
  // The pushed context is flipped, so the wrapper that is current reports isFlipped YES.
  axo::standin::pushGraphicsContext(first, true);
  id current = send<id>(cls("NSGraphicsContext"), sel("currentContext"));
  EXPECT_EQ(send<void*>(current, sel("graphicsPort")), first);
  EXPECT_TRUE(send<BOOL>(current, sel("isFlipped")));
  id made = send<id>(cls("NSGraphicsContext"), sel("graphicsContextWithGraphicsPort:flipped:"),
                     static_cast<void*>(second), NO);
  // setCurrentContext: replaces the top of the stack instead of pushing onto it, so the depth
  // stays 1 and one pop brings it back to 0.
  send<void>(cls("NSGraphicsContext"), sel("setCurrentContext:"), made);
  EXPECT_EQ(axo::standin::graphicsContextDepth(), 1u);
  EXPECT_EQ(send<void*>(send<id>(cls("NSGraphicsContext"), sel("currentContext")), sel("graphicsPort")), second);
  axo::standin::popGraphicsContext();
  EXPECT_EQ(axo::standin::graphicsContextDepth(), 0u);
  CGContextRelease(first);
  CGContextRelease(second);
  CGColorSpaceRelease(space);
}

TEST_F(AppKit, TheRestOfTheFoundationSelectors) {
  id line = send<id>(cls("NSMutableString"), sel("string"));
  // The variadic send is needed for the format arguments: "%03d " with 7 gives "007 ", and
  // appending "Saw" then gives "007 Saw".
  sendVariadic<void>(line, sel("appendFormat:"), str("%03d "), 7);
  EXPECT_EQ(text(send<id>(line, sel("stringByAppendingString:"), str("Saw"))), "007 Saw");
  // mutableCopy returns an owned NSMutableString whose hash equals the hash of the original "x";
  // the copy is released right after the check.
  id mutableCopy = send<id>(str("x"), sel("mutableCopy"));
  EXPECT_TRUE(send<BOOL>(mutableCopy, sel("isKindOfClass:"), cls("NSMutableString")));
  EXPECT_EQ(send<NSUInteger>(mutableCopy, sel("hash")), send<NSUInteger>(str("x"), sel("hash")));
  send<void>(mutableCopy, sel("release"));

  id table = send<id>(cls("NSMutableDictionary"), sel("dictionary"));
  send<void>(table, sel("setObject:forKey:"), send<id>(cls("NSNumber"), sel("numberWithBool:"), YES), str("on"));
  EXPECT_TRUE(send<BOOL>(send<id>(table, sel("objectForKey:"), str("on")), sel("boolValue")));
  // Setting a nil object for a key throws ObjCException.
  EXPECT_THROW(send<void>(table, sel("setObject:forKey:"), nil, str("off")), ObjCException);

  struct Heard {
    int count = 0;
  };
  // The counter is static so that the lambda, which captures nothing and is converted to a
  // function pointer with unary plus, can reach it; it is reset on each run.
  static Heard heard;
  heard = Heard{};
  Class listener = objc_allocateClassPair(cls("NSObject"), "AxoListener", 0);
  class_addMethod(listener, sel("heard:"), reinterpret_cast<IMP>(+[](id, SEL, id) { ++heard.count; }), "v@:@");
  objc_registerClassPair(listener);
  id observer = send<id>(send<id>(listener, sel("alloc")), sel("init"));
  id center = send<id>(cls("NSNotificationCenter"), sel("defaultCenter"));
  id name = str("AxoSomething");
  // The observer is registered twice, once for this name and once with a nil name for every name,
  // so a single post is counted twice.
  send<void>(center, sel("addObserver:selector:name:object:"), observer, sel("heard:"), name, nil);
  send<void>(center, sel("addObserver:selector:name:object:"), observer, sel("heard:"), nil, nil);
  id note = send<id>(cls("NSNotification"), sel("notificationWithName:object:"), name, nil);
  send<void>(center, sel("postNotification:"), note);
  EXPECT_EQ(heard.count, 2) << "by name and for every name";
  // Removing the observer by name drops only the named registration, so the next post adds just
  // one more call.
  send<void>(center, sel("removeObserver:name:object:"), observer, name, nil);
  send<void>(center, sel("postNotification:"), note);
  EXPECT_EQ(heard.count, 3) << "only the registration for every name is left";
  // Every registration is removed before the observer is released and its class disposed of.
  send<void>(center, sel("removeObserver:"), observer);
  send<void>(observer, sel("release"));
  objc_disposeClassPair(listener);
}

}  // namespace
