/*
 * Exercises CFrame through a recording platform frame and a recording editor, checking life cycle,
 * geometry and editor forwarding, focus and key routing, and the modal view. Most cases use the
 * shared fixture's frame, its platform recorder, its journal of view calls and its input helpers.
 * The small doubles below record calls in order, so each case can compare the exact sequence the
 * frame produced. Several cases keep extra references or clear the fixture's frame pointer,
 * because the frame or its views die partway through the case and the checks run on what is left.
 */
#include "FrameTestViews.h"

#include "lattice/controls/CSplashScreen.h"
#include "lattice/core/Animation.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CTooltipSupport.h"
#include "lattice/plugin-binding/LatticeEditorInterface.h"

#include <AxoStandin/Clock.h>

namespace LatticeTest {
namespace {

// Appends one string per editor call in call order; setEditorSize answers with agree so a case can
// make the editor refuse, and the knob drag style is 2 so forwarding is told apart from the
// interface default of 0.
class RecordingEditor : public LatticeEditorInterface
{
public:
    void pumpIdle() override { calls.push_back("pumpIdle"); }
    int32 getKnobDragStyle() override { return 2; }
    void beginEdit(int32 index) override { calls.push_back("begin " + std::to_string(index)); }
    void endEdit(int32 index) override { calls.push_back("end " + std::to_string(index)); }
    bool setEditorSize(const CRect& newSize) override
    {
        // Width and height are cut to int, so CRect(0, 0, 200, 90) records "size 200x90".
        calls.push_back("size " + std::to_string(int(newSize.getWidth())) + "x" +
                        std::to_string(int(newSize.getHeight())));
        return agree;
    }

