/*
 * Moves data between the library's data packages and AppKit pasteboards through Objective-C
 * messages. Writing puts a package's first text or binary item, or its file paths, on the general
 * board. Reading wraps the general board in MacClipboard::Pasteboard, which copies its content
 * once when it is built. For drops, methods added to the frame view class create one
 * CocoaDragContainer per drag, held in a process-wide pointer from enter until exit or drop; the
 * container re-reads the dragging board on each call. For drags out, doDrag fills the drag board
 * and reads the outcome that draggedImageEnded stores in the frame.
 */
#include "lattice/platform/mac/MacClipboard.h"

#include "lattice/core/CBitmap.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CocoaStrings.h"
#include "lattice/platform/mac/NSViewFrame.h"
#include "lattice/platform/mac/RuntimeClasses.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Lattice {

using axo::objc::classNamed;
using axo::objc::send;

namespace {

// Built once by sels(), so each selector name is registered a single time; every helper below
// reads its selectors from this instance.
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL autorelease = axo::objc::sel("autorelease");
    SEL release = axo::objc::sel("release");
    SEL arrayWithObject = axo::objc::sel("arrayWithObject:");
    SEL array = axo::objc::sel("array");
    SEL addObject = axo::objc::sel("addObject:");
    SEL count = axo::objc::sel("count");
    SEL objectAtIndex = axo::objc::sel("objectAtIndex:");
    SEL isKindOfClass = axo::objc::sel("isKindOfClass:");
    SEL bytes = axo::objc::sel("bytes");
    SEL length = axo::objc::sel("length");
    SEL dataWithBytes = axo::objc::sel("dataWithBytes:length:");
    SEL generalPasteboard = axo::objc::sel("generalPasteboard");
    SEL pasteboardWithName = axo::objc::sel("pasteboardWithName:");
    SEL declareTypes = axo::objc::sel("declareTypes:owner:");
    SEL clearContents = axo::objc::sel("clearContents");
    SEL availableTypeFromArray = axo::objc::sel("availableTypeFromArray:");
    SEL types = axo::objc::sel("types");
    SEL stringForType = axo::objc::sel("stringForType:");
    SEL dataForType = axo::objc::sel("dataForType:");
    SEL propertyListForType = axo::objc::sel("propertyListForType:");
    SEL setStringForType = axo::objc::sel("setString:forType:");
    SEL setDataForType = axo::objc::sel("setData:forType:");
    SEL setPropertyListForType = axo::objc::sel("setPropertyList:forType:");
    SEL colorFromPasteboard = axo::objc::sel("colorFromPasteboard:");
    SEL colorUsingColorSpaceName = axo::objc::sel("colorUsingColorSpaceName:");
    SEL getRGBA = axo::objc::sel("getRed:green:blue:alpha:");
    SEL draggingPasteboard = axo::objc::sel("draggingPasteboard");
    SEL window = axo::objc::sel("window");
    SEL mouseLocationOutsideOfEventStream = axo::objc::sel("mouseLocationOutsideOfEventStream");
    SEL convertPointFromView = axo::objc::sel("convertPoint:fromView:");
    SEL arrowCursor = axo::objc::sel("arrowCursor");
    SEL set = axo::objc::sel("set");
    SEL sharedApplication = axo::objc::sel("sharedApplication");
    SEL currentEvent = axo::objc::sel("currentEvent");
    SEL type = axo::objc::sel("type");
    SEL locationInWindow = axo::objc::sel("locationInWindow");
    SEL initWithSize = axo::objc::sel("initWithSize:");
    SEL lockFocus = axo::objc::sel("lockFocus");
    SEL unlockFocus = axo::objc::sel("unlockFocus");
    SEL currentContext = axo::objc::sel("currentContext");
    SEL graphicsPort = axo::objc::sel("graphicsPort");
    SEL dragImage = axo::objc::sel("dragImage:at:offset:event:pasteboard:source:slideBack:");
};

const Selectors& sels()
{
    static const Selectors selectors;
    return selectors;
}

