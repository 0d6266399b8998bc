// Arrays: a vector of pointers, retained through the array's callbacks.
#include <CoreFoundation/CFArray.h>

#include <AxoStandin/CFRuntime.h>

#include <vector>

namespace {

// These adapters back kCFTypeArrayCallBacks, so arrays built with those callbacks hold counted
// references to CF objects.
const void* retainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }
Boolean valuesEqual(const void* a, const void* b) { return CFEqual(a, b); }

}  // namespace

// Each value passes through callBacks.retain when it is added and through callBacks.release when
// the array is destroyed. With null callbacks the array stores raw pointers and owns nothing.
struct AxoCFArray : AxoCFObject {
  ~AxoCFArray() {
    if (callBacks.release == nullptr) return;
    for (const void* value : values) callBacks.release(kCFAllocatorDefault, value);
  }
  void append(const void* value) {
    values.push_back(callBacks.retain != nullptr ? callBacks.retain(kCFAllocatorDefault, value) : value);
  }
  // Zero-initialized, so an array made without callbacks keeps values exactly as given.
  CFArrayCallBacks callBacks{};
  std::vector<const void*> values;
};

namespace {

AxoCFClass arrayClass = AxoCFCppClass<AxoCFArray>("CFArray");

// A positive capacity only reserves space and never limits growth; zero or a negative capacity
// reserves nothing.
AxoCFArray* createArray(const CFArrayCallBacks* callBacks, CFIndex capacity) {
  AxoCFArray* array = AxoCFNew<AxoCFArray>(arrayClass);
  if (callBacks != nullptr) array->callBacks = *callBacks;
  if (capacity > 0) array->values.reserve(size_t(capacity));
  return array;
}

}  // namespace

extern "C" {

// This table has no description callback; retain, release and equality go through the CF runtime.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, &retainValue, &releaseValue, nullptr, &valuesEqual};

CFTypeID CFArrayGetTypeID(void) { return AxoCFRegisterClass(&arrayClass); }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const CFArrayCallBacks* callBacks) {
  // A negative count, or null values with a positive count, gives null. A count of 0 with null
  // values gives an empty array.
  if (count < 0 || (values == nullptr && count > 0)) return nullptr;
  AxoCFArray* array = createArray(callBacks, count);
  for (CFIndex i = 0; i < count; ++i) array->append(values[i]);
  return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks) {
  return createArray(callBacks, capacity);
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
  AxoCFArray* typed = AxoCFCast<AxoCFArray>(array, arrayClass);
  if (typed == nullptr) {
    AxoStandinFault("CFArrayAppendValue", "not an array");
    return;
  }
  typed->append(value);
}

CFIndex CFArrayGetCount(CFArrayRef array) {
  const AxoCFArray* typed = AxoCFCast<AxoCFArray>(array, arrayClass);
  return typed != nullptr ? CFIndex(typed->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  const AxoCFArray* typed = AxoCFCast<AxoCFArray>(array, arrayClass);
  // Non-arrays and out-of-range indexes give null rather than faulting.
  if (typed == nullptr || index < 0 || size_t(index) >= typed->values.size()) return nullptr;
  return typed->values[size_t(index)];
}

}  // extern "C"
