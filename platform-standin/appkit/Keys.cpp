// Keys in the view tree: NSView's key-equivalent default, the key-view loop
// and the window's moves along it.
#include "appkit/AppKitInternal.h"

#include <unordered_map>
#include <unordered_set>

namespace axo::standin::objc {

namespace {

// Links are not retained, as on the platform; a view going away is taken
// out of every link, so none dangles.
std::unordered_map<id, id>& nextLinks() {
  static auto* links = new std::unordered_map<id, id>();
  return *links;
}
std::unordered_map<id, id>& previousLinks() {
  static auto* links = new std::unordered_map<id, id>();
  return *links;
}

id linked(const std::unordered_map<id, id>& links, id view) {
  auto it = links.find(view);
  return it == links.end() ? nil : it->second;
}

id nextKeyView(id self, SEL) { return linked(nextLinks(), self); }
id previousKeyView(id self, SEL) { return linked(previousLinks(), self); }

// The new next view's previous view becomes this one, as AppKit keeps them.
void setNextKeyView(id self, SEL, id next) {
  if (const id old = linked(nextLinks(), self); old != nil && linked(previousLinks(), old) == self) {
    previousLinks().erase(old);
  }
  if (next == nil) {
    nextLinks().erase(self);
    return;
  }
  nextLinks()[self] = next;
  previousLinks()[next] = self;
}

// Down the tree, front to back as AppKit asks, until one takes it.
BOOL performKeyEquivalent(id self, SEL cmd, id event) {
  const std::vector<id> children = objectsOf(send<id>(self, sel("subviews")));
  for (id child : children) {
    if (send<BOOL>(child, cmd, event)) return YES;
  }
  return NO;
}

bool shownIn(id view, id window) {
  if (viewWindow(view) != window) return false;
  for (id v = view; v != nil; v = send<id>(v, sel("superview"))) {
    if (send<BOOL>(v, sel("isHidden"))) return false;
  }
  return true;
}

// What AppKit answers for a view that does not say: one that takes the
// focus and shows.
BOOL canBecomeKeyView(id self, SEL) {
  return send<BOOL>(self, sel("acceptsFirstResponder")) && shownIn(self, viewWindow(self)) ? YES : NO;
}

// Along the loop from the view (not itself), the first that is shown in
// this window and answers YES to canBecomeKeyView gets the focus; a loop
// that comes round without one leaves the focus where it is.
void selectAlong(id window, id view, const char* step) {
  std::unordered_set<id> seen{view};
  for (id v = send<id>(view, sel(step)); v != nil && seen.insert(v).second; v = send<id>(v, sel(step))) {
    if (shownIn(v, window) && send<BOOL>(v, sel("canBecomeKeyView"))) {
      send<BOOL>(window, sel("makeFirstResponder:"), v);
      return;
    }
  }
}

void selectKeyViewFollowingView(id self, SEL, id view) {
  if (view != nil) selectAlong(self, view, "nextKeyView");
}

void selectKeyViewPrecedingView(id self, SEL, id view) {
  if (view != nil) selectAlong(self, view, "previousKeyView");
}

}  // namespace

void forgetKeyViewLinks(id view) {
  for (auto* links : {&nextLinks(), &previousLinks()}) {
    links->erase(view);
    for (auto it = links->begin(); it != links->end();) {
      it = it->second == view ? links->erase(it) : std::next(it);
    }
  }
}

void registerKeys() {
  class_addMethod(appkit.view, sel("performKeyEquivalent:"), imp(&performKeyEquivalent), "c@:@");
  class_addMethod(appkit.view, sel("nextKeyView"), imp(&nextKeyView), "@@:");
  class_addMethod(appkit.view, sel("previousKeyView"), imp(&previousKeyView), "@@:");
  class_addMethod(appkit.view, sel("setNextKeyView:"), imp(&setNextKeyView), "v@:@");
  class_addMethod(appkit.view, sel("canBecomeKeyView"), imp(&canBecomeKeyView), "c@:");
  class_addMethod(appkit.window, sel("selectKeyViewFollowingView:"), imp(&selectKeyViewFollowingView), "v@:@");
  class_addMethod(appkit.window, sel("selectKeyViewPrecedingView:"), imp(&selectKeyViewPrecedingView), "v@:@");
}

}  // namespace axo::standin::objc
