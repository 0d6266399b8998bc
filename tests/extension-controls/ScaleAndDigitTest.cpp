/*
 * Tests the bitmap scale and the digit control through the hosted-frame fixture. The track helper
 * runs a control's polling handler under its own virtual clock with a scripted input timeline.
 * Other tests press through the frame or call the control's event methods directly, and those
 * paths bracket the edit for the host while the polling handler does not. Each drag test runs
 * twice: once with the control in the frame and once inside a moved container, whose frame offset
 * is added to every scripted pointer position. The editor's pump hook clears the dirty flag of
 * whichever control redrawn names.
 */
#include "extension-controls/CBitmapScale.h"
#include "extension-controls/CDigit.h"
#include "lattice-compact/CBitmap.h"
#include "tests/extension-controls/HostedFrameFixture.h"

using namespace ExtensionTest;

namespace {

class ScaleAndDigit : public HostedFrameTest
{
protected:
    // back and filled are 100 × 20 coded pictures with k 1 and k 2, so sourceAt can tell which one
    // a pixel came from.
    ScaleAndDigit()
        : back(makeCodedBitmap(100, 20, 1, 1)), filled(makeCodedBitmap(100, 20, 1, 2)), strip(makeCodedBitmap(80, 12))
    {
        editor.onPump = [this](int) {
            if (redrawn)
                redrawn->setDirty(false);  // the idle's redraw
        };
    }
    ~ScaleAndDigit() override
    {
        back->release();
        filled->release();
        strip->release();
    }

    // The polling handler, as a container runs it, with the press at a point
    // of the control's parent.
    void track(CView* view, CPoint where, standin::InputTimeline timeline, CButtonState buttons = kLButton,
               uint32_t modifiers = 0)
    {
        standin::VirtualClockScope clock;
        // The pointer starts at where, converted to frame coordinates. The left button is always
        // held; the buttons argument reaches only trackMouse.
        cocoa().mouseLocation = view->convertToFrame(where);
        standin::setButtons(standin::kButtonLeft);
        standin::setModifiers(modifiers);
        standin::loadInputTimeline(std::move(timeline));
        CDrawContext* context = frame->createDrawContext();
        // A failing assert leaves only this helper, not the calling test.
        ASSERT_NE(context, nullptr);
        view->trackMouse(context, where, buttons);
        context->release();
        EXPECT_TRUE(standin::takeWatchdogRecords().empty());
        // Clears the modifiers so the next call starts without any held.
        standin::setModifiers(0);
    }
    CViewContainer* parentFor(bool moved) { return moved ? movedContainer() : frame; }
    // The offset the tests add for the moved container.
    static CPoint frameOffset(bool moved) { return moved ? CPoint(50, 40) : CPoint(0, 0); }

