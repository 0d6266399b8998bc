/*
 * Tests CRowColumnView, a container that stacks its children in rows or columns inside a margin
 * with a fixed spacing. The detached tests call layoutViews and sizeToFit directly and read each
 * child's rectangle. The attached fixture adds the view to the frame, where attaching, changed
 * settings and changed children all lay out again without an explicit call. With resize animation
 * on, children move over time, driven by the fixture's manual clock.
 */
#include "lattice/core/Animation.h"
#include "lattice/core/CRowColumnView.h"
#include "tests/lattice-containers/ContainerTestSupport.h"

#include <gtest/gtest.h>

using namespace Lattice;
using namespace LatticeTest;

namespace {

// Insets are read as left, top, right and bottom, so a row view 100 wide leaves a free width of
// 96.
const CRect kMargin(2, 3, 2, 3);   // left, top, right, bottom
constexpr CCoord kSpacing = 5;

// Each child's view size, in child order.
std::vector<CRect> childRects(const CViewContainer* view)
{
    std::vector<CRect> result;
    for (const CView* child : view->getChildren())
        result.push_back(child->viewSize());
    return result;
}

// Row style, 100 wide, children 50, 30 and 20 high (40, 60 and 20 wide).
CRowColumnView* rowOfThree(int32 layoutStyle)
{
    // Every child starts at the origin, so the layout alone decides where each one ends up.
    CRowColumnView* const view =
        new CRowColumnView(CRect(0, 0, 100, 200), CRowColumnView::kRowStyle, layoutStyle, kSpacing, kMargin);
    view->addView(new CView(CRect(0, 0, 40, 50)));
    view->addView(new CView(CRect(0, 0, 60, 30)));
    view->addView(new CView(CRect(0, 0, 20, 20)));
    return view;
}

} // namespace

TEST(RowColumnView, RowLayoutByAlignment)
{
    // The cell is the free width (96) by the tallest child (50); each row
    // starts after the previous child's own height and the spacing.
    struct Case
    {
        int32 layoutStyle;
        std::vector<CRect> expected;
    };
    // Worked for kCenter: the 60-wide second child gets x 2 + (96 - 60) / 2 = 20. Its cell starts
    // at 3 + 50 + 5 = 58 and is 50 high, so the 30-high child sits at 68. The third cell starts at
    // 58 + 30 + 5 = 93 and centres the 20-high child at 108.
    const Case cases[] = {
        {CRowColumnView::kLeftTop, {CRect(2, 3, 42, 53), CRect(2, 58, 62, 88), CRect(2, 93, 22, 113)}},
        {CRowColumnView::kStretch, {CRect(2, 3, 98, 53), CRect(2, 58, 98, 108), CRect(2, 113, 98, 163)}},
        {CRowColumnView::kCenter, {CRect(30, 3, 70, 53), CRect(20, 68, 80, 98), CRect(40, 108, 60, 128)}},
        {CRowColumnView::kRightBottom, {CRect(58, 3, 98, 53), CRect(38, 78, 98, 108), CRect(78, 123, 98, 143)}},
    };
    for (const Case& c : cases) {
        CRowColumnView* const view = rowOfThree(c.layoutStyle);
        view->layoutViews();
        EXPECT_EQ(childRects(view), c.expected) << "layout style " << c.layoutStyle;
        // Layout must move each child's mouse area together with its view size.
        for (const CView* child : view->getChildren())
            EXPECT_EQ(child->mouseArea(), child->viewSize());
        view->release();
    }
}

TEST(RowColumnView, ColumnLayoutCentresInTheWidestChildAndTheFreeHeight)
{
    CRowColumnView* const view =
        new CRowColumnView(CRect(0, 0, 300, 100), CRowColumnView::kColumnStyle, CRowColumnView::kCenter, kMargin,
                           kSpacing);
    view->addView(new CView(CRect(0, 0, 40, 30)));
    view->addView(new CView(CRect(0, 0, 20, 10)));
    view->layoutViews();
    // Cell 40 wide by 94 high: the narrow child sits 10 in, both centred vertically.
    EXPECT_EQ(childRects(view), (std::vector<CRect>{CRect(2, 35, 42, 65), CRect(57, 45, 77, 55)}));
    view->release();
}

