// Start-up of the Foundation classes.
#include "objc/RuntimeInternal.h"

namespace axo::standin::objc {

void bootFoundation() {}

}  // namespace axo::standin::objc

namespace axo::standin::objc {

Class plainCFTypeClass() { return Nil; }

}  // namespace axo::standin::objc
