#include "lattice/platform/mac/CocoaStrings.h"

#include "common/objc/Send.h"

namespace Lattice {

id nsStringFromUTF8(UTF8StringPtr text)
{
    static const SEL stringWithUTF8String = axo::objc::sel("stringWithUTF8String:");
    const Class stringClass = objc_getClass("NSString");
    const id string = text ? axo::objc::send<id>(stringClass, stringWithUTF8String, text) : nil;
    return string ? string : axo::objc::send<id>(stringClass, stringWithUTF8String, "");
}

} // namespace Lattice
