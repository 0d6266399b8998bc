// Start-up of the Foundation classes, in dependency order.
#include "foundation/FoundationInternal.h"

namespace axo::standin::objc {

FoundationClasses foundation{};

void bootFoundation() {
  registerNSObject();
  registerStrings();
  registerCollections();
  registerNotifications();
}

}  // namespace axo::standin::objc
