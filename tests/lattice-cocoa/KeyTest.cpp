// Keys from AppKit to the toolkit's key record, and what the toolkit leaves
// going back to AppKit's key-view loop and responder chain.
#include "CocoaFixture.h"

#include <Carbon/CarbonEvents.h>

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

class KeyTest : public CocoaFixture
{
protected:
    // Clearing after focusing drops the calls that opening and making the view first responder
    // produced, so each test sees only what its own events cause.
    void SetUp() override
    {
        open();
        makeViewFirstResponder();
        callback.clear();
    }

    // A plain text field of the host window, outside the frame view.
    id addField(const CGRect& rect)
    {
        // The field starts with one reference from alloc/init; addSubview: gives the host its own,
        // and the release drops this method's. The returned pointer is borrowed and lives as long
        // as the host keeps the field.
        id field = send<id>(send<id>(reinterpret_cast<id>(objc_getClass("NSTextField")), sel("alloc")),
                            sel("initWithFrame:"), rect);
        send<void>(host, sel("addSubview:"), field);
        send<void>(field, sel("release"));
        return field;
    }

    // Walks the superview chain from the responder and is true when it reaches the view. The
    // focused responder may be a view nested inside the field rather than the field itself. A nil
    // responder gives false.
    static bool inside(id responder, id view)
    {
        for (id v = responder; v; v = send<id>(v, sel("superview")))
            if (v == view)
                return true;
        return false;
    }
};

TEST_F(KeyTest, EventsBecomeKeyCodes)
{
    // Each case is checked in both the down and the up record. A key given as a virtual key has
    // character 0, and a key given as a character has virtualKey 0.
    struct Case
    {
        const char* what;
        sa::KeyPress press;
        int32_t character;
        uint8_t virtualKey;
        uint8_t modifiers;
    };
    const std::string f13 = "\xEF\x9C\x90";            // U+F710
    const std::string forwardDelete = "\xEF\x9C\xA8";  // U+F728
    const std::string f1 = "\xEF\x9C\x84";             // U+F704
    // The same "5" becomes virtual key 29 on key code 87 but the character '5' on 23, and both
    // "\x08" and "\x7f" give backspace. The dead key's empty string and the composed "ab" give
    // neither a character nor a virtual key; the dead key keeps its option modifier. Shift+A
    // arrives lowered as 'a'. Control and command map to kAxoModifier4 and kAxoModifier8.
    const Case cases[] = {
        {"shift+A", {"A", "A", 0, shiftKey}, 'a', 0, kAxoModifierShift},
        {"keypad 5", {"5", "5", 87, 0}, 0, 29, 0},
        {"main-row 5", {"5", "5", 23, 0}, '5', 0, 0},
        {"keypad enter", {"\x03", "\x03", 76, 0}, 0, kAxoKeyEnter, 0},
        {"return", {"\r", "\r", 36, 0}, 0, kAxoKeyReturn, 0},
        {"F13 on an ordinary key code", {f13, f13, 105, 0}, 0xF710, 0, 0},
        {"F1", {f1, f1, 122, 0}, 0, kAxoKeyF1, 0},
        {"dead key", {"", "", 32, optionKey}, 0, 0, kAxoModifierOption},
        {"composed", {"ab", "ab", 0, 0}, 0, 0, 0},
        {"backspace", {"\x08", "\x08", 51, 0}, 0, kAxoKeyBackspace, 0},
        {"delete", {"\x7f", "\x7f", 51, 0}, 0, kAxoKeyBackspace, 0},
        {"forward delete", {forwardDelete, forwardDelete, 117, 0}, 0, kAxoKeyDelete, 0},
        {"accented capital", {"\xC3\x89", "\xC3\x89", 0, shiftKey}, 0xE9, 0, kAxoModifierShift},
        {"every modifier", {"x", "x", 7, shiftKey | optionKey | controlKey | cmdKey}, 'x', 0,
         kAxoModifierShift | kAxoModifierOption | kAxoModifier4 | kAxoModifier8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared per case so that callsOf sees only this case's press and release.
        callback.clear();
        sa::keyDown(c.press);
        sa::keyUp(c.press);
        const auto downs = callback.callsOf(Kind::KeyDown);
        const auto ups = callback.callsOf(Kind::KeyUp);
        // A press can produce more than one KeyDown, as the command-key test shows, so only the
        // last is compared; the release must produce exactly one KeyUp.
        ASSERT_FALSE(downs.empty());
        ASSERT_EQ(ups.size(), 1u);
        for (const AxoKeyCode& key : {downs.back().key, ups[0].key})
        {
            EXPECT_EQ(key.character, c.character);
            EXPECT_EQ(key.virtualKey, c.virtualKey);
            EXPECT_EQ(key.modifiers, c.modifiers);
        }
    }
    sa::takeUnhandledEvents();
}

TEST_F(KeyTest, AnUnhandledCommandKeyArrivesTwiceAsAppKitDeliversIt)
{
    sa::keyDown({"s", "s", 1, cmdKey});
    EXPECT_EQ(callback.callsOf(Kind::KeyDown).size(), 2u);   // performKeyEquivalent:, then keyDown:
    // With the toolkit reporting the key handled, performKeyEquivalent: keeps it and no keyDown:
    // follows, leaving a single call.
    callback.keyResult = true;
    callback.clear();
    sa::keyDown({"s", "s", 1, cmdKey});
    EXPECT_EQ(callback.callsOf(Kind::KeyDown).size(), 1u);
    sa::takeUnhandledEvents();
}

TEST_F(KeyTest, UnhandledTabMovesTheKeyView)
{
    // The chain is before, then view, then after: a tab from the view goes to after. Shift-tab
    // goes back to before, because AppKit derives the previous key view from these links.
    id before = addField(CGRectMake(10, 200, 80, 20));
    id after = addField(CGRectMake(100, 200, 80, 20));
    send<void>(view, sel("setNextKeyView:"), after);
    send<void>(before, sel("setNextKeyView:"), view);

    sa::key({"\t", "\t", 48, 0});
    EXPECT_TRUE(inside(sa::focusedResponder(), after));

    // The tab above moved the focus away, so the view is made first responder again before each
    // press.
    makeViewFirstResponder();
    sa::key({"\x19", "\x19", 48, shiftKey});
    EXPECT_TRUE(inside(sa::focusedResponder(), before));

    // A tab the toolkit takes stays with it.
    makeViewFirstResponder();
    callback.keyResult = true;
    sa::key({"\t", "\t", 48, 0});
    EXPECT_EQ(sa::focusedResponder(), view);
}

TEST_F(KeyTest, KeyEquivalentsWithTheFocusElsewhereAreNotTheToolkits)
{
    id field = addField(CGRectMake(10, 200, 80, 20));
    // With the text field focused instead of the frame view, command-S must not reach the toolkit
    // at all, not even through performKeyEquivalent:.
    send<BOOL>(window, sel("makeFirstResponder:"), field);
    callback.clear();
    sa::keyDown({"s", "s", 1, cmdKey});
    EXPECT_TRUE(callback.callsOf(Kind::KeyDown).empty());
    send<BOOL>(window, sel("makeFirstResponder:"), nil);
    sa::takeUnhandledEvents();
}

} // namespace
} // namespace LatticeTest