bool isKindOf(id object, const char* className)
{
    // A nil object gives false without any message being sent.
    return object && send<BOOL>(object, sels().isKindOfClass, objc_getClass(className));
}

id typeList(id type)
{
    // A one-element array, the form the type-list messages below expect.
    return send<id>(classNamed("NSArray"), sels().arrayWithObject, type);
}

bool offers(id pasteboard, id type)
{
    // availableTypeFromArray answers nil when the board offers none of the listed types, here a
    // single one.
    return send<id>(pasteboard, sels().availableTypeFromArray, typeList(type)) != nil;
}

void declare(id pasteboard, id type)
{
    // Declaring with no owner sets the board's type list to this one type; every writer below
    // declares first and then sets data under the same type.
    send<NSInteger>(pasteboard, sels().declareTypes, typeList(type), nil);
}

// The paths of a file-name list: another program may put anything under
// that type, so only the strings of an array count.
std::vector<std::string> fileNamesOn(id pasteboard)
{
    std::vector<std::string> names;
    // A board without this type gives nil, which fails the array test and yields an empty list.
    const id list = send<id>(pasteboard, sels().propertyListForType, NSFilenamesPboardType);
    if (!isKindOf(list, "NSArray"))
        return names;
    const NSUInteger n = send<NSUInteger>(list, sels().count);
    for (NSUInteger i = 0; i < n; ++i)
    {
        const id entry = send<id>(list, sels().objectAtIndex, i);
        if (isKindOf(entry, "NSString"))
            names.push_back(utf8Of(entry));
    }
    return names;
}

// The text of a board offering text; false when it cannot be read as a string.
bool textOn(id pasteboard, std::string& text)
{
    // A nil answer or a non-string value fails the test, so the caller's text is left untouched.
    const id string = send<id>(pasteboard, sels().stringForType, NSStringPboardType);
    if (!isKindOf(string, "NSString"))
        return false;
    text = utf8Of(string);
    return true;
}

// The dropped colour in device RGB; nil when the board holds none.
id colorOn(id pasteboard)
{
    // When the board holds no colour, the conversion message goes to nil, so the result is nil as
    // well.
    return send<id>(send<id>(classNamed("NSColor"), sels().colorFromPasteboard, pasteboard),
                    sels().colorUsingColorSpaceName, NSDeviceRGBColorSpace);
}

// A colour component as a byte, for a component that may lie outside 0..1 (or be no number).
int componentByte(CGFloat component)
{
    // Scaling by 255 and truncating: 0.5 gives 127, 1.2 is capped at 255, and negative values and
    // NaN fail the `> 0` test and give 0.
    const double scaled = double(component) * 255.0;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255 ? 255 : int(scaled);
}

} // namespace

// ---------------------------------------------------------------------------
// Types

// Constant strings: they outlive every board and every module that hands them out.
id binaryDragType()
{
    return (id)CFSTR("org.quillmark.lattice.drag-data");
}

id binaryClipboardType()
{
    return (id)CFSTR("org.quillmark.lattice.clipboard-data");
}

// ---------------------------------------------------------------------------
// Writing