    bool agree = true;
    std::vector<std::string> calls;
};

// Keeps added and removed views in notification order, which shows a container reported before its
// child on add and after it on remove.
class ObservingWatcher : public IViewTreeWatcher
{
public:
    void onViewAdded(CFrame*, CView* view) override { added.push_back(view); }
    void onViewRemoved(CFrame*, CView* view) override { removed.push_back(view); }
    std::vector<CView*> added, removed;
};

// Counts downs and ups separately and returns answer for both; the key cases show that 1 makes the
// frame treat the key as taken and 0 lets it pass on.
class ConsumingHook : public IFrameKeyHook
{
public:
    int32 onKeyDown(const AxoKeyCode&, CFrame*) override { ++downs; return answer; }
    int32 onKeyUp(const AxoKeyCode&, CFrame*) override { ++ups; return answer; }
    int32 answer = 1;
    int downs = 0, ups = 0;
};

using FrameTest = FrameFixture;

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------
TEST(FrameLife, AFrameWhosePlatformFrameIsNotMadeStaysClosed)
{
    RecordingPlatformFrameScope scope;
    // With creation failing the frame has no platform frame, and each query below reports failure,
    // zero or no-op instead of reaching a platform.
    scope.failCreation = true;
    CFrame* const frame = new CFrame(CRect(0, 0, 100, 100), &scope, nullptr);
    EXPECT_FALSE(frame->isAttached());
    EXPECT_EQ(frame->platformFrame(), nullptr);
    EXPECT_EQ(frame->doDrag(nullptr), -1);
    CRect rect;
    EXPECT_FALSE(frame->getSize(rect));
    EXPECT_FALSE(frame->getSizeByPointer(&rect));
    CCoord x = 0, y = 0;
    EXPECT_FALSE(frame->getPosition(x, y));
    EXPECT_FALSE(frame->setPosition(5, 5));
    CPoint where;
    EXPECT_FALSE(frame->currentMouseLocation(where));
    EXPECT_EQ(frame->currentMouseButtons(), 0);
    // Without a platform the expected tick count is the all-ones value, not a time.
    EXPECT_EQ(frame->ticks(), 0xFFFFFFFFu);
    EXPECT_EQ(frame->knobDragStyle(), 0);
    EXPECT_FALSE(frame->open(nullptr));
    // The reference from new is the only one, so this release destroys the frame.
    frame->release();
}

TEST(FrameLife, CloseReleasesThePlatformFrameOnceAndThenTheFrame)
{
    RecordingPlatformFrameScope scope;
    int destroyed = 0;
    CFrame* const frame = new CFrame(CRect(0, 0, 100, 100), &scope, nullptr);
    // last() is the most recent live recorder; it turns null once close releases it.
    RecordingPlatformFrame* const platform = RecordingPlatformFrame::last();
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(frame->isAttached());
    EXPECT_EQ(frame->frame(), frame);
    EXPECT_EQ(frame->parentView(), nullptr);
    // A frame that is already attached refuses a second open.
    EXPECT_FALSE(frame->open(&scope));   // already open

    frame->addView(new LoggingView("v", CRect(0, 0, 10, 10), nullptr, &destroyed));
    // close gives up one reference, so this extra one leaves the count at 1 for the checks that
    // follow.
    frame->retain();   // keep it to look at after close
    frame->close();
    EXPECT_EQ(RecordingPlatformFrame::last(), nullptr);
    // Closing destroys the children: the view's counter reaches 1 before the frame itself goes.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(frame->referenceCount(), 1);
    EXPECT_EQ(frame->platformFrame(), nullptr);
    // Activation after close changes nothing.
    frame->platformOnActivate(false);
    // The frame stays active because activation calls are ignored once the platform frame is gone.
    EXPECT_TRUE(frame->isActive());
    frame->release();   // the destructor finds no platform frame to release again
    EXPECT_EQ(scope.createdCount, 1);
}

TEST_F(FrameTest, CloseThenDestructionReleasesThePlatformFrameExactlyOnce)
{
    RecordingPlatformFrame* const recorder = platform;
    // The extra reference lets the count be read after the frame drops its own; a count of 1 means
    // only this hold remains.
    recorder->retain();   // watch it beyond the frame's release
    frame->setCursor(3);
    frame->retain();
    frame->close();
    EXPECT_EQ(recorder->referenceCount(), 1);
    // Closing puts the cursor back to the default before the platform frame is let go.
    EXPECT_EQ(recorder->cursors.back(), CFrame::kDefaultCursor);
    frame->release();
    frame = nullptr;
    // Still 1 after the frame is destroyed, so the destructor did not release the recorder a
    // second time.
    EXPECT_EQ(recorder->referenceCount(), 1);
    recorder->release();
}

TEST_F(FrameTest, ACopyStartsClosedWithItsOwnParts)
{
    addLogging(frame, "v", CRect(0, 0, 10, 10));
    frame->animator();
    // The copy gets the children (one here) but no platform frame, tooltip tracker or editor, and
    // is not attached.
    CFrame* const copy = static_cast<CFrame*>(frame->clone());
    EXPECT_TRUE(copy->matchesClassName("CFrame"));
    EXPECT_FALSE(copy->isAttached());
    EXPECT_EQ(copy->platformFrame(), nullptr);
    EXPECT_EQ(copy->tooltipTracker(), nullptr);
    EXPECT_EQ(copy->editor(), nullptr);
    EXPECT_EQ(copy->childCount(), 1);
    copy->release();
    // The original still owns and uses its platform frame.
    EXPECT_EQ(RecordingPlatformFrame::last(), platform);
    // Invalidation still reaches the original's recorder, so releasing the copy left the shared
    // setup untouched.
    frame->invalidate();
    EXPECT_FALSE(platform->invalidRects.empty());
}

TEST_F(FrameTest, AHandlerThatClosesTheFrameSurvivesUntilItReturns)
{
    LoggingView* const view = addLogging(frame, "v", CRect(0, 0, 100, 100));
    CFrame* closing = frame;
    // The lambda copies the raw pointer; the frame stays alive through the handler even after
    // close runs inside it.
    view->onDown = [closing](LoggingView* self) {
        closing->close();
        // Still alive here: the callback holds the frame, the dispatch holds the view.
        self->log("after close");
    };
    // Cleared because the handler closes the frame during the press below.
    frame = nullptr;
    EXPECT_EQ(mouseDown(10, 10), kMouseEventHandled);
    // The second entry is logged after close, which shows the view outlived the close until its
    // handler returned.
    EXPECT_EQ(journal, (Journal{"v down 10,10", "v after close"}));
    EXPECT_EQ(RecordingPlatformFrame::last(), nullptr);
}

// ---------------------------------------------------------------------------
// Geometry and editor
// ---------------------------------------------------------------------------
TEST(FrameEditor, SizeRequestsNeedTheEditorAndThePlatform)
{
    RecordingPlatformFrameScope scope;
    RecordingEditor editor;
    CFrame* const frame = new CFrame(CRect(0, 0, 100, 80), &scope, &editor);
    RecordingPlatformFrame* const platform = RecordingPlatformFrame::last();

    // Asking for the current size fails at once and never reaches the editor.
    EXPECT_FALSE(frame->setSize(100, 80));
    EXPECT_TRUE(editor.calls.empty());

    editor.agree = false;
    // The editor refusing leaves the view size as it was.
    EXPECT_FALSE(frame->setSize(200, 90));
    EXPECT_EQ(frame->viewSize(), CRect(0, 0, 100, 80));

    editor.agree = true;
    platform->answerSizeRequests = false;
    // The editor agrees but the platform refuses, and the size still does not change.
    EXPECT_FALSE(frame->setSize(200, 90));
    EXPECT_EQ(frame->viewSize(), CRect(0, 0, 100, 80));

    platform->answerSizeRequests = true;
    EXPECT_TRUE(frame->setSize(200, 90));
    EXPECT_EQ(frame->viewSize(), CRect(0, 0, 200, 90));
    EXPECT_EQ(platform->frameSize, CRect(0, 0, 200, 90));
    // Three entries: the editor is asked on each differing request, including the two that failed
    // later or were refused.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"size 200x90", "size 200x90", "size 200x90"}));

    platform->globalPosition = CPoint(30, 40);
    CCoord x = 0, y = 0;
    EXPECT_TRUE(frame->getPosition(x, y));
    EXPECT_EQ(CPoint(x, y), CPoint(30, 40));
    EXPECT_TRUE(frame->setPosition(5, 6));
    // The position moves the platform rect and keeps its size: (5, 6) plus 200x90 gives (205, 96).
    EXPECT_EQ(platform->frameSize, CRect(5, 6, 205, 96));

    editor.calls.clear();
    frame->beginEdit(7);
    frame->endEdit(7);
    frame->pumpEditorIdle();
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"begin 7", "end 7", "pumpIdle"}));
    EXPECT_EQ(frame->knobDragStyle(), 2);
    EXPECT_EQ(frame->editor(), &editor);
    frame->close();
}

