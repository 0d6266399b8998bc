/*
 * Checks CViewContainer both on its own and inside a frame: the references it takes and gives up
 * when children are added, removed or the container is destroyed; child order and cloning;
 * hit-testing and the dispatch of presses, moves, releases, wheel and drag events; redraw
 * requests, idle, drawing with clip, offset and alpha, and the focus ring; and autosizing.
 * Detached cases create a container with new and finish with release. ContainerTest cases use
 * FrameFixture, send events through the recording platform frame's callback, and read its
 * invalidRects or the calls a RecordingDrawContext recorded. LoggingView's configurable answers
 * choose which dispatch branch runs, and the shared journal records what each child heard, in
 * order.
 */
#include "FrameTestViews.h"

#include "lattice/controls/CControl.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"

namespace LatticeTest {
namespace {

using ContainerTest = FrameFixture;

// ---------------------------------------------------------------------------
// Ownership
// ---------------------------------------------------------------------------
TEST(ViewContainerOwnership, AddAndRemoveHandOverTheCreatorsReference)
{
    int destroyed = 0;
    CViewContainer* const container = new CViewContainer(CRect(0, 0, 100, 100));
    LoggingView* const kept = new LoggingView("kept", CRect(0, 0, 10, 10), nullptr, &destroyed);
    LoggingView* const dropped = new LoggingView("dropped", CRect(0, 0, 10, 10), nullptr, &destroyed);

    ASSERT_TRUE(container->addView(kept));
    ASSERT_TRUE(container->addView(dropped));
    // new gives a count of 1 and addView adds one, making 2.
    EXPECT_EQ(kept->referenceCount(), 2);
    // A null child is refused.
    EXPECT_FALSE(container->addView(nullptr));

    // Without release the caller gets its reference back.
    EXPECT_TRUE(container->removeView(kept, false));
    EXPECT_EQ(kept->referenceCount(), 1);
    // Once removed, kept is no longer a child, so a second removal fails.
    EXPECT_FALSE(container->removeView(kept, false));
    // With release a view nobody else holds goes away.
    EXPECT_TRUE(container->removeView(dropped, true));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(container->childCount(), 0);

    kept->release();
    // kept is back to the single creator's reference, so this release destroys it, the second
    // count.
    EXPECT_EQ(destroyed, 2);
    container->release();
}

TEST(ViewContainerOwnership, DestroyingAContainerReleasesBothReferencesOfEachChild)
{
    int destroyed = 0;
    // inner is a plain container, so destruction counts come only from the LoggingViews a, b and
    // c.
    CViewContainer* const outer = new CViewContainer(CRect(0, 0, 100, 100));
    CViewContainer* const inner = new CViewContainer(CRect(10, 10, 50, 50));
    inner->addView(new LoggingView("a", CRect(0, 0, 5, 5), nullptr, &destroyed));
    outer->addView(inner);
    outer->addView(new LoggingView("b", CRect(0, 0, 5, 5), nullptr, &destroyed));
    LoggingView* const sharedView = new LoggingView("c", CRect(0, 0, 5, 5), nullptr, &destroyed);
    sharedView->retain();   // someone else holds it too
    outer->addView(sharedView);

    outer->release();
    // a and b each held 2 references and both are gone, so the container gave up both references
    // of each child; c held one more.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(sharedView->referenceCount(), 1);
    // c survives with the extra reference and is no longer attached to any tree.
    EXPECT_FALSE(sharedView->isAttached());
    sharedView->release();
}

TEST_F(ContainerTest, AddingToAnAttachedContainerAttachesAndRedraws)
{
    CViewContainer* const container = new CViewContainer(CRect(100, 50, 200, 150));
    frame->addView(container);
    platform->invalidRects.clear();

    LoggingView* const view = addLogging(container, "v", CRect(10, 10, 20, 20));
    EXPECT_TRUE(view->isAttached());
    EXPECT_EQ(view->frame(), frame);
    EXPECT_EQ(view->parentView(), container);
    ASSERT_FALSE(platform->invalidRects.empty());
    // container sits at (100, 50), so the child's (10, 10)-(20, 20) is asked to be redrawn at
    // (110, 60)-(120, 70) in frame coordinates.
    EXPECT_EQ(platform->invalidRects.back(), CRect(110, 60, 120, 70));

    // Already in a tree: refused, and nothing retained.
    CViewContainer* const other = new CViewContainer(CRect(0, 0, 10, 10));
    // view is already in a tree, so another container refuses it and takes no reference: the count
    // stays at the 2 from new and the first addView.
    EXPECT_FALSE(other->addView(view));
    EXPECT_EQ(view->referenceCount(), 2);
    other->release();
}

TEST(ViewContainerChildren, ChangeViewZOrder)
{
    struct Case
    {
        int32 index;
        std::vector<std::string> order;
    };
    // Each case moves "c", the last of a, b and c, to the given index; index 2 and an index past
    // the end both leave it last, and all cases return true.
    const Case cases[] = {
        {0, {"c", "a", "b"}},
        {1, {"a", "c", "b"}},
        {2, {"a", "b", "c"}},
        {99, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        CViewContainer* const container = new CViewContainer(CRect(0, 0, 100, 100));
        LoggingView* views[3];
        const char* names[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            views[i] = new LoggingView(names[i], CRect(0, 0, 1, 1), nullptr);
            container->addView(views[i]);
        }
        EXPECT_TRUE(container->changeViewZOrder(views[2], c.index));
        std::vector<std::string> order;
        for (int32 i = 0; i < container->childCount(); ++i)
            order.push_back(static_cast<LoggingView*>(container->childAt(i))->name);
        EXPECT_EQ(order, c.order) << "index " << c.index;
        // Indexes outside 0 to 2 give null rather than a child.
        EXPECT_EQ(container->childAt(3), nullptr);
        EXPECT_EQ(container->childAt(-1), nullptr);
        container->release();
    }

    CViewContainer* const single = new CViewContainer(CRect(0, 0, 100, 100));
    LoggingView* const only = new LoggingView("only", CRect(0, 0, 1, 1), nullptr);
    single->addView(only);
    // Moving the only child is refused and returns false.
    EXPECT_FALSE(single->changeViewZOrder(only, 0));
    single->release();
}

TEST(ViewContainerChildren, CopyClonesEveryChildInOrder)
{
    CViewContainer* const original = new CViewContainer(CRect(0, 0, 100, 100));
    original->setBackgroundColor(kBlueCColor);
    original->addView(new CView(CRect(1, 1, 2, 2)));
    original->addView(new CViewContainer(CRect(5, 5, 50, 50)));

    // clone makes new children, not shared ones: the first copy differs from the original's while
    // keeping its size, the nested container is copied as a container, and the background colour
    // comes across.
    CViewContainer* const copy = static_cast<CViewContainer*>(original->clone());
    ASSERT_EQ(copy->childCount(), 2);
    EXPECT_EQ(copy->childAt(0)->viewSize(), CRect(1, 1, 2, 2));
    EXPECT_NE(copy->childAt(0), original->childAt(0));
    EXPECT_TRUE(copy->childAt(1)->matchesClassName("CViewContainer"));
    // The cloned child holds 2 references, the same as a child added with addView.
    EXPECT_EQ(copy->childAt(0)->referenceCount(), 2);
    EXPECT_EQ(copy->backgroundColor(), kBlueCColor);
    // The container answers this message with 1, the value the check expects from a container.
    EXPECT_EQ(copy->notify(nullptr, kMsgCheckIfViewContainer), 1);
    copy->release();
    original->release();
}

// ---------------------------------------------------------------------------
// Hit-testing and mouse dispatch
// ---------------------------------------------------------------------------
TEST_F(ContainerTest, ClickReachesTheTopmostChildAndTransparentOnesPassItOn)
{
    // upper is added later, so it is on top, and the two overlap at (50, 50)-(100, 100), where
    // (60, 60) falls.
    LoggingView* const lower = addLogging(frame, "lower", CRect(0, 0, 100, 100));
    LoggingView* const upper = addLogging(frame, "upper", CRect(50, 50, 150, 150));

    EXPECT_EQ(mouseDown(60, 60), kMouseEventHandled);
    EXPECT_EQ(journal, (Journal{"upper down 60,60"}));
    mouseUp(60, 60);

    journal.clear();
    upper->setTransparent(true);
    upper->downResult = kMouseEventNotHandled;
    // A transparent child that declines passes the press to the child below, and the container
    // reports handled once lower takes it.
    EXPECT_EQ(mouseDown(60, 60), kMouseEventHandled);
    EXPECT_EQ(journal, (Journal{"upper down 60,60", "lower down 60,60"}));
    mouseUp(60, 60);

    // An opaque child that does not take the click ends the walk.
    journal.clear();
    upper->setTransparent(false);
    // An opaque child's refusal ends the search: lower is not asked, and the answer is not
    // handled.
    EXPECT_EQ(mouseDown(60, 60), kMouseEventNotHandled);
    EXPECT_EQ(journal, (Journal{"upper down 60,60"}));

    // Invisible and disabled children are skipped.
    journal.clear();
    upper->setVisible(false);
    lower->setMouseEnabled(false);
    // An invisible child and a child with mouse input disabled are both skipped, so nobody is
    // asked.
    EXPECT_EQ(mouseDown(60, 60), kMouseEventNotHandled);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ContainerTest, ThePressAnswerDecidesWhoGetsTheMovesAndTheRelease)
{
    struct Case
    {
        CMouseEventResult downAnswer;
        CMouseEventResult containerAnswer;
        bool tracksPress;
    };
    // Only kMouseEventHandled makes the view the press holder; every other answer comes back from
    // mouseDown unchanged and leaves no press.
    const Case cases[] = {
        {kMouseEventNotImplemented, kMouseEventNotImplemented, false},
        {kMouseEventHandled, kMouseEventHandled, true},
        {kMouseEventNotHandled, kMouseEventNotHandled, false},
        {kMouseDownEventHandledButDontNeedMovedOrUpEvents, kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
    };
    LoggingView* const view = addLogging(frame, "v", CRect(10, 10, 50, 50));
    for (const Case& c : cases) {
        view->downResult = c.downAnswer;
        EXPECT_EQ(mouseDown(20, 20), c.containerAnswer) << int(c.downAnswer);
        EXPECT_EQ(frame->mouseDownView() == view, c.tracksPress) << int(c.downAnswer);
        // A move of the press keeps its buttons; a hover move carries only the modifiers.
        mouseMoved(25, 25, kLButton);
        // Without a held press the move is a hover move, so the view sees 0 even though kLButton
        // was passed.
        EXPECT_EQ(view->lastMoveButtons, c.tracksPress ? kLButton : 0) << int(c.downAnswer);
        // The release is handled only when a press was held.
        EXPECT_EQ(mouseUp(25, 25), c.tracksPress ? kMouseEventHandled : kMouseEventNotHandled);
    }
}

// A view that declines a move of its press (a knob when control turns the
// drag into a right one) loses the press, but hears its release first, so
// the edit its press began ends.
TEST_F(ContainerTest, AMoveTheViewDeclinesEndsThePressWithItsRelease)
{
    LoggingView* const view = addLogging(frame, "v", CRect(10, 10, 50, 50));
    view->upResult = kMouseEventNotHandled;
    // Each of the three declining answers ends the press in the same way.
    for (const CMouseEventResult declined :
         {kMouseDownEventHandledButDontNeedMovedOrUpEvents, kMouseEventNotHandled, kMouseEventNotImplemented}) {
        view->movedResult = declined;
        ASSERT_EQ(mouseDown(20, 20), kMouseEventHandled);
        journal.clear();
        // The frame returns not handled for the declined move, after the view has heard its
        // release at the move's own point.
        EXPECT_EQ(mouseMoved(21, 21, kRButton | kControlKey), kMouseEventNotHandled) << int(declined);
        EXPECT_EQ(frame->mouseDownView(), nullptr);
        EXPECT_EQ(journal, (Journal{"v moved 21,21", "v up 21,21"})) << int(declined);
        // With the press already ended, a later release finds no holder.
        EXPECT_EQ(mouseUp(22, 22), kMouseEventNotHandled);
        mouseExited(500, 500);   // no hover moves for the next round
    }

    // Inside a container the view hears it once, from its own container.
    CViewContainer* const box = new CViewContainer(CRect(100, 100, 200, 200));
    frame->addView(box);
    LoggingView* const inner = addLogging(box, "inner", CRect(0, 0, 50, 50));
    inner->movedResult = kMouseEventNotHandled;
    ASSERT_EQ(mouseDown(110, 110), kMouseEventHandled);
    journal.clear();
    EXPECT_EQ(mouseMoved(111, 111, kRButton | kControlKey), kMouseEventNotHandled);
    // Exactly one moved entry and one up entry: the release is not sent a second time when the
    // frame ends the press.
    EXPECT_EQ(journal, (Journal{"inner moved 11,11", "inner up 11,11"}));
    EXPECT_EQ(frame->mouseDownView(), nullptr);
}

TEST(ViewContainerMouse, AClickInADetachedContainerNeedsNoFrame)
{
    Journal journal;
    CViewContainer* const container = new CViewContainer(CRect(0, 0, 100, 100));
    LoggingView* const view = new LoggingView("v", CRect(0, 0, 50, 50), &journal);
    view->setWantsFocus(true);
    container->addView(view);
    CPoint where(10, 10);
    // A detached container still hit-tests and dispatches the press to its child at the
    // container's own point.
    EXPECT_EQ(container->onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_EQ(journal, (Journal{"v down 10,10"}));
    // With no frame there is no focus to move, so advancing the focus fails even for a child that
    // wants focus.
    EXPECT_FALSE(container->advanceNextFocusView(nullptr));
    container->release();
}

// A control that only logs its press; clone copies it, and draw paints nothing.
class PlainControl : public CControl
{
public:
    PlainControl(const CRect& size, CControlListener* listener, Journal* journal)
    : CControl(size, listener), journal(journal) {}
    CBaseObject* clone() const override { return new PlainControl(*this); }
    void draw(CDrawContext*) override {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        journal->push_back("control down");
        return kMouseEventHandled;
    }
    Journal* journal;
};

// Records the buttons of each modifier click and returns answer; per the cases, a nonzero answer
// keeps the press from the control.
class ModifierListener : public CControlListener
{
public:
    void valueChanged(CControl*) override {}
    int32 modifierClicked(CControl*, CButtonState buttons) override
    {
        seen.push_back(buttons);
        return answer;
    }
    int32 answer = 1;
    std::vector<CButtonState> seen;
};

TEST_F(ContainerTest, AModifierClickOnAControlGoesToItsListenerFirst)
{
    ModifierListener listener;
    PlainControl* const control = new PlainControl(CRect(10, 10, 50, 50), &listener, &journal);
    frame->addView(control);
    struct Case
    {
        CButtonState buttons;
        int32 listenerAnswer;
        bool listenerAsked;
        bool controlDown;
    };
    // A plain left click never asks the listener; with shift or command an answer of 1 takes the
    // press, while with control an answer of 0 leaves it to the control.
    const Case cases[] = {
        {kLButton, 1, false, true},
        {kLButton | kShift, 1, true, false},
        {kLButton | kControlKey, 0, true, true},
        {kLButton | kCommand, 1, true, false},
    };
    for (const Case& c : cases) {
        journal.clear();
        listener.seen.clear();
        listener.answer = c.listenerAnswer;
        EXPECT_EQ(mouseDown(20, 20, c.buttons), kMouseEventHandled);
        // The release is sent with the same buttons so each round ends its press before the next
        // case.
        mouseUp(20, 20, c.buttons);
        EXPECT_EQ(!listener.seen.empty(), c.listenerAsked) << c.buttons;
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "control down"), c.controlDown ? 1 : 0) << c.buttons;
    }
}

TEST_F(ContainerTest, AChildThatLeavesInItsPressHandlerDoesNotKeepThePress)
{
    for (const bool withRelease : {false, true}) {
        LoggingView* const view = addLogging(frame, "v", CRect(10, 10, 50, 50));
        // The count is 3 after new, addView and this retain; removal without release leaves 2, so
        // two releases free the view, while removal with release leaves 1, so one release does.
        view->retain();   // the test's own hold, so the view outlives the press
        CFrame* const owner = frame;
        // The view removes itself from the frame while its own press is being dispatched.
        view->onDown = [owner, withRelease](LoggingView* self) { owner->removeView(self, withRelease); };
        EXPECT_EQ(mouseDown(20, 20), kMouseEventHandled) << withRelease;
        // The frame keeps no press for a view that left the tree during its press handler, so the
        // later release finds no holder.
        EXPECT_EQ(frame->mouseDownView(), nullptr) << withRelease;
        EXPECT_EQ(mouseUp(20, 20), kMouseEventNotHandled) << withRelease;
        view->release();
        if (!withRelease)
            view->release();
    }
}

TEST_F(ContainerTest, ReleaseIsHandledWhateverTheChildAnswers)
{
    LoggingView* const view = addLogging(frame, "v", CRect(10, 10, 50, 50));
    view->upResult = kMouseEventNotHandled;
    mouseDown(20, 20);
    // The release of a held press is reported as handled even though the child answered not
    // handled.
    EXPECT_EQ(mouseUp(20, 20), kMouseEventHandled);
}

TEST_F(ContainerTest, NestedContainersPassLocalPoints)
{
    // outer is at (100, 50) in the frame, inner at (20, 30) in outer, and the view at (5, 5)-(25,
    // 25) in inner, so (130, 90) in the frame is inside the view.
    CViewContainer* const outer = new CViewContainer(CRect(100, 50, 300, 250));
    frame->addView(outer);
    CViewContainer* const inner = new CViewContainer(CRect(20, 30, 120, 130));
    outer->addView(inner);
    LoggingView* const view = addLogging(inner, "deep", CRect(5, 5, 25, 25));

    EXPECT_EQ(frame->viewAt(CPoint(130, 90), true), view);
    // With deep search off, viewAt stops at the frame's direct child, outer.
    EXPECT_EQ(frame->viewAt(CPoint(130, 90), false), outer);
    EXPECT_EQ(frame->containerAt(CPoint(130, 90), true), inner);
    // No child container lies under (5, 5), so the frame itself is returned.
    EXPECT_EQ(frame->containerAt(CPoint(5, 5), true), frame);
    std::vector<CView*> under;
    EXPECT_TRUE(frame->viewsAt(CPoint(130, 90), under, true));
    // viewsAt lists the views under the point innermost first.
    EXPECT_EQ(under, (std::vector<CView*>{view, inner, outer}));

    // 130 - 100 - 20 = 10, 90 - 50 - 30 = 10
    EXPECT_EQ(mouseDown(130, 90), kMouseEventHandled);
    mouseMoved(135, 95, kLButton);
    mouseUp(136, 96);
    // The release brings the mouse chain up to date.
    EXPECT_EQ(journal, (Journal{"deep down 10,10", "deep moved 15,15", "deep up 16,16", "deep entered 16,16"}));

    CPoint point(130, 90);
    view->convertFromFrame(point);
    // Converting to the view's own coordinates gives inner's coordinates of the point, 10,10, and
    // converting back restores the frame point.
    EXPECT_EQ(point, CPoint(10, 10));
    view->convertToFrame(point);
    EXPECT_EQ(point, CPoint(130, 90));
}

TEST_F(ContainerTest, HitTestChildrenLooksOnlyAtEnabledChildren)
{
    CViewContainer* const container = new CViewContainer(CRect(100, 100, 200, 200));
    frame->addView(container);
    LoggingView* const view = addLogging(container, "v", CRect(0, 0, 10, 10));
    EXPECT_TRUE(container->hitTestChildren(CPoint(110, 110)));
    EXPECT_FALSE(container->hitTestChildren(CPoint(111, 111 + 10)));
    view->setMouseEnabled(false);
    // Once mouse input is disabled, the child no longer counts as a hit.
    EXPECT_FALSE(container->hitTestChildren(CPoint(105, 105)));
}

TEST(ViewContainerWheel, TheChildUnderThePointGetsItAndTransparentOnesPassItOn)
{
    Journal journal;
    CViewContainer* const container = new CViewContainer(CRect(100, 100, 200, 200));
    LoggingView* const lower = new LoggingView("lower", CRect(0, 0, 100, 100), &journal);
    LoggingView* const upper = new LoggingView("upper", CRect(0, 0, 100, 100), &journal);
    container->addView(lower);
    container->addView(upper);
    // upper is on top and opaque, and it declines the wheel.
    upper->wheelResult = false;

    // The container is at (100, 100), so its children get 10,10; upper's refusal ends the walk
    // without asking lower.
    EXPECT_FALSE(container->onWheel(CPoint(110, 110), 3.f, 0));
    EXPECT_EQ(journal, (Journal{"upper wheel 3 10,10"}));

    journal.clear();
    upper->setTransparent(true);
    // A transparent upper passes the wheel on, and lower's acceptance makes the call return true.
    EXPECT_TRUE(container->onWheel(CPoint(110, 110), 3.f, 0));
    EXPECT_EQ(journal, (Journal{"upper wheel 3 10,10", "lower wheel 3 10,10"}));

    // The x axis turns the distance round unless shift is held.
    journal.clear();
    EXPECT_TRUE(container->onWheelOnAxis(CPoint(110, 110), kMouseWheelAxisX, 3.f, 0));
    // The distance 3.f reaches lower as -3, and upper, still transparent, declines it first.
    EXPECT_EQ(journal.back(), "lower wheel -3 10,10");
    container->release();
}

TEST_F(ContainerTest, DragEnterMoveLeaveAndDropFollowTheChildUnderThePoint)
{
    CViewContainer* const box = new CViewContainer(CRect(100, 100, 300, 300));
    frame->addView(box);
    LoggingView* const left = addLogging(box, "left", CRect(0, 0, 50, 50));
    LoggingView* const right = addLogging(box, "right", CRect(100, 0, 150, 50));
    (void)left;
    (void)right;
    // All drag events go through the platform callback, so points here are in frame coordinates.
    IPlatformFrameCallback* const callback = platform->callback;

    callback->platformOnDragEnter(nullptr, CPoint(110, 110));
    callback->platformOnDragMove(nullptr, CPoint(120, 120));
    callback->platformOnDragMove(nullptr, CPoint(210, 110));
    callback->platformOnDragLeave(nullptr, CPoint(400, 400));
    // The box is at (100, 100): (210, 110) is 110,10 in box's coordinates, inside right, so left
    // hears dragLeave and right dragEnter at that point with no dragMove; the leave at (400, 400)
    // reaches right as 300,300.
    EXPECT_EQ(journal, (Journal{"left dragEnter 10,10", "left dragMove 20,20", "left dragLeave 110,10",
                                "right dragEnter 110,10", "right dragLeave 300,300"}));

    journal.clear();
    callback->platformOnDragEnter(nullptr, CPoint(110, 110));
    EXPECT_TRUE(callback->platformOnDrop(nullptr, CPoint(220, 120)));
    // The drop lands on right at 120,20; left, still the drag target, hears dragLeave first, and
    // right hears dragLeave after its drop, which leaves no drag target.
    EXPECT_EQ(journal, (Journal{"left dragEnter 10,10", "left dragLeave 120,20", "right drop 120,20",
                                "right dragLeave 120,20"}));
    EXPECT_EQ(box->dragOverView(), nullptr);

    // Nothing under the point: refused.
    EXPECT_FALSE(callback->platformOnDrop(nullptr, CPoint(170, 170)));
}

TEST(ViewContainerDrag, NothingHappensWithoutAFrame)
{
    Journal journal;
    CViewContainer* const container = new CViewContainer(CRect(0, 0, 100, 100));
    container->addView(new LoggingView("v", CRect(0, 0, 100, 100), &journal));
    // Without a frame neither drag entry nor drop reaches the child, and the drop returns false.
    container->onDragEnter(nullptr, CPoint(5, 5));
    EXPECT_FALSE(container->onDrop(nullptr, CPoint(5, 5)));
    EXPECT_TRUE(journal.empty());
    container->release();
}

// ---------------------------------------------------------------------------
// Redrawing and drawing
// ---------------------------------------------------------------------------
TEST_F(ContainerTest, RedrawRequestsAreClippedAndMovedOutwards)
{
    CViewContainer* const container = new CViewContainer(CRect(100, 50, 200, 150));
    frame->addView(container);
    platform->invalidRects.clear();

    // The container covers (0, 0)-(100, 100) in its own coordinates, so (90, 90)-(120, 120) is
    // clipped to (90, 90)-(100, 100) and moved by (100, 50) to (190, 140)-(200, 150).
    container->invalidateRect(CRect(90, 90, 120, 120));
    container->invalidateRect(CRect(200, 200, 220, 220));   // outside: dropped
    ASSERT_EQ(platform->invalidRects.size(), 1u);
    EXPECT_EQ(platform->invalidRects[0], CRect(190, 140, 200, 150));

    // A container with alpha 0 sends no redraw request at all.
    container->setAlphaValue(0.f);
    platform->invalidRects.clear();
    container->invalidateRect(CRect(0, 0, 10, 10));
    EXPECT_TRUE(platform->invalidRects.empty());
}

TEST_F(ContainerTest, IdleTurnsDirtyViewsIntoRedrawRequests)
{
    CViewContainer* const container = new CViewContainer(CRect(100, 50, 200, 150));
    frame->addView(container);
    LoggingView* const view = addLogging(container, "v", CRect(10, 10, 20, 20));
    // drawAll leaves every view clean, so the first idle has nothing to report.
    drawAll();
    platform->invalidRects.clear();
    frame->idle();
    EXPECT_TRUE(platform->invalidRects.empty());   // a clean tree asks for nothing

    view->setDirty(true);
    // Marking the child dirty also makes its container report dirty.
    EXPECT_TRUE(container->isDirty());
    frame->idle();
    // idle turns the dirty child into one request for its frame area, (110, 60)-(120, 70), and
    // clears the child's dirty state.
    EXPECT_EQ(platform->invalidRects, (std::vector<CRect>{CRect(110, 60, 120, 70)}));
    EXPECT_FALSE(view->isDirty());
}

TEST_F(ContainerTest, DrawingClipsEachChildAndMultipliesItsAlpha)
{
    CViewContainer* const container = new CViewContainer(CRect(100, 50, 200, 150));
    container->setBackgroundColor(kGreenCColor);
    frame->addView(container);
    LoggingView* const view = addLogging(container, "v", CRect(10, 10, 60, 60));
    view->setAlphaValue(0.5f);
    // This child lies outside the container's 100 x 100 area, so it is never drawn; only "v draw"
    // is logged.
    addLogging(container, "outside", CRect(500, 500, 510, 510));

    RecordingDrawContext context(CRect(0, 0, 400, 300));
    // A bitmap as background so the child's own drawing shows in the log.
    FakePlatformScope fakePlatform;
    CBitmap* const bitmap = new CBitmap(50, 50);
    view->setBackgroundBitmap(bitmap);
    bitmap->release();
    context.setGlobalAlpha(0.8f);
    frame->platformDrawRect(&context, CRect(0, 0, 400, 300));

    const auto rects = context.callsOf(DrawCall::kDrawRect);
    ASSERT_GE(rects.size(), 2u);
    // The second recorded rectangle is the container background, drawn in its own coordinates at
    // an offset of (100, 50).
    const DrawCall& containerBackground = rects[1];
    EXPECT_EQ(containerBackground.rect, CRect(0, 0, 100, 100));
    EXPECT_EQ(containerBackground.fillColor, kGreenCColor);
    EXPECT_EQ(containerBackground.offset, CPoint(100, 50));

    const auto bitmaps = context.callsOf(DrawCall::kDrawBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].rect, CRect(10, 10, 60, 60));
    EXPECT_EQ(bitmaps[0].clip, CRect(10, 10, 60, 60));
    // The child's alpha 0.5 is multiplied by the context's 0.8, giving 0.4, and the bitmap is
    // clipped to the child's rectangle.
    EXPECT_FLOAT_EQ(bitmaps[0].globalAlpha, 0.4f);
    EXPECT_EQ(journal, (Journal{"v draw"}));

    // After drawing, the context's alpha, offset and clip are back to what they were before the
    // draw.
    EXPECT_FLOAT_EQ(context.getGlobalAlpha(), 0.8f);
    EXPECT_EQ(context.getOffset(), CPoint(0, 0));
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 400, 300));
}

