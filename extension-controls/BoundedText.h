// Copies into the fixed text buffers of the library's controls.
#pragma once

#include <cstddef>

namespace Lattice {

// Copies text (null empties) into a buffer of capacity bytes, cut at a UTF-8
// character boundary so that it always ends terminated.
void copyBoundedText(char* buffer, size_t capacity, const char* text);

} // namespace Lattice
