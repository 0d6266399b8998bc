// NSArray and NSMutableArray bridged with CFArray, NSDictionary and
// NSMutableDictionary with CFDictionary, NSNumber with CFNumber and
// CFBoolean, NSURL with CFURL; NSData, which has no CF type here.
#include "foundation/FoundationInternal.h"

#include "corefoundation/CFURLInternal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace axo::standin::objc {

namespace {

// alloc answers the class object itself instead of allocating. The init methods below therefore
// receive the class as self and build the CF object there, so no instance exists before init runs.
id placeholderAlloc(id self, SEL) { return self; }

// Takes the class as an id because the makers receive the class object as self. NSMutableArray and
// any class inheriting from it count as mutable.
bool isMutableArrayClass(id cls) { return inheritsFrom(fromId<Class>(cls), foundation.mutableArray); }

// Every array is built as a mutable CFArray whose type callbacks retain each appended object, so
// the array owns its elements. The result carries one count for the caller.
id newArrayFor(id cls, const std::vector<id>& objects) {
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (id object : objects) CFArrayAppendValue(array, object);
  // Only the isa is swapped, and a mutable class, even a subclass of NSMutableArray, gets exactly
  // NSMutableArray. Otherwise the object keeps the class that registerCollections mapped to the CF
  // array type, NSArray.
  if (isMutableArrayClass(cls)) reinterpret_cast<AxoCFObject*>(array)->isa = foundation.mutableArray;
  return toId(array);
}

// ---------------------------------------------------------------------------
// NSArray

id arrayInit(id self, SEL) { return newArrayFor(self, {}); }

// Builds the same object as init, but autoreleased, so the caller does not own it and a pool must
// be in place.
id arrayMake(id self, SEL) { return autorelease(newArrayFor(self, {})); }

// Every slot is checked before the array is built, so a nil at any index raises and no array is
// made. A count of 0 gives an empty array.
id arrayWithObjectsCount(id self, SEL cmd, const id* objects, NSUInteger count) {
  std::vector<id> list;
  for (NSUInteger i = 0; i < count; ++i) {
    if (objects[i] == nil) raiseInvalidArgument(self, cmd, "attempt to insert nil object");
    list.push_back(objects[i]);
  }
  return autorelease(newArrayFor(self, list));
}

// A nil object raises before any array exists.
id arrayWithObject(id self, SEL cmd, id object) {
  if (object == nil) raiseInvalidArgument(self, cmd, "attempt to insert nil object");
  return autorelease(newArrayFor(self, {object}));
}

// Nil-ended.
id arrayWithObjects(id self, SEL, id first, ...) {
  // Reads ids from the variable arguments until the first nil, which ends the list and is not
  // stored. A nil first argument gives an empty array, and objects after that nil are never read.
  std::vector<id> list;
  va_list args;
  va_start(args, first);
  for (id object = first; object != nil; object = va_arg(args, id)) list.push_back(object);
  va_end(args);
  return autorelease(newArrayFor(self, list));
}

// The CF count is always zero or more, so the conversion to NSUInteger keeps its value.
NSUInteger arrayCount(id self, SEL) { return NSUInteger(CFArrayGetCount(fromId<CFArrayRef>(self))); }

id objectAtIndex(id self, SEL cmd, NSUInteger index) {
  // The comparison is unsigned, so any index at or past the count raises. For example, index 3 in
  // an array of 3 elements raises, and so does index 0 in an empty array.
  if (index >= NSUInteger(CFArrayGetCount(fromId<CFArrayRef>(self)))) {
    raiseInvalidArgument(self, cmd, "index beyond bounds");
  }
  // Answers the stored element without retaining or autoreleasing it; it lives as long as the
  // array holds it.
  return toId(CFArrayGetValueAtIndex(fromId<CFArrayRef>(self), CFIndex(index)));
}

NSUInteger indexOfObject(id self, SEL, id object) {
  // Works on a copy of the element list. objectsOf answers an empty list for anything that is not
  // a CF array, so the result is then NSNotFound.
  const std::vector<id> objects = objectsOf(self);
  for (size_t i = 0; i < objects.size(); ++i) {
    // Each element's own isEqual: decides, in index order, so the first equal element wins. For
    // example, searching [a, b, a] for a answers 0.
    if (send<BOOL>(objects[i], sel("isEqual:"), object)) return i;
  }
  return NSNotFound;
}

// Shares indexOfObject:'s matching, so an element counts as contained exactly when its isEqual:
// says so.
BOOL containsObject(id self, SEL cmd, id object) { return indexOfObject(self, cmd, object) != NSNotFound; }

id arrayCopy(id self, SEL) {
  // Any class other than exactly NSMutableArray is shared by retaining it, since it cannot change.
  // A mutable array gets a fresh NSArray holding the same elements. Either way the caller owns one
  // count.
  if (object_getClass(self) != foundation.mutableArray) return toId(CFRetain(self));
  return newArray(objectsOf(self));
}

void addObject(id self, SEL cmd, id object) {
  // Nil is refused before appending; the CF callbacks retain the appended object.
  if (object == nil) raiseInvalidArgument(self, cmd, "attempt to insert nil object");
  CFArrayAppendValue(fromId<CFMutableArrayRef>(self), object);
}

// ---------------------------------------------------------------------------
// NSDictionary

bool isMutableDictionaryClass(id cls) { return inheritsFrom(fromId<Class>(cls), foundation.mutableDictionary); }

id newDictionaryFor(id cls, const id* objects, const id* keys, NSUInteger count) {
  // Keys and values are retained by the CF callbacks.
  CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // Pairs are set in index order, so for a repeated key the later object replaces the earlier one.
  // For example, keys {k, k} with objects {a, b} leave one entry, k to b.
  for (NSUInteger i = 0; i < count; ++i) CFDictionarySetValue(dictionary, keys[i], objects[i]);
  // Same isa swap as for arrays: a mutable class, or any subclass of it, gets exactly
  // NSMutableDictionary.
  if (isMutableDictionaryClass(cls)) reinterpret_cast<AxoCFObject*>(dictionary)->isa = foundation.mutableDictionary;
  return toId(dictionary);
}

// alloc answered the class, so self here is the class, and the empty dictionary is made now with
// one count.
id dictionaryInit(id self, SEL) { return newDictionaryFor(self, nullptr, nullptr, 0); }

id dictionaryMake(id self, SEL) { return autorelease(newDictionaryFor(self, nullptr, nullptr, 0)); }

id dictionaryWithObjectsForKeysCount(id self, SEL cmd, const id* objects, const id* keys, NSUInteger count) {
  // All pairs are checked before the dictionary is built, so one nil key or object anywhere raises
  // and nothing is made.
  for (NSUInteger i = 0; i < count; ++i) {
    if (objects[i] == nil || keys[i] == nil) raiseInvalidArgument(self, cmd, "attempt to insert nil object or key");
  }
  return autorelease(newDictionaryFor(self, objects, keys, count));
}

id dictionaryWithObjectForKey(id self, SEL cmd, id object, id key) {
  // The addresses of its own two arguments serve as one-element object and key arrays, with a
  // count of 1.
  return dictionaryWithObjectsForKeysCount(self, cmd, &object, &key, 1);
}

id objectForKey(id self, SEL, id key) {
  // A nil key answers nil without consulting CF. A key that is absent also answers nil, since
  // CFDictionaryGetValue answers NULL for it.
  if (key == nil) return nil;
  return toId(CFDictionaryGetValue(fromId<CFDictionaryRef>(self), key));
}

NSUInteger dictionaryCount(id self, SEL) { return NSUInteger(CFDictionaryGetCount(fromId<CFDictionaryRef>(self))); }

void setObjectForKey(id self, SEL cmd, id object, id key) {
  if (object == nil || key == nil) raiseInvalidArgument(self, cmd, "attempt to insert nil object or key");
  // An existing entry with an equal key has its value replaced; the dictionary retains the new
  // value.
  CFDictionarySetValue(fromId<CFMutableDictionaryRef>(self), key, object);
}

// ---------------------------------------------------------------------------
// NSNumber

id numberOf(CFNumberType type, const void* value) { return autorelease(toId(CFNumberCreate(nullptr, type, value))); }

// Each maker boxes its argument through numberOf, which creates the CFNumber of the matching type
// and autoreleases it.
id numberWithInt(id, SEL, int value) { return numberOf(kCFNumberIntType, &value); }
id numberWithInteger(id, SEL, NSInteger value) { return numberOf(kCFNumberLongType, &value); }
id numberWithDouble(id, SEL, double value) { return numberOf(kCFNumberDoubleType, &value); }
id numberWithFloat(id, SEL, float value) { return numberOf(kCFNumberFloatType, &value); }
// Booleans are the shared kCFBooleanTrue and kCFBooleanFalse constants rather than new objects,
// and they are not autoreleased. They answer NSNumber's messages because registerCollections maps
// their CF class to NSNumber.
id numberWithBool(id, SEL, BOOL value) { return toId(value ? kCFBooleanTrue : kCFBooleanFalse); }

// Booleans share the NSNumber class with CFNumbers, so the CF type ID is the only way to tell them
// apart before calling CFNumber functions.
bool isBoolean(id self) { return CFGetTypeID(self) == CFBooleanGetTypeID(); }

double doubleValue(id self, SEL) {
  // A boolean answers 1 or 0; any other number is converted by CFNumberGetValue to a double.
  if (isBoolean(self)) return CFBooleanGetValue(fromId<CFBooleanRef>(self)) ? 1 : 0;
  double value = 0;
  CFNumberGetValue(fromId<CFNumberRef>(self), kCFNumberDoubleType, &value);
  return value;
}

long long longLongValue(id self, SEL) {
  if (isBoolean(self)) return CFBooleanGetValue(fromId<CFBooleanRef>(self)) ? 1 : 0;
  // Floating numbers go through doubleValue, and the cast truncates toward zero. For example, 2.9
  // gives 2 and -2.9 gives -2.
  if (CFNumberIsFloatType(fromId<CFNumberRef>(self))) return (long long)doubleValue(self, nullptr);
  long long value = 0;
  CFNumberGetValue(fromId<CFNumberRef>(self), kCFNumberLongLongType, &value);
  return value;
}

// The long long value is narrowed to int by the cast.
int intValue(id self, SEL cmd) { return int(longLongValue(self, cmd)); }
NSInteger integerValue(id self, SEL cmd) { return NSInteger(longLongValue(self, cmd)); }
float floatValue(id self, SEL cmd) { return float(doubleValue(self, cmd)); }
// YES when either view is nonzero. For example, 0.5 has a longLongValue of 0 but a doubleValue of
// 0.5, so it answers YES.
BOOL boolValue(id self, SEL cmd) { return longLongValue(self, cmd) != 0 || doubleValue(self, cmd) != 0 ? YES : NO; }

id numberDescription(id self, SEL cmd) {
  char text[64];
  // Floating numbers print with 17 significant digits so the double reads back unchanged; for
  // example, 0.1 prints as 0.10000000000000001. Integers and booleans print as whole numbers, so
  // YES prints as 1.
  if (!isBoolean(self) && CFNumberIsFloatType(fromId<CFNumberRef>(self))) {
    std::snprintf(text, sizeof text, "%.17g", doubleValue(self, cmd));
  } else {
    std::snprintf(text, sizeof text, "%lld", longLongValue(self, cmd));
  }
  return autoreleasedString(text);
}

// ---------------------------------------------------------------------------
// NSURL

id fileURLWithPath(id self, SEL cmd, id path) {
  // A nil path raises. Otherwise the path's UTF-8 text builds the URL, which is autoreleased.
  if (path == nil) raiseInvalidArgument(self, cmd, "nil string parameter");
  return autorelease(toId(axoCFURLCreateWithPath(utf8Of(path), false)));
}

id urlPath(id self, SEL) {
  // When axoCFURLPath has no path for the URL, the answer is nil rather than an empty string.
  const std::string* path = axoCFURLPath(fromId<CFURLRef>(self));
  return path != nullptr ? autoreleasedString(*path) : nil;
}

// ---------------------------------------------------------------------------
// NSData: the bytes in the instance's own state

struct DataState {
  // The instance's own copy of the bytes; it is empty for zero length.
  std::vector<unsigned char> bytes;
};
using Data = NativeState<DataState>;

id dataWithBytesLength(id self, SEL, const void* bytes, NSUInteger length) {
  // Unlike the bridged classes, NSData makes a real instance through alloc and init, so the bytes
  // live in that instance's native state.
  id data = send<id>(send<id>(self, sel("alloc")), sel("init"));
  // A null pointer or a zero length leaves the data empty and reads nothing.
  if (length > 0 && bytes != nullptr) {
    const auto* begin = static_cast<const unsigned char*>(bytes);
    Data::of(data).bytes.assign(begin, begin + length);
  }
  return autorelease(data);
}

id dataMake(id self, SEL cmd) { return dataWithBytesLength(self, cmd, nullptr, 0); }

const void* dataBytesMethod(id self, SEL) {
  const auto& bytes = Data::of(self).bytes;
  // Empty data answers a null pointer rather than a pointer into an empty vector.
  return bytes.empty() ? nullptr : bytes.data();
}

// The length is the number of stored bytes.
NSUInteger dataLength(id self, SEL) { return Data::of(self).bytes.size(); }

BOOL dataIsEqual(id self, SEL, id other) {
  // Equal only to an NSData, or an instance of a class inheriting from it, holding the same bytes
  // in the same order. Two empty data objects are equal.
  return other != nil && isKindOf(other, foundation.data) && Data::of(self).bytes == Data::of(other).bytes ? YES : NO;
}

// copy shares the instance by retaining it, so the caller owns one more count on the same bytes.
id dataCopy(id self, SEL) { return toId(CFRetain(self)); }

}  // namespace

