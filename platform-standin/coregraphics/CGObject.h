// Quartz and Core Text objects are Core Foundation objects: one header, one
// reference count, released by CFRelease as well as by their own calls.
#pragma once

#include <AxoStandin/CFRuntime.h>

namespace axocg {

template <class T>
T* retain(T* object) {
  if (object) CFRetain(object);
  return object;
}

inline void release(const void* object) {
  if (object) CFRelease(object);
}

}  // namespace axocg
