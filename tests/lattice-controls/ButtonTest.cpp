/*
 * Exercises the on-off, kick, check-box and text buttons through the ControlFrameTest fixture.
 * `attach` places a control in the frame, `press`, `move`, `release` and `key` drive input, and
 * `journal` records edit and value messages in the order they arrive. Expected journals come from
 * `gestureReporting`, and tests clear the journal before the step they check. Drawing is inspected
 * through `drawnOffset` (the bitmap source offset) or a RecordingDrawContext that lists draw
 * calls.
 */
#include "ControlTestSupport.h"

#include "lattice/controls/CButton.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/LatticeGlobals.h"

#include <cmath>
#include "tests/support/RecordingDrawContext.h"

using namespace Lattice;
using namespace LatticeTest;

namespace {

// One whole gesture reporting `values` in order, as the journal shows it for tag 5.
Journal gestureReporting(std::initializer_list<const char*> values)
{
    // A gesture opens with three entries, in this order.
    Journal expected = {"begin", "msg kMessageBeginEdit", "editor begin 5"};
    for (const char* value : values) {
        expected.push_back(std::string("changed ") + value);
        expected.push_back("msg kMessageValueChanged");
    }
    // It closes with the editor end first, then the control's end and the end-edit message.
    expected.insert(expected.end(), {"editor end 5", "end", "msg kMessageEndEdit"});
    return expected;
}

// Expects a begin and an end with no value change between them.
const Journal kEmptyGesture = gestureReporting({});

using ButtonTest = ControlFrameTest;

} // namespace

