// The MIDI events of the coming block, kept until it is rendered so that the
// block can be cut at each event's offset: every event then reaches the voices
// at the start of a piece, exactly at its sample, and what the engine decides
// once per piece (voice allocation and stealing, controller and parameter
// changes) happens at the event's time whatever block size the host uses.
#pragma once

#include <algorithm>
#include <cstdint>

#include "plugin-interface/AxoEffectRecord.h"
#include "synth/voicer/VoicerConfig.h"

VOICER_NAMESPACE_BEGIN

class TimedEventQueue
{
public:
    static constexpr int32_t kCapacity = 1024;

    // False when full; the caller hands such an event on at once.
    bool push(const AxoMidiEvent& event);
    // Keeps every MIDI event of the list; those the queue cannot hold go to
    // `receiver` at once, still with their offsets.
    template <typename Receiver>
    void keep(AxoEventList* list, Receiver&& receiver)
    {
        keep(list, receiver, [](AxoMidiEvent&) {});
    }
    // The same, with mark(copy) called on the queue's own copy of each event first.
    template <typename Receiver, typename Mark>
    void keep(AxoEventList* list, Receiver&& receiver, Mark&& mark)
    {
        forEachAxoMidiEvent(list, [&](AxoMidiEvent& event) {
            AxoMidiEvent copy = event;
            mark(copy);
            if (push(copy))
                return;
            AxoEventList rest {};
            rest.count = 1;
            rest.events[0] = reinterpret_cast<AxoEvent*>(&copy);
            receiver(&rest);
        });
    }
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
    // The whole block: pieces of at most `longestPiece` frames that also end
    // at every event's offset, each piece's events delivered before
    // `render(start, count)` renders it; events at or past the end then take
    // effect from the next block on.
    template <typename Receiver, typename Render>
    void renderInPieces(int32_t frames, int32_t longestPiece, Receiver&& receiver, Render&& render)
    {
        for (int32_t done = 0; done < frames;) {
            deliverUpTo(done, receiver);
            const int32_t piece = std::min(std::min(longestPiece, frames - done), nextOffset(frames) - done);
            render(done, piece);
            done += piece;
        }
        deliverRest(frames, receiver);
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

// A block's channel pointers moved on to a piece inside it.
class PieceChannels
{
public:
    static constexpr int32_t kCapacity = 16;

    // channels may be null; at most kCapacity of them are used.
    PieceChannels(float** channels, int32_t channelCount)
        : source(channels), used(channels != nullptr ? std::clamp(channelCount, 0, kCapacity) : 0)
    {
    }
    // The pointers `offset` samples on (null when the block had none).
    float** at(int32_t offset)
    {
        if (source == nullptr)
            return nullptr;
        for (int32_t i = 0; i < used; ++i)
            moved[i] = source[i] != nullptr ? source[i] + offset : nullptr;
        return moved;
    }

private:
    float** source;
    int32_t used;
    float* moved[kCapacity] = {};
};

VOICER_NAMESPACE_END
