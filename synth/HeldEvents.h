// The MIDI events of lists that arrive while another thread holds the engine
// (a suspend, a resume, a request made while suspended): kept in their order,
// in memory allocated at creation, for whichever thread takes the engine
// next. The thread that gives them never waits.
//
// A block that finds the engine held goes by in silence; a mark kept after
// the events given before it tells the next holder that those are late, so
// that they act before the events of the next list and never change places
// with them.
//
// Past kOrdinaryLimit waiting entries only releases are kept (note-offs, the
// sustain pedal let go, all notes off), each once, until what waits falls
// below the limit again: the rest of the memory holds one of every release
// with a mark after each, so no note is left sounding however long the
// engine stays held.
#pragma once

#include <cstdint>
#include <cstring>

#include "plugin-interface/AxoEffectRecord.h"
#include "plugin-interface/RequestQueue.h"
#include "synth/LaterWrites.h"

namespace Quillmark {

class HeldEvents
{
public:
    static constexpr uint32_t kCapacity = 8192;
    static constexpr uint32_t kReleaseKinds = 16 * 128 + 16 + 16;   // keys, sustain, all notes off
    static constexpr uint32_t kOrdinaryLimit = kCapacity - 2 * kReleaseKinds - 1;   // four lists of 1024

    // The audio thread's side (one thread at a time). A list the engine took at once:
    void taken(const AxoEventList* list)
    {
        if (axoEventCount(list) > 0)
            givenSinceMark = true;
    }
    // A list that found the engine held, taken at that clock reading (see
    // LaterWrites.h): its events keep the reading, not the next holder's.
    void keep(const AxoEventList* list, uint64_t takenClock)
    {
        forEachAxoMidiEvent(list, [this, takenClock](const AxoMidiEvent& event) {
            AxoMidiEvent copy = event;
            markTaken(copy, takenClock);
            if (keep(copy))
                givenSinceMark = true;
        });
    }
    // A block that found the engine held:
    void blockPassed()
    {
        if (!givenSinceMark)
            return;
        AxoMidiEvent mark {};
        mark.type = kLateMark;
        events.push(mark);
        givenSinceMark = false;
    }

    // The engine holder's side: everything that waited when it began, in
    // order; take(event) for each event, late() for each mark.
    template <typename Take, typename Late>
    void takeAll(Take take, Late late)
    {
        events.popWaiting([&](AxoMidiEvent& event) {
            if (event.type == kAxoEventMidi)
                take(event);
            else
                late();
        });
    }

private:
    static constexpr int32_t kLateMark = -1;

    bool keep(const AxoMidiEvent& event)
    {
        const uint32_t waiting = events.size();
        if (releasesOnly && waiting < kOrdinaryLimit) {
            releasesOnly = false;
            std::memset(keptReleases, 0, sizeof(keptReleases));
        }
        if (!releasesOnly && waiting < kOrdinaryLimit)
            return events.push(event);
        releasesOnly = true;
        const int32_t kind = releaseKind(event);
        if (kind < 0 || (keptReleases[kind / 32] & (1u << (kind % 32))) != 0)
            return false;
        keptReleases[kind / 32] |= 1u << (kind % 32);
        return events.push(event);
    }

    // The release an event is, numbered below kReleaseKinds, or -1.
    static int32_t releaseKind(const AxoMidiEvent& event)
    {
        const int32_t status = event.midiData[0] & 0xF0;
        const int32_t channel = event.midiData[0] & 0x0F;
        const int32_t data1 = event.midiData[1] & 0x7F;
        if (status == 0x80 || (status == 0x90 && (event.midiData[2] & 0x7F) == 0))
            return channel * 128 + data1;
        if (status == 0xB0 && data1 == 64 && (event.midiData[2] & 0x7F) < 64)
            return 16 * 128 + channel;
        if (status == 0xB0 && data1 == 123)
            return 16 * 128 + 16 + channel;
        return -1;
    }

    RequestQueue<AxoMidiEvent, kCapacity> events;
    // The audio thread's: whether it gave events since the last mark, whether
    // only releases are kept, and which of them are.
    bool givenSinceMark = false;
    bool releasesOnly = false;
    uint32_t keptReleases[(kReleaseKinds + 31) / 32] = {};
};

}  // namespace Quillmark
