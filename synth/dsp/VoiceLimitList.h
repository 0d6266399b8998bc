// Voice-limit lists cap how many voices of one group sound at once. Their
// nodes come from one fixed pool, so adding and removing never allocates.
// A node remembers the list that holds it, and a pool reset invalidates
// every list at once, so stale nodes are ignored instead of corrupting the
// free chain.
#pragma once

#include <cstdint>

#include "synth/voicer/StealPolicy.h"
#include "synth/voicer/Voice.h"

namespace Quillmark {

class VoiceLimitList;

constexpr int32_t kVoiceNodeCount = 514;
constexpr int32_t kVoiceNodesChained = 511;    // the free chain holds the first 511

struct VoiceNode
{
    Voice* voice;
    VoiceNode* next;
    VoiceNode* previous;
    bool marked;            // already chosen as a stealing victim
    VoiceLimitList* list;   // the list that holds it; null while in the pool
};

class VoiceNodePool
{
public:
    VoiceNodePool();
    ~VoiceNodePool();
    VoiceNodePool(const VoiceNodePool&) = delete;
    VoiceNodePool& operator=(const VoiceNodePool&) = delete;

    // Chains the first 511 nodes again; every list drawing from the pool is
    // empty afterwards (it notices at its next operation).
    void resetPool();
    void destroyPool();

    VoiceNode* takeNode();              // null when the chain is empty
    void returnNode(VoiceNode* node);   // a node already in the pool stays where it is
    int32_t freeNodeCount() const;

    VoiceNode* nodes;
    VoiceNode* freeNodes;
    int16_t splitKey;       // stealing policy 2
    int16_t splitLowCount;
    uint32_t generation;    // grows at every reset
};

class VoiceLimitList
{
public:
    VoiceLimitList();
    VoiceLimitList(VoiceNodePool* pool, int32_t limit);

    void initLimitList(VoiceNodePool* nodePool, int32_t voiceLimit);
    // Adds the voice at the head; above the limit one older voice is marked
    // and asked to fade (and dropped from the list when it refuses). Null
    // when the pool is exhausted: the voice is then not limited.
    VoiceNode* addToLimitList(Voice* voice);
    // A node this list does not hold (null, stale, another list's) is ignored.
    void removeFromLimitList(VoiceNode* node);
    // Every node back to the pool; overLimit keeps its value.
    void clearLimitList();
    // Takes a voice's node out of whichever list holds it, when the node
    // still belongs to that voice.
    static void detachVoiceNode(VoiceNode* node, const Voice* voice);

    VoiceNodePool* pool;
    VoiceNode* head;        // newest
    VoiceNode* tail;        // oldest
    int32_t limit;
    int32_t count;
    int32_t policy;         // StealPolicy
    bool overLimit;         // an addition exceeded the limit

private:
    // Forgets nodes handed back by a pool reset.
    void syncWithPool();
    void unlink(VoiceNode* node);

    uint32_t generation;
};

}  // namespace Quillmark
