// What a view sees of a drag over its frame: the dragged items as bytes with
// a type, walked with first and next.
#pragma once

#include "lattice-compact/CBaseObject.h"

#include <cstdint>

namespace Lattice {

enum : int32_t {
    kDragFilePath = 0,  // UTF-8
    kDragText = 2,      // UTF-8
    kDragError = -1,    // no such item
    kDragEnd = -2,      // past the last item, or nothing usable
};

class CDragContainer : public CBaseObject
{
public:
    // Restarts the walk. The bytes stay valid until the next call.
    virtual void* first(int64_t& size, int32_t& type) = 0;
    virtual void* next(int64_t& size, int32_t& type) = 0;
    virtual int32_t getType(int64_t index) const = 0;
    virtual int64_t count() const = 0;
};

} // namespace Lattice
