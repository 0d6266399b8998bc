// Strings: UTF-8 storage with a checked decoder, constant strings for CFSTR.
#include <CoreFoundation/CFString.h>

#include <AxoStandin/CFRuntime.h>

#include "corefoundation/CFStringInternal.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

// Holds valid UTF-8 with no zero bytes; the length is counted in UTF-16 units, as
// CFStringGetLength reports.
struct AxoCFString : AxoCFObject {
  std::string utf8;
  CFIndex utf16Length = 0;
  // True exactly when every byte is below 0x80.
  bool ascii = true;
};

namespace {

// Compares the exact bytes, with no normalisation; stringHash hashes the same bytes, so equal
// strings hash alike.
Boolean stringsEqual(CFTypeRef a, CFTypeRef b) {
  return static_cast<const AxoCFString*>(a)->utf8 == static_cast<const AxoCFString*>(b)->utf8;
}

CFHashCode stringHash(CFTypeRef a) { return std::hash<std::string>()(static_cast<const AxoCFString*>(a)->utf8); }

AxoCFClass stringClass = AxoCFCppClass<AxoCFString>("CFString", &stringsEqual, &stringHash);

// Counts the UTF-16 units of well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF); -1 for anything else.
CFIndex utf16LengthOfUTF8(const unsigned char* text, size_t size) {
  CFIndex units = 0;
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = text[i];
    if (lead < 0x80) {
      ++units;
      ++i;
      continue;
    }
    size_t trail = 0;
    uint32_t codePoint = 0;
    uint32_t smallest = 0;
    // The lead byte gives the number of trail bytes, its payload bits, and the smallest code point
    // that length may encode.
    if ((lead & 0xE0) == 0xC0) {
      trail = 1, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      trail = 2, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      trail = 3, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
      // A stray continuation byte (10xxxxxx) or a lead of 0xF8 or above lands here.
      return -1;
    }
    // Rejects a lead with too few bytes after it: a three-byte lead at the last-but-one byte
    // leaves size - i = 2, which is <= 2.
    if (size - i <= trail) return -1;
    for (size_t k = 1; k <= trail; ++k) {
      const unsigned char next = text[i + k];
      if ((next & 0xC0) != 0x80) return -1;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, such as 0xC0 0x80 decoding to 0, which is below 0x80.
    if (codePoint < smallest || codePoint > 0x10FFFF) return -1;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return -1;
    // Code points above U+FFFF take a surrogate pair, so every four-byte sequence counts 2 units.
    units += codePoint >= 0x10000 ? 2 : 1;
    i += trail + 1;
  }
  return units;
}

bool isASCII(const unsigned char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (text[i] >= 0x80) return false;
  }
  return true;
}

}  // namespace

// Checks the bytes against the encoding, then rejects zero bytes; other encodings fault.
AxoCFString* axoCFStringCreate(const char* bytes, size_t size, CFStringEncoding encoding) {
  const auto* text = reinterpret_cast<const unsigned char*>(bytes);
  CFIndex units = 0;
  if (encoding == kCFStringEncodingUTF8) {
    units = utf16LengthOfUTF8(text, size);
    if (units < 0) return nullptr;
  } else if (encoding == kCFStringEncodingASCII) {
    if (!isASCII(text, size)) return nullptr;
    units = CFIndex(size);
  } else {
    AxoStandinFault("CFString", "only the UTF-8 and ASCII encodings are supported");
    return nullptr;
  }
  // An embedded zero would cut the C string forms short.
  if (std::memchr(bytes, 0, size) != nullptr) return nullptr;
  AxoCFString* string = AxoCFNew<AxoCFString>(stringClass);
  string->utf8.assign(bytes, size);
  string->utf16Length = units;
  // Each non-ASCII code point takes more bytes than units (2→1, 3→1, 4→2), so units equal bytes
  // only for pure ASCII.
  string->ascii = size_t(units) == size;
  return string;
}

// Points into the string's own storage, so it is valid only while the string lives and is not
// reset through axoCFStringSetUTF8.
const std::string* axoCFStringUTF8(CFStringRef string) {
  const AxoCFString* typed = AxoCFCast<AxoCFString>(string, stringClass);
  return typed != nullptr ? &typed->utf8 : nullptr;
}