    CBitmap* back;
    CBitmap* filled;
    CBitmap* strip;  // ten digits of 8 x 12
    CControl* redrawn = nullptr;
};

TEST_F(ScaleAndDigit, TheScaleSplitsItsPicturesAtTheValue)
{
    CBitmapScale scale(CRect(10, 10, 110, 30), nullptr, 1, back, filled, CBitmapScale::kNoText);
    struct Case
    {
        float value;
        int k59;
        int k60;
    };
    // The scale spans columns 10..110, so 0.5 splits it at column 60: column 59 comes from filled
    // (k 2) and column 60 from back (k 1). At 0 everything is back, and at 1 everything is filled.
    for (const Case& c : {Case{0.5f, 2, 1}, Case{0.0f, 1, 1}, Case{1.0f, 2, 2}}) {
        scale.setValue(c.value);
        const auto image = drawnAlone(scale, 120, 40);
        EXPECT_EQ(sourceAt(image, 59, 20).k, c.k59) << c.value;
        EXPECT_EQ(sourceAt(image, 60, 20).k, c.k60) << c.value;
        EXPECT_EQ(sourceAt(image, 60, 20).x, 50) << "both pictures from the control's own column";
        // The leftmost column shows filled whenever the value is above 0.
        EXPECT_EQ(sourceAt(image, 10, 20).k, c.value > 0 ? 2 : 1) << c.value;
    }
    // The text, 50%, centred over both parts.
    CBitmapScale withText(CRect(10, 10, 110, 30), nullptr, 1, back, filled, 0);
    withText.setValue(0.5f);
    const auto image = drawnAlone(withText, 120, 40);
    int text = 0;
    // Counts pixels with a strong blue channel in the centre area, where the 50% text is expected.
    for (int x = 40; x < 80; ++x)
        for (int y = 12; y < 28; ++y)
            text += pixelOf(image, x, y)[2] > 100;
    EXPECT_GT(text, 5);
    // With no filled picture, nothing is drawn at all.
    CBitmapScale bare(CRect(10, 10, 110, 30), nullptr, 1, back, nullptr, 0);
    EXPECT_FALSE(sourceAt(drawnAlone(bare, 120, 40), 20, 20).coded) << "nothing without both pictures";
}

TEST_F(ScaleAndDigit, TheScaleFollowsTheMouseAndShiftSlowsItFromThere)
{
    for (bool moved : {false, true}) {
        auto* scale = new CBitmapScale(CRect(10, 10, 110, 30), &listener, 4, back, filled, 0);
        parentFor(moved)->addView(scale);
        redrawn = scale;
        log.clear();
        const CPoint o = frameOffset(moved);
        standin::InputTimeline timeline;
        // The press at x 30 gives 0.2, and the move to x 80 gives 0.7, at 0.01 per pixel. With
        // shift held, the further 20 pixels add only 0.02, a tenth of that rate, for 0.72.
        timeline.afterPolls(3)
            .action(pointerTo(CPoint(80 + o.x, 20 + o.y)))
            .afterPolls(8)
            .modifiersDown(shiftKey)
            .afterPolls(4)
            .action(pointerTo(CPoint(100 + o.x, 20 + o.y)))
            .afterPolls(3)
            .release(standin::kButtonLeft);
        track(scale, CPoint(30, 20), std::move(timeline));
        EXPECT_FLOAT_EQ(scale->getValue(), 0.72f) << moved;
        const auto all = log.all();
        ASSERT_GE(all.size(), 4u);
        // The listener's beginEdit comes before the editor's, and the listener's endEdit is last.
        EXPECT_EQ(all.front(), "listener.beginEdit");
        EXPECT_EQ(all[1], "editor.beginEdit 4");
        EXPECT_EQ(all.back(), "listener.endEdit");
        EXPECT_EQ(log.matching("valueChanged").size(), 3u) << "0.2, 0.7 and 0.72" << moved;
        redrawn = nullptr;
        // Removes the scale itself when it sits in the frame, and otherwise removes its container,
        // which holds it.
        scale->getParentView() == frame ? frame->removeView(scale) : frame->removeView(scale->getParentView());
    }
}

TEST_F(ScaleAndDigit, ACommandClickResetsAndTheWheelSteps)
{
    auto* scale = new CBitmapScale(CRect(10, 10, 110, 30), &listener, 4, back, filled, 0);
    frame->addView(scale);
    scale->setValue(0.9f);
    log.clear();
    standin::InputTimeline timeline;
    timeline.afterPolls(3).release(standin::kButtonLeft);
    // kControl with the command modifier resets to 0.5. The edit is bracketed even though only one
    // value is reported.
    track(scale, CPoint(30, 20), std::move(timeline), kLButton | kControl, cmdKey);
    EXPECT_FLOAT_EQ(scale->getValue(), 0.5f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"listener.beginEdit", "editor.beginEdit 4", "valueChanged 4",
                                                   "editor.endEdit 4", "listener.endEdit"}));
    scale->setDirty(false);
    log.clear();
    // A shifted wheel step adds 0.01 (0.5 to 0.51); a plain step adds 0.1 (0.51 to 0.61).
    EXPECT_TRUE(scale->onWheel(CPoint(), 1.0f, kShift));
    EXPECT_FLOAT_EQ(scale->getValue(), 0.51f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"valueChanged 4"}));
    scale->setListener(nullptr);
    // Without a listener, the wheel still steps and still answers true.
    EXPECT_TRUE(scale->onWheel(CPoint(), 1.0f, 0)) << "no listener: stepped, nobody told";
    EXPECT_FLOAT_EQ(scale->getValue(), 0.61f);
}

