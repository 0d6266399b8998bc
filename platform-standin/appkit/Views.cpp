// NSResponder's event defaults (up the chain; what leaves it unhandled is
// recorded) and NSView: geometry in the superview's coordinates, the tree,
// conversions that ask isFlipped of every view on the way, autoresizing,
// hit testing and invalidation. Everything a subclass may override is sent
// through dispatch, also from inside the stand-in.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Display.h>

#include <algorithm>
#include <cmath>

namespace axo::standin::objc {

namespace {

// ---------------------------------------------------------------------------
// NSResponder

std::vector<UnhandledEvent>& unhandled() {
  // Allocated once and never destroyed. takeUnhandledEvents drains it.
  static auto* records = new std::vector<UnhandledEvent>();
  return *records;
}

// The default of every event method: the next responder gets the same
// message; at the end of the chain the event is recorded.
void passUp(id self, SEL cmd, id event) {
  // The message goes to the next responder with the same selector. A next responder that does not
  // override it passes the message on in turn.
  const id next = send<id>(self, sel("nextResponder"));
  if (next != nil) {
    send<void>(next, cmd, event);
    return;
  }
  // Records the selector name, the event's type and its window.
  unhandled().push_back(
      UnhandledEvent{sel_getName(cmd), send<NSUInteger>(event, sel("type")), send<id>(event, sel("window"))});
}

BOOL answerYes(id, SEL) { return YES; }
BOOL answerNo(id, SEL) { return NO; }
BOOL answerNoFor(id, SEL, id) { return NO; }

// registerViews installs passUp on NSResponder for each of these selectors.
const char* const eventSelectors[] = {
    "mouseDown:",        "mouseUp:",          "mouseDragged:",   "mouseMoved:",     "rightMouseDown:",
    "rightMouseUp:",     "rightMouseDragged:", "otherMouseDown:", "otherMouseUp:",   "otherMouseDragged:",
    "scrollWheel:",      "mouseEntered:",     "mouseExited:",    "cursorUpdate:",   "keyDown:",
    "keyUp:",            "flagsChanged:"};

// ---------------------------------------------------------------------------
// NSView

struct ViewState {
  // In the superview's coordinates; bounds always take the size and a zero origin.
  NSRect frame{};
  id superview = nil;  // not retained
  id window = nil;     // not retained
  // The last subview is drawn on top, and hitTest tries it first.
  std::vector<id> subviews;  // retained, back to front
  bool hidden = false;
  NSUInteger autoresizingMask = 0;
  bool autoresizesSubviews = true;
  // moveSubtreeToWindow replays these once the view enters a window.
  std::vector<CGRect> pendingDirty;  // own coordinates, kept while outside a window
  NSInteger focusRingType = 0;
  ViewEventState events;
};
using View = NativeState<ViewState>;

// A nil view counts as unflipped, so base coordinates above the root are unflipped.
bool flipped(id view) { return view != nil && send<BOOL>(view, sel("isFlipped")); }

// One step up: a point in the view's coordinates to its superview's (the
// window's base coordinates above the root, unflipped).
CGPoint toSuperview(id view, CGPoint p) {
  const ViewState& v = View::of(view);
  const bool same = flipped(view) == flipped(v.superview);
  // When the flips differ, y is mirrored inside the frame. Example: frame origin (10,20), height
  // 50, unflipped view in a flipped superview: (5,5) becomes (15, 20+50-5=65).
  return CGPoint{v.frame.origin.x + p.x, same ? v.frame.origin.y + p.y : v.frame.origin.y + v.frame.size.height - p.y};
}

CGPoint fromSuperview(id view, CGPoint p) {
  const ViewState& v = View::of(view);
  const bool same = flipped(view) == flipped(v.superview);
  // The mirrored formula y' = origin.y + height - y is its own inverse, so it undoes toSuperview:
  // 65 gives 5 again.
  return CGPoint{p.x - v.frame.origin.x, same ? p.y - v.frame.origin.y : v.frame.origin.y + v.frame.size.height - p.y};
}

// Base coordinates are those above the root view: the window's for a view
// in one, the root's superview space for a detached tree.
CGPoint toBase(id view, CGPoint p) {
  // Climbs until a view has no superview, so a detached tree ends in its root's superview space.
  for (id v = view; v != nil; v = View::of(v).superview) p = toSuperview(v, p);
  return p;
}

// Applied from the root down, because each step expects a point in the parent's coordinates.
CGPoint fromBase(id view, CGPoint p) {
  std::vector<id> chain;
  for (id v = view; v != nil; v = View::of(v).superview) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuperview(*it, p);
  return p;
}

// Maps two opposite corners and rebuilds the rect from their min and extent. A map only translates
// and may mirror y, so the corners can swap, and min and fabs put them back in order.
CGRect rectThrough(CGRect r, CGPoint (*map)(id, CGPoint), id view) {
  r = CGRectStandardize(r);
  const CGPoint a = map(view, r.origin);
  const CGPoint b = map(view, CGPoint{r.origin.x + r.size.width, r.origin.y + r.size.height});
  return CGRect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
}

id initWithFrame(id self, SEL, NSRect frame) {
  View::of(self).frame = frame;
  return self;
}

// Sent through dispatch, so a subclass's initWithFrame: also runs for a plain init.
id viewInit(id self, SEL) { return send<id>(self, sel("initWithFrame:"), NSRect{}); }

NSRect frame(id self, SEL) { return View::of(self).frame; }
NSRect bounds(id self, SEL) { return NSRect{{0, 0}, View::of(self).frame.size}; }
id superview(id self, SEL) { return View::of(self).superview; }
id window(id self, SEL) { return View::of(self).window; }
id subviews(id self, SEL) { return autorelease(newArray(View::of(self).subviews)); }
BOOL isHidden(id self, SEL) { return View::of(self).hidden ? YES : NO; }
NSUInteger autoresizingMask(id self, SEL) { return View::of(self).autoresizingMask; }
void setAutoresizingMask(id self, SEL, NSUInteger mask) { View::of(self).autoresizingMask = mask; }
BOOL autoresizesSubviews(id self, SEL) { return View::of(self).autoresizesSubviews ? YES : NO; }
void setAutoresizesSubviews(id self, SEL, BOOL on) { View::of(self).autoresizesSubviews = on; }
NSInteger focusRingType(id self, SEL) { return View::of(self).focusRingType; }
void setFocusRingType(id self, SEL, NSInteger type) { View::of(self).focusRingType = type; }

// Invalidates the covered area in the superview both when the view hides and when it shows.
void setHidden(id self, SEL, BOOL hidden) {
  if (View::of(self).hidden == bool(hidden)) return;
  // What the view covered changes either way.
  if (View::of(self).superview != nil) {
    send<void>(View::of(self).superview, sel("setNeedsDisplayInRect:"), View::of(self).frame);
  }
  View::of(self).hidden = hidden;
}

// The six bits: a change of the superview's size along an axis is shared
// evenly among the flexible parts (left margin, width, right margin; and
// the same in y, in the superview's own coordinates).
enum : NSUInteger { kMinX = 1, kWidth = 2, kMaxX = 4, kMinY = 8, kHeight = 16, kMaxY = 32 };

// Example: delta 30 with the min and max margins flexible gives 2 parts and a share of 15. The
// origin moves by 15 and the size stays the same; a flexible max margin only counts as a part. A
// size shrinking below zero is clamped to 0, but the origin is not.
void resizeAxis(CGFloat& origin, CGFloat& size, CGFloat delta, bool minFlexible, bool sizeFlexible, bool maxFlexible) {
  const int parts = int(minFlexible) + int(sizeFlexible) + int(maxFlexible);
  if (parts == 0 || delta == 0) return;
  const CGFloat share = delta / parts;
  if (minFlexible) origin += share;
  if (sizeFlexible) size = std::max<CGFloat>(0, size + share);
}

void resizeWithOldSuperviewSize(id self, SEL, NSSize oldSize) {
  const ViewState& v = View::of(self);
  if (v.superview == nil) return;
  // The superview's frame already has its new size, so now minus oldSize is the change to share.
  const NSSize now = View::of(v.superview).frame.size;
  const NSUInteger mask = v.autoresizingMask;
  NSRect f = v.frame;
  resizeAxis(f.origin.x, f.size.width, now.width - oldSize.width, mask & kMinX, mask & kWidth, mask & kMaxX);
  resizeAxis(f.origin.y, f.size.height, now.height - oldSize.height, mask & kMinY, mask & kHeight, mask & kMaxY);
  // Any non-zero mask sends setFrame:, even when no delta applied, and the send goes through
  // dispatch so overrides run.
  if (mask != 0) send<void>(self, sel("setFrame:"), f);
}

void resizeSubviewsWithOldSize(id self, SEL, NSSize oldSize) {
  // Copied, so a child added or removed by a resize does not disturb the loop.
  const std::vector<id> children = View::of(self).subviews;
  for (id child : children) send<void>(child, sel("resizeWithOldSuperviewSize:"), oldSize);
}

// Frame changes in progress: the outermost one tells the subtree once.
int& frameChangeDepth() {
  // One counter shared by all views. Nested setFrame: calls made by autoresizing run at depth
  // above 1.
  static int depth = 0;
  return depth;
}

// Invalidates the old frame in the superview, stores the new frame, resizes subviews if the size
// changed, and redraws the view. Only the outermost call tells the subtree to update its tracking
// areas, which covers every nested resize once.
void setFrame(id self, SEL, NSRect newFrame) {
  ViewState& v = View::of(self);
  const NSRect old = v.frame;
  if (v.superview != nil && !v.hidden) send<void>(v.superview, sel("setNeedsDisplayInRect:"), old);
  v.frame = newFrame;
  ++frameChangeDepth();
  struct Depth {
    // Runs on every exit from setFrame:, including unwinding, so the depth cannot stay raised.
    ~Depth() { --frameChangeDepth(); }
  } depth;
  if ((old.size.width != newFrame.size.width || old.size.height != newFrame.size.height) &&
      send<BOOL>(self, sel("autoresizesSubviews"))) {
    send<void>(self, sel("resizeSubviewsWithOldSize:"), old.size);
  }
  send<void>(self, sel("setNeedsDisplay:"), YES);
  const bool moved = old.origin.x != newFrame.origin.x || old.origin.y != newFrame.origin.y ||
                     old.size.width != newFrame.size.width || old.size.height != newFrame.size.height;
  if (frameChangeDepth() == 1 && moved && v.window != nil) sendUpdateTrackingAreas(self);
}

NSPoint convertPointFromView(id self, SEL, NSPoint p, id view) {
  // A nil view means base coordinates, both for the source and for the target.
  return fromBase(self, view == nil ? p : toBase(view, p));
}

NSPoint convertPointToView(id self, SEL, NSPoint p, id view) {
  const CGPoint base = toBase(self, p);
  return view == nil ? base : fromBase(view, base);
}

NSRect convertRectFromView(id self, SEL, NSRect r, id view) {
  // Standardized when no conversion applies, so the result is always in the form rectThrough
  // returns.
  const CGRect base = view == nil ? CGRectStandardize(r) : rectThrough(r, &toBase, view);
  return rectThrough(base, &fromBase, self);
}

NSRect convertRectToView(id self, SEL, NSRect r, id view) {
  const CGRect base = rectThrough(r, &toBase, self);
  return view == nil ? base : rectThrough(base, &fromBase, view);
}

// The point is in the superview's coordinates, as on the platform.
id hitTest(id self, SEL, NSPoint point) {
  // The child receives `local` because that is its superview's coordinate space. The test is
  // half-open, so a point on the right or top edge misses. A hidden view returns nil for its whole
  // subtree.
  const ViewState& v = View::of(self);
  if (v.hidden) return nil;
  const CGPoint local = fromSuperview(self, point);
  if (!(local.x >= 0 && local.y >= 0 && local.x < v.frame.size.width && local.y < v.frame.size.height)) return nil;
  const std::vector<id> children = v.subviews;
  // Front to back, so the topmost subview that answers wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (id hit = send<id>(*it, sel("hitTest:"), local); hit != nil) return hit;
  }
  return self;
}

void setNeedsDisplayInRect(id self, SEL, NSRect rect) {
  ViewState& v = View::of(self);
  // Clipped to the view's own bounds. A rect that is empty or entirely outside does nothing.
  const CGRect r = CGRectIntersection(CGRectStandardize(rect), CGRect{{0, 0}, v.frame.size});
  if (CGRectIsEmpty(r)) return;
  if (v.window == nil) {
    // Outside a window the rect is kept in the view's coordinates and is not converted.
    addDirtyRect(v.pendingDirty, r);
    return;
  }
  invalidateWindowRect(v.window, rectThrough(r, &toBase, self));
}

void setNeedsDisplay(id self, SEL, BOOL needs) {
  // NO does nothing; nothing already marked dirty is cleared.
  if (needs) send<void>(self, sel("setNeedsDisplayInRect:"), send<NSRect>(self, sel("bounds")));
}

// Preorder, so `order` lists each parent before its children.
void setSubtreeWindow(id view, id window, std::vector<id>& order) {
  View::of(view).window = window;
  order.push_back(view);
  for (id child : View::of(view).subviews) setSubtreeWindow(child, window, order);
}

// Resigns first responder for anything in the subtree before the tree changes, and redraws the old
// frame unless asked not to. The final release balances the retain taken in addSubview.
void detach(id self, bool redraw) {
  ViewState& v = View::of(self);
  const id parent = v.superview;
  if (parent == nil) return;
  if (v.window != nil) resignFirstResponderInside(v.window, self);
  if (redraw && !v.hidden) send<void>(parent, sel("setNeedsDisplayInRect:"), v.frame);
  auto& siblings = View::of(parent).subviews;
  siblings.erase(std::find(siblings.begin(), siblings.end(), self));
  v.superview = nil;
  send<void>(self, sel("setNextResponder:"), nil);
  // Called only while the view was in a window, so a detached tree keeps no window pointer.
  if (v.window != nil) moveSubtreeToWindow(self, nil);
  CFRelease(self);
}

void removeFromSuperview(id self, SEL) { detach(self, true); }
void removeFromSuperviewWithoutNeedingDisplay(id self, SEL) { detach(self, false); }

void addSubview(id self, SEL cmd, id view) {
  // isDescendantOf counts a view as its own descendant, so adding a view to itself also raises.
  if (view == nil) raiseInvalidArgument(self, cmd, "nil view");
  if (isDescendantOf(self, view)) raiseInvalidArgument(self, cmd, "the view would contain itself");
  CFRetain(view);  // kept across its removal from a former superview
  if (View::of(view).superview != nil) send<void>(view, sel("removeFromSuperview"));
  View::of(self).subviews.push_back(view);
  View::of(view).superview = self;
  send<void>(view, sel("setNextResponder:"), self);
  // Only a change of window moves the subtree, so the calls it makes to each view run only when
  // the window changes.
  if (View::of(view).window != View::of(self).window) moveSubtreeToWindow(view, View::of(self).window);
  send<void>(view, sel("setNeedsDisplay:"), YES);
}

// Outside the display pass's drawing of this view: no rectangles.
void getRectsBeingDrawn(id self, SEL, const NSRect** rects, NSInteger* count) {
  const NSRect* list = nullptr;
  NSInteger n = 0;
  rectsBeingDrawn(self, &list, &n);
  // Either out pointer may be null.
  if (rects != nullptr) *rects = list;
  if (count != nullptr) *count = n;
}

// Defaults that do nothing, for subclasses to override.
void viewDidMoveToWindow(id, SEL) {}
void drawRect(id, SEL, NSRect) {}

void viewDealloc(id self, SEL cmd) {
  // Releases tracking areas first. Subviews then lose their superview and next responder before
  // they are released, so a subview that outlives this view points to neither.
  releaseViewEventState(self);
  ViewState& v = View::of(self);
  std::vector<id> children;
  children.swap(v.subviews);
  for (id child : children) {
    View::of(child).superview = nil;
    send<void>(child, sel("setNextResponder:"), nil);
    CFRelease(child);
  }
  sendSuper<void>(appkit.view, self, cmd);
}

}  // namespace

