// Corvina's start-up: the toolkit's platform and view creators before any
// editor opens, and on unload the run-time classes the Mac layer built, so no
// class of the unloaded code stays registered in the host.
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/platform/mac/RuntimeClasses.h"
#include "lattice/uidescription/ViewCreators.h"

namespace {

struct BundleStartup
{
    BundleStartup()
    {
        Lattice::installMacPlatform();
        Lattice::registerViewCreators();
    }
    ~BundleStartup() { Lattice::disposeRuntimeClasses(); }
};

const BundleStartup startup;

} // namespace
