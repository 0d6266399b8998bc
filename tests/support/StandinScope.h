// A test's stand-in world, for the life of the object: the virtual clock at a
// fixed reading, the input state at its defaults. At its end every watchdog
// record still pending becomes a test failure (a test that expects the
// watchdog takes its records itself with axo::standin::takeWatchdogRecords)
// and the input state is reset.
#pragma once

#include "tests/support/ManualClock.h"

#include <cstdint>

namespace AxoTest {

class StandinScope : public ManualClock
{
public:
    static constexpr uint64_t kFixedReading = 1000ull * 1000000000ull; // 1000 s: tick count 60000

    explicit StandinScope(uint64_t clockNanoseconds = kFixedReading);
    ~StandinScope();

    // The pending watchdog records become failures now.
    void failOnWatchdogRecords();
};

} // namespace AxoTest
