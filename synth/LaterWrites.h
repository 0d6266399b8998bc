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
#include <cstdint>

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
