// Start-up of the AppKit classes.
#include "objc/RuntimeInternal.h"

namespace axo::standin::objc {

void bootAppKit() {}

}  // namespace axo::standin::objc
