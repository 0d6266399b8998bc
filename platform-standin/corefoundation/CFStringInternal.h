// What the other parts of the library need of strings beyond the public API.
#pragma once

#include <CoreFoundation/CFString.h>

#include <cstddef>
#include <string>

// A new string from bytes in the encoding; NULL when they are not valid in it.
AxoCFString* axoCFStringCreate(const char* bytes, size_t size, CFStringEncoding encoding);
// The UTF-8 text of a string; NULL when the object is not a string.
const std::string* axoCFStringUTF8(CFStringRef string);
// Replaces the text of a string in place (the mutable strings of the object
// runtime); false, leaving the string as it was, when the bytes are not
// valid UTF-8.
bool axoCFStringSetUTF8(CFStringRef string, const std::string& utf8);
