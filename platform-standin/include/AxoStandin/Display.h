// The harness face of the headless display: what tests read of views and
// windows beyond their own messages.
//
// The responder order, fixed because editors' tests depend on it:
// - makeFirstResponder: with the current first responder does nothing and
//   answers YES. Otherwise it sends resignFirstResponder to the current one
//   while the window still answers it as firstResponder; a NO keeps it and
//   answers NO. Then the window itself is first responder while
//   becomeFirstResponder goes to the new one; a YES makes the new one first
//   responder, a NO leaves the window (answer NO), nil leaves the window
//   (answer YES).
// - Removing the first responder, or a view containing it, from its window
//   sends it resignFirstResponder, whose answer cannot keep the focus, and
//   makes the window first responder.
// - One window is key at a time: a window that becomes key first posts the
//   resigned-key notification of the one before it, then its own became-key
//   notification, each with the window as object. A key window that orders
//   out or goes away resigns.
#pragma once

#include <CoreGraphics/CGGeometry.h>
#include <objc/objc.h>

#include <string>
#include <vector>

namespace axo::standin {

// An event that went up the responder chain and found no responder (the
// platform beeps for keys): the selector, the event's type and window.
struct UnhandledEvent {
  std::string selector;
  unsigned long type;
  id window;  // not retained
};
// The records since the last call, oldest first; clears them.
std::vector<UnhandledEvent> takeUnhandledEvents();

// What a window will draw at its next display pass, in base coordinates
// (y up from its bottom left), in the order invalidated, clipped to it.
std::vector<CGRect> windowDirtyRects(id window);

// The key window, nil when none.
id keyWindow();

}  // namespace axo::standin
