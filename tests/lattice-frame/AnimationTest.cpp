/*
 * Tests the Lattice::Animation timing functions on their own and the frame's Animator driven by a
 * manual clock. An animation is added with a target, a timing function and an optional listener.
 * The first addition creates the shared Timer, which ticks every Timer::kFireTimeMs; each tick
 * asks the timing function for a position and passes it to the target. This goes on until the
 * function is done, the animation is cancelled or replaced, or its view, animator or frame goes
 * away. When the last animation is gone the timer is removed, and the next animation brings it
 * back. RecordingTarget logs target calls and can run a hook mid-tick, and FinishListener collects
 * the names of finished animations.
 */
#include "FrameTestViews.h"

#include "lattice/core/Animation.h"

#include <sstream>

namespace LatticeTest {
namespace {

using namespace Lattice::Animation;

// Logs "<name> start", "<name> tick <position>", "<name> finished <cancelled>".
class RecordingTarget : public IAnimationTarget, public CBaseObject
{
public:
    // Logs under label. The optional destroyed counter is raised by the destructor, so tests can
    // see when the animator lets go of the target.
    RecordingTarget(const std::string& name, Journal* journal, int* destroyed = nullptr)
    : label(name), journal(journal), destroyed(destroyed) {}
    ~RecordingTarget() override
    {
        if (destroyed)
            ++*destroyed;
    }

    void animationStart(CView*, IdStringPtr) override { journal->push_back(label + " start"); }
    void animationTick(CView*, IdStringPtr, float position) override
    {
        std::ostringstream text;
        text << label << " tick " << position;
        journal->push_back(text.str());
        // The hook runs after the tick is logged, so whatever it does shows up after that tick in
        // the journal.
        if (onTick)
            onTick();
    }
    void animationFinished(CView*, IdStringPtr, bool cancelled) override
    {
        journal->push_back(label + " finished " + (cancelled ? "cancelled" : "done"));
    }

    std::string label;
    Journal* journal;
    int* destroyed;
    std::function<void()> onTick;
};

// Receives "kMsgAnimationFinished" with the finished-animation message as sender.
class FinishListener : public CBaseObject
{
public:
    // Other messages are answered as unknown. A finish whose sender is not a FinishedMessage is
    // acknowledged without recording a name.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        if (message != kMsgAnimationFinished)
            return kMessageUnknown;
        const FinishedMessage* const finished = dynamic_cast<FinishedMessage*>(sender);
        if (finished)
            names.push_back(finished->getName());
        return kMessageNotified;
    }
    std::vector<std::string> names;
};

class AnimationTest : public FrameFixture
{
protected:
    // Adds the logging view v, 100 x 100, and clears the journal of the entries its addition
    // produced.
    void SetUp() override
    {
        FrameFixture::SetUp();
        view = addLogging(frame, "v", CRect(0, 0, 100, 100));
        journal.clear();
    }
    // The shared timer fires 16 ms after the first animation is added; the
    // animation starts at that first tick.
    void toFirstTick() { clock.advance(Timer::kFireTimeMs); }

    LoggingView* view = nullptr;
};

// ---------------------------------------------------------------------------
// Timing functions
// ---------------------------------------------------------------------------
TEST(TimingFunctions, PositionsAndEnds)
{
    struct Case
    {
        const char* what;
        ITimingFunction* function;
        uint32 elapsed;
        float position;
        bool done;
    };
    LinearTimingFunction linear(100);
    LinearTimingFunction empty(0);
    PowerTimingFunction power(100, 2.f);
    // Linear positions are elapsed / length, held at 1 once done at the length, and a zero length
    // is done at once with position 1. Power 2 gives (50 / 100)^2 = 0.25 and ends at 1 past its
    // length.
    const Case cases[] = {
        {"linear", &linear, 0, 0.f, false},
        {"linear", &linear, 40, 0.4f, false},
        {"linear", &linear, 80, 0.8f, false},
        {"linear", &linear, 99, 0.99f, false},
        {"linear", &linear, 100, 1.f, true},
        {"linear", &linear, 120, 1.f, true},
        {"zero length", &empty, 0, 1.f, true},
        {"power", &power, 50, 0.25f, false},
        {"power", &power, 150, 1.f, true},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.function->position(c.elapsed), c.position) << c.what << " at " << c.elapsed;
        EXPECT_EQ(c.function->isDone(c.elapsed), c.done) << c.what << " at " << c.elapsed;
    }
}