TEST(RowColumnView, SizeToFitCountsASpacingAfterEveryChild)
{
    CRowColumnView* const view = rowOfThree(CRowColumnView::kLeftTop);
    // sizeToFit keeps the top-left corner (10, 20) and sets the width to 60 + 2 + 2 = 64.
    view->setViewSize(CRect(10, 20, 110, 220));
    EXPECT_TRUE(view->sizeToFit());
    // Widest child + margins; (50 + 5) + (30 + 5) + (20 + 5) + 6.
    EXPECT_EQ(view->viewSize(), CRect(10, 20, 74, 141));
    EXPECT_EQ(view->mouseArea(), view->viewSize());
    // Calling again still succeeds and leaves the size unchanged.
    EXPECT_TRUE(view->sizeToFit());
    EXPECT_EQ(view->viewSize(), CRect(10, 20, 74, 141));

    CRowColumnView* const empty =
        new CRowColumnView(CRect(0, 0, 100, 100), CRowColumnView::kColumnStyle, CRowColumnView::kLeftTop, 0, CRect());
    // With no children there is nothing to fit, so it returns false.
    EXPECT_FALSE(empty->sizeToFit());
    empty->release();
    view->release();
}

TEST(RowColumnView, BothSetterNamesStoreTheAnimationSettings)
{
    CRowColumnView* const view = rowOfThree(CRowColumnView::kLeftTop);
    EXPECT_FALSE(view->isAnimateViewResizing());
    EXPECT_EQ(view->getViewResizeAnimationTime(), 200u);
    view->setAnimateViewResizing(true);
    view->setViewResizeAnimationTime(50);
    EXPECT_TRUE(view->isAnimateViewResizing());
    EXPECT_EQ(view->getViewResizeAnimationTime(), 50u);
    // The second pair of setter names changes the same stored settings.
    view->setResizeAnimated(false);
    view->setResizeAnimationTime(120);
    EXPECT_FALSE(view->isAnimateViewResizing());
    EXPECT_EQ(view->getViewResizeAnimationTime(), 120u);

    // The clone carries the animation time, margin, spacing and clones of all three children.
    CRowColumnView* const copy = static_cast<CRowColumnView*>(view->clone());
    EXPECT_EQ(copy->getViewResizeAnimationTime(), 120u);
    EXPECT_EQ(copy->getMargin(), kMargin);
    EXPECT_EQ(copy->getSpacing(), kSpacing);
    EXPECT_EQ(copy->getChildren().size(), 3u);
    copy->release();
    view->release();
}

class AttachedRowColumnView : public ContainerFrameTest
{
protected:
    CRowColumnView* attach(CRowColumnView* view)
    {
        // Adding to the frame attaches the view, which lays out its children.
        frame->addView(view);
        return view;
    }
};

TEST_F(AttachedRowColumnView, LaysOutOnAttachingAndOnNewSettingsOnly)
{
    CRowColumnView* const detached = rowOfThree(CRowColumnView::kLeftTop);
    // Detached: a new setting is only stored.
    detached->setSpacing(10);
    EXPECT_EQ(detached->childAt(1)->viewSize(), CRect(0, 0, 60, 30));

    CRowColumnView* const view = attach(detached);
    // Laid out on attaching with the stored spacing of 10: 3 + 50 + 10 = 63.
    EXPECT_EQ(view->childAt(1)->viewSize(), CRect(2, 63, 62, 93));

    // An unchanged setting does not lay out again.
    view->childAt(1)->setViewSize(CRect(0, 0, 60, 30));
    view->setSpacing(10);
    view->setStyle(CRowColumnView::kRowStyle);
    // A spacing and style equal to the stored ones leave the hand-moved child where it was.
    EXPECT_EQ(view->childAt(1)->viewSize(), CRect(0, 0, 60, 30));
    view->setSpacing(5);
    EXPECT_EQ(view->childAt(1)->viewSize(), CRect(2, 58, 62, 88));

    view->setMargin(CRect(0, 0, 0, 0));
    // With a margin of 0, the first child goes to the origin.
    EXPECT_EQ(view->childAt(0)->viewSize(), CRect(0, 0, 40, 50));
    view->setEqualSizeLayout(CRowColumnView::kStretch);
    // With no margin left, stretch makes the child as wide as the whole view, 100.
    EXPECT_EQ(view->childAt(0)->viewSize(), CRect(0, 0, 100, 50));
}

