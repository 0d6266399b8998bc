// What the stand-in's Foundation and AppKit need of the runtime beyond its
// public interface: instances with state of their own, class definition in
// one call, raising, and the start-up hooks.
#pragma once

#include <objc/runtime.h>

#include <AxoStandin/CFRuntime.h>

#include <initializer_list>
#include <new>
#include <string>

namespace axo::standin::objc {

struct MethodDef {
  const char* selector;
  IMP imp;
};

template <class F>
inline IMP imp(F* function) {
  return reinterpret_cast<IMP>(function);
}

// Registers a class with instance and class methods (superclass Nil: a root).
Class defineClass(const char* name, Class superclass, std::initializer_list<MethodDef> instanceMethods,
                  std::initializer_list<MethodDef> classMethods = {});
// Defines a class but leaves registration to the caller (to add state first).
Class allocateClass(const char* name, Class superclass, std::initializer_list<MethodDef> instanceMethods,
                    std::initializer_list<MethodDef> classMethods = {});

// Instance state of a stand-in class kept in the instance, after the
// superclass's storage, so run-time subclasses extend it: constructed when
// the instance is allocated, destroyed when it is freed. Before registration.
size_t addNativeState(Class cls, size_t size, size_t alignment, void (*construct)(void*), void (*destroy)(void*));

template <class T>
struct NativeState {
  static inline size_t offset = 0;
  static void add(Class cls) {
    offset = addNativeState(
        cls, sizeof(T), alignof(T), [](void* p) { new (p) T(); }, [](void* p) { static_cast<T*>(p)->~T(); });
  }
  static T& of(id object) { return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset); }
};

// A new instance of a registered class, count 1 (what +alloc answers).
id allocateInstance(Class cls);
// Frees an instance (what the root -dealloc does).
void freeInstance(id object);
// Makes an instance live for the whole process (shared objects such as NSApp
// and the default centre); it no longer counts as a live instance.
void makePermanent(id object);

// The class every runtime instance's CF header names.
AxoCFClass* instanceCFClass();
// Whether the object is a class or metaclass.
bool isClassObject(id object);
// Whether the class is cls or inherits from it.
bool inheritsFrom(Class cls, Class ancestor);

// Throws the runtime's exception with the reason.
[[noreturn]] void raise(const std::string& reason);
// The form a raise takes for a receiver: "-[NSArray objectAtIndex:]: ...".
std::string methodName(id receiver, SEL selector);

// A root class for CF types without a counterpart of their own.
Class plainCFTypeClass();

// Start-up of the frameworks' classes, run once before the runtime first
// answers a lookup (so bridged CF types answer their class from the start).
void bootFoundation();
void bootAppKit();

}  // namespace axo::standin::objc
