/*
 * Checks how CSplitView lays out, resizes, drags, draws and removes its children, and how it
 * consults a controller. In the child list, a view and a separator alternate, starting with a
 * view. The helpers `threeViews`, `spans` and `separator` build that list and read it back along
 * the split axis. Tests that drag or draw a separator use the `AttachedSplitView` fixture, so the
 * view sits in a frame first. `LimitingController` is attached as an attribute through
 * `giveController`, and it must be removed with `forgetController` before the stack controller
 * goes out of scope.
 */
#include "lattice/core/CSplitView.h"
#include "tests/lattice-containers/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace Lattice;
using namespace LatticeTest;

namespace {

// Every split view built here gets this separator thickness. With views 100, 50 and 80, the
// children fill 100 + 10 + 50 + 10 + 80 = 250 exactly.
constexpr CCoord kSeparator = 10;

// Limits per view number, and the sizes it was asked to remember.
class LimitingController : public IController, public ISplitViewController
{
public:
    void valueChanged(CControl*) override {}

    // Returns false and leaves both outputs untouched when the view number has no entry. The tests
    // put -1 in whichever bound a case does not exercise.
    bool sizeLimits(int32 index, CCoord& minimum, CCoord& maximum, CSplitView*) override
    {
        const auto found = limits.find(index);
        if (found == limits.end())
            return false;
        minimum = found->second.first;
        maximum = found->second.second;
        return true;
    }
    ISeparatorDrawDelegate* separatorDelegate(CSplitView*) override { return delegate; }
    // Overwrites by view number, so only the last save for an index is kept.
    void saveChildSize(int32 index, const CCoord& size, CSplitView*) override { saved[index] = size; }
    // Reads `remembered`, never `saved`, so the sizes handed in and the sizes stored can be
    // checked separately.
    bool loadChildSize(int32 index, CCoord& size, CSplitView*) override
    {
        const auto found = remembered.find(index);
        if (found == remembered.end())
            return false;
        size = found->second;
        return true;
    }

    std::map<int32, std::pair<CCoord, CCoord>> limits;   // view -> (minimum, maximum)
    std::map<int32, CCoord> remembered;
    std::map<int32, CCoord> saved;
    ISeparatorDrawDelegate* delegate = nullptr;
};

// The split view's children as x spans (horizontal) or y spans (vertical).
std::vector<std::pair<CCoord, CCoord>> spans(const CSplitView* view)
{
    std::vector<std::pair<CCoord, CCoord>> result;
    // Walks every child, separators included, in child order, and keeps only the two edges on the
    // split axis.
    for (const CView* child : view->getChildren()) {
        const CRect& r = child->viewSize();
        if (view->getOrientation() == CSplitView::kHorizontal)
            result.emplace_back(r.left, r.right);
        else
            result.emplace_back(r.top, r.bottom);
    }
    return result;
}

using Spans = std::vector<std::pair<CCoord, CCoord>>;

// Views 100, 50 and 80 wide in a split view 250 x 300.
CSplitView* threeViews(int32 orientation = CSplitView::kHorizontal)
{
    const bool horizontal = orientation == CSplitView::kHorizontal;
    // The rectangle swaps with orientation, so the split axis is 250 long either way and both
    // orientations expect the same spans.
    CSplitView* const view =
        new CSplitView(horizontal ? CRect(0, 0, 250, 300) : CRect(0, 0, 300, 250), orientation, nullptr, kSeparator);
    for (CCoord extent : {100, 50, 80})
        view->addView(new CView(horizontal ? CRect(0, 0, extent, 20) : CRect(0, 0, 20, extent)));
    // The caller owns the result and must release it or hand it to a frame.
    return view;
}

void giveController(CSplitView* view, LimitingController* controller)
{
    // The pointer is converted to the IController base before its bytes are stored. A reader of
    // the attribute then gets the base subobject's address, which with two bases need not equal
    // the derived pointer.
    IController* const asController = controller;
    view->setAttribute(kCViewControllerAttribute, sizeof(asController), &asController);
}

void forgetController(CSplitView* view)
{
    // Needed before a stack controller dies, because the attribute holds a raw pointer to it.
    view->removeAttribute(kCViewControllerAttribute);
}

CSplitViewSeparatorView* separator(CSplitView* view, int32 number)
{
    // Children alternate view and separator, so separator n is child 2n + 1; separator 1, for
    // example, is child 3. The result is null if that child is not a separator.
    return dynamic_cast<CSplitViewSeparatorView*>(view->childAt(2 * number + 1));
}

// A press on the separator's middle and a move by `travel` along the split axis.
void dragSeparator(CSplitView* view, int32 number, CCoord travel)
{
    CSplitViewSeparatorView* const bar = separator(view, number);
    const CRect& r = bar->viewSize();
    // Pressing the centre lands inside the bar whatever its thickness. If the ASSERT fails, it
    // returns only from this helper.
    CPoint press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_EQ(bar->onMouseDown(press, kLButton), kMouseEventHandled);
    CPoint moved = press;
    if (view->getOrientation() == CSplitView::kHorizontal)
        moved.x += travel;
    else
        moved.y += travel;
    EXPECT_EQ(bar->onMouseMoved(moved, kLButton), kMouseEventHandled);
    // The release is sent with no buttons held, as a real button-up would be.
    EXPECT_EQ(bar->onMouseUp(moved, 0), kMouseEventHandled);
}

} // namespace

