// Text fields as the toolkits' native edits use them: a field in a plain
// container over a flipped frame view, edited through the window's field
// editor, its commands asked of a delegate, and what it shows.
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>

#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;

namespace {


// What the delegate and the recording classes saw.
struct Log {
  // Selector names the delegate was asked, in order.
  std::vector<std::string> commands;
  std::vector<std::string> texts;  // the field's stringValue at each textDidChange:
  std::vector<std::string> keyLoop;  // "next" or "previous", from the window
  // What the delegate answers; with NO, the field editor goes on to its own handling of the
  // command.
  BOOL answer = NO;
  // Makes the delegate remove and autorelease the field when it handles insertNewline:.
  bool removeOnReturn = false;
};
// Shared by every test in this file, and reset to Log{} by the fixture's SetUp and by the by-hand
// test.
Log& log() {
  static Log l;
  return l;
}


// Like the toolkits' text fields, the delegate removes and autoreleases the
// field while it handles return.
BOOL delegateDoCommand(id, SEL, id control, id, SEL command) {
  log().commands.push_back(sel_getName(command));
  // Only insertNewline: does this, and only when the test asks; every other command is just
  // logged.
  if (log().removeOnReturn && command == sel("insertNewline:")) {
    send<void>(control, sel("removeFromSuperview"));
    send<id>(control, sel("autorelease"));
  }
  return log().answer;
}

void recordingTextDidChange(id self, SEL cmd, id notification) {
  // Records the value before forwarding, so each entry is the text as it stands after the change
  // that sent the notice.
  log().texts.push_back(text(send<id>(self, sel("stringValue"))));
  // Starting the search above AxoRecordingField reaches NSTextField's textDidChange:, so the
  // field's own handling still runs.
  axo::objc::sendSuper<void>(objc_getClass("AxoRecordingField"), self, cmd, notification);
}

// These overrides only log, so in the fixture tests tab does not really move focus, and the field
// keeps editing.
void windowNext(id, SEL, id) { log().keyLoop.push_back("next"); }
void windowPrevious(id, SEL, id) { log().keyLoop.push_back("previous"); }

// Used as isFlipped, which puts AxoFlippedFrame's origin at the top left with y running down.
BOOL yes(id, SEL) { return YES; }

// Subclasses base, adds the given instance methods and registers the class; every method gets
// "v@:" whatever its real signature.
Class makeClass(const char* base, const char* name, std::initializer_list<std::pair<const char*, IMP>> methods) {
  Class c = objc_allocateClassPair(cls(base), name, 0);
  for (const auto& [selector, function] : methods) class_addMethod(c, sel(selector), function, "v@:");
  objc_registerClassPair(c);
  return c;
}

// Each class is made once per process on first use, since a name can be allocated only once.
Class delegateClass() {
  static Class c = makeClass("NSObject", "AxoFieldDelegate",
                             {{"control:textView:doCommandBySelector:", reinterpret_cast<IMP>(&delegateDoCommand)}});
  return c;
}
Class fieldClass() {
  static Class c = makeClass("NSTextField", "AxoRecordingField",
                             {{"textDidChange:", reinterpret_cast<IMP>(&recordingTextDidChange)}});
  return c;
}
Class windowClass() {
  static Class c = makeClass("NSWindow", "AxoKeyLoopWindow",
                             {{"selectKeyViewFollowingView:", reinterpret_cast<IMP>(&windowNext)},
                              {"selectKeyViewPrecedingView:", reinterpret_cast<IMP>(&windowPrevious)}});
  return c;
}
Class flippedClass() {
  static Class c = makeClass("NSView", "AxoFlippedFrame", {{"isFlipped", reinterpret_cast<IMP>(&yes)}});
  return c;
}

// characters and charactersIgnoringModifiers are the same string, so the modifiers change only the
// flags; the event is autoreleased into the caller's pool.
id keyEvent(const std::string& characters, unsigned long modifiers = 0) {
  axo::standin::EventFields f;
  f.type = NSKeyDown;
  f.characters = f.charactersIgnoringModifiers = characters;
  f.modifierFlags = modifiers;
  return send<id>(axo::standin::makeEvent(f), sel("autorelease"));
}

// Returns a view that the caller owns with one reference.
id make(Class c, NSRect frame) { return send<id>(send<id>(c, sel("alloc")), sel("initWithFrame:"), frame); }

class TextFields : public ::testing::Test {
 protected:
  // Nests window, flipped frame view, container at (10, 20) sized 180 by 30, and a field filling
  // the container, then sets the delegate and the text "12". The frame view and container are
  // autoreleased and kept by their superviews, while field and delegate stay with the fixture
  // until TearDown.
  void SetUp() override {
    log() = Log{};
    window = send<id>(send<id>(windowClass(), sel("alloc")), sel("initWithContentRect:styleMask:backing:defer:"),
                      NSRect{{0, 0}, {200, 80}}, NSUInteger(0), NSUInteger(2), BOOL(NO));
    frameView = send<id>(make(flippedClass(), NSRect{{0, 0}, {200, 80}}), sel("autorelease"));
    send<void>(send<id>(window, sel("contentView")), sel("addSubview:"), frameView);
    container = send<id>(make(cls("NSView"), NSRect{{10, 20}, {180, 30}}), sel("autorelease"));
    send<void>(container, sel("setAutoresizesSubviews:"), YES);
    field = make(fieldClass(), NSRect{{0, 0}, {180, 30}});  // owned by the test, as by the edit
    send<void>(container, sel("addSubview:"), field);
    send<void>(frameView, sel("addSubview:"), container);
    delegate = send<id>(send<id>(delegateClass(), sel("alloc")), sel("init"));
    send<void>(field, sel("setDelegate:"), delegate);
    send<void>(field, sel("setStringValue:"), str("12"));
  }
  void TearDown() override {
    // Releases the three references SetUp kept; in the removal test field is nil by then, and a
    // release sent to nil does nothing.
    send<void>(field, sel("release"));
    send<void>(delegate, sel("release"));
    send<void>(window, sel("release"));
  }
  id firstResponder() { return send<id>(window, sel("firstResponder")); }
  // What the harness's type() does while a field is edited: one key-down
  // per character to the first responder, each in its own pool.
  void typeKeys(const std::string& characters, unsigned long modifiers = 0) {
    axo::standin::AutoreleasePoolScope pool;
    send<void>(firstResponder(), sel("keyDown:"), keyEvent(characters, modifiers));
  }
  // Answers YES once the field takes focus and hands it to the window's field editor.
  void startEditing() { ASSERT_TRUE(send<BOOL>(window, sel("makeFirstResponder:"), field)); }

