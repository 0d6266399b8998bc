// The stand-in's live objects against a mark: what a piece of work made
// and released is gone again afterwards.
#pragma once

#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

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

} // namespace LatticeTest
