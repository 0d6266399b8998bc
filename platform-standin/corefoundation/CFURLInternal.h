// What the other parts of the library need of URLs beyond the public API.
#pragma once

#include <CoreFoundation/CFURL.h>

#include <string>

// A new URL for the path (made absolute); NULL for an empty path.
CFURLRef axoCFURLCreateWithPath(const std::string& path, bool isDirectory);
// The absolute path of a URL; NULL when the object is not a URL.
const std::string* axoCFURLPath(CFURLRef url);