  // Declared before the object pointers, so it is built before SetUp and torn down after TearDown,
  // when its leak check runs.
  AxoTest::StandinScope world;
  id window = nil, frameView = nil, container = nil, field = nil, delegate = nil;
};

TEST_F(TextFields, BecomingFirstResponderPutsTheFieldEditorInsideTheField) {
  startEditing();
  const id editor = firstResponder();
  // The first responder is a separate field editor: a text view inside the field, with the field
  // as its delegate, holding the field's text.
  ASSERT_NE(editor, field);
  EXPECT_TRUE(send<BOOL>(editor, sel("isKindOfClass:"), cls("NSTextView")));
  EXPECT_TRUE(send<BOOL>(editor, sel("isFieldEditor")));
  EXPECT_EQ(send<id>(editor, sel("delegate")), field);
  EXPECT_EQ(send<id>(editor, sel("superview")), field);
  EXPECT_EQ(send<id>(field, sel("currentEditor")), editor);
  EXPECT_EQ(text(send<id>(editor, sel("string"))), "12");
}

TEST_F(TextFields, TypingAppendsAndBackspaceDeletesWithOneNoticePerChange) {
  startEditing();
  typeKeys("3");
  typeKeys("\xC3\xA9");  // one character, two bytes
  typeKeys("\x7F");
  typeKeys("\x7F");
  typeKeys("\xEF\x9C\x80");  // an arrow key: no text, no change
  typeKeys("4");
  // Five notices for five changes, namely 3, é, two deletions and 4; the arrow key sent none.
  EXPECT_EQ(log().texts, (std::vector<std::string>{"123", "123\xC3\xA9", "123", "12", "124"}));
  EXPECT_EQ(text(send<id>(field, sel("stringValue"))), "124");
  EXPECT_EQ(log().commands, (std::vector<std::string>{"deleteBackward:", "deleteBackward:"}))
      << "deletion is asked of the delegate, text is not";
}

// A key with command, control or option that no key equivalent took is not
// text; shift types, and the commands still work.
TEST_F(TextFields, KeysWithCommandControlOrOptionInsertNoText) {
  startEditing();
  const struct {
    const char* characters;
    unsigned long modifiers;
  } keys[] = {
      {"c", NSCommandKeyMask}, {"v", NSControlKeyMask}, {"q", NSAlternateKeyMask},
      {"4", NSCommandKeyMask | NSShiftKeyMask}, {"Z", NSShiftKeyMask}, {"\x7F", NSAlternateKeyMask},
  };
  for (const auto& k : keys) typeKeys(k.characters, k.modifiers);
  // Only shift-Z types; option-delete still deletes, and that deletion gives the second notice,
  // back to "12".
  EXPECT_EQ(log().texts, (std::vector<std::string>{"12Z", "12"}));
  EXPECT_EQ(text(send<id>(field, sel("stringValue"))), "12");
}

TEST_F(TextFields, CommandsAskTheDelegateThenDoTheDefaultOnNo) {
  struct Case {
    const char* key;
    unsigned long modifiers;
    BOOL answer;
    const char* command;
    bool stillEditing;
    const char* keyLoop;  // what the window was asked, "" for nothing
  } cases[] = {
      {"\r", 0, NO, "insertNewline:", false, ""},
      {"\r", 0, YES, "insertNewline:", true, ""},
      {"\x03", 0, NO, "insertNewline:", false, ""},
      {"\t", 0, NO, "insertTab:", true, "next"},
      {"\t", NSShiftKeyMask, NO, "insertBacktab:", true, "previous"},
      {"\x19", 0, NO, "insertBacktab:", true, "previous"},
      {"\t", 0, YES, "insertTab:", true, ""},
      {"\x1B", 0, NO, "cancelOperation:", true, ""},
  };
  // Each case starts editing again. Return answered NO ends the edit and makes the window the
  // first responder. Tab and back-tab keep the field editing and ask the window to move along the
  // key loop. A YES answer lets nothing else happen.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.answer ? " answered YES" : " answered NO"));
    log().commands.clear();
    log().keyLoop.clear();
    log().answer = c.answer;
    startEditing();
    typeKeys(c.key, c.modifiers);
    EXPECT_EQ(log().commands, std::vector<std::string>{c.command});
    EXPECT_EQ(send<id>(field, sel("currentEditor")) != nil, c.stillEditing);
    EXPECT_EQ(firstResponder() == window, !c.stillEditing);
    // An empty keyLoop entry means the window was asked nothing.
    EXPECT_EQ(log().keyLoop, std::string(c.keyLoop).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.keyLoop});
    // No command in the table changes the text.
    EXPECT_EQ(text(send<id>(field, sel("stringValue"))), "12");
  }
}

