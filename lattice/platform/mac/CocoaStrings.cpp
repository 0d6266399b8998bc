/*
 * Turns the toolkit's UTF-8 text into autoreleased NSString objects and back, each function
 * sending plain Objective-C messages through the runtime with selectors looked up once per
 * function.
 */
#include "lattice/platform/mac/CocoaStrings.h"

#include "common/objc/Cocoa.h"

namespace Lattice {

id nsStringFromUTF8(UTF8StringPtr text)
{
    static const SEL stringWithUTF8String = axo::objc::sel("stringWithUTF8String:");
    const Class stringClass = objc_getClass("NSString");
    const id string = text ? axo::objc::send<id>(stringClass, stringWithUTF8String, text) : nil;
    // The second send covers both null input and text that stringWithUTF8String: rejects, so
    // callers get an empty string rather than nil.
    return string ? string : axo::objc::send<id>(stringClass, stringWithUTF8String, "");
}

id nsStringFromUTF8Bytes(const void* bytes, size_t size)
{
    static const SEL alloc = axo::objc::sel("alloc");
    static const SEL initWithBytes = axo::objc::sel("initWithBytes:length:encoding:");
    static const SEL autorelease = axo::objc::sel("autorelease");
    // Null bytes with a size of zero pass this check and make an empty string.
    if (!bytes && size)
        return nil;
    // Only one terminator is dropped: the 3 bytes "ab\0" become 2, while the 4 bytes "ab\0\0" keep
    // one zero byte.
    if (size && static_cast<const char*>(bytes)[size - 1] == '\0')
        --size;
    const id string = axo::objc::send<id>(axo::objc::send<id>(objc_getClass("NSString"), alloc), initWithBytes, bytes,
                                          NSUInteger(size), NSUInteger(NSUTF8StringEncoding));
    return axo::objc::send<id>(string, autorelease);
}

std::string utf8Of(id string)
{
    static const SEL isKindOfClass = axo::objc::sel("isKindOfClass:");
    static const SEL utf8String = axo::objc::sel("UTF8String");
    if (!string || !axo::objc::send<BOOL>(string, isKindOfClass, objc_getClass("NSString")))
        return {};
    const char* const text = axo::objc::send<const char*>(string, utf8String);
    return text ? std::string(text) : std::string();
}

} // namespace Lattice
