// NSTrackingArea and what the pointer's moves send through it.
#include "appkit/AppKitInternal.h"

namespace axo::standin {

void updateTrackingAreasForPointer(CGPoint, uint32_t, bool) {}
void resetTrackingStates() {}

}  // namespace axo::standin
