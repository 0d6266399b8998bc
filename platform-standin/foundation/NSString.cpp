// NSString and NSMutableString bridged with CFString (one object, one
// count), NSAttributedString and NSMutableAttributedString with
// CFAttributedString. Lengths and indices count UTF-16 units.
//
// Sections: helpers; the format engine; NSString; NSMutableString;
// attributed strings; registration.
#include "foundation/FoundationInternal.h"

#include "corefoundation/CFAttributedStringInternal.h"
#include "corefoundation/CFStringInternal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace axo::standin::objc {

namespace {

// Only UTF-8 and ASCII are accepted, as cfEncodingOf shows.
enum : NSUInteger { NSASCIIStringEncoding = 1 };

bool cfEncodingOf(NSUInteger encoding, CFStringEncoding* out) {
  if (encoding == NSUTF8StringEncoding) {
    *out = kCFStringEncodingUTF8;
    return true;
  }
  if (encoding == NSASCIIStringEncoding) {
    *out = kCFStringEncodingASCII;
    return true;
  }
  // Any other encoding reports a fault and answers false, so callers answer nil or NO.
  AxoStandinFault("NSString", "only the UTF-8 and ASCII encodings are supported");
  return false;
}

// The UTF-16 form, for indices.
std::u16string utf16Of(const std::string& utf8) {
  // UTF-8 is decoded by lead byte: 0xF0 and above starts four bytes, 0xE0 three, 0xC0 two, and
  // anything lower one. For example, C3 A9 gives U+00E9.
  std::u16string units;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    uint32_t code = lead;
    size_t trail = 0;
    if (lead >= 0xF0) {
      code = lead & 0x07, trail = 3;
    } else if (lead >= 0xE0) {
      code = lead & 0x0F, trail = 2;
    } else if (lead >= 0xC0) {
      code = lead & 0x1F, trail = 1;
    }
    // Stops at the end of the text, so a truncated sequence never reads past the string.
    for (size_t k = 1; k <= trail && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += trail + 1;
    // Code points above the Basic Multilingual Plane become a UTF-16 surrogate pair. For example,
    // U+1F600 becomes D83D DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      units.push_back(char16_t(0xD800 + (code >> 10)));
      units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(char16_t(code));
    }
  }
  return units;
}

// The byte offset of a UTF-16 index; npos inside a surrogate pair or past the end.
size_t byteOffsetOf(const std::string& utf8, NSUInteger index) {
  // Counts two units for a four-byte sequence and one for the rest. In "aé😀", index 2 gives byte 3
  // and index 4 gives byte 7, the end, while index 3 falls inside the pair and gives npos.
  NSUInteger units = 0;
  size_t i = 0;
  while (i < utf8.size() && units < index) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units == index ? i : std::string::npos;
}

bool isMutableClass(id cls) { return inheritsFrom(fromId<Class>(cls), foundation.mutableString); }

// A string of the class the receiver names (mutable or not), count 1.
id newStringFor(id cls, const std::string& utf8) {
  // Answers nil when newString fails, and the isa is swapped only for a string that was made.
  id string = newString(utf8);
  if (string != nil && isMutableClass(cls)) reinterpret_cast<AxoCFObject*>(string)->isa = foundation.mutableString;
  return string;
}

// ---------------------------------------------------------------------------
// The format engine: printf conversions, and %@ for an object's description.

