#include "tests/support/StandinScope.h"

#include <AxoStandin/Input.h>

#include <gtest/gtest.h>

namespace AxoTest {

StandinScope::StandinScope(uint64_t clockNanoseconds)
{
    axo::standin::resetInput();
    axo::standin::setVirtualClockNanoseconds(clockNanoseconds);
}

StandinScope::~StandinScope()
{
    failOnWatchdogRecords();
    axo::standin::resetInput();
}

void StandinScope::failOnWatchdogRecords()
{
    for (const axo::standin::WatchdogRecord& record : axo::standin::takeWatchdogRecords())
        ADD_FAILURE() << "input watchdog: " << record.message;
}

} // namespace AxoTest
