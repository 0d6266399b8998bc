// A real CFrame in a host window of the headless display, opened through the
// installed Mac platform, for the controls that edit in a native field or
// pop up a native menu. A test compares the stand-in's live instances with
// those at its start once its own autorelease pool has drained.
#pragma once

#include "CocoaFixture.h"

#include "lattice/core/CFrame.h"
#include "tests/lattice-controls/ControlTestSupport.h"

#include <optional>

namespace LatticeTest {

namespace sa = axo::standin;

class NativeControlFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sa::HostWindowOptions options;
        options.size = CGSizeMake(320, 160);
        options.flippedContent = true;
        host = standin.hostView(options);
        window = send<id>(host, sel("window"));
        frame = new CFrame(CRect(0, 0, 320, 160), host, nullptr);
        ASSERT_NE(frame->platformFrame(), nullptr);
        frame->setBackgroundColor(CColor(38, 42, 50));
        frameView = static_cast<id>(frame->platformFrame()->platformView());
        liveAtStart = sa::liveInstanceCountTotal();
        pool.emplace();
    }

    void TearDown() override
    {
        pool.reset();
        frame->close();
        EXPECT_EQ(runtimeInstanceCount(kTextFieldSlot), 0);
        EXPECT_EQ(runtimeInstanceCount(kMenuSlot), 0);
    }

    // Every native object made since the start is gone again.
    void expectLiveInstancesBack(const char* after)
    {
        pool.reset();
        EXPECT_EQ(sa::liveInstanceCountTotal(), liveAtStart) << "after " << after;
        pool.emplace();
    }

    void show()
    {
        frame->idle();
        sa::displayWindow(window);
    }

    AxoTest::StandinScope standin;
    MacPlatformScope macPlatform{true};
    Journal journal;
    JournalListener listener{journal};
    id host = nil;
    id window = nil;
    id frameView = nil;
    CFrame* frame = nullptr;
    long liveAtStart = 0;
    std::optional<sa::AutoreleasePoolScope> pool;
};

} // namespace LatticeTest