// Returns nil for a nil view.
id viewWindow(id view) { return view == nil ? nil : View::of(view).window; }

bool isDescendantOf(id view, id ancestor) {
  for (id v = view; v != nil; v = View::of(v).superview) {
    if (v == ancestor) return true;
  }
  return false;
}

void moveSubtreeToWindow(id view, id window) {
  // Ends any capture inside the subtree before the window changes.
  endCaptureInside(view, window);
  std::vector<id> order;
  setSubtreeWindow(view, window, order);
  for (id v : order) {
    // With no window, the pending rects stay where they are until a later move into a window.
    if (window == nil) continue;
    std::vector<CGRect> pending;
    // Swapped out first. With the window now set, each replay invalidates the window rather than
    // queueing again.
    pending.swap(View::of(v).pendingDirty);
    for (const CGRect& r : pending) send<void>(v, sel("setNeedsDisplayInRect:"), r);
  }
  // Every view in the subtree has its new window before any of them is told.
  for (id v : order) send<void>(v, sel("viewDidMoveToWindow"));
  if (window != nil) {
    // Only inside a window, matching setFrame: and its condition on v.window.
    for (id v : order) send<void>(v, sel("updateTrackingAreas"));
  }
}

ViewEventState& viewEventState(id view) { return View::of(view).events; }

