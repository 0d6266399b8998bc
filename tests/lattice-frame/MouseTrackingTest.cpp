/*
 * Drives a CFrame through its platform callback with hover moves, presses, releases, exits, wheel
 * events and key-free clicks, and checks the order in which views hear about them, using the
 * shared journal and frame->mouseViews(). The fixture builds two containers side by side, the
 * right one holding a nested container with one view, so moves can cross container borders at
 * several depths. In the expected entries a container's point is in its own coordinates and a leaf
 * view's point is in its parent's. A RecordingWatcher registered on the frame logs the frame's
 * watcher calls and can take a press first. The tooltip cases attach text as a view attribute,
 * advance the ManualClock and read what the recording platform frame showed.
 */
#include "FrameTestViews.h"

#include "lattice/core/CTooltipSupport.h"

#include <AxoStandin/RunLoop.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace LatticeTest {
namespace {

// Logs entered, exited and presses by view name or point, and answers moves and presses with
// configurable results; moves are not logged, so hover traffic does not clutter the journal.
class RecordingWatcher : public IFrameMouseWatcher
{
public:
    explicit RecordingWatcher(Journal* journal) : journal(journal) {}
    void onMouseEntered(CView* view, CFrame*) override { journal->push_back("watcher entered " + nameOf(view)); }
    void onMouseExited(CView* view, CFrame*) override { journal->push_back("watcher exited " + nameOf(view)); }
    CMouseEventResult onMouseMoved(CFrame*, const CPoint&, const CButtonState&) override { return movedAnswer; }
    CMouseEventResult onMouseDown(CFrame*, const CPoint& where, const CButtonState&) override
    {
        journal->push_back("watcher down " + pointText(where));
        return downAnswer;
    }

    // Tries LoggingView and then LoggingContainer; any other view, the frame included, is named
    // "?".
    static std::string nameOf(CView* view)
    {
        if (LoggingView* const logging = dynamic_cast<LoggingView*>(view))
            return logging->name;
        if (LoggingContainer* const container = dynamic_cast<LoggingContainer*>(view))
            return container->name;
        return "?";
    }

    Journal* journal;
    // Both answers start as not handled, so the watcher lets every event through unless a case
    // sets downAnswer.
    CMouseEventResult movedAnswer = kMouseEventNotHandled;
    CMouseEventResult downAnswer = kMouseEventNotHandled;
};

// Answers the type test of the text edit control.
class FakeTextEditView : public LoggingView
{
public:
    using LoggingView::LoggingView;
    // Claims the "CTextEdit" class name as well as its own, so the frame treats this view as the
    // text edit control; every other name is answered by the base class.
    bool matchesClassName(IdStringPtr name) const override
    {
        return isClassName(name, "CTextEdit") || LoggingView::matchesClassName(name);
    }
};

// Two containers side by side; the right one holds a nested container.
//   left  (0, 0)-(200, 200):   leftView (10, 10)-(50, 50), leftOther (100, 10)-(150, 50)
//   right (200, 0)-(400, 200): nested (10, 10)-(150, 150): deep (10, 10)-(50, 50)
class MouseTrackingTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        left = new LoggingContainer("left", CRect(0, 0, 200, 200), &journal);
        frame->addView(left);
        leftView = addLogging(left, "leftView", CRect(10, 10, 50, 50));
        leftOther = addLogging(left, "leftOther", CRect(100, 10, 150, 50));
        right = new LoggingContainer("right", CRect(200, 0, 400, 200), &journal);
        frame->addView(right);
        nested = new LoggingContainer("nested", CRect(10, 10, 150, 150), &journal);
        right->addView(nested);
        // Positions nest: deep is at (10, 10) in nested, which is at (10, 10) in right, which is
        // at (200, 0) in the frame, so deep covers (220, 20)-(260, 60) in frame coordinates.
        deep = addLogging(nested, "deep", CRect(10, 10, 50, 50));
    }

    void setTooltip(CView* view, const char* text)
    {
        // The length counts the terminating null, so "Cutoff" is stored as 7 bytes with its
        // terminator.
        view->setAttribute(kCViewTooltipAttribute, int32(std::strlen(text) + 1), text);
    }

    // These pointers are not owned; the frame's view tree holds every one of them.
    LoggingContainer* left = nullptr;
    LoggingView* leftView = nullptr;
    LoggingView* leftOther = nullptr;
    LoggingContainer* right = nullptr;
    LoggingContainer* nested = nullptr;
    LoggingView* deep = nullptr;
};

