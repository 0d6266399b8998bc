/*
 * Checks CScrollbar's geometry, mouse and wheel handling, drawing and overlay fading. Each test
 * drives a bar through events, and through the fake clock of ContainerFrameTest where timers are
 * involved. It then checks getValue and the values the bar reported to a ValueLog listener. A bar
 * that a test creates with new is freed with release; a bar added to the fixture's frame is not
 * released by the test.
 */
#include "lattice/core/CScrollbar.h"
#include "tests/lattice-containers/ContainerTestSupport.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

using namespace Lattice;
using namespace LatticeTest;

namespace {

// Tolerance for values such as 73/146 or page multiples, which are not exact in float.
constexpr float kTolerance = 1e-5f;

// 200 x 16, content 800 wide: a scroller 50 long in a track (2, 2, 198, 14).
CScrollbar* horizontalBar(CControlListener* listener, const CRect& content = CRect(0, 0, 800, 16))
{
    // Scroller length is the bar's length times the visible fraction, and the track is the bar
    // inset by 2 on each side: 200 * 200 / 800 = 50, in a track 196 wide.
    return new CScrollbar(CRect(0, 0, 200, 16), listener, 0, CScrollbar::kHorizontal, content);
}

CPoint at(CCoord x, CCoord y)
{
    return CPoint(x, y);
}

} // namespace

TEST(Scrollbar, ScrollerLengthFollowsVisibleFraction)
{
    struct Case
    {
        int32 direction;
        CRect size;
        CRect content;
        CCoord length;
    };
    // Content no longer than the bar gives a length of 0, meaning no scroller. The vertical case
    // uses heights only: 100 * 100 / 400 = 25.
    const Case cases[] = {
        {CScrollbar::kHorizontal, CRect(0, 0, 200, 16), CRect(0, 0, 800, 10), 50},
        {CScrollbar::kHorizontal, CRect(0, 0, 200, 16), CRect(0, 0, 150, 10), 0},   // fits
        {CScrollbar::kHorizontal, CRect(0, 0, 200, 16), CRect(0, 0, 200, 10), 0},   // exactly fits
        {CScrollbar::kHorizontal, CRect(0, 0, 200, 16), CRect(), 0},                // no content
        {CScrollbar::kVertical, CRect(0, 0, 16, 100), CRect(0, 0, 10, 400), 25},
        {CScrollbar::kVertical, CRect(0, 0, 16, 100), CRect(0, 0, 5000, 50), 0},    // only height counts
    };
    for (const Case& c : cases) {
        CScrollbar* const bar = new CScrollbar(c.size, nullptr, 0, c.direction, c.content);
        EXPECT_DOUBLE_EQ(bar->getScrollerLength(), c.length) << c.content;
        // The track inset does not depend on the content, even when there is no scroller.
        EXPECT_EQ(bar->getScrollerArea(), CRect(c.size.left + 2, c.size.top + 2, c.size.right - 2, c.size.bottom - 2));
        bar->release();
    }

    CScrollbar* const bar = horizontalBar(nullptr);
    bar->setScrollSize(CRect(0, 0, 400, 16));
    EXPECT_DOUBLE_EQ(bar->getScrollerLength(), 100);
    // Shrinking the bar also shrinks its visible share: 100 * 100 / 400 = 25, and the track
    // becomes 2..98.
    bar->setViewSize(CRect(0, 0, 100, 16));
    EXPECT_DOUBLE_EQ(bar->getScrollerLength(), 25);
    EXPECT_EQ(bar->getScrollerArea(), CRect(2, 2, 98, 14));
    bar->release();
}

