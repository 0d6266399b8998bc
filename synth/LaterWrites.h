// Which of two writes of one value came later, when a host write (a set, a
// state load, an edit) meets a change the engine takes from MIDI.
//
// Every host write ticks one clock. Request 25 reads the clock as it takes a
// list (or keeps it while another thread holds the engine), and the reading
// travels with each event in the engine's own copy of it. A MIDI change thus
// counts after every write made before its list was taken and before every
// write made after; two MIDI changes of one value count in the order the
// engine played them. The engine and the request side's model each keep, for
// every value, the stamp of the write that holds it, and take a write unless
// it holds a later one (WriteStamp::stands, the one place the rule is
// written), so both end on the same value in whatever order the writes reach
// them. Then the words that keep a value under its write's clock: the newest
// host sets, the readback, and each channel's program.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "plugin-interface/AxoEffectRecord.h"
#include "synth/OxanProgram.h"

namespace Quillmark {

struct WriteStamp
{
    uint64_t clock = 0;     // the clock at a host write, or when the MIDI change's list was taken
    uint64_t played = 0;    // 0 for a host write; for MIDI, the engine's count of changes played

    static WriteStamp hostWrite(uint64_t clock) { return WriteStamp{clock, 0}; }

    // The rule, written here alone: an incoming write stands unless the held
    // one is later. A MIDI change over a MIDI change counts first at the
    // later of their clocks, since the engine plays them in order; the
    // incoming stamp is lifted so.
    static bool stands(WriteStamp& incoming, const WriteStamp& held)
    {
        if (incoming.played != 0 && held.played != 0)
            incoming.clock = std::max(incoming.clock, held.clock);
        return held.clock != incoming.clock ? held.clock < incoming.clock : held.played <= incoming.played;
    }
    // Holds the incoming write when it stands.
    bool take(WriteStamp incoming)
    {
        if (!stands(incoming, *this))
            return false;
        *this = incoming;
        return true;
    }
};

// The values writes meet on: each parameter of each program, then each
// channel's program, volume and pan.
enum WriteCellKind : int32_t
{
    kCellChannelProgram,
    kCellChannelVolume,
    kCellChannelPan,
    kChannelCellKinds,
};
constexpr int32_t kProgramCellCount = kProgramCount * kParametersPerChannel;
constexpr int32_t kWriteCellCount = kProgramCellCount + kChannelCellKinds * kChannelCount;

inline int32_t programCell(int32_t program, int32_t parameter)
{
    return program * kParametersPerChannel + parameter;
}

inline int32_t channelCell(WriteCellKind kind, int32_t channel)
{
    return kProgramCellCount + kind * kChannelCount + channel;
}

// What a cell past the program parameters is: its kind and channel.
inline WriteCellKind cellKind(int32_t cell)
{
    return static_cast<WriteCellKind>((cell - kProgramCellCount) / kChannelCount);
}

inline int32_t cellChannel(int32_t cell)
{
    return (cell - kProgramCellCount) % kChannelCount;
}

// The stamp of the write that holds each value. A write seen twice (a set
// that reached the request side by two ways) is taken again, with the same
// value.
struct WriteStamps
{
    WriteStamp cells[kWriteCellCount];

    bool take(int32_t cell, const WriteStamp& incoming) { return cells[cell].take(incoming); }
};

// A float under a tag, the low half of the clock of the write that stored
// it, in one atomic word: the two are read and replaced together.
class TaggedFloat
{
public:
    struct Reading
    {
        float value;
        uint32_t tag;
    };

