/*
 * Drives an offline render in fixed blocks. render allocates every buffer and the event list once,
 * sized by mostEventsPerBlock, then for each block it sends that block's MIDI events, optionally
 * pre-fills the outputs with the garbage pattern, calls process and hands the outputs to the sink.
 * Events are read through one cursor, so the list must be sorted by frame. garbageSample writes
 * the pattern and isGarbageSample recognises it bit for bit.
 */
#include "host/BlockRenderer.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kGarbageBits = 0x7FC0DEADu;

// Compares bits rather than values, since a NaN never compares equal to itself; a NaN with any
// other payload does not match.
bool isGarbageSample(float sample)
{
    uint32_t bits;
    std::memcpy(&bits, &sample, sizeof(bits));
    return bits == kGarbageBits;
}

} // namespace

float garbageSample()
{
    float value;
    std::memcpy(&value, &kGarbageBits, sizeof(value));
    return value;
}

// A host block size of zero or less becomes 1, so the loop step and the division in
// mostEventsPerBlock never see zero.
BlockRenderer::BlockRenderer(HostedInstrument& instrument)
    : instrument(instrument), blockSize(instrument.hostBlockSize() > 0 ? instrument.hostBlockSize() : 1)
{
}

int32_t BlockRenderer::mostEventsPerBlock(const std::vector<ScheduledMidiEvent>& events, int32_t blockSize,
                                          int64_t totalFrames)
{
    int32_t most = 0;
    int32_t inBlock = 0;
    int64_t currentBlock = -1;
    for (const ScheduledMidiEvent& event : events) {
        // Breaking at the first event past the end assumes the events are in frame order.
        if (event.frame >= totalFrames)
            break;
        // With blockSize 64 and events at frames 0, 10, 70, 100 and 127, the blocks are 0, 0, 1, 1
        // and 1, giving 3; with totalFrames 120 the event at 127 ends the loop and the answer is
        // 2.
        const int64_t block = event.frame / blockSize;
        inBlock = block == currentBlock ? inBlock + 1 : 1;
        currentBlock = block;
        if (inBlock > most)
            most = inBlock;
    }
    return most;
}

bool BlockRenderer::render(const std::vector<ScheduledMidiEvent>& events, int64_t totalFrames, RenderSink& sink,
                           RenderProgress* progress, std::string& error)
{
    const int32_t inputCount = instrument.inputCount() > 0 ? instrument.inputCount() : 0;
    const int32_t outputCount = instrument.outputCount() > 0 ? instrument.outputCount() : 0;

    // Everything the loop touches is allocated here, before the first block.
    std::vector<float> inputStorage(size_t(inputCount) * blockSize, 0.0f);
    std::vector<float> outputStorage(size_t(outputCount) * blockSize, 0.0f);
    // The extra slot keeps data() pointing at a real array even when the instrument has no inputs
    // or outputs.
    std::vector<float*> inputs(size_t(inputCount) + 1, nullptr);
    std::vector<float*> outputs(size_t(outputCount) + 1, nullptr);
    for (int32_t i = 0; i < inputCount; ++i)
        inputs[i] = inputStorage.data() + size_t(i) * blockSize;
    for (int32_t i = 0; i < outputCount; ++i)
        outputs[i] = outputStorage.data() + size_t(i) * blockSize;

    const int32_t eventCapacity = mostEventsPerBlock(events, blockSize, totalFrames);
    std::vector<AxoMidiEvent> midiEvents(size_t(eventCapacity) > 0 ? size_t(eventCapacity) : 1);
    // An event list is a header of 16 bytes followed by one pointer per event.
    std::vector<intptr_t> listStorage(2 + size_t(eventCapacity) + 1, 0);
    // Two intptr_t of header, one slot per event at most and one spare; the capacity comes from
    // mostEventsPerBlock, so no block has more events than slots.
    AxoEventList* const eventList = reinterpret_cast<AxoEventList*>(listStorage.data());
    AxoEvent** const eventSlots = reinterpret_cast<AxoEvent**>(listStorage.data() + 2);

    size_t nextEvent = 0;
    for (int64_t blockStart = 0; blockStart < totalFrames; blockStart += blockSize) {
        const int64_t remaining = totalFrames - blockStart;
        // For 1000 frames in blocks of 256, blocks start at 0, 256, 512 and 768, and the last one
        // holds 232 frames.
        const int32_t frames = remaining < blockSize ? int32_t(remaining) : blockSize;

        // Set-up: the block's events, then the output buffers.
        int32_t eventCount = 0;
        while (nextEvent < events.size() && events[nextEvent].frame < blockStart + frames) {
            const ScheduledMidiEvent& scheduled = events[nextEvent++];
            AxoMidiEvent& midi = midiEvents[size_t(eventCount)];
            std::memset(&midi, 0, sizeof(midi));
            midi.type = kAxoEventMidi;
            midi.byteSize = sizeof(AxoMidiEvent);
            // An event at frame 300 in the block starting at 256 gets offset 44; an event
            // scheduled before the block start gets 0.
            midi.deltaFrames = scheduled.frame > blockStart ? int32_t(scheduled.frame - blockStart) : 0;
            std::memcpy(midi.midiData, scheduled.bytes, sizeof(scheduled.bytes));
            eventSlots[eventCount] = reinterpret_cast<AxoEvent*>(&midi);
            ++eventCount;
        }
        if (eventCount > 0) {
            eventList->count = eventCount;
            instrument.sendEvents(eventList);
        }
        // The whole buffer is filled before every block, not just this block's frames, so nothing
        // left from the previous block can pass for a written sample.
        if (garbageFill) {
            const float garbage = garbageSample();
            for (float& sample : outputStorage)
                sample = garbage;
        }

        instrument.process(inputs.data(), outputs.data(), frames);

        // Bookkeeping: catch unwritten samples, hand the block on.
        if (garbageFill) {
            for (int32_t channel = 0; channel < outputCount; ++channel) {
                for (int32_t frame = 0; frame < frames; ++frame) {
                    const float sample = outputs[channel][frame];
                    // Only NaNs need a closer look, and the fill pattern is one of them.
                    if (!std::isnan(sample))
                        continue;
                    // The fill's own pattern was left there; any other NaN the instrument wrote.
                    const std::string output = "output " + std::to_string(channel + 1);
                    const std::string at = " at frame " + std::to_string(blockStart + frame);
                    error = isGarbageSample(sample) ? "the instrument left " + output + " unwritten" + at
                                                    : "the instrument wrote a NaN (not a number) to " + output + at;
                    return false;
                }
            }
        }
        if (!sink.consume(outputs.data(), outputCount, frames, error))
            return false;
        // Progress is reported only after the sink has taken the block, so framesDone counts
        // frames that were handed on.
        if (progress != nullptr)
            progress->advanced(blockStart + frames, totalFrames);
    }
    return true;
}
