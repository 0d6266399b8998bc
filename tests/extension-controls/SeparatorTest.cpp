/*
 * Tests a separator that sits on the shared edge of two views, placed side by side or stacked, and
 * resizes them as it is dragged. The fixture builds the two views and the separator. It then
 * drives a press through a scripted input timeline that moves the pointer and releases after a set
 * number of polls, and each check reads the views' rectangles afterwards. The cases cover clamping
 * to per-view size limits, a modifier change that ends the drag, a click that throws the edge to a
 * limit, and separators built with no views or with a grip bitmap.
 */
#include "extension-controls/CSeparatorView.h"
#include "lattice-compact/CBitmap.h"
#include "tests/extension-controls/PollingFixture.h"

using namespace ExtensionTest;

namespace {

class SeparatorTracking : public PollingTest
{
protected:
    // A nonzero orientation puts the views side by side, sharing the edge at x 100; zero stacks
    // them, sharing the edge at y 60. The separator gets no bitmap, and the checks expect it 4
    // pixels across, centred on that edge.
    void build(int64_t orientation)
    {
        if (orientation) {
            left = add(new CView(CRect(0, 0, 100, 80)));
            right = add(new CView(CRect(100, 0, 250, 80)));
        } else {
            left = add(new CView(CRect(0, 0, 200, 60)));
            right = add(new CView(CRect(0, 60, 200, 160)));
        }
        separator = new CSeparatorView(left, right, nullptr, CPoint(), orientation);
        add(separator);
    }
    // A press on the separator, the pointer moved along and released.
    void drag(CCoord x, CCoord y, CCoord dx, CCoord dy, uint32_t held = standin::kButtonLeft,
              CButtonState sent = kLButton)
    {
        // After 2 polls the pointer moves by (dx, dy), and 4 polls later the button is released;
        // press then starts tracking at (x, y) with that button held and that state sent.
        standin::InputTimeline timeline;
        timeline.afterPolls(2);
        pointerTo(timeline, x + dx, y + dy);
        timeline.afterPolls(4).release();
        press(x, y, held, timeline, sent);
    }
    CView* left = nullptr;
    CView* right = nullptr;
    CSeparatorView* separator = nullptr;
};

TEST_F(SeparatorTracking, DragMovesTheSharedEdgeWithinLimits)
{
    build(1);
    EXPECT_EQ(separator->getViewSizeRef(), CRect(98, 0, 102, 80));
    struct Case
    {
        CCoord dx;
        CCoord firstRight, secondLeft;
    };
    // First view held to 40..130 wide, second to 60..200.
    const Case cases[] = {{20, 120, 120}, {50, 130, 150}, {-80, 40, 50}, {0, 100, 100}};
    // Traced against the limits: dx 50 aims for 150, so the first view stops at its 130 maximum
    // while the second view's left still follows to 150 (width 100). dx -80 aims for 20, so the
    // first stops at 40 and the second at its 200 maximum, left 250 - 200 = 50. Each view is held
    // on its own, so the two edges can part.
    for (const Case& c : cases) {
        // Every case starts from the original rectangles, and the limits are set again after the
        // restore.
        separator->restoreSizes();
        separator->setLimits(40, 130, 60, 200);
        drag(100, 40, c.dx, 0);
        EXPECT_EQ(left->getViewSizeRef().right, c.firstRight) << c.dx;
        EXPECT_EQ(right->getViewSizeRef().left, c.secondLeft) << c.dx;
        // The separator follows the first view's edge, 2 pixels to its left.
        EXPECT_EQ(separator->getViewSizeRef().left, c.firstRight - 2) << c.dx;
        EXPECT_FALSE(separator->isDragging());
    }
    // Vertical movement alone resizes nothing.
    separator->restoreSizes();
    drag(100, 40, 0, 30);
    EXPECT_EQ(left->getViewSizeRef(), CRect(0, 0, 100, 80));
    EXPECT_EQ(right->getViewSizeRef(), CRect(100, 0, 250, 80));
}

TEST_F(SeparatorTracking, ButtonChangeEndsTheDrag)
{
    build(1);
    standin::InputTimeline timeline;
    timeline.afterPolls(2);
    pointerTo(timeline, 110, 40);
    // Shift goes down while the button is still held; the drag ends there, so the later move to
    // 140 must leave the edge at 110.
    timeline.afterPolls(8).modifiersDown(shiftKey);
    timeline.afterPolls(2);
    pointerTo(timeline, 140, 40);
    timeline.afterPolls(20).release();
    press(100, 40, standin::kButtonLeft, timeline, kLButton);
    EXPECT_EQ(left->getViewSizeRef().right, 110) << "the move after shift went down is not followed";
}

TEST_F(SeparatorTracking, RightClickThrowsTheEdge)
{
    build(1);
    standin::InputTimeline timeline;
    timeline.afterPolls(1).release();
    press(100, 40, standin::kButtonRight, timeline, kRButton);
    // With the default limits the first view takes 99999 pixels, the second none.
    EXPECT_EQ(left->getViewSizeRef(), CRect(0, 0, 99999, 80));
    EXPECT_EQ(right->getViewSizeRef().width(), 0);

    separator->restoreSizes();
    separator->setLimits(40, 130, 60, 200);
    // The views are bound again before the second throw.
    separator->setViews(left, right);
    standin::InputTimeline again;
    again.afterPolls(1).release();
    press(100, 40, standin::kButtonLeft, again, kLButton | kControl);
    // 100 is not below the middle of 40..130: to the first view's minimum.
    EXPECT_EQ(left->getViewSizeRef().right, 40);
    // The second view takes its 200 maximum: 250 - 200 = 50.
    EXPECT_EQ(right->getViewSizeRef().left, 50);
}

TEST_F(SeparatorTracking, StackedViewsMirrorTheRules)
{
    build(0);
    EXPECT_EQ(separator->getViewSizeRef(), CRect(0, 58, 200, 62));
    // The first view is held to 20..80 high and the second to 50..200; the second view's bottom
    // stays at 160.
    separator->setLimits(20, 80, 50, 200);
    // Moving down 15 puts both edges at 75, inside both ranges (heights 75 and 85).
    drag(50, 60, 0, 15);
    EXPECT_EQ(left->getViewSizeRef().bottom, 75);
    EXPECT_EQ(right->getViewSizeRef().top, 75);
    // The press lands at 75, where the separator now lies. Down 40 aims for 115, so the first view
    // stops at 80 high and the second at 50 high, top 160 - 50 = 110.
    drag(50, 75, 0, 40);
    EXPECT_EQ(left->getViewSizeRef().bottom, 80) << "first view held at 80 high";
    EXPECT_EQ(right->getViewSizeRef().top, 110) << "second view held at 50 high";
    // The press lands at 80, on the first view's edge, which the separator now follows.
    drag(50, 80, 30, 0);
    EXPECT_EQ(left->getViewSizeRef().bottom, 80) << "sideways moves nothing";
}

TEST(Separator, MissingViewsAndBitmapsAreHarmless)
{
    // Null views, a null context and no bitmap: tracking, restoring and drawing must all go
    // through, and the draw must leave the view clean.
    CSeparatorView lone(nullptr, nullptr, nullptr, CPoint(), 1);
    CPoint where(0, 0);
    lone.trackMouse(nullptr, where, kLButton);
    lone.restoreSizes();
    COffscreenContext surface(nullptr, 10, 10);
    lone.draw(&surface);
    EXPECT_FALSE(lone.isDirty());

    CBitmap* grip = makeCodedBitmap(4, 20, 1, 9);
    CView first(CRect(0, 0, 30, 40));
    CView second(CRect(30, 0, 60, 40));
    // The grip is released right after this, so the draw below relies on the separator holding its
    // own reference.
    CSeparatorView sep(&first, &second, grip, CPoint(0, 10), 1);
    grip->release();
    COffscreenContext canvas(nullptr, 70, 50);
    sep.draw(&canvas);
    // The separator spans x 28..32; the pixel at (29, 15) must come from row 5 of the grip.
    const SourcePoint p = sourceAt(snapshot(canvas), 29, 15);
    EXPECT_TRUE(p.coded);
    EXPECT_EQ(p.k, 9);
    EXPECT_EQ(p.y, 5);
}

} // namespace