// Always makes an immutable NSArray with one count for the caller; it is not autoreleased.
id newArray(const std::vector<id>& objects) { return newArrayFor(toId(foundation.array), objects); }

std::vector<id> objectsOf(id array) {
  std::vector<id> objects;
  // Anything that is not a CF array, nil included, gives an empty vector. The ids in the vector
  // are not retained.
  if (!isArray(array)) return objects;
  const CFIndex count = CFArrayGetCount(fromId<CFArrayRef>(array));
  for (CFIndex i = 0; i < count; ++i) objects.push_back(toId(CFArrayGetValueAtIndex(fromId<CFArrayRef>(array), i)));
  return objects;
}

// Tested by CF type ID, so NSMutableArray instances count as arrays too.
bool isArray(id object) { return object != nil && CFGetTypeID(object) == CFArrayGetTypeID(); }

id newData(const void* bytes, size_t length) {
  // Unlike dataWithBytes:length:, this makes the instance directly, without alloc, init or
  // autorelease, so the caller owns it. bytes is read only when length is above 0.
  id data = allocateInstance(foundation.data);
  const auto* begin = static_cast<const unsigned char*>(bytes);
  if (length > 0) Data::of(data).bytes.assign(begin, begin + length);
  return data;
}

bool dataBytes(id data, const unsigned char** bytes, size_t* length) {
  // Answers false for anything that is not an NSData, nil included, and leaves the out-parameters
  // untouched then. On success the pointer aims into the object's own storage.
  if (!isKindOf(data, foundation.data)) return false;
  *bytes = Data::of(data).bytes.data();
  *length = Data::of(data).bytes.size();
  // For empty data the out-pointer is the empty vector's data pointer and the length is 0.
  return true;
}

