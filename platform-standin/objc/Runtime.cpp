// The object runtime: one process-wide registry of classes and selectors,
// method lookup through the superclass chain, instance variables, and
// instances that are Core Foundation objects with one shared count.
//
// Sections: registry and start-up; classes; methods and dispatch; instance
// variables; instances; selectors; the probe (AxoStandin/ObjC.h).
#include <objc/runtime.h>

#include <AxoStandin/CFRuntime.h>
#include <AxoStandin/ObjC.h>

#include "objc/RuntimeInternal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Type strings are kept but dispatch never reads them.
struct Method {
  IMP imp;
  std::string types;
};

// C++ state placed inside the instance's memory at offset. allocateInstance constructs it from the
// root class down, and freeInstance destroys it from the leaf class up.
struct NativeStateSlot {
  size_t offset;
  void (*construct)(void*);
  void (*destroy)(void*);
};

}  // namespace

// Owned by its class and deleted by objc_disposeClassPair. The offset counts from the start of the
// instance, header included.
struct objc_ivar {
  std::string name;
  std::string types;
  ptrdiff_t offset;
  size_t size;
};

// A class object is itself an immortal CF object whose isa is its metaclass.
struct objc_class : AxoCFObject {
  objc_class* superclass = nullptr;
  std::string name;
  bool isMeta = false;
  bool registered = false;
  objc_class* partner = nullptr;  // the metaclass of a class, the class of a metaclass
  std::unordered_map<SEL, Method> methods;
  std::vector<objc_ivar*> ivars;  // this class's own
  std::vector<NativeStateSlot> states;
  // Starts at the header size and grows as ivars and native state are appended. A subclass copies
  // its superclass's size when the pair is allocated.
  size_t instanceSize = sizeof(AxoCFObject);
  // Raised by allocateInstance, lowered by freeInstance and makePermanent. objc_disposeClassPair
  // refuses while it is nonzero.
  std::atomic<long> liveInstances{0};
};

namespace {

using axo::standin::objc::MethodDef;

// Never destroyed: bundles dispose their classes from termination functions
// that may run after this library's statics would be gone.
struct Registry {
  std::mutex mutex;
  // Holds unregistered pairs too, so a name is taken from allocation onwards and lookups must
  // check registered.
  std::unordered_map<std::string, objc_class*> classes;  // allocated and registered, by name
  // Disposal refusals, kept for runtimeReports and clearRuntimeReports.
  std::vector<std::string> reports;
};

Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

// Class objects are immortal, so reaching this destroy hook is a fault.
void classDestroyFault(CFTypeRef) { AxoStandinFault("CFRelease", "a class object cannot be freed"); }
AxoCFClass classObjectCFClass{"Class", &classDestroyFault, nullptr, nullptr, 0, nullptr};

void sendDealloc(CFTypeRef object);
// The last release of an instance goes through sendDealloc, which sends the instance's dealloc
// method.
AxoCFClass runtimeInstanceCFClass{"NSObject", &sendDealloc, nullptr, nullptr, 0, nullptr};

// Start-up: the frameworks' classes exist before any lookup answers.
std::atomic<bool> booted{false};
// Thread-local so that the booting thread's own nested calls to boot return at once instead of
// relocking bootMutex. Other threads block on the mutex until booted is stored.
thread_local bool booting = false;

void boot() {
  if (booted.load(std::memory_order_acquire) || booting) return;
  static std::mutex* bootMutex = new std::mutex();
  std::lock_guard<std::mutex> lock(*bootMutex);
  if (booted.load(std::memory_order_relaxed)) return;
  booting = true;
  axo::standin::objc::bootFoundation();
  axo::standin::objc::bootAppKit();
  booting = false;
  booted.store(true, std::memory_order_release);
}

// Takes the registry mutex itself, so callers must not hold it. objc_disposeClassPair builds its
// refusal under the lock and reports it only afterwards.
void report(const std::string& message) {
  std::fprintf(stderr, "axoplatform: %s\n", message.c_str());
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().reports.push_back(message);
}

// The last failed lookup on this thread: the raising IMP is called right
// after it and names what was missing.
thread_local objc_class* missedClass = nullptr;
thread_local SEL missedSelector = nullptr;

// For example, "-[Foo bar]: unrecognized selector sent to instance", or '+' and "class" when the
// receiver's class is a metaclass.
[[noreturn]] void unrecognizedSelector() {
  const char* className = missedClass != nullptr ? missedClass->name.c_str() : "?";
  const char kind = missedClass != nullptr && missedClass->isMeta ? '+' : '-';
  const char* selectorName = missedSelector != nullptr ? sel_getName(missedSelector) : "?";
  axo::standin::objc::raise(std::string(1, kind) + "[" + className + " " + selectorName +
                            "]: unrecognized selector sent to " + (kind == '+' ? "class" : "instance"));
}

// The caller must hold the registry mutex. The nearest class wins, so a subclass's method hides
// its superclass's.
const Method* findMethodLocked(objc_class* cls, SEL selector) {
  for (objc_class* c = cls; c != nullptr; c = c->superclass) {
    auto it = c->methods.find(selector);
    if (it != c->methods.end()) return &it->second;
  }
  return nullptr;
}

// Made immortal so that retains and releases of class objects never free them.
objc_class* newClassObject(const std::string& name, bool isMeta) {
  auto* cls = new objc_class();
  AxoCFInitObject(cls, &classObjectCFClass);
  AxoCFMakeImmortal(cls);
  cls->name = name;
  cls->isMeta = isMeta;
  return cls;
}

}  // namespace

