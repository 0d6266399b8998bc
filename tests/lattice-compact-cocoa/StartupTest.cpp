// The start-up steps as a bundle's one start-up unit runs them, in a child
// process that then exits: each step registers its teardown right after it
// runs, so exit undoes them in reverse. Probes registered between the steps
// report what is still alive when their turn comes.
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CompactStartup.h"
#include "lattice-compact/WideStringCache.h"
#include "lattice-compact/cocoa/CocoaClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace Lattice;

const char kProbeText[] = "probe";
const uint16_t* probeCopy = nullptr;

// Runs after the classes are gone and before the fonts go.
void afterClasses()
{
    std::fprintf(stderr, "classes %s, fonts %s; ", gNSViewClass ? "alive" : "gone", kSystemFont ? "alive" : "gone");
}

// Runs after the fonts are gone and before the cache goes.
void afterFonts()
{
    const uint16_t* again = toWideStringCached(getWideStringCache(), kProbeText);
    std::fprintf(stderr, "symbol font %s, system font %s, cache %s\n", kSymbolFont ? "alive" : "gone",
                 kSystemFont ? "alive" : "gone", again == probeCopy && again[0] == 'p' ? "alive" : "gone");
}

void startLikeABundle()
{
    startWideStringCache();
    probeCopy = toWideStringCached(getWideStringCache(), kProbeText);
    std::atexit(afterFonts);
    startStandardFonts();
    std::atexit(afterClasses);
    startCocoaClasses();
    if (!gNSViewClass || !kSystemFont || !kSymbolFont)
        std::_Exit(3);
    std::exit(0);
}

TEST(CompactStartup, UnloadUndoesTheStepsInReverse)
{
    EXPECT_EXIT(startLikeABundle(), ::testing::ExitedWithCode(0),
                "classes gone, fonts alive; symbol font gone, system font gone, cache alive");
}

} // namespace
