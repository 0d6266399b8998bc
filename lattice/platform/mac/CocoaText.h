// Texts handed between the toolkit and AppKit. Text from a package or
// another program arrives as bytes with a size and may be anything, so it is
// checked before it becomes a string.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/LatticeTypes.h"

#include <cstddef>
#include <string>

namespace Lattice {

// An autoreleased NSString of UTF-8 bytes, one trailing zero byte dropped
// when present; nil when they are not UTF-8.
id stringFromUTF8Bytes(const void* bytes, size_t size);

// An autoreleased NSString of zero-terminated UTF-8; empty for null or text
// that is not UTF-8, so AppKit never gets nil.
id stringOrEmpty(UTF8StringPtr text);

// The UTF-8 form of a string object; empty for nil or an object that is no string.
std::string utf8Of(id string);

} // namespace Lattice
