// The object model: registration of types, the shared reference count, and
// the type-generic operations of CFBase.h.
#include <AxoStandin/CFRuntime.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// A function-local static, so it is built on first use.
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

// IDs start at 1, because 0 in a class's typeID means not yet registered.
CFTypeID lastTypeID = 0;

// The cast assumes every object pointer points at an AxoCFObject header.
AxoCFObject* headerOf(CFTypeRef object) { return static_cast<AxoCFObject*>(const_cast<void*>(object)); }

}  // namespace

struct AxoCFAllocator {};
static const AxoCFAllocator defaultAllocator{};
const CFAllocatorRef kCFAllocatorDefault = &defaultAllocator;

extern "C" {

// Prints the fault to stderr. Only builds without NDEBUG abort; otherwise it returns, and callers
// go on to a fallback return.
void AxoStandinFault(const char* function, const char* message) {
  std::fprintf(stderr, "axoplatform: %s: %s\n", function, message);
#ifndef NDEBUG
  std::abort();
#endif
}

// Objects of one type are made on several threads at once, so the ID is
// read without the lock and written whole under it.
CFTypeID AxoCFRegisterClass(AxoCFClass* cls) {
  std::lock_guard<std::mutex> lock(registryMutex());
  // Checking and assigning under the lock means two threads racing on one class get the same
  // single ID.
  if (__atomic_load_n(&cls->typeID, __ATOMIC_RELAXED) == 0) __atomic_store_n(&cls->typeID, ++lastTypeID, __ATOMIC_RELEASE);
  return cls->typeID;
}

// isa is copied at creation, so an object made before AxoCFSetRuntimeClass keeps a null isa and
// AxoCFRuntimeClassOf falls back to the class. The count starts at 1, owned by the creator.
void AxoCFInitObject(AxoCFObject* object, AxoCFClass* cls) {
  if (__atomic_load_n(&cls->typeID, __ATOMIC_ACQUIRE) == 0) AxoCFRegisterClass(cls);
  object->cfClass = cls;
  object->isa = __atomic_load_n(&cls->runtimeClass, __ATOMIC_ACQUIRE);
  object->retainCount.store(1, std::memory_order_relaxed);
}

// At or above kAxoCFImmortalCount, CFRetain and CFRelease leave the count untouched, so the object
// is never destroyed.
void AxoCFMakeImmortal(CFTypeRef object) {
  if (object == nullptr) return;
  headerOf(object)->retainCount.store(kAxoCFImmortalCount, std::memory_order_relaxed);
}

void AxoCFSetRuntimeClass(AxoCFClass* cls, void* runtimeClass) {
  AxoCFRegisterClass(cls);
  __atomic_store_n(&cls->runtimeClass, runtimeClass, __ATOMIC_RELEASE);
}

void* AxoCFRuntimeClassOf(CFTypeRef object) {
  if (object == nullptr) return nullptr;
  AxoCFObject* header = headerOf(object);
  if (header->isa != nullptr) return header->isa;
  return __atomic_load_n(&header->cfClass->runtimeClass, __ATOMIC_ACQUIRE);
}

AxoCFClass* AxoCFClassOf(CFTypeRef object) {
  if (object == nullptr) return nullptr;
  return headerOf(object)->cfClass;
}

CFTypeRef CFRetain(CFTypeRef object) {
  if (object == nullptr) {
    AxoStandinFault("CFRetain", "NULL object");
    return nullptr;
  }
  AxoCFObject* header = headerOf(object);
  if (header->retainCount.load(std::memory_order_relaxed) >= kAxoCFImmortalCount) return object;
  header->retainCount.fetch_add(1, std::memory_order_relaxed);
  return object;
}

void CFRelease(CFTypeRef object) {
  if (object == nullptr) {
    AxoStandinFault("CFRelease", "NULL object");
    return;
  }
  AxoCFObject* header = headerOf(object);
  if (header->retainCount.load(std::memory_order_relaxed) >= kAxoCFImmortalCount) return;
  // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
  // reference. acq_rel makes earlier releases' writes visible to the thread that destroys the
  // object.
  const CFIndex before = header->retainCount.fetch_sub(1, std::memory_order_acq_rel);
  if (before > 1) return;
  // A count that was already zero or below means more releases than retains; nothing is destroyed.
  if (before < 1) {
    AxoStandinFault("CFRelease", "object released more often than retained");
    return;
  }
  header->cfClass->destroy(object);
}

CFIndex CFGetRetainCount(CFTypeRef object) {
  if (object == nullptr) {
    AxoStandinFault("CFGetRetainCount", "NULL object");
    return 0;
  }
  return headerOf(object)->retainCount.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef object) {
  if (object == nullptr) {
    AxoStandinFault("CFGetTypeID", "NULL object");
    return 0;
  }
  return headerOf(object)->cfClass->typeID;
}

// The same pointer is always equal. Objects of different classes never are, and a class without an
// equal function compares by identity only.
Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  if (a == nullptr || b == nullptr) {
    AxoStandinFault("CFEqual", "NULL object");
    return false;
  }
  if (a == b) return true;
  AxoCFClass* cls = headerOf(a)->cfClass;
  if (cls != headerOf(b)->cfClass || cls->equal == nullptr) return false;
  return cls->equal(a, b);
}

CFHashCode CFHash(CFTypeRef object) {
  if (object == nullptr) {
    AxoStandinFault("CFHash", "NULL object");
    return 0;
  }
  AxoCFClass* cls = headerOf(object)->cfClass;
  // A class without a hash falls back to the address, which matches identity-only equality.
  if (cls->hash == nullptr) return CFHashCode(reinterpret_cast<uintptr_t>(object));
  return cls->hash(object);
}

}  // extern "C"
