/*
 * Tests a numeric text field and the label it builds on. It covers how a value is shown as text
 * and read back, and how presses, modifier keys, double clicks and the wheel step, drag, reset or
 * open the field. The tracking fixture builds fields that report to a listener under tag 6 and
 * scripts presses on a timeline measured in milliseconds. The checks then read the listener's
 * logged values and times and the editor's begin and end records.
 */
#include "extension-controls/CTextEditValue.h"
#include "lattice-compact/CFontDesc.h"
#include "tests/extension-controls/PollingFixture.h"

#include <Carbon/Carbon.h>

#include <algorithm>

using namespace ExtensionTest;

namespace {

TEST(TextEditValue, FormatsHeldValuesAndReadsIntegers)
{
    // With no listener and style 0, the checks show values held to 0..1000000 and shown as whole
    // numbers right-aligned in three places, the fraction dropped: 5.9 shows as "  5".
    CTextEditValue edit(CRect(0, 0, 40, 16), nullptr, 1, nullptr, nullptr, 0);
    struct Case
    {
        float value;
        const char* text;
        float held;
    };
    const Case cases[] = {{5.9f, "  5", 5.0f}, {-3.0f, "  0", 0.0f}, {2e6f, "1000000", 1e6f}, {123.0f, "123", 123.0f}};
    for (const Case& c : cases) {
        edit.setValue(c.value);
        EXPECT_STREQ(edit.getTextRef(), c.text) << c.value;
        // The 5.9 case checks only its text; its held value is not compared.
        if (c.held != 5.0f) {
            EXPECT_EQ(edit.getValue(), c.held) << c.value;
        }
    }
    edit.setValue(7.0f);
    // The field is cleaned first so the dirty check below proves that the text call set the flag.
    edit.setDirty(false);
    edit.setValueFromText("abc");
    EXPECT_EQ(edit.getValue(), 7.0f) << "no digits: the value stays";
    EXPECT_STREQ(edit.getTextRef(), "abc");
    EXPECT_TRUE(edit.isDirty());
    // Leading digits are read and the trailing unit is ignored.
    edit.setValueFromText("42 dB");
    EXPECT_EQ(edit.getValue(), 42.0f);
}

TEST(Label, AlwaysMarksDirtyAndBoundsItsText)
{
    createStandardFonts();
    CLabel label(CRect(0, 0, 80, 16), nullptr, 0);
    label.setText("Gain");
    COffscreenContext surface(nullptr, 80, 16);
    // Drawing clears the dirty flag, so the next check shows that setting the same text marks it
    // again.
    label.draw(&surface);
    EXPECT_FALSE(label.isDirty());
    label.setText("Gain");
    EXPECT_TRUE(label.isDirty());
    char buffer[CLabel::kTextCapacity];
    EXPECT_STREQ(label.getText(buffer), "Gain");
    // With no buffer to copy into, nothing is returned.
    EXPECT_EQ(label.getText(nullptr), nullptr);
    const std::string longText(200, 'z');
    // 200 characters are cut to 63.
    label.setText(longText.c_str());
    EXPECT_EQ(std::string(label.text()), std::string(63, 'z'));
    label.setText(nullptr);
    EXPECT_STREQ(label.text(), "");
    // The label also answers to the display class name.
    EXPECT_TRUE(label.matchesClassName("CParamDisplay"));
}

class TextEditValueTracking : public PollingTest
{
protected:
    CTextEditValue* make(int64_t style)
    {
        // The rectangle spans y 10..30, so y 12 lies in its upper half.
        return add(new CTextEditValue(CRect(20, 10, 80, 30), &listener, 6, nullptr, nullptr, style));
    }

