// Data exchanged with other programs through pasteboards: packages written
// to the clipboard and read back from it, and the container a drop presents
// to the frame. What another program put on a board is checked as it is read.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/IPlatformFrame.h"

#include <string>
#include <vector>

namespace Lattice {

// The toolkit's own pasteboard types for binary items: one for drags (also
// registered by every frame view for drops), one for the clipboard.
id binaryDragType();
id binaryClipboardType();

// Puts a package on the general pasteboard; null clears it.
void writePasteboard(IDataPackage* data);

namespace MacClipboard {

// A snapshot of a pasteboard: one text, a list of file paths, or the data of
// every type it offers.
class Pasteboard : public IDataPackage
{
public:
    explicit Pasteboard(id pasteboard);
    ~Pasteboard() override;

    uint32 count() const override;
    uint32 dataSize(uint32 index) const override;
    Type dataType(uint32 index) const override;
    uint32 getData(uint32 index, const void*& buffer, Type& type) const override;

private:
    id pasteboard;                      // not retained
    int32 itemCount = 0;
    bool isFileList = false;
    std::vector<std::string> strings;   // the text or the paths
    id dataArray = nil;                 // NSMutableArray of NSData, owned; only for binary items
};

} // namespace MacClipboard

// A drop's pasteboard as the frame iterates it, read as each item is asked for.
class CocoaDragContainer : public CDragContainer
{
public:
    explicit CocoaDragContainer(id draggingPasteboard);
    ~CocoaDragContainer() override = default;

    void* first(int32& size, int32& type) override;
    void* next(int32& size, int32& type) override;
    int32 getType(int32 index) const override;
    int32 count() const override;

private:
    id pasteboard;                  // not retained
    int32 itemCount = 0;
    int32 position = 0;             // 0 before the first item
    std::vector<char> lastItem;     // the bytes last returned and one zero byte
};

// The frame view class's drop-target methods and the end of its own drags.
void addDragMethods(Class viewClass);

} // namespace Lattice