void writePasteboard(IDataPackage* data)
{
    const id pasteboard = send<id>(classNamed("NSPasteboard"), sels().generalPasteboard);
    if (!data)
    {
        // A null package declares no types, which empties the general board.
        send<NSInteger>(pasteboard, sels().declareTypes, nil, nil);
        return;
    }
    // Paths are collected across the loop. The first readable text or binary item is written alone
    // and returns at once, so paths reach the board only when the loop ends without one.
    id paths = nil;
    for (uint32 index = 0; index < data->count(); ++index)
    {
        const void* bytes = nullptr;
        IDataPackage::Type type = IDataPackage::kError;
        const uint32 size = data->getData(index, bytes, type);
        // An item with no bytes, or a string that does not convert from UTF-8, is skipped rather
        // than written empty.
        if (size == 0 || !bytes)
            continue;
        if (type == IDataPackage::kFilePath)
        {
            const id path = nsStringFromUTF8Bytes(bytes, size);
            if (!path)
                continue;
            if (!paths)
                paths = send<id>(classNamed("NSMutableArray"), sels().array);
            send<void>(paths, sels().addObject, path);
        }
        else if (type == IDataPackage::kText)
        {
            const id text = nsStringFromUTF8Bytes(bytes, size);
            if (!text)
                continue;
            declare(pasteboard, NSStringPboardType);
            send<BOOL>(pasteboard, sels().setStringForType, text, NSStringPboardType);
            return;
        }
        else if (type == IDataPackage::kBinary)
        {
            declare(pasteboard, binaryClipboardType());
            send<BOOL>(pasteboard, sels().setDataForType,
                       send<id>(classNamed("NSData"), sels().dataWithBytes, bytes, NSUInteger(size)),
                       binaryClipboardType());
            return;
        }
    }
    if (paths)
    {
        declare(pasteboard, NSFilenamesPboardType);
        send<BOOL>(pasteboard, sels().setPropertyListForType, paths, NSFilenamesPboardType);
    }
}

// ---------------------------------------------------------------------------
// MacClipboard::Pasteboard

namespace MacClipboard {

Pasteboard::Pasteboard(id board)
: pasteboard(board)
{
    std::string text;
    // The board is copied once, preferring text, then file names, then the raw data of every type;
    // every later call reads only this copy.
    if (offers(pasteboard, NSStringPboardType))
    {
        if (textOn(pasteboard, text))
            strings.push_back(text);
        // Text gives at most one item, and zero when the string could not be read although the
        // type was offered.
        itemCount = int32(strings.size());
    }
    else if (offers(pasteboard, NSFilenamesPboardType))
    {
        isFileList = true;
        strings = fileNamesOn(pasteboard);
        itemCount = int32(strings.size());
    }
    else
    {
        const id types = send<id>(pasteboard, sels().types);
        const NSUInteger n = send<NSUInteger>(types, sels().count);
        // The array from +array is autoreleased, so it is retained here and released in the
        // destructor. In the text and file cases dataArray stays nil, and sending release to nil
        // does nothing.
        dataArray = send<id>(send<id>(classNamed("NSMutableArray"), sels().array), axo::objc::sel("retain"));
        for (NSUInteger i = 0; i < n; ++i)
        {
            id bytes = send<id>(pasteboard, sels().dataForType, send<id>(types, sels().objectAtIndex, i));
            // Unreadable data stays as an empty item, so indexes keep matching the types.
            if (!isKindOf(bytes, "NSData"))
                bytes = send<id>(classNamed("NSData"), sels().dataWithBytes, "", NSUInteger(0));
            send<void>(dataArray, sels().addObject, bytes);
        }
        itemCount = int32(n);
    }
}

Pasteboard::~Pasteboard()
{
    send<void>(dataArray, sels().release);
}

uint32 Pasteboard::count() const
{
    return uint32(itemCount);
}

uint32 Pasteboard::dataSize(uint32 index) const
{
    // A non-nil dataArray marks the binary snapshot; otherwise indexes refer to strings. An
    // out-of-range index gives 0 in both cases.
    if (dataArray)
        return index < send<NSUInteger>(dataArray, sels().count)
                   ? uint32(send<NSUInteger>(send<id>(dataArray, sels().objectAtIndex, NSUInteger(index)), sels().length))
                   : 0;
    return index < strings.size() ? uint32(strings[index].size()) : 0;
}

IDataPackage::Type Pasteboard::dataType(uint32 index) const
{
    // Binary snapshots report every item as kBinary, whatever type it came from on the board.
    if (dataArray)
        return index < send<NSUInteger>(dataArray, sels().count) ? kBinary : kError;
    if (index >= strings.size())
        return kError;
    return isFileList ? kFilePath : kText;
}

uint32 Pasteboard::getData(uint32 index, const void*& buffer, Type& type) const
{
    // The buffer points into the NSData kept by dataArray or into the stored string, so it stays
    // valid while this object lives. A string buffer also has a zero byte after its size.
    if (dataArray)
    {
        if (index >= send<NSUInteger>(dataArray, sels().count))
            return 0;
        const id item = send<id>(dataArray, sels().objectAtIndex, NSUInteger(index));
        buffer = send<const void*>(item, sels().bytes);
        type = kBinary;
        return uint32(send<NSUInteger>(item, sels().length));
    }
    if (index >= strings.size())
        return 0;
    buffer = strings[index].c_str();
    type = isFileList ? kFilePath : kText;
    return uint32(strings[index].size());
}

} // namespace MacClipboard