TEST(SplitView, AddingPlacesViewsBetweenSeparators)
{
    CSplitView* const view = threeViews();
    // The views keep their widths, and the separators take 100..110 and 160..170.
    EXPECT_EQ(spans(view), (Spans{{0, 100}, {100, 110}, {110, 160}, {160, 170}, {170, 250}}));
    for (int32 i = 0; i < view->childCount(); ++i) {
        CView* const child = view->childAt(i);
        EXPECT_EQ(child->viewSize().top, 0);
        EXPECT_EQ(child->viewSize().bottom, 300);   // stretched across
        EXPECT_EQ(child->mouseArea(), child->viewSize());
        // Odd child positions hold the separators.
        EXPECT_EQ(dynamic_cast<CSplitViewSeparatorView*>(child) != nullptr, i % 2 == 1);
    }
    EXPECT_EQ(separator(view, 0)->getIndex(), 0);
    EXPECT_EQ(separator(view, 1)->getIndex(), 1);

    // Appended like addView, whatever the position asked for.
    CView* const fourth = new CView(CRect(0, 0, 30, 5));
    // Reports success yet appends. A new separator takes 250..260, so the 30-wide view lands at
    // 260..290, past the 250 edge.
    EXPECT_TRUE(view->addViewBefore(fourth, view->childAt(0)));
    EXPECT_EQ(view->childAt(view->childCount() - 1), fourth);
    EXPECT_EQ(fourth->viewSize(), CRect(260, 0, 290, 300));
    view->release();
}

TEST(SplitView, VerticalOrientationStacksAndStretchesAcross)
{
    CSplitView* const view = threeViews(CSplitView::kVertical);
    EXPECT_EQ(spans(view), (Spans{{0, 100}, {100, 110}, {110, 160}, {160, 170}, {170, 250}}));
    EXPECT_EQ(view->childAt(2)->viewSize(), CRect(0, 110, 300, 160));
    view->release();
}

TEST(SplitView, RefusedViewMakesNoSeparator)
{
    CSplitView* const view = threeViews();
    CView elsewhere(CRect(0, 0, 10, 10));
    CView* const attachedElsewhere = new CView(CRect(0, 0, 40, 10));
    // Attaching the view to the stack view `elsewhere` makes it count as already attached.
    attachedElsewhere->attached(&elsewhere);
    EXPECT_FALSE(view->addView(nullptr));
    EXPECT_FALSE(view->addView(attachedElsewhere));
    // Still five children, so neither refusal left a separator behind.
    EXPECT_EQ(view->childCount(), 5);
    // Balances the `attached` call before the view is released.
    attachedElsewhere->removed(&elsewhere);
    attachedElsewhere->release();
    view->release();
}

