// NSStrings for AppKit made from the toolkit's UTF-8 texts.
#pragma once

#include "lattice/core/LatticeTypes.h"

#include <objc/objc.h>

#include <cstddef>
#include <string>

namespace Lattice {

// Autoreleased. Null or text that is not valid UTF-8 gives an empty string:
// AppKit raises on a nil title or value, and a stray byte must not do that.
id nsStringFromUTF8(UTF8StringPtr text);

// Autoreleased, from UTF-8 bytes that come with their size (a package's
// item, another program's data): one trailing zero byte is dropped when
// present; nil when the bytes are not UTF-8.
id nsStringFromUTF8Bytes(const void* bytes, size_t size);

// The UTF-8 form of a string object; empty for nil or an object that is no string.
std::string utf8Of(id string);

} // namespace Lattice
