// Immutable strings. The text is kept as UTF-8; lengths and indices count
// UTF-16 units as on the platform.
#pragma once

#include <CoreFoundation/CFBase.h>

typedef UInt32 CFStringEncoding;
enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
};

extern "C" {

CFTypeID CFStringGetTypeID(void);

// UTF-8 and ASCII only; NULL when the text is not valid in the encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex byteCount,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);

CFIndex CFStringGetLength(CFStringRef string);
// False when the text and its terminator do not fit, or do not fit the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The terminated UTF-8 text (ASCII too when the text is ASCII); NULL otherwise.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

// The string behind CFSTR: one immortal object per text.
CFStringRef AxoCFStringMakeConstant(const char* text);

}  // extern "C"

#define CFSTR(text) AxoCFStringMakeConstant("" text "")
