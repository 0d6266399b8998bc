/*
 * Stores the coming block's MIDI events up to capacity and tells where the next undelivered one
 * falls.
 */
#include "synth/TimedEventQueue.h"

namespace Quillmark {

bool TimedEventQueue::push(const AxoMidiEvent& event)
{
    if (count >= kCapacity)
        return false;
    events[count++] = event;
    return true;
}

int32_t TimedEventQueue::nextOffset(int32_t frames) const
{
    if (delivered >= count)
        return frames;
    const int32_t offset = offsetOf(delivered);
    // An event past the block, say offset 700 with 512 frames, answers 512.
    return offset < frames ? offset : frames;
}

}  // namespace Quillmark
