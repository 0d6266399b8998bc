// RQ-7's one start-up unit: the toolkit's and the utility library's load
// steps in their fixed order, each registering its teardown as it runs, so
// unload undoes them in reverse and leaves the wide-string cache for last.
#include "common/axoutils/AxoFileSystem.h"
#include "lattice-compact/CompactStartup.h"

namespace {

struct BundleStartup
{
    BundleStartup()
    {
        Lattice::startWideStringCache();
        Lattice::startStandardFonts();
        startAxoUtilities();
        Lattice::startCocoaClasses();
    }
};

const BundleStartup startup;

} // namespace
