#include "lattice-compact/cocoa/CLatticeTimer.h"
#include "tests/support/StandinScope.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lattice;

namespace {

// Counts the ticks it is told of, in clock milliseconds since the start.
struct TickListener : CBaseObject
{
    AxoTest::StandinScope* scope = nullptr;
    CBaseObject* expectedSender = nullptr;
    std::vector<uint64_t> ticksMs;
    int otherMessages = 0;
    CLatticeTimer* releaseInside = nullptr;

    int64_t notify(CBaseObject* sender, const char* message) override
    {
        if (message != kMsgTimerFired || sender != expectedSender) {
            ++otherMessages;
            return 0;
        }
        ticksMs.push_back((scope->nowNanoseconds() - AxoTest::StandinScope::kFixedReading) / 1000000);
        if (CLatticeTimer* const timer = releaseInside) {
            releaseInside = nullptr;
            timer->release();
        }
        return 1;
    }
};

TEST(CompactTimer, TicksEveryIntervalFromOneIntervalAfterTheStart)
{
    AxoTest::StandinScope scope;
    TickListener listener;
    listener.scope = &scope;
    auto* timer = new CLatticeTimer(&listener, 10);
    listener.expectedSender = timer;

    EXPECT_FALSE(timer->isRunning());
    EXPECT_TRUE(timer->start());
    EXPECT_TRUE(timer->start());  // a second start keeps the one run-loop timer
    EXPECT_EQ(scope.scheduledTimers(), 1u);
    scope.advance(35);
    EXPECT_EQ(listener.ticksMs, (std::vector<uint64_t>{10, 20, 30}));

    // The same fire time changes nothing: the phase holds.
    EXPECT_FALSE(timer->setFireTime(10));
    scope.advance(5);
    EXPECT_EQ(listener.ticksMs.back(), 40u);

    // A new fire time restarts a running timer from now.
    listener.ticksMs.clear();
    EXPECT_TRUE(timer->setFireTime(25));
    EXPECT_EQ(scope.scheduledTimers(), 1u);
    scope.advance(60);
    EXPECT_EQ(listener.ticksMs, (std::vector<uint64_t>{65, 90}));

    EXPECT_TRUE(timer->stop());
    EXPECT_FALSE(timer->stop());
    EXPECT_EQ(scope.scheduledTimers(), 0u);
    // A stopped timer takes a new time and stays stopped.
    EXPECT_TRUE(timer->setFireTime(5));
    EXPECT_FALSE(timer->isRunning());
    listener.ticksMs.clear();
    scope.advance(20);
    EXPECT_TRUE(listener.ticksMs.empty());
    EXPECT_EQ(listener.otherMessages, 0);

    // The last release stops it.
    timer->start();
    timer->release();
    EXPECT_EQ(scope.scheduledTimers(), 0u);
}

// The tooltip's last fade step releases the timer from inside its tick; the
// sanitizer run sees a tick that touches the timer afterwards.
TEST(CompactTimer, AListenerMayReleaseTheTimerInsideItsTick)
{
    AxoTest::StandinScope scope;
    TickListener listener;
    listener.scope = &scope;
    auto* timer = new CLatticeTimer(&listener, 10);
    listener.expectedSender = timer;
    listener.releaseInside = timer;
    timer->start();
    scope.advance(50);
    EXPECT_EQ(listener.ticksMs, (std::vector<uint64_t>{10}));
    EXPECT_EQ(scope.scheduledTimers(), 0u);

    // Without a listener the ticks come and go.
    auto* silent = new CLatticeTimer(nullptr, 10);
    silent->start();
    EXPECT_EQ(scope.advance(30), 3);
    silent->release();
}

} // namespace
