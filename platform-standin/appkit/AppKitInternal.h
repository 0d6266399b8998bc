// What the stand-in's AppKit classes share among themselves.
#pragma once

#include "foundation/FoundationInternal.h"

#include <AxoStandin/Display.h>

#include <CoreGraphics/CoreGraphics.h>

namespace axo::standin::objc {

struct AppKitClasses {
  Class responder, application, screen, event, cursor, color, font, fontDescriptor, fontManager, graphicsContext,
      image, pasteboard, menu, menuItem, popUpButtonCell, savePanel, openPanel, view, window;
};
// Filled by bootAppKit.
extern AppKitClasses appkit;

// The pasteboard's contents for one type (nil when absent), and storing
// them (retained; the type added when missing).
id pasteboardValue(id pasteboard, id type);
void setPasteboardValue(id pasteboard, id type, id value);

void registerApplication();
void registerColorsAndPasteboards();
void registerFonts();
void registerImages();
void registerMenus();
void registerPanels();
void registerViews();
void registerWindows();
void registerTextFields();
void registerOpenGL();
void registerKeys();

// What views and windows ask of each other. The window a view is in (nil
// outside one).
id viewWindow(id view);
// Puts a view and its subtree in a window (nil: out of one), then sends
// viewDidMoveToWindow to each in tree order; what they invalidated outside a
// window goes to the new one.
void moveSubtreeToWindow(id view, id window);
// A rectangle in the window's base coordinates to draw at the next pass.
void invalidateWindowRect(id window, CGRect baseRect);
// Rectangles waiting to be drawn are kept in the order given, up to
// kMostDirtyRects; one more and they become their union, so an editor that
// invalidates at every idle while nothing displays keeps a few, not thousands.
void addDirtyRect(std::vector<CGRect>& rects, CGRect rect);
// Called before a view leaves its window: a first responder inside it
// resigns (its answer cannot keep the focus) and the window takes over.
void resignFirstResponderInside(id window, id view);
// The window's backing store (NULL for an empty window) and the region to
// draw, taken: the window is clean afterwards.
CGContextRef windowBackingContext(id window);
// Its memory: premultiplied native ARGB words, rows from the top.
const std::vector<uint32_t>& windowBackingPixels(id window, size_t* width);
std::vector<uint32_t>& windowBackingPixelsForWriting(id window, size_t* width);
std::vector<CGRect> takeWindowDirtyRects(id window);
// The window's background colour as R, G, B, A (opaque white by default).
void windowBackgroundRGBA(id window, CGFloat rgba[4]);
// The rectangles the display pass is drawing for the view, in its
// coordinates; false when it is not drawing that view.
bool rectsBeingDrawn(id view, const NSRect** rects, NSInteger* count);
// Every live window, back to front.
std::vector<id> windowsBackToFront();
// Premultiplied native ARGB words as straight R, G, B, A bytes.
std::vector<uint8_t> straightRGBA(const uint32_t* words, size_t count);
// A colour's device R, G, B, A.
void colorComponents(id color, CGFloat rgba[4]);
// Whether `view` is `ancestor` or lies inside it.
bool isDescendantOf(id view, id ancestor);

// What a view keeps for the event side, released with it.
struct ViewEventState {
  std::vector<id> trackingAreas;  // retained, in the order added
  id draggedTypes = nil;          // retained array, nil when none registered
};
ViewEventState& viewEventState(id view);
void releaseViewEventState(id view);
// A view going away leaves no key-view link to it.
void forgetKeyViewLinks(id view);
// The view's visible part in its window's base coordinates: its bounds cut
// by every ancestor's; null when it or an ancestor is hidden.
CGRect visibleRectInBase(id view);
void registerScrolling();
void registerDrags();
// What a pasteboard holds, as the harness reports it.
std::vector<PasteboardEntry> pasteboardEntries(id board);
// Sends updateTrackingAreas to the view and its subtree, in tree order.
void sendUpdateTrackingAreas(id view);
void registerTracking();

// Every live window, back to front as a user sees them: by level, then by
// the order they were brought forward (not retained).
std::vector<id> windowsInOrder();

}  // namespace axo::standin::objc

namespace axo::standin {

// Tracking areas as the pointer reaches a screen point: exits, entries and
// cursor updates go to their owners, and moves when asked (no button held).
// With a button held only the areas enabled during drags follow.
void updateTrackingAreasForPointer(CGPoint screen, uint32_t carbonModifiers, bool sendMoves, bool buttonHeld);
// Every area forgets whether the pointer was inside it.
void resetTrackingStates();
// The pointer capture (the view that took a press, and its window) ends when
// that window orders out and when that view leaves it: the press's drags and
// release then go where the pointer is, and nothing keeps the two alive.
void endCaptureOfWindow(id window);
// `view` and its subtree move to `window` (nil: out of one).
void endCaptureInside(id view, id window);
// No drag over the windows, no drag scripts or records.
void resetDrags();

// NSApp's currentEvent for the life of the object, also when a handler
// raises.
class CurrentEventScope {
 public:
  explicit CurrentEventScope(id event);
  ~CurrentEventScope();
  CurrentEventScope(const CurrentEventScope&) = delete;
  CurrentEventScope& operator=(const CurrentEventScope&) = delete;
};

// The menu half of resetModal.
void resetMenuScripts();

}  // namespace axo::standin