TEST_F(ButtonTest, OnOffButtonTogglesOnClickAndReturn)
{
    COnOffButton* const button = attach(new COnOffButton(CRect(10, 10, 50, 30), nullptr, 5));
    // Toggles on the press alone: the return code declines move and up events, and the whole
    // gesture is already in the journal.
    EXPECT_EQ(press(button, 20, 20), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(journal, gestureReporting({"1"}));
    journal.clear();
    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    // Return toggles back to 0 as a complete gesture of its own. A result of 1 means handled.
    EXPECT_EQ(button->onKeyDown(returnKey), 1);
    EXPECT_EQ(journal, gestureReporting({"0"}));

    button->setValue(0.4f);   // between the ends: a click goes to the maximum
    // Any value other than 1 goes to the maximum on a click, so 0.4 becomes 1.
    press(button, 20, 20);
    EXPECT_EQ(button->getValue(), 1.f);

    journal.clear();
    EXPECT_EQ(press(button, 20, 20, kRButton), kMouseEventNotHandled);
    AxoKeyCode shiftReturn = key(kVirtualKeyReturn, 1);
    // Return with a modifier gives -1 (not handled), and like the right click it journals nothing.
    EXPECT_EQ(button->onKeyDown(shiftReturn), -1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ButtonTest, BitmapHalvesAndSubImages)
{
    // The 40 x 80 strip holds two 40-high images: value 0 draws from y 0 and value 1 from y 40.
    CBitmap* const strip = new CBitmap(40, 80);
    COnOffButton* const onOff = attach(new COnOffButton(CRect(0, 0, 40, 40), nullptr, 5, strip));
    EXPECT_EQ(drawnOffset(onOff), CPoint(0, 0));
    onOff->setValue(1);
    EXPECT_EQ(drawnOffset(onOff), CPoint(0, 40));
    // Fitting keeps one image, 40 x 40, not the whole strip.
    EXPECT_TRUE(onOff->sizeToFit());
    EXPECT_EQ(onOff->viewSize(), CRect(0, 0, 40, 40));

    CKickButton* const kick = attach(new CKickButton(CRect(0, 50, 40, 90), nullptr, 5, strip, CPoint(0, 0)));
    // One image's height comes from the control's height of 40.
    EXPECT_EQ(kick->getHeightOfOneImage(), 40);
    kick->setValue(1);
    EXPECT_EQ(drawnOffset(kick), CPoint(0, 40));
    kick->setMax(0.5f);   // the value above the maximum is clamped when drawn
    EXPECT_EQ(drawnOffset(kick), CPoint(0, 40));
    EXPECT_EQ(kick->getValue(), 0.5f);
    strip->release();

    COnOffButton* const bare = attach(new COnOffButton(CRect(0, 0, 10, 10)));
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    bare->draw(&context);
    // Without a bitmap, nothing is drawn and fitting fails.
    EXPECT_TRUE(context.calls.empty());
    EXPECT_FALSE(bare->sizeToFit());
}

TEST_F(ButtonTest, KickButtonMouse)
{
    CKickButton* const kick = attach(new CKickButton(CRect(10, 10, 50, 30), nullptr, 5));
    // Unlike the on-off button, the press is handled with move and up events wanted, and the value
    // goes to 1 until release.
    EXPECT_EQ(press(kick, 20, 20), kMouseEventHandled);
    EXPECT_EQ(kick->getValue(), 1.f);
    EXPECT_EQ(release(kick, 20, 20), kMouseEventHandled);
    EXPECT_EQ(journal, gestureReporting({"1", "0"}));

    // Dragged out before the release: only the release is reported.
    journal.clear();
    press(kick, 20, 20);
    move(kick, 80, 20);
    // Leaving the control returns the value to 0 before the release.
    EXPECT_EQ(kick->getValue(), 0.f);
    release(kick, 80, 20);
    EXPECT_EQ(journal, gestureReporting({"0"}));

    EXPECT_EQ(press(kick, 20, 20, kRButton), kMouseEventNotHandled);
}

TEST_F(ButtonTest, KickButtonReportsPressedOnlyAtItsMaximum)
{
    CKickButton* const kick = attach(new CKickButton(CRect(10, 10, 50, 30), nullptr, 5));
    kick->setMin(-1);
    kick->setValue(-1);
    press(kick, 20, 20);
    // With a minimum of -1, moving out returns to -1, and the release reports -1 instead of a 0 or
    // 1.
    move(kick, 80, 20);   // outside: back at the minimum, which is not 0
    journal.clear();
    release(kick, 80, 20);
    // The journal starts at the release, because it was cleared after the press and move.
    EXPECT_EQ(journal, (Journal{"changed -1", "msg kMessageValueChanged", "editor end 5", "end",
                                "msg kMessageEndEdit"}));
}

TEST_F(ButtonTest, KickButtonReturnKey)
{
    CKickButton* const kick = attach(new CKickButton(CRect(10, 10, 50, 30), nullptr, 5));
    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    EXPECT_EQ(kick->onKeyDown(returnKey), 1);
    // The gesture begins on the first key-down. A repeat is still handled but adds no entries, and
    // the key-up reports 0 and ends it.
    EXPECT_EQ(kick->onKeyDown(returnKey), 1);   // repeat while held: nothing
    EXPECT_EQ(kick->onKeyUp(returnKey), 1);
    EXPECT_EQ(journal, gestureReporting({"1", "0"}));

    // A key-up whose key-down began nothing ends nothing.
    journal.clear();
    kick->setValue(1);
    journal.clear();
    // With the value already at 1, the key-down begins no gesture. The key-up still sets 0 and
    // reports it, but with no end messages.
    kick->onKeyDown(returnKey);
    kick->onKeyUp(returnKey);
    EXPECT_EQ(journal, (Journal{"changed 0", "msg kMessageValueChanged"}));

    AxoKeyCode other = key(kVirtualKeyUp);
    EXPECT_EQ(kick->onKeyDown(other), -1);
    EXPECT_EQ(kick->onKeyUp(other), -1);
}

TEST_F(ButtonTest, CheckBoxClicks)
{
    CCheckBox* const box = attach(new CCheckBox(CRect(10, 10, 110, 30), nullptr, 5, "Sync"));
    // The box is highlighted while held and toggles only on release.
    EXPECT_EQ(press(box, 20, 20), kMouseEventHandled);
    EXPECT_TRUE(box->isHilighted());
    EXPECT_EQ(release(box, 20, 20), kMouseEventHandled);
    EXPECT_FALSE(box->isHilighted());
    EXPECT_EQ(journal, gestureReporting({"1"}));

    journal.clear();
    press(box, 20, 20);
    move(box, 200, 20);
    EXPECT_FALSE(box->isHilighted());
    release(box, 200, 20);
    EXPECT_EQ(box->getValue(), 1.f);
    // Released outside, the value stays 1, and the gesture still opens and closes with no change.
    EXPECT_EQ(journal, kEmptyGesture);

    journal.clear();
    // Any press other than the left button alone is swallowed: it returns the code that declines
    // move and up events, journals nothing and keeps the value.
    for (CButtonState buttons : {CButtonState(kMButton), CButtonState(kRButton), CButtonState(kLButton | kRButton)})
        EXPECT_EQ(press(box, 20, 20, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(box->getValue(), 1.f);

    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    EXPECT_EQ(box->onKeyDown(returnKey), 1);
    EXPECT_EQ(journal, gestureReporting({"0"}));
    AxoKeyCode commandReturn = key(kVirtualKeyReturn, 8);
    EXPECT_EQ(box->onKeyDown(commandReturn), -1);
}

TEST_F(ButtonTest, CheckBoxDrawnStates)
{
    // Fake fonts: cap height 0.7 x size; "Lucida Grande" 12 gives a box side of 10.4.
    CCheckBox* const box = attach(new CCheckBox(CRect(10, 10, 110, 30), nullptr, 5, "Sync"));
    // Worked through: left is 10 + 1 = 11, and top is 10 + ceil((20 - 10.4) / 2) = 10 + ceil(4.8)
    // = 15. The box is therefore 11..21.4 by 15..25.4.
    const CRect expectedBox(11, 10 + std::ceil((20 - 10.4) * 0.5), 11 + 10.4, 10 + std::ceil((20 - 10.4) * 0.5) + 10.4);
    EXPECT_EQ(box->boxRect(box->viewSize()), expectedBox);

    struct Case
    {
        float value;
        int32 style;
        size_t markLines;
    };
    // In both styles, value 0 draws no mark lines, 0.5 draws one and 1 draws two.
    const Case cases[] = {
        {0.f, 0, 0}, {0.5f, 0, 1}, {1.f, 0, 2}, {0.f, CCheckBox::kDrawCrossBox, 0},
        {0.5f, CCheckBox::kDrawCrossBox, 1}, {1.f, CCheckBox::kDrawCrossBox, 2},
    };
    for (const Case& c : cases) {
        box->setStyle(c.style);
        box->setValue(c.value);
        RecordingDrawContext context(CRect(0, 0, 400, 300));
        box->draw(&context);
        const auto lines = context.callsOf(DrawCall::kLineTo);
        EXPECT_EQ(lines.size(), c.markLines) << c.value << " style " << c.style;
        for (const DrawCall& line : lines) {
            EXPECT_EQ(line.frameColor, kRedCColor);
            EXPECT_EQ(line.lineWidth, 2);
        }
        const auto strings = context.callsOf(DrawCall::kDrawString);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(strings[0].text, "Sync");
        // The title starts 5 past the box, at x 26.4, with its baseline at bottom - 1 = 24.4.
        EXPECT_EQ(strings[0].points[0], CPoint(expectedBox.right + 5, expectedBox.bottom - 1));
    }

    // Held down inside: an inner outline at half the frame colour's alpha.
    box->setValue(0);
    CPoint inside(20, 20);
    box->onMouseDown(inside, kLButton);
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    box->draw(&context);
    const auto rects = context.callsOf(DrawCall::kDrawRect);
    ASSERT_EQ(rects.size(), 2u);
    // The second rectangle is the inner outline, inset by 1 on each side.
    EXPECT_EQ(rects[1].frameColor, CColor(0, 0, 0, 127));
    EXPECT_EQ(rects[1].rect, CRect(expectedBox.left + 1, expectedBox.top + 1, expectedBox.right - 1, expectedBox.bottom - 1));
    box->onMouseUp(inside, kLButton);
}

TEST_F(ButtonTest, CheckBoxBitmapPictures)
{
    CBitmap* const pictures = new CBitmap(16, 96);   // six pictures of 16
    CCheckBox* const box = attach(new CCheckBox(CRect(0, 0, 100, 16), nullptr, 5, nullptr, pictures));
    pictures->release();
    struct Case
    {
        float value;
        bool pressedInside;
        CCoord sourceY;
    };
    // The source y is 16 times the picture number. Pictures 0, 1 and 2 show values 0, 0.5 and 1
    // unpressed, and pictures 3 and 5 show values 0 and 1 pressed. Picture 4, at 64, is not
    // exercised here.
    const Case cases[] = {{0, false, 0}, {0.5f, false, 16}, {1, false, 32}, {0, true, 48}, {1, true, 80}};
    for (const Case& c : cases) {
        box->setValue(c.value);
        CPoint inside(5, 5);
        if (c.pressedInside)
            box->onMouseDown(inside, kLButton);
        EXPECT_EQ(drawnOffset(box), CPoint(0, c.sourceY)) << c.value;
        if (c.pressedInside) {
            CPoint outside(500, 5);
            // Releasing outside ends the press without a toggle, so the next case draws unpressed.
            box->onMouseUp(outside, kLButton);
        }
    }
}

TEST_F(ButtonTest, CheckBoxSizing)
{
    // Title width in the fake font: 6 per character.
    CCheckBox* const box = attach(new CCheckBox(CRect(10, 10, 300, 30), nullptr, 5, "Mono", nullptr,
                                                CCheckBox::kAutoSizeToFit));
    // The width is 20 + 5 + the title width. "Mono" is 4 x 6 = 24, giving 49 and a right edge of
    // 59.
    EXPECT_EQ(box->viewSize(), CRect(10, 10, 10 + 20 + 5 + 24, 30));
    box->setTitle("Stereo");
    // Auto-sizing refits on a title change: "Stereo" is 36, giving a width of 61.
    EXPECT_EQ(box->viewSize().getWidth(), 20 + 5 + 36);
    box->setFont(nullptr);   // ignored: drawing needs a font
    EXPECT_NE(box->getFont(), nullptr);

    CCheckBox* const fixed = attach(new CCheckBox(CRect(10, 40, 300, 60), nullptr, 5, "Mono"));
    fixed->setDirty(false);
    fixed->setTitle("Poly");
    // Without kAutoSizeToFit, a new title keeps the size and leaves the view clean.
    EXPECT_FALSE(fixed->isDirty());
    EXPECT_EQ(fixed->viewSize(), CRect(10, 40, 300, 60));
}

TEST_F(ButtonTest, TextButtonKickAndOnOffGestures)
{
    CTextButton* const kick = attach(new CTextButton(CRect(10, 10, 90, 30), nullptr, 5, "Go"));
    press(kick, 20, 20);
    release(kick, 20, 20);
    EXPECT_EQ(journal, gestureReporting({"1", "0"}));
    journal.clear();
    press(kick, 20, 20);
    move(kick, 200, 20);
    // Unlike CKickButton, a release outside reports no 0, leaving an empty gesture.
    release(kick, 200, 20);
    EXPECT_EQ(journal, kEmptyGesture);
    journal.clear();
    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    // The whole gesture happens on key-down, so the key-up is not handled.
    EXPECT_EQ(kick->onKeyDown(returnKey), 1);
    EXPECT_EQ(journal, gestureReporting({"1", "0"}));
    EXPECT_EQ(kick->onKeyUp(returnKey), -1);

    CTextButton* const toggle = attach(new CTextButton(CRect(10, 40, 90, 60), nullptr, 5, "Hold", CTextButton::kOnOffStyle));
    press(toggle, 20, 50);
    release(toggle, 20, 50);
    EXPECT_EQ(journal, gestureReporting({"1"}));
    // Pressed at 1: the normal look inside, the highlighted one when dragged out.
    journal.clear();
    // At value 1, pressing shows 0 inside and 1 when dragged outside. Releasing back inside
    // reports only the 0.
    press(toggle, 20, 50);
    EXPECT_EQ(toggle->getValue(), 0.f);
    move(toggle, 200, 50);
    EXPECT_EQ(toggle->getValue(), 1.f);
    move(toggle, 20, 50);
    release(toggle, 20, 50);
    EXPECT_EQ(journal, gestureReporting({"0"}));
    EXPECT_EQ(press(toggle, 20, 50, kRButton), kMouseEventNotHandled);
}

TEST_F(ButtonTest, TextButtonLookAndOutline)
{
    CTextButton* const button = attach(new CTextButton(CRect(10, 10, 90, 30), nullptr, 5, "Go"));
    struct Case
    {
        float value;
        CColor textColor;
    };
    // The text turns white only above 0.5, so 0.5 is still black.
    for (const Case& c : {Case{0.5f, kBlackCColor}, Case{0.51f, kWhiteCColor}}) {
        button->setValue(c.value);
        RecordingDrawContext context(CRect(0, 0, 400, 300));
        button->draw(&context);
        ASSERT_EQ(context.callsOf(DrawCall::kFillLinearGradient).size(), 1u);
        const auto strokes = context.callsOf(DrawCall::kDrawGraphicsPath);
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].pathMode, kPathStroked);
        const auto strings = context.callsOf(DrawCall::kDrawString);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(strings[0].fontColor, c.textColor) << c.value;
    }
    EXPECT_TRUE(button->hasOutline());
    button->setRoundRadius(3);
    // The radius change drops the outline. The draw below builds it again, and the resize after it
    // drops it once more.
    EXPECT_FALSE(button->hasOutline());
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    button->draw(&context);
    button->setViewSize(CRect(10, 10, 120, 30));
    EXPECT_FALSE(button->hasOutline());

    // A copy builds its own outline and survives the source.
    CTextButton* const copy = static_cast<CTextButton*>(button->clone());
    detach(button);
    copy->draw(&context);
    // The copy was never attached, so it is released directly.
    EXPECT_TRUE(copy->hasOutline());
    copy->release();

    CTextButton* const sized = attach(new CTextButton(CRect(0, 0, 10, 20), nullptr, 5, "Play"));
    EXPECT_TRUE(sized->sizeToFit());
    // 24 is "Play" at 6 per character.
    EXPECT_EQ(sized->viewSize().getWidth(), 28 + 24);
    sized->setFont(nullptr);
    // A null font falls back to kSystemFont.
    EXPECT_EQ(sized->getFont(), kSystemFont);
}