// Each press here returns the "handled but no moves" result and must leave the value unchanged and
// report nothing.
TEST(Scrollbar, PressesThatAreIgnored)
{
    ValueLog log;
    // Content 150 wide fits in the 200-wide bar, so there is no scroller to page or drag.
    CScrollbar* const fitting = horizontalBar(&log, CRect(0, 0, 150, 16));
    CPoint where = at(100, 8);
    EXPECT_EQ(fitting->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    fitting->release();

    CScrollbar* const bar = horizontalBar(&log);
    for (CButtonState buttons : {CButtonState(kRButton), CButtonState(kLButton | kShift),
                                 CButtonState(kLButton | kDoubleClick)}) {
        EXPECT_EQ(bar->onMouseDown(where, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    }
    // On the 1-unit frame outside the track.
    CPoint edge = at(199, 8);
    // x 199 is past the track's right edge at 198.
    EXPECT_EQ(bar->onMouseDown(edge, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(bar->isPaging());
    EXPECT_FLOAT_EQ(bar->getValue(), 0.f);
    EXPECT_TRUE(log.values.empty());
    bar->release();
}

TEST(Scrollbar, DraggingTheScrollerKeepsTheGrabOffset)
{
    ValueLog log;
    CScrollbar* const bar = horizontalBar(&log);
    // The scroller spans 2..52; grabbed in its middle. Range 196 - 50 = 146.
    CPoint press = at(27, 8);
    // Only kMouseEventHandled asks for the move and up events that the drag depends on.
    ASSERT_EQ(bar->onMouseDown(press, kLButton), kMouseEventHandled);

    struct Move
    {
        CCoord x;
        float value;
    };
    // Value = (x - 25 - 2) / 146, where 25 is the grab offset within the scroller. For x 100 that
    // gives 73 / 146, clamped to 0..1.
    const Move moves[] = {
        {100, 73.f / 146.f},   // scroller left at 2 + 73: the grab point stays under the mouse
        {27 + 146, 1.f},
        {500, 1.f},            // beyond the end
        {27, 0.f},
        {-100, 0.f},
    };
    for (const Move& move : moves) {
        CPoint where = at(move.x, 8);
        EXPECT_EQ(bar->onMouseMoved(where, kLButton), kMouseEventHandled);
        EXPECT_NEAR(bar->getValue(), move.value, kTolerance) << move.x;
    }
    // Every change reported once; the repeated ends sent nothing.
    ASSERT_EQ(log.values.size(), 3u);
    EXPECT_NEAR(log.values[0], 73.f / 146.f, kTolerance);
    EXPECT_EQ(log.values[1], 1.f);
    EXPECT_EQ(log.values[2], 0.f);

    CPoint released = at(60, 8);
    // A move with no button down is not handled, and the drag ends on mouse up.
    EXPECT_EQ(bar->onMouseMoved(released, 0), kMouseEventNotHandled);
    EXPECT_EQ(bar->onMouseUp(released, 0), kMouseEventHandled);
    bar->release();
}

// Supplies the frame and fake clock; a bar must be in the frame for its repeat timer to fire.
class ScrollbarPaging : public ContainerFrameTest
{
};

TEST_F(ScrollbarPaging, PagesAtOnceThenRepeatsUntilTheScrollerCoversThePress)
{
    ValueLog log;
    CScrollbar* const bar = horizontalBar(&log);
    frame->addView(bar);
    // One page moves the value by the scroller's share of the track.
    const float page = 50.f / 196.f;   // scroller length / track width

    // x 190 lies right of the scroller at 2..52, so the press pages forward at once.
    CPoint press = at(190, 8);
    ASSERT_EQ(bar->onMouseDown(press, kLButton), kMouseEventHandled);
    EXPECT_TRUE(bar->isPaging());
    EXPECT_NEAR(bar->getValue(), page, kTolerance);

    struct Step
    {
        double advanceMs;
        float value;
    };
    // After three pages the value is 150/196, which is about 0.765. That puts the scroller at
    // about 114..164, still left of 190. The fourth step clamps to 1, so the scroller sits at
    // 148..198 and covers the press, and paging stops. This gives four reported values.
    const Step steps[] = {
        {249, page},            // the first repeat waits 250 ms
        {1, 2 * page},
        {79, 2 * page},         // then every 80 ms
        {1, 3 * page},
        {80, 1.f},              // clamped; the scroller (148..198) now covers x 190
        {400, 1.f},             // no more steps
    };
    for (const Step& step : steps) {
        clock.advance(step.advanceMs);
        EXPECT_NEAR(bar->getValue(), step.value, kTolerance) << step.advanceMs;
    }
    EXPECT_EQ(log.values.size(), 4u);

    CPoint up = at(190, 8);
    bar->onMouseUp(up, 0);
    EXPECT_FALSE(bar->isPaging());
}

TEST_F(ScrollbarPaging, PagesBackwardsAndStopsOnRelease)
{
    ValueLog log;
    CScrollbar* const bar = horizontalBar(&log);
    frame->addView(bar);
    bar->setValue(1.f);
    const float page = 50.f / 196.f;

    // At value 1 the scroller is at 148..198, so x 10 pages backwards.
    CPoint press = at(10, 8);   // left of the scroller at 148..198
    ASSERT_EQ(bar->onMouseDown(press, kLButton), kMouseEventHandled);
    EXPECT_NEAR(bar->getValue(), 1.f - page, kTolerance);
    CPoint up = press;
    // Releasing stops the repeat, so a later second of clock time adds no step.
    bar->onMouseUp(up, 0);
    clock.advance(1000);
    EXPECT_NEAR(bar->getValue(), 1.f - page, kTolerance);
    EXPECT_EQ(log.values.size(), 1u);
}

// Starting from 0.5, a distance of 1 subtracts 0.05 and Shift shrinks the step to 0.005. Command,
// Shift with Option, or the other axis leave the event unhandled. Each handled case reports
// exactly one value.
TEST(Scrollbar, WheelOnItsOwnAxis)
{
    struct Case
    {
        int32 direction;
        CMouseWheelAxis axis;
        float distance;
        CButtonState buttons;
        bool handled;
        float value;   // from 0.5
    };
    const Case cases[] = {
        {CScrollbar::kVertical, kMouseWheelAxisY, 1.f, 0, true, 0.45f},
        {CScrollbar::kVertical, kMouseWheelAxisY, 1.f, kShift, true, 0.495f},
        {CScrollbar::kVertical, kMouseWheelAxisY, -2.f, 0, true, 0.6f},
        {CScrollbar::kVertical, kMouseWheelAxisX, 1.f, 0, false, 0.5f},
        {CScrollbar::kVertical, kMouseWheelAxisY, 1.f, kCommand, false, 0.5f},
        {CScrollbar::kVertical, kMouseWheelAxisY, 1.f, kShift | kOption, false, 0.5f},
        {CScrollbar::kHorizontal, kMouseWheelAxisX, 1.f, 0, true, 0.45f},
        {CScrollbar::kHorizontal, kMouseWheelAxisY, 1.f, 0, false, 0.5f},
    };
    for (const Case& c : cases) {
        ValueLog log;
        // The same 16 x 100 bar serves both directions, since the content is 400 in each.
        CScrollbar* const bar = new CScrollbar(CRect(0, 0, 16, 100), &log, 1, c.direction, CRect(0, 0, 400, 400));
        bar->setValue(0.5f);
        bar->setDirty(false);
        EXPECT_EQ(bar->onWheelOnAxis(at(8, 50), c.axis, c.distance, c.buttons), c.handled);
        EXPECT_NEAR(bar->getValue(), c.value, kTolerance);
        EXPECT_EQ(log.values.size(), c.handled ? 1u : 0u);
        bar->release();
    }
}

TEST(Scrollbar, WheelAtTheEndOrWhenDisabledReportsNothing)
{
    ValueLog log;
    CScrollbar* const bar = new CScrollbar(CRect(0, 0, 16, 100), &log, 1, CScrollbar::kVertical, CRect(0, 0, 16, 400));
    bar->setValue(0.f);
    bar->setDirty(false);
    // At 0, scrolling further toward 0 is still handled but changes nothing, so nothing is
    // reported.
    EXPECT_TRUE(bar->onWheelOnAxis(at(8, 50), kMouseWheelAxisY, 1.f, 0));
    EXPECT_TRUE(log.values.empty());

    bar->setMouseEnabled(false);
    // A bar with the mouse disabled does not handle the wheel at all.
    EXPECT_FALSE(bar->onWheelOnAxis(at(8, 50), kMouseWheelAxisY, -1.f, 0));
    EXPECT_FLOAT_EQ(bar->getValue(), 0.f);
    bar->release();
}

TEST(Scrollbar, DrawsBackgroundThenScroller)
{
    CScrollbar* const bar = horizontalBar(nullptr);
    bar->setBackgroundColor(kGreyCColor);
    bar->setScrollerColor(kRedCColor);
    bar->setFrameColor(kGreenCColor);
    // Value 1 puts the scroller at 2 + 146 = 148, to 198, in the track's 2..14 rows.
    bar->setValue(1.f);
    RecordingDrawContext context(CRect(0, 0, 200, 16));
    bar->draw(&context);

    const std::vector<DrawCall> rects = context.callsOf(DrawCall::kDrawRect);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, CRect(0, 0, 200, 16));
    EXPECT_EQ(rects[0].fillColor, kGreyCColor);
    EXPECT_EQ(rects[0].style, kDrawFilledAndStroked);
    EXPECT_EQ(rects[1].rect, CRect(148, 2, 198, 14));
    EXPECT_EQ(rects[1].fillColor, kRedCColor);
    EXPECT_EQ(rects[1].frameColor, kGreenCColor);
    // Drawing clears the dirty flag.
    EXPECT_FALSE(bar->isDirty());

    // Content that fits: the track alone.
    bar->setScrollSize(CRect(0, 0, 100, 16));
    // Content 100 wide fits the bar, so only the background rectangle is drawn.
    context.clear();
    bar->draw(&context);
    EXPECT_EQ(context.callsOf(DrawCall::kDrawRect).size(), 1u);
    bar->release();
}

class ScrollbarOverlay : public ContainerFrameTest
{
protected:
    void SetUp() override
    {
        ContainerFrameTest::SetUp();
        // A 400-wide bar over content 1600 wide, placed in the frame so that its fade timers run.
        bar = new CScrollbar(CRect(0, 284, 400, 300), nullptr, 0, CScrollbar::kHorizontal, CRect(0, 0, 1600, 16));
        frame->addView(bar);
    }

    CScrollbar* bar = nullptr;
};

// Turning overlay on hides the bar at once; turning it off restores full alpha.
TEST_F(ScrollbarOverlay, OverlayStyleHidesAtOnce)
{
    bar->setOverlayStyle(true);
    EXPECT_FLOAT_EQ(bar->alphaValue(), CScrollbar::kHiddenAlpha);
    bar->setOverlayStyle(false);
    EXPECT_FLOAT_EQ(bar->alphaValue(), 1.f);
}

// Leaving starts a fade that is partway done after 150 ms. Entering cancels it and brings alpha
// back to 1 within 130 ms. A fresh fade ends at kHiddenAlpha.
TEST_F(ScrollbarOverlay, LeavingFadesOutAndEnteringCancelsTheFade)
{
    bar->setOverlayStyle(true);
    bar->setAlphaValue(1.f);
    CPoint where = at(10, 290);
    EXPECT_EQ(bar->onMouseExited(where, 0), kMouseEventNotHandled);
    clock.advance(150);
    const float midFade = bar->alphaValue();
    EXPECT_LT(midFade, 1.f);
    EXPECT_GT(midFade, CScrollbar::kHiddenAlpha);

    EXPECT_EQ(bar->onMouseEntered(where, 0), kMouseEventNotHandled);
    clock.advance(130);
    EXPECT_FLOAT_EQ(bar->alphaValue(), 1.f);

    bar->onMouseExited(where, 0);
    clock.advance(340);   // done 300 ms after its first tick
    EXPECT_NEAR(bar->alphaValue(), CScrollbar::kHiddenAlpha, 1e-4);
}

// A scheduled fade keeps full alpha for about a second, then fades to hidden by 1150 ms.
TEST_F(ScrollbarOverlay, ScheduledFadeHoldsForASecond)
{
    bar->setOverlayStyle(true);
    bar->scheduleFadeOut();
    EXPECT_FLOAT_EQ(bar->alphaValue(), 1.f);
    clock.advance(990);
    EXPECT_FLOAT_EQ(bar->alphaValue(), 1.f);
    clock.advance(160);
    EXPECT_NEAR(bar->alphaValue(), CScrollbar::kHiddenAlpha, 1e-4);
}

TEST_F(ScrollbarOverlay, NoFadeWhileTheMouseIsOverTheScrollbarOrWithoutOverlay)
{
    // The platform reports the mouse over the bar, so scheduleFadeOut leaves the alpha as
    // setOverlayStyle left it.
    platform->mousePosition = CPoint(10, 290);
    bar->setOverlayStyle(true);
    bar->scheduleFadeOut();
    EXPECT_FLOAT_EQ(bar->alphaValue(), CScrollbar::kHiddenAlpha);

    bar->setOverlayStyle(false);
    CPoint where = at(10, 290);
    // Without overlay style, leaving starts no fade and alpha stays at 1.
    bar->onMouseExited(where, 0);
    clock.advance(500);
    EXPECT_FLOAT_EQ(bar->alphaValue(), 1.f);
}
