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
// - The key-view loop: setNextKeyView: also makes the new next view's
//   previousKeyView this one; links are not retained and a view that goes
//   away is taken out of every link. selectKeyViewFollowingView: (and
//   ...PrecedingView:) walks nextKeyView (previousKeyView) from the given
//   view and makes first responder the first view that is in this window,
//   shown (no hidden ancestor) and answers YES to canBecomeKeyView (NSView's
//   default: acceptsFirstResponder and shown); once round without one, the
//   focus stays.
// - One window is key at a time: a window that becomes key first posts the
//   resigned-key notification of the one before it, then its own became-key
//   notification, each with the window as object. A key window that orders
//   out or goes away resigns.
//
// Events (points are given from the window's top left, as a user sees it,
// and converted to AppKit's base and screen coordinates):
// - Every call first sets the input model's hardware state to what the
//   event says (pointer, the button pressed or released, modifiers), then
//   queues the event. The timeline of AxoStandin/Input.h feeds the same
//   queue: each step that changes the pointer or the buttons becomes the
//   events a hand makes (a move, or a drag while a button is held, then the
//   releases, then the presses), in screen coordinates, going to the window
//   under the pointer, or, for drags and ups, to where the down went.
// - The queue is delivered in order whenever no dispatch is running: at once
//   for a call made outside one; while a dispatch runs (a polling loop in
//   mouseDown:) the state changes at once and the events wait until the
//   running dispatch returns, as the real mouse-up waits in the queue on the
//   platform. RunCurrentEventLoop never dispatches one.
// - Each dispatched event runs in its own autorelease pool, drained after
//   it, with NSApp's currentEvent the event (nil outside a dispatch). A
//   raise that escapes a handler is a fault at the dispatch.
// - Mouse down: the window becomes key if it was not (its notifications
//   come first); the view hitTest: finds (the window when none) gets the
//   down, unless the click made the window key and the view's
//   acceptsFirstMouse: answers NO, in which case neither the down nor its
//   drags and up reach anything. A left down on a view that is not first
//   responder and answers YES to acceptsFirstResponder makes it first
//   responder first. Drags and the up of that button go to the view that
//   took the down; without a down, to the view under the pointer.
//   Selectors per button: 0 left (mouseDown: ...), 1 right (rightMouse...),
//   2 to 4 other (otherMouse...); buttonNumber is the button.
// - Click counts: a down with a given count (> 0) has that count; otherwise
//   a down of the same button in the same window within the double-click
//   interval (0.5 s unless set) and within kDoubleClickDistance points in x
//   and y of the last down counts one more than it, else 1. The drags and
//   the up carry their down's count.
// - Wheel: scrollWheel: to the view under the point, with deltaX and deltaY.
// - Keys go to the key window (dropped when there is none). A key-down with
//   command, control or option held is first sent as performKeyEquivalent:
//   to the content view (NSView's default asks its subviews in order until
//   one answers YES); when none does, and for every other key-down, keyDown:
//   goes to the first responder. keyUp: goes to the first responder.
// - The pointer capture (the view that took a down) ends when its window
//   orders out and when that view leaves its window; later drags and the up
//   then go to the view under the pointer, as without a down.
// - Tracking areas follow the pointer at every mouse event, before it is
//   sent, in every visible window: an area's owner (not retained) gets
//   mouseExited: and mouseEntered: as the pointer crosses the area (0x1),
//   cursorUpdate: on entry (0x4 only), and mouseMoved: inside it, also on
//   entry, for a move with no button held (0x2); exits first, then entries,
//   then moves, each in tree order. After a down and until the last button
//   is up only areas enabled during drags (0x400) follow; the others keep
//   their state and catch up right after that up is sent, as the window
//   system sends them after the release. An area's first state is where the
//   pointer is when it is added in a window (or at the first event after
//   its view enters one); with assume-inside (0x100) it starts inside. With
//   in-visible-rectangle (0x200) its rectangle is ignored and the view's
//   visible part is used. updateTrackingAreas goes to each view of a
//   subtree after it enters a window, and to a view and its subtree once
//   after its frame changes while in a window (autoresizing included).
// - scrollRect:by: moves the pixels already in the window's store that lie
//   in the rectangle and the view's visible part by the offset (in the
//   view's coordinates, so down for a flipped view), clipped to the visible
//   part; it invalidates nothing.
#pragma once

