// The harness face of AppKit's objects without windows: events made as the
// display will dispatch them, NSApp's current event, the cursor last set,
// the graphics-context stack, an image's pixels, and the pasteboards.
// Screens and the pointer come from AxoStandin/Input.h.
#pragma once

#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <objc/objc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace axo::standin {

// The fields of an NSEvent (types and flags as AppKit numbers them: 1 left
// mouse down, 6 left mouse dragged, 5 mouse moved; shift 0x20000, control
// 0x40000, option 0x80000, command 0x100000).
struct EventFields {
  unsigned long type = 0;
  CGPoint locationInWindow{};  // window base coordinates, y up
  unsigned long modifierFlags = 0;
  long buttonNumber = 0;  // 0 to 4
  long clickCount = 0;
  double deltaX = 0;
  double deltaY = 0;
  std::string characters;
  std::string charactersIgnoringModifiers;
  unsigned short keyCode = 0;
  id window = nullptr;  // not retained
  double timestamp = 0;  // seconds
};
// A new event (count 1).
id makeEvent(const EventFields& fields);

// NSApp's currentEvent while an event is dispatched (retained meanwhile).
void pushCurrentEvent(id event);
void popCurrentEvent();

// The selector name of the cursor last set ("arrowCursor", "_copyDragCursor"
// ...); empty before any.
std::string currentCursorName();
void resetCursor();

// The graphics-context stack that NSGraphicsContext's currentContext reads
// (lockFocus and the display push onto it). The port is retained meanwhile.
void pushGraphicsContext(CGContextRef port, bool flipped);
void popGraphicsContext();
size_t graphicsContextDepth();

// An NSImage's pixels, premultiplied R, G, B, A bytes, rows from the top;
// empty for anything that is not an image.
std::vector<uint8_t> imagePixels(id image, size_t* width, size_t* height);

// Every named pasteboard emptied.
void resetPasteboards();

}  // namespace axo::standin