TEST(FrameEditor, TheEditorInterfaceDefaultsDoNothingAndAgree)
{
    // The base interface on its own: no frame, drag style 0, and size requests accepted.
    LatticeEditorInterface defaults;
    defaults.pumpIdle();
    defaults.beginEdit(1);
    defaults.endEdit(1);
    EXPECT_EQ(defaults.getKnobDragStyle(), 0);
    EXPECT_TRUE(defaults.setEditorSize(CRect(0, 0, 10, 10)));
    EXPECT_EQ(defaults.getFrame(), nullptr);
}

TEST_F(FrameTest, TicksAreMillisecondsThatWrapAt32Bits)
{
    // Nanoseconds for five milliseconds short of the 32-bit limit; ticks are whole milliseconds
    // cut to 32 bits.
    const uint64_t nearWrap = (uint64_t(0xFFFFFFFFu) - 5) * 1000000u;
    axo::standin::setVirtualClockNanoseconds(nearWrap);
    const uint32 before = frame->ticks();
    EXPECT_EQ(before, 0xFFFFFFFFu - 5);
    clock.advance(10);
    const uint32 after = frame->ticks();
    // 0xFFFFFFFA plus 10 is 0x100000004, which wraps to 4.
    EXPECT_EQ(after, 4u);
    // Unsigned subtraction still gives the 10 elapsed across the wrap.
    EXPECT_EQ(uint32(after - before), 10u);
}

