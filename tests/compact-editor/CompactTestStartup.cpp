// The test bundle's one start-up unit: the compact toolkit's load steps in
// their order, each registering its teardown, so unload runs them backwards.
#include "lattice-compact/CompactStartup.h"

namespace {

struct BundleStartup
{
    BundleStartup()
    {
        Lattice::startWideStringCache();
        Lattice::startStandardFonts();
        Lattice::startCocoaClasses();
    }
};

const BundleStartup startup;

} // namespace