// ---------------------------------------------------------------------------
// CocoaDragContainer

CocoaDragContainer::CocoaDragContainer(id draggingPasteboard)
: pasteboard(draggingPasteboard)
{
    std::string text;
    // Only the count is fixed here, using the same type priority as next: text, file names,
    // colour, then one item per type. The items themselves are read from the board again on each
    // call.
    if (offers(pasteboard, NSStringPboardType))
        itemCount = textOn(pasteboard, text) ? 1 : 0;
    else if (offers(pasteboard, NSFilenamesPboardType))
        itemCount = int32(fileNamesOn(pasteboard).size());
    else if (offers(pasteboard, NSColorPboardType))
        itemCount = colorOn(pasteboard) ? 1 : 0;
    else
        itemCount = int32(send<NSUInteger>(send<id>(pasteboard, sels().types), sels().count));
}

void* CocoaDragContainer::first(int32& size, int32& type)
{
    // Restarts the walk; next advances position before reading, so the first item is position 1.
    position = 0;
    return next(size, type);
}

void* CocoaDragContainer::next(int32& size, int32& type)
{
    // lastItem holds the only copy handed out, so each call to first or next invalidates the
    // pointer from the call before.
    lastItem.clear();
    size = 0;
    ++position;
    // Every item handed out carries one zero byte after its reported size.
    auto hand = [&](const void* bytes, size_t length, int32 itemType) -> void* {
        lastItem.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + length);
        lastItem.push_back('\0');
        size = int32(length);
        type = itemType;
        return lastItem.data();
    };
    std::string text;
    // The board is asked again on every call instead of using what the constructor saw.
    if (offers(pasteboard, NSStringPboardType))
    {
        if (position == 1 && textOn(pasteboard, text))
            return hand(text.data(), text.size(), kText);
    }
    else if (offers(pasteboard, NSFilenamesPboardType))
    {
        // The names are re-read on each call, so a walk over n files reads the list n times.
        const std::vector<std::string> names = fileNamesOn(pasteboard);
        if (position - 1 < int32(names.size()))
            return hand(names[size_t(position - 1)].data(), names[size_t(position - 1)].size(), kFile);
    }
    else if (offers(pasteboard, NSColorPboardType))
    {
        // The colour is the one item: a loop over `next` has to end.
        const id color = colorOn(pasteboard);
        if (position == 1 && color)
        {
            CGFloat r = 0, g = 0, b = 0, a = 0;
            send<void>(color, sels().getRGBA, &r, &g, &b, &a);
            // '#' plus four two-digit hex bytes is 9 characters, and the tenth byte holds the
            // terminator: components 1, 0.5, 0, 1 give "#ff7f00ff".
            char hex[10];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x%02x", componentByte(r), componentByte(g), componentByte(b),
                          componentByte(a));
            return hand(hex, 9, kText);
        }
    }
    else
    {
        const id types = send<id>(pasteboard, sels().types);
        if (position - 1 < int32(send<NSUInteger>(types, sels().count)))
        {
            const id bytes =
                send<id>(pasteboard, sels().dataForType, send<id>(types, sels().objectAtIndex, NSUInteger(position - 1)));
            // Data that cannot be read still yields an empty item, so positions keep matching the
            // type list.
            if (!isKindOf(bytes, "NSData"))
                return hand("", 0, kUnknown);
            return hand(send<const void*>(bytes, sels().bytes), send<NSUInteger>(bytes, sels().length), kUnknown);
        }
    }
    // Past the last item the walk returns null with type kError.
    type = kError;
    return nullptr;
}