// ---------------------------------------------------------------------------
// Classes
extern "C" {

Class objc_lookUpClass(const char* name) {
  // Boots first so the frameworks' classes exist before any name is answered. Unregistered pairs
  // answer Nil.
  boot();
  if (name == nullptr) return Nil;
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto it = registry().classes.find(name);
  if (it == registry().classes.end() || !it->second->registered) return Nil;
  return it->second;
}

Class objc_getClass(const char* name) { return objc_lookUpClass(name); }

// extraBytes is ignored; instance size comes only from ivars and native state.
Class objc_allocateClassPair(Class superclass, const char* name, size_t) {
  boot();
  if (name == nullptr || *name == '\0') return Nil;
  if (superclass != Nil && superclass->isMeta) {
    AxoStandinFault("objc_allocateClassPair", "the superclass is a metaclass");
    return Nil;
  }
  std::lock_guard<std::mutex> lock(registry().mutex);
  // A name already allocated, even if not yet registered, is refused.
  if (registry().classes.count(name) != 0) return Nil;
  objc_class* cls = newClassObject(name, false);
  objc_class* meta = newClassObject(name, true);
  cls->partner = meta;
  meta->partner = cls;
  cls->isa = meta;
  cls->superclass = superclass;
  if (superclass != Nil) {
    cls->instanceSize = superclass->instanceSize;
    // The metaclass inherits from the superclass's metaclass, and its isa is the root metaclass.
    // The loop climbs metaclass superclasses and stops where the chain reaches the root class,
    // which is not a metaclass. So for Root, Mid and Leaf, Leaf's metaclass has Root's metaclass
    // as its isa.
    meta->superclass = static_cast<objc_class*>(superclass->isa);
    objc_class* rootMeta = meta->superclass;
    while (rootMeta->superclass != nullptr && rootMeta->superclass->isMeta) rootMeta = rootMeta->superclass;
    meta->isa = rootMeta;
  } else {
    // A root: its metaclass inherits from the root class itself, so class
    // objects answer the root's instance methods.
    meta->superclass = cls;
    meta->isa = meta;
  }
  registry().classes.emplace(name, cls);
  return cls;
}

void objc_registerClassPair(Class cls) {
  // Only the class half is accepted; registering it marks its metaclass as well.
  if (cls == Nil || cls->isMeta) return;
  std::lock_guard<std::mutex> lock(registry().mutex);
  if (cls->registered) {
    AxoStandinFault("objc_registerClassPair", "the class is registered already");
    return;
  }
  cls->registered = true;
  cls->partner->registered = true;
}

// Only classes left in the registry are counted as subclasses. A refusal is reported after the
// lock is dropped, because report locks the same mutex.
void objc_disposeClassPair(Class cls) {
  if (cls == Nil || cls->isMeta) return;
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    const long live = cls->liveInstances.load();
    size_t subclasses = 0;
    for (const auto& [name, other] : registry().classes) {
      if (other->superclass == cls) ++subclasses;
    }
    if (live != 0) {
      refusal = "objc_disposeClassPair: " + cls->name + " still has " + std::to_string(live) +
                " live instance(s); not disposed";
    } else if (subclasses != 0) {
      refusal = "objc_disposeClassPair: " + cls->name + " still has " + std::to_string(subclasses) +
                " subclass(es); not disposed";
    } else {
      registry().classes.erase(cls->name);
    }
  }
  if (!refusal.empty()) {
    report(refusal);
    return;
  }
  objc_class* meta = cls->partner;
  // Class objects are immortal, so they are deleted directly rather than released, together with
  // each one's own ivars.
  for (objc_class* c : {cls, meta}) {
    for (objc_ivar* ivar : c->ivars) delete ivar;
    delete c;
  }
}

