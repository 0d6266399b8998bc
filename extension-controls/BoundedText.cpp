/*
 * Copies at most capacity - 1 bytes of text, cut back to a whole UTF-8 character, and always
 * terminates the buffer.
 */
#include "extension-controls/BoundedText.h"

#include "lattice-compact/CTextEdit.h"

#include <cstring>

namespace Lattice {

void copyBoundedText(char* buffer, size_t capacity, const char* text)
{
    if (!buffer || capacity == 0)
        return;
    const size_t length = text ? utf8PrefixLength(text, capacity - 1) : 0;
    if (length)
        std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

} // namespace Lattice
