// The native field of a text edit: typed into through the display, ended by
// return, escape and the tab keys, placed and styled from the control.
#include "NativeControlFixture.h"

#include "lattice/controls/CTextEdit.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/platform/mac/CocoaTextEdit.h"
#include "lattice/platform/mac/CoreTextFont.h"

#include <Carbon/CarbonEvents.h>

namespace LatticeTest {
namespace {

// Each press is recorded by the callback through keyText as character/virtualKey/modifiers. So the
// expected entry "key 0/4/0" for return reads as character 0, virtual key 4 and no modifiers, and
// shift-tab differs from tab only in the modifiers field (1).
const sa::KeyPress kReturn{"\r", "", 36, 0};
const sa::KeyPress kEscape{"\x1b", "", 53, 0};
const sa::KeyPress kTab{"\t", "", 48, 0};
const sa::KeyPress kShiftTab{"\t", "", 48, shiftKey};

std::string keyText(const AxoKeyCode& key)
{
    return "key " + std::to_string(key.character) + "/" + std::to_string(key.virtualKey) + "/" +
           std::to_string(key.modifiers);
}

// The control's side of a field, answering and recording as the test says.
class ScriptedEditCallback : public IPlatformTextEditCallback
{
public:
    CColor getEditBackColor() const override { return kBlackCColor; }
    CColor getEditFontColor() const override { return kWhiteCColor; }
    CFontDesc* getEditFont() const override { return kNormalFont; }
    CHoriTxtAlign getEditAlignment() const override { return kLeftText; }
    UTF8StringPtr getEditText() const override { return text; }
    CRect getEditRect() const override { return rect; }
    CRect getVisibleEditRect() const override { return rect; }
    CPoint getEditTextInset() const override { return CPoint(2, 2); }
    void editFocusLost(bool returnPressed) override
    {
        journal.push_back(returnPressed ? "lost with return" : "lost without return");
    }
    bool editKeyDown(const AxoKeyCode& key) override
    {
        journal.push_back(keyText(key));
        // Releasing here, during the key callback, lets a test check that the field makes no
        // further call once the control has ended the edit. edit is nulled so nothing touches it
        // afterwards.
        if (endOnKey && edit)
        {
            edit->release();
            edit = nullptr;
        }
        return keyAnswer;
    }
    void editTextChanged() override { journal.push_back("changed"); }

