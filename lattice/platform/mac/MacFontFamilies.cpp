/*
 * Appends the name of each font family the shared font manager lists to the caller's list as
 * UTF-8, skipping any family whose UTF-8 text comes back null; entries already in the list stay,
 * and the result is always true.
 */
#include "lattice/platform/mac/CoreTextFont.h"

#include "common/objc/Cocoa.h"

namespace Lattice {

bool platformFontFamilyNames(std::list<std::string>& names)
{
    using axo::objc::send;
    using axo::objc::sel;
    const id manager = send<id>(objc_getClass("NSFontManager"), sel("sharedFontManager"));
    const id families = send<id>(manager, sel("availableFontFamilies"));
    const NSUInteger count = send<NSUInteger>(families, sel("count"));
    for (NSUInteger i = 0; i < count; ++i) {
        const id family = send<id>(families, sel("objectAtIndex:"), i);
        if (const char* const text = send<const char*>(family, sel("UTF8String")))
            names.emplace_back(text);
    }
    return true;
}

} // namespace Lattice