TEST_F(FrameTest, FocusRingSettingsHaveDefaults)
{
    EXPECT_EQ(frame->focusWidth(), 2.0);
    EXPECT_EQ(frame->focusColor(), kRedCColor);
    EXPECT_FALSE(frame->focusDrawingEnabled());
    frame->setFocusWidth(3.5);
    frame->setFocusColor(kGreenCColor);
    frame->setFocusDrawingEnabled(true);
    EXPECT_EQ(frame->focusWidth(), 3.5);
    EXPECT_EQ(frame->focusColor(), kGreenCColor);
    EXPECT_TRUE(frame->focusDrawingEnabled());
    frame->setFocusDrawingEnabled(false);
    EXPECT_FALSE(frame->focusDrawingEnabled());

    // Shorter values replace only the leading bytes of the default; longer ones are ignored.
    const uint8_t oneByte = 16;
    frame->setAttribute(kCViewFocusColorAttribute, 1, &oneByte);
    EXPECT_EQ(frame->focusColor(), CColor(16, 0, 0, 255));
    const uint8_t tooLong[9] = {};
    frame->setAttribute(kCViewFocusWidthAttribute, 9, tooLong);
    EXPECT_EQ(frame->focusWidth(), 2.0);
}

TEST_F(FrameTest, IdleAndDirtyRectanglesReachThePlatform)
{
    LoggingView* const a = addLogging(frame, "a", CRect(0, 0, 50, 50));
    LoggingView* const b = addLogging(frame, "b", CRect(100, 0, 150, 50));
    drawAll();
    // drawAll clears the dirty state; the earlier invalidations are dropped so only those from
    // idle are compared.
    platform->invalidRects.clear();

    // a spans 0 to 50 and the rect starts at 50, so a is marked and b, starting at 100, is not.
    frame->setDirtyInRect(CRect(50, 0, 60, 10));   // touches a's edge only
    EXPECT_TRUE(a->isDirty());
    EXPECT_FALSE(b->isDirty());
    frame->idle();
    // Idle sends the dirty view's whole rect, not the smaller rect that marked it.
    EXPECT_EQ(platform->invalidRects, (std::vector<CRect>{CRect(0, 0, 50, 50)}));

    // The frame's own dirty flag redraws all of it.
    platform->invalidRects.clear();
    frame->setDirty(true);
    frame->idle();
    // The fixture's frame is 400 by 300, so one rect covers it all.
    EXPECT_EQ(platform->invalidRects, (std::vector<CRect>{CRect(0, 0, 400, 300)}));
}

TEST_F(FrameTest, TheViewObserverHearsOfViewsJoiningAndLeaving)
{
    ObservingWatcher watcher;
    frame->setViewObserver(&watcher);
    CViewContainer* const box = new CViewContainer(CRect(0, 0, 50, 50));
    CView* const inner = new CView(CRect(0, 0, 5, 5));
    box->addView(inner);
    frame->addView(box);
    // Adding a filled container reports the container, then each child inside it.
    EXPECT_EQ(watcher.added, (std::vector<CView*>{box, inner}));
    frame->removeView(box, true);
    EXPECT_EQ(watcher.removed, (std::vector<CView*>{inner, box}));
    frame->setViewObserver(nullptr);
}

// ---------------------------------------------------------------------------
// Focus and keys
// ---------------------------------------------------------------------------
TEST_F(FrameTest, FocusGoesOnlyToAttachedViewsAndIsParkedWhileInactive)
{
    LoggingView* const view = addLogging(frame, "v", CRect(0, 0, 10, 10));
    view->setWantsFocus(true);
    frame->setFocusView(view);
    EXPECT_EQ(frame->focusView(), view);

    CView* const detached = new CView(CRect(0, 0, 1, 1));
    // A view with no parent is refused and the focus is cleared rather than kept.
    frame->setFocusView(detached);
    EXPECT_EQ(frame->focusView(), nullptr);
    detached->release();

    frame->setFocusView(view);
    journal.clear();
    // Deactivation parks the focus view: focusView reads null until the frame is active again.
    frame->platformOnActivate(false);
    EXPECT_EQ(frame->focusView(), nullptr);
    LoggingView* const other = addLogging(frame, "other", CRect(20, 0, 30, 10));
    other->setWantsFocus(true);
    // While inactive this only replaces the parked view; other is told of focus on activation, as
    // the journal shows.
    frame->setFocusView(other);
    EXPECT_EQ(frame->focusView(), nullptr);
    frame->platformOnActivate(true);
    EXPECT_EQ(frame->focusView(), other);
    EXPECT_EQ(journal, (Journal{"v looseFocus", "other takeFocus"}));

    // Without a parked view, activation focuses the first focusable view.
    frame->setFocusView(nullptr);
    frame->platformOnActivate(false);
    // No parked view, so the first focusable child in list order, v, is chosen.
    frame->platformOnActivate(true);
    EXPECT_EQ(frame->focusView(), view);
}