TEST_F(ContainerTest, TheFocusRingIsDrawnAroundTheFocusChildAndRedrawnOnceWhenItGoes)
{
    frame->setFocusDrawingEnabled(true);
    frame->setFocusColor(kBlueCColor);
    CViewContainer* const container = new CViewContainer(CRect(100, 50, 200, 150));
    frame->addView(container);
    LoggingView* const view = addLogging(container, "v", CRect(10, 10, 60, 60));
    view->setWantsFocus(true);

    platform->invalidRects.clear();
    frame->setFocusView(view);
    // The ring area of the new focus child, grown by the focus width, in frame coordinates.
    EXPECT_NE(std::find(platform->invalidRects.begin(), platform->invalidRects.end(), CRect(108, 58, 162, 112)),
              platform->invalidRects.end());

    RecordingDrawContext context(CRect(0, 0, 400, 300));
    frame->platformDrawRect(&context, CRect(0, 0, 400, 300));
    const auto paths = context.callsOf(DrawCall::kDrawGraphicsPath);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].pathMode, kPathFilledEvenOdd);
    EXPECT_EQ(paths[0].fillColor, kBlueCColor);
    EXPECT_EQ(paths[0].drawMode, kAntiAliasing);
    // The container records the ring in its own coordinates: (10, 10)-(60, 60) grown by 2.
    EXPECT_EQ(container->lastFocusRing(), CRect(8, 8, 62, 62));

    platform->invalidRects.clear();
    container->notify(view, kMsgOldFocusView);
    // The first notice of the old focus view asks for a redraw of the recorded ring.
    EXPECT_EQ(platform->invalidRects, (std::vector<CRect>{CRect(108, 58, 162, 112)}));
    platform->invalidRects.clear();
    container->notify(view, kMsgOldFocusView);
    // The second notice finds nothing more to redraw and asks for nothing.
    EXPECT_TRUE(platform->invalidRects.empty());
}

