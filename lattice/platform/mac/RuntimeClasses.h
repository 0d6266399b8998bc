// The run-time subclasses of AppKit classes this module makes: one slot per
// class, built on first use under a name no class in the process has yet,
// disposed of when the module is unloaded.
#pragma once

#include <objc/runtime.h>

namespace Lattice {

// The module's classes; Nil until built.
extern Class gMenuClass;
extern Class gViewClass;
extern Class gTextFieldClass;
extern Class gOpenGLViewClass;

// Allocates (does not register) a class pair under the first free name among
// `name`, `name`_1, `name`_2, ...; `name` (an NSMutableString) ends up
// holding the name used. Nil when the runtime refuses.
Class makeUniqueRuntimeClass(id name, Class superclass);

// makeUniqueRuntimeClass with an autoreleased NSMutableString of the base
// name (a pool must be in place) and the AppKit superclass by name.
Class makeUniqueRuntimeClass(const char* baseName, const char* superclassName);

// class_addMethod with a plain function as the implementation.
template <class F>
inline void addRuntimeMethod(Class cls, const char* selector, F function, const char* types)
{
    class_addMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(function), types);
}

// The pointer-sized instance variable a module class keeps its owner in
// (eight bytes, eight-aligned), under its type encoding.
inline void addRuntimePointerIvar(Class cls, const char* name, const char* types = "^v")
{
    class_addIvar(cls, name, 8, 3, types);
}

// The pointer an instance of a module class keeps in its instance variable,
// looked up by name on the object's class: null for nil or for a class
// without that variable, so an object of another class reads as unlinked.
void* runtimeIvarPointer(id object, const char* name);
// Nothing when the object's class has no such variable.
void setRuntimeIvarPointer(id object, const char* name, void* value);

// Builds and registers the view class ("Lattice_NSView") once.
void buildNSViewClass();

// Live instances of the module's classes, by slot. Each initialiser counts
// up and each class's dealloc counts down, so that disposal can leave a
// class with instances (one the host still holds) registered.
enum RuntimeClassSlot { kMenuSlot = 0, kViewSlot, kTextFieldSlot, kOpenGLViewSlot, kRuntimeClassSlots };
void countRuntimeInstance(RuntimeClassSlot slot, int delta);
long runtimeInstanceCount(RuntimeClassSlot slot);

// The module's termination function: every module that links this layer
// calls it as it is unloaded. Disposes of each built class without live
// instances (menu, view, text field, OpenGL view) and clears its slot.
void disposeRuntimeClasses();

} // namespace Lattice
