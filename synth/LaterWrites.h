// Which of two writes of one value came later, when a host write (a set, a
// state load, an edit) meets a change the engine takes from MIDI.
//
// Every host write ticks one clock. Request 25 reads the clock as it takes a
// list (or keeps it while another thread holds the engine), and the reading
// travels with each event in the engine's own copy of it. A MIDI change thus
// counts after every write made before its list was taken and before every
// write made after; two MIDI changes of one value count in the order the
// engine played them. The engine and the request side's model each keep, for
// every value, the stamp of the write that holds it, and take a write only
// when it is later, so both end on the same value in whatever order the
// writes reach them.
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

    bool isLaterThan(const WriteStamp& other) const
    {
        return clock != other.clock ? clock > other.clock : played > other.played;
    }
    static WriteStamp hostWrite(uint64_t clock) { return WriteStamp{clock, 0}; }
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

struct WriteStamps
{
    WriteStamp cells[kWriteCellCount];

    // A host write of the cell: taken unless the cell holds a later one. A
    // write seen twice (a set that reached the engine by two ways) is taken
    // again, with the same value.
    bool takeHostWrite(int32_t cell, uint64_t clock)
    {
        if (cells[cell].isLaterThan(WriteStamp::hostWrite(clock)))
            return false;
        cells[cell] = WriteStamp::hostWrite(clock);
        return true;
    }
    // The engine playing a MIDI change taken at `taken`: it stands unless the
    // host wrote the cell after that. Over an earlier MIDI change it always
    // stands, and its stamp stays later than that one's.
    bool takeMidiChange(int32_t cell, uint64_t taken, uint64_t played)
    {
        WriteStamp& stamp = cells[cell];
        if (stamp.played == 0 && stamp.clock > taken)
            return false;
        stamp = WriteStamp{std::max(stamp.clock, taken), played};
        return true;
    }
    // The request side replaying a MIDI change with the stamp the engine gave it.
    bool takeStamped(int32_t cell, const WriteStamp& stamp)
    {
        if (!stamp.isLaterThan(cells[cell]))
            return false;
        cells[cell] = stamp;
        return true;
    }
    void takeLater(const WriteStamps& other)
    {
        for (int32_t c = 0; c < kWriteCellCount; ++c)
            if (other.cells[c].isLaterThan(cells[c]))
                cells[c] = other.cells[c];
    }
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
        uint64_t word = words[cell].load(std::memory_order_relaxed);
        for (;;) {
            const uint64_t clock = tick();
            // Before the word: a reader that finds the set finds its clock,
            // or a later set's on its way.
            uint64_t seen = clocks[cell].load(std::memory_order_relaxed);
            while (seen < clock && !clocks[cell].compare_exchange_weak(seen, clock, std::memory_order_acq_rel)) {
            }
            if (words[cell].compare_exchange_weak(word, pack(value, clock), std::memory_order_acq_rel))
                return clock;
        }
    }

    // False while a later set of the value is on its way: it marks the value
    // again once stored, and is read then.
    bool read(int32_t cell, Set& set) const
    {
        const uint64_t word = words[cell].load(std::memory_order_acquire);
        const uint64_t clock = clocks[cell].load(std::memory_order_acquire);
        if (static_cast<uint32_t>(word >> 32) != static_cast<uint32_t>(clock))
            return false;
        uint32_t bits = static_cast<uint32_t>(word);
        std::memcpy(&set.value, &bits, sizeof(bits));
        set.clock = clock;
        return true;
    }

private:
    // The value's bits, under the low half of its set's clock.
    static uint64_t pack(float value, uint64_t clock)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return (clock << 32) | bits;
    }

    std::atomic<uint64_t> words[kProgramCellCount] = {};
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

    // Stands unless the channel holds a later write. As in WriteStamps, a
    // MIDI change counts after a host write with its list's clock, and after
    // an earlier MIDI change (the engine plays them in order).
    void write(int32_t channel, int32_t program, const WriteStamp& stamp)
    {
        const uint64_t next = (stamp.clock << 8) | (stamp.played != 0 ? kMidiBit : 0u) |
                              (static_cast<uint64_t>(program) & kProgramBits);
        uint64_t held = words[channel].load(std::memory_order_relaxed);
        while ((held >> 7) <= (next >> 7) &&
               !words[channel].compare_exchange_weak(held, next, std::memory_order_acq_rel)) {
        }
    }

private:
    // clock (56 bits), then whether the write is a MIDI change, then the program.
    static constexpr uint64_t kProgramBits = 0x7F;
    static constexpr uint64_t kMidiBit = 0x80;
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
