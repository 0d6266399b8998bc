/*
 * Exercises CLatticeTimer and the shared IdleViewUpdater against a ManualClock, which fires
 * scheduled timers only when a test advances it. The clock also reports how many timers are
 * scheduled. A started timer notifies its listener with kMsgTimerFired once per interval, and
 * TickListener records each notification. Idle views register with one updater, which exists only
 * while at least one view is registered and idles them every 33 ms. Later tests cover views
 * joining, leaving or being destroyed during a cycle, and TearDown checks that no updater is left
 * behind.
 */
#include "lattice/core/CLatticeTimer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TestViews.h"

#include <gtest/gtest.h>

using namespace Lattice;
using LatticeTest::IdleView;
using LatticeTest::ManualClock;
using LatticeTest::RecordingParentView;

namespace {

struct TickListener : CBaseObject
{
    // Sender and message of each notification, in arrival order.
    std::vector<std::pair<CBaseObject*, IdStringPtr>> ticks;
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        ticks.emplace_back(sender, message);
        return kMessageNotified;
    }
};

struct Timers : ::testing::Test
{
    ManualClock clock;
    RecordingParentView parent;

    // The updater is one shared instance, so an updater left behind would carry over into the next
    // test.
    void TearDown() override { EXPECT_EQ(IdleViewUpdater::instance(), nullptr) << "an idle updater outlived its test"; }
};

} // namespace

TEST_F(Timers, FiresTimerFiredToItsListenerEveryInterval)
{
    TickListener listener;
    // With a 30 ms interval, ticks after start are due at 30, 60, 90 and 120. That is why 29 ms
    // gives none and 120 ms in total gives four.
    CLatticeTimer* const timer = new CLatticeTimer(&listener, 30);
    EXPECT_FALSE(timer->isRunning());
    clock.advance(100);
    EXPECT_TRUE(listener.ticks.empty());   // not started

    ASSERT_TRUE(timer->start());
    clock.advance(29);
    EXPECT_TRUE(listener.ticks.empty());   // the first tick comes after one interval
    clock.advance(1);
    ASSERT_EQ(listener.ticks.size(), 1u);
    EXPECT_EQ(listener.ticks[0].first, timer);
    EXPECT_EQ(listener.ticks[0].second, kMsgTimerFired);
    clock.advance(90);
    EXPECT_EQ(listener.ticks.size(), 4u);

    timer->release();   // releasing stops it
    EXPECT_EQ(clock.scheduledTimers(), 0u);
    clock.advance(100);
    EXPECT_EQ(listener.ticks.size(), 4u);
}

TEST_F(Timers, StartAndStopAreIdempotent)
{
    TickListener listener;
    CLatticeTimer timer(&listener, 10);
    // stop on a timer that never started reports false. A second start still reports true but
    // leaves exactly one scheduled timer.
    EXPECT_FALSE(timer.stop());
    EXPECT_TRUE(timer.start());
    EXPECT_TRUE(timer.start());
    EXPECT_EQ(clock.scheduledTimers(), 1u);
    EXPECT_TRUE(timer.stop());
    EXPECT_FALSE(timer.stop());
    EXPECT_EQ(clock.scheduledTimers(), 0u);
    EXPECT_TRUE(timer.matchesClassName("CLatticeTimer"));
    EXPECT_TRUE(timer.matchesClassName("CBaseObject"));
    EXPECT_FALSE(timer.matchesClassName("CView"));
    // clone yields nothing, and the timer answers notifications sent to it with kMessageUnknown.
    EXPECT_EQ(timer.clone(), nullptr);
    EXPECT_EQ(timer.notify(nullptr, kMsgTimerFired), kMessageUnknown);
}

TEST_F(Timers, SetFireTime)
{
    TickListener listener;
    CLatticeTimer timer(&listener, 10);
    EXPECT_TRUE(timer.setFireTime(20));   // stopped: stored, not started
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.getFireTime(), 20);

    ASSERT_TRUE(timer.start());
    clock.advance(15);
    // Set at 15 ms to the value it already has, the call returns false and the first tick still
    // comes at 20.
    EXPECT_FALSE(timer.setFireTime(20));  // the current value: the running timer is untouched
    clock.advance(5);
    EXPECT_EQ(listener.ticks.size(), 1u);

    // The new interval counts from the moment it is set, 20 ms in, so the next tick is due at 70.
    EXPECT_TRUE(timer.setFireTime(50));   // running: restarted at the new interval
    EXPECT_TRUE(timer.isRunning());
    clock.advance(49);
    EXPECT_EQ(listener.ticks.size(), 1u);
    clock.advance(1);
    EXPECT_EQ(listener.ticks.size(), 2u);
}

TEST_F(Timers, TimerWithoutListenerFiresHarmlessly)
{
    CLatticeTimer timer(nullptr, 5);
    ASSERT_TRUE(timer.start());
    // advance returns the number of fires it caused: 5, 10, 15 and 20 ms give 4, with no listener
    // to notify.
    EXPECT_EQ(clock.advance(20), 4);
}

