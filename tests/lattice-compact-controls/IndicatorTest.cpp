/*
 * Tests the indicator controls against coded strips, where each pixel records which sub-image it
 * came from. The animation moves in image-height steps through its strip and opens or closes on a
 * click or a poll. The special digit splits its value into clamped digits drawn at given
 * positions. The meter lights whole LEDs and falls back by a step per draw. A final group puts a
 * meter in a native frame so idle passes drive its fall.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CIndicators.h"
#include "tests/lattice-compact-controls/NativeFrameFixture.h"

#include <cmath>

using namespace CompactControlTest;

namespace {

using CompactIndicator = ControlTest;

TEST_F(CompactIndicator, TheAnimationStepsThroughItsStripAndOpensByClick)
{
    // Ten stacked 20 x 20 images, so the animation's value moves in 20-pixel offsets into the
    // strip.
    CBitmap* strip = makeCodedBitmap(20, 20, 10, 1);
    auto* animation = add(new CAutoAnimation(CRect(0, 0, 20, 20), &listener, 1, strip));
    strip->release();
    EXPECT_EQ(animation->getNumSubPixmaps(), 10);
    std::vector<float> forward;
    for (int i = 0; i < 9; ++i) {
        animation->nextPixmap();
        forward.push_back(animation->getValue());
    }
    // Nine steps from 0 reach 160, and the ninth wraps to 0 instead of giving 180.
    EXPECT_EQ(forward, (std::vector<float>{20, 40, 60, 80, 100, 120, 140, 160, 0}));
    animation->previousPixmap();
    EXPECT_EQ(animation->getValue(), 179.0f);  // a pixel above the last image's top

    animation->setValue(40);
    // A closed animation draws nothing, even with a value that names an image.
    EXPECT_EQ(imageAt(drawnAlone(*animation, 20, 20), 10, 10), 0);  // closed: nothing
    EXPECT_EQ(click(CPoint(5, 5), kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(animation->isWindowOpened());
    EXPECT_EQ(animation->getValue(), 0.0f);
    animation->setValue(40);
    // Offset 40 over 20-row images is index 2, and coded images count from 1, so 3.
    EXPECT_EQ(imageAt(drawnAlone(*animation, 20, 20), 10, 10), 3);
    click(CPoint(5, 5), kLButton);
    EXPECT_FALSE(animation->isWindowOpened());
    // The opening click resets the value to 0 and the closing click reports 0 again, so the
    // listener hears 0 twice.
    EXPECT_EQ(listener.values, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_TRUE(log.matching("editor.").empty());  // no edit gesture

    // Polling: the opening is told, the closing is not.
    listener.values.clear();
    // The button state is passed in directly, so no timeline is loaded and each call toggles once.
    trackLoaded(animation, CPoint(5, 5), kLButton);
    EXPECT_TRUE(animation->isWindowOpened());
    trackLoaded(animation, CPoint(5, 5), kLButton);
    EXPECT_FALSE(animation->isWindowOpened());
    EXPECT_EQ(listener.values.size(), 1u);
}

TEST_F(CompactIndicator, TheSpecialDigitSplitsItsValueIntoDigits)
{
    struct Case
    {
        int64_t digits;
        float value;
        std::vector<int64_t> shown;
    };
    const Case cases[] = {
        {3, 42, {0, 4, 2}},
        {3, 5000, {9, 9, 9}},
        {3, -3, {0, 0, 0}},
        {3, std::nanf(""), {0, 0, 0}},
        {3, INFINITY, {9, 9, 9}},
        {9, 1234567, {1, 2, 3, 4, 5, 6, 7}},  // held to seven digits
        {9, 1e9f, {9, 9, 9, 9, 9, 9, 9}},
        {1, 7, {7}},
    };
    for (const Case& c : cases) {
        CSpecialDigit digit(CRect(0, 0, 80, 10), nullptr, 0, 0, c.digits, nullptr, nullptr, 8, 10, nullptr);
        digit.setValue(c.value);
        int64_t shown[CSpecialDigit::kMaxDigits];
        const int64_t count = digit.digitsShown(shown);
        EXPECT_EQ(std::vector<int64_t>(shown, shown + count), c.shown) << c.value;
    }
    CSpecialDigit seven(CRect(0, 0, 80, 10), nullptr, 0, 0, 9, nullptr, nullptr, 8, 10, nullptr);
    // With seven digits the range tops out at 9999999, so 5000000 normalises to about 0.5.
    EXPECT_EQ(seven.getMax(), 9999999.0f);
    seven.setValue(5000000);
    EXPECT_NEAR(seven.getNormValue(), 0.5f, 1e-6f);
    // A range set too small to divide shows zeros instead of dividing by zero.
    seven.setMax(5);
    int64_t shown[CSpecialDigit::kMaxDigits];
    seven.digitsShown(shown);
    EXPECT_EQ(shown[0], 0);
}

TEST_F(CompactIndicator, TheDigitsAreDrawnWhereTheirPositionsSay)
{
    // Ten stacked digit images of 8 x 10: digit d is image d + 1.
    CBitmap* digits = makeCodedBitmap(8, 10, 10, 1);
    // Side by side from the bitmap's width, at the top of the view.
    CSpecialDigit row(CRect(4, 2, 40, 12), nullptr, 0, 305, 3, nullptr, nullptr, 8, 10, digits);
    const auto picture = drawnAlone(row, 40, 20);
    EXPECT_EQ(imageAt(picture, 4 + 4, 6), 4);
    EXPECT_EQ(imageAt(picture, 12 + 4, 6), 1);
    EXPECT_EQ(imageAt(picture, 20 + 4, 6), 6);
    // X positions without y positions: every digit at the view's top.
    const CCoord xs[] = {30, 10};
    // 12 puts digit 1 (image 2) at x 30 and digit 2 (image 3) at x 10; y 10 is inside the view's 5
    // to 15, and y 3 is above it.
    CSpecialDigit placed(CRect(0, 5, 40, 15), nullptr, 0, 12, 2, xs, nullptr, 8, 10, digits);
    const auto placedPicture = drawnAlone(placed, 40, 20);
    EXPECT_EQ(imageAt(placedPicture, 34, 10), 2);
    EXPECT_EQ(imageAt(placedPicture, 14, 10), 3);
    EXPECT_EQ(imageAt(placedPicture, 14, 3), 0);
    digits->release();
}

TEST_F(CompactIndicator, TheMeterLightsWholeLeds)
{
    CBitmap* lit = makeCodedBitmap(100, 10, 1, 1);
    CBitmap* unlit = makeCodedBitmap(100, 10, 1, 2);
    auto litWidth = [](CVuMeter& meter) {
        const auto picture = drawnAlone(meter, 100, 10);
        int width = 0;
        while (width < 100 && imageAt(picture, width, 5) == 1)
            ++width;
        return width;
    };
    // Ten LEDs of 10 pixels: 0.44 x 10 = 4.4 lights 4 LEDs (40 px), while 4.6 lights 5 (50 px), so
    // the level rounds to the nearest LED.
    CVuMeter meter(CRect(0, 0, 100, 10), lit, unlit, 10, kHorizontal);
    meter.setValue(0.44f);
    EXPECT_EQ(litWidth(meter), 40);
    meter.setValue(0.46f);
    EXPECT_EQ(litWidth(meter), 50);
    const SourcePoint dark = sourceAt(drawnAlone(meter, 100, 10), 70, 5);
    EXPECT_EQ(dark.k, 2);  // the unlit rest, from its own column
    EXPECT_EQ(dark.x, 70);

    meter.setValue(1.0f);
    litWidth(meter);
    // A step of 1.0 lets the whole fall happen in one draw, which leaves the meter clean.
    meter.setDecreaseStepValue(1.0f);
    meter.setValue(0.0f);
    EXPECT_EQ(litWidth(meter), 0);  // falls at once
    EXPECT_FALSE(meter.isDirty());

    // Vertical: lit from the bottom.
    CBitmap* tall = makeCodedBitmap(10, 100, 1, 1);
    // Four LEDs of 25 pixels: 0.5 lights two from the bottom, covering y 50 to 100.
    CVuMeter upright(CRect(0, 0, 10, 100), tall, nullptr, 4);
    tall->release();
    upright.setValue(0.5f);
    const auto picture = drawnAlone(upright, 10, 100);
    EXPECT_EQ(imageAt(picture, 5, 60), 1);
    EXPECT_EQ(imageAt(picture, 5, 40), 0);
    lit->release();
    unlit->release();
}

TEST_F(CompactIndicator, AMeterWithoutALitBitmapNeverDrawsAndStaysDirty)
{
    CVuMeter meter(CRect(0, 0, 10, 10), nullptr, nullptr, 10);
    meter.setValue(0.5f);
    drawnAlone(meter, 10, 10);
    EXPECT_TRUE(meter.isDirty());
}

} // namespace

namespace {

using CompactMeterInAWindow = NativeFrameTest;

// Each idle pass asks the still-dirty meter to be redrawn, and each redraw
// lights one step less, until the shown level reaches the value.
TEST_F(CompactMeterInAWindow, FallsAStepAtEachIdlePass)
{
    CBitmap* lit = makeCodedBitmap(100, 10, 1, 1);
    auto* meter = new CVuMeter(CRect(0, 0, 100, 10), lit, nullptr, 10, kHorizontal);
    lit->release();
    native->addView(meter);
    auto idleAndDraw = [this]() {
        native->idle();
        COffscreenContext surface(native, 100, 10);
        native->drawRect(&surface, CRect(0, 0, 100, 10));
        const auto picture = snapshot(surface);
        int width = 0;
        while (width < 100 && imageAt(picture, width, 5) == 1)
            ++width;
        return width;
    };
    meter->setValue(1.0f);
    EXPECT_EQ(idleAndDraw(), 100);  // a rise shows at once
    meter->setValue(0.0f);
    std::vector<int> passes;
    while (meter->isDirty() && passes.size() < 20)
        passes.push_back(idleAndDraw());
    // The default step takes 10 pixels off per pass, so ten passes run from 100 down to 0; the cap
    // of 20 stops a meter that never becomes clean.
    EXPECT_EQ(passes, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));
}

} // namespace