std::string format(const std::string& text, va_list args) {
  // Walks the format copying plain text. For each % it rebuilds a printf spec from flags, width,
  // precision and conversion, then formats one argument with snprintf.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    std::string spec = "%";
    while (i < text.size() && std::strchr("-+ #0'", text[i]) != nullptr) spec += text[i++];
    auto number = [&]() {
      // A * width or precision reads an int argument and writes its value into the spec.
      if (i < text.size() && text[i] == '*') {
        ++i;
        spec += std::to_string(va_arg(args, int));
        return;
      }
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') spec += text[i++];
    };
    // The width is read here, and again after a '.' for the precision.
    number();
    if (i < text.size() && text[i] == '.') {
      spec += text[i++];
      number();
    }
    std::string length;
    while (i < text.size() && std::strchr("hlqLzjt", text[i]) != nullptr) length += text[i++];
    // A % with nothing after its flags, width and length is dropped, ending the output there.
    if (i >= text.size()) break;
    const char conversion = text[i++];
    // Each conversion's output is cut at 511 characters by snprintf.
    char buffer[512];
    auto put = [&](auto value) {
      std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
      out += buffer;
    };
    // Length modifiers are kept apart from the spec. Wide ones read a 64-bit argument and the spec
    // gets "ll" so snprintf matches; for example, "%ld" becomes "%lld". h and hh read an int.
    const bool wide = length == "l" || length == "q" || length == "ll" || length == "z" || length == "j" ||
                      length == "t";
    switch (conversion) {
      case '%': out += '%'; break;
      case '@': {
        const id object = va_arg(args, id);
        // Each %@ sends description to its object, and nil prints as (null).
        out += object == nil ? "(null)" : utf8Of(send<id>(object, sel("description")));
        break;
      }
      case 'd':
      case 'i':
        spec += wide ? "ll" : "", spec += conversion;
        if (wide) put(va_arg(args, long long)); else put(va_arg(args, int));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        spec += wide ? "ll" : "", spec += conversion;
        if (wide) put(va_arg(args, unsigned long long)); else put(va_arg(args, unsigned));
        break;
      // A %c argument arrives promoted to int.
      case 'c': spec += 'c', put(va_arg(args, int)); break;
      case 's': spec += 's', put(va_arg(args, const char*)); break;
      case 'p': spec += 'p', put(va_arg(args, void*)); break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        spec += conversion;
        if (length == "L") {
          // The L goes in just before the conversion character; for example, "%.2f" becomes
          // "%.2Lf".
          spec.insert(spec.size() - 1, "L");
          put(va_arg(args, long double));
        } else {
          put(va_arg(args, double));
        }
        break;
      default:
        // An unsupported conversion reports a fault and answers the text built so far, with
        // nothing after it.
        AxoStandinFault("stringWithFormat:", (std::string("unsupported conversion %") + conversion).c_str());
        return out;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// NSString: class methods (alloc answers the class, and the init methods
// make the string, as a class cluster's placeholder would)

id placeholderAlloc(id self, SEL) { return self; }

// alloc answered the class, so init makes the empty string of that class here.
id stringInit(id self, SEL) { return newStringFor(self, ""); }

id initWithBytes(id self, SEL, const void* bytes, NSUInteger length, NSUInteger encoding) {
  CFStringEncoding cfEncoding;
  // An unsupported encoding, or a null pointer with a nonzero length, gives nil. A null pointer
  // with zero length gives an empty string.
  if (!cfEncodingOf(encoding, &cfEncoding) || (bytes == nullptr && length > 0)) return nil;
  const id string = toId(axoCFStringCreate(static_cast<const char*>(bytes), length, cfEncoding));
  if (string != nil && isMutableClass(self)) reinterpret_cast<AxoCFObject*>(string)->isa = foundation.mutableString;
  return string;
}

id initWithUTF8String(id self, SEL cmd, const char* text) {
  // A NULL pointer raises rather than reaching strlen.
  if (text == nullptr) raiseInvalidArgument(self, cmd, "NULL cString");
  return initWithBytes(self, cmd, text, std::strlen(text), NSUTF8StringEncoding);
}

id initWithString(id self, SEL cmd, id string) {
  if (string == nil) raiseInvalidArgument(self, cmd, "nil argument");
  // The text is copied through UTF-8, so the result never shares storage with the argument.
  return newStringFor(self, utf8Of(string));
}

id emptyString(id self, SEL) { return autorelease(newStringFor(self, "")); }

// The variants named string... are the init methods with autorelease added.
id stringWithUTF8String(id self, SEL cmd, const char* text) { return autorelease(initWithUTF8String(self, cmd, text)); }

id stringWithString(id self, SEL cmd, id string) { return autorelease(initWithString(self, cmd, string)); }

id stringWithFormat(id self, SEL cmd, id formatString, ...) {
  if (formatString == nil) raiseInvalidArgument(self, cmd, "nil format");
  va_list args;
  va_start(args, formatString);
  // The format's arguments are read from the variable list that follows the format string.
  const std::string text = format(utf8Of(formatString), args);
  va_end(args);
  return autorelease(newStringFor(self, text));
}

// NSString: instance methods

NSUInteger length(id self, SEL) { return NSUInteger(CFStringGetLength(fromId<CFStringRef>(self))); }

unsigned short characterAtIndex(id self, SEL cmd, NSUInteger index) {
  // The whole string is converted to UTF-16 on every call. The index counts UTF-16 units, so it
  // can answer one half of a surrogate pair.
  const std::u16string units = utf16Of(utf8Of(self));
  if (index >= units.size()) raiseInvalidArgument(self, cmd, "index out of bounds");
  return units[index];
}

const char* utf8String(id self, SEL) { return CFStringGetCStringPtr(fromId<CFStringRef>(self), kCFStringEncodingUTF8); }

BOOL getCString(id self, SEL, char* buffer, NSUInteger maxLength, NSUInteger encoding) {
  CFStringEncoding cfEncoding;
  if (!cfEncodingOf(encoding, &cfEncoding)) return NO;
  // maxLength includes the terminating NUL, as in CFStringGetCString, which answers false when the
  // buffer is too small.
  return CFStringGetCString(fromId<CFStringRef>(self), buffer, CFIndex(maxLength), cfEncoding) ? YES : NO;
}

BOOL isEqualToString(id self, SEL, id other) {
  // Compares UTF-8 bytes, so there is no Unicode normalisation: a precomposed é differs from e
  // followed by a combining accent.
  return other != nil && isString(other) && utf8Of(self) == utf8Of(other) ? YES : NO;
}

id componentsSeparatedByString(id self, SEL cmd, id separator) {
  if (separator == nil) raiseInvalidArgument(self, cmd, "nil argument");
  const std::string text = utf8Of(self);
  const std::string cut = utf8Of(separator);
  std::vector<id> parts;
  size_t start = 0;
  // An empty separator never splits, so the array holds the whole text. For example, "a,,b" split
  // by "," gives "a", "", "b", and a trailing separator gives a trailing empty string.
  for (size_t at; !cut.empty() && (at = text.find(cut, start)) != std::string::npos; start = at + cut.size()) {
    parts.push_back(newString(text.substr(start, at - start)));
  }
  parts.push_back(newString(text.substr(start)));
  id array = newArray(parts);
  // The parts are released once the array has retained them, leaving the array as their only
  // owner.
  for (id part : parts) CFRelease(part);
  return autorelease(array);
}

id copyString(id self, SEL) {
  // Like arrays, anything but exactly NSMutableString is shared by retaining it.
  if (object_getClass(self) != foundation.mutableString) return toId(CFRetain(self));
  return newString(utf8Of(self));
}

// Always answers a new NSMutableString with one count.
id mutableCopyString(id self, SEL) { return newStringFor(toId(foundation.mutableString), utf8Of(self)); }

// A string's description is itself, neither retained nor autoreleased.
id stringDescription(id self, SEL) { return self; }

id stringByAppendingString(id self, SEL cmd, id other) {
  if (other == nil) raiseInvalidArgument(self, cmd, "nil argument");
  return autoreleasedString(utf8Of(self) + utf8Of(other));
}

// NSMutableString

void setText(id self, const std::string& text) { axoCFStringSetUTF8(fromId<CFStringRef>(self), text); }

void insertString(id self, SEL cmd, id string, NSUInteger index) {
  if (string == nil) raiseInvalidArgument(self, cmd, "nil argument");
  std::string text = utf8Of(self);
  // The index counts UTF-16 units and becomes a byte offset. An index equal to the length appends;
  // an index past the end or inside a surrogate pair raises.
  const size_t offset = byteOffsetOf(text, index);
  if (offset == std::string::npos) raiseInvalidArgument(self, cmd, "index out of bounds");
  text.insert(offset, utf8Of(string));
  // The whole text is replaced in place, so the object and its count stay the same.
  setText(self, text);
}

void appendString(id self, SEL cmd, id string) {
  if (string == nil) raiseInvalidArgument(self, cmd, "nil argument");
  setText(self, utf8Of(self) + utf8Of(string));
}

void setString(id self, SEL cmd, id string) {
  if (string == nil) raiseInvalidArgument(self, cmd, "nil argument");
  setText(self, utf8Of(string));
}

void appendFormat(id self, SEL cmd, id formatString, ...) {
  if (formatString == nil) raiseInvalidArgument(self, cmd, "nil format");
  va_list args;
  va_start(args, formatString);
  const std::string text = format(utf8Of(formatString), args);
  va_end(args);
  // The receiver's text is read after formatting, and the formatted text is appended to it.
  setText(self, utf8Of(self) + text);
}

// ---------------------------------------------------------------------------
// Attributed strings: one run of attributes, as the CF type keeps them.

bool isMutableAttributedClass(id cls) { return inheritsFrom(fromId<Class>(cls), foundation.mutableAttributedString); }

id newAttributed(id cls, id string, id attributes) {
  // A nil attributes id is passed through as a null dictionary.
  CFAttributedStringRef made =
      CFAttributedStringCreate(nullptr, fromId<CFStringRef>(string), fromId<CFDictionaryRef>(attributes));
  // The isa is swapped only when CF made the object; the mutable class check matches subclasses
  // too.
  if (made != nullptr && isMutableAttributedClass(cls)) {
    reinterpret_cast<AxoCFObject*>(const_cast<AxoCFAttributedString*>(made))->isa =
        foundation.mutableAttributedString;
  }
  return toId(made);
}

id attributedInitWithString(id self, SEL cmd, id string) {
  if (string == nil) raiseInvalidArgument(self, cmd, "nil argument");
  return newAttributed(self, string, nil);
}

id attributedInitWithStringAttributes(id self, SEL cmd, id string, id attributes) {
  if (string == nil) raiseInvalidArgument(self, cmd, "nil argument");
  return newAttributed(self, string, attributes);
}

// A plain init gives an empty attributed string with no attributes.
id attributedInit(id self, SEL cmd) { return attributedInitWithString(self, cmd, toId(CFSTR(""))); }

id attributedString(id self, SEL) {
  // The CF string is answered without retaining it, and it lives as long as the attributed string.
  return toId(CFAttributedStringGetString(fromId<CFAttributedStringRef>(self)));
}

NSUInteger attributedLength(id self, SEL) {
  return NSUInteger(CFAttributedStringGetLength(fromId<CFAttributedStringRef>(self)));
}

id attributesAtIndex(id self, SEL cmd, NSUInteger index, NSRange* range) {
  CFRange effective{};
  CFDictionaryRef attributes =
      CFAttributedStringGetAttributes(fromId<CFAttributedStringRef>(self), CFIndex(index), &effective);
  // A null answer from CF raises as out of bounds. The range, when asked for, is the single run CF
  // reports.
  if (attributes == nullptr) raiseInvalidArgument(self, cmd, "index out of bounds");
  if (range != nullptr) *range = NSRange{NSUInteger(effective.location), NSUInteger(effective.length)};
  return toId(attributes);
}

id attributeAtIndex(id self, SEL cmd, id name, NSUInteger index, NSRange* range) {
  id attributes = attributesAtIndex(self, cmd, index, range);
  // Looks the name up in the run's dictionary; a missing attribute answers nil.
  return toId(CFDictionaryGetValue(fromId<CFDictionaryRef>(attributes), name));
}

id attributedCopy(id self, SEL) {
  CFAttributedStringRef typed = fromId<CFAttributedStringRef>(self);
  if (object_getClass(self) != foundation.mutableAttributedString) return toId(CFRetain(typed));
  // A mutable receiver copies into a new immutable attributed string holding its text and the
  // attributes at index 0.
  CFDictionaryRef attributes = CFAttributedStringGetAttributes(typed, 0, nullptr);
  return toId(CFAttributedStringCreate(nullptr, CFAttributedStringGetString(typed), attributes));
}

// The text joins; the run keeps its attributes. Appending text with other
// attributes would need runs, which the stand-in does not keep.
void appendAttributedString(id self, SEL cmd, id other) {
  if (other == nil) raiseInvalidArgument(self, cmd, "nil argument");
  auto* typed = fromId<CFAttributedStringRef>(self);
  auto* appended = fromId<CFAttributedStringRef>(other);
  // Appending an empty attributed string does nothing, even when its attributes differ.
  if (CFAttributedStringGetLength(appended) == 0) return;
  CFDictionaryRef mine = CFAttributedStringGetAttributes(typed, 0, nullptr);
  CFDictionaryRef theirs = CFAttributedStringGetAttributes(appended, 0, nullptr);
  // When the receiver has no attributes at index 0, as when it is empty, it takes the other's text
  // and attributes whole.
  if (mine == nullptr) {
    axoCFAttributedStringReplace(typed, CFAttributedStringGetString(appended), theirs);
    return;
  }
  // Different attributes report a fault and leave the receiver unchanged.
  if (!CFEqual(mine, theirs)) {
    AxoStandinFault("-[NSMutableAttributedString appendAttributedString:]",
                    "attributed strings keep one run of attributes; these differ");
    return;
  }
  // The two texts join through UTF-8, and the temporary string is released after the replace.
  id joined = newString(utf8Of(toId(CFAttributedStringGetString(typed))) +
                        utf8Of(toId(CFAttributedStringGetString(appended))));
  axoCFAttributedStringReplace(typed, fromId<CFStringRef>(joined), mine);
  CFRelease(joined);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

id newString(const std::string& utf8) {
  // The UTF-8 bytes go to axoCFStringCreate, and the caller owns the result with one count.
  return toId(axoCFStringCreate(utf8.data(), utf8.size(), kCFStringEncodingUTF8));
}

id autoreleasedString(const std::string& utf8) { return autorelease(newString(utf8)); }

std::string utf8Of(id string) {
  // Anything for which axoCFStringUTF8 has no text, nil included, gives an empty string.
  const std::string* text = axoCFStringUTF8(fromId<CFStringRef>(string));
  return text != nullptr ? *text : std::string();
}

// Uses the same probe as utf8Of, so an object counts as a string exactly when utf8Of could read
// its text.
bool isString(id object) { return object != nil && axoCFStringUTF8(fromId<CFStringRef>(object)) != nullptr; }

void registerStrings() {
  // The makers are class methods of NSString, and NSMutableString inherits them, so the class that
  // receives the message picks the mutability.
  const std::initializer_list<MethodDef> makers = {
      {"alloc", imp(&placeholderAlloc)},
      {"init", imp(&stringInit)},
      {"initWithBytes:length:encoding:", imp(&initWithBytes)},
      {"initWithUTF8String:", imp(&initWithUTF8String)},
      {"initWithString:", imp(&initWithString)},
      {"string", imp(&emptyString)},
      {"stringWithUTF8String:", imp(&stringWithUTF8String)},
      {"stringWithString:", imp(&stringWithString)},
      {"stringWithFormat:", imp(&stringWithFormat)}};
  foundation.string = defineClass("NSString", foundation.object,
                                  {{"length", imp(&length)},
                                   {"characterAtIndex:", imp(&characterAtIndex)},
                                   {"UTF8String", imp(&utf8String)},
                                   {"getCString:maxLength:encoding:", imp(&getCString)},
                                   {"isEqualToString:", imp(&isEqualToString)},
                                   {"componentsSeparatedByString:", imp(&componentsSeparatedByString)},
                                   {"copy", imp(&copyString)},
                                   {"mutableCopy", imp(&mutableCopyString)},
                                   {"description", imp(&stringDescription)},
                                   {"stringByAppendingString:", imp(&stringByAppendingString)}},
                                  makers);
  foundation.mutableString = defineClass("NSMutableString", foundation.string,
                                         {{"insertString:atIndex:", imp(&insertString)},
                                          {"appendString:", imp(&appendString)},
                                          {"setString:", imp(&setString)},
                                          {"appendFormat:", imp(&appendFormat)}});
  // Maps the CF class of string constants to NSString, so a CFSTR constant answers as an NSString.
  AxoCFSetRuntimeClass(AxoCFClassOf(CFSTR("")), foundation.string);

  const std::initializer_list<MethodDef> attributedMakers = {
      {"alloc", imp(&placeholderAlloc)},
      {"init", imp(&attributedInit)},
      {"initWithString:", imp(&attributedInitWithString)},
      {"initWithString:attributes:", imp(&attributedInitWithStringAttributes)}};
  foundation.attributedString = defineClass("NSAttributedString", foundation.object,
                                            {{"string", imp(&attributedString)},
                                             {"length", imp(&attributedLength)},
                                             {"attributesAtIndex:effectiveRange:", imp(&attributesAtIndex)},
                                             {"attribute:atIndex:effectiveRange:", imp(&attributeAtIndex)},
                                             {"copy", imp(&attributedCopy)}},
                                            attributedMakers);
  foundation.mutableAttributedString =
      defineClass("NSMutableAttributedString", foundation.attributedString,
                  {{"appendAttributedString:", imp(&appendAttributedString)}});
  // An empty probe maps the CF attributed string class to NSAttributedString and is released right
  // after.
  CFAttributedStringRef probe = CFAttributedStringCreate(nullptr, CFSTR(""), nullptr);
  AxoCFSetRuntimeClass(AxoCFClassOf(probe), foundation.attributedString);
  CFRelease(probe);
}

}  // namespace axo::standin::objc
