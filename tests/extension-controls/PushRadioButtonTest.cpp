/*
 * Tests push buttons and radio buttons. Push-button tracking goes through the polling fixture: a
 * held press keeps reporting on a timed repeat while the button draws pressed, and a press without
 * the left button reports once. Drawing checks read pixels to tell a plus from a minus and to find
 * a worded button's text. Radio tests use a coded two-image strip to check which button a click
 * selects, which image each button is drawn from, and how counts of zero or one and a missing
 * bitmap are handled.
 */
#include "extension-controls/CPushButton.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFontDesc.h"
#include "tests/extension-controls/PollingFixture.h"

using namespace ExtensionTest;

namespace {

// Also records whether the button was drawn pressed at each report. The cast holds because only
// CPushButton controls are given this listener.
class PressedProbe : public TimedListener
{
public:
    using TimedListener::TimedListener;
    void valueChanged(CControl* control) override
    {
        TimedListener::valueChanged(control);
        pressedAtReport.push_back(static_cast<CPushButton*>(control)->isPressed());
    }
    std::vector<bool> pressedAtReport;
};

using PushButtonTracking = PollingTest;

TEST_F(PushButtonTracking, HeldOneSecondRepeatsAndDrawsPressed)
{
    PressedProbe probe(&log);
    auto* button = add(new CPushButton(CRect(20, 10, 60, 30), &probe, 4, "+"));
    standin::InputTimeline timeline;
    // The left button is held for 1000 ms of virtual time, then released.
    timeline.atMilliseconds(1000).release(standin::kButtonLeft);
    probe.origin = clockMilliseconds();
    press(30, 20, standin::kButtonLeft, timeline, kLButton);
    probe.origin = listener.origin;
    // One report at the press and five repeats before the release at 1000 ms.
    ASSERT_EQ(probe.times.size(), 6u);
    // Waits are counted on the 60 Hz tick count: 360 ms, then 140 ms from
    // each report (about 500, 640, 780 and 920 ms), each up to a tick late.
    EXPECT_NEAR(probe.times[1] - probe.times[0], 360.0, 17.0);
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_GE(probe.times[i] - probe.times[i - 1], 140.0) << i;
        EXPECT_LE(probe.times[i] - probe.times[i - 1], 157.0) << i;
    }
    // The button is pressed at every report and unpressed once tracking returns. The edit is
    // bracketed once for tag 4.
    EXPECT_EQ(probe.pressedAtReport, std::vector<bool>(6, true));
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(editor.begins, std::vector<int64_t>{4});
    EXPECT_EQ(editor.ends, std::vector<int64_t>{4});
}

TEST_F(PushButtonTracking, AClickWithoutTheLeftButtonReportsOnce)
{
    auto* button = add(new CPushButton(CRect(20, 10, 60, 30), &listener, 4, "-"));
    // The context may be null, so it is released only when one was made.
    CDrawContext* context = frame->createDrawContext();
    CPoint where(30, 20);
    button->trackMouse(context, where, kRButton);
    if (context)
        context->release();
    // A right-button press reports once and does not repeat.
    EXPECT_EQ(listener.values.size(), 1u);
}

TEST(PushButton, DrawsSignsOrText)
{
    createStandardFonts();
    using Pixel = std::array<int, 4>;
    const Pixel white{255, 255, 255, 255};
    const Pixel face{192, 192, 192, 255};
    CPushButton plus(CRect(0, 0, 21, 21), nullptr, 1, "+");
    CPushButton minus(CRect(0, 0, 21, 21), nullptr, 1, "-");
    COffscreenContext a(nullptr, 30, 30), b(nullptr, 30, 30);
    plus.draw(&a);
    minus.draw(&b);
    const auto pa = snapshot(a), pb = snapshot(b);
    // The centre is (10, 10); horizontal lines land one row up.
    EXPECT_EQ(pixelOf(pa, 12, 9), white);
    EXPECT_EQ(pixelOf(pb, 12, 9), white);
    // Only the plus has a vertical stroke, so at this point the minus shows the button face.
    EXPECT_EQ(pixelOf(pa, 10, 11), white) << "the upright of the cross";
    EXPECT_EQ(pixelOf(pb, 10, 11), face);

    CPushButton worded(CRect(0, 0, 60, 20), nullptr, 1, "Play");
    COffscreenContext c(nullptr, 70, 30);
    worded.draw(&c);
    const auto pc = snapshot(c);
    // Counts bright-blue pixels in the left half of the button, where the test expects the worded
    // button's text.
    int bright = 0;
    for (int x = 0; x < 30; ++x)
        for (int y = 3; y < 17; ++y)
            bright += pixelOf(pc, x, y)[2] > 230 ? 1 : 0;
    EXPECT_GT(bright, 10) << "the text at the left";
    // Drawing leaves the button clean.
    EXPECT_FALSE(worded.isDirty());
}

