/*
 * Holds the run-time Objective-C classes in four globals, counts live instances per class slot,
 * and creates class pairs under a name that is not yet taken. Pointer instance variables are read
 * and written by name, and disposeRuntimeClasses disposes of only the classes with no live
 * instances. slotOf ties each RuntimeClassSlot to its global, so the counters and the disposal
 * loop depend on that order.
 */
#include "lattice/platform/mac/RuntimeClasses.h"

#include "common/objc/Cocoa.h"
#include "lattice/core/LatticeGlobals.h"

namespace Lattice {

using axo::objc::send;
using axo::objc::sendVariadic;

Class gMenuClass = Nil;
Class gViewClass = Nil;
Class gTextFieldClass = Nil;
Class gOpenGLViewClass = Nil;

namespace {
// The live instance count for each slot, changed only through countRuntimeInstance.
long gInstanceCounts[kRuntimeClassSlots] = {};

Class* slotOf(RuntimeClassSlot slot)
{
    // The order must match RuntimeClassSlot, because a slot index picks both its class global and
    // its count.
    static Class* const slots[kRuntimeClassSlots] = {&gMenuClass, &gViewClass, &gTextFieldClass,
                                                      &gOpenGLViewClass};
    return slots[slot];
}
} // namespace

void countRuntimeInstance(RuntimeClassSlot slot, int delta)
{
    gInstanceCounts[slot] += delta;
}

long runtimeInstanceCount(RuntimeClassSlot slot)
{
    return gInstanceCounts[slot];
}

Class makeUniqueRuntimeClass(id name, Class superclass)
{
    static const SEL copySel = axo::objc::sel("copy");
    static const SEL utf8Sel = axo::objc::sel("UTF8String");
    static const SEL setStringSel = axo::objc::sel("setString:");
    static const SEL formatSel = axo::objc::sel("stringWithFormat:");
    static const SEL releaseSel = axo::objc::sel("release");

    // The untouched base is kept, so suffixes never pile up: "X" becomes "X_1", then "X_2", never
    // "X_1_2".
    id baseName = send<id>(name, copySel);
    const Class stringClass = objc_getClass("NSString");
    id format = nil;
    for (int counter = 1; objc_lookUpClass(send<const char*>(name, utf8Sel)); ++counter)
    {
        if (!format)
            format = send<id>(stringClass, axo::objc::sel("stringWithUTF8String:"), "%@_%d");
        // name is overwritten in place with setString:, so it must be a mutable string.
        send<void>(name, setStringSel, sendVariadic<id>(stringClass, formatSel, format, baseName, counter));
    }
    send<void>(baseName, releaseSel);
    // The class is allocated but not registered; the caller adds methods and instance variables,
    // then calls objc_registerClassPair.
    return objc_allocateClassPair(superclass, send<const char*>(name, utf8Sel), 0);
}

Class makeUniqueRuntimeClass(const char* baseName, const char* superclassName)
{
    static const SEL stringWithUTF8String = axo::objc::sel("stringWithUTF8String:");
    static const SEL mutableCopy = axo::objc::sel("mutableCopy");
    static const SEL autorelease = axo::objc::sel("autorelease");
    const id base = send<id>(objc_getClass("NSString"), stringWithUTF8String, baseName);
    // An autoreleased mutable copy, because the overload above renames it in place.
    const id name = send<id>(send<id>(base, mutableCopy), autorelease);
    return makeUniqueRuntimeClass(name, objc_getClass(superclassName));
}

void* runtimeIvarPointer(id object, const char* name)
{
    if (!object)
        return nullptr;
    const Ivar ivar = class_getInstanceVariable(object_getClass(object), name);
    if (!ivar)
        return nullptr;
    // Reads the pointer-sized slot at the variable's offset in the object; a nil object or a
    // missing variable gives null.
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + ivar_getOffset(ivar));
}

void setRuntimeIvarPointer(id object, const char* name, void* value)
{
    if (!object)
        return;
    if (const Ivar ivar = class_getInstanceVariable(object_getClass(object), name))
        *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + ivar_getOffset(ivar)) = value;
}

void disposeRuntimeClasses()
{
    initToolkitGlobals(0);
    for (int slot = 0; slot < kRuntimeClassSlots; ++slot)
    {
        Class* const cls = slotOf(static_cast<RuntimeClassSlot>(slot));
        // A class whose instances outlive the module stays registered: the
        // runtime cannot dispose of it, and an idle registered class is harmless.
        if (*cls && gInstanceCounts[slot] == 0)
        {
            // Only classes that are set and have a count of zero reach this point; the global is
            // cleared so a later build starts afresh.
            objc_disposeClassPair(*cls);
            *cls = Nil;
        }
    }
}

} // namespace Lattice
