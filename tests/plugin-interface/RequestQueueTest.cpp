// The lock-free queue and dirty flags the instruments take requests through:
// entries come out in the order each producer pushed them, none lost or
// taken twice, a full queue refuses rather than overwrites, and a consumer
// that takes only what waited is not held by producers that keep pushing;
// a flag marked while the flags are taken is seen by the next take.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "plugin-interface/RequestQueue.h"

namespace {

struct Entry
{
    uint32_t producer;
    uint32_t sequence;
};

TEST(RequestQueueTest, AFullQueueRefusesAndEntriesComeOutInOrderAcrossTheRing)
{
    RequestQueue<uint32_t, 8> queue;
    uint32_t next = 0;
    uint32_t expected = 0;
    for (int32_t round = 0; round < 5; ++round) {
        while (queue.push(next))
            ++next;
        EXPECT_EQ(queue.size(), 8u) << "round " << round;
        // Fewer than a whole ring each round, so the positions wrap.
        for (int32_t i = 0; i < 5; ++i) {
            uint32_t entry = 0;
            ASSERT_TRUE(queue.pop(entry));
            EXPECT_EQ(entry, expected++);
        }
    }
    uint32_t entry = 0;
    while (queue.pop(entry))
        EXPECT_EQ(entry, expected++);
    EXPECT_EQ(expected, next);
    EXPECT_EQ(queue.size(), 0u);
}

TEST(RequestQueueTest, TakingWhatWaitedLeavesWhatIsPushedMeanwhileForTheNextTake)
{
    RequestQueue<uint32_t, 16> queue;
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.push(i));
    std::vector<uint32_t> taken;
    queue.popWaiting([&](uint32_t entry) {
        taken.push_back(entry);
        ASSERT_TRUE(queue.push(10 + entry));
    });
    EXPECT_EQ(taken, (std::vector<uint32_t>{0, 1, 2}));
    taken.clear();
    queue.popWaiting([&](uint32_t entry) { taken.push_back(entry); });
    EXPECT_EQ(taken, (std::vector<uint32_t>{10, 11, 12}));
}

// Four producers push as fast as they can into a small queue that one
// consumer empties: each producer's entries arrive in its order, every one once.
TEST(RequestQueueTest, ManyProducersEachKeepTheirOrder)
{
    constexpr uint32_t kProducers = 4;
    constexpr uint32_t kEach = 20000;
    const auto queue = std::make_unique<RequestQueue<Entry, 64>>();
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (uint32_t s = 0; s < kEach; ++s)
                while (!queue->push(Entry{p, s}))
                    std::this_thread::yield();
        });
    }
    std::vector<uint32_t> nextOf(kProducers, 0);
    uint32_t received = 0;
    bool inOrder = true;
    while (received < kProducers * kEach) {
        Entry entry{};
        if (!queue->pop(entry)) {
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && entry.producer < kProducers && entry.sequence == nextOf[entry.producer];
        if (entry.producer < kProducers)
            nextOf[entry.producer] = entry.sequence + 1;
        ++received;
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_TRUE(inOrder);
    for (uint32_t p = 0; p < kProducers; ++p)
        EXPECT_EQ(nextOf[p], kEach) << "producer " << p;
    Entry entry{};
    EXPECT_FALSE(queue->pop(entry)) << "an entry taken twice";
}

TEST(DirtySetTest, ATakeSeesEveryFlagOnceAndAFlagMarkedMeanwhileAtTheNext)
{
    DirtySet<70> flags;
    for (const int32_t index : {69, 0, 31, 32, 0})
        flags.mark(index);
    std::vector<int32_t> taken;
    // Marked while the flags are taken: 1 in a word already taken, 64 in one
    // still to come.
    flags.take([&](int32_t index) {
        taken.push_back(index);
        if (index == 31) {
            flags.mark(1);
            flags.mark(64);
        }
    });
    EXPECT_EQ(taken, (std::vector<int32_t>{0, 31, 32, 64, 69}));
    taken.clear();
    flags.take([&](int32_t index) { taken.push_back(index); });
    EXPECT_EQ(taken, (std::vector<int32_t>{1}));
    taken.clear();
    flags.take([&](int32_t index) { taken.push_back(index); });
    EXPECT_TRUE(taken.empty());
}

// One thread marks a flag and waits until a taker on another thread has
// seen it, over and over: no mark is ever lost.
TEST(DirtySetTest, NoMarkIsLostBesideATakerOnAnotherThread)
{
    constexpr int32_t kMarks = 20000;
    DirtySet<100> flags;
    std::atomic<int32_t> seen{-1};
    std::atomic<bool> done{false};
    std::thread taker([&] {
        while (!done.load())
            flags.take([&](int32_t index) { seen.store(index); });
    });
    bool lost = false;
    for (int32_t i = 0; i < kMarks && !lost; ++i) {
        const int32_t index = (i * 37) % 100;
        flags.mark(index);
        for (int32_t wait = 0; seen.load() != index; ++wait) {
            if (wait > 2000000) {
                lost = true;
                break;
            }
            std::this_thread::yield();
        }
        seen.store(-1);
    }
    done.store(true);
    taker.join();
    EXPECT_FALSE(lost);
}

}  // namespace