    UTF8StringPtr text = "";
    CRect rect = CRect(20, 20, 180, 44);
    bool keyAnswer = false;
    bool endOnKey = false;
    IPlatformTextEdit* edit = nullptr;
    Journal journal;
};

class TextFieldTest : public CocoaFixture
{
protected:
    // Every test in this fixture works in a 300 by 160 frame.
    void SetUp() override { open(CRect(0, 0, 300, 160)); }
};

TEST_F(TextFieldTest, KeysTheControlLeavesEndOrMoveAsTheirKind)
{
    struct Case
    {
        const char* what;
        sa::KeyPress press;
        Journal expected;
    };
    // Return and escape end the edit, so the callback also sees a focus-loss entry with the
    // matching flag. Tab and shift-tab produce only the key entry, because keyAnswer stays false
    // and nothing ends the field.
    const Case cases[] = {
        {"return ends with the return flag", kReturn, {"key 0/4/0", "lost with return"}},
        {"escape ends without it", kEscape, {"key 0/6/0", "lost without return"}},
        {"tab", kTab, {"key 0/2/0"}},
        {"shift-tab is tab with shift", kShiftTab, {"key 0/2/1"}},
    };
    // Taken once before the loop, so each case must bring the total live instance count back to
    // the same value.
    const long liveBefore = sa::liveInstanceCountTotal();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedEditCallback control;
        {
            sa::AutoreleasePoolScope pool;
            control.edit = frame->createPlatformTextEdit(&control);
            ASSERT_NE(control.edit, nullptr);
            EXPECT_EQ(runtimeInstanceCount(kTextFieldSlot), 1);
            sa::type("ab");
            // Each typed character reports its own change, so typing "ab" produces two "changed"
            // entries.
            EXPECT_EQ(control.journal, (Journal{"changed", "changed"}));
            EXPECT_STREQ(control.edit->getText(), "ab");
            control.journal.clear();
            sa::key(c.press);
            EXPECT_EQ(control.journal, c.expected);
            control.edit->release();
        }
        EXPECT_EQ(runtimeInstanceCount(kTextFieldSlot), 0);
        EXPECT_EQ(sa::liveInstanceCountTotal(), liveBefore);
    }
}

TEST_F(TextFieldTest, AKeyThatEndsTheEditIsTheLastCallOnIt)
{
    sa::AutoreleasePoolScope pool;
    for (const sa::KeyPress& press : {kReturn, kEscape})
    {
        ScriptedEditCallback control;
        control.endOnKey = true;
        control.edit = frame->createPlatformTextEdit(&control);
        ASSERT_NE(control.edit, nullptr);
        sa::key(press);
        // Exactly one entry, the key, is expected. The streamed last entry shows what followed if
        // the field called back after the release.
        EXPECT_EQ(control.journal.size(), 1u) << control.journal.back();
        EXPECT_EQ(control.edit, nullptr);
        // A field released during its own key callback must also have left the display's list of
        // open text fields.
        EXPECT_TRUE(sa::openTextFields().empty());
    }
    EXPECT_EQ(runtimeInstanceCount(kTextFieldSlot), 0);
}

TEST_F(TextFieldTest, TextThatIsNotUTF8ShowsAsAnEmptyField)
{
    ScriptedEditCallback control;
    control.text = "\xC3";
    sa::AutoreleasePoolScope pool;
    IPlatformTextEdit* const edit = frame->createPlatformTextEdit(&control);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(sa::openTextFields().size(), 1u);
    EXPECT_EQ(sa::openTextFields()[0].text, "");
    // After showing empty for text that is not UTF-8, the field still accepts valid text. Bad
    // bytes passed to setText report success but read back as empty.
    EXPECT_TRUE(edit->setText("Bass"));
    EXPECT_STREQ(edit->getText(), "Bass");
    EXPECT_TRUE(edit->setText("\xFF\xFE"));
    EXPECT_STREQ(edit->getText(), "");
    edit->release();
}

using TextEditTest = NativeControlFixture;

// Builds a control with tag 5 and text "Init". Its inset of 4 is the value the geometry test
// halves to 2 on the left.
CTextEdit* addEdit(CFrame* frame, CControlListener* listener, const CRect& rect, CHoriTxtAlign alignment)
{
    CTextEdit* const edit = new CTextEdit(rect, listener, 5, "Init");
    edit->setFont(kNormalFont);
    edit->setAlignment(alignment);
    edit->setTextInset(CPoint(4, 4));
    edit->setBackColor(CColor(20, 22, 28));
    edit->setFontColor(CColor(240, 200, 120));
    frame->addView(edit);
    return edit;
}

TEST_F(TextEditTest, TypingEndsWithReturnOrEscapeAndTheFocusComesBack)
{
    struct Case
    {
        const char* what;
        sa::KeyPress end;
        const char* text;
        Journal reported;
        bool returnPressed;
    };
    // Escape leaves the control's text at "Init" and reports nothing to the listener. Return
    // commits "Init Pad" with begin, changed and end entries.
    const Case cases[] = {
        {"return takes the text", kReturn, "Init Pad", {"begin", "changed 0", "end"}, true},
        {"escape drops it", kEscape, "Init", {}, false},
    };
    CTextEdit* const edit = addEdit(frame, &listener, CRect(40, 50, 240, 90), kLeftText);
    show();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        journal.clear();
        // Restored on each pass so the escape case starts from the same text the return case began
        // with.
        edit->setText("Init");
        // The point (100, 70) lies inside the control's rect (40, 50, 240, 90), so the click
        // starts editing.
        sa::click(window, CGPointMake(100, 70));
        ASSERT_TRUE(edit->isEditing());
        ASSERT_EQ(sa::openTextFields().size(), 1u);
        EXPECT_TRUE(sa::openTextFields()[0].editing);
        sa::type(" Pad");
        EXPECT_EQ(sa::openTextFields()[0].text, "Init Pad");
        sa::key(c.end);
        EXPECT_FALSE(edit->isEditing());
        EXPECT_STREQ(edit->getText(), c.text);
        EXPECT_EQ(journal, c.reported);
        EXPECT_EQ(edit->wasReturnPressed(), c.returnPressed);
        EXPECT_TRUE(sa::openTextFields().empty());
        // Ending the edit returns keyboard focus to the frame's own view.
        EXPECT_EQ(sa::focusedResponder(), frameView);
        expectLiveInstancesBack(c.what);
    }
}

