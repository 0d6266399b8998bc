// Drags, scripted and never blocking: as destination, the harness carries
// the drag pasteboard over the windows and sends the destination messages
// to the view that registered one of its types; as source,
// dragImage:at:offset:event:pasteboard:source:slideBack: records what was
// started and ends at once with the scripted operation.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/ObjC.h>

#include <deque>

namespace axo::standin::objc {

namespace {

// ---------------------------------------------------------------------------
// Registration

void registerForDraggedTypes(id self, SEL, id types) {
  // The copy is taken before the old array is released, so registering the array already held
  // still works.
  ViewEventState& state = viewEventState(self);
  id copy = send<id>(types, sel("copy"));
  send<void>(state.draggedTypes, sel("release"));
  state.draggedTypes = copy;
}

void unregisterDraggedTypes(id self, SEL) {
  ViewEventState& state = viewEventState(self);
  send<void>(state.draggedTypes, sel("release"));
  state.draggedTypes = nil;
}

// Never nil: with nothing registered the answer is an empty autoreleased array.
id registeredDraggedTypes(id self, SEL) {
  const id types = viewEventState(self).draggedTypes;
  return types != nil ? types : autorelease(newArray({}));
}

// ---------------------------------------------------------------------------
// The dragging info a destination is handed

struct InfoState {
  id window = nil;  // not retained: the harness holds it for the drag
  NSPoint location{};
  // Copied from the arrival when the info is made, so a mask set during a drag applies only from
  // the next drag on.
  NSUInteger sourceMask = 0;
  NSInteger sequence = 0;
};
using Info = NativeState<InfoState>;
Class infoClass = Nil;

// Each info answers the one board named by NSDragPboard, so the harness's offers and the
// destination read the same object.
id infoPasteboard(id, SEL) { return send<id>(toId(appkit.pasteboard), sel("pasteboardWithName:"), NSDragPboard); }
NSPoint infoLocation(id self, SEL) { return Info::of(self).location; }
NSUInteger infoMask(id self, SEL) { return Info::of(self).sourceMask; }
id infoSource(id, SEL) { return nil; }  // another program
id infoWindow(id self, SEL) { return Info::of(self).window; }
NSInteger infoSequence(id self, SEL) { return Info::of(self).sequence; }

// ---------------------------------------------------------------------------
// A drag that arrives from another program

struct Arrival {
  id info = nil;    // retained while a drag is over the windows
  id target = nil;  // retained; the view the messages go to
  id window = nil;  // retained
  // The target's last answer to draggingEntered: or draggingUpdated:; dropAt takes 0 as a refusal.
  NSUInteger lastAnswer = 0;
  NSUInteger sourceMask = kDefaultDragSourceMask;
  // Counts drags: each new info takes the next number, starting at 1, and resetDrags leaves the
  // count as it is.
  NSInteger sequence = 0;
};
Arrival& arrival() {
  static auto* a = new Arrival();
  return *a;
}

bool responds(id object, const char* selector) {
  return class_respondsToSelector(object_getClass(object), sel(selector));
}

// The deepest view under the point, or an ancestor of it, that registered
// a type the pasteboard offers.
id destinationAt(id window, NSPoint base) {
  // Walks up from the hit view through its superviews, and the first view whose registered types
  // meet the board's types wins. With no content view or no hit, there is no destination.
  const id content = send<id>(window, sel("contentView"));
  const id board = infoPasteboard(nil, nullptr);
  for (id v = content != nil ? send<id>(content, sel("hitTest:"), base) : nil; v != nil;
       v = send<id>(v, sel("superview"))) {
    const id types = viewEventState(v).draggedTypes;
    if (types != nil && send<id>(board, sel("availableTypeFromArray:"), types) != nil) return v;
  }
  return nil;
}

// The new pair is retained before the old is released, so setting the same target again keeps it
// alive.
void setTarget(id target, id window) {
  Arrival& a = arrival();
  if (target != nil) CFRetain(target);
  if (window != nil) CFRetain(window);
  if (a.target != nil) CFRelease(a.target);
  if (a.window != nil) CFRelease(a.window);
  a.target = target;
  a.window = window;
}

// draggingExited: goes only to a target that implements it; then target and window are dropped and
// the answer forgotten, while the info stays for the rest of the drag.
void exitTarget() {
  Arrival& a = arrival();
  if (a.target != nil && responds(a.target, "draggingExited:")) send<void>(a.target, sel("draggingExited:"), a.info);
  setTarget(nil, nil);
  a.lastAnswer = 0;
}

// Made on the first dragTo of a drag and kept until endArrival, so every message of one drag
// carries the same info and sequence number.
id ensureInfo() {
  Arrival& a = arrival();
  if (a.info == nil) {
    a.info = allocateInstance(infoClass);
    Info::of(a.info).sourceMask = a.sourceMask;
    Info::of(a.info).sequence = ++a.sequence;
  }
  return a.info;
}

// Sends no message to the target; callers send draggingExited: first when one is due.
void endArrival() {
  Arrival& a = arrival();
  setTarget(nil, nil);
  if (a.info != nil) CFRelease(a.info);
  a.info = nil;
  a.lastAnswer = 0;
}

// ---------------------------------------------------------------------------
// A drag this process starts

struct DragEnd {
  CGPoint screen;
  NSUInteger operation;
};
std::deque<DragEnd>& scriptedEnds() {
  static auto* ends = new std::deque<DragEnd>();
  return *ends;
}
std::vector<DragRecord>& dragRecords() {
  static auto* records = new std::vector<DragRecord>();
  return *records;
}

// Nothing is dragged: the call records what was asked and ends at once, at the oldest scripted end
// if one is queued, otherwise at the starting point in screen coordinates with operation 0.
void dragImage(id self, SEL, id image, NSPoint at, NSSize offset, id event, id pasteboard, id source, BOOL slideBack) {
  DragRecord r;
  r.view = self;
  r.hasImage = image != nil;
  if (image != nil) {
    r.imageSize = send<NSSize>(image, sel("size"));
    size_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = imagePixels(image, &w, &h);
    // Reads every fourth byte from index 3, the alpha of the RGBA pixels; the first non-zero alpha
    // marks the image as drawn and stops the scan.
    for (size_t i = 3; i < pixels.size() && !r.imageDrawn; i += 4) r.imageDrawn = pixels[i] != 0;
  }
  r.at = at;
  // A nil view converts the point to the window's base coordinates.
  r.atInBase = send<NSPoint>(self, sel("convertPoint:toView:"), at, nil);
  r.offset = offset;
  r.eventType = send<NSUInteger>(event, sel("type"));
  r.pasteboardName = utf8Of(send<id>(pasteboard, sel("name")));
  r.contents = pasteboardEntries(pasteboard);
  r.slideBack = slideBack;
  const id window = viewWindow(self);
  // Outside a window the base point is taken as the screen point unconverted.
  DragEnd end{window != nil ? CGPoint(send<NSPoint>(window, sel("convertBaseToScreen:"), r.atInBase)) : CGPoint(r.atInBase),
              0};
  if (!scriptedEnds().empty()) {
    end = scriptedEnds().front();
    scriptedEnds().pop_front();
  }
  r.endedAt = end.screen;
  r.operation = end.operation;
  dragRecords().push_back(r);
  // The record is stored first; the source hears of the end only if it implements
  // draggedImage:endedAt:operation:.
  if (source != nil && responds(source, "draggedImage:endedAt:operation:")) {
    send<void>(source, sel("draggedImage:endedAt:operation:"), image, NSPoint(end.screen), end.operation);
  }
}

}  // namespace

// Each value is classed in this order: no value is declared, a string is string, data is data with
// its bytes, an array is strings, with a non-string item given by its class name, and anything
// else takes its class name as the kind. For example, a filenames array of two paths gives strings
// with two entries.
std::vector<PasteboardEntry> pasteboardEntries(id board) {
  std::vector<PasteboardEntry> entries;
  for (id type : objectsOf(send<id>(board, sel("types")))) {
    PasteboardEntry e;
    e.type = utf8Of(type);
    const id value = pasteboardValue(board, type);
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    if (value == nil) {
      e.kind = "declared";
    } else if (isString(value)) {
      e.kind = "string";
      e.strings.push_back(utf8Of(value));
    } else if (dataBytes(value, &bytes, &length)) {
      e.kind = "data";
      e.bytes.assign(bytes, bytes + length);
    } else if (isArray(value)) {
      e.kind = "strings";
      for (id item : objectsOf(value)) e.strings.push_back(isString(item) ? utf8Of(item) : class_getName(object_getClass(item)));
    } else {
      e.kind = class_getName(object_getClass(value));
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

void registerDrags() {
  class_addMethod(appkit.view, sel("registerForDraggedTypes:"), imp(&registerForDraggedTypes), "v@:@");
  class_addMethod(appkit.view, sel("unregisterDraggedTypes"), imp(&unregisterDraggedTypes), "v@:");
  class_addMethod(appkit.view, sel("registeredDraggedTypes"), imp(&registeredDraggedTypes), "@@:");
  class_addMethod(appkit.view, sel("dragImage:at:offset:event:pasteboard:source:slideBack:"), imp(&dragImage),
                  "v@:@{CGPoint=dd}{CGSize=dd}@@@c");
  infoClass = allocateClass("AxoDraggingInfo", foundation.object,
                            {{"draggingPasteboard", imp(&infoPasteboard)},
                             {"draggingLocation", imp(&infoLocation)},
                             {"draggingSourceOperationMask", imp(&infoMask)},
                             {"draggingSource", imp(&infoSource)},
                             {"draggingDestinationWindow", imp(&infoWindow)},
                             {"draggingSequenceNumber", imp(&infoSequence)}});
  Info::add(infoClass);
  objc_registerClassPair(infoClass);
}

}  // namespace axo::standin::objc

namespace axo::standin {

using objc::arrival;
using objc::sel;
using objc::send;

id dragPasteboard() { return objc::infoPasteboard(nil, nullptr); }

// Text that newString cannot turn into a string is a fault, and the board stays as it was.
void offerDragString(const std::string& text) {
  id string = objc::newString(text);
  if (string == nil) {
    AxoStandinFault("offerDragString", "the text is not UTF-8");
    return;
  }
  objc::setPasteboardValue(dragPasteboard(), NSStringPboardType, string);
  CFRelease(string);
}

// Paths that do not convert are dropped, so the array can be shorter than the list; an empty list
// still stores an empty array.
void offerDragFileNames(const std::vector<std::string>& paths) {
  std::vector<id> strings;
  for (const std::string& path : paths) {
    if (id s = objc::newString(path); s != nil) strings.push_back(s);
  }
  id array = objc::newArray(strings);
  for (id s : strings) CFRelease(s);
  objc::setPasteboardValue(dragPasteboard(), NSFilenamesPboardType, array);
  CFRelease(array);
}

// Goes through NSColor's own writing, so the board holds the 32-byte form that colorFromPasteboard
// reads back.
void offerDragColor(double red, double green, double blue, double alpha) {
  id color = send<id>(objc::toId(objc::appkit.color), sel("colorWithDeviceRed:green:blue:alpha:"), CGFloat(red),
                      CGFloat(green), CGFloat(blue), CGFloat(alpha));
  send<void>(color, sel("writeToPasteboard:"), dragPasteboard());
}

// Stores data under any type name, which pasteboardEntries then reports as data.
void offerDragData(const std::string& type, const std::vector<uint8_t>& bytes) {
  id name = objc::newString(type);
  id data = objc::newData(bytes.data(), bytes.size());
  objc::setPasteboardValue(dragPasteboard(), name, data);
  CFRelease(data);
  CFRelease(name);
}

// Stores the object itself; pasteboardEntries reports it by what it is, down to its class name.
void offerDragObject(const std::string& type, id object) {
  id name = objc::newString(type);
  objc::setPasteboardValue(dragPasteboard(), name, object);
  CFRelease(name);
}

// Takes effect with the next drag's info, not the one under way.
void setDragSourceOperationMask(unsigned long mask) { arrival().sourceMask = mask; }

// The point has y down from the window's top and is flipped into base coordinates: in a window 400
// high, point (10, 30) gives base (10, 370), and the pointer moves to the frame origin plus that.
unsigned long dragTo(id window, CGPoint point) {
  if (window == nil || !objc::isKindOf(window, objc::appkit.window)) {
    AxoStandinFault("dragTo", "not a window");
    return 0;
  }
  objc::Arrival& a = arrival();
  const NSRect frame = send<NSRect>(window, sel("frame"));
  const NSPoint base{point.x, frame.size.height - point.y};
  setPointer(CGPoint{frame.origin.x + base.x, frame.origin.y + base.y});
  AutoreleasePoolScope pool;
  const id info = objc::ensureInfo();
  objc::Info::of(info).location = base;
  objc::Info::of(info).window = window;
  const id target = objc::destinationAt(window, base);
  // A change of destination sends draggingExited: to the old target and draggingEntered: to the
  // new one, and the same target gets draggingUpdated:. A target without draggingEntered: answers
  // 0, and one without draggingUpdated: keeps its last answer.
  if (target != a.target) {
    objc::exitTarget();
    // With no destination the answer is 0, but the info is still held, so the drag goes on until
    // dragLeave or dropAt.
    if (target == nil) return 0;
    objc::setTarget(target, window);
    a.lastAnswer = objc::responds(target, "draggingEntered:") ? send<NSUInteger>(target, sel("draggingEntered:"), info) : 0;
  } else if (target != nil && objc::responds(target, "draggingUpdated:")) {
    a.lastAnswer = send<NSUInteger>(target, sel("draggingUpdated:"), info);
  }
  return a.lastAnswer;
}

// Exits the target and then drops the info, so the next dragTo starts a new drag with a new
// sequence number.
void dragLeave() {
  AutoreleasePoolScope pool;
  objc::exitTarget();
  objc::endArrival();
}

// Moves to the point first, so the destination is judged there.
bool dropAt(id window, CGPoint point) {
  dragTo(window, point);
  AutoreleasePoolScope pool;
  objc::Arrival& a = arrival();
  bool done = false;
  // Otherwise prepareForDragOperation: must not refuse, a missing one counting as yes;
  // performDragOperation: must exist and answer YES; only then is concludeDragOperation: sent. The
  // drag ends either way, and the answer is perform's.
  if (a.target != nil && a.lastAnswer == 0) {
    objc::exitTarget();  // a refused drop leaves, as on the platform
  } else if (a.target != nil) {
    const id target = a.target;
    const id info = a.info;
    const bool prepared = !objc::responds(target, "prepareForDragOperation:") ||
                          send<BOOL>(target, sel("prepareForDragOperation:"), info);
    if (prepared && objc::responds(target, "performDragOperation:")) {
      done = send<BOOL>(target, sel("performDragOperation:"), info);
    }
    if (done && objc::responds(target, "concludeDragOperation:")) send<void>(target, sel("concludeDragOperation:"), info);
  }
  objc::endArrival();
  return done;
}

// Queued in order; each dragImage takes the oldest.
void scriptDragEnd(CGPoint screenPoint, unsigned long operation) {
  objc::scriptedEnds().push_back(objc::DragEnd{screenPoint, operation});
}

// Hands over every record and leaves the list empty.
std::vector<DragRecord> takeDragRecords() {
  std::vector<DragRecord> records;
  records.swap(objc::dragRecords());
  return records;
}

// Ends any drag without draggingExited:, restores the default mask and drops the scripted ends and
// records.
void resetDrags() {
  objc::endArrival();
  arrival().sourceMask = kDefaultDragSourceMask;
  objc::scriptedEnds().clear();
  objc::dragRecords().clear();
}

}  // namespace axo::standin
