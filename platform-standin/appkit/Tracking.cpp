// NSTrackingArea and what the pointer's moves send through it: entries and
// exits as the pointer crosses an area (0x1), moves inside it (0x2), cursor
// updates on entry (0x4); an area in the visible rectangle (0x200) ignores
// its own rectangle and follows the view's visible part. While a button is
// held only an area enabled during drags (0x400) follows; the others catch
// up after the release.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>

#include <algorithm>

namespace axo::standin::objc {

namespace {

// Native state of one area. `inside` means something only while `known` is true; addTrackingArea
// and resetTrackingStates clear `known`, so the next settle decides `inside` again.
struct AreaState {
  NSRect rect{};
  NSUInteger options = 0;
  id owner = nil;     // not retained, as on the platform
  id userInfo = nil;  // retained
  id view = nil;      // the view it was added to, not retained
  bool known = false;  // whether `inside` has been settled
  bool inside = false;
};
using Area = NativeState<AreaState>;

// Set by registerTracking. addTrackingArea uses it for its kind check, and areaDealloc uses it for
// its super send.
Class areaClass = Nil;

// Every live area, for the reset (not retained).
std::vector<id>& liveAreas() {
  // Allocated once and never destroyed, so the list stays usable while static objects are torn
  // down.
  static auto* list = new std::vector<id>();
  return *list;
}

// Keeps the owner without retaining it and retains userInfo. `view` stays nil until
// addTrackingArea, so pointerInside reports false for an area that has not been added.
id initWithRect(id self, SEL, NSRect rect, NSUInteger options, id owner, id userInfo) {
  AreaState& a = Area::of(self);
  a.rect = rect;
  a.options = options;
  a.owner = owner;
  a.userInfo = send<id>(userInfo, sel("retain"));
  // Paired with the erase in areaDealloc, so the list holds exactly the areas that have not yet
  // been deallocated.
  liveAreas().push_back(self);
  return self;
}

NSRect areaRect(id self, SEL) { return Area::of(self).rect; }
NSUInteger areaOptions(id self, SEL) { return Area::of(self).options; }
id areaOwner(id self, SEL) { return Area::of(self).owner; }
id areaUserInfo(id self, SEL) { return Area::of(self).userInfo; }

void areaDealloc(id self, SEL cmd) {
  auto& list = liveAreas();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  send<void>(Area::of(self).userInfo, sel("release"));
  sendSuper<void>(areaClass, self, cmd);
}

}  // namespace

// Intersects the view's bounds with the bounds of every ancestor, all converted to base
// coordinates. A hidden view anywhere in the chain, including the view itself, gives CGRectNull.
// Example: view bounds at (0,0,200,100) in base and superview at (50,0,100,100) gives
// (50,0,100,100).
CGRect visibleRectInBase(id view) {
  CGRect visible = send<NSRect>(view, sel("convertRect:toView:"), send<NSRect>(view, sel("bounds")), nil);
  for (id v = view; v != nil; v = send<id>(v, sel("superview"))) {
    if (send<BOOL>(v, sel("isHidden"))) return CGRectNull;
    visible = CGRectIntersection(visible, send<NSRect>(v, sel("convertRect:toView:"), send<NSRect>(v, sel("bounds")), nil));
  }
  return visible;
}

namespace {

// With NSTrackingInVisibleRect the stored rect is ignored. Otherwise the rect is taken in the
// view's coordinates and converted to base before the point is tested.
bool pointerInside(id area, NSPoint base) {
  const AreaState& a = Area::of(area);
  if (a.view == nil) return false;
  const CGRect r = (a.options & NSTrackingInVisibleRect)
                       ? visibleRectInBase(a.view)
                       : send<NSRect>(a.view, sel("convertRect:toView:"), a.rect, nil);
  return !CGRectIsNull(r) && CGRectContainsPoint(r, base);
}

NSPoint pointerInBase(id window, CGPoint screen) {
  return send<NSPoint>(window, sel("convertScreenToBase:"), NSPoint(screen));
}

// Without assume-inside an area starts where the pointer really is.
void settle(id area, NSPoint base) {
  AreaState& a = Area::of(area);
  if (a.known) return;
  a.known = true;
  a.inside = (a.options & NSTrackingAssumeInside) ? true : pointerInside(area, base);
}

// Raises for nil or for any object that is not a tracking area. Adding an area again to its own
// view does nothing. An area in another view is removed there first, which releases that view's
// reference, and the retain below belongs to this view's list.
void addTrackingArea(id self, SEL cmd, id area) {
  if (area == nil || !isKindOf(area, areaClass)) raiseInvalidArgument(self, cmd, "not a tracking area");
  AreaState& a = Area::of(area);
  if (a.view == self) return;
  if (a.view != nil) send<void>(a.view, sel("removeTrackingArea:"), area);
  CFRetain(area);
  viewEventState(self).trackingAreas.push_back(area);
  a.view = self;
  // Settled at once if the view is already in a window; otherwise the next pointer pass settles
  // it.
  a.known = false;
  if (const id window = viewWindow(self); window != nil) settle(area, pointerInBase(window, inputState().pointer));
}

// An area that is not in this view's list is ignored. Clearing `view` makes sendToOwner skip the
// area for the rest of a pass already under way. The release balances the retain in
// addTrackingArea.
void removeTrackingArea(id self, SEL, id area) {
  auto& list = viewEventState(self).trackingAreas;
  auto it = std::find(list.begin(), list.end(), area);
  if (it == list.end()) return;
  list.erase(it);
  Area::of(area).view = nil;
  CFRelease(area);
}

// Returns a copy of the list, so adding or removing areas afterwards does not change the array.
id trackingAreas(id self, SEL) { return autorelease(newArray(viewEventState(self).trackingAreas)); }

// The default does nothing. moveSubtreeToWindow and setFrame send this to each view so subclasses
// can rebuild their areas.
void updateTrackingAreas(id, SEL) {}

// Depth first, so a view's areas come before its subviews' areas. A hidden view hides its whole
// subtree.
void collect(id view, std::vector<id>& areas) {
  if (send<BOOL>(view, sel("isHidden"))) return;
  for (id area : viewEventState(view).trackingAreas) areas.push_back(area);
  for (id child : objectsOf(send<id>(view, sel("subviews")))) collect(child, areas);
}

// Builds an event at the pointer's base location, stamped with the clock in seconds, and makes it
// the current event while the owner's handler runs.
void sendToOwner(id area, unsigned long type, const char* selector, id window, NSPoint base, uint32_t modifiers) {
  const id owner = Area::of(area).owner;
  // Removed by an earlier handler of this pass.
  if (owner == nil || Area::of(area).view == nil) return;
  EventFields f;
  f.type = type;
  f.locationInWindow = base;
  f.modifierFlags = cocoaModifierFlags(modifiers);
  f.window = window;
  // Example: 1,500,000,000 ns becomes 1.5 s.
  f.timestamp = double(clockNanoseconds()) / 1e9;
  const id event = send<id>(makeEvent(f), sel("autorelease"));
  CurrentEventScope current(event);
  send<void>(owner, sel(selector), event);
}

}  // namespace

// The list is swapped out before any release, so the view's list is already empty if a release
// runs more code. Clearing `view` makes a pass in progress skip these areas.
void releaseViewEventState(id view) {
  forgetKeyViewLinks(view);
  ViewEventState& state = viewEventState(view);
  std::vector<id> areas;
  areas.swap(state.trackingAreas);
  for (id area : areas) {
    Area::of(area).view = nil;
    CFRelease(area);
  }
  send<void>(state.draggedTypes, sel("release"));
  state.draggedTypes = nil;
}

// Adds methods to appkit.view, so it must run after registerViews has created that class.
void registerTracking() {
  areaClass = allocateClass("NSTrackingArea", foundation.object,
                            {{"initWithRect:options:owner:userInfo:", imp(&initWithRect)},
                             {"rect", imp(&areaRect)},
                             {"options", imp(&areaOptions)},
                             {"owner", imp(&areaOwner)},
                             {"userInfo", imp(&areaUserInfo)},
                             {"dealloc", imp(&areaDealloc)}});
  Area::add(areaClass);
  objc_registerClassPair(areaClass);
  class_addMethod(appkit.view, sel("addTrackingArea:"), imp(&addTrackingArea), "v@:@");
  class_addMethod(appkit.view, sel("removeTrackingArea:"), imp(&removeTrackingArea), "v@:@");
  class_addMethod(appkit.view, sel("trackingAreas"), imp(&trackingAreas), "@@:");
  class_addMethod(appkit.view, sel("updateTrackingAreas"), imp(&updateTrackingAreas), "v@:");
}

}  // namespace axo::standin::objc

