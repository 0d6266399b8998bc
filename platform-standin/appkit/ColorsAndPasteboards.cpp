// NSColor (device RGB components kept as given, also outside 0..1) and
// NSPasteboard (named in-process boards). A board keeps whatever is put on
// it, typed or not, and never cleans it for the reader.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/AppKit.h>

#include <cstring>
#include <map>

namespace axo::standin::objc {

namespace {

// ---------------------------------------------------------------------------
// NSColor

struct ColorState {
  // Defaults give opaque black, but every colour made here passes all four components through
  // makeColor.
  CGFloat red = 0, green = 0, blue = 0, alpha = 1;
  id colorSpaceName = nil;  // a constant
};
using Color = NativeState<ColorState>;

// Every colour is built here and autoreleased, so the factory methods hand back objects the caller
// does not own.
id makeColor(CGFloat r, CGFloat g, CGFloat b, CGFloat a, id space) {
  id color = allocateInstance(appkit.color);
  Color::of(color) = ColorState{r, g, b, a, space};
  return autorelease(color);
}

// The two factories differ only in the space constant they record, which colorUsingColorSpaceName:
// compares by identity.
id colorWithDeviceRGBA(id, SEL, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  return makeColor(r, g, b, a, NSDeviceRGBColorSpace);
}
id colorWithCalibratedRGBA(id, SEL, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  return makeColor(r, g, b, a, NSCalibratedRGBColorSpace);
}

CGFloat redComponent(id self, SEL) { return Color::of(self).red; }
CGFloat greenComponent(id self, SEL) { return Color::of(self).green; }
CGFloat blueComponent(id self, SEL) { return Color::of(self).blue; }
CGFloat alphaComponent(id self, SEL) { return Color::of(self).alpha; }
id colorSpaceName(id self, SEL) { return Color::of(self).colorSpaceName; }

// Any of the four pointers may be NULL; that component is then not written.
void getRGBA(id self, SEL, CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) {
  const ColorState& c = Color::of(self);
  if (r != nullptr) *r = c.red;
  if (g != nullptr) *g = c.green;
  if (b != nullptr) *b = c.blue;
  if (a != nullptr) *a = c.alpha;
}

// Every colour here is RGB: the two RGB spaces answer it, others nil.
id colorUsingColorSpaceName(id self, SEL, id name) {
  // A nil space name answers the receiver itself.
  if (name == nil) return self;
  const ColorState& c = Color::of(self);
  // Asking for the colour's own space answers self, while the other RGB space gives a new colour
  // with the same components; for example, a device colour 0.2, 0.4, 0.6, 1 asked for the
  // calibrated space gives a calibrated colour 0.2, 0.4, 0.6, 1.
  for (id space : {NSDeviceRGBColorSpace, NSCalibratedRGBColorSpace}) {
    if (send<BOOL>(name, sel("isEqualToString:"), space)) {
      return space == c.colorSpaceName ? self : makeColor(c.red, c.green, c.blue, c.alpha, space);
    }
  }
  // Any other space name, a grey space for instance, gives nil.
  return nil;
}

BOOL colorIsEqual(id self, SEL, id other) {
  // A non-colour gives NO. The components compare exactly and the space is not compared, so a
  // device colour and a calibrated colour with the same numbers are equal.
  if (!isKindOf(other, appkit.color)) return NO;
  const ColorState& a = Color::of(self);
  const ColorState& b = Color::of(other);
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha ? YES : NO;
}

// On the board a colour is four doubles, red to alpha, as bytes: what
// another program put there reads back only when it has that form.
void writeToPasteboard(id self, SEL, id pasteboard) {
  const ColorState& c = Color::of(self);
  const double components[4] = {c.red, c.green, c.blue, c.alpha};
  // Four doubles make 32 bytes, the only length colorFromPasteboard accepts.
  id data = newData(components, sizeof components);
  setPasteboardValue(pasteboard, NSColorPboardType, data);
  // setPasteboardValue takes its own reference, so this one is dropped.
  CFRelease(data);
}

id colorFromPasteboard(id, SEL, id pasteboard) {
  const unsigned char* bytes = nullptr;
  size_t length = 0;
  // A missing value, a value that is not data, or any length other than 32 bytes gives nil.
  // Whatever space was written, the colour reads back as device RGB.
  if (!dataBytes(pasteboardValue(pasteboard, NSColorPboardType), &bytes, &length) || length != 4 * sizeof(double)) {
    return nil;
  }
  double c[4];
  // Copied out rather than cast, since the data's bytes need not be aligned for doubles.
  std::memcpy(c, bytes, sizeof c);
  return makeColor(c[0], c[1], c[2], c[3], NSDeviceRGBColorSpace);
}

// ---------------------------------------------------------------------------
// NSPasteboard

struct PasteboardState {
  // A copy of the name the board was first asked for.
  id name = nil;
  std::vector<std::pair<id, id>> entries;  // type, value (nil until set); both retained
  // Raised by every clear and never by storing a value; declareTypes: and clearContents answer it
  // after raising it.
  NSInteger changeCount = 0;
};
using Pasteboard = NativeState<PasteboardState>;

std::map<std::string, id>& boards() {
  // Keyed by the name's UTF-8 text. Boards are permanent, so a name always answers the same
  // object.
  static auto* all = new std::map<std::string, id>();
  return *all;
}

// Releases each type and each value that was set, then counts one change; declareTypes:,
// clearContents and resetPasteboards go through here.
void clearEntries(PasteboardState& board) {
  for (auto& [type, value] : board.entries) {
    CFRelease(type);
    if (value != nil) CFRelease(value);
  }
  board.entries.clear();
  ++board.changeCount;
}

id pasteboardWithName(id self, SEL cmd, id name) {
  if (name == nil) raiseInvalidArgument(self, cmd, "nil name");
  const std::string key = utf8Of(name);
  auto it = boards().find(key);
  if (it != boards().end()) return it->second;
  id board = allocateInstance(appkit.pasteboard);
  makePermanent(board);
  Pasteboard::of(board).name = send<id>(name, sel("copy"));
  boards().emplace(key, board);
  return board;
}

id generalPasteboard(id self, SEL cmd) { return pasteboardWithName(self, cmd, NSGeneralPboard); }

id boardName(id self, SEL) { return Pasteboard::of(self).name; }
NSInteger changeCount(id self, SEL) { return Pasteboard::of(self).changeCount; }

// A linear search with CFEqual, so two distinct string objects with the same text find the same
// entry.
auto findEntry(PasteboardState& board, id type) {
  for (auto it = board.entries.begin(); it != board.entries.end(); ++it) {
    if (CFEqual(it->first, type)) return it;
  }
  return board.entries.end();
}

// Types come in the order their entries were added: declared types first, then types first stored
// by setPasteboardValue.
id types(id self, SEL) {
  std::vector<id> list;
  for (const auto& entry : Pasteboard::of(self).entries) list.push_back(entry.first);
  return autorelease(newArray(list));
}

// Answers the first wanted type the board has, in the caller's order, whether or not a value was
// ever stored for it; otherwise nil.
id availableTypeFromArray(id self, SEL, id wanted) {
  PasteboardState& board = Pasteboard::of(self);
  for (id type : objectsOf(wanted)) {
    if (findEntry(board, type) != board.entries.end()) return type;
  }
  return nil;
}

// nil types clear the board.
NSInteger declareTypes(id self, SEL, id newTypes, id) {
  // The owner argument is not used. A type listed twice is kept once, at its first place, and no
  // declared type has a value until one is set.
  PasteboardState& board = Pasteboard::of(self);
  clearEntries(board);
  for (id type : objectsOf(newTypes)) {
    if (findEntry(board, type) == board.entries.end()) board.entries.emplace_back(toId(CFRetain(type)), nil);
  }
  return board.changeCount;
}

NSInteger clearContents(id self, SEL) {
  clearEntries(Pasteboard::of(self));
  return Pasteboard::of(self).changeCount;
}

// One implementation serves strings, data and property lists: the value is stored as it is, with
// no check of its kind, so the readers below convert on the way out.
BOOL setValueForType(id self, SEL cmd, id value, id type) {
  if (value == nil || type == nil) raiseInvalidArgument(self, cmd, "nil value or type");
  setPasteboardValue(self, type, value);
  return YES;
}

// A string value is answered as it is and a data value is decoded as UTF-8; anything else,
// including a declared type with no value, gives nil.
id stringForType(id self, SEL, id type) {
  id value = pasteboardValue(self, type);
  if (isString(value)) return value;
  const unsigned char* bytes = nullptr;
  size_t length = 0;
  if (!dataBytes(value, &bytes, &length)) return nil;
  // Bytes that are not UTF-8 give no string.
  return autorelease(toId(CFStringCreateWithBytes(nullptr, bytes, CFIndex(length), kCFStringEncodingUTF8, false)));
}

// A data value is answered as it is and a string as its UTF-8 bytes; anything else gives nil.
id dataForType(id self, SEL, id type) {
  id value = pasteboardValue(self, type);
  if (isKindOf(value, foundation.data)) return value;
  if (isString(value)) {
    const std::string text = utf8Of(value);
    return autorelease(newData(text.data(), text.size()));
  }
  return nil;
}

// Any value that is not data comes back as it is, strings and arrays included; data and missing
// values give nil.
id propertyListForType(id self, SEL, id type) {
  id value = pasteboardValue(self, type);
  return isKindOf(value, foundation.data) ? nil : value;
}

}  // namespace

id pasteboardValue(id pasteboard, id type) {
  // A receiver that is not a pasteboard, or a nil type, gives nil.
  if (!isKindOf(pasteboard, appkit.pasteboard) || type == nil) return nil;
  PasteboardState& board = Pasteboard::of(pasteboard);
  auto it = findEntry(board, type);
  return it != board.entries.end() ? it->second : nil;
}

void setPasteboardValue(id pasteboard, id type, id value) {
  // Does nothing for a receiver that is not a pasteboard or for a nil type, and never changes
  // changeCount.
  if (!isKindOf(pasteboard, appkit.pasteboard) || type == nil) return;
  PasteboardState& board = Pasteboard::of(pasteboard);
  auto it = findEntry(board, type);
  if (it == board.entries.end()) {
    board.entries.emplace_back(toId(CFRetain(type)), nil);
    // The entry just appended.
    it = board.entries.end() - 1;
  }
  // The new value is retained before the old one is released, so storing the value already held
  // does not free it in between.
  CFRetain(value);
  if (it->second != nil) CFRelease(it->second);
  it->second = value;
}

void registerColorsAndPasteboards() {
  appkit.color = allocateClass("NSColor", foundation.object,
                               {{"redComponent", imp(&redComponent)},
                                {"greenComponent", imp(&greenComponent)},
                                {"blueComponent", imp(&blueComponent)},
                                {"alphaComponent", imp(&alphaComponent)},
                                {"colorSpaceName", imp(&colorSpaceName)},
                                {"getRed:green:blue:alpha:", imp(&getRGBA)},
                                {"colorUsingColorSpaceName:", imp(&colorUsingColorSpaceName)},
                                {"isEqual:", imp(&colorIsEqual)},
                                {"writeToPasteboard:", imp(&writeToPasteboard)}},
                               {{"colorWithDeviceRed:green:blue:alpha:", imp(&colorWithDeviceRGBA)},
                                {"colorWithCalibratedRed:green:blue:alpha:", imp(&colorWithCalibratedRGBA)},
                                {"colorFromPasteboard:", imp(&colorFromPasteboard)}});
  Color::add(appkit.color);
  objc_registerClassPair(appkit.color);

  appkit.pasteboard = allocateClass("NSPasteboard", foundation.object,
                                    {{"name", imp(&boardName)},
                                     {"changeCount", imp(&changeCount)},
                                     {"types", imp(&types)},
                                     {"availableTypeFromArray:", imp(&availableTypeFromArray)},
                                     {"declareTypes:owner:", imp(&declareTypes)},
                                     {"clearContents", imp(&clearContents)},
                                     {"setString:forType:", imp(&setValueForType)},
                                     {"setData:forType:", imp(&setValueForType)},
                                     {"setPropertyList:forType:", imp(&setValueForType)},
                                     {"stringForType:", imp(&stringForType)},
                                     {"dataForType:", imp(&dataForType)},
                                     {"propertyListForType:", imp(&propertyListForType)}},
                                    {{"generalPasteboard", imp(&generalPasteboard)},
                                     {"pasteboardWithName:", imp(&pasteboardWithName)}});
  Pasteboard::add(appkit.pasteboard);
  objc_registerClassPair(appkit.pasteboard);
}

}  // namespace axo::standin::objc

namespace axo::standin {

// Empties every board and raises each change count; the boards and their names remain.
void resetPasteboards() {
  for (auto& [name, board] : objc::boards()) objc::clearEntries(objc::Pasteboard::of(board));
}

}  // namespace axo::standin
