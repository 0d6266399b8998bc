/*
 * Converts between UTF-8 and NSString for text passed to AppKit: stringFromUTF8Bytes does the
 * checked conversion from sized bytes, stringOrEmpty builds on it for zero-terminated text, and
 * utf8Of goes back.
 */
#include "lattice/platform/mac/CocoaText.h"

#include <cstring>

namespace Lattice {

using axo::objc::send;

id stringFromUTF8Bytes(const void* bytes, size_t size)
{
    static const SEL alloc = axo::objc::sel("alloc");
    static const SEL initWithBytes = axo::objc::sel("initWithBytes:length:encoding:");
    static const SEL autorelease = axo::objc::sel("autorelease");
    if (!bytes && size)
        return nil;
    if (size && static_cast<const char*>(bytes)[size - 1] == '\0')
        --size;
    const id string = send<id>(send<id>(objc_getClass("NSString"), alloc), initWithBytes, bytes, NSUInteger(size),
                               NSUInteger(NSUTF8StringEncoding));
    return send<id>(string, autorelease);
}

id stringOrEmpty(UTF8StringPtr text)
{
    // strlen excludes the terminator, so the trailing-zero trim in stringFromUTF8Bytes never fires
    // for text coming this way.
    const id string = text ? stringFromUTF8Bytes(text, std::strlen(text)) : nil;
    return string ? string : stringFromUTF8Bytes("", 0);
}

std::string utf8Of(id string)
{
    static const SEL isKindOfClass = axo::objc::sel("isKindOfClass:");
    static const SEL utf8String = axo::objc::sel("UTF8String");
    // isKindOfClass: keeps an object that is not a string from being asked for UTF8String.
    if (!string || !send<BOOL>(string, isKindOfClass, objc_getClass("NSString")))
        return {};
    const char* const text = send<const char*>(string, utf8String);
    return text ? std::string(text) : std::string();
}

} // namespace Lattice
