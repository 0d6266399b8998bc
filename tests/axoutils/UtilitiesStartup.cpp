// The library's tests start it as a bundle's start-up unit would.
#include "common/axoutils/AxoFileSystem.h"

namespace {

const bool started = (startAxoUtilities(), true);

} // namespace
