/*
 * Tests CScrollView and its inner CScrollContainer. The scroll view owns a viewport container and
 * up to two scrollbars, whose size, order and visibility follow the style bits; content added to
 * the scroll view goes into the viewport. Scrollbar values in 0..1 map onto scroll offsets across
 * the range by which the content exceeds the viewport, and the offset moves every content child.
 * Detached tests read sizes and offsets directly, while the attached fixture records which
 * rectangles the platform frame is asked to scroll or redraw.
 */
#include "lattice/core/CScrollView.h"
#include "lattice/core/CScrollbar.h"
#include "tests/lattice-containers/ContainerTestSupport.h"

#include <gtest/gtest.h>

using namespace Lattice;
using namespace LatticeTest;

namespace {

// Style bit without frame drawing, so the viewport takes the whole area the scrollbars leave free.
constexpr int32 kBorderless = CScrollView::kDontDrawFrame;
constexpr int32 kBothScrollbars = CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar;
// Scrollbar width passed to most constructors.
constexpr CCoord kBarWidth = 16;

} // namespace

TEST(ScrollContainer, OffsetRoundsHalfUpAndClampsToTheContent)
{
    // Content 1000 x 400 in a viewport 300 wide: x in -700..1000 (-702 when the
    // frame takes a unit on each side), y in 0..400.
    struct Case
    {
        int32 style;
        CPoint requested;
        CPoint offset;
    };
    const Case cases[] = {
        {kBorderless, CPoint(10.5, 0), CPoint(11, 0)},
        {kBorderless, CPoint(-0.5, 0), CPoint(0, 0)},
        {kBorderless, CPoint(-0.6, 0), CPoint(-1, 0)},
        {kBorderless, CPoint(-900, 0), CPoint(-700, 0)},
        {kBorderless, CPoint(1200, 0), CPoint(1000, 0)},
        {kBorderless, CPoint(0, -5), CPoint(0, 0)},
        {kBorderless, CPoint(0, 500), CPoint(0, 400)},
        {kBorderless, CPoint(0, 10.5), CPoint(0, 11)},
        {0, CPoint(-900, 0), CPoint(-702, 0)},
        {0, CPoint(0, 500), CPoint(0, 400)},
    };
    for (const Case& c : cases) {
        // No scrollbar bits are set in these styles, so the viewport is the whole 300 x 100, or
        // 298 wide when framed.
        CScrollView* const view = new CScrollView(CRect(0, 0, 300, 100), CRect(0, 0, 1000, 400), c.style);
        CView* const content = new CView(CRect(0, 0, 1000, 400));
        view->addView(content);
        CScrollContainer* const container = view->getScrollContainer();
        const CRect before = content->viewSize();

        // Halves round up: 10.5 goes to 11 and -0.5 to 0, while -0.6 goes to -1. Requests past the
        // range are clamped to its ends.
        container->setScrollOffset(c.requested);
        EXPECT_EQ(container->getScrollOffset(), c.offset) << c.requested;
        // x moves the content right, y moves it up.
        CRect expected = before;
        expected.offset(c.offset.x, -c.offset.y);
        // The content child's mouse area moves together with its view size.
        EXPECT_EQ(content->viewSize(), expected);
        EXPECT_EQ(content->mouseArea(), expected);
        view->release();
    }
}

TEST(ScrollContainer, NarrowContentAndChangesBelowOneUnit)
{
    // Content narrower than the viewport may go a whole content width left.
    CScrollContainer* const container = new CScrollContainer(CRect(0, 0, 300, 100), CRect(0, 0, 200, 50));
    // Clamped to -200, minus the content width.
    container->setScrollOffset(CPoint(-500, 0));
    EXPECT_EQ(container->getScrollOffset(), CPoint(-200, 0));

    CView* const child = new CView(CRect(0, 0, 20, 20));
    container->addView(child);
    // Once rounded, the request equals the current offset, so nothing moves and the child stays at
    // the origin.
    container->setScrollOffset(CPoint(-199.6, 0.4));   // rounds to the current offset
    EXPECT_EQ(container->getScrollOffset(), CPoint(-200, 0));
    EXPECT_EQ(child->viewSize(), CRect(0, 0, 20, 20));
    container->release();
}

