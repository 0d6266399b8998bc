/*
 * Reads a Cocoa drag pasteboard on every call instead of keeping the items. Text wins over file
 * names when both are offered, and text counts as one item. next hands out a fresh heap UTF-8 copy
 * of the item at the running index and frees the previous copy. first resets that index to zero
 * and then calls next.
 */
#include "lattice-compact/cocoa/CocoaDragContainer.h"

#include "common/objc/Cocoa.h"

#include <cstdlib>
#include <cstring>

namespace Lattice {

using axo::objc::sel;
using axo::objc::send;

namespace {

bool boardOffers(id pasteboard, id type)
{
    return send<BOOL>(send<id>(pasteboard, sel("types")), sel("containsObject:"), type) != NO;
}

// A heap copy of a string's UTF-8 text; null for what is not a string (another
// program may put anything in a file-name list).
char* copyText(id string)
{
    if (!string || !send<BOOL>(string, sel("isKindOfClass:"), objc_getClass("NSString")))
        return nullptr;
    const char* text = send<const char*>(string, sel("UTF8String"));
    return text ? strdup(text) : nullptr;
}

} // namespace

CocoaDragContainer::CocoaDragContainer(id pasteboard) : pasteboard(pasteboard)
{
    // The count is fixed here, while first, next and getType check the board again on each call.
    if (offersText())
        nbItems = 1;
    else if (offersFileNames())
        nbItems = static_cast<int64_t>(send<NSUInteger>(fileNames(), sel("count")));
}

CocoaDragContainer::~CocoaDragContainer() { std::free(lastItem); }

bool CocoaDragContainer::offersText() const { return boardOffers(pasteboard, NSStringPboardType); }

bool CocoaDragContainer::offersFileNames() const { return boardOffers(pasteboard, NSFilenamesPboardType); }

id CocoaDragContainer::fileNames() const
{
    // Another program may put anything under the type: only a list is one.
    const id list = send<id>(pasteboard, sel("propertyListForType:"), NSFilenamesPboardType);
    // A message to nil answers NO, so a missing list also yields nil, and a count sent to that nil
    // reads zero.
    return send<BOOL>(list, sel("isKindOfClass:"), objc_getClass("NSArray")) ? list : nil;
}

void* CocoaDragContainer::first(int64_t& size, int32_t& type)
{
    iterator = 0;
    return next(size, type);
}

void* CocoaDragContainer::next(int64_t& size, int32_t& type)
{
    std::free(lastItem);
    lastItem = nullptr;
    size = 0;
    // iterator becomes 1 for the first item, so iterator - 1 is the index of the item handed out.
    ++iterator;
    type = kDragEnd;
    if (offersText()) {
        // Only the first call after first yields the text; the second call answers null with type
        // kDragEnd.
        if (iterator == 1)
            lastItem = copyText(send<id>(pasteboard, sel("stringForType:"), NSStringPboardType));
        if (lastItem)
            type = kDragText;
    } else if (offersFileNames()) {
        const id names = fileNames();
        // Example: with two names, calls 1 and 2 return names 0 and 1, and call 3 fails the test 2
        // < 2 and ends the walk.
        if (iterator - 1 < static_cast<int64_t>(send<NSUInteger>(names, sel("count"))))
            lastItem = copyText(send<id>(names, sel("objectAtIndex:"), NSUInteger(iterator - 1)));
        if (lastItem)
            type = kDragFilePath;
    }
    if (lastItem)
        size = static_cast<int64_t>(std::strlen(lastItem));
    return lastItem;
}

int32_t CocoaDragContainer::getType(int64_t index) const
{
    if (offersText())
        return index == 0 ? kDragText : kDragEnd;
    if (offersFileNames())
        return index >= 0 && index < static_cast<int64_t>(send<NSUInteger>(fileNames(), sel("count"))) ? kDragFilePath
                                                                                              : kDragError;
    return kDragError;
}

} // namespace Lattice
