/*
 * Keeps one channel's previous glide key in one node from a shared pool of 63 nodes. A memory
 * takes its node at its first exchange, overwrites that node in place afterwards, and clear hands
 * it back to the pool's singly linked free chain.
 */
#include "synth/dsp/NoteMemory.h"

#include "synth/dsp/NodeChain.h"

namespace Quillmark {

NoteNodePool::NoteNodePool() : nodes(new NoteNode[kNoteNodeCount]), freeNodes(nullptr)
{
    // Pushing from the last index down leaves nodes[0] at the front of the chain, so takeNode
    // hands nodes out in index order.
    for (int32_t i = kNoteNodeCount - 1; i >= 0; --i) {
        nodes[i] = NoteNode{0.0, freeNodes, nullptr, kNoNote};
        freeNodes = &nodes[i];
    }
}

NoteNodePool::~NoteNodePool() { delete[] nodes; }

NoteNode* NoteNodePool::takeNode()
{
    NoteNode* const node = freeNodes;
    if (node == nullptr)
        return nullptr;
    freeNodes = node->next;
    node->next = nullptr;
    node->previous = nullptr;
    return node;
}

void NoteNodePool::returnNode(NoteNode* node)
{
    if (node == nullptr)
        return;
    node->key = kNoNote;
    node->previous = nullptr;
    node->next = freeNodes;
    freeNodes = node;
}

int32_t NoteNodePool::freeNodeCount() const { return chainLength(freeNodes); }

NoteMemory::NoteMemory(NoteNodePool* nodePool) : pool(nodePool), head(nullptr) {}

int32_t NoteMemory::exchange(int32_t key, double time)
{
    if (head == nullptr) {
        NoteNode* const node = pool != nullptr ? pool->takeNode() : nullptr;
        // An exhausted pool stores nothing, so the next exchange answers kNoNote again.
        if (node == nullptr)
            return kNoNote;
        node->key = key;
        node->time = time;
        head = node;
        return kNoNote;
    }
    const int32_t previousKey = head->key;
    head->key = key;
    head->time = time;
    // Only an empty memory takes a node, so the head is also the tail.
    return previousKey;
}

void NoteMemory::clear()
{
    NoteNode* node = head;
    while (node != nullptr) {
        NoteNode* const following = node->next;
        // head is set only from a node the pool gave, so pool is non-null whenever this loop runs.
        pool->returnNode(node);
        node = following;
    }
    head = nullptr;
}

}  // namespace Quillmark