void registerCollections() {
  // The second list holds class methods. NSArray gets the alloc placeholder and the makers, and
  // NSMutableArray inherits them, adding only addObject:.
  foundation.array = defineClass("NSArray", foundation.object,
                                 {{"count", imp(&arrayCount)},
                                  {"objectAtIndex:", imp(&objectAtIndex)},
                                  {"indexOfObject:", imp(&indexOfObject)},
                                  {"containsObject:", imp(&containsObject)},
                                  {"copy", imp(&arrayCopy)}},
                                 {{"alloc", imp(&placeholderAlloc)},
                                  {"init", imp(&arrayInit)},
                                  {"array", imp(&arrayMake)},
                                  {"arrayWithObject:", imp(&arrayWithObject)},
                                  {"arrayWithObjects:", imp(&arrayWithObjects)},
                                  {"arrayWithObjects:count:", imp(&arrayWithObjectsCount)}});
  foundation.mutableArray = defineClass("NSMutableArray", foundation.array, {{"addObject:", imp(&addObject)}});
  // An empty CF array is made only to reach the CF class record shared by all CF arrays, so that
  // every CF array, however it was made, answers as NSArray. The probe is released once the
  // mapping is set.
  CFArrayRef arrayProbe = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  AxoCFSetRuntimeClass(AxoCFClassOf(arrayProbe), foundation.array);
  CFRelease(arrayProbe);

  // NSDictionary follows the same pattern as NSArray: class-method makers, a mutable subclass
  // adding only setObject:forKey:, and a probe that maps CF dictionaries to the class.
  foundation.dictionary = defineClass("NSDictionary", foundation.object,
                                      {{"objectForKey:", imp(&objectForKey)}, {"count", imp(&dictionaryCount)}},
                                      {{"alloc", imp(&placeholderAlloc)},
                                       {"init", imp(&dictionaryInit)},
                                       {"dictionary", imp(&dictionaryMake)},
                                       {"dictionaryWithObject:forKey:", imp(&dictionaryWithObjectForKey)},
                                       {"dictionaryWithObjects:forKeys:count:", imp(&dictionaryWithObjectsForKeysCount)}});
  foundation.mutableDictionary =
      defineClass("NSMutableDictionary", foundation.dictionary, {{"setObject:forKey:", imp(&setObjectForKey)}});
  CFDictionaryRef dictionaryProbe =
      CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  AxoCFSetRuntimeClass(AxoCFClassOf(dictionaryProbe), foundation.dictionary);
  CFRelease(dictionaryProbe);

  foundation.number = defineClass("NSNumber", foundation.object,
                                  {{"intValue", imp(&intValue)},
                                   {"integerValue", imp(&integerValue)},
                                   {"longLongValue", imp(&longLongValue)},
                                   {"doubleValue", imp(&doubleValue)},
                                   {"floatValue", imp(&floatValue)},
                                   {"boolValue", imp(&boolValue)},
                                   {"description", imp(&numberDescription)}},
                                  {{"numberWithInt:", imp(&numberWithInt)},
                                   {"numberWithInteger:", imp(&numberWithInteger)},
                                   {"numberWithDouble:", imp(&numberWithDouble)},
                                   {"numberWithFloat:", imp(&numberWithFloat)},
                                   {"numberWithBool:", imp(&numberWithBool)}});
  const int zero = 0;
  // The int zero is only probe content; any CFNumber reaches the same CF class record.
  CFNumberRef numberProbe = CFNumberCreate(nullptr, kCFNumberIntType, &zero);
  AxoCFSetRuntimeClass(AxoCFClassOf(numberProbe), foundation.number);
  CFRelease(numberProbe);
  // One boolean constant suffices, since kCFBooleanTrue and kCFBooleanFalse are of the one
  // CFBoolean type. Both then answer as NSNumber.
  AxoCFSetRuntimeClass(AxoCFClassOf(kCFBooleanTrue), foundation.number);

  foundation.url = defineClass("NSURL", foundation.object, {{"path", imp(&urlPath)}},
                               {{"fileURLWithPath:", imp(&fileURLWithPath)}});
  // A probe URL for the root path maps the CF URL class to NSURL, and it is released right after.
  CFURLRef urlProbe = axoCFURLCreateWithPath("/", true);
  AxoCFSetRuntimeClass(AxoCFClassOf(urlProbe), foundation.url);
  CFRelease(urlProbe);

  // NSData has no CF type, so its class is built with allocateClass. Data::add attaches the native
  // state before objc_registerClassPair, in the same order the notification classes use.
  foundation.data = allocateClass("NSData", foundation.object,
                                  {{"bytes", imp(&dataBytesMethod)},
                                   {"length", imp(&dataLength)},
                                   {"isEqual:", imp(&dataIsEqual)},
                                   {"copy", imp(&dataCopy)}},
                                  {{"data", imp(&dataMake)}, {"dataWithBytes:length:", imp(&dataWithBytesLength)}});
  Data::add(foundation.data);
  objc_registerClassPair(foundation.data);
}

}  // namespace axo::standin::objc
