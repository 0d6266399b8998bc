// What the object runtime's mutable attributed strings need beyond the
// public API.
#pragma once

#include <CoreFoundation/CFAttributedString.h>

// Replaces the text and the attributes of the one run (both retained).
void axoCFAttributedStringReplace(CFAttributedStringRef string, CFStringRef text, CFDictionaryRef attributes);