// A view that makes its own focus shape, drawn under or over it.
class ShapedFocusView : public LoggingView, public IFocusDrawing
{
public:
    using LoggingView::LoggingView;
    bool isFocusDrawnOnTop() override { return onTop; }
    bool makeFocusPath(CGraphicsPath& path) override
    {
        // The path is the view's rectangle grown by 4 on each side, in the container's
        // coordinates.
        path.addRect(CRect(viewSize().left - 4, viewSize().top - 4, viewSize().right + 4, viewSize().bottom + 4));
        return true;
    }
    bool onTop = false;
};

TEST_F(ContainerTest, AViewsOwnFocusShapeIsFilledUnderOrOverIt)
{
    frame->setFocusDrawingEnabled(true);
    // Each round builds its own container and removes it with release at the end, so the rounds do
    // not share views.
    for (const bool onTop : {false, true}) {
        CViewContainer* const container = new CViewContainer(CRect(100, 50, 200, 150));
        frame->addView(container);
        ShapedFocusView* const view = new ShapedFocusView("v", CRect(10, 10, 60, 60), &journal);
        view->onTop = onTop;
        view->setWantsFocus(true);
        // The scope must exist while the CBitmap is created.
        FakePlatformScope fakePlatform;
        CBitmap* const bitmap = new CBitmap(50, 50);
        view->setBackgroundBitmap(bitmap);
        bitmap->release();
        container->addView(view);
        frame->setFocusView(view);

        RecordingDrawContext context(CRect(0, 0, 400, 300));
        frame->platformDrawRect(&context, CRect(0, 0, 400, 300));
        std::vector<DrawCall::Kind> order;
        // Only path and bitmap calls are kept, so the check compares just the order of the focus
        // fill and the view's own drawing.
        for (const DrawCall& call : context.calls) {
            if (call.kind == DrawCall::kDrawGraphicsPath || call.kind == DrawCall::kDrawBitmap)
                order.push_back(call.kind);
        }
        const std::vector<DrawCall::Kind> under{DrawCall::kDrawGraphicsPath, DrawCall::kDrawBitmap};
        const std::vector<DrawCall::Kind> over{DrawCall::kDrawBitmap, DrawCall::kDrawGraphicsPath};
        EXPECT_EQ(order, onTop ? over : under) << onTop;
        // The recorded ring is exactly the custom path's bounds, (10 - 4, 10 - 4)-(60 + 4, 60 +
        // 4), without the extra 2 of the default ring.
        EXPECT_EQ(container->lastFocusRing(), CRect(6, 6, 64, 64));
        frame->setFocusView(nullptr);
        frame->removeView(container, true);
    }
}

