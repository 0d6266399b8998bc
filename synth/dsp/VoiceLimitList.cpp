/*
 * Caps the voices of a group with a doubly linked list, newest at the head, whose nodes come from
 * a fixed pool through a singly linked free chain. An addition beyond the limit picks a victim
 * through chooseStealVictim and either drops it at once or leaves it linked and marked. Each list
 * copies the pool's generation. resetPool and destroyPool raise it, and list operations call
 * syncWithPool first, so a list forgets nodes the pool took back without touching them.
 */
#include "synth/dsp/VoiceLimitList.h"

#include "synth/dsp/NodeChain.h"
#include "synth/voicer/StealPolicy.h"

namespace Quillmark {

namespace {

constexpr int16_t kDefaultSplitKey = 60;
constexpr int16_t kDefaultSplitLowCount = 3;

// The accessors chooseStealVictim is instantiated with; eligible answers false for a node already
// marked or without a voice.
struct NodeTraits
{
    static VoiceNode* next(VoiceNode* node) { return node->next; }
    static VoiceNode* previous(VoiceNode* node) { return node->previous; }
    static bool eligible(const VoiceNode* node) { return !node->marked && node->voice != nullptr; }
    static double level(const VoiceNode* node) { return node->voice->level; }
    static int32_t key(const VoiceNode* node) { return node->voice->key; }
};

void clearNode(VoiceNode& node)
{
    node.voice = nullptr;
    node.next = nullptr;
    node.previous = nullptr;
    node.marked = false;
    node.list = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// VoiceNodePool
// ---------------------------------------------------------------------------

VoiceNodePool::VoiceNodePool()
    : nodes(new VoiceNode[kVoiceNodeCount]),
      freeNodes(nullptr),
      splitKey(kDefaultSplitKey),
      splitLowCount(kDefaultSplitLowCount),
      generation(0)
{
    resetPool();
}

VoiceNodePool::~VoiceNodePool() { destroyPool(); }

void VoiceNodePool::resetPool()
{
    if (nodes == nullptr)
        return;
    ++generation;
    // All 514 nodes are cleared but only the first 511 are chained; the last three stay off the
    // free chain, so takeNode never returns them.
    for (int32_t i = 0; i < kVoiceNodeCount; ++i)
        clearNode(nodes[i]);
    for (int32_t i = 0; i + 1 < kVoiceNodesChained; ++i)
        nodes[i].next = &nodes[i + 1];
    freeNodes = &nodes[0];
}

void VoiceNodePool::destroyPool()
{
    delete[] nodes;
    nodes = nullptr;
    freeNodes = nullptr;
    ++generation;
}

VoiceNode* VoiceNodePool::takeNode()
{
    VoiceNode* const node = freeNodes;
    if (node == nullptr)
        return nullptr;
    freeNodes = node->next;
    node->next = nullptr;
    node->previous = nullptr;
    node->marked = false;
    return node;
}

void VoiceNodePool::returnNode(VoiceNode* node)
{
    // A node with a null list is already in the pool (returnNode and clearNode both null it), so a
    // second return cannot put it into the chain twice.
    if (node == nullptr || node->list == nullptr || node == freeNodes)
        return;
    node->voice = nullptr;
    node->list = nullptr;
    node->marked = false;
    node->previous = nullptr;
    node->next = freeNodes;
    freeNodes = node;
}

int32_t VoiceNodePool::freeNodeCount() const { return chainLength(freeNodes); }

// ---------------------------------------------------------------------------
// VoiceLimitList
// ---------------------------------------------------------------------------

VoiceLimitList::VoiceLimitList()
    : pool(nullptr), head(nullptr), tail(nullptr), limit(0), count(0), policy(kStealOldest), overLimit(false),
      generation(0)
{
}

VoiceLimitList::VoiceLimitList(VoiceNodePool* nodePool, int32_t voiceLimit) : VoiceLimitList()
{
    initLimitList(nodePool, voiceLimit);
}

void VoiceLimitList::initLimitList(VoiceNodePool* nodePool, int32_t voiceLimit)
{
    pool = nodePool;
    limit = voiceLimit;
    head = nullptr;
    tail = nullptr;
    count = 0;
    policy = kStealOldest;
    overLimit = false;
    generation = pool != nullptr ? pool->generation : 0;
}

void VoiceLimitList::syncWithPool()
{
    // After a reset the old nodes are already cleared and rechained, so the list only drops its
    // pointers instead of walking them.
    if (pool == nullptr || generation == pool->generation)
        return;
    generation = pool->generation;
    head = nullptr;
    tail = nullptr;
    count = 0;
}

void VoiceLimitList::unlink(VoiceNode* node)
{
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        tail = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
    --count;
}

VoiceNode* VoiceLimitList::addToLimitList(Voice* voice)
{
    if (pool == nullptr)
        return nullptr;
    syncWithPool();
    VoiceNode* const node = pool->takeNode();
    if (node == nullptr)
        return nullptr;
    node->voice = voice;
    node->list = this;

    if (count <= 0) {
        head = node;
        tail = node;
        count = 1;
        return node;
    }

    ++count;
    // Example with limit 2 and two nodes: count becomes 3; an unlinked victim brings it back to 2,
    // matching the two nodes left once the new one is linked; a victim that stays leaves three
    // nodes and count 3.
    if (count > limit) {
        overLimit = true;
        VoiceNode* const victim =
            chooseStealVictim<NodeTraits>(policy, head, tail, pool->splitKey, pool->splitLowCount);
        if (victim != nullptr) {
            victim->marked = true;
            // fastRelease() is called only on a different voice; a victim whose call answers true
            // stays linked and marked.
            if (victim->voice != voice && !victim->voice->fastRelease()) {
                unlink(victim);
                pool->returnNode(victim);
            }
        }
    }

    node->next = head;
    node->previous = nullptr;
    if (head != nullptr)
        head->previous = node;
    head = node;
    // With limit 1, adding to a one-node list can unlink that only node and leave tail null, so
    // the new node becomes the tail as well.
    if (tail == nullptr)
        tail = node;
    return node;
}

void VoiceLimitList::removeFromLimitList(VoiceNode* node)
{
    syncWithPool();
    // A node handed back by a pool reset has a null list, and another list's node names that list,
    // so neither is unlinked here.
    if (node == nullptr || node->list != this)
        return;
    unlink(node);
    pool->returnNode(node);
}

void VoiceLimitList::clearLimitList()
{
    syncWithPool();
    VoiceNode* node = head;
    while (node != nullptr) {
        VoiceNode* const following = node->next;
        pool->returnNode(node);
        node = following;
    }
    head = nullptr;
    tail = nullptr;
    count = 0;
}

void VoiceLimitList::detachVoiceNode(VoiceNode* node, const Voice* voice)
{
    // Comparing the voice skips a node that has been recycled for another voice since this voice
    // got it.
    if (node == nullptr || node->list == nullptr || node->voice != voice)
        return;
    node->list->removeFromLimitList(node);
}

}  // namespace Quillmark
