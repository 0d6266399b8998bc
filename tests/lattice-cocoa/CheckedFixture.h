// The stand-in's live objects against a mark, and a frame view whose work is
// checked to leave nothing behind once the frame and its pool are gone.
#pragma once

#include "CocoaFixture.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace LatticeTest {

class LiveObjectsMark
{
public:
    LiveObjectsMark() : total(axo::standin::liveInstanceCountTotal()) {}

    ::testing::AssertionResult backWhereTheyWere() const
    {
        const long now = axo::standin::liveInstanceCountTotal();
        if (now == total)
            return ::testing::AssertionSuccess();
        std::string live;
        for (const std::string& line : axo::standin::liveInstanceSummary())
            live += "\n  " + line;
        return ::testing::AssertionFailure() << now << " live objects instead of " << total << ":" << live;
    }

private:
    long total;
};

// A 200 x 100 frame view in a host window whose top left lies at (100, 100)
// on the first screen; the mark is taken once the host window exists.
class CheckedFrameFixture : public CocoaFixture
{
protected:
    void SetUp() override
    {
        host = standin.hostView(flippedHost());
        window = send<id>(host, sel("window"));
        mark.emplace();
        pool.emplace();
        frame = new NSViewFrame(&callback, CRect(0, 0, 200, 100), host);
        view = frame->nsView;
    }

    void TearDown() override
    {
        frame->release();
        frame = nullptr;
        checkNothingLeft();
        CocoaFixture::TearDown();
    }

    // The boards (process-wide) emptied and the pool drained first.
    void checkNothingLeft()
    {
        axo::standin::resetPasteboards();
        pool.reset();
        EXPECT_TRUE(mark->backWhereTheyWere());
    }

    std::optional<LiveObjectsMark> mark;
    std::optional<axo::standin::AutoreleasePoolScope> pool;
};

} // namespace LatticeTest