TEST(ScrollView, SubviewLayoutForTheStyle)
{
    struct Case
    {
        const char* name;
        int32 style;
        CRect content;
        int32 active;
        CRect viewport;
        CRect horizontal;   // empty when not shown
        CRect vertical;
    };
    // Content large enough to need both scrollbars in a 200 x 100 view.
    const CRect big(0, 0, 1000, 1000);
    // Framed: the viewport is inset by one unit and loses 16 on the right and 16 at the bottom to
    // the scrollbars, giving (1, 1, 184, 84). With auto-hide and content 400 x 90, the horizontal
    // bar leaves a height of 84, less than 90, so the vertical bar is needed too. With content 400
    // x 80 it is not.
    const Case cases[] = {
        {"both, framed", kBothScrollbars, big, kBothScrollbars, CRect(1, 1, 184, 84), CRect(0, 84, 185, 100),
         CRect(184, 0, 200, 85)},
        {"vertical, borderless", CScrollView::kVerticalScrollbar | kBorderless, big, CScrollView::kVerticalScrollbar,
         CRect(0, 0, 184, 100), CRect(), CRect(184, 0, 200, 100)},
        {"overlay keeps the viewport whole", kBothScrollbars | CScrollView::kOverlayScrollbars, big, kBothScrollbars,
         CRect(1, 1, 199, 99), CRect(0, 84, 185, 100), CRect(184, 0, 200, 85)},
        {"auto-hide, content fits", kBothScrollbars | kBorderless | CScrollView::kAutoHideScrollbars,
         CRect(0, 0, 200, 100), 0, CRect(0, 0, 200, 100), CRect(), CRect()},
        {"auto-hide, only too wide", kBothScrollbars | kBorderless | CScrollView::kAutoHideScrollbars,
         CRect(0, 0, 400, 80), CScrollView::kHorizontalScrollbar, CRect(0, 0, 200, 84), CRect(0, 84, 200, 100),
         CRect()},
        {"auto-hide, the horizontal bar makes it too high",
         kBothScrollbars | kBorderless | CScrollView::kAutoHideScrollbars, CRect(0, 0, 400, 90), kBothScrollbars,
         CRect(0, 0, 184, 84), CRect(0, 84, 185, 100), CRect(184, 0, 200, 85)},
        {"auto-hide, only too high", CScrollView::kVerticalScrollbar | kBorderless | CScrollView::kAutoHideScrollbars,
         CRect(0, 0, 100, 300), CScrollView::kVerticalScrollbar, CRect(0, 0, 184, 100), CRect(),
         CRect(184, 0, 200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument sets the scrollbar width to 16.
        CScrollView* const view = new CScrollView(CRect(0, 0, 200, 100), c.content, c.style, nullptr, kBarWidth);
        EXPECT_EQ(view->getActiveScrollbars(), c.active);
        EXPECT_EQ(view->getScrollContainer()->viewSize(), c.viewport);
        CScrollbar* const horizontal = view->getHorizontalScrollbar();
        CScrollbar* const vertical = view->getVerticalScrollbar();
        // A bar that is not expected may be absent or merely hidden.
        if (c.horizontal.isEmpty()) {
            EXPECT_TRUE(!horizontal || !horizontal->isVisible());
        } else {
            ASSERT_NE(horizontal, nullptr);
            EXPECT_EQ(horizontal->viewSize(), c.horizontal);
            EXPECT_EQ(horizontal->getTag(), CScrollView::kHorizontalScrollbarTag);
            EXPECT_EQ(horizontal->autosizeFlags(), CView::kAutosizeLeft | CView::kAutosizeRight | CView::kAutosizeBottom);
        }
        if (c.vertical.isEmpty()) {
            EXPECT_TRUE(!vertical || !vertical->isVisible());
        } else {
            ASSERT_NE(vertical, nullptr);
            EXPECT_EQ(vertical->viewSize(), c.vertical);
            EXPECT_EQ(vertical->getTag(), CScrollView::kVerticalScrollbarTag);
        }
        const bool overlay = (c.style & CScrollView::kOverlayScrollbars) != 0;
        // Overlay: the viewport is drawn first, under the scrollbars; otherwise the scrollbars come first.
        if (overlay) {
            EXPECT_EQ(view->getChildren().front(), view->getScrollContainer());
        } else if (horizontal || vertical) {
            EXPECT_NE(view->getChildren().front(), view->getScrollContainer());
        }
        if (overlay && horizontal) {
            // Overlay scrollbars start hidden at kHiddenAlpha.
            EXPECT_FLOAT_EQ(horizontal->alphaValue(), CScrollbar::kHiddenAlpha);
        }
        view->release();
    }
}

TEST(ScrollView, StyleChangesReuseTheScrollbars)
{
    CScrollView* const view =
        new CScrollView(CRect(0, 0, 200, 100), CRect(0, 0, 1000, 1000), kBothScrollbars | kBorderless, nullptr, 16);
    CScrollbar* const vertical = view->getVerticalScrollbar();
    // Dropping the horizontal style hides that bar and keeps the same vertical bar, which now runs
    // the full height of 100.
    view->setStyle(CScrollView::kVerticalScrollbar | kBorderless);
    EXPECT_EQ(view->getVerticalScrollbar(), vertical);
    EXPECT_EQ(vertical->viewSize(), CRect(184, 0, 200, 100));
    EXPECT_FALSE(view->getHorizontalScrollbar()->isVisible());
    EXPECT_EQ(view->getScrollContainer()->viewSize(), CRect(0, 0, 184, 100));

    // A bar narrower by 6 widens the viewport by the same 6 units.
    view->setScrollbarWidth(10);
    EXPECT_EQ(vertical->viewSize(), CRect(190, 0, 200, 100));
    EXPECT_EQ(view->getScrollContainer()->viewSize(), CRect(0, 0, 190, 100));
    view->release();
}

TEST(ScrollView, ScrollbarValuesBecomeOffsets)
{
    // A 400-high viewport over content 1000 high.
    CScrollView* const view = new CScrollView(CRect(0, 0, 316, 400), CRect(0, 0, 300, 1000),
                                              CScrollView::kVerticalScrollbar | kBorderless, nullptr, kBarWidth);
    // The viewport is 316 - 16 = 300 wide and 400 high, so a value v scrolls to 600 v: 0.25 gives
    // 150.
    CScrollbar* const vertical = view->getVerticalScrollbar();
    CScrollContainer* const container = view->getScrollContainer();

    struct Case
    {
        float value;
        CCoord offsetY;
    };
    for (const Case& c : {Case{1.f, 600}, Case{0.25f, 150}, Case{0.f, 0}}) {
        vertical->setValue(c.value);
        view->valueChanged(vertical);
        EXPECT_EQ(container->getScrollOffset(), CPoint(0, c.offsetY)) << c.value;
    }

    vertical->setValue(1.f);
    view->valueChanged(vertical);
    // Content that fits: value 0, offset back to 0.
    view->setContainerSize(CRect(0, 0, 300, 300));
    // Once the content fits there is no range, so both the value and the offset return to 0.
    EXPECT_FLOAT_EQ(vertical->getValue(), 0.f);
    EXPECT_EQ(container->getScrollOffset(), CPoint(0, 0));
    view->release();
}

TEST(ScrollView, NewContainerSizeKeepsTheVisibleAreaWhenAsked)
{
    struct Case
    {
        bool keepVisibleArea;
        float value;
        CCoord offsetY;
    };
    // From content 1000 high at value 0.5 (offset 300) to content 2000 high.
    for (const Case& c : {Case{true, 0.1875f, 300}, Case{false, 0.5f, 800}}) {
        CScrollView* const view = new CScrollView(CRect(0, 0, 316, 400), CRect(0, 0, 300, 1000),
                                                  CScrollView::kVerticalScrollbar | kBorderless, nullptr, kBarWidth);
        CScrollbar* const vertical = view->getVerticalScrollbar();
        vertical->setValue(0.5f);
        view->valueChanged(vertical);
        ASSERT_EQ(view->getScrollContainer()->getScrollOffset(), CPoint(0, 300));

        // The new range is 2000 - 400 = 1600. Keeping the visible area holds the offset at 300 and
        // recomputes the value as 300 / 1600 = 0.1875. Otherwise the value stays 0.5 and the
        // offset becomes 800.
        view->setContainerSize(CRect(0, 0, 300, 2000), c.keepVisibleArea);
        EXPECT_FLOAT_EQ(vertical->getValue(), c.value);
        EXPECT_EQ(view->getScrollContainer()->getScrollOffset(), CPoint(0, c.offsetY));
        // The scrollbar receives the new content size in both cases.
        EXPECT_EQ(vertical->getScrollSize(), CRect(0, 0, 300, 2000));
        view->release();
    }
}

TEST(ScrollView, ContentOperationsReachTheViewport)
{
    int destroyed = 0;
    CScrollView* const view = new CScrollView(CRect(0, 0, 200, 100), CRect(0, 0, 400, 400), kBothScrollbars);
    CView* const first = new CountedView(CRect(0, 0, 10, 10), &destroyed);
    CView* const second = new CountedView(CRect(0, 20, 10, 30), &destroyed);
    // Content views go into the viewport; childCount and childAt see only them, in the viewport's
    // order.
    EXPECT_TRUE(view->addView(first));
    EXPECT_TRUE(view->addViewBefore(second, first));
    EXPECT_EQ(view->childCount(), 2);
    EXPECT_EQ(view->childAt(0), second);
    EXPECT_EQ(view->getChildren().size(), 3u);   // its own: two scrollbars and the viewport
    // The scroll view's own scrollbars cannot be removed through removeView.
    EXPECT_FALSE(view->removeView(view->getVerticalScrollbar(), true));

    // Content goes with release even when the caller asks to keep it.
    view->removeAll(false);
    // Both counted views were destroyed, while the scroll view keeps its own three children.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(view->childCount(), 0);
    EXPECT_EQ(view->getChildren().size(), 3u);
    view->release();
}

TEST(ScrollView, CopyOwnsItsClonedChildrenInTheSourceOrder)
{
    CScrollView* const source =
        new CScrollView(CRect(0, 0, 200, 100), CRect(0, 0, 1000, 1000),
                        kBothScrollbars | CScrollView::kOverlayScrollbars | kBorderless, nullptr, kBarWidth);
    source->addView(new CView(CRect(0, 0, 1000, 1000)));
    // After the style change the horizontal bar is hidden but still owned by the source.
    source->setStyle(CScrollView::kVerticalScrollbar | CScrollView::kOverlayScrollbars | kBorderless);

    // The clone builds its own viewport and scrollbar rather than sharing the source's, and it
    // sets itself as the scrollbar's listener.
    CScrollView* const copy = static_cast<CScrollView*>(source->clone());
    const std::vector<CView*>& children = copy->getChildren();
    // The hidden horizontal scrollbar is not copied; the viewport stays under the scrollbar.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], copy->getScrollContainer());
    EXPECT_EQ(children[1], copy->getVerticalScrollbar());
    EXPECT_EQ(copy->getHorizontalScrollbar(), nullptr);
    EXPECT_NE(copy->getScrollContainer(), source->getScrollContainer());
    EXPECT_EQ(copy->getVerticalScrollbar()->getListener(), copy);
    ASSERT_EQ(copy->childCount(), 1);
    EXPECT_NE(copy->childAt(0), source->childAt(0));

    // Scrolling the copy moves the copy's content only.
    CScrollbar* const vertical = copy->getVerticalScrollbar();
    vertical->setValue(1.f);
    // valueChanged on the scrollbar reports to its listener, the copy, which scrolls across the
    // full range: 1000 - 100 = 900.
    vertical->valueChanged();
    EXPECT_EQ(copy->childAt(0)->viewSize().top, -900);
    EXPECT_EQ(source->childAt(0)->viewSize().top, 0);
    copy->release();
    source->release();
}

TEST(ScrollView, WheelOverContentTurnsTheScrollbarOfThatAxis)
{
    CScrollView* const view = new CScrollView(CRect(0, 0, 216, 100), CRect(0, 0, 200, 300),
                                              CScrollView::kVerticalScrollbar | kBorderless, nullptr, kBarWidth);
    view->addView(new CView(CRect(0, 0, 200, 300)));
    // The viewport is 216 - 16 = 200 wide and 100 high over 300 of content, a range of 200. One
    // wheel event of -4 moves the value to 0.2, which is an offset of 40.
    EXPECT_TRUE(view->onWheelOnAxis(CPoint(50, 50), kMouseWheelAxisY, -4.f, 0));
    EXPECT_FLOAT_EQ(view->getVerticalScrollbar()->getValue(), 0.2f);
    EXPECT_EQ(view->getScrollContainer()->getScrollOffset(), CPoint(0, 40));
    // The event is not handled on an axis that has no scrollbar.
    EXPECT_FALSE(view->onWheelOnAxis(CPoint(50, 50), kMouseWheelAxisX, -4.f, 0));   // no horizontal scrollbar
    view->release();
}

// --- attached to a frame -------------------------------------------------------

class AttachedScrollView : public ContainerFrameTest
{
protected:
    CScrollView* attach(CScrollView* view)
    {
        frame->addView(view);
        // Clearing the records drops whatever attaching asked for, so each test sees only the
        // calls it causes.
        platform->invalidRects.clear();
        platform->scrolledRects.clear();
        return view;
    }
};

TEST_F(AttachedScrollView, OpaqueViewportMovesThePixelsOnScreen)
{
    // Borderless at (10, 20) in the frame; the viewport is 300 x 100.
    CScrollView* const view = attach(new CScrollView(CRect(10, 20, 310, 120), CRect(0, 0, 300, 1000), kBorderless));
    CScrollContainer* const container = view->getScrollContainer();
    // Only an opaque viewport lets the platform move pixels; a transparent one is redrawn instead.
    container->setTransparent(false);

    container->setScrollOffset(CPoint(0, 30));
    ASSERT_EQ(platform->scrolledRects.size(), 1u);
    // Moved up by 30: what was below the top 30 rows moves.
    EXPECT_EQ(platform->scrolledRects[0].first, CRect(10, 50, 310, 120));
    EXPECT_EQ(platform->scrolledRects[0].second, CPoint(0, -30));
    // Pixels that were moved need no redraw.
    EXPECT_TRUE(platform->invalidRects.empty());

    // A platform that cannot scroll redraws the same rectangle.
    platform->answerScrollRect = false;
    container->setScrollOffset(CPoint(0, 0));
    ASSERT_EQ(platform->invalidRects.size(), 1u);
    // The rectangle is 70 rows high: the viewport height of 100 less the 30 scrolled.
    EXPECT_EQ(platform->invalidRects[0], CRect(10, 20, 310, 90));
}

TEST_F(AttachedScrollView, TransparentViewportIsRedrawnWhole)
{
    CScrollView* const view = attach(new CScrollView(CRect(10, 20, 310, 120), CRect(0, 0, 300, 1000), kBorderless));
    view->getScrollContainer()->setScrollOffset(CPoint(0, 30));
    // A transparent viewport, as made by default here, does not ask the platform to scroll, so the
    // whole scroll view area is redrawn.
    EXPECT_TRUE(platform->scrolledRects.empty());
    ASSERT_FALSE(platform->invalidRects.empty());
    EXPECT_EQ(platform->invalidRects.back(), CRect(10, 20, 310, 120));
}

TEST_F(AttachedScrollView, ContainerSizeFollowsTheOnlyChild)
{
    CScrollView* const view = new CScrollView(CRect(0, 0, 216, 100), CRect(0, 0, 10, 10),
                                              CScrollView::kVerticalScrollbar | kBorderless, nullptr, kBarWidth);
    CView* const content = new CView(CRect(0, 0, 200, 900));
    view->addView(content);
    // Attaching with a single content child takes that child's size as the content size and passes
    // it to the scrollbar.
    attach(view);
    EXPECT_EQ(view->getContainerSize(), CRect(0, 0, 200, 900));
    EXPECT_EQ(view->getVerticalScrollbar()->getScrollSize(), CRect(0, 0, 200, 900));

    // Resizing the only child updates the content size as well.
    content->setViewSize(CRect(0, 0, 200, 1200));
    EXPECT_EQ(view->getContainerSize(), CRect(0, 0, 200, 1200));

    // Two children: the content size is the user's to set.
    view->addView(new CView(CRect(0, 0, 10, 10)));
    content->setViewSize(CRect(0, 0, 200, 500));
    EXPECT_EQ(view->getContainerSize(), CRect(0, 0, 200, 1200));
}

class FollowFocus : public AttachedScrollView
{
protected:
    void SetUp() override
    {
        // Runs the frame fixture's setup first, because attach below needs its frame.
        AttachedScrollView::SetUp();
        // A 100-high viewport over content 400 high; a focusable view at rows 200..250.
        view = new CScrollView(CRect(0, 0, 216, 100), CRect(0, 0, 200, 400),
                               CScrollView::kVerticalScrollbar | kBorderless | CScrollView::kFollowFocusView, nullptr,
                               kBarWidth);
        top = focusable(CRect(0, 10, 100, 40));
        hidden = focusable(CRect(0, 200, 100, 250));
        view->addView(top);
        view->addView(hidden);
        view->addView(new CView(CRect(0, 0, 200, 400)));
        attach(view);
    }

    static CView* focusable(const CRect& rect)
    {
        CView* const result = new CView(rect);
        result->setWantsFocus(true);
        return result;
    }

    CScrollView* view = nullptr;
    CView* top = nullptr;
    CView* hidden = nullptr;
};

TEST_F(FollowFocus, FocusOnAViewBelowScrollsItIntoSight)
{
    // The range is 400 - 100 = 300. Bringing row 250 to the viewport's bottom needs an offset of
    // 250 - 100 = 150, which is a value of 150 / 300 = 0.5.
    frame->setFocusView(hidden);
    // Scrolled by 150, so its bottom meets the viewport's bottom.
    EXPECT_FLOAT_EQ(view->getVerticalScrollbar()->getValue(), 0.5f);
    EXPECT_EQ(view->getScrollContainer()->getScrollOffset(), CPoint(0, 150));
    EXPECT_EQ(hidden->viewSize(), CRect(0, 50, 100, 100));

    // Back above the visible part: scrolled down again until its top shows.
    frame->setFocusView(top);
    // At offset 150 the top view's rows 10..40 are out of sight above, so the offset moves to its
    // top, 10.
    EXPECT_EQ(view->getScrollContainer()->getScrollOffset(), CPoint(0, 10));
    EXPECT_EQ(top->viewSize(), CRect(0, 0, 100, 30));
}

TEST_F(FollowFocus, FocusOnAVisibleViewChangesNothing)
{
    // Rows 10..40 already lie within the visible rows 0..100 at offset 0.
    frame->setFocusView(top);
    EXPECT_FLOAT_EQ(view->getVerticalScrollbar()->getValue(), 0.f);
    EXPECT_EQ(view->getScrollContainer()->getScrollOffset(), CPoint(0, 0));
}

TEST_F(FollowFocus, WithoutTheStyleTheFocusDoesNotScroll)
{
    // Without kFollowFocusView, a change of focus leaves the scroll position where it is.
    view->setStyle(CScrollView::kVerticalScrollbar | kBorderless);
    frame->setFocusView(hidden);
    EXPECT_EQ(view->getScrollContainer()->getScrollOffset(), CPoint(0, 0));
}

TEST_F(AttachedScrollView, DragNearAnEdgeScrollsThatWay)
{
    // Horizontal scrollbar, auto drag scrolling; viewport (0, 0, 200, 84) over content 600 wide.
    CScrollView* const view = attach(new CScrollView(
        CRect(0, 0, 200, 100), CRect(0, 0, 600, 84),
        CScrollView::kHorizontalScrollbar | CScrollView::kAutoDragScrolling | kBorderless, nullptr, kBarWidth));
    CScrollContainer* const container = view->getScrollContainer();
    // The style bit on the scroll view turns auto drag scrolling on in its viewport.
    ASSERT_TRUE(container->isAutoDragScroll());
    CView* const content = new CView(CRect(0, 0, 600, 84));
    view->addView(content);

    // 5 units inside the right edge: the viewport moved 5 right is made visible.
    container->onDragMove(nullptr, CPoint(195, 40));
    // The offset turns negative because the content moves left to show more of its right side.
    EXPECT_EQ(container->getScrollOffset(), CPoint(-5, 0));
    EXPECT_EQ(content->viewSize().left, -5);

    // Away from the edges nothing scrolls.
    container->onDragMove(nullptr, CPoint(100, 40));
    EXPECT_EQ(container->getScrollOffset(), CPoint(-5, 0));

    // Without the style the edge does nothing either.
    view->setStyle(CScrollView::kHorizontalScrollbar | kBorderless);
    container->onDragMove(nullptr, CPoint(195, 40));
    EXPECT_EQ(container->getScrollOffset(), CPoint(-5, 0));
}
