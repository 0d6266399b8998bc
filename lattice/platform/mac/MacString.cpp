/*
 * Wraps UTF-8 text as an owned CFString; each set releases the old string first, and null or
 * unconvertible text leaves no string.
 */
#include "lattice/platform/mac/MacString.h"

namespace Lattice {

MacString::MacString(UTF8StringPtr utf8String)
{
    setUTF8String(utf8String);
}

MacString::~MacString()
{
    if (cfString)
        CFRelease(cfString);
}

void MacString::setUTF8String(UTF8StringPtr utf8String)
{
    if (cfString)
        CFRelease(cfString);
    cfString = utf8String ? CFStringCreateWithCString(kCFAllocatorDefault, utf8String, kCFStringEncodingUTF8)
                          : nullptr;
}

} // namespace Lattice
