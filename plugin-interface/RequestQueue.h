// What an instrument needs to take requests from any thread while its audio
// thread renders: a bounded lock-free queue allocated up front, and a set of
// dirty flags for what a full queue could not take.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

// Many producers, many consumers (one at a time in practice: the audio thread,
// or the thread that suspends the instrument). Never allocates after construction.
template <typename Entry, uint32_t Capacity>
class RequestQueue
{
    static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");
    static_assert(std::is_trivially_copyable<Entry>::value, "entries are copied as bytes");

public:
    RequestQueue() : slots(new Slot[Capacity])
    {
        for (uint32_t i = 0; i < Capacity; ++i)
            slots[i].sequence.store(i, std::memory_order_relaxed);
    }
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // False when the queue is full.
    bool push(const Entry& entry)
    {
        uint32_t position = tail.load(std::memory_order_relaxed);
        Slot* slot = nullptr;
        for (;;) {
            slot = &slots[position & (Capacity - 1)];
            const uint32_t sequence = slot->sequence.load(std::memory_order_acquire);
            const int32_t difference = static_cast<int32_t>(sequence - position);
            if (difference == 0) {
                if (tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (difference < 0) {
                return false;
            } else {
                position = tail.load(std::memory_order_relaxed);
            }
        }
        slot->entry = entry;
        slot->sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    // False when nothing is waiting; costs one atomic read then.
    bool pop(Entry& entry)
    {
        uint32_t position = head.load(std::memory_order_relaxed);
        Slot* slot = nullptr;
        for (;;) {
            slot = &slots[position & (Capacity - 1)];
            const uint32_t sequence = slot->sequence.load(std::memory_order_acquire);
            const int32_t difference = static_cast<int32_t>(sequence - (position + 1));
            if (difference == 0) {
                if (head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (difference < 0) {
                return false;
            } else {
                position = head.load(std::memory_order_relaxed);
            }
        }
        entry = slot->entry;
        slot->sequence.store(position + Capacity, std::memory_order_release);
        return true;
    }

    // How many entries wait; never fewer than do, seen from a thread that
    // is the only one pushing.
    uint32_t size() const { return tail.load(std::memory_order_acquire) - head.load(std::memory_order_acquire); }

    // Pops, in order, only the entries that were waiting when it began and
    // gives each to take: producers that keep pushing cannot keep the consumer
    // here. An entry pushed meanwhile waits for the next call.
    template <typename Take>
    void popWaiting(Take take)
    {
        const uint32_t end = tail.load(std::memory_order_acquire);
        Entry entry;
        while (static_cast<int32_t>(end - head.load(std::memory_order_relaxed)) > 0 && pop(entry))
            take(entry);
    }

private:
    struct Slot
    {
        std::atomic<uint32_t> sequence;
        Entry entry;
    };
    std::unique_ptr<Slot[]> slots;
    alignas(64) std::atomic<uint32_t> tail{0};
    alignas(64) std::atomic<uint32_t> head{0};
};

// One flag per index; a taker sees every index flagged since it last looked.
template <int32_t Count>
class DirtySet
{
public:
    void mark(int32_t index)
    {
        words[index / 32].fetch_or(1u << (index % 32), std::memory_order_release);
        any.store(true, std::memory_order_release);
    }

    // Calls action(index) for every flagged index and clears it.
    template <typename Action>
    void take(Action action)
    {
        if (!any.load(std::memory_order_acquire))
            return;
        any.store(false, std::memory_order_relaxed);
        for (int32_t w = 0; w < kWords; ++w) {
            uint32_t bits = words[w].exchange(0, std::memory_order_acq_rel);
            while (bits != 0) {
                const int32_t bit = __builtin_ctz(bits);
                bits &= bits - 1;
                action(w * 32 + bit);
            }
        }
    }

private:
    static constexpr int32_t kWords = (Count + 31) / 32;
    std::atomic<uint32_t> words[kWords] = {};
    std::atomic<bool> any{false};
};
