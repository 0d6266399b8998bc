// A drag container over the drag pasteboard of a Cocoa drag: one text, or
// the list of file names; anything else offers nothing.
#pragma once

#include "lattice-compact/cocoa/CDragContainer.h"

#include <objc/runtime.h>

namespace Lattice {

class CocoaDragContainer : public CDragContainer
{
public:
    explicit CocoaDragContainer(id pasteboard);
    ~CocoaDragContainer() override;
    CocoaDragContainer(const CocoaDragContainer&) = delete;
    CocoaDragContainer& operator=(const CocoaDragContainer&) = delete;

    void* first(int64_t& size, int32_t& type) override;
    void* next(int64_t& size, int32_t& type) override;
    int32_t getType(int64_t index) const override;
    int64_t count() const override { return nbItems; }

private:
    bool offersText() const;
    bool offersFileNames() const;
    id fileNames() const;

    id pasteboard;              // not retained: it lives as long as the drag
    int64_t nbItems = 0;
    int64_t iterator = 0;       // items handed out
    char* lastItem = nullptr;   // heap copy, freed at the next call
};

} // namespace Lattice
