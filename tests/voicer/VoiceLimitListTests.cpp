// Voice-limit lists on their shared node pool, including what happens when
// the pool is reset while lists still hold nodes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "synth/dsp/VoiceLimitList.h"

using namespace Quillmark;

namespace {

// Counts fastRelease requests and answers with fades, so a test can make a victim refuse to fade.
class FadingVoice : public Voice
{
public:
    FadingVoice() : Voice(nullptr, 0) {}
    bool fastRelease() override
    {
        ++fadeRequests;
        return fades;
    }
    int32_t fadeRequests = 0;
    bool fades = true;
};

// Every node of the free chain, once; fails on a cycle or a duplicate.
std::vector<VoiceNode*> freeChain(const VoiceNodePool& pool)
{
    std::vector<VoiceNode*> chain;
    std::set<VoiceNode*> seen;
    // Follows next links from freeNodes. The seen set stops the walk at the first repeat, so a
    // cyclic chain reports a failure instead of looping forever.
    for (VoiceNode* node = pool.freeNodes; node != nullptr; node = node->next) {
        if (!seen.insert(node).second) {
            ADD_FAILURE() << "node twice in the free chain";
            break;
        }
        chain.push_back(node);
    }
    return chain;
}

// With limit 1, each add past the first marks an older unmarked node and asks its voice to fade
// once. Marked nodes stay listed, so after three adds count is 3, head holds voices[2] and the
// tail is still the first node.
TEST(VoiceLimitList, LimitOneMarksAndFadesThePreviousVoice)
{
    VoiceNodePool pool;
    VoiceLimitList list(&pool, 1);
    FadingVoice voices[3];
    VoiceNode* const first = list.addToLimitList(&voices[0]);
    EXPECT_EQ(voices[0].fadeRequests, 0);
    EXPECT_FALSE(list.overLimit);
    VoiceNode* const second = list.addToLimitList(&voices[1]);
    EXPECT_TRUE(first->marked);
    EXPECT_EQ(voices[0].fadeRequests, 1);
    EXPECT_TRUE(list.overLimit);
    list.addToLimitList(&voices[2]);
    EXPECT_TRUE(second->marked);
    EXPECT_EQ(voices[0].fadeRequests, 1) << "already marked";
    EXPECT_EQ(voices[1].fadeRequests, 1);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.head->voice, &voices[2]);
    EXPECT_EQ(list.tail, first);
}

// Because older answers false to fastRelease, its node leaves the list and goes back to the pool.
// Only the new node remains, as both head and tail, and exactly one node is missing from the free
// chain.
TEST(VoiceLimitList, AVictimThatCannotFadeLeavesTheList)
{
    VoiceNodePool pool;
    VoiceLimitList list(&pool, 1);
    FadingVoice older, newer;
    older.fades = false;
    list.addToLimitList(&older);
    VoiceNode* const node = list.addToLimitList(&newer);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.head, node);
    EXPECT_EQ(list.tail, node);
    EXPECT_EQ(freeChain(pool).size(), static_cast<size_t>(kVoiceNodesChained - 1));
}

// Limit 2 with kStealQuietest: the third add asks voices[1], at level 0.2, to fade rather than
// voices[0] at 0.8.
TEST(VoiceLimitList, QuietestPolicyPicksTheLowestLevel)
{
    VoiceNodePool pool;
    VoiceLimitList list(&pool, 2);
    list.policy = kStealQuietest;
    FadingVoice voices[3];
    voices[0].level = 0.8;
    voices[1].level = 0.2;
    list.addToLimitList(&voices[0]);
    list.addToLimitList(&voices[1]);
    list.addToLimitList(&voices[2]);
    EXPECT_EQ(voices[1].fadeRequests, 1);
    EXPECT_EQ(voices[0].fadeRequests, 0);
}

// A limit of 1000 is never reached because the pool runs dry first. The failed add returns null
// without touching count or head.
TEST(VoiceLimitList, ExhaustedPoolAnswersNullAndChangesNothing)
{
    VoiceNodePool pool;
    VoiceLimitList list(&pool, 1000);
    std::vector<FadingVoice> voices(kVoiceNodesChained + 1);
    for (int32_t i = 0; i < kVoiceNodesChained; ++i)
        ASSERT_NE(list.addToLimitList(&voices[static_cast<size_t>(i)]), nullptr);
    VoiceNode* const head = list.head;
    EXPECT_EQ(list.addToLimitList(&voices.back()), nullptr);
    EXPECT_EQ(list.count, kVoiceNodesChained);
    EXPECT_EQ(list.head, head);
}