    Reading read(std::memory_order order = std::memory_order_acquire) const { return unpack(word.load(order)); }
    void store(float value, uint64_t clock) { word.store(pack(value, clock), std::memory_order_release); }
    // Replaces what was read as `seen`; false, with `seen` read again, when
    // another store came first.
    bool replace(Reading& seen, float value, uint64_t clock)
    {
        uint64_t expected = pack(seen.value, seen.tag);
        if (word.compare_exchange_weak(expected, pack(value, clock), std::memory_order_acq_rel))
            return true;
        seen = unpack(expected);
        return false;
    }
    // Replaces the value only while the word still holds the write tagged `tag`.
    void cover(float value, uint32_t tag)
    {
        Reading seen = read(std::memory_order_relaxed);
        while (seen.tag == tag && seen.value != value && !replace(seen, value, tag)) {
        }
    }

private:
    static uint64_t pack(float value, uint64_t clock)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return (clock << 32) | bits;
    }
    static Reading unpack(uint64_t bits)
    {
        Reading reading{0.0f, static_cast<uint32_t>(bits >> 32)};
        const uint32_t valueBits = static_cast<uint32_t>(bits);
        std::memcpy(&reading.value, &valueBits, sizeof(valueBits));
        return reading;
    }

    std::atomic<uint64_t> word{0};
};

// The newest host set of each program parameter, for the engine (and the
// request side's model, when its queue is full) to take when it next looks.
// A set reads the write clock inside the store that keeps it: of two sets of
// one value made at once, the one stored last is the later, so a value is
// never kept with another set's clock.
class HostSets
{
public:
    struct Set
    {
        float value;
        uint64_t clock;
    };

    // Answers the clock reading the set was kept with.
    template <typename Tick>
    uint64_t store(int32_t cell, float value, Tick tick)
    {
        TaggedFloat::Reading seen = words[cell].read(std::memory_order_relaxed);
        for (;;) {
            const uint64_t clock = tick();
            // Before the word: a reader that finds the set finds its clock,
            // or a later set's on its way.
            uint64_t raised = clocks[cell].load(std::memory_order_relaxed);
            while (raised < clock && !clocks[cell].compare_exchange_weak(raised, clock, std::memory_order_acq_rel)) {
            }
            if (words[cell].replace(seen, value, clock))
                return clock;
        }
    }

    // False while a later set of the value is on its way: it marks the value
    // again once stored, and is read then.
    bool read(int32_t cell, Set& set) const
    {
        const TaggedFloat::Reading word = words[cell].read();
        const uint64_t clock = clocks[cell].load(std::memory_order_acquire);
        if (word.tag != static_cast<uint32_t>(clock))
            return false;
        set = Set{word.value, clock};
        return true;
    }

private:
    TaggedFloat words[kProgramCellCount];
    std::atomic<uint64_t> clocks[kProgramCellCount] = {};
};

// The program each channel plays by the latest write of it: a program change
// the engine played, or a program the host chose or loaded. A host set reads
// its program here once, so that the engine and the request side change the
// same program, whichever of them learns of a program change first.
class LatestPrograms
{
public:
    int32_t program(int32_t channel) const
    {
        return static_cast<int32_t>(words[channel].load(std::memory_order_acquire) & kProgramBits);
    }

    // Stands by the rule above. The word keeps only whether a write is a
    // MIDI change, not its count: the engine writes them in the order it
    // plays them.
    void write(int32_t channel, int32_t program, WriteStamp stamp)
    {
        stamp.played = stamp.played != 0 ? 1 : 0;
        uint64_t held = words[channel].load(std::memory_order_relaxed);
        for (;;) {
            WriteStamp next = stamp;
            if (!WriteStamp::stands(next, WriteStamp{held >> 8, (held >> 7) & 1}))
                return;
            const uint64_t word =
                (next.clock << 8) | (next.played << 7) | (static_cast<uint64_t>(program) & kProgramBits);
            if (words[channel].compare_exchange_weak(held, word, std::memory_order_acq_rel))
                return;
        }
    }

private:
    // clock (56 bits), then whether the write is a MIDI change, then the program.
    static constexpr uint64_t kProgramBits = 0x7F;
    std::atomic<uint64_t> words[kChannelCount] = {};
};

// The clock reading of the list an event came in, kept in the engine's copy
// of the event, in fields that nothing reads.
inline void markTaken(AxoMidiEvent& event, uint64_t clock)
{
    event.reserved16 = static_cast<int32_t>(static_cast<uint32_t>(clock));
    event.reserved20 = static_cast<int32_t>(static_cast<uint32_t>(clock >> 32));
}

inline uint64_t takenAt(const AxoMidiEvent& event)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(event.reserved16)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(event.reserved20)) << 32);
}

}  // namespace Quillmark