TEST(ViewContainerBackground, ATransparentContainerSkipsOnlyAnOpaqueColour)
{
    struct Case
    {
        bool transparent;
        CColor colour;
        bool painted;
    };
    // A transparent container skips the fill only for an opaque colour; with alpha 128 it still
    // paints.
    const Case cases[] = {
        {false, kBlackCColor, true},
        {true, kBlackCColor, false},
        {true, CColor(0, 0, 0, 128), true},
    };
    for (const Case& c : cases) {
        CViewContainer* const container = new CViewContainer(CRect(0, 0, 10, 10));
        container->setTransparent(c.transparent);
        container->setBackgroundColor(c.colour);
        RecordingDrawContext context(CRect(0, 0, 10, 10));
        container->draw(&context);
        EXPECT_EQ(context.callsOf(DrawCall::kDrawRect).size(), c.painted ? 1u : 0u);
        container->release();
    }
}

// ---------------------------------------------------------------------------
// Size
// ---------------------------------------------------------------------------
TEST(ViewContainerSize, ChildrenFollowTheEdgesTheirAutosizeNames)
{
    struct Case
    {
        int32 autosize;
        CRect expected;
    };
    // The container grows from 100 x 100 to 130 x 120, so x moves by 30 and y by 20:
    // kAutosizeRight alone moves the child 30 right, kAutosizeLeft with kAutosizeRight stretches
    // its right edge by 30, and kAutosizeBottom moves it 20 down.
    const Case cases[] = {
        {CView::kAutosizeNone, CRect(10, 10, 20, 20)},
        {CView::kAutosizeRight, CRect(40, 10, 50, 20)},
        {CView::kAutosizeLeft | CView::kAutosizeRight, CRect(10, 10, 50, 20)},
        {CView::kAutosizeBottom, CRect(10, 30, 20, 40)},
        {CView::kAutosizeAll, CRect(10, 10, 50, 40)},
    };
    for (const Case& c : cases) {
        CViewContainer* const container = new CViewContainer(CRect(0, 0, 100, 100));
        CView* const child = new CView(CRect(10, 10, 20, 20));
        child->setAutosizeFlags(c.autosize);
        container->addView(child);
        container->setViewSize(CRect(0, 0, 130, 120));
        EXPECT_EQ(child->viewSize(), c.expected) << c.autosize;
        // The mouse area follows the new size as well.
        EXPECT_EQ(child->mouseArea(), c.expected) << c.autosize;
        container->release();
    }
}