TEST_F(ScaleAndDigit, TheDigitsShowTheIntegerOfTheValue)
{
    struct Case
    {
        int64_t maximum;
        float value;
        std::vector<int64_t> shown;
    };
    // The value is scaled by the maximum and shown from the most significant digit. 0.5 × 999 =
    // 499.5 is expected as 500. 1200 needs four digits, so its leading 12 shows as a single 9.
    const Case cases[] = {
        {999, 0.5f, {5, 0, 0}},
        {999, 1.0f, {9, 9, 9}},
        {999, 0.0f, {0, 0, 0}},
        {1200, 1.0f, {9, 0, 0}},  // a leading 12 shows as 9
    };
    for (const Case& c : cases) {
        CDigit digit(CRect(10, 10, 40, 30), nullptr, 1, 0, c.maximum, 3, 10, 8, 12, strip);
        digit.setValue(c.value);
        int64_t shown[3];
        digit.digits(shown);
        EXPECT_EQ(std::vector<int64_t>(shown, shown + 3), c.shown) << c.maximum << " " << c.value;
        const auto image = drawnAlone(digit, 50, 40);
        // Each digit is drawn 10 pixels apart and taken from strip column digit × 8.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sourceAt(image, 10 + 10 * i, 12).x, int(c.shown[i] * 8)) << i;
    }
}

TEST_F(ScaleAndDigit, ADragStepsPerHalfHeightByThePowerOfTheDigit)
{
    struct Case
    {
        CCoord x;
        CCoord rise;
        int64_t integer;
    };
    // 20 high: a step every 10 pixels; digits at 10, 20 and 30.
    const Case cases[] = {{35, 25, 2}, {25, 25, 20}, {15, 10, 100}, {35, 9, 0}, {35, -30, 0}};
    for (bool moved : {false, true}) {
        for (const Case& c : cases) {
            auto* digit = new CDigit(CRect(10, 10, 40, 30), &listener, 3, 0, 999, 3, 10, 8, 12, strip);
            parentFor(moved)->addView(digit);
            const CPoint o = frameOffset(moved);
            standin::InputTimeline timeline;
            timeline.afterPolls(2).action(pointerTo(CPoint(c.x + o.x, 20 - c.rise + o.y))).afterPolls(4).release(
                standin::kButtonLeft);
            log.clear();
            track(digit, CPoint(c.x, 20), std::move(timeline));
            EXPECT_EQ(digit->integerValue(), c.integer) << moved << " " << c.x << " " << c.rise;
            // A report comes only when the integer changed.
            EXPECT_EQ(log.matching("valueChanged").size(), c.integer ? 1u : 0u);
            EXPECT_TRUE(log.matching("editor.").empty()) << "the polling handler brackets nothing";
            digit->getParentView() == frame ? frame->removeView(digit) : frame->removeView(digit->getParentView());
        }
    }
}

TEST_F(ScaleAndDigit, AnOptionClickResetsTheDigits)
{
    auto* digit = new CDigit(CRect(10, 10, 40, 30), &listener, 3, 0, 999, 3, 10, 8, 12, strip);
    frame->addView(digit);
    digit->setValue(0.9f);
    standin::InputTimeline timeline;
    timeline.afterPolls(2).release(standin::kButtonLeft);
    // An option click through the polling handler resets to 0.5 and only reports, with no edit
    // bracket.
    track(digit, CPoint(35, 20), std::move(timeline), kLButton, optionKey);
    EXPECT_FLOAT_EQ(digit->getValue(), 0.5f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"valueChanged 3"}));

    // The event path: the same on a press, and a drag bracketed for the host.
    digit->setValue(0.9f);
    log.clear();
    CPoint at(35, 20);
    // The option press resets at once and declines the following move and up events.
    EXPECT_EQ(digit->onMouseDown(at, kLButton | kAlt), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(digit->getValue(), 0.5f);
    digit->setValue(0.0f);
    log.clear();
    digit->onMouseDown(at, kLButton);
    // 15 pixels up is one step of half the 20-pixel height on the last digit, so the integer goes
    // from 0 to 1, bracketed for the host.
    CPoint up(35, 5);
    digit->onMouseMoved(up, kLButton);
    digit->onMouseUp(up, kLButton);
    EXPECT_EQ(digit->integerValue(), 1);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"listener.beginEdit", "editor.beginEdit 3", "valueChanged 3",
                                                   "editor.endEdit 3", "listener.endEdit"}));
}