Class object_getClass(id object) {
  if (object == nil) return Nil;
  boot();
  // Objects that carry no runtime class are answered with the shared class for plain CF objects.
  auto* cls = static_cast<objc_class*>(AxoCFRuntimeClassOf(object));
  return cls != nullptr ? cls : axo::standin::objc::plainCFTypeClass();
}

Class class_getSuperclass(Class cls) { return cls != Nil ? cls->superclass : Nil; }

const char* class_getName(Class cls) { return cls != Nil ? cls->name.c_str() : "nil"; }

BOOL class_isMetaClass(Class cls) { return cls != Nil && cls->isMeta ? YES : NO; }

// ---------------------------------------------------------------------------
// Methods and dispatch

BOOL class_addMethod(Class cls, SEL selector, IMP imp, const char* types) {
  if (cls == Nil || selector == nullptr || imp == nullptr) return NO;
  std::lock_guard<std::mutex> lock(registry().mutex);
  // emplace never replaces, so a second method for the same selector on the same class gives NO. A
  // superclass's method lives in its own map and is simply hidden.
  return cls->methods.emplace(selector, Method{imp, types != nullptr ? types : ""}).second ? YES : NO;
}

BOOL class_respondsToSelector(Class cls, SEL selector) {
  if (cls == Nil || selector == nullptr) return NO;
  std::lock_guard<std::mutex> lock(registry().mutex);
  return findMethodLocked(cls, selector) != nullptr ? YES : NO;
}

// Never returns NULL. On a miss it records the class and selector for this thread and returns a
// function that raises when called.
IMP class_getMethodImplementation(Class cls, SEL selector) {
  boot();
  if (cls != Nil && selector != nullptr) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (const Method* method = findMethodLocked(cls, selector)) return method->imp;
  }
  missedClass = cls;
  missedSelector = selector;
  return reinterpret_cast<IMP>(&unrecognizedSelector);
}

// ---------------------------------------------------------------------------
// Instance variables

BOOL class_addIvar(Class cls, const char* name, size_t size, uint8_t alignment, const char* types) {
  // Exponents above 12 (4096 bytes) are refused, as are registered classes and a name already used
  // on this class. A superclass ivar of the same name is allowed and is then hidden by
  // class_getInstanceVariable.
  if (cls == Nil || name == nullptr || cls->isMeta || alignment > 12) return NO;
  std::lock_guard<std::mutex> lock(registry().mutex);
  if (cls->registered) return NO;
  for (const objc_ivar* ivar : cls->ivars) {
    if (ivar->name == name) return NO;
  }
  const size_t align = size_t(1) << alignment;
  // Rounds up to the alignment. For example, a size of 20 with alignment 3 (8 bytes) places the
  // ivar at 24, and instanceSize becomes 24 plus its size.
  const size_t offset = (cls->instanceSize + align - 1) & ~(align - 1);
  cls->ivars.push_back(new objc_ivar{name, types != nullptr ? types : "", ptrdiff_t(offset), size});
  cls->instanceSize = offset + size;
  return YES;
}