TEST_F(TextFields, RemovingAnEditedFieldEndsItsEditing) {
  startEditing();
  // Removing an ancestor rather than the field itself is enough to end the edit.
  send<void>(container, sel("removeFromSuperview"));
  EXPECT_EQ(firstResponder(), window);
  EXPECT_EQ(send<id>(field, sel("currentEditor")), nil);
  EXPECT_EQ(axo::standin::liveInstanceCount(cls("NSTextView")), 0) << "the editor went with the editing";
}

TEST_F(TextFields, ADelegateThatRemovesAndAutoreleasesTheFieldDuringReturnIsSafe) {
  log().removeOnReturn = true;
  startEditing();
  typeKeys("3");
  {
    axo::standin::AutoreleasePoolScope pool;
    // Return and 4 arrive in one event; once return has removed the field, the 4 is not typed into
    // it.
    send<void>(firstResponder(), sel("keyDown:"), keyEvent("\r4"));
    // Alive to the end of the dispatch, out of its window, not edited.
    EXPECT_EQ(send<id>(field, sel("window")), nil);
    EXPECT_EQ(send<id>(field, sel("currentEditor")), nil);
    field = nil;  // the edit's reference went with the autorelease
  }
  EXPECT_EQ(log().commands, std::vector<std::string>{"insertNewline:"});
  EXPECT_EQ(log().texts, std::vector<std::string>{"123"}) << "nothing typed after the field left";
  EXPECT_EQ(firstResponder(), window);
  // The pool's drain released the last reference, so no recording field remains.
  EXPECT_EQ(axo::standin::liveInstanceCount(fieldClass()), 0);
}

