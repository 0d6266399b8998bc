// The harness's windows and its queries of what a user would see.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>

namespace axo::standin {

namespace {

using objc::sel;
using objc::send;

BOOL answerYes(id, SEL) { return YES; }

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

std::vector<PasteboardEntry> pasteboardContents(const std::string& name) {
  id key = objc::newString(name);
  if (key == nil) return {};
  // A board nobody made is made now, empty, as asking for it by name does.
  id known = send<id>(objc::toId(objc::appkit.pasteboard), sel("pasteboardWithName:"), key);
  CFRelease(key);
  return objc::pasteboardEntries(known);
}

CGSize screenSize() { return screenFrames().front().size; }

id makeHostWindow(const HostWindowOptions& options) {
  const CGRect screen = screenFrames().front();
  const NSRect content{{screen.origin.x + options.topLeft.x,
                        screen.origin.y + screen.size.height - options.topLeft.y - options.size.height},
                       options.size};
  id window = send<id>(send<id>(objc::toId(objc::appkit.window), sel("alloc")),
                       sel("initWithContentRect:styleMask:backing:defer:"), content, NSUInteger(0), NSUInteger(2),
                       BOOL(NO));
  if (options.flippedContent) {
    id view = send<id>(send<id>(objc::toId(flippedViewClass()), sel("alloc")), sel("initWithFrame:"),
                       NSRect{{0, 0}, options.size});
    send<void>(window, sel("setContentView:"), view);
    send<void>(view, sel("release"));
  }
  if (options.hasBackground) {
    const CGFloat* c = options.background;
    id color = send<id>(objc::toId(objc_getClass("NSColor")), sel("colorWithDeviceRed:green:blue:alpha:"), c[0], c[1],
                        c[2], c[3]);
    send<void>(window, sel("setBackgroundColor:"), color);
  }
  send<void>(window, sel(options.makeKey ? "makeKeyAndOrderFront:" : "orderFront:"), nil);
  return window;
}

}  // namespace axo::standin