class RadioTracking : public PollingTest
{
protected:
    RadioTracking()
    {
        // The strip is 20 wide, with two images distinguished by their coded k values. The radio
        // is 20 × 120 with 3 buttons.
        strip = makeCodedBitmap(20, 60, 2, 5);  // upper image k 5, lower k 6
        radio = add(new CRadioButton(CRect(30, 20, 50, 140), &listener, 9, strip, 3));
    }
    ~RadioTracking() override { strip->release(); }
    CBitmap* strip;
    CRadioButton* radio;
};

TEST_F(RadioTracking, ClickSelectsTheButtonUnderThePointer)
{
    struct Case
    {
        CCoord dy;  // below the top
        float value;
    };
    // dy 10 selects the first button (0) and dy 25 the second (0.5). dy 45, 59 and 110 all select
    // the third (1.0), so points past the last button still choose it.
    for (const Case& c : {Case{10, 0.0f}, Case{45, 1.0f}, Case{59, 1.0f}, Case{25, 0.5f}, Case{110, 1.0f}}) {
        standin::InputTimeline timeline;
        timeline.afterPolls(3).release();
        press(35, 20 + c.dy, standin::kButtonLeft, timeline, kLButton);
        EXPECT_EQ(radio->getValue(), c.value) << c.dy;
    }
    // Each of the five presses reports once.
    EXPECT_EQ(listener.values.size(), 5u);
}

TEST_F(RadioTracking, DrawsTheSelectedButtonFromTheLowerImage)
{
    // 0.5 selects the middle of the three buttons.
    radio->setValue(0.5f);
    COffscreenContext surface(nullptr, 100, 200);
    radio->draw(&surface);
    const auto image = snapshot(surface);
    // The selected button's pixels come from the lower image at the same offset: dy 25 maps to
    // source row 60 + 25. The unselected buttons at dy 5 and dy 45 come from the upper image.
    const SourcePoint middle = sourceAt(image, 35, 20 + 25);
    EXPECT_EQ(middle.k, 6);
    EXPECT_EQ(middle.y, 60 + 25) << "from source row 80 on";
    EXPECT_EQ(sourceAt(image, 35, 20 + 5).k, 5);
    EXPECT_EQ(sourceAt(image, 35, 20 + 45).k, 5);
}

TEST(RadioButton, FewButtonsNeitherDivideByZeroNorDraw)
{
    CBitmap* strip = makeCodedBitmap(20, 60, 2, 5);
    // With 0 or 1 buttons, a click leaves the value at 0, and only a count of 1 draws any coded
    // pixel.
    for (int64_t count : {int64_t(0), int64_t(1)}) {
        CRadioButton radio(CRect(0, 0, 20, 120), nullptr, 1, strip, count);
        COffscreenContext surface(nullptr, 30, 130);
        radio.draw(&surface);
        CPoint where(5, 100);
        radio.trackMouse(nullptr, where, kLButton);
        EXPECT_EQ(radio.getValue(), 0.0f) << count;
        EXPECT_EQ(sourceAt(snapshot(surface), 5, 5).coded, count == 1) << count;
    }
    // Tracking is also exercised with no bitmap at all.
    CRadioButton bare(CRect(0, 0, 20, 120), nullptr, 1, nullptr, 3);
    CPoint where(5, 100);
    bare.trackMouse(nullptr, where, kLButton);
    strip->release();
}

} // namespace
