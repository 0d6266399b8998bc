// Per-channel memory of the previous glide note's key, on a small node pool
// shared by the channels.
#pragma once

#include <cstdint>

namespace Quillmark {

constexpr int32_t kNoteNodeCount = 63;
constexpr int32_t kNoNote = -1;

struct NoteNode
{
    double time;        // stored, not read
    NoteNode* next;
    NoteNode* previous;
    int32_t key;        // kNoNote while free
};

class NoteNodePool
{
public:
    NoteNodePool();
    ~NoteNodePool();
    NoteNodePool(const NoteNodePool&) = delete;
    NoteNodePool& operator=(const NoteNodePool&) = delete;

    NoteNode* takeNode();               // null when exhausted
    void returnNode(NoteNode* node);    // to the front of the free list
    int32_t freeNodeCount() const;

    NoteNode* nodes;
    NoteNode* freeNodes;
};

class NoteMemory
{
public:
    explicit NoteMemory(NoteNodePool* pool);
    ~NoteMemory() = default;

    // Stores the key and answers the one stored before (kNoNote the first time,
    // and when the pool is exhausted).
    int32_t exchange(int32_t key, double time);
    void clear();

    NoteNodePool* pool;     // not owned
    NoteNode* head;         // null when empty
};

}  // namespace Quillmark