bool axoCFStringSetUTF8(CFStringRef string, const std::string& utf8) {
  auto* typed = const_cast<AxoCFString*>(AxoCFCast<AxoCFString>(string, stringClass));
  if (typed == nullptr) return false;
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  const CFIndex units = utf16LengthOfUTF8(text, utf8.size());
  // Checks come before any assignment, so a failure leaves the old text, length and flag in place.
  if (units < 0 || std::memchr(utf8.data(), 0, utf8.size()) != nullptr) return false;
  typed->utf8 = utf8;
  typed->utf16Length = units;
  typed->ascii = size_t(units) == utf8.size();
  return true;
}

extern "C" {

CFTypeID CFStringGetTypeID(void) { return AxoCFRegisterClass(&stringClass); }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
  if (text == nullptr) return nullptr;
  // strlen stops at the first zero, so this path never meets an embedded zero.
  return axoCFStringCreate(text, std::strlen(text), encoding);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex byteCount, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) {
  // A null buffer is accepted only with zero bytes, which gives an empty string.
  if (byteCount < 0 || (bytes == nullptr && byteCount > 0)) return nullptr;
  if (isExternalRepresentation) {
    AxoStandinFault("CFStringCreateWithBytes", "external representations are not supported");
    return nullptr;
  }
  return axoCFStringCreate(reinterpret_cast<const char*>(bytes), size_t(byteCount), encoding);
}

CFIndex CFStringGetLength(CFStringRef string) {
  const AxoCFString* typed = AxoCFCast<AxoCFString>(string, stringClass);
  if (typed == nullptr) {
    AxoStandinFault("CFStringGetLength", "not a string");
    return 0;
  }
  return typed->utf16Length;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  const AxoCFString* typed = AxoCFCast<AxoCFString>(string, stringClass);
  if (typed == nullptr || buffer == nullptr || bufferSize <= 0) return false;
  // A non-ASCII string fails for ASCII before the check for supported encodings.
  if (encoding == kCFStringEncodingASCII && !typed->ascii) return false;
  if (encoding != kCFStringEncodingUTF8 && encoding != kCFStringEncodingASCII) {
    AxoStandinFault("CFStringGetCString", "only the UTF-8 and ASCII encodings are supported");
    return false;
  }
  // Needs room for the terminating zero: "abc" needs a bufferSize of at least 4.
  if (typed->utf8.size() + 1 > size_t(bufferSize)) return false;
  std::memcpy(buffer, typed->utf8.c_str(), typed->utf8.size() + 1);
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding) {
  const AxoCFString* typed = AxoCFCast<AxoCFString>(string, stringClass);
  if (typed == nullptr) return nullptr;
  // Returns the internal storage, not a copy; ASCII is given only when the text is pure ASCII.
  if (encoding == kCFStringEncodingUTF8 || (encoding == kCFStringEncodingASCII && typed->ascii)) {
    return typed->utf8.c_str();
  }
  return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  if (length < 0) return kCFNotFound;
  // One UTF-16 unit takes at most three UTF-8 bytes (a surrogate pair four).
  if (encoding == kCFStringEncodingUTF8) return length * 3;
  return length;
}

// Each distinct text yields one shared immortal string, so repeated calls with equal text return
// the same pointer.
CFStringRef AxoCFStringMakeConstant(const char* text) {
  static std::mutex mutex;
  // Never destroyed: the strings stay reachable until the process ends.
  static auto* constants = new std::unordered_map<std::string, AxoCFString*>();
  std::lock_guard<std::mutex> lock(mutex);
  auto found = constants->find(text);
  if (found != constants->end()) return found->second;
  AxoCFString* string = axoCFStringCreate(text, std::strlen(text), kCFStringEncodingUTF8);
  // Invalid text faults and is not cached, so a later call with it faults again.
  if (string == nullptr) {
    AxoStandinFault("CFSTR", "the text is not valid UTF-8");
    return nullptr;
  }
  AxoCFMakeImmortal(string);
  constants->emplace(text, string);
  return string;
}

}  // extern "C"
