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

#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace AxoTest {

class StandinScope : public ManualClock
{
public:
    static constexpr uint64_t kFixedReading = 1000ull * 1000000000ull; // 1000 s: tick count 60000

    explicit StandinScope(uint64_t clockNanoseconds = kFixedReading);
    ~StandinScope();

    // The pending watchdog records become failures now.
    void failOnWatchdogRecords();

    // A host window of the headless display (key and in front unless the
    // options say otherwise), released when the scope ends, before the
    // check for instances that outlived it. Its content view is the parent
    // an editor or a frame view opens into.
    id hostWindow(const axo::standin::HostWindowOptions& options = {});
    id hostView(const axo::standin::HostWindowOptions& options = {});

private:
    std::vector<id> windows;
    std::unique_ptr<axo::standin::AutoreleasePoolScope> pool;
    long liveAtStart;
};

// The red, green and blue of one pixel of a window, from its top left.
std::vector<int> windowPixelRGB(id window, int x, int y);

} // namespace AxoTest
