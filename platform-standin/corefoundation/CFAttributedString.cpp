// Attributed strings with a single run.
#include <CoreFoundation/CFAttributedString.h>

#include <AxoStandin/CFRuntime.h>

#include "corefoundation/CFAttributedStringInternal.h"

// One string and one attribute dictionary cover the whole text as a single run. Both are owned
// references and are released on destruction.
struct AxoCFAttributedString : AxoCFObject {
  ~AxoCFAttributedString() {
    if (string != nullptr) CFRelease(string);
    if (attributes != nullptr) CFRelease(attributes);
  }
  CFStringRef string = nullptr;
  CFDictionaryRef attributes = nullptr;
};

namespace {

AxoCFClass attributedStringClass = AxoCFCppClass<AxoCFAttributedString>("CFAttributedString");

}  // namespace

extern "C" {

CFTypeID CFAttributedStringGetTypeID(void) { return AxoCFRegisterClass(&attributedStringClass); }

CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef, CFStringRef string, CFDictionaryRef attributes) {
  // Anything that is not a CFString is rejected through its type ID.
  if (string == nullptr || CFGetTypeID(string) != CFStringGetTypeID()) return nullptr;
  // The attributes are copied, so later changes to a mutable dictionary passed in do not reach
  // this object. Without attributes, an empty dictionary with CF type callbacks is made, so
  // attributes is never null in a created object.
  CFDictionaryRef copied = attributes != nullptr
                               ? CFDictionaryCreateCopy(kCFAllocatorDefault, attributes)
                               : CFDictionaryCreate(kCFAllocatorDefault, nullptr, nullptr, 0,
                                                    &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (copied == nullptr) return nullptr;
  AxoCFAttributedString* result = AxoCFNew<AxoCFAttributedString>(attributedStringClass);
  // The string is retained, not copied.
  result->string = static_cast<CFStringRef>(CFRetain(string));
  result->attributes = copied;
  return result;
}

CFStringRef CFAttributedStringGetString(CFAttributedStringRef string) {
  const auto* typed = AxoCFCast<AxoCFAttributedString>(string, attributedStringClass);
  return typed != nullptr ? typed->string : nullptr;
}

CFIndex CFAttributedStringGetLength(CFAttributedStringRef string) {
  const auto* typed = AxoCFCast<AxoCFAttributedString>(string, attributedStringClass);
  return typed != nullptr ? CFStringGetLength(typed->string) : 0;
}

// With one run, any location in [0, length) returns the same dictionary and the range {0, length}.
// For example, at length 5, location 4 gives {0, 5}, while location 5 gives null. Every location
// in an empty string gives null.
CFDictionaryRef CFAttributedStringGetAttributes(CFAttributedStringRef string, CFIndex location,
                                                CFRange* effectiveRange) {
  const auto* typed = AxoCFCast<AxoCFAttributedString>(string, attributedStringClass);
  if (typed == nullptr) return nullptr;
  const CFIndex length = CFStringGetLength(typed->string);
  if (location < 0 || location >= length) return nullptr;
  if (effectiveRange != nullptr) *effectiveRange = CFRangeMake(0, length);
  return typed->attributes;
}

}  // extern "C"

// The new text and attributes are retained before the old ones are released, so passing in the
// objects already held never drops them to zero in between. Any null argument leaves the object
// unchanged. Unlike CFAttributedStringCreate, this stores the attributes without copying them.
void axoCFAttributedStringReplace(CFAttributedStringRef string, CFStringRef text, CFDictionaryRef attributes) {
  auto* typed = const_cast<AxoCFAttributedString*>(AxoCFCast<AxoCFAttributedString>(string, attributedStringClass));
  if (typed == nullptr || text == nullptr || attributes == nullptr) return;
  CFRetain(text);
  CFRetain(attributes);
  CFRelease(typed->string);
  CFRelease(typed->attributes);
  typed->string = text;
  typed->attributes = attributes;
}
