// What the stand-in's Foundation and AppKit classes share: the classes, and
// helpers for making and reading bridged objects.
#pragma once

#include "common/objc/Cocoa.h"
#include "objc/RuntimeInternal.h"

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <vector>

namespace axo::standin::objc {

using axo::objc::sel;
using axo::objc::send;
using axo::objc::sendSuper;

struct FoundationClasses {
  Class object, pool, string, mutableString, attributedString, mutableAttributedString, array, mutableArray,
      dictionary, mutableDictionary, number, url, data, notification, notificationCenter, cfType;
};
// Filled by bootFoundation.
extern FoundationClasses foundation;

template <class T>
inline id toId(T* pointer) {
  return reinterpret_cast<id>(const_cast<void*>(static_cast<const void*>(pointer)));
}
template <class T>
inline T fromId(id object) {
  return reinterpret_cast<T>(object);
}

// Puts the object in the innermost pool of the thread (a fault without one).
id autorelease(id object);

// Strings: a new string (count 1), NULL for invalid UTF-8; the UTF-8 text of
// any string object, empty for nil.
id newString(const std::string& utf8);
id autoreleasedString(const std::string& utf8);
std::string utf8Of(id string);
bool isString(id object);

// Arrays: a new array retaining the objects.
id newArray(const std::vector<id>& objects);
std::vector<id> objectsOf(id array);
bool isArray(id object);

// Data: a new data object with the bytes; the bytes of one.
id newData(const void* bytes, size_t length);
bool dataBytes(id data, const unsigned char** bytes, size_t* length);

// Whether the object's class inherits from cls.
bool isKindOf(id object, Class cls);

// Raises the platform's range and argument errors.
[[noreturn]] void raiseInvalidArgument(id receiver, SEL selector, const char* what);

// The registration functions bootFoundation runs in order.
void registerNSObject();
void registerStrings();
void registerCollections();
void registerNotifications();

}  // namespace axo::standin::objc