#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>
#include <objc/objc.h>

#include <cstdint>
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
// (y up from its bottom left), in the order invalidated, clipped to it. At
// most kMostDirtyRects are kept: one more and they become their union (a
// view outside a window keeps its own the same way).
constexpr size_t kMostDirtyRects = 8;
std::vector<CGRect> windowDirtyRects(id window);

// The key window, nil when none.
id keyWindow();

// ---------------------------------------------------------------------------
// Host windows

struct HostWindowOptions {
  CGSize size{400, 300};
  CGPoint topLeft{100, 100};  // on the first screen, from its top left
  bool flippedContent = false;
  bool hasBackground = false;  // else opaque white
  CGFloat background[4] = {1, 1, 1, 1};
  bool makeKey = true;
};
// A borderless window (count 1: the caller releases it), ordered front and,
// when asked, key. Its content view is a plain view, or a flipped one.
id makeHostWindow(const HostWindowOptions& options = {});

// The first screen's size.
CGSize screenSize();

// ---------------------------------------------------------------------------
// Events (the rules at the top of this header)

constexpr double kDefaultDoubleClickInterval = 0.5;  // seconds
constexpr double kDoubleClickDistance = 4;           // points

// Buttons 0 left, 1 right, 2 to 4 other; modifiers as Carbon bits (cmdKey,
// shiftKey, optionKey, controlKey, alphaLock); clickCount 0 counts by the
// rule above.
void mouseDown(id window, CGPoint point, int button = 0, uint32_t carbonModifiers = 0, long clickCount = 0);
void mouseDragged(id window, CGPoint point, int button = 0, uint32_t carbonModifiers = 0);
void mouseUp(id window, CGPoint point, int button = 0, uint32_t carbonModifiers = 0);
// A down and an up at one point.
void click(id window, CGPoint point, int button = 0, uint32_t carbonModifiers = 0, long clickCount = 0);
// The pointer moves with no button: tracking areas.
void mouseMoved(id window, CGPoint point, uint32_t carbonModifiers = 0);
void scrollWheel(id window, CGPoint point, double deltaX, double deltaY, uint32_t carbonModifiers = 0);

struct KeyPress {
  std::string characters;
  std::string charactersIgnoringModifiers;  // empty: the characters
  unsigned short keyCode = 0;
  uint32_t carbonModifiers = 0;
};
void keyDown(const KeyPress& press);
void keyUp(const KeyPress& press);
// A down and an up.
void key(const KeyPress& press);
// One key-down and key-up per character (UTF-8) to the key window's first
// responder, with the US keyboard's key code (0 for characters it lacks)
// and shift for capitals; the modifiers are up afterwards.
void type(const std::string& text);

// Delivers what waits in the queue, unless a dispatch is running.
void deliverPendingEvents();
bool dispatchRunning();

// The harness's advance: moves the virtual clock by that time, firing timers
// at their dates and delivering the timeline's due steps in time order.
// Steps are delivered between run-loop advances, never inside one, so a
// polling loop that a delivered event starts can pump the run loop.
void runFor(double milliseconds);

void setDoubleClickInterval(double seconds);
double doubleClickInterval();

// Displays every visible window after each dispatched event, each
// RunCurrentEventLoop and each step of runFor (off by default), so a test
// can look at pixels in the middle of a drag.
void setDisplayAtEveryPump(bool on);

// The queue emptied, the capture and the click history forgotten, any drag
// over the windows dropped (its destination is not told), drag scripts and
// records cleared, the defaults back.
void resetEvents();

// ---------------------------------------------------------------------------
// What a user would see. (Also: currentCursorName() in AxoStandin/AppKit.h
// for the cursor last set, takeUnhandledEvents() above for the beeps, and
// liveInstanceSummary() in AxoStandin/ObjC.h for the live objects.)