// Preorder over a copy of each child list, so an override that changes subviews does not disturb
// the walk.
void sendUpdateTrackingAreas(id view) {
  send<void>(view, sel("updateTrackingAreas"));
  const std::vector<id> children = View::of(view).subviews;
  for (id child : children) sendUpdateTrackingAreas(child);
}

void registerViews() {
  // Every selector in eventSelectors defaults to passUp. The responder defaults refuse first
  // responder, but accept becoming and resigning it.
  for (const char* name : eventSelectors) class_addMethod(appkit.responder, sel(name), imp(&passUp), "v@:@");
  class_addMethod(appkit.responder, sel("acceptsFirstResponder"), imp(&answerNo), "c@:");
  class_addMethod(appkit.responder, sel("becomeFirstResponder"), imp(&answerYes), "c@:");
  class_addMethod(appkit.responder, sel("resignFirstResponder"), imp(&answerYes), "c@:");
  class_addMethod(appkit.responder, sel("performKeyEquivalent:"), imp(&answerNoFor), "c@:@");

  // Each method here is reached through dispatch, so subclasses override it by implementing the
  // same selector.
  appkit.view = allocateClass("NSView", appkit.responder,
                              {{"init", imp(&viewInit)},
                               {"initWithFrame:", imp(&initWithFrame)},
                               {"frame", imp(&frame)},
                               {"bounds", imp(&bounds)},
                               {"setFrame:", imp(&setFrame)},
                               {"superview", imp(&superview)},
                               {"window", imp(&window)},
                               {"subviews", imp(&subviews)},
                               {"addSubview:", imp(&addSubview)},
                               {"removeFromSuperview", imp(&removeFromSuperview)},
                               {"removeFromSuperviewWithoutNeedingDisplay", imp(&removeFromSuperviewWithoutNeedingDisplay)},
                               {"viewDidMoveToWindow", imp(&viewDidMoveToWindow)},
                               {"isFlipped", imp(&answerNo)},
                               {"isOpaque", imp(&answerNo)},
                               {"acceptsFirstMouse:", imp(&answerNoFor)},
                               {"isHidden", imp(&isHidden)},
                               {"setHidden:", imp(&setHidden)},
                               {"autoresizingMask", imp(&autoresizingMask)},
                               {"setAutoresizingMask:", imp(&setAutoresizingMask)},
                               {"autoresizesSubviews", imp(&autoresizesSubviews)},
                               {"setAutoresizesSubviews:", imp(&setAutoresizesSubviews)},
                               {"resizeSubviewsWithOldSize:", imp(&resizeSubviewsWithOldSize)},
                               {"resizeWithOldSuperviewSize:", imp(&resizeWithOldSuperviewSize)},
                               {"convertPoint:fromView:", imp(&convertPointFromView)},
                               {"convertPoint:toView:", imp(&convertPointToView)},
                               {"convertRect:fromView:", imp(&convertRectFromView)},
                               {"convertRect:toView:", imp(&convertRectToView)},
                               {"hitTest:", imp(&hitTest)},
                               {"setNeedsDisplay:", imp(&setNeedsDisplay)},
                               {"setNeedsDisplayInRect:", imp(&setNeedsDisplayInRect)},
                               {"drawRect:", imp(&drawRect)},
                               {"getRectsBeingDrawn:count:", imp(&getRectsBeingDrawn)},
                               {"focusRingType", imp(&focusRingType)},
                               {"setFocusRingType:", imp(&setFocusRingType)},
                               {"dealloc", imp(&viewDealloc)}});
  View::add(appkit.view);
  objc_registerClassPair(appkit.view);
}

}  // namespace axo::standin::objc

namespace axo::standin {

std::vector<UnhandledEvent> takeUnhandledEvents() {
  // Swapping drains the list, so each call returns only records made since the previous call.
  std::vector<UnhandledEvent> records;
  records.swap(objc::unhandled());
  return records;
}

}  // namespace axo::standin
