// Sending messages from C++, written once for the Mac and the stand-in: the
// implementation is looked up with class_getMethodImplementation and called
// through the exact C++ function type, which is correct for every return
// kind (structs included) on both. A nil receiver answers a zeroed result.
#pragma once

#include <objc/runtime.h>

#include <cstddef>
#include <type_traits>

namespace axo::objc {

inline SEL sel(const char* name) { return sel_registerName(name); }

namespace detail {

// Any object pointer (id, Class, a bridged CF reference) as an id.
template <class T>
inline id asId(T* receiver) {
  return reinterpret_cast<id>(const_cast<void*>(static_cast<const void*>(receiver)));
}
inline id asId(std::nullptr_t) { return nil; }

// A nullptr argument travels as an id, as the method expects.
template <class T>
using Passed = std::conditional_t<std::is_same_v<std::decay_t<T>, std::nullptr_t>, id, std::decay_t<T>>;

template <class R>
inline R zero() {
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    return R{};
  }
}

template <class R, class... Args>
inline R call(IMP imp, id receiver, SEL selector, Args... args) {
  using Function = R (*)(id, SEL, Passed<Args>...);
  return reinterpret_cast<Function>(imp)(receiver, selector, Passed<Args>(args)...);
}

}  // namespace detail

// A class by name as a receiver; nil when the process has no such class.
inline id classNamed(const char* name) { return detail::asId(objc_getClass(name)); }

// send<R>(receiver, selector, args...): the argument types are those of the
// call, so pass them as the method declares them (NSInteger, BOOL, NSRect).
template <class R, class Receiver, class... Args>
inline R send(Receiver receiver, SEL selector, Args... args) {
  const id self = detail::asId(receiver);
  if (self == nil) return detail::zero<R>();
  return detail::call<R>(class_getMethodImplementation(object_getClass(self), selector), self, selector, args...);
}

// The super form: the implementation the superclass of `cls` has, where
// `cls` is the class that defines the calling method (a metaclass for a
// class method), never the object's class, which a subclass would change.
template <class R, class Receiver, class... Args>
inline R sendSuper(Class cls, Receiver receiver, SEL selector, Args... args) {
  const id self = detail::asId(receiver);
  if (self == nil) return detail::zero<R>();
  return detail::call<R>(class_getMethodImplementation(class_getSuperclass(cls), selector), self, selector,
                         args...);
}

// For the variadic selectors (stringWithFormat:, arrayWithObjects:): one
// fixed argument, the rest passed as C variadic arguments.
template <class R, class Receiver, class First, class... Rest>
inline R sendVariadic(Receiver receiver, SEL selector, First first, Rest... rest) {
  const id self = detail::asId(receiver);
  if (self == nil) return detail::zero<R>();
  using Function = R (*)(id, SEL, detail::Passed<First>, ...);
  IMP imp = class_getMethodImplementation(object_getClass(self), selector);
  return reinterpret_cast<Function>(imp)(self, selector, detail::Passed<First>(first), rest...);
}

}  // namespace axo::objc
