#include "tests/support/ManualClock.h"

#include <AxoStandin/RunLoop.h>

namespace AxoTest {

int ManualClock::advance(double milliseconds)
{
    return axo::standin::advance(milliseconds);
}

uint64_t ManualClock::nowNanoseconds() const
{
    return axo::standin::clockNanoseconds();
}

size_t ManualClock::scheduledTimers() const
{
    return axo::standin::scheduledTimerCount();
}

} // namespace AxoTest