struct WindowRecord {
  id window;      // not retained
  CGRect frame;   // screen coordinates, y up from the bottom of the first screen
  long level;
  double alpha;
  bool opaque;
  bool key;
  // The content view's stringValue when it answers one (a tooltip window's
  // field), else empty.
  bool hasText;
  std::string text;
};
// The visible windows, back to front as the screen shows them (by level,
// then by the order they came forward).
std::vector<WindowRecord> visibleWindows();

// The tree under a view (or a window's content view), one line per view,
// indented two spaces per level, in tree order: the class, the frame in the
// superview's coordinates, and " flipped", " hidden", " first responder"
// where they hold. Example: "  NSView (10, 20, 100, 50) hidden".
std::string viewTreeDump(id viewOrWindow);

// The key window's first responder (the window itself when no view has
// the focus); nil when no window is key.
id focusedResponder();

// ---------------------------------------------------------------------------
// Pasteboards as a user would find them

struct PasteboardEntry {
  std::string type;
  // "string" (strings holds it), "strings" (an array, file names: each one,
  // or the class name of what is not a string), "data" (bytes), "declared"
  // (a type without a value yet), or the class name of another value.
  std::string kind;
  std::vector<std::string> strings;
  std::vector<uint8_t> bytes;
};
// Every type of the named pasteboard in the order declared; empty for a
// board nobody made.
std::vector<PasteboardEntry> pasteboardContents(const std::string& name);

// ---------------------------------------------------------------------------
// Drags, scripted; nothing blocks.
//
// A drag from another program: the test fills the drag pasteboard (the one
// named NSDragPboard, emptied with the others by resetPasteboards) and moves
// it over a window. The destination is the deepest view under the point, or
// its nearest ancestor, that registered one of the offered types; when it
// changes, the old one gets draggingExited: and the new one
// draggingEntered:, else draggingUpdated:, each only when implemented, with a
// dragging info whose draggingPasteboard is the drag pasteboard and whose
// draggingLocation is the point in base coordinates (the pointer of the
// input model is there too). An unimplemented draggingEntered: answers 0,
// an unimplemented draggingUpdated: keeps the last answer. A drop moves
// there first; when the last answer is 0 the destination gets
// draggingExited: instead, otherwise prepareForDragOperation: (a NO stops
// it), performDragOperation: and, after a YES, concludeDragOperation:, each
// only when implemented.
constexpr unsigned long kDefaultDragSourceMask = 1 | 2 | 4 | 16;  // copy, link, generic, move

id dragPasteboard();
void offerDragString(const std::string& text);                 // NSStringPboardType
void offerDragFileNames(const std::vector<std::string>& paths);  // NSFilenamesPboardType, an array
void offerDragColor(double red, double green, double blue, double alpha);  // as NSColor writes it
void offerDragData(const std::string& type, const std::vector<uint8_t>& bytes);
void offerDragObject(const std::string& type, id object);  // what another program put there (retained)
void setDragSourceOperationMask(unsigned long mask);
// The point from the window's top left; answers the destination's last
// answer (0 when none).
unsigned long dragTo(id window, CGPoint point);
// The drag leaves every window: draggingExited: to the destination.
void dragLeave();
// Answers what performDragOperation: answered (false when not sent).
bool dropAt(id window, CGPoint point);

// A drag started with dragImage:at:offset:event:pasteboard:source:slideBack:
// is recorded, then the source gets draggedImage:endedAt:operation: (when
// it implements it) before the call returns, with the next scripted end,
// by default where the image started, on the screen, and operation 0.
void scriptDragEnd(CGPoint screenPoint, unsigned long operation);

struct DragRecord {
  id view;  // not retained
  bool hasImage = false;
  CGSize imageSize{};
  bool imageDrawn = false;  // something was drawn into the image (not blank)
  CGPoint at{};             // in the view's coordinates
  CGPoint atInBase{};
  CGSize offset{};
  unsigned long eventType = 0;  // of the event passed (0 for nil)
  std::string pasteboardName;
  std::vector<PasteboardEntry> contents;  // at the start
  bool slideBack = false;
  CGPoint endedAt{};  // screen
  unsigned long operation = 0;
};
// The drags started since the last call, oldest first; clears them.
std::vector<DragRecord> takeDragRecords();

