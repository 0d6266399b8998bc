#include "synth/voicer/TimedEventQueue.h"

VOICER_NAMESPACE_BEGIN

bool TimedEventQueue::push(const AxoMidiEvent& event)
{
    if (count >= kCapacity)
        return false;
    // Kept in time order, arrival order among equal offsets: a list out of
    // order still acts at each event's own sample.
    const int32_t offset = event.deltaFrames > 0 ? event.deltaFrames : 0;
    int32_t at = count;
    while (at > delivered && offsetOf(at - 1) > offset) {
        events[at] = events[at - 1];
        --at;
    }
    events[at] = event;
    ++count;
    return true;
}

int32_t TimedEventQueue::nextOffset(int32_t frames) const
{
    if (delivered >= count)
        return frames;
    const int32_t offset = offsetOf(delivered);
    return offset < frames ? offset : frames;
}

VOICER_NAMESPACE_END
