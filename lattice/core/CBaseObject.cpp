/*
 * Defines the message strings, reference release, default notify and class-name match, and the
 * IDependency broadcaster. `changed` tells dependents in insertion order and keeps its loop
 * indexes stable by nulling entries removed during a broadcast; the outermost broadcast compacts
 * them. `deferChanges` nests through a counter and collects messages in a set, which it replays
 * when the counter returns to zero.
 */
#include "lattice/core/CBaseObject.h"

#include <algorithm>

namespace Lattice {

IdStringPtr const kMsgNewFocusView = "kMsgNewFocusView";
IdStringPtr const kMsgOldFocusView = "kMsgOldFocusView";
IdStringPtr const kMsgViewSizeChanged = "kMsgViewSizeChanged";
IdStringPtr const kMsgTimerFired = "timer fired";
IdStringPtr const kMsgAnimationFinished = "kMsgAnimationFinished";
IdStringPtr const kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";

int32 CBaseObject::release()
{
    // The count is kept in a local because after `delete this` no member may be read.
    const int32 remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

CMessageResult CBaseObject::notify(CBaseObject*, IdStringPtr)
{
    return kMessageUnknown;
}

bool CBaseObject::matchesClassName(IdStringPtr name) const
{
    return isClassName(name, "CBaseObject");
}

void IDependency::addDependent(CBaseObject* object)
{
    dependents.push_back(object);
}

void IDependency::removeDependent(CBaseObject* object)
{
    // `broadcastDepth` is above zero while any `changed` runs, including one started by a
    // dependent's own notify.
    if (broadcastDepth > 0) {
        // Keep indexes stable for the running broadcast; compacted when it ends.
        std::replace(dependents.begin(), dependents.end(), object, static_cast<CBaseObject*>(nullptr));
        return;
    }
    dependents.erase(std::remove(dependents.begin(), dependents.end(), object), dependents.end());
}

size_t IDependency::dependentCount() const
{
    return size_t(std::count_if(dependents.begin(), dependents.end(), [](CBaseObject* d) { return d != nullptr; }));
}

void IDependency::changed(IdStringPtr message)
{
    // While deferred, a repeated message is stored once by the set.
    if (deferredChangeCount != 0) {
        deferredMessages.insert(message);
        return;
    }
    if (dependents.empty())
        return;
    // A `dynamic_cast` to an unrelated type yields null, so the sender can be null.
    CBaseObject* const sender = dynamic_cast<CBaseObject*>(this);
    // Dependents added during the broadcast hear from the next one.
    const size_t count = dependents.size();
    ++broadcastDepth;
    for (size_t i = 0; i < count; ++i) {
        CBaseObject* const dependent = dependents[i];
        if (dependent)
            dependent->notify(sender, message);
    }
    // Only the outermost broadcast compacts, so the index loops of nested broadcasts stay valid.
    if (--broadcastDepth == 0)
        dependents.erase(std::remove(dependents.begin(), dependents.end(), static_cast<CBaseObject*>(nullptr)),
                         dependents.end());
}

void IDependency::deferChanges(bool state)
{
    if (state) {
        ++deferredChangeCount;
        return;
    }
    // Example: two `true` calls then one `false` leave the count at 1 and send nothing; the second
    // `false` sends.
    if (--deferredChangeCount != 0)
        return;
    std::set<IdStringPtr> pending;
    // The set is swapped out first, so messages deferred again by a dependent during the replay go
    // into a fresh set, not the one being iterated.
    pending.swap(deferredMessages);
    for (IdStringPtr message : pending)
        changed(message);
}

} // namespace Lattice