int32 CocoaDragContainer::getType(int32 index) const
{
    std::string text;
    // Indexes here start at 0, unlike position in next. A colour or raw-data board gives kUnknown
    // for every index.
    if (offers(pasteboard, NSStringPboardType))
        return index == 0 && textOn(pasteboard, text) ? kText : kError;
    if (offers(pasteboard, NSFilenamesPboardType))
        return index >= 0 && index < int32(fileNamesOn(pasteboard).size()) ? kFile : kUnknown;
    return kUnknown;
}

int32 CocoaDragContainer::count() const
{
    return itemCount;
}

// ---------------------------------------------------------------------------
// The frame view as drop target and drag source

namespace {

// The drop under way, for every frame view of the process: AppKit runs one drag at a time.
CocoaDragContainer* gDropContainer = nullptr;

void releaseDropContainer()
{
    // The global is cleared before the release, so it never points at a released container.
    if (CocoaDragContainer* const container = gDropContainer)
    {
        gDropContainer = nullptr;
        container->release();
    }
}

IPlatformFrameCallback* dropCallbackOf(id self, NSViewFrame*& frame)
{
    // frame is set even when the view's frame has no callback; a null callback makes every handler
    // below refuse.
    frame = frameOfView(self);
    return frame ? frame->getCallback() : nullptr;
}

CPoint pointerInView(id self)
{
    // The pointer is read from the window at this moment and converted from window to view
    // coordinates; the dragging info is not consulted.
    const NSPoint inWindow = send<NSPoint>(send<id>(self, sels().window), sels().mouseLocationOutsideOfEventStream);
    const NSPoint p = send<NSPoint>(self, sels().convertPointFromView, inWindow, nil);
    return CPoint(p.x, p.y);
}


NSUInteger draggingEntered(id self, SEL, id info)
{
    NSViewFrame* frame = nullptr;
    IPlatformFrameCallback* const callback = dropCallbackOf(self, frame);
    // Answering 0 offers no drag operation, so a view without a callback accepts no drop.
    if (!callback)
        return 0;
    // A drag that left without an exit must not leak its container.
    releaseDropContainer();
    // From here the container belongs to gDropContainer until an exit or a drop releases it.
    gDropContainer = new CocoaDragContainer(send<id>(info, sels().draggingPasteboard));
    // The cursor set on entry is replaced on a drop by frame cursor 0, and on an exit by the arrow
    // cursor.
    frame->setMouseCursor(8);
    callback->platformOnDragEnter(gDropContainer, pointerInView(self));
    return NSDragOperationGeneric;
}

NSUInteger draggingUpdated(id self, SEL, id)
{
    NSViewFrame* frame = nullptr;
    IPlatformFrameCallback* const callback = dropCallbackOf(self, frame);
    // Without a container from draggingEntered, an update offers no operation.
    if (!callback || !gDropContainer)
        return 0;
    callback->platformOnDragMove(gDropContainer, pointerInView(self));
    return NSDragOperationGeneric;
}

void draggingExited(id self, SEL, id)
{
    NSViewFrame* frame = nullptr;
    IPlatformFrameCallback* const callback = dropCallbackOf(self, frame);
    if (!callback || !gDropContainer)
        return;
    callback->platformOnDragLeave(gDropContainer, pointerInView(self));
    send<void>(send<id>(classNamed("NSCursor"), sels().arrowCursor), sels().set);
    releaseDropContainer();
}

BOOL performDragOperation(id self, SEL, id)
{
    NSViewFrame* frame = nullptr;
    IPlatformFrameCallback* const callback = dropCallbackOf(self, frame);
    if (!callback || !gDropContainer)
        return NO;
    // The frame's answer becomes the method's result, and the container is released either way.
    const bool dropped = callback->platformOnDrop(gDropContainer, pointerInView(self));
    frame->setMouseCursor(0);
    releaseDropContainer();
    return dropped ? YES : NO;
}

void draggedImageEnded(id self, SEL, id, NSPoint, NSUInteger operation)
{
    NSViewFrame* frame = nullptr;
    if (!dropCallbackOf(self, frame))
        return;
    // doDrag returns this once the drag ends: a move gives 1, no operation gives 0, and any other
    // operation, such as a copy, gives 2.
    frame->dragResult = operation == NSDragOperationMove ? 1 : operation == NSDragOperationNone ? 0 : 2;
}

// Fills the drag pasteboard from the package's first item kind; false when
// the package has no items.
bool fillDragPasteboard(id pasteboard, IDataPackage* source)
{
    // Only the first item's type decides what goes on the board; an empty package counts as kError
    // and refuses the drag.
    const IDataPackage::Type kind = source->count() ? source->dataType(0) : IDataPackage::kError;
    const void* bytes = nullptr;
    IDataPackage::Type type = IDataPackage::kError;
    switch (kind)
    {
        case IDataPackage::kError: return false;
        case IDataPackage::kFilePath:
        {
            const id paths = send<id>(classNamed("NSMutableArray"), sels().array);
            // Every file-path item is gathered into one list; items of other types among them are
            // skipped.
            for (uint32 index = 0; index < source->count(); ++index)
            {
                const uint32 size = source->getData(index, bytes, type);
                if (type != IDataPackage::kFilePath || size == 0 || !bytes)
                    continue;
                if (const id path = nsStringFromUTF8Bytes(bytes, size))
                    send<void>(paths, sels().addObject, path);
            }
            // An empty list writes nothing, yet the function still returns true.
            if (send<NSUInteger>(paths, sels().count))
            {
                declare(pasteboard, NSFilenamesPboardType);
                send<BOOL>(pasteboard, sels().setPropertyListForType, paths, NSFilenamesPboardType);
            }
            break;
        }
        case IDataPackage::kText:
        {
            // For text and binary packages only item 0 is written.
            const uint32 size = source->getData(0, bytes, type);
            const id text = size && bytes ? nsStringFromUTF8Bytes(bytes, size) : nil;
            if (text)
            {
                declare(pasteboard, NSStringPboardType);
                send<BOOL>(pasteboard, sels().setStringForType, text, NSStringPboardType);
            }
            break;
        }
        case IDataPackage::kBinary:
        {
            const uint32 size = source->getData(0, bytes, type);
            if (size && bytes)
            {
                declare(pasteboard, binaryDragType());
                send<BOOL>(pasteboard, sels().setDataForType,
                           send<id>(classNamed("NSData"), sels().dataWithBytes, bytes, NSUInteger(size)),
                           binaryDragType());
            }
            break;
        }
    }
    return true;
}

} // namespace

