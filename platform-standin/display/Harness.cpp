// The harness's windows and its queries of what a user would see.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/ObjC.h>

#include <cstdio>

namespace axo::standin {

namespace {

using objc::sel;
using objc::send;

// Implementation for the flipped view class's isFlipped. It ignores its receiver and selector and
// answers YES for every instance.
BOOL answerYes(id, SEL) { return YES; }

// Creates the view subclass on the first call only. Its isFlipped is answerYes, so content laid
// out in it runs top-down. The function-local static's initializer runs once, even if first calls
// race, so the class pair is allocated and registered once per process.
Class flippedViewClass() {
  static Class made = [] {
    Class c = objc_allocateClassPair(objc::appkit.view, "AxoHostFlippedView", 0);
    class_addMethod(c, sel("isFlipped"), reinterpret_cast<IMP>(&answerYes), "c@:");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}

}  // namespace

// The queries drain what they autorelease themselves: the caller's pool may
// outlive the views they walk (a test's pool outlives an unloaded bundle).
std::vector<WindowRecord> visibleWindows() {
  AutoreleasePoolScope pool;
  std::vector<WindowRecord> records;
  // Keeps the order windowsInOrder gives, dropping only the windows that are not visible.
  for (id window : objc::windowsInOrder()) {
    if (!send<BOOL>(window, sel("isVisible"))) continue;
    // The text fields start false and empty. They are filled below only when the content view can
    // give a string value.
    WindowRecord r{window,
                   send<NSRect>(window, sel("frame")),
                   long(send<NSInteger>(window, sel("level"))),
                   double(send<CGFloat>(window, sel("alphaValue"))),
                   bool(send<BOOL>(window, sel("isOpaque"))),
                   bool(send<BOOL>(window, sel("isKeyWindow"))),
                   false,
                   {}};
    const id content = send<id>(window, sel("contentView"));
    // respondsToSelector: is asked first, so a content view without stringValue, such as a plain
    // view, leaves hasText false instead of being sent an unknown selector.
    if (content != nil && send<BOOL>(content, sel("respondsToSelector:"), sel("stringValue"))) {
      r.hasText = true;
      r.text = objc::utf8Of(send<id>(content, sel("stringValue")));
    }
    records.push_back(std::move(r));
  }
  return records;
}

namespace {

// %g drops trailing zeros and keeps at most six significant digits. For example, 100.0 prints as
// "100" and 0.5 as "0.5".
std::string number(CGFloat v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

// Appends one line per view, depth first, with children in subviews order and two spaces of indent
// per level. Each line holds the class name and the frame in superview coordinates, then the
// flipped, hidden and first responder marks that apply.
void dumpView(id view, int depth, id focus, std::string& out) {
  const NSRect f = send<NSRect>(view, sel("frame"));
  out += std::string(size_t(depth) * 2, ' ') + class_getName(object_getClass(view)) + " (" + number(f.origin.x) + ", " +
         number(f.origin.y) + ", " + number(f.size.width) + ", " + number(f.size.height) + ")";
  if (send<BOOL>(view, sel("isFlipped"))) out += " flipped";
  if (send<BOOL>(view, sel("isHidden"))) out += " hidden";
  if (view == focus) out += " first responder";
  out += "\n";
  for (id child : objc::objectsOf(send<id>(view, sel("subviews")))) dumpView(child, depth + 1, focus, out);
}

}  // namespace

// A window is replaced by its content view. An empty string comes back for nil, for a window with
// no content view, or for anything that is not a view.
std::string viewTreeDump(id viewOrWindow) {
  if (viewOrWindow == nil) return {};
  AutoreleasePoolScope pool;
  id view = viewOrWindow;
  if (objc::isKindOf(viewOrWindow, objc::appkit.window)) view = send<id>(viewOrWindow, sel("contentView"));
  if (view == nil || !objc::isKindOf(view, objc::appkit.view)) return {};
  const id window = objc::viewWindow(view);
  std::string out;
  // The first responder is looked up once on the view's window and passed down, so each line can
  // compare against it. Without a window, nil matches no view.
  dumpView(view, 0, window != nil ? send<id>(window, sel("firstResponder")) : nil, out);
  return out;
}

// nil when there is no key window.
id focusedResponder() {
  const id window = keyWindow();
  return window != nil ? send<id>(window, sel("firstResponder")) : nil;
}

std::vector<PasteboardEntry> pasteboardContents(const std::string& name) {
  AutoreleasePoolScope pool;
  // The key string is owned here, hence the CFRelease once the lookup is done. If the string
  // cannot be made, no entries are returned.
  id key = objc::newString(name);
  if (key == nil) return {};
  // A board nobody made is made now, empty, as asking for it by name does.
  id known = send<id>(objc::toId(objc::appkit.pasteboard), sel("pasteboardWithName:"), key);
  CFRelease(key);
  return objc::pasteboardEntries(known);
}

// front() always has an element: the model starts with one screen, setScreenFrames refuses an
// empty list, and resetInput restores the default screen.
CGSize screenSize() { return screenFrames().front().size; }

// Converts the top-left offset, which is measured down from the screen's top, into y-up screen
// coordinates. Example: on a 1920 by 1080 screen at the origin, with topLeft (100, 50) and size
// 400 by 300, the content origin is (100, 1080 − 50 − 300 = 730), so its top edge sits 50 below
// the screen's top.
id makeHostWindow(const HostWindowOptions& options) {
  const CGRect screen = screenFrames().front();
  const NSRect content{{screen.origin.x + options.topLeft.x,
                        screen.origin.y + screen.size.height - options.topLeft.y - options.size.height},
                       options.size};
  // The window comes from alloc and init and is returned without a release, so the caller holds
  // that reference.
  id window = send<id>(send<id>(objc::toId(objc::appkit.window), sel("alloc")),
                       sel("initWithContentRect:styleMask:backing:defer:"), content, NSUInteger(0), NSUInteger(2),
                       BOOL(NO));
  if (options.flippedContent) {
    // The view is sized to options.size. Once setContentView: hands it to the window, the alloc
    // reference is released here.
    id view = send<id>(send<id>(objc::toId(flippedViewClass()), sel("alloc")), sel("initWithFrame:"),
                       NSRect{{0, 0}, options.size});
    send<void>(window, sel("setContentView:"), view);
    send<void>(view, sel("release"));
  }
  if (options.hasBackground) {
    // The four components are read in order as red, green, blue and alpha.
    const CGFloat* c = options.background;
    id color = send<id>(objc::toId(objc_getClass("NSColor")), sel("colorWithDeviceRed:green:blue:alpha:"), c[0], c[1],
                        c[2], c[3]);
    send<void>(window, sel("setBackgroundColor:"), color);
  }
  // makeKey chooses between making the window key and ordering it front, or only ordering it
  // front.
  send<void>(window, sel(options.makeKey ? "makeKeyAndOrderFront:" : "orderFront:"), nil);
  return window;
}

}  // namespace axo::standin