Ivar class_getInstanceVariable(Class cls, const char* name) {
  if (name == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(registry().mutex);
  // Searches the class before its superclasses, so a subclass's ivar hides a superclass's ivar of
  // the same name.
  for (objc_class* c = cls; c != nullptr; c = c->superclass) {
    for (objc_ivar* ivar : c->ivars) {
      if (ivar->name == name) return ivar;
    }
  }
  return nullptr;
}

ptrdiff_t ivar_getOffset(Ivar ivar) { return ivar != nullptr ? ivar->offset : 0; }

id object_getIvar(id object, Ivar ivar) {
  if (object == nil || ivar == nullptr) return nil;
  id value;
  // Copied byte-wise, so the slot needs no pointer alignment.
  std::memcpy(&value, reinterpret_cast<char*>(object) + ivar->offset, sizeof value);
  return value;
}

void object_setIvar(id object, Ivar ivar, id value) {
  if (object == nil || ivar == nullptr) return;
  std::memcpy(reinterpret_cast<char*>(object) + ivar->offset, &value, sizeof value);
}

// ---------------------------------------------------------------------------
// Selectors

SEL sel_registerName(const char* name) {
  if (name == nullptr) return nullptr;
  // Never freed: selectors are process-wide and compared by address.
  static std::mutex* mutex = new std::mutex();
  static auto* selectors = new std::unordered_map<std::string, const char*>();
  std::lock_guard<std::mutex> lock(*mutex);
  auto it = selectors->find(name);
  // The duplicated name's address is the selector, so equal names give the same pointer and
  // sel_getName can return it as text.
  if (it == selectors->end()) it = selectors->emplace(name, strdup(name)).first;
  return reinterpret_cast<SEL>(it->second);
}

const char* sel_getName(SEL selector) {
  return selector != nullptr ? reinterpret_cast<const char*>(selector) : "<null selector>";
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Instances and the stand-in's own interface to the runtime
namespace {

// The instance destroy hook: dealloc is looked up through the class chain, and when no class
// implements it the raising IMP runs.
void sendDealloc(CFTypeRef object) {
  static SEL dealloc = sel_registerName("dealloc");
  id self = reinterpret_cast<id>(const_cast<void*>(object));
  Class cls = object_getClass(self);
  using Function = void (*)(id, SEL);
  reinterpret_cast<Function>(class_getMethodImplementation(cls, dealloc))(self, dealloc);
}

void addMethods(objc_class* cls, std::initializer_list<MethodDef> methods) {
  for (const MethodDef& m : methods) {
    // A duplicate selector is reported, and the rest of the list is still added.
    if (!class_addMethod(cls, sel_registerName(m.selector), m.imp, "")) {
      AxoStandinFault("defineClass", (cls->name + ": method defined twice: " + m.selector).c_str());
    }
  }
}

}  // namespace

namespace axo::standin::objc {

// Leaves the pair unregistered so that ivars and native state can still be added. A taken name
// aborts the process.
Class allocateClass(const char* name, Class superclass, std::initializer_list<MethodDef> instanceMethods,
                    std::initializer_list<MethodDef> classMethods) {
  Class cls = objc_allocateClassPair(superclass, name, 0);
  if (cls == Nil) {
    AxoStandinFault("defineClass", (std::string("class name taken: ") + name).c_str());
    std::abort();
  }
  addMethods(cls, instanceMethods);
  addMethods(cls->partner, classMethods);
  return cls;
}

Class defineClass(const char* name, Class superclass, std::initializer_list<MethodDef> instanceMethods,
                  std::initializer_list<MethodDef> classMethods) {
  Class cls = allocateClass(name, superclass, instanceMethods, classMethods);
  objc_registerClassPair(cls);
  return cls;
}

// The alignment must be a power of two for the mask to round correctly. The returned offset counts
// from the start of the instance.
size_t addNativeState(Class cls, size_t size, size_t alignment, void (*construct)(void*), void (*destroy)(void*)) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  if (cls->registered) {
    AxoStandinFault("addNativeState", "the class is registered already");
    return 0;
  }
  const size_t offset = (cls->instanceSize + alignment - 1) & ~(alignment - 1);
  cls->instanceSize = offset + size;
  cls->states.push_back(NativeStateSlot{offset, construct, destroy});
  return offset;
}

id allocateInstance(Class cls) {
  if (cls == Nil || cls->isMeta || !cls->registered) {
    AxoStandinFault("alloc", "the class is not registered");
    return nil;
  }
  // calloc zeroes every ivar before the header is built in place.
  void* memory = std::calloc(1, cls->instanceSize);
  if (memory == nullptr) return nil;
  auto* header = new (memory) AxoCFObject();
  AxoCFInitObject(header, &runtimeInstanceCFClass);
  header->isa = cls;
  std::vector<objc_class*> chain;
  for (objc_class* c = cls; c != nullptr; c = c->superclass) chain.push_back(c);
  // Construction runs from the root class down, so each class's state exists before its
  // subclasses' state.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const NativeStateSlot& slot : (*it)->states) slot.construct(static_cast<char*>(memory) + slot.offset);
  }
  cls->liveInstances.fetch_add(1, std::memory_order_relaxed);
  return reinterpret_cast<id>(header);
}

void freeInstance(id object) {
  if (object == nil) return;
  auto* header = reinterpret_cast<AxoCFObject*>(object);
  // Only memory made by allocateInstance carries runtimeInstanceCFClass. Anything else is refused
  // before it could be freed.
  if (header->cfClass != &runtimeInstanceCFClass) {
    AxoStandinFault("dealloc", "not an instance made by alloc");
    return;
  }
  auto* cls = static_cast<objc_class*>(header->isa);
  // Destruction runs from the leaf class up, and within each class in the reverse order the slots
  // were added.
  for (objc_class* c = cls; c != nullptr; c = c->superclass) {
    for (auto it = c->states.rbegin(); it != c->states.rend(); ++it) {
      it->destroy(reinterpret_cast<char*>(object) + it->offset);
    }
  }
  cls->liveInstances.fetch_sub(1, std::memory_order_relaxed);
  header->~AxoCFObject();
  std::free(object);
}

void makePermanent(id object) {
  // Once immortal, an instance no longer counts as live. The retain-count check makes a second
  // call do nothing.
  if (object == nil || CFGetRetainCount(object) >= kAxoCFImmortalCount) return;
  AxoCFMakeImmortal(object);
  static_cast<objc_class*>(reinterpret_cast<AxoCFObject*>(object)->isa)->liveInstances.fetch_sub(1);
}

AxoCFClass* instanceCFClass() { return &runtimeInstanceCFClass; }

bool isClassObject(id object) {
  // Both classes and metaclasses are made by newClassObject, so this is true for either.
  return object != nil && AxoCFClassOf(object) == &classObjectCFClass;
}

bool inheritsFrom(Class cls, Class ancestor) {
  // The class itself counts as inheriting from itself.
  for (Class c = cls; c != Nil; c = c->superclass) {
    if (c == ancestor) return true;
  }
  return false;
}

// Throws a C++ exception that carries the reason.
void raise(const std::string& reason) { throw ObjCException(reason); }

std::string methodName(id receiver, SEL selector) {
  Class cls = object_getClass(receiver);
  return std::string(cls != Nil && cls->isMeta ? "+[" : "-[") + class_getName(cls) + " " + sel_getName(selector) +
         "]";
}

}  // namespace axo::standin::objc

