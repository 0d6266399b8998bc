// The platform string of the Quartz back end: a Core Foundation string.
#pragma once

#include "lattice/core/IPlatformFont.h"

#include <CoreFoundation/CoreFoundation.h>

namespace Lattice {

class MacString : public IPlatformString
{
public:
    // No string for null or text that is not valid UTF-8.
    explicit MacString(UTF8StringPtr utf8String);
    ~MacString() override;

    void setUTF8String(UTF8StringPtr utf8String) override;

    CFStringRef getCFString() const { return cfString; }

private:
    CFStringRef cfString = nullptr;   // owned
};

} // namespace Lattice