TEST_F(AttachedRowColumnView, ChildrenChangesLayOutAgain)
{
    CRowColumnView* const view = attach(rowOfThree(CRowColumnView::kLeftTop));
    CView* const first = view->childAt(0);
    CView* const added = new CView(CRect(0, 0, 10, 10));
    // Inserting lays out again. The 10-high newcomer takes the first row and pushes the old first
    // child down to 3 + 10 + 5 = 18.
    view->addViewBefore(added, first);
    EXPECT_EQ(added->viewSize(), CRect(2, 3, 12, 13));
    EXPECT_EQ(first->viewSize(), CRect(2, 18, 42, 68));

    // Index 3 is the last place, so the newcomer moves below the others, to 3 + 55 + 35 + 25 =
    // 118.
    view->changeViewZOrder(added, 3);
    EXPECT_EQ(first->viewSize(), CRect(2, 3, 42, 53));
    EXPECT_EQ(added->viewSize(), CRect(2, 118, 12, 128));

    // After the removal, the 60 x 30 child is first and sits at the top.
    view->removeView(first, true);
    EXPECT_EQ(view->childAt(0)->viewSize(), CRect(2, 3, 62, 33));

    // Its own new size lays out too: stretch follows the width.
    view->setEqualSizeLayout(CRowColumnView::kStretch);
    view->setViewSize(CRect(0, 0, 150, 200));
    // Stretch reaches the right edge less the margin: 150 - 2 = 148.
    EXPECT_EQ(view->childAt(0)->viewSize().right, 148);
}

TEST_F(AttachedRowColumnView, AnimatedResizingMovesChildrenOverTheAnimationTime)
{
    CRowColumnView* const view = attach(rowOfThree(CRowColumnView::kLeftTop));
    view->setAnimateViewResizing(true);
    CView* const first = view->childAt(0);
    CView* const last = view->childAt(2);

    // A 25-high child in front pushes every row down by 30 over 200 ms.
    view->addViewBefore(new CView(CRect(0, 0, 10, 25)), first);
    EXPECT_EQ(first->viewSize(), CRect(2, 3, 42, 53));
    // Advancing the clock drives the animation timer. The first fire only starts the animations.
    clock.advance(Animation::Timer::kFireTimeMs);   // first tick: the animations start
    // At 96 ms in, the first child must lie somewhere between its old top, 3, and its target, 33.
    clock.advance(96);
    const CCoord midway = first->viewSize().top;
    EXPECT_GT(midway, 3);
    EXPECT_LT(midway, 33);
    // 96 + 120 = 216 ms passes the 200 ms animation time, so every child sits at its target, the
    // last one at 3 + 30 + 55 + 35 = 123.
    clock.advance(120);
    EXPECT_EQ(first->viewSize(), CRect(2, 33, 42, 83));
    EXPECT_EQ(last->viewSize(), CRect(2, 123, 22, 143));
    EXPECT_EQ(first->mouseArea(), first->viewSize());

    // With the time 0 the children are placed at once.
    view->setViewResizeAnimationTime(0);
    view->setSpacing(0);
    // Without spacing, the first child's top is 3 + 25 = 28, and it is set within the same call.
    EXPECT_EQ(first->viewSize(), CRect(2, 28, 42, 78));
}