// ---------------------------------------------------------------------------
// Entered and exited
// ---------------------------------------------------------------------------
TEST_F(MouseTrackingTest, CrossingIntoANeighboursNestedViewExitsOutwardsThenEntersInwards)
{
    // (20, 20) lies inside both left and leftView; left sits at the origin, so its local point
    // equals the frame point.
    mouseMoved(20, 20);
    EXPECT_EQ(journal, (Journal{"left entered 20,20", "leftView entered 20,20", "leftView moved 20,20"}));
    EXPECT_EQ(frame->mouseViews(), (std::vector<CView*>{left, leftView}));

    journal.clear();
    // For (225, 25), right gets 225 - 200 = 25, nested gets 25 - 10 = 15, and deep gets nested's
    // point 15,15; the old chain is exited innermost first and the new one entered outermost
    // first.
    mouseMoved(225, 25);
    EXPECT_EQ(journal, (Journal{"leftView exited 225,25", "left exited 225,25", "right entered 25,25",
                                "nested entered 15,15", "deep entered 15,15", "deep moved 15,15"}));
    EXPECT_EQ(frame->mouseViews(), (std::vector<CView*>{right, nested, deep}));
}

TEST_F(MouseTrackingTest, MovingBetweenSiblingsKeepsTheirContainer)
{
    mouseMoved(20, 20);
    journal.clear();
    // (110, 20) is inside leftOther, so left stays in the list and hears neither exited nor
    // entered.
    mouseMoved(110, 20);
    EXPECT_EQ(journal, (Journal{"leftView exited 110,20", "leftOther entered 110,20", "leftOther moved 110,20"}));
    EXPECT_EQ(frame->mouseViews(), (std::vector<CView*>{left, leftOther}));

    // Into the container's empty part: only the view leaves.
    journal.clear();
    // (80, 100) is inside left but outside both children.
    mouseMoved(80, 100);
    EXPECT_EQ(journal, (Journal{"leftOther exited 80,100"}));
    EXPECT_EQ(frame->mouseViews(), (std::vector<CView*>{left}));
}

TEST_F(MouseTrackingTest, LeavingTheFrameExitsEveryViewInnermostFirst)
{
    mouseMoved(225, 25);
    journal.clear();
    EXPECT_EQ(mouseExited(500, 25), kMouseEventHandled);
    // For (500, 25), right's own point is 500 - 200 = 300, nested's is 300 - 10 = 290, and deep
    // gets nested's 290,15.
    EXPECT_EQ(journal, (Journal{"deep exited 290,15", "nested exited 290,15", "right exited 300,25"}));
    EXPECT_TRUE(frame->mouseViews().empty());
}

TEST_F(MouseTrackingTest, HoverMovesCarryOnlyModifiersAndStopAtTheFirstTaker)
{
    mouseMoved(225, 25);
    journal.clear();
    deep->movedResult = kMouseEventNotHandled;
    // deep declines the move, yet the journal shows only its entry, and it sees only kShift: the
    // kRButton bit is stripped from a hover move.
    mouseMoved(226, 26, kShift | kRButton);
    EXPECT_EQ(deep->lastMoveButtons, kShift);
    EXPECT_EQ(journal, (Journal{"deep moved 16,16"}));
    deep->movedResult = kMouseEventHandled;
    // The platform call returns the answer of the view that took the hover move.
    EXPECT_EQ(mouseMoved(227, 27), kMouseEventHandled);
}

TEST_F(MouseTrackingTest, DuringAPressTheListWaitsForTheRelease)
{
    mouseMoved(20, 20);
    mouseDown(20, 20);
    journal.clear();
    mouseMoved(225, 25, kLButton);
    // left sits at the origin, so leftView's point in left's coordinates equals the frame point.
    EXPECT_EQ(journal, (Journal{"leftView moved 225,25"}));   // the press's move, in its parent's system
    EXPECT_EQ(frame->mouseViews(), (std::vector<CView*>{left, leftView}));
    // Leaving the frame during a press changes nothing either.
    mouseExited(500, 25);
    // Both entries, left and leftView, are still there while the button is held.
    EXPECT_EQ(frame->mouseViews().size(), 2u);

    journal.clear();
    mouseUp(225, 25);
    // The release goes to the pressed view first; only then does the list catch up with the
    // pointer, exiting and entering in the same order as a hover move.
    EXPECT_EQ(journal, (Journal{"leftView up 225,25", "leftView exited 225,25", "left exited 225,25",
                                "right entered 25,25", "nested entered 15,15", "deep entered 15,15"}));
}