TEST(TimingFunctions, InterpolationBetweenPoints)
{
    // plateau runs 400 ms from 0 to 1, with a point at 0.75 of its length (300 ms) already at 1.
    InterpolationTimingFunction plateau(400, 0.f, 1.f);
    plateau.addPoint(0.75f, 1.f);
    // step runs 1100 ms with a point at about 0.909 of its length kept at 0. That time lands on
    // the whole millisecond 1000, the key checked below.
    InterpolationTimingFunction step(1100, 0.f, 1.f);
    step.addPoint(0.90909094f, 0.f);
    EXPECT_EQ(step.getPoints().count(1000u), 1u);

    struct Case
    {
        InterpolationTimingFunction* function;
        uint32 elapsed;
        float position;
    };
    // Positions interpolate linearly between neighbouring points. plateau at 150 ms is halfway
    // from 0 at 0 ms to 1 at 300 ms, then stays at 1. step stays 0 up to 1000 ms, and at 1050 ms
    // it is halfway to 1 at 1100 ms.
    const Case cases[] = {
        {&plateau, 150, 0.5f}, {&plateau, 300, 1.f}, {&plateau, 350, 1.f}, {&plateau, 400, 1.f},
        {&plateau, 500, 1.f},  {&step, 0, 0.f},      {&step, 500, 0.f},     {&step, 1000, 0.f},
        {&step, 1050, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.function->position(c.elapsed), c.position) << c.elapsed;

    // An existing time keeps its first position.
    plateau.addPoint(0.75f, 0.2f);
    EXPECT_FLOAT_EQ(plateau.position(300), 1.f);
}

// ---------------------------------------------------------------------------
// Targets running to their end
// ---------------------------------------------------------------------------
TEST_F(AnimationTest, AnAlphaAnimationRunsToItsEndValueOnTime)
{
    // Alpha runs from 1 to 0 over 160 ms.
    frame->animator()->addAnimation(view, "AlphaValueAnimation", new AlphaValueAnimation(0.f),
                                    new LinearTimingFunction(160));
    ASSERT_NE(Timer::instance(), nullptr);
    // The first tick is position 0, so the alpha is still 1.
    toFirstTick();
    EXPECT_FLOAT_EQ(view->alphaValue(), 1.f);
    // At 80 of 160 ms the alpha is 0.5.
    clock.advance(80);
    EXPECT_FLOAT_EQ(view->alphaValue(), 0.5f);
    // At 144 ms the fade is not yet done and stays registered. The tick at 160 ms brings it to 0
    // and removes it.
    clock.advance(64);
    EXPECT_GT(view->alphaValue(), 0.f);
    EXPECT_EQ(frame->animator()->animationCount(), 1u);
    clock.advance(16);
    EXPECT_FLOAT_EQ(view->alphaValue(), 0.f);
    EXPECT_EQ(frame->animator()->animationCount(), 0u);
    // The last animation gone, the shared timer goes too.
    EXPECT_EQ(Timer::instance(), nullptr);
    EXPECT_EQ(clock.scheduledTimers(), 0u);
}

TEST_F(AnimationTest, ASizeAnimationMovesTheViewInWholeUnits)
{
    frame->animator()->addAnimation(view, "size", new ViewSizeAnimation(CRect(10, 0, 201, 100)),
                                    new LinearTimingFunction(100));
    toFirstTick();
    clock.advance(48);
    // 0.48 of the way: left 4.8 -> 4, right 100 + 0.48 x 101 = 148.48 -> 148
    EXPECT_EQ(view->viewSize(), CRect(4, 0, 148, 100));
    // The mouse area follows the view's size.
    EXPECT_EQ(view->mouseArea(), CRect(4, 0, 148, 100));
    // At 112 ms the 100 ms length is past, giving exactly the end rectangle.
    clock.advance(64);
    EXPECT_EQ(view->viewSize(), CRect(10, 0, 201, 100));
    EXPECT_EQ(view->mouseArea(), CRect(10, 0, 201, 100));
}

TEST_F(AnimationTest, TheTargetHearsOnlyChangesAndOneEnd)
{
    // The position is 0 for the whole 64 ms, so no tick reaches the target after the first one.
    // The end comes once, as done.
    frame->animator()->addAnimation(view, "x", new RecordingTarget("t", &journal),
                                    new InterpolationTimingFunction(64, 0.f, 0.f));
    clock.advance(200);
    EXPECT_EQ(journal, (Journal{"t start", "t tick 0", "t finished done"}));
}

TEST_F(AnimationTest, ExchangeFadesTheNewViewInAndRemovesTheOldOne)
{
    CViewContainer* const box = new CViewContainer(CRect(0, 0, 200, 200));
    frame->addView(box);
    int destroyed = 0;
    LoggingView* const oldView = new LoggingView("old", CRect(0, 0, 100, 100), &journal, &destroyed);
    box->addView(oldView);
    LoggingView* const newView = new LoggingView("new", CRect(0, 0, 100, 100), &journal, &destroyed);
    // The new view's alpha of 0.8 becomes its fade-in target; the view starts at 0.
    newView->setAlphaValue(0.8f);

    frame->animator()->addAnimation(box, "exchange", new ExchangeViewAnimation(oldView, newView, 0),
                                    new LinearTimingFunction(120));
    // The container took over the creator's reference of the new view.
    EXPECT_TRUE(box->isChild(newView));
    EXPECT_FLOAT_EQ(newView->alphaValue(), 0.f);

    toFirstTick();
    clock.advance(64);
    // At 64 of 120 ms the old view has faded to 1 - 64 / 120, while the new one has reached 0.8 x
    // 64 / 120.
    EXPECT_NEAR(oldView->alphaValue(), 1.f - 64.f / 120.f, 1e-5);
    EXPECT_NEAR(newView->alphaValue(), 0.8f * 64.f / 120.f, 1e-5);
    // At 128 ms the exchange is done: the old view is removed and destroyed, and the new one holds
    // its own alpha.
    clock.advance(64);
    EXPECT_FLOAT_EQ(newView->alphaValue(), 0.8f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(box->childCount(), 1);
    EXPECT_EQ(box->childAt(0), newView);
    // Removing the box destroys the new view too.
    frame->removeView(box, true);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(AnimationTest, SlideInStylesEndOnTheOldViewsEdges)
{
    struct Case
    {
        int32 style;
        CPoint halfway;   // top-left at position 0.48
        CRect end;
    };
    // The old view lies at (100, 100)-(200, 150); the new one is 40 x 20 at the origin.
    const Case cases[] = {
        {ExchangeViewAnimation::kPushInFromLeft, CPoint(100 - 0.52 * 40, 0), CRect(100, 0, 140, 20)},
        {ExchangeViewAnimation::kPushInFromRight, CPoint(200 - 0.48 * 40, 0), CRect(160, 0, 200, 20)},
        {ExchangeViewAnimation::kPushInFromTop, CPoint(0, 100 - 0.52 * 20), CRect(0, 100, 40, 120)},
        {ExchangeViewAnimation::kPushInFromBottom, CPoint(0, 150 - 0.48 * 20), CRect(0, 130, 40, 150)},
    };
    // Each push starts the new view just outside the old view's edge on its side and ends flush
    // inside that edge. Halfway values lie 0.48 along that path; from the left, for example, 60 +
    // 0.48 x 40 = 100 - 0.52 x 40 = 79.2.
    for (const Case& c : cases) {
        CViewContainer* const box = new CViewContainer(CRect(0, 0, 300, 300));
        frame->addView(box);
        CView* const oldView = new CView(CRect(100, 100, 200, 150));
        box->addView(oldView);
        CView* const newView = new CView(CRect(0, 0, 40, 20));
        frame->animator()->addAnimation(box, "exchange", new ExchangeViewAnimation(oldView, newView, c.style),
                                        new LinearTimingFunction(100));
        toFirstTick();
        // Push styles leave the new view opaque from the first tick.
        EXPECT_FLOAT_EQ(newView->alphaValue(), 1.f) << c.style;
        clock.advance(48);
        const CRect at = newView->viewSize();
        EXPECT_NEAR(at.left, c.halfway.x, 1e-4) << c.style;
        EXPECT_NEAR(at.top, c.halfway.y, 1e-4) << c.style;
        EXPECT_NEAR(at.getWidth(), 40, 1e-9);
        EXPECT_NEAR(at.getHeight(), 20, 1e-9);
        // The old view does not move during the push.
        EXPECT_EQ(oldView->viewSize(), CRect(100, 100, 200, 150));
        clock.advance(64);
        EXPECT_EQ(newView->viewSize(), c.end) << c.style;
        // At the end the old view is gone from the box.
        EXPECT_EQ(box->childCount(), 1) << c.style;
        frame->removeView(box, true);
    }
}

// ---------------------------------------------------------------------------
// Cancelling, replacing, removing
// ---------------------------------------------------------------------------
TEST_F(AnimationTest, ANewAnimationOfTheSameNameReplacesTheRunningOne)
{
    Animator* const animator = frame->animator();
    animator->addAnimation(view, "AlphaValueAnimation", new AlphaValueAnimation(0.f), new LinearTimingFunction(160));
    toFirstTick();
    clock.advance(80);
    ASSERT_FLOAT_EQ(view->alphaValue(), 0.5f);

    // Cancelled without force: the alpha stays where it was, and the new one starts from there.
    animator->addAnimation(view, "AlphaValueAnimation", new AlphaValueAnimation(1.f), new LinearTimingFunction(160));
    EXPECT_FLOAT_EQ(view->alphaValue(), 0.5f);
    // The old animation is gone and only the new one counts.
    EXPECT_EQ(animator->animationCount(), 1u);
    // The replacement waits one timer interval for its first tick. Then 80 of 160 ms moves 0.5
    // halfway to 1, giving 0.75.
    clock.advance(16 + 80);
    EXPECT_FLOAT_EQ(view->alphaValue(), 0.75f);
    clock.advance(160);
    EXPECT_FLOAT_EQ(view->alphaValue(), 1.f);
}

TEST_F(AnimationTest, CancellingHonoursTheForceFlag)
{
    struct Case
    {
        bool force;
        CRect expected;
    };
    // Without force a removal leaves the view where the last tick put it: 150, halfway from 100 to
    // 200. With force it jumps to the end, 200.
    const Case cases[] = {{false, CRect(0, 0, 150, 100)}, {true, CRect(0, 0, 200, 100)}};
    for (const Case& c : cases) {
        // The size is reset for each case, because the first case leaves the view changed.
        view->setViewSize(CRect(0, 0, 100, 100));
        frame->animator()->addAnimation(view, "size", new ViewSizeAnimation(CRect(0, 0, 200, 100), c.force),
                                        new LinearTimingFunction(160));
        toFirstTick();
        clock.advance(80);
        frame->animator()->removeAnimation(view, "size");
        EXPECT_EQ(view->viewSize(), c.expected) << c.force;
        frame->animator()->removeAnimation(view, "size");   // nothing left: nothing happens
    }
}

TEST_F(AnimationTest, ACancelledExchangeStillEndsInItsFinalState)
{
    CViewContainer* const box = new CViewContainer(CRect(0, 0, 200, 200));
    frame->addView(box);
    CView* const oldView = new CView(CRect(0, 0, 100, 100));
    box->addView(oldView);
    CView* const newView = new CView(CRect(0, 0, 100, 100));
    frame->animator()->addAnimation(box, "exchange", new ExchangeViewAnimation(oldView, newView, 0),
                                    new LinearTimingFunction(120));
    toFirstTick();
    // Cancelled right after its first tick, the exchange still swaps the views completely: the old
    // one is removed and the new one is alone and opaque.
    frame->animator()->removeAnimation(box, "exchange");
    EXPECT_EQ(box->childCount(), 1);
    EXPECT_EQ(box->childAt(0), newView);
    EXPECT_FLOAT_EQ(newView->alphaValue(), 1.f);
}

TEST_F(AnimationTest, AViewRemovedMidAnimationCancelsItAndIsFreed)
{
    int destroyed = 0;
    LoggingView* const moving = new LoggingView("m", CRect(0, 0, 10, 10), &journal, &destroyed);
    frame->addView(moving);
    FinishListener* const listener = new FinishListener();
    frame->animator()->addAnimation(moving, "fade", new RecordingTarget("t", &journal), new LinearTimingFunction(160),
                                    listener);
    toFirstTick();
    journal.clear();

    // Removing the view cancels its animation: the target hears a cancelled finish, the listener
    // gets the name, and no animation remains.
    frame->removeView(moving, true);
    EXPECT_EQ(journal, (Journal{"t finished cancelled"}));
    EXPECT_EQ(destroyed, 1);   // the record let go of it as well
    EXPECT_EQ(listener->names, (std::vector<std::string>{"fade"}));
    EXPECT_EQ(frame->animator()->animationCount(), 0u);
    // Later ticks find nothing to call.
    clock.advance(200);
    EXPECT_EQ(journal, (Journal{"t finished cancelled"}));
    listener->release();
}

TEST_F(AnimationTest, ChangesMadeFromInsideATickDoNotDisturbThePass)
{
    LoggingView* const other = addLogging(frame, "o", CRect(0, 0, 10, 10));
    Animator* const animator = frame->animator();
    RecordingTarget* const first = new RecordingTarget("a", &journal);
    animator->addAnimation(view, "a", first, new LinearTimingFunction(160));
    animator->addAnimation(other, "b", new RecordingTarget("b", &journal), new LinearTimingFunction(160));
    // On its first tick "a" cancels "b" (later in the list) and starts "c".
    bool once = true;
    first->onTick = [&] {
        if (!once)
            return;
        once = false;
        animator->removeAnimation(other, "b");
        animator->addAnimation(other, "c", new RecordingTarget("c", &journal), new LinearTimingFunction(160));
    };
    toFirstTick();
    // b is cancelled before its turn in the same pass, so it never starts. c, added mid-pass,
    // starts and ticks within that pass.
    EXPECT_EQ(journal, (Journal{"a start", "a tick 0", "b finished cancelled", "c start", "c tick 0"}));
    journal.clear();
    clock.advance(16);
    // At the next tick, 16 of 160 ms, both a and c are at 0.1.
    EXPECT_EQ(journal, (Journal{"a tick 0.1", "c tick 0.1"}));
}

TEST_F(AnimationTest, AnAnimatorDestroyedDuringTheTimersPassIsSkipped)
{
    // The frame's animator registers first, so it ticks first and destroys the second one.
    Animator* doomed = new Animator();
    RecordingTarget* const killer = new RecordingTarget("k", &journal);
    killer->onTick = [&doomed] {
        if (doomed) {
            doomed->release();
            doomed = nullptr;
        }
    };
    frame->animator()->addAnimation(view, "killer", killer, new LinearTimingFunction(64));
    int destroyedTargets = 0;
    doomed->addAnimation(view, "victim", new RecordingTarget("v", &journal, &destroyedTargets),
                         new LinearTimingFunction(64));

    toFirstTick();
    // The victim's target is destroyed with its animator without ever starting.
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(destroyedTargets, 1);
    EXPECT_EQ(journal, (Journal{"k start", "k tick 0"}));
    clock.advance(100);
    // Once the killer's 64 ms are over, the timer is gone.
    EXPECT_EQ(Timer::instance(), nullptr);
}

TEST_F(AnimationTest, ATargetThatClosesTheFrameDuringATickEndsEverythingCleanly)
{
    RecordingTarget* const closer = new RecordingTarget("closer", &journal);
    CFrame* owner = frame;
    closer->onTick = [&owner] {
        if (owner) {
            CFrame* const closing = owner;
            // owner is cleared before the close, so that a later tick would not close the frame
            // again.
            owner = nullptr;
            closing->close();
        }
    };
    frame->animator()->addAnimation(view, "close", closer, new LinearTimingFunction(100));
    frame->animator()->addAnimation(view, "other", new RecordingTarget("other", &journal),
                                    new LinearTimingFunction(100));
    // The fixture no longer refers to the frame, which the hook closes.
    frame = nullptr;
    toFirstTick();
    // The second animation was cancelled by the close before its turn: one end, no tick.
    EXPECT_EQ(journal, (Journal{"closer start", "closer tick 0", "closer finished cancelled",
                                "other finished cancelled"}));
    // The close leaves no animation, so the shared timer is gone.
    EXPECT_EQ(Timer::instance(), nullptr);
    clock.advance(200);
}

TEST_F(AnimationTest, TheSharedTimerComesBackForTheNextAnimation)
{
    frame->animator()->addAnimation(view, "a", new AlphaValueAnimation(0.f), new LinearTimingFunction(16));
    // The 16 ms fade finishes well within 100 ms and takes the timer with it.
    clock.advance(100);
    ASSERT_EQ(Timer::instance(), nullptr);
    // A new animation brings a new timer.
    frame->animator()->addAnimation(view, "a", new AlphaValueAnimation(1.f), new LinearTimingFunction(16));
    EXPECT_NE(Timer::instance(), nullptr);
    clock.advance(100);
    EXPECT_FLOAT_EQ(view->alphaValue(), 1.f);
    EXPECT_EQ(Timer::instance(), nullptr);
}

TEST_F(AnimationTest, ClosingTheFrameEndsItsAnimations)
{
    FinishListener* const listener = new FinishListener();
    frame->animator()->addAnimation(view, "fade", new AlphaValueAnimation(0.f), new LinearTimingFunction(1000),
                                    listener);
    toFirstTick();
    // Closing finishes the running fade, which reaches the listener, and removes the timer.
    frame->close();
    frame = nullptr;
    EXPECT_EQ(listener->names, (std::vector<std::string>{"fade"}));
    EXPECT_EQ(Timer::instance(), nullptr);
    listener->release();
}

// The frame's own fade, with the frame kept alive past its close by another
// holder: the shared timer must still end, since the code it calls may be
// unloaded right after the close.
TEST_F(AnimationTest, ClosingTheFrameEndsItsOwnAnimationWhileItIsStillHeld)
{
    // The frame animates itself.
    frame->animator()->addAnimation(frame, "fade", new AlphaValueAnimation(0.f), new LinearTimingFunction(1000));
    toFirstTick();
    CFrame* const held = frame;
    // The extra reference keeps the frame alive past the close, yet the timer is gone at once.
    held->retain();
    frame->close();
    frame = nullptr;
    EXPECT_EQ(Timer::instance(), nullptr);
    held->release();
}

} // namespace
} // namespace LatticeTest
