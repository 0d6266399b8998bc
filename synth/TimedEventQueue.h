// The MIDI events of the coming block, kept until it is rendered so that the
// block can be cut at each event's offset: every event then reaches the voices
// at the start of a piece, exactly at its sample, and what the engine decides
// once per piece (voice allocation and stealing, controller and parameter
// changes) happens at the event's time whatever block size the host uses.
#pragma once

#include <cstdint>

#include "plugin-interface/AxoEffectRecord.h"

namespace Quillmark {

class TimedEventQueue
{
public:
    static constexpr int32_t kCapacity = 1024;

    // False when full; the caller hands such an event on at once.
    bool push(const AxoMidiEvent& event);
    void clear() { count = 0; delivered = 0; }

    // The offset of the next event not yet delivered, or `frames` when none
    // falls before it.
    int32_t nextOffset(int32_t frames) const;
    // Hands `receiver` every undelivered event due at or before `position`,
    // one at a time with its offset counted from there (0), in arrival order.
    template <typename Receiver>
    void deliverUpTo(int32_t position, Receiver&& receiver)
    {
        while (delivered < count && offsetOf(delivered) <= position)
            deliver(delivered++, position, receiver);
    }
    // After the block: the rest, with offsets counted from the block's end.
    template <typename Receiver>
    void deliverRest(int32_t frames, Receiver&& receiver)
    {
        while (delivered < count)
            deliver(delivered++, frames, receiver);
        clear();
    }

private:
    int32_t offsetOf(int32_t index) const { return events[index].deltaFrames > 0 ? events[index].deltaFrames : 0; }
    template <typename Receiver>
    void deliver(int32_t index, int32_t position, Receiver& receiver)
    {
        AxoMidiEvent event = events[index];
        event.deltaFrames = offsetOf(index) > position ? offsetOf(index) - position : 0;
        AxoEventList list {};
        list.count = 1;
        list.events[0] = reinterpret_cast<AxoEvent*>(&event);
        receiver(&list);
    }

    AxoMidiEvent events[kCapacity];
    int32_t count = 0;
    int32_t delivered = 0;
};

}  // namespace Quillmark