// The display pass of one window, in its own autorelease pool: the dirty
// region is cleared to the background colour (opaque white unless set),
// then each visible view meeting it gets drawRect: with the union of its
// dirty rectangles (getRectsBeingDrawn:count: lists them), back to front,
// with the current NSGraphicsContext's port the window's context moved to
// the view's origin (flipped for a flipped view), the text matrix the
// identity and the clip its visible part within the region. Then the window
// is clean; what is invalidated while drawing waits for the next pass. A
// raise that escapes drawRect: is a fault, and the pass goes on.
void displayWindow(id window);

// The window's backing store, y up, one pixel per point (for the CGProbe
// counters, the golden comparisons and PNG snapshots); NULL for nil or an
// empty window. Owned by the window.
CGContextRef windowContext(id window);
// The window's pixels as straight R, G, B, A bytes, rows from the top;
// empty for nil or an empty window.
std::vector<uint8_t> windowPixelsRGBA(id window, size_t* width, size_t* height);
// Those pixels as the bytes of an RGBA PNG file, by the encoder the goldens
// are written with, so that a snapshot and the golden it matches are the
// same bytes; empty for nil or an empty window. Throws std::bad_alloc when
// memory runs out, as the vectors of the harness do.
std::vector<uint8_t> windowPNG(id window);

// ---------------------------------------------------------------------------
// Text fields, OpenGL views and snapshots of windows and the screen.
//
// A text field that becomes first responder puts a field editor (an
// NSTextView) inside itself and makes it the window's first responder, with
// the field as its delegate. Keys typed into the editor go to the end of the
// text, except with command, control or option held (such a key, left by
// every key equivalent, inserts nothing; shift types); backspace (0x7F or
// 0x08) deletes the last character; each change
// sets the field's stringValue and sends it textDidChange:. Return, enter,
// tab, back-tab (or shift-tab) and escape ask the field's delegate
// control:textView:doCommandBySelector: with insertNewline:, insertTab:,
// insertBacktab: and cancelOperation:; on NO, return makes the window first
// responder (editing ends), tab and back-tab send the window
// selectKeyViewFollowingView: or selectKeyViewPrecedingView: with the field,
// escape does nothing. Editing also ends when the editor resigns (another
// responder, or the field leaving its window); a field that left its window
// during a command is left alone by the default.
//
// sizeToFit: width = the text's advance, height = the font's ascent +
// descent + leading rounded up; each plus 2 x 2 (horizontal) or 2 x 1
// (vertical) points of margin, and 2 x 1 for the frame of a bordered or
// bezeled field. The text hangs from the top of the area inside the frame
// and margins, aligned left (0), right (1) or centred (2), and is clipped
// to the inside of the frame.

// A text field in a visible window, as a user sees it: its frame in the
// window's top-left coordinates, its font, alignment and text, and whether
// it is being edited.
struct TextFieldInfo {
  id field;   // not retained
  id window;  // not retained
  CGRect frame;
  std::string fontFamily;
  double fontSize;
  long alignment;
  std::string text;
  bool editing;
};
// Every shown field, windows back to front, each window's tree in order.
std::vector<TextFieldInfo> openTextFields();

// What an OpenGL object has been told: a pixel format's attribute list as
// given (ending with its 0), a context's parameters (the last values set for
// each), flushBuffer and update counts and whether it is current. Empty or
// zero for anything else.
std::vector<uint32_t> openGLPixelFormatAttributes(id pixelFormat);
struct OpenGLContextRecord {
  std::vector<std::pair<long, std::vector<int32_t>>> parameters;  // in the order first set
  unsigned long flushes = 0;
  unsigned long updates = 0;
  bool current = false;
};
OpenGLContextRecord openGLContextRecord(id context);

// A window's pixels as an image (count 1; NULL for nil or an empty window).
CGImageRef windowImage(id window);
// The first screen as a user sees it: a dark grey desktop, then every
// visible window by level (low first) and, within a level, back to front,
// each painted at its place with its alpha. Shadows are not drawn. Straight
// R, G, B, A rows from the top.
std::vector<uint8_t> screenPixelsRGBA(size_t* width, size_t* height);
CGImageRef screenImage();
bool writeScreenPNG(const std::string& path);

}  // namespace axo::standin