TEST(VoiceLimitList, RemovingAndClearingGiveNodesBack)
{
    VoiceNodePool pool;
    VoiceLimitList list(&pool, 5);
    FadingVoice voices[3];
    VoiceNode* const only = list.addToLimitList(&voices[0]);
    list.removeFromLimitList(only);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    list.removeFromLimitList(only);  // twice: ignored
    list.removeFromLimitList(nullptr);
    // After the repeated removal and the null removal, the chain is whole and does not hold the
    // node twice.
    EXPECT_EQ(freeChain(pool).size(), static_cast<size_t>(kVoiceNodesChained));

    std::set<VoiceNode*> held;
    for (FadingVoice& voice : voices)
        held.insert(list.addToLimitList(&voice));
    list.clearLimitList();
    EXPECT_EQ(list.count, 0);
    const std::vector<VoiceNode*> chain = freeChain(pool);
    // Clearing pushes the three held nodes back onto the front of the free chain.
    EXPECT_EQ(std::set<VoiceNode*>(chain.begin(), chain.begin() + 3), held) << "the first three of the chain";
    EXPECT_EQ(chain.size(), static_cast<size_t>(kVoiceNodesChained));
}

TEST(VoiceLimitList, DetachingReturnsTheNodeOnlyForItsOwnVoice)
{
    VoiceNodePool pool;
    VoiceLimitList list(&pool, 5);
    FadingVoice first, second;
    VoiceNode* const node = list.addToLimitList(&first);
    // The node belongs to first, so detaching it for second leaves it listed. The third detach
    // comes after the node is already back, and it does not enter the node into the chain twice.
    VoiceLimitList::detachVoiceNode(node, &second);
    EXPECT_EQ(list.count, 1);
    VoiceLimitList::detachVoiceNode(node, &first);
    EXPECT_EQ(list.count, 0);
    VoiceLimitList::detachVoiceNode(node, &first);
    EXPECT_EQ(freeChain(pool).size(), static_cast<size_t>(kVoiceNodesChained));
}

TEST(VoiceLimitList, PoolResetWhileListsHoldNodesKeepsTheChainWhole)
{
    // Activation resets the pool and clears the lists, in either order and
    // as often as the host likes, while mono voices still hold nodes.
    VoiceNodePool pool;
    VoiceLimitList lists[2] = {VoiceLimitList(&pool, 1), VoiceLimitList(&pool, 1)};
    FadingVoice voices[4];
    VoiceNode* const stale = lists[0].addToLimitList(&voices[0]);
    lists[0].addToLimitList(&voices[1]);
    lists[1].addToLimitList(&voices[2]);
    for (int32_t activation = 0; activation < 2; ++activation) {
        // The pool is reset before the lists are cleared, and this is repeated. Clearing lists
        // whose nodes the reset already took back must not push those nodes into the chain again.
        pool.resetPool();
        lists[0].clearLimitList();
        lists[1].clearLimitList();
        EXPECT_EQ(freeChain(pool).size(), static_cast<size_t>(kVoiceNodesChained));
        EXPECT_EQ(lists[0].count, 0);
    }
    lists[1].addToLimitList(&voices[3]);
    lists[0].removeFromLimitList(stale);  // a voice freed late hands back a node it no longer owns
    EXPECT_EQ(lists[1].count, 1);
    // Only the node that lists[1] holds is missing, so the late removal of stale did not return it
    // a second time.
    EXPECT_EQ(freeChain(pool).size(), static_cast<size_t>(kVoiceNodesChained - 1));

    voices[0].fadeRequests = 0;
    lists[0].addToLimitList(&voices[0]);
    // The pool is reset while lists[0] still holds a node, and the list is not cleared first.
    pool.resetPool();
    VoiceNode* const fresh = lists[0].addToLimitList(&voices[1]);
    EXPECT_EQ(lists[0].count, 1) << "the list forgot the node the reset took back";
    EXPECT_EQ(voices[0].fadeRequests, 0) << "so no stale victim was asked to fade";
    EXPECT_EQ(lists[0].head, fresh);
}

}  // namespace