TEST(ViewContainerSize, ColumnModeSharesTheWidthChange)
{
    CViewContainer* const container = new CViewContainer(CRect(0, 0, 90, 50));
    container->setAutosizeFlags(CView::kAutosizeColumn);
    CView* children[3];
    for (int i = 0; i < 3; ++i) {
        children[i] = new CView(CRect(30 * i, 0, 30 * i + 30, 50));
        container->addView(children[i]);
    }
    // Growing the width from 90 to 120 adds 30, shared as 10 per column, so each 30-wide child
    // becomes 40 wide and the columns start at 0, 40 and 80.
    container->setViewSize(CRect(0, 0, 120, 50));
    EXPECT_EQ(children[0]->viewSize(), CRect(0, 0, 40, 50));
    EXPECT_EQ(children[1]->viewSize(), CRect(40, 0, 80, 50));
    EXPECT_EQ(children[2]->viewSize(), CRect(80, 0, 120, 50));
    // sizeToFit returns false for this container, and it is expected to.
    EXPECT_FALSE(container->sizeToFit());

    container->setAutosizingEnabled(false);
    container->setViewSize(CRect(0, 0, 150, 50));
    // With autosizing off, the children keep the layout from the previous resize.
    EXPECT_EQ(children[2]->viewSize(), CRect(80, 0, 120, 50));
    container->release();
}

TEST(ViewContainerSize, SizeToFitRepeatsTheMarginAroundTheChildren)
{
    CViewContainer* const container = new CViewContainer(CRect(5, 5, 500, 500));
    container->addView(new CView(CRect(10, 10, 60, 40)));
    container->addView(new CView(CRect(30, 20, 110, 60)));
    EXPECT_TRUE(container->sizeToFit());
    // The children span (10, 10)-(110, 60); the left and top margin of 10 is repeated on the right
    // and bottom, giving a 120 x 70 size at the kept origin (5, 5).
    EXPECT_EQ(container->viewSize(), CRect(5, 5, 125, 75));
    EXPECT_EQ(container->mouseArea(), CRect(5, 5, 125, 75));
    container->release();
}

} // namespace
} // namespace LatticeTest
