// The toolkit's reference-counted root, the dependency broadcaster and the
// view tree's notification messages (constant strings compared by address).
#pragma once

#include "lattice/core/LatticeTypes.h"

#include <cstring>
#include <set>
#include <vector>

namespace Lattice {

class CBaseObject
{
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : refCount(1) {}  // a copy has its own single owner
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    // Gives up one reference; the last one deletes the object. Answers the new count.
    virtual int32 release();
    virtual void retain() { ++refCount; }
    virtual int32 referenceCount() const { return refCount; }
    // 0 = not handled, 1 = handled.
    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message);
    // True for the class's own name and every base class name up to "CBaseObject".
    virtual bool matchesClassName(IdStringPtr name) const;
    // A copy owned by the caller, or null where the class has no copy.
    virtual CBaseObject* clone() const { return nullptr; }

    static bool isClassName(IdStringPtr name, IdStringPtr className)
    {
        return name && std::strcmp(name, className) == 0;
    }

private:
    int32 refCount = 1;
};

// Defines matchesClassName for a class whose base answers for the rest of the chain.
#define LATTICE_CLASS_NAME(ClassName, BaseName)                                                           \
    bool matchesClassName(::Lattice::IdStringPtr name) const override                                    \
    {                                                                                                     \
        return ::Lattice::CBaseObject::isClassName(name, #ClassName) || BaseName::matchesClassName(name); \
    }

// A mix-in for objects that broadcast changes to dependents; the dependents
// are plain pointers, not retained.
class IDependency
{
public:
    virtual void addDependent(CBaseObject* object);
    // Removes every entry of `object`. Safe while a broadcast is running: an
    // entry removed before its turn is not told.
    virtual void removeDependent(CBaseObject* object);
    virtual void changed(IdStringPtr message);
    // Nested; the outermost `false` sends each deferred message once, in
    // ascending pointer order.
    virtual void deferChanges(bool state);
    virtual ~IDependency() = default;

    int32 deferLevel() const { return deferredChangeCount; }
    size_t dependentCount() const;

protected:
    IDependency() = default;
    IDependency(const IDependency&) {}  // a copy starts with no dependents
    IDependency& operator=(const IDependency&) { return *this; }

private:
    int32 deferredChangeCount = 0;
    std::set<IdStringPtr> deferredMessages;  // ordered by pointer value
    std::vector<CBaseObject*> dependents;    // null marks an entry removed during a broadcast
    int32 broadcastDepth = 0;
};

// Messages of the view tree.
extern IdStringPtr const kMsgNewFocusView;
extern IdStringPtr const kMsgOldFocusView;
extern IdStringPtr const kMsgViewSizeChanged;
extern IdStringPtr const kMsgTimerFired;  // "timer fired", sent by CLatticeTimer
extern IdStringPtr const kMsgAnimationFinished;
extern IdStringPtr const kMsgCheckIfViewContainer;

} // namespace Lattice
