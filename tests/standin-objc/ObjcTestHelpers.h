// Helpers the stand-in's Objective-C tests share: classes by name, new
// objects, strings, and comparisons of geometry.
#pragma once

#include "common/objc/Cocoa.h"

#include <cstdio>
#include <string>

namespace {

// Looks a class up by its registered name; an unregistered name answers Nil.
inline Class cls(const char* name) { return objc_getClass(name); }
// Sends alloc then init, so the caller owns the new object with one reference and must release or
// autorelease it.
inline id make(const char* className) {
  return axo::objc::send<id>(axo::objc::send<id>(cls(className), axo::objc::sel("alloc")), axo::objc::sel("init"));
}
inline id str(const char* text) {
  return axo::objc::send<id>(cls("NSString"), axo::objc::sel("stringWithUTF8String:"), text);
}
// A nil string gives a null pointer, which is shown as "<null>" so a failed expectation still
// prints something.
inline std::string text(id string) {
  const char* t = axo::objc::send<const char*>(string, axo::objc::sel("UTF8String"));
  return t != nullptr ? t : "<null>";
}
// The casts go through void pointers, so any object pointer, const or not, becomes an id with no
// conversion applied.
template <class T>
id asId(T* p) {
  return reinterpret_cast<id>(const_cast<void*>(static_cast<const void*>(p)));
}
// %g picks the shorter of fixed and exponent form, so 120 prints "120" and 0.5 prints "0.5".
inline std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
// Compares exactly, with no tolerance: 0.1 + 0.2 and 0.3 count as different here.
inline bool same(NSPoint a, NSPoint b) { return a.x == b.x && a.y == b.y; }
inline bool same(NSRect a, NSRect b) {
  return same(a.origin, b.origin) && a.size.width == b.size.width && a.size.height == b.size.height;
}

}  // namespace
