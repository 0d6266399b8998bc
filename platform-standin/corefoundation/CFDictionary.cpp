// Dictionaries: few entries each (options, properties, text attributes), so
// a vector with a linear search serves.
#include <CoreFoundation/CFDictionary.h>

#include <AxoStandin/CFRuntime.h>

#include <vector>

namespace {

// These adapters back the kCFType key and value callbacks, so those dictionaries hold counted
// references and compare keys with CFEqual.
const void* retainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }
Boolean valuesEqual(const void* a, const void* b) { return CFEqual(a, b); }
CFHashCode valueHash(const void* value) { return CFHash(value); }

}  // namespace

// Entries stay in insertion order, and keys are unique under find's test. Every stored key and
// value has passed through the retain callback, if one is set.
struct AxoCFDictionary : AxoCFObject {
  struct Entry {
    const void* key;
    const void* value;
  };

  ~AxoCFDictionary() {
    for (const Entry& entry : entries) {
      if (keyCallBacks.release != nullptr) keyCallBacks.release(kCFAllocatorDefault, entry.key);
      if (valueCallBacks.release != nullptr) valueCallBacks.release(kCFAllocatorDefault, entry.value);
    }
  }

  // Identity is checked first, then the equal callback when both keys are non-null, so a null key
  // matches only a null key. The search is linear.
  Entry* find(const void* key) {
    for (Entry& entry : entries) {
      if (entry.key == key) return &entry;
      if (keyCallBacks.equal != nullptr && key != nullptr && entry.key != nullptr && keyCallBacks.equal(entry.key, key)) {
        return &entry;
      }
    }
    return nullptr;
  }

  // The new value is retained before the old one is released, so re-setting the stored value never
  // frees it. For an existing key the first key object is kept and the new key is not retained;
  // setting an equal but distinct string keeps the original key.
  void set(const void* key, const void* value) {
    const void* keptValue =
        valueCallBacks.retain != nullptr ? valueCallBacks.retain(kCFAllocatorDefault, value) : value;
    if (Entry* existing = find(key)) {
      if (valueCallBacks.release != nullptr) valueCallBacks.release(kCFAllocatorDefault, existing->value);
      existing->value = keptValue;
      return;
    }
    const void* keptKey = keyCallBacks.retain != nullptr ? keyCallBacks.retain(kCFAllocatorDefault, key) : key;
    entries.push_back(Entry{keptKey, keptValue});
  }

  // Both callback sets are zero-initialized, so a dictionary made without callbacks stores raw
  // pointers and compares keys by identity.
  CFDictionaryKeyCallBacks keyCallBacks{};
  CFDictionaryValueCallBacks valueCallBacks{};
  std::vector<Entry> entries;
};

namespace {

// Equal when every key of one maps to an equal value in the other (CFEqual
// for values with the CF type callbacks, identity otherwise).
Boolean dictionariesEqual(CFTypeRef a, CFTypeRef b) {
  auto* first = static_cast<AxoCFDictionary*>(const_cast<void*>(a));
  auto* second = static_cast<AxoCFDictionary*>(const_cast<void*>(b));
  // Keys are unique in each dictionary, so with equal counts, finding every key of the first in
  // the second means the key sets match.
  if (first->entries.size() != second->entries.size()) return false;
  for (const auto& entry : first->entries) {
    // The lookup uses the second dictionary's key callbacks, while values are compared with the
    // first dictionary's value callbacks.
    const AxoCFDictionary::Entry* other = second->find(entry.key);
    if (other == nullptr) return false;
    if (other->value == entry.value) continue;
    if (first->valueCallBacks.equal == nullptr || !first->valueCallBacks.equal(entry.value, other->value)) return false;
  }
  return true;
}

// Only equality is registered for dictionaries, not a hash.
AxoCFClass dictionaryClass = AxoCFCppClass<AxoCFDictionary>("CFDictionary", &dictionariesEqual);

AxoCFDictionary* createDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                                  const CFDictionaryValueCallBacks* valueCallBacks) {
  AxoCFDictionary* dictionary = AxoCFNew<AxoCFDictionary>(dictionaryClass);
  if (keyCallBacks != nullptr) dictionary->keyCallBacks = *keyCallBacks;
  if (valueCallBacks != nullptr) dictionary->valueCallBacks = *valueCallBacks;
  return dictionary;
}

}  // namespace

extern "C" {

// Both tables have version 0 and no description callback; keys also hash through CFHash.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,          &retainValue, &releaseValue,
                                                                nullptr,    &valuesEqual, &valueHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, &retainValue, &releaseValue, nullptr,
                                                                    &valuesEqual};

CFTypeID CFDictionaryGetTypeID(void) { return AxoCFRegisterClass(&dictionaryClass); }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  // Duplicate keys in the input collapse into one entry: the later value wins and the first key
  // object is kept.
  if (count < 0 || (count > 0 && (keys == nullptr || values == nullptr))) return nullptr;
  AxoCFDictionary* dictionary = createDictionary(keyCallBacks, valueCallBacks);
  for (CFIndex i = 0; i < count; ++i) dictionary->set(keys[i], values[i]);
  return dictionary;
}

// The capacity is ignored.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  return createDictionary(keyCallBacks, valueCallBacks);
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef dictionary) {
  const AxoCFDictionary* source = AxoCFCast<AxoCFDictionary>(dictionary, dictionaryClass);
  if (source == nullptr) return nullptr;
  // The copy takes the source's callbacks and retains the entries again through them, so the copy
  // and the source share the same key and value objects.
  AxoCFDictionary* copy = createDictionary(&source->keyCallBacks, &source->valueCallBacks);
  for (const auto& entry : source->entries) copy->set(entry.key, entry.value);
  return copy;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
  AxoCFDictionary* typed = AxoCFCast<AxoCFDictionary>(dictionary, dictionaryClass);
  if (typed == nullptr) {
    AxoStandinFault("CFDictionarySetValue", "not a dictionary");
    return;
  }
  typed->set(key, value);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  const AxoCFDictionary* typed = AxoCFCast<AxoCFDictionary>(dictionary, dictionaryClass);
  return typed != nullptr ? CFIndex(typed->entries.size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
  AxoCFDictionary* typed = AxoCFCast<AxoCFDictionary>(dictionary, dictionaryClass);
  if (typed == nullptr) return nullptr;
  const AxoCFDictionary::Entry* entry = typed->find(key);
  // A missing key and a stored null value both give null.
  return entry != nullptr ? entry->value : nullptr;
}

}  // extern "C"