// Separators reach their split view only while attached.
class AttachedSplitView : public ContainerFrameTest
{
protected:
    CSplitView* attach(CSplitView* view)
    {
        frame->addView(view);
        return view;
    }
};

TEST_F(AttachedSplitView, DraggedSeparatorStaysBetweenItsNeighbours)
{
    struct Case
    {
        int32 separatorNumber;
        CCoord travel;
        Spans expected;
    };
    // Separator 0 starts at 100..110. A move of -120 would reach -20 but stops at 0..10, emptying
    // view 0. A move of 100 would reach 200..210 but stops at 150..160, against separator 1,
    // emptying view 1.
    const Case cases[] = {
        {0, -120, {{0, 0}, {0, 10}, {10, 160}, {160, 170}, {170, 250}}},     // stops at the left edge
        {0, 20, {{0, 120}, {120, 130}, {130, 160}, {160, 170}, {170, 250}}},
        {0, 100, {{0, 150}, {150, 160}, {160, 160}, {160, 170}, {170, 250}}},  // stops at the next separator
        {1, 200, {{0, 100}, {100, 110}, {110, 240}, {240, 250}, {250, 250}}},  // stops at the right edge
    };
    for (const Case& c : cases) {
        CSplitView* const view = attach(threeViews());
        dragSeparator(view, c.separatorNumber, c.travel);
        EXPECT_EQ(spans(view), c.expected) << c.separatorNumber << " by " << c.travel;
        // Removing with release destroys this case's view, so each case starts from a fresh
        // layout.
        frame->removeView(view, true);
    }
}

TEST_F(AttachedSplitView, ControllerLimitsTheViewsBesideASeparator)
{
    LimitingController controller;
    CSplitView* const view = attach(threeViews());
    giveController(view, &controller);

    // Limits are keyed by view number, not child position. With a minimum of 50, view 0 ends 50
    // wide, so the separator rests at 50..60.
    controller.limits[0] = {50, -1};
    dragSeparator(view, 0, -120);
    EXPECT_EQ(spans(view)[1], std::make_pair(CCoord(50), CCoord(60)));

    // A maximum refuses the move altogether.
    controller.limits[0] = {-1, 120};
    const Spans before = spans(view);
    // The rectangle would make view 0 130 wide, over its maximum of 120. The whole move is refused
    // and nothing shifts, whereas exactly 120 is accepted below.
    EXPECT_FALSE(view->moveSeparator(separator(view, 0), CRect(130, 0, 140, 300)));
    EXPECT_EQ(spans(view), before);
    EXPECT_TRUE(view->moveSeparator(separator(view, 0), CRect(120, 0, 130, 300)));
    EXPECT_EQ(spans(view)[0], std::make_pair(CCoord(0), CCoord(120)));

    // The minimum of the view after the separator keeps it from the far side.
    controller.limits.clear();
    // View 2 spans 170..250. A minimum of 60 lets separator 1 move right only until 250 - 60 =
    // 190, so it ends at 180..190 instead of 270..280.
    controller.limits[2] = {60, -1};
    dragSeparator(view, 1, 100);
    EXPECT_EQ(spans(view)[3], std::make_pair(CCoord(180), CCoord(190)));
    forgetController(view);
}

TEST(SplitView, ResizeMethodsShareOutTheChange)
{
    struct Case
    {
        int32 method;
        CCoord newWidth;
        Spans expected;
    };
    // Widening from 250 to 280 adds 30. kResizeLastView gives all 30 to view 2, kResizeFirstView
    // to view 0 and kResizeSecondView to view 1. kResizeAllViews adds 10 to each view.
    const Case cases[] = {
        {CSplitView::kResizeLastView, 280, {{0, 100}, {100, 110}, {110, 160}, {160, 170}, {170, 280}}},
        {CSplitView::kResizeAllViews, 280, {{0, 110}, {110, 120}, {120, 180}, {180, 190}, {190, 280}}},
        {CSplitView::kResizeFirstView, 280, {{0, 130}, {130, 140}, {140, 190}, {190, 200}, {200, 280}}},
        {CSplitView::kResizeSecondView, 280, {{0, 100}, {100, 110}, {110, 190}, {190, 200}, {200, 280}}},
        // Shrinking past the last view: the walked separators push back within the edge.
        {CSplitView::kResizeLastView, 150, {{0, 100}, {100, 110}, {110, 140}, {140, 150}, {150, 150}}},
    };
    for (const Case& c : cases) {
        CSplitView* const view = threeViews();
        view->setResizeMethod(c.method);
        view->setViewSize(CRect(0, 0, c.newWidth, 320));
        EXPECT_EQ(spans(view), c.expected) << "method " << c.method << " to " << c.newWidth;
        // Every child follows the change of height.
        for (const CView* child : view->getChildren())
            EXPECT_EQ(child->viewSize().bottom, 320);
        view->release();
    }
}

