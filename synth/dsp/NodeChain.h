// Small helpers for the singly linked free chains of the node pools.
#pragma once

#include <cstdint>

namespace Quillmark {

template <typename Node>
int32_t chainLength(const Node* head)
{
    int32_t length = 0;
    for (const Node* node = head; node != nullptr; node = node->next)
        ++length;
    return length;
}

}  // namespace Quillmark
