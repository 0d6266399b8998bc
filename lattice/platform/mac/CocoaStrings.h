// NSStrings for AppKit made from the toolkit's UTF-8 texts.
#pragma once

#include "lattice/core/LatticeTypes.h"

#include <objc/objc.h>

namespace Lattice {

// Autoreleased. Null or text that is not valid UTF-8 gives an empty string:
// AppKit raises on a nil title or value, and a stray byte must not do that.
id nsStringFromUTF8(UTF8StringPtr text);

} // namespace Lattice