TEST(SplitView, RemovingAViewTakesTheSeparatorBesideIt)
{
    CSplitView* const middle = threeViews();
    EXPECT_TRUE(middle->removeView(middle->childAt(2), true));
    // The separator before the removed view goes with it. Nothing refits, so the span 100..160 is
    // left empty.
    EXPECT_EQ(spans(middle), (Spans{{0, 100}, {160, 170}, {170, 250}}));

    // The first view takes the separator after it, so the list still starts with a view.
    CSplitView* const first = threeViews();
    EXPECT_TRUE(first->removeView(first->childAt(0), true));
    // Everything left keeps its position, starting at 110.
    EXPECT_EQ(spans(first), (Spans{{110, 160}, {160, 170}, {170, 250}}));
    EXPECT_EQ(dynamic_cast<CSplitViewSeparatorView*>(first->childAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<CSplitViewSeparatorView*>(first->childAt(1)), nullptr);

    // `middle` is not a child of `first`, so the removal fails.
    EXPECT_FALSE(first->removeView(middle, true));
    middle->release();
    first->release();
}

TEST(SplitView, RemoveAllWithoutReleaseHandsBackOnlyTheViews)
{
    int destroyedViews = 0;
    CSplitView* const view = new CSplitView(CRect(0, 0, 250, 300), CSplitView::kHorizontal, nullptr, kSeparator);
    // Each destruction of a CountedView increments `destroyedViews`, which lets the test see
    // whether removal destroyed anything.
    CView* const a = new CountedView(CRect(0, 0, 100, 10), &destroyedViews);
    CView* const b = new CountedView(CRect(0, 0, 100, 10), &destroyedViews);
    view->addView(a);
    view->addView(b);
    EXPECT_TRUE(view->removeAll(false));
    EXPECT_EQ(view->childCount(), 0);
    EXPECT_EQ(destroyedViews, 0);
    // After `removeAll(false)`, the single remaining reference belongs to the caller, who must
    // release it.
    EXPECT_EQ(a->referenceCount(), 1);
    a->release();
    b->release();
    EXPECT_EQ(destroyedViews, 2);
    view->release();
}

TEST(SplitView, NewSeparatorWidthRefitsTheNeighbours)
{
    CSplitView* const view = threeViews();
    view->setSeparatorWidth(4);
    // Each separator keeps its leading edge, and the view after it starts 6 earlier. View 1
    // becomes 104..160 (56 wide) and view 2 becomes 164..250 (86 wide).
    EXPECT_EQ(spans(view), (Spans{{0, 100}, {100, 104}, {104, 160}, {160, 164}, {164, 250}}));
    EXPECT_EQ(view->getSeparatorWidth(), 4);
    view->release();
}

class RecordingSeparatorDrawer : public ISeparatorDrawDelegate
{
public:
    // Records each call's rectangle, state and index and draws nothing, which is why a null
    // context is enough.
    void drawSplitViewSeparator(CDrawContext*, const CRect& size, int32 state, int32 index, CSplitView*) override
    {
        calls.push_back({size, state, index});
    }
    struct Call
    {
        CRect size;
        int32 state;
        int32 index;
    };
    std::vector<Call> calls;
};

TEST_F(AttachedSplitView, SeparatorsDrawThroughTheControllersDrawerFirst)
{
    RecordingSeparatorDrawer own;
    RecordingSeparatorDrawer controllers;
    // Two 100-wide views put the single separator at 100..110.
    CSplitView* const view = new CSplitView(CRect(0, 0, 250, 300), CSplitView::kHorizontal, &own, kSeparator);
    view->addView(new CView(CRect(0, 0, 100, 10)));
    view->addView(new CView(CRect(0, 0, 100, 10)));
    attach(view);
    CSplitViewSeparatorView* const bar = separator(view, 0);

    CPoint press(105, 50);
    // (105, 50) lies inside the separator, so the press starts a drag despite the Shift modifier.
    bar->onMouseDown(press, kLButton | kShift);   // modifiers do not stop a drag
    bar->draw(nullptr);
    ASSERT_EQ(own.calls.size(), 1u);
    EXPECT_EQ(own.calls[0].size, CRect(100, 0, 110, 300));
    EXPECT_EQ(own.calls[0].state, CSplitViewSeparatorView::kDragging);
    EXPECT_EQ(own.calls[0].index, 0);

    LimitingController controller;
    controller.delegate = &controllers;
    giveController(view, &controller);
    // Once the controller supplies a drawer, drawing goes to it alone and `own` stays at one call.
    bar->draw(nullptr);
    EXPECT_EQ(own.calls.size(), 1u);
    EXPECT_EQ(controllers.calls.size(), 1u);
    forgetController(view);

    CPoint rightClick(105, 50);
    // Ends the drag begun above.
    EXPECT_EQ(bar->onMouseUp(rightClick, 0), kMouseEventHandled);
    EXPECT_EQ(bar->onMouseDown(rightClick, kLButton | kRButton), kMouseEventNotHandled);
    // No drag is in progress, so the move is not handled.
    EXPECT_EQ(bar->onMouseMoved(rightClick, kLButton), kMouseEventNotHandled);
}

TEST_F(AttachedSplitView, SeparatorSetsTheResizeCursorWhileTheMouseIsOver)
{
    CSplitView* const view = attach(threeViews(CSplitView::kVertical));
    CSplitViewSeparatorView* const bar = separator(view, 1);
    // In the vertical layout, separator 1 spans y 160..170, so (10, 165) is inside it.
    CPoint where(10, 165);
    EXPECT_EQ(bar->onMouseEntered(where, 0), kMouseEventHandled);
    EXPECT_EQ(bar->getState(), CSplitViewSeparatorView::kMouseOver);
    EXPECT_EQ(bar->onMouseExited(where, 0), kMouseEventHandled);
    EXPECT_EQ(bar->getState(), 0);
    bar->onMouseEntered(where, 0);
    // Taking the last view also takes separator 1 while the mouse is over it, which resets the
    // cursor. That is why four cursor changes are recorded.
    view->removeView(view->childAt(4), true);   // takes separator 1 with it
    EXPECT_EQ(platform->cursors, (std::vector<int32>{CSplitViewSeparatorView::kResizeUpDownCursor, 0,
                                                     CSplitViewSeparatorView::kResizeUpDownCursor, 0}));
}

TEST_F(AttachedSplitView, ControllerRestoresSizesOnAttachingAndStoresThemOnRemoving)
{
    LimitingController controller;
    CSplitView* const view = threeViews();
    // The controller is set before attaching, because the sizes are loaded when the view joins the
    // frame.
    giveController(view, &controller);
    controller.remembered[0] = 60;
    // View 1 has no entry and keeps its 50. The layout ends at 150, and the rest of the 250 stays
    // empty.
    controller.remembered[2] = 20;

    frame->addView(view);
    // View 0 is 40 narrower, so everything after it moves 40 left.
    EXPECT_EQ(spans(view), (Spans{{0, 60}, {60, 70}, {70, 120}, {120, 130}, {130, 150}}));

    frame->removeView(view, false);
    // Every view's size is saved on removal, including view 1, for which nothing was loaded.
    // Separators are not saved.
    EXPECT_EQ(controller.saved, (std::map<int32, CCoord>{{0, 60}, {1, 50}, {2, 20}}));
    forgetController(view);
    view->release();
}