TEST_F(FrameTest, TabMovesTheFocusForwardAndBackAndOffTheEnd)
{
    LoggingView* views[3];
    for (int i = 0; i < 3; ++i) {
        views[i] = addLogging(frame, "v" + std::to_string(i), CRect(20 * i, 0, 20 * i + 10, 10));
        views[i]->setWantsFocus(true);
    }
    // A nested container's focusable child takes its turn in list order.
    CViewContainer* const box = new CViewContainer(CRect(100, 100, 200, 200));
    frame->addView(box);
    LoggingView* const nested = addLogging(box, "nested", CRect(0, 0, 10, 10));
    nested->setWantsFocus(true);

    // With no focus the first tab goes to the first focusable child.
    EXPECT_TRUE(keyDown(kAxoKeyTab));
    EXPECT_EQ(frame->focusView(), views[0]);
    EXPECT_TRUE(keyDown(kAxoKeyTab));
    EXPECT_EQ(frame->focusView(), views[1]);
    EXPECT_TRUE(keyDown(kAxoKeyTab, kAxoModifierShift));
    EXPECT_EQ(frame->focusView(), views[0]);
    frame->setFocusView(views[2]);
    // From the last top-level view the walk steps into the container's child.
    EXPECT_TRUE(keyDown(kAxoKeyTab));
    EXPECT_EQ(frame->focusView(), nested);
    // From inside the container the walk goes on among the frame's children: none left.
    EXPECT_FALSE(keyDown(kAxoKeyTab));
    EXPECT_EQ(frame->focusView(), nested);
    EXPECT_TRUE(keyDown(kAxoKeyTab, kAxoModifierShift));
    EXPECT_EQ(frame->focusView(), views[2]);
    // Clearing first so views[2] is set afresh before the container goes.
    frame->setFocusView(nullptr);
    frame->setFocusView(views[2]);
    // With the container removed, views[2] is the last focusable child.
    frame->removeView(box, true);
    // At the last focusable child the focus is cleared and the key is not handled.
    EXPECT_FALSE(keyDown(kAxoKeyTab));
    EXPECT_EQ(frame->focusView(), nullptr);
}

TEST_F(FrameTest, KeysGoToTheFocusViewThenItsAncestors)
{
    CViewContainer* const box = new CViewContainer(CRect(0, 0, 100, 100));
    frame->addView(box);
    LoggingView* const view = addLogging(box, "v", CRect(0, 0, 10, 10));
    view->setWantsFocus(true);
    frame->setFocusView(view);
    journal.clear();

    // Any answer but 1 counts as not handled for the platform.
    view->keyResult = 0;
    EXPECT_FALSE(keyDown(kAxoKeyReturn));
    view->keyResult = 1;
    EXPECT_TRUE(keyDown(kAxoKeyReturn));
    EXPECT_TRUE(keyUp(kAxoKeyReturn));

    // A disabled focus view is passed over.
    view->setMouseEnabled(false);
    EXPECT_FALSE(keyDown(kAxoKeyReturn));
    EXPECT_EQ(journal, (Journal{"v keyDown", "v keyDown", "v keyUp"}));
}