TEST_F(TextFields, NilStringsRaise) {
  // Both setters raise on nil, and neither changes the value.
  EXPECT_THROW(send<void>(field, sel("setStringValue:"), nil), axo::standin::ObjCException);
  EXPECT_THROW(send<void>(field, sel("setAttributedStringValue:"), nil), axo::standin::ObjCException);
  EXPECT_EQ(text(send<id>(field, sel("stringValue"))), "12") << "unchanged";
}

TEST_F(TextFields, SizeToFitGrowsWithTheFontAndTheText) {
  id small = send<id>(cls("NSFont"), sel("fontWithName:size:"), str("DejaVu Sans"), CGFloat(10));
  id large = send<id>(cls("NSFont"), sel("fontWithName:size:"), str("DejaVu Sans"), CGFloat(20));
  // Sets the font and the text, fits, and answers the new frame size.
  auto fitted = [&](id font, const char* s) {
    send<void>(field, sel("setFont:"), font);
    send<void>(field, sel("setStringValue:"), str(s));
    send<void>(field, sel("sizeToFit"));
    return send<NSRect>(field, sel("frame")).size;
  };
  const NSSize a = fitted(small, "Cutoff");
  const NSSize b = fitted(small, "Cutoff frequency");
  const NSSize c = fitted(large, "Cutoff");
  EXPECT_GT(b.width, a.width);
  // Longer text widens the field without changing its height.
  EXPECT_EQ(b.height, a.height);
  EXPECT_GT(c.width, a.width);
  EXPECT_GT(c.height, a.height);
  // A bezeled field's frame adds a pixel on every side.
  send<void>(field, sel("setBezeled:"), NO);
  // Without the bezel the same fit is 2 shorter, one pixel each off the top and the bottom.
  EXPECT_EQ(fitted(large, "Cutoff").height, c.height - 2);
  const NSSize empty = fitted(small, "");
  EXPECT_EQ(empty.width, 4) << "the margins alone";
}

TEST_F(TextFields, ARightAlignedFieldShowsWhatIsTyped) {
  send<void>(field, sel("setFont:"), send<id>(cls("NSFont"), sel("fontWithName:size:"), str("DejaVu Sans"), CGFloat(14)));
  send<void>(field, sel("setTextColor:"),
             send<id>(cls("NSColor"), sel("colorWithDeviceRed:green:blue:alpha:"), CGFloat(0.1), CGFloat(0.2),
                      CGFloat(0.6), CGFloat(1)));
  // Alignment 1 is set on the cell, and openTextFields reports it back below.
  send<void>(send<id>(field, sel("cell")), sel("setAlignment:"), NSInteger(1));
  startEditing();
  // typeKeys sends "0 Hz" as one key-down, which is appended to "12" to make "120 Hz".
  typeKeys("0 Hz");
  axo::standin::displayWindow(window);
  size_t width = 0, height = 0;
  LatticeTest::RGBAImage image;
  image.pixels = axo::standin::windowPixelsRGBA(window, &width, &height);
  image.width = int(width);
  image.height = int(height);
  EXPECT_TRUE(LatticeTest::matchesGolden(image, AXO_SOURCE_DIR "/tests/standin-objc/golden/text-field.png", 3));

  const auto fields = axo::standin::openTextFields();
  // openTextFields lists only fields in windows that have been ordered front.
  ASSERT_EQ(fields.size(), 0u) << "the window was never ordered front";
  send<void>(window, sel("orderFront:"), nil);
  const auto shown = axo::standin::openTextFields();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "120 Hz");
  EXPECT_EQ(shown[0].alignment, 1);
  EXPECT_EQ(shown[0].fontFamily, "DejaVu Sans");
  EXPECT_EQ(shown[0].fontSize, 14);
  EXPECT_TRUE(shown[0].editing);
  // The container sits 20 points below the top in the flipped frame view.
  EXPECT_TRUE(CGRectEqualToRect(shown[0].frame, CGRect{{10, 20}, {180, 30}}));
}

