// The object runtime's C interface: one process-wide registry of classes,
// methods, instance variables and interned selectors. Type strings given to
// class_addMethod and class_addIvar are stored as they stand and never read;
// calling conventions come only from the C++ function type an IMP is cast to.
#pragma once

#include <objc/objc.h>

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Registered classes by UTF-8 name; Nil when there is none.
Class objc_lookUpClass(const char* name);
Class objc_getClass(const char* name);

// A new class and metaclass, not yet registered; Nil when the name is taken.
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(Class cls);
// Frees the class and its name; refused (and reported) while instances or
// subclasses of it remain.
void objc_disposeClassPair(Class cls);

// NO when the class itself already has the selector (a superclass's method
// is overridden, not refused).
BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
// Before registration only: the variable is placed after the superclass's
// storage, aligned to 1 << alignment.
BOOL class_addIvar(Class cls, const char* name, size_t size, uint8_t alignment, const char* types);
// Searches the superclasses too.
Ivar class_getInstanceVariable(Class cls, const char* name);
ptrdiff_t ivar_getOffset(Ivar ivar);
// The raw pointer slot: no retain, no release.
id object_getIvar(id object, Ivar ivar);
void object_setIvar(id object, Ivar ivar, id value);

Class object_getClass(id object);
Class class_getSuperclass(Class cls);
const char* class_getName(Class cls);
BOOL class_isMetaClass(Class cls);
BOOL class_respondsToSelector(Class cls, SEL selector);
// Walks the superclass chain; for a selector nobody implements, an IMP that
// raises when called, naming the class and the selector.
IMP class_getMethodImplementation(Class cls, SEL selector);

// Interned: equal names give equal selectors.
SEL sel_registerName(const char* name);
const char* sel_getName(SEL selector);

}  // extern "C"