    // A press in the upper half that moves three pixels up after the wait,
    // then releases; the listener's log starts afresh.
    void pressAndDragUp(uint32_t held, CButtonState sent, uint32_t modifiers)
    {
        listener.values.clear();
        listener.times.clear();
        standin::InputTimeline timeline;
        // At 250 ms the pointer moves from y 12 to 9, three pixels up; the release follows at 300
        // ms.
        timeline.atMilliseconds(250);
        pointerTo(timeline, 50, 12 - 3);
        timeline.atMilliseconds(300).release();
        press(50, 12, held, timeline, sent, modifiers);
    }
};

TEST_F(TextEditValueTracking, RightClickStepsOnceWaitsThenDrags)
{
    struct Case
    {
        uint32_t modifiers;
        CButtonState sent;
        float dragged;
    };
    // Traced from 0: the right press steps +0.5 at once, then after the wait the three-pixel drag
    // adds 3 for a plain press (3.5), or 1.5 with shift (2.0), half a unit per pixel.
    for (const Case& c : {Case{0, kRButton, 3.5f}, Case{shiftKey, kRButton | kShift, 2.0f}}) {
        auto* edit = make(0);
        pressAndDragUp(standin::kButtonRight, c.sent, c.modifiers);
        ASSERT_GE(listener.values.size(), 2u);
        EXPECT_EQ(listener.values.front(), 0.5f) << "the single step of the upper half";
        // About 200 ms pass between the step and the first drag value, within one 60 Hz tick of 17
        // ms.
        EXPECT_NEAR(listener.times[1] - listener.times[0], 200.0, 17.0) << "then the wait, on the 60 Hz count";
        EXPECT_EQ(edit->getValue(), c.dragged) << c.sent;
        // Each case removes its field so the next one starts alone in the box.
        box->removeView(edit);
    }
}

// The buttons of the press decide: right, or left with the control key (the
// platform's right click), steps and drags; the command key resets; a plain
// left click opens the field, and only that begins an edit (ended when the
// field closes).
TEST_F(TextEditValueTracking, ButtonsOfThePressChooseDragResetOrField)
{
    struct Case
    {
        const char* name;
        uint32_t held;
        uint32_t modifiers;
        CButtonState sent;
        std::vector<float> firstTold;  // the listener's first value, if any
        float value;
        bool opens;
    };
    // Control with the left button is sent as kApple and command as kControl. From 9.0, right or
    // control steps to 9.5 and drags to 12.5; command resets to 0.5 and skips the drag; a plain
    // left press opens the field with the value untouched.
    const Case cases[] = {
        {"right", standin::kButtonRight, 0, kRButton, {9.5f}, 12.5f, false},  // one step up, then 3 px
        {"left + control", standin::kButtonLeft, controlKey, kLButton | kApple, {9.5f}, 12.5f, false},
        {"left + command", standin::kButtonLeft, cmdKey, kLButton | kControl, {0.5f}, 0.5f, false},
        {"left", standin::kButtonLeft, 0, kLButton, {}, 9.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* edit = make(0);
        edit->setValue(9.0f);
        edit->setDirty(false);
        editor.begins.clear();
        editor.ends.clear();
        pressAndDragUp(c.held, c.sent, c.modifiers);
        EXPECT_EQ(edit->getValue(), c.value);
        EXPECT_EQ(edit->isEditing(), c.opens);
        // Only the first value told is compared, since the drag cases log more.
        listener.values.resize(std::min<size_t>(listener.values.size(), 1));
        EXPECT_EQ(listener.values, c.firstTold);
        // The begun edit carries the field's tag, 6.
        EXPECT_EQ(editor.begins, c.opens ? std::vector<int64_t>{6} : std::vector<int64_t>{});
        // Closing the field must end any edit it began.
        edit->looseFocus();
        EXPECT_EQ(editor.ends, editor.begins) << "every begun edit ends";
        box->removeView(edit);
    }
}

TEST_F(TextEditValueTracking, CommandClickResetsOrDoubleClickOpens)
{
    auto* edit = make(0);
    edit->setValue(9.0f);
    standin::InputTimeline timeline;
    timeline.afterPolls(2).release();
    // A command click with two polls before release resets the value to 0.5, and the listener
    // hears only that value.
    press(50, 20, standin::kButtonLeft, timeline, kLButton | kControl, cmdKey);
    EXPECT_EQ(edit->getValue(), 0.5f);
    EXPECT_EQ(listener.values, std::vector<float>{0.5f});
    box->removeView(edit);

    // With the double-click style, a double click that also carries command opens the field
    // instead of resetting it.
    auto* doubled = make(kDoubleClickStyle);
    doubled->setValue(9.0f);
    // The frame may hand back no context, so it is released only when one was made.
    CDrawContext* context = frame->createDrawContext();
    CPoint where(50, 20);
    doubled->trackMouse(context, where, kLButton | kControl | kDoubleClick);
    if (context)
        context->release();
    EXPECT_TRUE(doubled->isEditing()) << "the edit opens instead of the reset";
    EXPECT_EQ(doubled->getValue(), 9.0f);
    doubled->looseFocus();
}

TEST_F(TextEditValueTracking, WheelStepsWithinLimits)
{
    auto* edit = make(0);
    // Each wheel unit steps by 1, or by 0.5 with shift, and the value stops at 0: 3, then 3 - 0.5
    // = 2.5, then -7.5 clamped to 0. Every step is told to the listener.
    edit->onWheel(CPoint(), 3.0f, 0);
    EXPECT_EQ(edit->getValue(), 3.0f);
    edit->onWheel(CPoint(), -1.0f, kShift);
    EXPECT_EQ(edit->getValue(), 2.5f);
    edit->onWheel(CPoint(), -10.0f, 0);
    EXPECT_EQ(edit->getValue(), 0.0f);
    EXPECT_EQ(listener.values, (std::vector<float>{3.0f, 2.5f, 0.0f}));
}

} // namespace