// The same through the harness, as a user clicks and types: the click
// starts editing, type() goes through the field editor, tab moves along the
// window's key-view loop to the next field.
TEST(TextFieldsByHand, ClickTypeAndTabAlongTheKeyViewLoop) {
  AxoTest::StandinScope world;
  log() = Log{};
  // The content is flipped, so y runs down from the top: the first field covers 10 to 34 and the
  // second 44 to 68.
  axo::standin::HostWindowOptions options;
  options.size = CGSize{200, 80};
  options.flippedContent = true;
  id window = axo::standin::makeHostWindow(options);
  id content = send<id>(window, sel("contentView"));
  id delegate = send<id>(send<id>(delegateClass(), sel("alloc")), sel("init"));
  id first = send<id>(make(fieldClass(), NSRect{{10, 10}, {180, 24}}), sel("autorelease"));
  id second = send<id>(make(fieldClass(), NSRect{{10, 44}, {180, 24}}), sel("autorelease"));
  for (id f : {first, second}) {
    send<void>(content, sel("addSubview:"), f);
    send<void>(f, sel("setDelegate:"), delegate);
  }
  // A loop of two fields: tab from either one goes to the other.
  send<void>(first, sel("setNextKeyView:"), second);
  send<void>(second, sel("setNextKeyView:"), first);

  // The click at (50, 20) falls inside the first field, which spans 10 to 34 down.
  axo::standin::click(window, CGPoint{50, 20});
  ASSERT_NE(send<id>(first, sel("currentEditor")), nil) << "the click started editing";
  axo::standin::type("440 Hz");
  EXPECT_EQ(text(send<id>(first, sel("stringValue"))), "440 Hz");
  // The delegate is asked insertTab:, and its default answer of NO lets the window move on to the
  // next key view.
  axo::standin::key(axo::standin::KeyPress{"\t", "", 48, 0});
  EXPECT_EQ(send<id>(first, sel("currentEditor")), nil);
  ASSERT_NE(send<id>(second, sel("currentEditor")), nil) << "tab moved to the next key view";
  EXPECT_EQ(send<id>(window, sel("firstResponder")), send<id>(second, sel("currentEditor")));
  axo::standin::type("x");
  // The back-tab character with a modifier flag set; the delegate sees insertBacktab:.
  axo::standin::key(axo::standin::KeyPress{"\x19", "", 48, 0x200});
  EXPECT_NE(send<id>(first, sel("currentEditor")), nil) << "back-tab went back";
  EXPECT_EQ(text(send<id>(second, sel("stringValue"))), "x");
  EXPECT_EQ(log().commands, (std::vector<std::string>{"insertTab:", "insertBacktab:"}));
  // The field and its editor take their clicks and keys.
  for (const auto& u : axo::standin::takeUnhandledEvents()) ADD_FAILURE() << "unhandled " << u.selector;

  // The fields are autoreleased and kept by the content view, so only the delegate and the window
  // are released here.
  send<void>(delegate, sel("release"));
  send<void>(window, sel("release"));
}

}  // namespace