TEST_F(Timers, IdleViewsShareOneUpdaterWhileAnyIsRegistered)
{
    IdleView first, second;
    first.setWantsIdle(true);   // detached: only the flag
    EXPECT_EQ(IdleViewUpdater::instance(), nullptr);
    // Attaching a view whose flag is already set is what registers it and creates the updater.
    first.attached(&parent);
    IdleViewUpdater* const updater = IdleViewUpdater::instance();
    ASSERT_NE(updater, nullptr);
    second.attached(&parent);
    second.setWantsIdle(true);
    EXPECT_EQ(IdleViewUpdater::instance(), updater);
    EXPECT_EQ(clock.scheduledTimers(), 1u);

    clock.advance(33);   // 1000 / 30 = 33 ms, not 33.3
    EXPECT_EQ(first.idleCount, 1);
    EXPECT_EQ(second.idleCount, 1);
    // Two more 33 ms periods reach 99 ms, so the count rises to 3.
    clock.advance(66);
    EXPECT_EQ(first.idleCount, 3);

    // Removing one view keeps the updater alive while the other view stays registered.
    first.removed(&parent);
    EXPECT_EQ(IdleViewUpdater::instance(), updater);
    second.setWantsIdle(false);
    EXPECT_EQ(IdleViewUpdater::instance(), nullptr);
    EXPECT_EQ(clock.scheduledTimers(), 0u);
    clock.advance(100);
    EXPECT_EQ(second.idleCount, 3);

    second.setWantsIdle(true);   // attached: a new updater
    EXPECT_NE(IdleViewUpdater::instance(), nullptr);
    second.removed(&parent);
}

TEST_F(Timers, ViewAddedTwiceIsCalledTwice)
{
    IdleView view;
    view.attached(&parent);
    view.setWantsIdle(true);
    // Adding an already registered view makes a second entry rather than being ignored, so each
    // cycle idles the view twice.
    IdleViewUpdater::addView(&view);
    clock.advance(33);
    EXPECT_EQ(view.idleCount, 2);
    view.removed(&parent);   // removes both entries
    EXPECT_EQ(IdleViewUpdater::instance(), nullptr);
}

TEST_F(Timers, ViewLeavingDuringItsOwnIdleKeepsTheCycleAlive)
{
    IdleView leaving, staying;
    for (IdleView* v : {&leaving, &staying}) {
        v->attached(&parent);
        v->setWantsIdle(true);
    }
    // Unregistering from inside its own idle takes effect for the next cycle; the other view is
    // still idled in the current one.
    leaving.onIdleAction = [](IdleView* self) { self->setWantsIdle(false); };
    clock.advance(33);
    EXPECT_EQ(leaving.idleCount, 1);
    EXPECT_EQ(staying.idleCount, 1);
    clock.advance(33);
    EXPECT_EQ(leaving.idleCount, 1);
    EXPECT_EQ(staying.idleCount, 2);

    // The last one leaving from inside its idle: the updater goes after the cycle.
    staying.onIdleAction = [](IdleView* self) { self->setWantsIdle(false); };
    clock.advance(33);
    EXPECT_EQ(IdleViewUpdater::instance(), nullptr);
    EXPECT_EQ(clock.scheduledTimers(), 0u);
    leaving.removed(&parent);
    staying.removed(&parent);
}

TEST_F(Timers, ViewDestroyedByAnotherDuringTheCycleIsSkipped)
{
    IdleView* const destroyer = new IdleView();
    IdleView* const victim = new IdleView();
    IdleView* const last = new IdleView();
    for (IdleView* v : {destroyer, victim, last}) {
        v->attached(&parent);
        v->setWantsIdle(true);
    }
    // The victim is removed and freed while the cycle is running, so the updater must skip its
    // entry instead of calling it.
    destroyer->onIdleAction = [victim](IdleView*) {
        victim->removed(nullptr);
        victim->release();
    };
    clock.advance(33);
    EXPECT_EQ(destroyer->idleCount, 1);
    EXPECT_EQ(last->idleCount, 1);
    ASSERT_NE(IdleViewUpdater::instance(), nullptr);
    EXPECT_EQ(IdleViewUpdater::instance()->views().size(), 2u);   // the gap is closed after the cycle

    destroyer->onIdleAction = nullptr;
    clock.advance(33);
    EXPECT_EQ(destroyer->idleCount, 2);
    EXPECT_EQ(last->idleCount, 2);
    for (IdleView* v : {destroyer, last}) {
        v->removed(&parent);
        v->release();
    }
}

TEST_F(Timers, ViewReleasedWhileRegisteredLeavesTheUpdater)
{
    IdleView* const view = new IdleView();
    view->attached(&parent);
    view->setWantsIdle(true);
    // Destroying a still-registered view takes it out of the updater, which then goes away. The
    // later advance checks that nothing calls the freed view.
    view->release();
    EXPECT_EQ(IdleViewUpdater::instance(), nullptr);
    clock.advance(100);
}

TEST_F(Timers, ViewRegisteredDuringTheCycleStartsWithTheNextOne)
{
    IdleView first;
    IdleView newcomer;
    newcomer.attached(&parent);
    first.attached(&parent);
    first.setWantsIdle(true);
    // newcomer is attached but not idle until first's idle registers it mid-cycle. first then
    // clears its own action so this happens only once.
    first.onIdleAction = [&newcomer](IdleView* self) {
        newcomer.setWantsIdle(true);
        self->onIdleAction = nullptr;
    };
    clock.advance(33);
    EXPECT_EQ(newcomer.idleCount, 0);
    clock.advance(33);
    EXPECT_EQ(newcomer.idleCount, 1);
    first.removed(&parent);
    newcomer.removed(&parent);
}