TEST_F(FrameTest, AHookThatTakesTheKeyKeepsItFromTheViews)
{
    LoggingView* const view = addLogging(frame, "v", CRect(0, 0, 10, 10));
    view->setWantsFocus(true);
    frame->setFocusView(view);
    journal.clear();
    // Both hooks answer 1 at first, so only the one asked first is called.
    ConsumingHook first, last;
    frame->registerKeyboardHook(&first);
    frame->registerKeyboardHook(&last);
    EXPECT_TRUE(keyDown(kAxoKeyReturn));
    EXPECT_TRUE(keyUp(kAxoKeyReturn));
    // The last registered hook is asked first.
    EXPECT_EQ(last.downs, 1);
    EXPECT_EQ(first.downs, 0);
    EXPECT_TRUE(journal.empty());

    // With both declining, each is asked and the key then reaches the focus view.
    last.answer = 0;
    first.answer = 0;
    keyDown(kAxoKeyReturn);
    EXPECT_EQ(first.downs, 1);
    EXPECT_EQ(journal, (Journal{"v keyDown"}));
    // The hooks are locals, so they are removed before they go out of scope.
    frame->unregisterKeyboardHook(&first);
    frame->unregisterKeyboardHook(&last);
}

TEST_F(FrameTest, AFocusViewRemovedByItsOwnKeyHandlerStaysAliveForTheWalk)
{
    CViewContainer* const box = new CViewContainer(CRect(0, 0, 100, 100));
    frame->addView(box);
    int destroyed = 0;
    LoggingView* const view = new LoggingView("v", CRect(0, 0, 10, 10), &journal, &destroyed);
    box->addView(view);
    view->setWantsFocus(true);
    // The handler removes and deletes the very view being dispatched to.
    view->onKey = [box](LoggingView* self) { box->removeView(self, true); };

    frame->setFocusView(view);
    // The key counts as not handled; the view is destroyed only after the walk, and the focus is
    // cleared.
    EXPECT_FALSE(keyUp(kAxoKeyReturn));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(frame->focusView(), nullptr);

    LoggingView* const second = new LoggingView("w", CRect(0, 0, 10, 10), &journal, &destroyed);
    box->addView(second);
    second->setWantsFocus(true);
    second->onKey = [box](LoggingView* self) { box->removeView(self, true); };
    frame->setFocusView(second);
    // The same holds for keyDown, with a second counter step to 2.
    EXPECT_FALSE(keyDown(kAxoKeyReturn));
    EXPECT_EQ(destroyed, 2);
}

TEST_F(FrameTest, RemovingTheContainerOfTheFocusViewClearsTheFocus)
{
    CViewContainer* const box = new CViewContainer(CRect(0, 0, 100, 100));
    frame->addView(box);
    CViewContainer* const inner = new CViewContainer(CRect(0, 0, 50, 50));
    box->addView(inner);
    LoggingView* const view = addLogging(inner, "v", CRect(0, 0, 10, 10));
    view->setWantsFocus(true);
    frame->setFocusView(view);
    // Removing an ancestor two levels up still clears the focus.
    frame->removeView(box, true);
    EXPECT_EQ(frame->focusView(), nullptr);
}

// ---------------------------------------------------------------------------
// Modal view
// ---------------------------------------------------------------------------
TEST_F(FrameTest, OnlyOneUnattachedModalViewAtATime)
{
    LoggingView* const attachedView = addLogging(frame, "attached", CRect(0, 0, 10, 10));
    // A view already in the tree cannot become the modal view.
    EXPECT_FALSE(frame->setModalView(attachedView));

    LoggingView* const modal = new LoggingView("modal", CRect(100, 100, 200, 200), &journal);
    EXPECT_TRUE(frame->setModalView(modal));
    EXPECT_EQ(frame->modalView(), modal);
    LoggingView* const second = new LoggingView("second", CRect(0, 0, 5, 5), &journal);
    // A second modal view is refused while one is set; the frame took no reference, so the case
    // releases it.
    EXPECT_FALSE(frame->setModalView(second));
    second->release();

    // Outside the modal view a press reaches nobody.
    EXPECT_EQ(mouseDown(5, 5), kMouseEventNotHandled);
    EXPECT_EQ(frame->viewAt(CPoint(5, 5)), nullptr);
    EXPECT_EQ(mouseDown(150, 150), kMouseEventHandled);
    mouseUp(150, 150);
    // The modal view sees the press and release, then the entered notice.
    EXPECT_EQ(journal, (Journal{"modal down 150,150", "modal up 150,150", "modal entered 150,150"}));

    // Ending it hands the view back to the caller.
    EXPECT_TRUE(frame->setModalView(nullptr));
    EXPECT_FALSE(modal->isAttached());
    EXPECT_EQ(modal->referenceCount(), 1);
    modal->release();
}

