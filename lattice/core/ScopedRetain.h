// Holds one reference for a scope: keeps a view (or the frame) alive across a
// call that may remove it from the tree or close the frame.
#pragma once

#include "lattice/core/CBaseObject.h"

namespace Lattice {

class ScopedRetain
{
public:
    explicit ScopedRetain(CBaseObject* object) : object(object)
    {
        if (object)
            object->retain();
    }
    ~ScopedRetain()
    {
        if (object)
            object->release();
    }
    ScopedRetain(const ScopedRetain&) = delete;
    ScopedRetain& operator=(const ScopedRetain&) = delete;

private:
    CBaseObject* object;
};

} // namespace Lattice