// The frame delivers the moves and the release only to a press answered as
// handled: the drag steps, and the edit it began ends on the release.
TEST_F(ScaleAndDigit, ADragThroughTheFrameStepsAndEndsItsEdit)
{
    for (bool moved : {false, true}) {
        auto* digit = new CDigit(CRect(10, 10, 40, 30), &listener, 3, 0, 999, 3, 10, 8, 12, strip);
        parentFor(moved)->addView(digit);
        const CPoint o = frameOffset(moved);
        log.clear();
        // 25 pixels up from y 20 is two steps of 10 on the middle digit, so 20.
        CPoint down(25 + o.x, 20 + o.y);  // the middle digit: steps of 10
        EXPECT_EQ(frame->onMouseDown(down, kLButton), kMouseEventHandled) << moved;
        CPoint up(25 + o.x, 20 - 25 + o.y);  // two steps of half the height
        frame->onMouseMoved(up, kLButton);
        frame->onMouseUp(up, kLButton);
        EXPECT_EQ(digit->integerValue(), 20) << moved;
        EXPECT_EQ(log.all(), (std::vector<std::string>{"listener.beginEdit", "editor.beginEdit 3", "valueChanged 3",
                                                       "editor.endEdit 3", "listener.endEdit"}))
            << moved;
        digit->getParentView() == frame ? frame->removeView(digit) : frame->removeView(digit->getParentView());
    }
}

// A notify-only digit's click tells the listener and does nothing else: no
// reset, no drag, no edit, on either click path.
TEST_F(ScaleAndDigit, ANotifyOnlyClickOnlyTells)
{
    struct Case
    {
        CButtonState buttons;
        uint32_t modifiers;
    };
    for (const Case& c : {Case{kLButton, 0}, Case{kLButton | kAlt, optionKey}}) {
        auto* digit = new CDigit(CRect(10, 10, 40, 30), &listener, 3, 0, 999, 3, 10, 8, 12, strip);
        digit->setNotifyOnly(true);
        frame->addView(digit);
        digit->setValue(0.9f);
        log.clear();
        CPoint down(35, 20);
        frame->onMouseDown(down, c.buttons);
        // 20 pixels up, two steps, yet the value must stay at 0.9.
        CPoint up(35, 0);
        frame->onMouseMoved(up, c.buttons);
        frame->onMouseUp(up, c.buttons);
        EXPECT_FLOAT_EQ(digit->getValue(), 0.9f) << c.buttons;
        EXPECT_EQ(log.all(), (std::vector<std::string>{"valueChanged 3"})) << c.buttons;

        // The polling handler, with the pointer risen two steps.
        log.clear();
        standin::InputTimeline timeline;
        timeline.afterPolls(2).action(pointerTo(CPoint(35, 0))).afterPolls(4).release(standin::kButtonLeft);
        track(digit, CPoint(35, 20), std::move(timeline), c.buttons, c.modifiers);
        EXPECT_FLOAT_EQ(digit->getValue(), 0.9f) << c.buttons;
        EXPECT_EQ(log.all(), (std::vector<std::string>{"valueChanged 3"})) << c.buttons;
        // The digit was added straight to the frame, so it is removed directly.
        frame->removeView(digit);
    }
}

} // namespace