// A frame its creator lets go of without closing it leaves the modal view
// with whoever set it: a splash screen opened by a click still owns its
// picture and frees it once, after the frame has gone.
TEST_F(FrameTest, AFrameDestroyedWithoutCloseLeavesTheModalViewWithItsOwner)
{
    CBitmap* const picture = new CBitmap(40, 20);
    CSplashScreen* const splash =
        new CSplashScreen(CRect(10, 10, 60, 30), nullptr, 5, picture, CRect(50, 50, 90, 70));
    frame->addView(splash);
    // The extra reference keeps the splash screen past the frame's destruction.
    splash->retain();   // outlives the frame, as a view the editor keeps does
    // The press on the splash screen makes its picture view the frame's modal view.
    mouseDown(20, 20);
    CView* const pictureView = splash->getSplashView();
    ASSERT_EQ(frame->modalView(), pictureView);

    // Released without close: the picture view is detached and each object keeps just one
    // reference.
    frame->release();
    frame = nullptr;
    EXPECT_FALSE(pictureView->isAttached());
    EXPECT_EQ(pictureView->referenceCount(), 1);
    EXPECT_EQ(splash->referenceCount(), 1);
    splash->release();
    picture->release();
}

TEST_F(FrameTest, AModalViewThatEndsItselfOnAPressGetsNoMoreOfIt)
{
    int destroyed = 0;
    LoggingView* const modal = new LoggingView("modal", CRect(100, 100, 200, 200), &journal, &destroyed);
    CFrame* const owner = frame;
    // Ending the modal state and dropping the last reference destroys the view within its own
    // press.
    modal->onDown = [owner](LoggingView* self) {
        owner->setModalView(nullptr);
        self->release();   // the creator lets go as it closes
    };
    ASSERT_TRUE(frame->setModalView(modal));
    EXPECT_EQ(mouseDown(150, 150), kMouseEventHandled);
    EXPECT_EQ(destroyed, 1);
    // The press target is cleared, so the move and release below reach nobody and the journal
    // keeps only the press.
    EXPECT_EQ(frame->mouseDownView(), nullptr);
    mouseMoved(160, 160, kLButton);
    EXPECT_EQ(mouseUp(160, 160), kMouseEventNotHandled);
    EXPECT_EQ(journal, (Journal{"modal down 150,150"}));
}

TEST_F(FrameTest, TabWrapsAroundInsideAModalContainer)
{
    // This view is focusable but outside the dialog, so tabbing never reaches it.
    addLogging(frame, "outside", CRect(0, 0, 10, 10))->setWantsFocus(true);
    CViewContainer* const dialog = new CViewContainer(CRect(100, 100, 300, 300));
    LoggingView* const first = new LoggingView("first", CRect(0, 0, 10, 10), &journal);
    LoggingView* const second = new LoggingView("second", CRect(20, 0, 30, 10), &journal);
    first->setWantsFocus(true);
    second->setWantsFocus(true);
    dialog->addView(first);
    dialog->addView(second);

    // Making a container modal focuses its first focusable child.
    ASSERT_TRUE(frame->setModalView(dialog));
    EXPECT_EQ(frame->focusView(), first);
    EXPECT_TRUE(keyDown(kAxoKeyTab));
    EXPECT_EQ(frame->focusView(), second);
    EXPECT_TRUE(keyDown(kAxoKeyTab));
    // Inside a modal container tab wraps from the last child back to the first instead of clearing
    // the focus.
    EXPECT_EQ(frame->focusView(), first);

    frame->setModalView(nullptr);
    dialog->release();
}

TEST_F(FrameTest, KeysNobodyTakesGoToTheModalView)
{
    LoggingView* const modal = new LoggingView("modal", CRect(100, 100, 200, 200), &journal);
    // With no focus view the key goes to the modal view, whose answer of 1 marks it handled.
    modal->keyResult = 1;
    frame->setModalView(modal);
    EXPECT_TRUE(keyDown(kAxoKeyReturn));
    EXPECT_EQ(journal, (Journal{"modal keyDown"}));
    frame->setModalView(nullptr);
    modal->release();
}

} // namespace
} // namespace LatticeTest