// ---------------------------------------------------------------------------
// The probe
namespace axo::standin {

ObjCException::ObjCException(std::string reason) : reason_(std::move(reason)) {}
ObjCException::~ObjCException() = default;
const char* ObjCException::what() const noexcept { return reason_.c_str(); }

long liveInstanceCount(Class cls) { return cls != Nil ? cls->liveInstances.load() : 0; }

long liveInstanceCountTotal() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  long total = 0;
  // Sums the count of each class in the registry.
  for (const auto& [name, cls] : registry().classes) total += cls->liveInstances.load();
  return total;
}

std::vector<std::string> liveInstanceSummary() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  std::vector<std::string> lines;
  for (const auto& [name, cls] : registry().classes) {
    if (const long live = cls->liveInstances.load()) lines.push_back(name + ": " + std::to_string(live));
  }
  return lines;
}

std::vector<std::string> runtimeReports() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  return registry().reports;
}

void clearRuntimeReports() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().reports.clear();
}

// Removes the method from this class only, not from its superclasses, for as long as the object
// lives. When the class has no such method, nothing is taken.
MethodWithdrawal::MethodWithdrawal(Class cls_, SEL selector_) : cls(cls_), selector(selector_) {
  if (cls == Nil) return;
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto it = cls->methods.find(selector);
  if (it == cls->methods.end()) return;
  imp = it->second.imp;
  types = it->second.types;
  cls->methods.erase(it);
}

MethodWithdrawal::~MethodWithdrawal() {
  if (imp == nullptr) return;
  std::lock_guard<std::mutex> lock(registry().mutex);
  // Restores only when an IMP was taken, and overwrites any method added for that selector in the
  // meantime.
  cls->methods[selector] = Method{imp, types};
}

}  // namespace axo::standin