// A press during another (a second button, or a press the first release
// never came for) ends the first: its view hears the release where the
// pointer is before the new press is dispatched.
TEST_F(MouseTrackingTest, APressDuringAnotherEndsTheFirstWithItsRelease)
{
    mouseDown(20, 20);
    // The release that ends the first press is placed at the platform's pointer position, not at
    // the first press's point, as the expected "leftView up 225,25" shows.
    platform->mousePosition = CPoint(225, 25);
    journal.clear();
    mouseDown(225, 25, kRButton);
    EXPECT_EQ(journal, (Journal{"leftView up 225,25", "deep down 15,15"}));
    // The frame records its direct child that holds the new press, right, not the deep view under
    // it.
    EXPECT_EQ(frame->mouseDownView(), right);
    journal.clear();
    mouseUp(225, 25, kRButton);
    mouseUp(225, 25);
    // Only entries containing " up " are kept, so entered and exited entries from the releases do
    // not affect the count.
    Journal releases;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(releases),
                 [](const std::string& entry) { return entry.find(" up ") != std::string::npos; });
    EXPECT_EQ(releases, (Journal{"deep up 15,15"})) << "each view hears one release";
}

TEST_F(MouseTrackingTest, AWheelDuringAPressIsNotDelivered)
{
    mouseDown(20, 20);
    // The wheel call returns false while the press is held, and no view logs it.
    EXPECT_FALSE(platform->callback->platformOnMouseWheel(CPoint(20, 20), kMouseWheelAxisY, 1.f, kLButton));
    mouseUp(20, 20);
    journal.clear();
    // The target is the frame's direct child; the containers pass it down.
    EXPECT_TRUE(platform->callback->platformOnMouseWheel(CPoint(20, 20), kMouseWheelAxisY, 1.f, 0));
    EXPECT_EQ(journal, (Journal{"leftView wheel 1 20,20"}));
    // (390, 290) lies under no view, because both containers end at y = 200, so the wheel is
    // refused.
    EXPECT_FALSE(platform->callback->platformOnMouseWheel(CPoint(390, 290), kMouseWheelAxisY, 1.f, 0));
}

TEST_F(MouseTrackingTest, RemovingAViewInTheListDropsItAndTheEntriesBelowWithoutExitCalls)
{
    mouseMoved(225, 25);
    journal.clear();
    // Removing nested with release drops nested and deep from the list in silence; right stays
    // because the pointer is still inside it.
    right->removeView(nested, true);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(frame->mouseViews(), (std::vector<CView*>{right}));
}

// ---------------------------------------------------------------------------
// Watchers and presses
// ---------------------------------------------------------------------------
TEST_F(MouseTrackingTest, WatchersHearOfTheListAndMayTakeAPressFirst)
{
    // The watcher lives on the stack, so it must be unregistered before the case ends.
    RecordingWatcher watcher(&journal);
    frame->registerMouseWatcher(&watcher);
    mouseMoved(20, 20);
    // Each view's entered call comes first, and the watcher hears about that view right after it.
    EXPECT_EQ(journal, (Journal{"left entered 20,20", "watcher entered left", "leftView entered 20,20",
                                "watcher entered leftView", "leftView moved 20,20"}));

    journal.clear();
    watcher.downAnswer = kMouseEventHandled;
    // With downAnswer set to handled, mouseDown returns handled.
    EXPECT_EQ(mouseDown(20, 20), kMouseEventHandled);
    // A modal view does not see it either.
    LoggingView* const modal = new LoggingView("modal", CRect(0, 0, 400, 300), &journal);
    frame->setModalView(modal);
    journal.clear();
    EXPECT_EQ(mouseDown(30, 30), kMouseEventHandled);
    EXPECT_EQ(journal, (Journal{"watcher down 30,30"}));

    // The modal view is cleared before its last reference is released, and the watcher is
    // unregistered before it goes out of scope.
    frame->setModalView(nullptr);
    modal->release();
    frame->unregisterMouseWatcher(&watcher);
}

TEST_F(MouseTrackingTest, AClickAnywhereEndsTextEditingFirst)
{
    // edit sits inside left, away from the click; (230, 30) lands on deep, at 20,20 in nested's
    // coordinates.
    FakeTextEditView* const edit = new FakeTextEditView("edit", CRect(100, 100, 150, 120), &journal);
    left->addView(edit);
    edit->setWantsFocus(true);
    frame->setFocusView(edit);
    journal.clear();
    mouseDown(230, 30);
    // The edit view loses focus before the press is dispatched to deep, and no view has focus
    // afterwards.
    EXPECT_EQ(journal, (Journal{"edit looseFocus", "deep down 20,20"}));
    EXPECT_EQ(frame->focusView(), nullptr);
}

