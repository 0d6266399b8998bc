// A test's stand-in world, for the life of the object: the virtual clock at a
// fixed reading, the input state and the event queue at their defaults, an
// autorelease pool, no
// scripted menus or panels, empty pasteboards and no cursor set. At its end
// the pool drains and the pasteboards empty, then every
// watchdog record still pending becomes a test failure (a test that expects
// the watchdog takes its records itself with axo::standin::takeWatchdogRecords),
// and so do instances of the runtime's classes that outlived the scope and
// what the runtime reported meanwhile (a refused class disposal); the input
// and modal state are reset.
#pragma once

#include "tests/support/ManualClock.h"

#include <AxoStandin/ObjC.h>

#include <cstdint>
#include <memory>

namespace AxoTest {

class StandinScope : public ManualClock
{
public:
    static constexpr uint64_t kFixedReading = 1000ull * 1000000000ull; // 1000 s: tick count 60000

    explicit StandinScope(uint64_t clockNanoseconds = kFixedReading);
    ~StandinScope();

    // The pending watchdog records become failures now.
    void failOnWatchdogRecords();

private:
    std::unique_ptr<axo::standin::AutoreleasePoolScope> pool;
    long liveAtStart;
};

} // namespace AxoTest
