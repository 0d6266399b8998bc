// The compact toolkit's run-time Cocoa classes and the instance-variable
// access their methods share. Class handles stay Nil until the classes are
// built; a message to Nil answers zero, so a missing class reads as empty.
#pragma once

#include <objc/runtime.h>

namespace Lattice {

// Process-wide handles, one set per loaded bundle. Another bundle or the full
// toolkit may own a class of the same base name, so code keeps these handles
// and never looks a class up by its base name.
extern Class gNSViewClass;
extern Class gNSMenuClass;
extern Class gNSTextFieldClass;
extern Class gFileSelectorDelegateClass;

// Builds and registers the bundle's classes, one step per class, in the
// order view, menu, text field, delegate.
void createCocoaClasses();
// Disposes of them in the order menu, view, text field, delegate; each
// handle is Nil afterwards.
void disposeCocoaClasses();

// A new, unregistered class pair under baseName, or baseName_1, _2, ... when
// that is taken.
Class makeUniqueClass(const char* baseName, Class superclass);

// class_addMethod with a plain function as the implementation.
template <class F>
inline void addClassMethod(Class cls, SEL selector, F function, const char* types)
{
    class_addMethod(cls, selector, reinterpret_cast<IMP>(function), types);
}
template <class F>
inline void addClassMethod(Class cls, const char* selector, F function, const char* types)
{
    addClassMethod(cls, sel_registerName(selector), function, types);
}

// The pointer-sized instance variable a class keeps its record in (eight
// bytes, eight-aligned), under its type encoding.
inline void addPointerIvar(Class cls, const char* name, const char* types = "^v")
{
    class_addIvar(cls, name, 8, 3, types);
}

// Null when the object's class has no variable of that name.
void* getInstanceVariable(id object, const char* name);
// Nothing when the object's class has no variable of that name.
void setInstanceVariable(id object, const char* name, void* value);

// The dealloc the view and menu classes share: deletes a "_private" record
// when the class has one, then runs the superclass's dealloc.
void latticeDealloc(id self, SEL selector);

} // namespace Lattice
