/*
 * Checks CSlider's handle geometry, mouse dragging, fine adjustment, wheel and key steps, and
 * value-bar drawing. The fixture adds a 20 × 10 handle bitmap to ControlFrameTest, and
 * horizontal() builds a 200 × 20 slider at (50, 50) with that handle, passed through attach. Mouse
 * tests drive the press, move and release helpers, then check both the value and the journal of
 * events the slider reported. Drawing tests record calls in a RecordingDrawContext and compare
 * rectangles instead of pixels.
 */
#include "ControlTestSupport.h"

#include "lattice/controls/CSlider.h"
#include "lattice/core/CBitmap.h"
#include "tests/support/RecordingDrawContext.h"

using namespace Lattice;
using namespace LatticeTest;

namespace {

class SliderTest : public ControlFrameTest
{
protected:
    // The base SetUp runs before the handle is made, and TearDown releases the handle before the
    // base TearDown, in the reverse order.
    void SetUp() override
    {
        ControlFrameTest::SetUp();
        handle = new CBitmap(20, 10);
    }
    void TearDown() override
    {
        handle->release();
        ControlFrameTest::TearDown();
    }
    // 200 x 20 at (50, 50), a 20 x 10 handle: travel 180.
    CSlider* horizontal(int32 style = CSlider::kLeft | CSlider::kHorizontal)
    {
        // 50 and 230 are the handle's extreme left edges: 230 is the right side, 250, minus the
        // 20-pixel handle.
        return attach(new CSlider(CRect(50, 50, 250, 70), nullptr, 5, 50, 230, handle, nullptr, CPoint(), style));
    }

    CBitmap* handle = nullptr;
};

} // namespace

TEST_F(SliderTest, TravelAndHandlePlacement)
{
    struct Case
    {
        int32 style;
        CRect size;
        float value;
        CRect handleRelative;   // to the view's top-left corner
    };
    // Travel is the view length minus the handle length: 200 − 20 = 180 across, 100 − 10 = 90
    // down. At 0.5 with kLeft, the handle starts at 0.5 × 180 = 90; with kTop at 0.25, it starts
    // at 0.25 × 90 = 22.5, expected at 22.
    const Case cases[] = {
        {CSlider::kLeft | CSlider::kHorizontal, {50, 50, 250, 70}, 0.5f, {90, 0, 110, 10}},
        {CSlider::kLeft | CSlider::kHorizontal, {50, 50, 250, 70}, 0.f, {0, 0, 20, 10}},
        {CSlider::kLeft | CSlider::kHorizontal, {50, 50, 250, 70}, 1.f, {180, 0, 200, 10}},
        {CSlider::kRight | CSlider::kHorizontal, {50, 50, 250, 70}, 1.f, {0, 0, 20, 10}},
        {CSlider::kBottom | CSlider::kVertical, {50, 50, 70, 150}, 1.f, {0, 0, 20, 10}},   // value 1 at the top
        {CSlider::kBottom | CSlider::kVertical, {50, 50, 70, 150}, 0.f, {0, 90, 20, 100}},
        {CSlider::kTop | CSlider::kVertical, {50, 50, 70, 150}, 0.25f, {0, 22, 20, 32}},
    };
    for (const Case& c : cases) {
        // Positions 0 and 10 have nothing to do with the size on purpose, so the travel checked
        // below can only come from the view size.
        CSlider* const slider =
            attach(new CSlider(c.size, nullptr, 5, 0, 10, handle, nullptr, CPoint(), c.style));
        slider->setViewSize(c.size);   // the size, not the positions, gives the travel
        // Growing the view by one pixel and then restoring it checks that the travel follows the
        // last size set.
        slider->setViewSize(CRect(c.size.left, c.size.top, c.size.right + 1, c.size.bottom + 1));
        slider->setViewSize(c.size);
        EXPECT_EQ(slider->getHandleTravel(), (c.style & CSlider::kHorizontal) ? 180 : 90);
        slider->setValue(c.value);
        CRect expected = c.handleRelative;
        // handleRelative is relative to the view, so it is moved to frame coordinates before
        // comparing.
        expected.offset(c.size.left, c.size.top);
        EXPECT_EQ(slider->handleRect(), expected) << "style " << c.style << " value " << c.value;
        RecordingDrawContext context(CRect(0, 0, 400, 300));
        slider->draw(&context);
        const auto bitmaps = context.callsOf(DrawCall::kDrawBitmap);
        // The handle must be the only bitmap drawn.
        ASSERT_EQ(bitmaps.size(), 1u);
        EXPECT_EQ(bitmaps[0].rect, expected);
        detach(slider);
    }
}

