/*
 * Holds the bundle's class handles and builds the classes. createCocoaClasses runs each class's
 * registration inside an autorelease pool. startCocoaClasses does that only while gNSViewClass is
 * Nil, then registers disposeCocoaClasses for unload. makeUniqueClass finds a free name by
 * appending a counter. The instance-variable helpers answer null, or do nothing, for a nil object
 * or a missing variable.
 */
#include "lattice-compact/cocoa/CocoaClasses.h"

#include "common/ModuleUnload.h"
#include "common/objc/Send.h"
#include "lattice-compact/CompactStartup.h"
#include "lattice-compact/cocoa/CocoaFileSelector.h"
#include "lattice-compact/cocoa/CocoaFrameView.h"
#include "lattice-compact/cocoa/CocoaMenu.h"
#include "lattice-compact/cocoa/CocoaTextField.h"

#include <cstdint>
#include <string>

namespace Lattice {

Class gNSViewClass = Nil;
Class gNSMenuClass = Nil;
Class gNSTextFieldClass = Nil;
Class gFileSelectorDelegateClass = Nil;

namespace {

// The handle is taken by reference, so disposing of a class also resets the global to Nil; a Nil
// handle is skipped.
void dispose(Class& cls)
{
    if (cls)
        objc_disposeClassPair(cls);
    cls = Nil;
}

} // namespace

void createCocoaClasses()
{
    const id pool = axo::objc::send<id>(axo::objc::send<id>(objc_getClass("NSAutoreleasePool"), axo::objc::sel("alloc")),
                                        axo::objc::sel("init"));
    registerViewClass();
    registerMenuClass();
    createTextFieldClass();
    registerFileSelectorDelegateClass();
    axo::objc::send<void>(pool, axo::objc::sel("release"));
}

void disposeCocoaClasses()
{
    dispose(gNSMenuClass);
    dispose(gNSViewClass);
    dispose(gNSTextFieldClass);
    dispose(gFileSelectorDelegateClass);
}

void startCocoaClasses()
{
    if (gNSViewClass)
        return;
    createCocoaClasses();
    axo::releaseAtModuleUnload<disposeCocoaClasses>();
}

Class makeUniqueClass(const char* baseName, Class superclass)
{
    std::string name = baseName;
    // Example: with Foo and Foo_1 taken, counter 1 tries Foo_1 and counter 2 tries Foo_2, which is
    // allocated and returned unregistered.
    for (int counter = 1; objc_lookUpClass(name.c_str()) != Nil; ++counter)
        name = std::string(baseName) + "_" + std::to_string(counter);
    return objc_allocateClassPair(superclass, name.c_str(), 0);
}

void* getInstanceVariable(id object, const char* name)
{
    if (object == nil)
        return nullptr;
    Ivar ivar = class_getInstanceVariable(object_getClass(object), name);
    if (ivar == nullptr)
        return nullptr;
    // object_getIvar answers an id; the cast hands back the raw pointer stored there.
    return reinterpret_cast<void*>(object_getIvar(object, ivar));
}

void setInstanceVariable(id object, const char* name, void* value)
{
    if (object == nil)
        return;
    Ivar ivar = class_getInstanceVariable(object_getClass(object), name);
    if (ivar != nullptr)
        object_setIvar(object, ivar, reinterpret_cast<id>(value));
}

void latticeDealloc(id self, SEL selector)
{
    Class cls = object_getClass(self);
    // Only classes that declare _private get their record deleted, and the variable cleared,
    // before the superclass dealloc runs.
    if (class_getInstanceVariable(cls, "_private") != nullptr) {
        delete static_cast<Lattice_NSMenu_Var*>(getInstanceVariable(self, "_private"));
        setInstanceVariable(self, "_private", nullptr);
    }
    axo::objc::sendSuper<void>(cls, self, selector);
}

} // namespace Lattice
