// The compact root object: a reference count and a notification slot. Type
// tests and cloning begin at CView.
#pragma once

#include <cstdint>

namespace Lattice {

class CBaseObject
{
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    virtual void release()
    {
        if (--nbReference == 0)
            delete this;
    }
    virtual void retain() { ++nbReference; }
    virtual int64_t notify(CBaseObject* sender, const char* message);

    int64_t getNbReference() const { return nbReference; }

private:
    int64_t nbReference = 1;
};

inline int64_t CBaseObject::notify(CBaseObject*, const char*) { return 0; }

} // namespace Lattice