// A free click moves the handle so that it sits under the mouse. At x = 150 the value is (150 − 50
// − 10 + 1) / 180 = 91 / 180, so in general value = (x − 59) / 180, clamped to 0..1, which is why
// x = 59 gives 0 and x = 500 gives 1.
TEST_F(SliderTest, FreeClickCentresTheHandleOnTheMouse)
{
    CSlider* const slider = horizontal();
    EXPECT_EQ(press(slider, 150, 60), kMouseEventHandled);
    EXPECT_FLOAT_EQ(slider->getValue(), (100.f - 10 + 1) / 180);
    EXPECT_EQ(journal.front(), "begin");
    move(slider, 59, 60);
    EXPECT_EQ(slider->getValue(), 0.f);
    move(slider, 500, 60);
    EXPECT_EQ(slider->getValue(), 1.f);
    release(slider);
    EXPECT_EQ(journal.back(), "msg kMessageEndEdit");
    // Only the left button starts a drag.
    EXPECT_EQ(press(slider, 150, 60, kRButton), kMouseEventNotHandled);
}

TEST_F(SliderTest, WithoutFreeClickOnlyTheHandleIsTaken)
{
    CSlider* const slider = horizontal();
    slider->setFreeClick(false);
    // 0.5 × 180 = 90, so the handle spans 50 + 90 = 140 to 160 and rows 50..60.
    slider->setValue(0.5f);   // handle at 140..160 in the frame
    // Cleared so that the check below shows the two rejected presses reported nothing.
    journal.clear();
    EXPECT_EQ(press(slider, 100, 55), kMouseEventNotHandled);
    EXPECT_EQ(press(slider, 150, 65), kMouseEventNotHandled);   // below the 10-high handle
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(press(slider, 145, 55), kMouseEventHandled);
    EXPECT_EQ(slider->getValue(), 0.5f);   // no jump
    // From 145 to 163 is 18 pixels, and 18 / 180 = 0.1, so the value goes from 0.5 to 0.6.
    move(slider, 163, 55);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.6f);
    release(slider);
}

TEST_F(SliderTest, FineAdjustAndDefaultValue)
{
    CSlider* const slider = horizontal();
    slider->setValue(0.5f);
    // A shift press keeps the current value as the anchor for fine adjustment.
    EXPECT_EQ(press(slider, 200, 60, kLButton | kShift), kMouseEventHandled);
    EXPECT_EQ(slider->getValue(), 0.5f);   // a shift press moves nothing
    move(slider, 218, 60, kLButton | kShift);
    // The mouse maps to (218 - 59) / 180; ten times slower from the anchor 0.5.
    EXPECT_NEAR(slider->getValue(), 0.5f + ((218.f - 59) / 180 - 0.5f) / 10, 1e-5);
    // Releasing shift: the handle jumps back under the mouse.
    move(slider, 218, 60, kLButton);
    // (218 − 59) / 180 = 159 / 180 ≈ 0.883, the same value a plain drag to x = 218 gives.
    EXPECT_NEAR(slider->getValue(), (218.f - 59) / 180, 1e-5);
    release(slider);

    journal.clear();
    // A command-click ends the edit at once and asks for no further moves or releases; the value
    // reads 0.5 afterwards.
    EXPECT_EQ(press(slider, 100, 60, kLButton | kCommand), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(slider->getValue(), 0.5f);
    EXPECT_EQ(journal.back(), "msg kMessageEndEdit");
    EXPECT_EQ(move(slider, 120, 60), kMouseEventNotHandled);   // the drag is over
}

TEST_F(SliderTest, ZeroTravelIgnoresMoves)
{
    // Handle positions 0 and 0, a 20-pixel handle and a 20-pixel view, so there is no travel at
    // all.
    CSlider* const slider = attach(new CSlider(CRect(0, 0, 20, 20), nullptr, 5, 0, 0, handle, nullptr));
    slider->setViewSize(CRect(0, 0, 20, 20));   // exactly the handle's width: no travel
    EXPECT_EQ(slider->getHandleTravel(), 0);
    slider->setValue(0.3f);
    // The press is still taken even though the value cannot move.
    EXPECT_EQ(press(slider, 5, 5), kMouseEventHandled);
    move(slider, 15, 5);
    EXPECT_EQ(slider->getValue(), 0.3f);
    release(slider);
}

// Every case uses the 200 × 20 horizontal view, so only the style flags change. The wheel, the up
// key and the right key each step by 0.1, and the reversed styles kRight and kTop step the value
// down instead of up.
TEST_F(SliderTest, WheelAndKeysFollowTheReversedStyle)
{
    struct Case
    {
        int32 style;
        float wheelUp;   // value after a wheel distance of +1 from 0.5
        float upKey;
        float rightKey;
    };
    const Case cases[] = {
        {CSlider::kLeft | CSlider::kHorizontal, 0.6f, 0.6f, 0.6f},
        {CSlider::kRight | CSlider::kHorizontal, 0.4f, 0.4f, 0.4f},
        {CSlider::kBottom | CSlider::kVertical, 0.6f, 0.6f, 0.6f},
        {CSlider::kTop | CSlider::kVertical, 0.4f, 0.4f, 0.4f},
    };
    for (const Case& c : cases) {
        CSlider* const slider = horizontal(c.style);
        slider->setValue(0.5f);
        slider->onWheel(CPoint(), 1.f, 0);
        EXPECT_FLOAT_EQ(slider->getValue(), c.wheelUp) << c.style;
        slider->setValue(0.5f);
        AxoKeyCode up = key(kVirtualKeyUp);
        // 1 means the key was handled.
        EXPECT_EQ(slider->onKeyDown(up), 1);
        EXPECT_FLOAT_EQ(slider->getValue(), c.upKey) << c.style;
        slider->setValue(0.5f);
        AxoKeyCode right = key(kVirtualKeyRight);
        slider->onKeyDown(right);
        EXPECT_FLOAT_EQ(slider->getValue(), c.rightKey) << c.style;
        detach(slider);
    }
    CSlider* const slider = horizontal();
    slider->setValue(0.5f);
    // The extra argument to key gives the fine step of 0.01: 0.5 becomes 0.49.
    AxoKeyCode fineDown = key(kVirtualKeyDown, 1);
    slider->onKeyDown(fineDown);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.49f);
    slider->setValue(0.f);
    journal.clear();
    AxoKeyCode left = key(kVirtualKeyLeft);
    // At 0 the left key is still handled, but the value cannot go lower, so the empty journal
    // shows nothing was reported.
    EXPECT_EQ(slider->onKeyDown(left), 1);
    EXPECT_TRUE(journal.empty());
    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    // −1 means the key was not handled.
    EXPECT_EQ(slider->onKeyDown(returnKey), -1);
}

