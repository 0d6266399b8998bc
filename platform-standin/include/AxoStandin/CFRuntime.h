// How a framework of the stand-in declares an object type of its own that
// CFRetain, CFRelease, CFEqual, CFHash and CFGetTypeID understand.
//
//   struct MyThing : AxoCFObject { int value = 0; };      // no virtual functions
//   static AxoCFClass myThingClass = AxoCFCppClass<MyThing>("MyThing");
//   MyThing* t = AxoCFNew<MyThing>(myThingClass);          // count 1
//   ... CFRelease(t) runs ~MyThing and frees it at count 0.
//   MyThing* same = AxoCFCast<MyThing>(ref, myThingClass); // NULL for other types
//
// Every object starts with the same header. Its first field is a class pointer
// for the object runtime, so that a runtime object and a CF object are one
// object with one count (bridging): the runtime attaches its class to a CF
// type with AxoCFSetRuntimeClass, and its own instances use the same header
// with a class whose destroy hook runs its dealloc.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <atomic>
#include <new>
#include <utility>

struct AxoCFClass {
  const char* name;
  // Frees the whole object at count zero (contents and memory).
  void (*destroy)(CFTypeRef object);
  // Optional; without them identity is equality and the address is the hash.
  Boolean (*equal)(CFTypeRef a, CFTypeRef b);
  CFHashCode (*hash)(CFTypeRef object);
  // Filled by the runtime: set on registration, never by the declaring code.
  CFTypeID typeID;
  void* runtimeClass;
};

struct AxoCFObject {
  void* isa;  // the runtime class; first, where the object runtime reads it
  AxoCFClass* cfClass;
  std::atomic<CFIndex> retainCount;
};

// Objects that live for the whole process carry this count; retain and
// release leave it alone.
constexpr CFIndex kAxoCFImmortalCount = CFIndex(1) << 60;

extern "C" {

// Gives the class its type ID on first use; idempotent and thread-safe.
CFTypeID AxoCFRegisterClass(AxoCFClass* cls);
// Fills the header of a freshly constructed object: count 1.
void AxoCFInitObject(AxoCFObject* object, AxoCFClass* cls);
// Makes an object immortal (constants, process-wide singletons).
void AxoCFMakeImmortal(CFTypeRef object);
// Attaches a runtime class to every object of the type made from now on, and
// answers it for older ones through AxoCFRuntimeClassOf.
void AxoCFSetRuntimeClass(AxoCFClass* cls, void* runtimeClass);
void* AxoCFRuntimeClassOf(CFTypeRef object);
// The class of an object; NULL for NULL.
AxoCFClass* AxoCFClassOf(CFTypeRef object);

// A call outside what the stand-in implements, or a misuse the real platform
// would crash on: aborts with the message in builds with assertions, reports
// it on standard error otherwise (the caller then returns its failure value).
void AxoStandinFault(const char* function, const char* message);

}  // extern "C"

template <class T>
void AxoCFDestroyCpp(CFTypeRef object) {
  delete static_cast<T*>(static_cast<AxoCFObject*>(const_cast<void*>(object)));
}

template <class T>
AxoCFClass AxoCFCppClass(const char* name, Boolean (*equal)(CFTypeRef, CFTypeRef) = nullptr,
                         CFHashCode (*hash)(CFTypeRef) = nullptr) {
  return AxoCFClass{name, &AxoCFDestroyCpp<T>, equal, hash, 0, nullptr};
}

template <class T, class... Args>
T* AxoCFNew(AxoCFClass& cls, Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  AxoCFInitObject(object, &cls);
  return object;
}

// The typed object behind a reference, or NULL when it is of another type.
template <class T>
T* AxoCFCast(CFTypeRef object, const AxoCFClass& cls) {
  if (object == nullptr) return nullptr;
  auto* header = static_cast<AxoCFObject*>(const_cast<void*>(object));
  if (header->cfClass != &cls) return nullptr;
  return static_cast<T*>(header);
}
