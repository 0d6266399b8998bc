// NSWindow on the headless display: every window is borderless (the content
// view fills it, one point is one pixel), its frame is in screen coordinates
// (y up from the bottom of the first screen), and it keeps the region to
// draw at the next pass, the first responder and the key state in the order
// AxoStandin/Display.h gives.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/CGProbe.h>
#include <AxoStandin/Input.h>

#include <algorithm>

namespace axo::standin::objc {

namespace {

// Per-window state found through Window::of. contentView and backgroundColor are released in
// windowDealloc. makeBacking sizes pixels to width*height and points backing at that buffer.
struct WindowState {
  NSRect frame{};
  id contentView = nil;     // retained
  id firstResponder = nil;  // not retained; the window itself when nil
  // Filled only through invalidateWindowRect, so every entry is already clipped to the content
  // bounds. It is emptied by takeWindowDirtyRects and by a size change.
  std::vector<CGRect> dirty;  // base coordinates
  id backgroundColor = nil;   // retained
  NSInteger level = 0;
  CGFloat alpha = 1;
  bool opaque = true;
  bool hasShadow = false;
  bool hidesOnDeactivate = false;
  bool ignoresMouseEvents = false;
  bool releasedWhenClosed = true;
  bool visible = false;
  std::vector<uint32_t> pixels;  // the backing store, cairo's native words
  // Null when either pixel dimension is zero. Otherwise it draws straight into pixels with a
  // stride of width*4 bytes, so makeBacking releases it before reassigning pixels.
  CGContextRef backing = nullptr;
};
using Window = NativeState<WindowState>;

// Every live window, back to front (not retained).
std::vector<id>& windows() {
  // Allocated once on the heap and never deleted, so the list outlives static destruction.
  static auto* list = new std::vector<id>();
  return *list;
}

// The single key window across all windows, not retained; nil when no window is key.
id& currentKeyWindow() {
  static id key = nil;
  return key;
}

void post(id notificationName, id window) {
  id center = send<id>(toId(foundation.notificationCenter), sel("defaultCenter"));
  send<void>(center, sel("postNotificationName:object:"), notificationName, window);
}

// Does nothing unless the window is key. The global is cleared before the notification goes out,
// so observers already see no key window.
void resignKey(id window) {
  if (currentKeyWindow() != window) return;
  currentKeyWindow() = nil;
  post(NSWindowDidResignKeyNotification, window);
}

// Origin zero, size of the frame. It is the content view's frame and the clip for every
// invalidation.
CGRect contentBounds(id self) { return CGRect{{0, 0}, Window::of(self).frame.size}; }

// One point is one pixel; a fractional size is cut to whole pixels.
void makeBacking(id self) {
  WindowState& w = Window::of(self);
  if (w.backing != nullptr) CGContextRelease(w.backing);
  w.backing = nullptr;
  // Truncation toward zero, with negatives held at zero: a width of 100.7 gives 100 columns, and a
  // width of -3 gives 0.
  const size_t width = size_t(std::max<CGFloat>(0, w.frame.size.width));
  const size_t height = size_t(std::max<CGFloat>(0, w.frame.size.height));
  w.pixels.assign(width * height, 0);
  // A 0×50 frame leaves pixels empty and backing null; windowBackingPixels then reports width 0.
  if (width > 0 && height > 0) w.backing = AxoCGWindowContextCreate(w.pixels.data(), width, height, width * 4);
}

void setContentView(id self, SEL, id view) {
  WindowState& w = Window::of(self);
  if (view == w.contentView) return;
  if (view != nil) {
    // Retained before it leaves any old superview, so that removal cannot drop its last reference.
    CFRetain(view);
    if (send<id>(view, sel("superview")) != nil) send<void>(view, sel("removeFromSuperview"));
  }
  // The old view first gives up first responder if it holds it anywhere in its subtree. It is then
  // detached with contentView already nil, cut from the responder chain and released.
  if (const id old = w.contentView; old != nil) {
    resignFirstResponderInside(self, old);
    w.contentView = nil;
    moveSubtreeToWindow(old, nil);
    send<void>(old, sel("setNextResponder:"), nil);
    CFRelease(old);
  }
  w.contentView = view;
  if (view == nil) return;
  // The new view fills the window, passes unhandled events to the window and joins it with its
  // whole subtree. The whole content is then marked for redraw.
  send<void>(view, sel("setFrame:"), contentBounds(self));
  send<void>(view, sel("setNextResponder:"), self);
  moveSubtreeToWindow(view, self);
  invalidateWindowRect(self, contentBounds(self));
}

// Style mask, backing type and defer flag are ignored. A rect with negative size is standardized
// first, and the window joins the list at the back, which is the front-most spot.
id initWithContentRect(id self, SEL, NSRect rect, NSUInteger, NSUInteger, BOOL) {
  Window::of(self).frame = CGRectStandardize(rect);
  makeBacking(self);
  windows().push_back(self);
  id content = send<id>(send<id>(toId(appkit.view), sel("alloc")), sel("initWithFrame:"), contentBounds(self));
  setContentView(self, nullptr, content);
  // setContentView took its own reference, so after this release the window holds the content
  // view.
  CFRelease(content);
  return self;
}

id contentView(id self, SEL) { return Window::of(self).contentView; }
NSRect windowFrame(id self, SEL) { return Window::of(self).frame; }

// The display flag is ignored. A move that keeps the size returns early with no redraw; a resize
// drops pending dirty rects, rebuilds a zeroed backing, resizes the content view and invalidates
// everything.
void setFrameDisplay(id self, SEL, NSRect rect, BOOL) {
  WindowState& w = Window::of(self);
  const NSRect old = w.frame;
  w.frame = CGRectStandardize(rect);
  if (old.size.width == w.frame.size.width && old.size.height == w.frame.size.height) return;
  w.dirty.clear();
  makeBacking(self);
  if (w.contentView != nil) send<void>(w.contentView, sel("setFrame:"), contentBounds(self));
  invalidateWindowRect(self, contentBounds(self));
}

// Base coordinates start at the window's bottom-left: frame origin (100,200) plus base (10,5)
// gives screen (110,205).
NSPoint convertBaseToScreen(id self, SEL, NSPoint p) {
  const NSRect f = Window::of(self).frame;
  return NSPoint{p.x + f.origin.x, p.y + f.origin.y};
}

NSPoint convertScreenToBase(id self, SEL, NSPoint p) {
  const NSRect f = Window::of(self).frame;
  return NSPoint{p.x - f.origin.x, p.y - f.origin.y};
}

// A poll of the input model, like the other pointer queries.
NSPoint mouseLocationOutsideOfEventStream(id self, SEL cmd) { return convertScreenToBase(self, cmd, pollPointer()); }

// A nil field stands for the window itself, so this never returns nil.
id firstResponder(id self, SEL) {
  const id responder = Window::of(self).firstResponder;
  return responder != nil ? responder : self;
}

// nil and the window both mean the window itself. If the current responder refuses to resign,
// nothing changes and NO is returned.
BOOL makeFirstResponder(id self, SEL cmd, id responder) {
  WindowState& w = Window::of(self);
  const id current = firstResponder(self, cmd);
  if (responder == current || (responder == nil && current == self)) return YES;
  if (!send<BOOL>(current, sel("resignFirstResponder"))) return NO;
  w.firstResponder = nil;
  if (responder == nil || responder == self) return YES;
  // On refusal the old responder has already resigned and the field is nil, so the window itself
  // is left as first responder.
  if (!send<BOOL>(responder, sel("becomeFirstResponder"))) return NO;
  // A text field hands the focus on to its field editor while it becomes
  // first responder; that choice stands.
  if (w.firstResponder == nil) w.firstResponder = responder;
  return YES;
}

BOOL isKeyWindow(id self, SEL) { return currentKeyWindow() == self ? YES : NO; }

// The old key window's resign notification is posted before this window's become notification.
void makeKeyWindow(id self, SEL) {
  const id old = currentKeyWindow();
  if (old == self) return;
  if (old != nil) resignKey(old);
  currentKeyWindow() = self;
  post(NSWindowDidBecomeKeyNotification, self);
}

// The window is in the list from init until dealloc. Moving it to the end makes it front-most in
// back-to-front order.
void bringToFront(id self) {
  auto& list = windows();
  list.erase(std::find(list.begin(), list.end(), self));
  list.push_back(self);
}

// Shows and raises the window without making it key.
void orderFront(id self, SEL, id) {
  Window::of(self).visible = true;
  bringToFront(self);
}

// Keeps the window's place in the list. It hides the window, drops key status if held, and ends
// any capture held by this window.
void orderOut(id self, SEL, id) {
  Window::of(self).visible = false;
  resignKey(self);
  endCaptureOfWindow(self);
}

void makeKeyAndOrderFront(id self, SEL cmd, id sender) {
  orderFront(self, cmd, sender);
  makeKeyWindow(self, cmd);
}

BOOL isVisible(id self, SEL) { return Window::of(self).visible ? YES : NO; }
NSInteger level(id self, SEL) { return Window::of(self).level; }
void setLevel(id self, SEL, NSInteger level) { Window::of(self).level = level; }
CGFloat alphaValue(id self, SEL) { return Window::of(self).alpha; }
// Out-of-range values are pinned: 1.5 becomes 1 and -0.2 becomes 0.
void setAlphaValue(id self, SEL, CGFloat alpha) { Window::of(self).alpha = std::clamp<CGFloat>(alpha, 0, 1); }
BOOL windowIsOpaque(id self, SEL) { return Window::of(self).opaque ? YES : NO; }
void setOpaque(id self, SEL, BOOL on) { Window::of(self).opaque = on; }
BOOL hasShadow(id self, SEL) { return Window::of(self).hasShadow ? YES : NO; }
void setHasShadow(id self, SEL, BOOL on) { Window::of(self).hasShadow = on; }
BOOL hidesOnDeactivate(id self, SEL) { return Window::of(self).hidesOnDeactivate ? YES : NO; }
void setHidesOnDeactivate(id self, SEL, BOOL on) { Window::of(self).hidesOnDeactivate = on; }
BOOL ignoresMouseEvents(id self, SEL) { return Window::of(self).ignoresMouseEvents ? YES : NO; }
void setIgnoresMouseEvents(id self, SEL, BOOL on) { Window::of(self).ignoresMouseEvents = on; }
BOOL isReleasedWhenClosed(id self, SEL) { return Window::of(self).releasedWhenClosed ? YES : NO; }
void setReleasedWhenClosed(id self, SEL, BOOL on) { Window::of(self).releasedWhenClosed = on; }
id backgroundColor(id self, SEL) { return Window::of(self).backgroundColor; }

void setBackgroundColor(id self, SEL, id color) {
  WindowState& w = Window::of(self);
  // The new color is retained before the old one is released, so setting the same color again
  // cannot free it.
  send<id>(color, sel("retain"));
  send<void>(w.backgroundColor, sel("release"));
  w.backgroundColor = color;
  invalidateWindowRect(self, contentBounds(self));
}

id applicationKeyWindow(id, SEL) { return currentKeyWindow(); }

// No notification from a window going away: it could not be the object of
// one. Its views hear that they left it.
void windowDealloc(id self, SEL cmd) {
  // Key status is cleared silently. The content view is detached the same way setContentView
  // detaches it, except that its first responder is dropped without a resign message.
  WindowState& w = Window::of(self);
  if (currentKeyWindow() == self) currentKeyWindow() = nil;
  auto& list = windows();
  list.erase(std::find(list.begin(), list.end(), self));
  if (const id content = w.contentView; content != nil) {
    w.contentView = nil;
    w.firstResponder = nil;
    moveSubtreeToWindow(content, nil);
    send<void>(content, sel("setNextResponder:"), nil);
    CFRelease(content);
  }
  send<void>(w.backgroundColor, sel("release"));
  if (w.backing != nullptr) CGContextRelease(w.backing);
  sendSuper<void>(appkit.window, self, cmd);
}

}  // namespace

// The copy is ordered by level, and the sort is stable so windows of equal level keep their
// back-to-front order: levels [3,0,0] give the two level-0 windows first in list order, then the
// level-3 one.
std::vector<id> windowsInOrder() {
  std::vector<id> list = windows();
  std::stable_sort(list.begin(), list.end(),
                   [](id a, id b) { return Window::of(a).level < Window::of(b).level; });
  return list;
}

void addDirtyRect(std::vector<CGRect>& rects, CGRect rect) {
  rects.push_back(rect);
  // Once the count passes kMostDirtyRects, every rect is replaced by one bounding union. This
  // keeps the list short at the cost of redrawing more area.
  if (rects.size() <= kMostDirtyRects) return;
  CGRect all = CGRectNull;
  for (const CGRect& r : rects) all = CGRectUnion(all, r);
  rects.assign(1, all);
}

void invalidateWindowRect(id window, CGRect baseRect) {
  // The rect is clipped to the window. A rect wholly outside, or one left with no area, adds
  // nothing.
  const CGRect r = CGRectIntersection(CGRectStandardize(baseRect), contentBounds(window));
  if (!CGRectIsEmpty(r)) addDirtyRect(Window::of(window).dirty, r);
}

// Insertion and raise order only; level is not considered here, unlike windowsInOrder.
std::vector<id> windowsBackToFront() { return windows(); }

CGContextRef windowBackingContext(id window) { return Window::of(window).backing; }

const std::vector<uint32_t>& windowBackingPixels(id window, size_t* width) {
  const WindowState& w = Window::of(window);
  *width = w.backing != nullptr ? size_t(std::max<CGFloat>(0, w.frame.size.width)) : 0;
  return w.pixels;
}

std::vector<uint32_t>& windowBackingPixelsForWriting(id window, size_t* width) {
  // Called only to fill width; its returned reference is discarded in favour of the writable one.
  windowBackingPixels(window, width);
  return Window::of(window).pixels;
}

std::vector<CGRect> takeWindowDirtyRects(id window) {
  std::vector<CGRect> rects;
  // The swap hands over every pending rect and leaves the window's list empty, so each rect is
  // handed out once.
  rects.swap(Window::of(window).dirty);
  return rects;
}

void windowBackgroundRGBA(id window, CGFloat rgba[4]) {
  const id color = Window::of(window).backgroundColor;
  // Opaque white is the default when no color is set; colorComponents overwrites it when one is
  // set.
  for (int i = 0; i < 4; ++i) rgba[i] = 1;
  if (color != nil) colorComponents(color, rgba);
}

void resignFirstResponderInside(id window, id view) {
  WindowState& w = Window::of(window);
  const id responder = w.firstResponder;
  // Only a view-type responder inside the given subtree is affected. The window itself and
  // non-view responders keep focus.
  if (responder == nil || !isKindOf(responder, appkit.view) || !isDescendantOf(responder, view)) return;
  // Its answer is ignored; the field is cleared either way, because the view is leaving the
  // window.
  send<BOOL>(responder, sel("resignFirstResponder"));
  w.firstResponder = nil;
}

void registerWindows() {
  appkit.window = allocateClass("NSWindow", appkit.responder,
                                {{"initWithContentRect:styleMask:backing:defer:", imp(&initWithContentRect)},
                                 {"contentView", imp(&contentView)},
                                 {"setContentView:", imp(&setContentView)},
                                 {"frame", imp(&windowFrame)},
                                 {"setFrame:display:", imp(&setFrameDisplay)},
                                 {"convertBaseToScreen:", imp(&convertBaseToScreen)},
                                 {"convertScreenToBase:", imp(&convertScreenToBase)},
                                 {"mouseLocationOutsideOfEventStream", imp(&mouseLocationOutsideOfEventStream)},
                                 {"firstResponder", imp(&firstResponder)},
                                 {"makeFirstResponder:", imp(&makeFirstResponder)},
                                 {"isKeyWindow", imp(&isKeyWindow)},
                                 {"makeKeyWindow", imp(&makeKeyWindow)},
                                 {"makeKeyAndOrderFront:", imp(&makeKeyAndOrderFront)},
                                 {"orderFront:", imp(&orderFront)},
                                 {"orderOut:", imp(&orderOut)},
                                 {"isVisible", imp(&isVisible)},
                                 {"level", imp(&level)},
                                 {"setLevel:", imp(&setLevel)},
                                 {"alphaValue", imp(&alphaValue)},
                                 {"setAlphaValue:", imp(&setAlphaValue)},
                                 {"isOpaque", imp(&windowIsOpaque)},
                                 {"setOpaque:", imp(&setOpaque)},
                                 {"hasShadow", imp(&hasShadow)},
                                 {"setHasShadow:", imp(&setHasShadow)},
                                 {"hidesOnDeactivate", imp(&hidesOnDeactivate)},
                                 {"setHidesOnDeactivate:", imp(&setHidesOnDeactivate)},
                                 {"ignoresMouseEvents", imp(&ignoresMouseEvents)},
                                 {"setIgnoresMouseEvents:", imp(&setIgnoresMouseEvents)},
                                 {"isReleasedWhenClosed", imp(&isReleasedWhenClosed)},
                                 {"setReleasedWhenClosed:", imp(&setReleasedWhenClosed)},
                                 {"backgroundColor", imp(&backgroundColor)},
                                 {"setBackgroundColor:", imp(&setBackgroundColor)},
                                 {"dealloc", imp(&windowDealloc)}});
  Window::add(appkit.window);
  objc_registerClassPair(appkit.window);
  // keyWindow is added to the application class; "@@:" means it returns an object and takes self
  // and _cmd.
  class_addMethod(appkit.application, sel("keyWindow"), imp(&applicationKeyWindow), "@@:");
}

}  // namespace axo::standin::objc

namespace axo::standin {

std::vector<CGRect> windowDirtyRects(id window) {
  // Returns a copy and leaves the list in place, unlike takeWindowDirtyRects. It gives an empty
  // result for nil or for any object that is not a window.
  if (window == nil || !objc::isKindOf(window, objc::appkit.window)) return {};
  return objc::Window::of(window).dirty;
}

id keyWindow() { return objc::currentKeyWindow(); }

}  // namespace axo::standin
