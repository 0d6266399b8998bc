// Keys in the view tree: NSView's key-equivalent default.
#include "appkit/AppKitInternal.h"

namespace axo::standin::objc {

namespace {

// Down the tree, front to back as AppKit asks, until one takes it.
BOOL performKeyEquivalent(id self, SEL cmd, id event) {
  const std::vector<id> children = objectsOf(send<id>(self, sel("subviews")));
  for (id child : children) {
    if (send<BOOL>(child, cmd, event)) return YES;
  }
  return NO;
}

}  // namespace

void registerKeys() {
  class_addMethod(appkit.view, sel("performKeyEquivalent:"), imp(&performKeyEquivalent), "c@:@");
}

}  // namespace axo::standin::objc