void addDragMethods(Class cls)
{
    // Registers the handlers above on the class as Objective-C methods named after the AppKit drag
    // messages, so frame views of that class receive them as drop target and drag source.
    char updateTypes[32];
    std::snprintf(updateTypes, sizeof updateTypes, "%s@:@:^:", "Q");
    char endedTypes[64];
    std::snprintf(endedTypes, sizeof endedTypes, "v@:@:^:%s:%s", "{CGPoint=dd}", "Q");
    addRuntimeMethod(cls, "draggingEntered:", draggingEntered, updateTypes);
    addRuntimeMethod(cls, "draggingUpdated:", draggingUpdated, updateTypes);
    addRuntimeMethod(cls, "draggingExited:", draggingExited, "v@:@:^:");
    addRuntimeMethod(cls, "performDragOperation:", performDragOperation, "B@:@:^:");
    addRuntimeMethod(cls, "draggedImage:endedAt:operation:", draggedImageEnded, endedTypes);
}

// ---------------------------------------------------------------------------
// NSViewFrame: drags and the clipboard

int32 NSViewFrame::doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap)
{
    // Reset so the result stays -1 unless draggedImageEnded stores an outcome during the drag.
    dragResult = -1;
    CGImageRef bitmapImage = nullptr;
    if (dragBitmap)
        if (CGBitmap* const bitmap = dynamic_cast<CGBitmap*>(dragBitmap->getPlatformBitmap()))
            bitmapImage = bitmap->image();
    // No view or no package gives -1. An event that is not a left mouse down or drag gives 0 and
    // starts no drag.
    if (!nsView || !source)
        return -1;
    const id pasteboard = send<id>(classNamed("NSPasteboard"), sels().pasteboardWithName, NSDragPboard);
    const id event = send<id>(send<id>(classNamed("NSApplication"), sels().sharedApplication), sels().currentEvent);
    const NSUInteger eventType = send<NSUInteger>(event, sels().type);
    if (!event || (eventType != NSLeftMouseDown && eventType != NSLeftMouseDragged))
        return 0;
    const NSPoint location = send<NSPoint>(event, sels().locationInWindow);

    id image = nil;
    NSPoint position;
    if (bitmapImage)
    {
        // The bitmap is redrawn at its pixel size into an autoreleased NSImage, which AppKit shows
        // under the pointer.
        const CGFloat width = CGFloat(CGImageGetWidth(bitmapImage));
        const CGFloat height = CGFloat(CGImageGetHeight(bitmapImage));
        image = send<id>(send<id>(classNamed("NSImage"), sels().alloc), sels().initWithSize, CGSizeMake(width, height));
        send<void>(image, sels().lockFocus);
        const CGContextRef port =
            send<CGContextRef>(send<id>(classNamed("NSGraphicsContext"), sels().currentContext), sels().graphicsPort);
        if (port)
            CGContextDrawImage(port, CGRectMake(0, 0, width, height), bitmapImage);
        send<void>(image, sels().unlockFocus);
        send<id>(image, sels().autorelease);
        // The image's bottom-left corner in the flipped view.
        const NSPoint p = send<NSPoint>(nsView, sels().convertPointFromView, location, nil);
        // With the mouse at (100, 50) in the view, offset (-10, -10) and height 20, the image
        // corner lands at (90, 60).
        position = CGPointMake(p.x + offset.x, p.y + offset.y + height);
    }
    else
    {
        // Without a bitmap, an empty image twice the offset in size is used, and a zero offset
        // counts as 1: offset (0, -3) gives a 2 by 6 image placed at the window location plus (1,
        // -3).
        const CGFloat ox = offset.x != 0 ? offset.x : 1;
        const CGFloat oy = offset.y != 0 ? offset.y : 1;
        image = send<id>(send<id>(classNamed("NSImage"), sels().alloc), sels().initWithSize,
                         CGSizeMake(2 * std::fabs(ox), 2 * std::fabs(oy)));
        send<id>(image, sels().autorelease);
        position = CGPointMake(location.x + ox, location.y + oy);
    }

    // The board is filled only after the image is made; an empty package ends the call with -1 and
    // no drag.
    if (!fillDragPasteboard(pasteboard, source))
        return -1;
    // Slide-back is requested only when a bitmap was given. dragResult is read after this call,
    // once draggedImageEnded has had the chance to set it.
    send<void>(nsView, sels().dragImage, image, position, CGSizeMake(0, 0), event, pasteboard, nsView,
               BOOL(dragBitmap != nullptr));
    // The drag board is emptied after the drag, so its data does not linger for the next one.
    send<NSInteger>(pasteboard, sels().clearContents);
    return dragResult;
}

void NSViewFrame::setClipboard(IDataPackage* data)
{
    writePasteboard(data);
}

IDataPackage* NSViewFrame::getClipboard()
{
    // A new snapshot of the general board as it is now; later changes to the board do not reach
    // it.
    return new MacClipboard::Pasteboard(send<id>(classNamed("NSPasteboard"), sels().generalPasteboard));
}

} // namespace Lattice