namespace axo::standin {

using objc::Area;

// Works in phases: collect areas from every visible window, compare each with its stored state,
// then send all exits, then entries, then moves. Because of this order, an owner always hears an
// exit from one area before an entry into another.
void updateTrackingAreasForPointer(CGPoint screen, uint32_t modifiers, bool sendMoves, bool buttonHeld) {
  struct Crossing {
    id area;
    id window;
    NSPoint base;
  };
  // Retained for the pass: a handler may remove an area or its view.
  std::vector<Crossing> all;
  for (id window : objc::windowsInOrder()) {
    if (!objc::send<BOOL>(window, objc::sel("isVisible"))) continue;
    const id content = objc::send<id>(window, objc::sel("contentView"));
    if (content == nil) continue;
    std::vector<id> areas;
    objc::collect(content, areas);
    const NSPoint base = objc::pointerInBase(window, screen);
    for (id area : areas) {
      // A skipped area keeps its old `inside`, so the crossing is sent by the first pass after the
      // button is released.
      if (buttonHeld && !(Area::of(area).options & NSTrackingEnabledDuringMouseDrag)) continue;
      CFRetain(area);
      all.push_back(Crossing{area, window, base});
    }
  }
  std::vector<Crossing> exits, entries, moves;
  for (const Crossing& c : all) {
    // For an area that is not yet known, settling stores the real state, so no crossing is sent
    // for it in this pass unless the area assumes inside.
    objc::settle(c.area, c.base);
    objc::AreaState& a = Area::of(c.area);
    const bool inside = objc::pointerInside(c.area, c.base);
    // Example: stored false, pointer now inside, so an entry. Stored true and still inside, with
    // sendMoves, so a move. An area that exits gets no move.
    if (inside != a.inside) (inside ? entries : exits).push_back(c);
    else if (inside && sendMoves) moves.push_back(c);
    a.inside = inside;
  }
  for (const Crossing& c : exits) {
    if (Area::of(c.area).options & NSTrackingMouseEnteredAndExited)
      objc::sendToOwner(c.area, NSMouseExited, "mouseExited:", c.window, c.base, modifiers);
  }
  for (const Crossing& c : entries) {
    const NSUInteger options = Area::of(c.area).options;
    if (options & NSTrackingMouseEnteredAndExited)
      objc::sendToOwner(c.area, NSMouseEntered, "mouseEntered:", c.window, c.base, modifiers);
    if (options & NSTrackingCursorUpdate)
      objc::sendToOwner(c.area, NSCursorUpdate, "cursorUpdate:", c.window, c.base, modifiers);
    // Queued behind the moves from the first loop, so an area's mouseMoved: comes after its
    // mouseEntered:.
    if ((options & NSTrackingMouseMoved) && sendMoves) moves.push_back(c);
  }
  for (const Crossing& c : moves) {
    // Moves queued by the first loop were not filtered by option, so the option is checked here.
    if (Area::of(c.area).options & NSTrackingMouseMoved)
      objc::sendToOwner(c.area, NSMouseMoved, "mouseMoved:", c.window, c.base, modifiers);
  }
  // Balances the retain taken while collecting. An area removed during the pass lives until here.
  for (const Crossing& c : all) CFRelease(c.area);
}

// Each live area settles again on the next pass, so that pass sends no crossings except for areas
// that assume inside.
void resetTrackingStates() {
  for (id area : objc::liveAreas()) Area::of(area).known = false;
}

}  // namespace axo::standin
