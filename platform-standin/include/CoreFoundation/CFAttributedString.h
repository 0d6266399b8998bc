// Attributed strings with one run: the whole string carries one dictionary.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>

typedef const struct AxoCFAttributedString* CFAttributedStringRef;

extern "C" {

CFTypeID CFAttributedStringGetTypeID(void);
// Keeps the string and a copy of the attributes (an empty dictionary for NULL).
CFAttributedStringRef CFAttributedStringCreate(CFAllocatorRef allocator, CFStringRef string,
                                               CFDictionaryRef attributes);
CFStringRef CFAttributedStringGetString(CFAttributedStringRef string);
CFIndex CFAttributedStringGetLength(CFAttributedStringRef string);
// The attributes at a UTF-16 index; the run is the whole string. NULL outside it.
CFDictionaryRef CFAttributedStringGetAttributes(CFAttributedStringRef string, CFIndex location,
                                                CFRange* effectiveRange);

}  // extern "C"