TEST_F(TextEditTest, TheFieldSitsOverTheControlInItsFontAndAlignment)
{
    struct Case
    {
        CHoriTxtAlign alignment;
        long appKitAlignment;
    };
    // Each text alignment is paired with the alignment number the native field is expected to
    // report.
    for (const Case& c : {Case{kLeftText, 0}, Case{kCenterText, 2}, Case{kRightText, 1}})
    {
        SCOPED_TRACE(c.alignment);
        // Taller than a line of 12-point text, so the line sits in the middle.
        const CRect rect(40, 50, 240, 90);
        CTextEdit* const edit = addEdit(frame, &listener, rect, c.alignment);
        // Focusing the control opens the field directly, with no click.
        frame->setFocusView(edit);
        ASSERT_TRUE(edit->isEditing());
        const auto fields = sa::openTextFields();
        ASSERT_EQ(fields.size(), 1u);
        const sa::TextFieldInfo& field = fields[0];
        EXPECT_EQ(field.alignment, c.appKitAlignment);
        EXPECT_EQ(field.text, "Init");
        EXPECT_EQ(field.fontSize, 12);
        auto* const font = dynamic_cast<CoreTextFont*>(kNormalFont->platformFont());
        ASSERT_NE(font, nullptr);
        CFStringRef family = CTFontCopyFamilyName(font->getFontRef());
        // Fixed 128-byte buffer. CFStringGetCString leaves it empty if the name does not fit,
        // which would then fail the comparison.
        char familyName[128] = {};
        CFStringGetCString(family, familyName, sizeof familyName, kCFStringEncodingUTF8);
        // The family name comes from a Copy call, so the test owns it and releases it here.
        CFRelease(family);
        EXPECT_EQ(field.fontFamily, familyName);

        // Half the inset of 4 on the left; one line high, centred in the rest
        // of the height, which the plain container counts from its bottom.
        const CGFloat lineHeight = field.frame.size.height;
        // Worked example with rect height 40: insideHeight is 38. If the line were 16 high,
        // fromBottom would be (38 - 16) / 2 = 11, and origin.y would be 90 - 11 - 16 = 63.
        const CGFloat insideHeight = rect.getHeight() - 2;
        ASSERT_LT(lineHeight, insideHeight);
        // With left 40 and width 200, the field is expected at x 42 and 198 wide.
        EXPECT_EQ(field.frame.origin.x, rect.left + 2);
        EXPECT_EQ(field.frame.size.width, rect.getWidth() - 2);
        const CGFloat fromBottom = (insideHeight - lineHeight) / 2;
        EXPECT_EQ(field.frame.origin.y, rect.bottom - fromBottom - lineHeight);

        // The field follows the control.
        edit->setViewSize(CRect(40, 60, 240, 100));
        // The control's top and bottom both move down by 10 while its height stays 40, so the
        // field's origin moves by exactly 10.
        EXPECT_EQ(sa::openTextFields().at(0).frame.origin.y, field.frame.origin.y + 10);

        frame->setFocusView(nullptr);
        EXPECT_FALSE(edit->isEditing());
        frame->removeView(edit);
        expectLiveInstancesBack("the field");
    }
}

} // namespace
} // namespace LatticeTest