// The value bar's rectangle follows the draw-style flags. Across 200 pixels, 0.25 gives 0..50,
// inverted gives 150..200, and from the centre it gives 50..100. With a frame the bar is inset by
// one pixel, so 0.5 of the remaining 198 pixels ends at 1 + 99 = 100.
TEST_F(SliderTest, ValueBarFollowsTheDrawStyleAlone)
{
    struct Case
    {
        int32 style;
        int32 drawStyle;
        float value;
        CRect bar;
    };
    // Views of 200 x 20 (horizontal) and 20 x 100 (vertical), at (0, 0).
    const Case cases[] = {
        {CSlider::kHorizontal, CSlider::kDrawValue, 0.25f, {0, 0, 50, 20}},
        {CSlider::kHorizontal, CSlider::kDrawValue | CSlider::kDrawInverted, 0.25f, {150, 0, 200, 20}},
        {CSlider::kHorizontal, CSlider::kDrawValue | CSlider::kDrawFrame, 0.5f, {1, 1, 100, 19}},
        {CSlider::kHorizontal, CSlider::kDrawValue | CSlider::kDrawValueFromCenter, 0.25f, {50, 0, 100, 20}},
        {CSlider::kVertical | CSlider::kBottom, CSlider::kDrawValue, 0.25f, {0, 75, 20, 100}},
        {CSlider::kVertical | CSlider::kTop, CSlider::kDrawValue | CSlider::kDrawInverted, 0.25f, {0, 0, 20, 25}},
        {CSlider::kVertical, CSlider::kDrawValue | CSlider::kDrawValueFromCenter, 0.75f, {0, 50, 20, 75}},
        {CSlider::kVertical, CSlider::kDrawValue | CSlider::kDrawValueFromCenter | CSlider::kDrawInverted, 0.75f,
         {0, 25, 20, 50}},
    };
    for (const Case& c : cases) {
        const CRect size = (c.style & CSlider::kHorizontal) ? CRect(0, 0, 200, 20) : CRect(0, 0, 20, 100);
        CSlider* const slider = attach(new CSlider(size, nullptr, 5, 0, 10, nullptr, nullptr, CPoint(), c.style));
        slider->setDrawStyle(c.drawStyle);
        slider->setValueColor(kGreenCColor);
        slider->setValue(c.value);
        RecordingDrawContext context(CRect(0, 0, 400, 300));
        slider->draw(&context);
        // The value bar is the last filled rectangle drawn, after any background or frame.
        const auto rects = context.callsOf(DrawCall::kDrawRect);
        ASSERT_FALSE(rects.empty());
        EXPECT_EQ(rects.back().rect, c.bar) << "style " << c.style << " draw " << c.drawStyle;
        EXPECT_EQ(rects.back().fillColor, kGreenCColor);
        EXPECT_EQ(rects.back().style, kDrawFilled);
        detach(slider);
    }
}