// ---------------------------------------------------------------------------
// Tooltips
// ---------------------------------------------------------------------------
TEST_F(MouseTrackingTest, ATooltipShowsAfterTheDelayAndHidesAfterTheMouseLeaves)
{
    setTooltip(deep, "Cutoff");
    // The tracker belongs to the frame; the assert stops the case before any state is read from a
    // null tracker.
    TooltipTracker* const tracker = frame->tooltipTracker();
    ASSERT_NE(tracker, nullptr);

    mouseMoved(225, 25);
    EXPECT_EQ(tracker->state(), TooltipTracker::kShowAfterDelay);
    // Small moves do not disturb the wait.
    mouseMoved(226, 26);
    // One millisecond short of the delay nothing is shown; the next millisecond shows the text
    // through the platform frame.
    clock.advance(CFrame::kTooltipDelayMs - 1);
    EXPECT_TRUE(platform->tooltips.empty());
    clock.advance(1);
    EXPECT_EQ(platform->tooltips, (std::vector<std::string>{"Cutoff"}));
    EXPECT_EQ(tracker->state(), TooltipTracker::kVisible);
    EXPECT_TRUE(platform->tooltipVisible);
    mouseMoved(227, 27);
    EXPECT_EQ(tracker->state(), TooltipTracker::kVisible);

    // Out of the view: hidden a little later.
    mouseMoved(390, 290);
    EXPECT_EQ(tracker->state(), TooltipTracker::kHideAfterDelay);
    EXPECT_TRUE(platform->tooltipVisible);
    clock.advance(TooltipTracker::kHideDelayMs);
    EXPECT_FALSE(platform->tooltipVisible);
    EXPECT_EQ(tracker->state(), TooltipTracker::kHidden);
    EXPECT_EQ(platform->tooltips.size(), 1u);
}

// Another holder keeps the frame past its close: the waiting tooltip's timer
// still ends, since the code it calls may be unloaded right after the close.
TEST_F(MouseTrackingTest, ClosingTheFrameEndsAWaitingTooltipWhileItIsStillHeld)
{
    setTooltip(deep, "Cutoff");
    mouseMoved(225, 25);
    ASSERT_EQ(frame->tooltipTracker()->state(), TooltipTracker::kShowAfterDelay);
    // One platform timer is pending while the tooltip waits; closing the frame must remove it even
    // though retain keeps the frame object alive.
    ASSERT_EQ(axo::standin::scheduledTimerCount(), 1u);
    CFrame* const held = frame;
    held->retain();
    frame->close();
    // frame is set to null so TearDown does not close it a second time; the held reference is
    // released last.
    frame = nullptr;
    EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u);
    EXPECT_EQ(held->tooltipTracker(), nullptr);
    held->release();
}

TEST_F(MouseTrackingTest, LeavingBeforeTheDelayShowsNothing)
{
    setTooltip(deep, "Cutoff");
    mouseMoved(225, 25);
    clock.advance(500);
    mouseMoved(390, 290);
    // Leaving before anything is shown goes straight to hidden, not to the hide wait, and the 2000
    // ms advance afterwards shows nothing.
    EXPECT_EQ(frame->tooltipTracker()->state(), TooltipTracker::kHidden);
    clock.advance(2000);
    EXPECT_TRUE(platform->tooltips.empty());
}

TEST_F(MouseTrackingTest, MovingOnToAnotherTooltipSwitchesQuickly)
{
    setTooltip(leftView, "Gain");
    setTooltip(leftOther, "Pan");
    mouseMoved(20, 20);
    clock.advance(CFrame::kTooltipDelayMs);
    ASSERT_EQ(platform->tooltips, (std::vector<std::string>{"Gain"}));
    // Moving from one tooltip view to another while a tooltip is showing starts a new wait, and
    // only kSwitchDelayMs is needed to show "Pan".
    mouseMoved(110, 20);
    EXPECT_EQ(frame->tooltipTracker()->state(), TooltipTracker::kShowAfterDelay);
    clock.advance(TooltipTracker::kSwitchDelayMs);
    EXPECT_EQ(platform->tooltips, (std::vector<std::string>{"Gain", "Pan"}));
}

TEST_F(MouseTrackingTest, APressOrLeavingTheFrameHidesATooltipAtOnce)
{
    setTooltip(leftView, "Gain");
    mouseMoved(20, 20);
    clock.advance(CFrame::kTooltipDelayMs);
    ASSERT_TRUE(platform->tooltipVisible);
    // The press hides the tooltip at once, with no hide delay, and leaves the tracker hidden.
    mouseDown(20, 20);
    EXPECT_FALSE(platform->tooltipVisible);
    EXPECT_EQ(frame->tooltipTracker()->state(), TooltipTracker::kHidden);
    mouseUp(20, 20);

    // Moving off leftView and back onto it starts a new wait for the same tooltip.
    mouseMoved(110, 20);
    mouseMoved(20, 20);
    clock.advance(CFrame::kTooltipDelayMs);
    ASSERT_TRUE(platform->tooltipVisible);
    // (-5, 20) is outside the frame; the exit hides the tooltip at once, like the press.
    mouseExited(-5, 20);
    EXPECT_FALSE(platform->tooltipVisible);
}

} // namespace
} // namespace LatticeTest
