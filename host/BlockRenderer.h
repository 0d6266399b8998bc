// Offline rendering: hands the instrument blocks of at most the announced
// block size, delivers each MIDI event before the block it falls in with its
// exact offset inside that block, and passes every rendered block on.
// Deterministic for a given instrument, event list, rate and block size.
#pragma once

#include "host/HostedInstrument.h"
#include "host/MidiSequence.h"

#include <cstdint>
#include <string>
#include <vector>

// Receives each rendered block: one buffer per instrument output.
class RenderSink
{
public:
    virtual ~RenderSink() = default;
    // False stops the render (with a reason in `error`).
    virtual bool consume(const float* const* outputs, int32_t outputCount, int32_t frames, std::string& error) = 0;
};

class RenderProgress
{
public:
    virtual ~RenderProgress() = default;
    virtual void advanced(int64_t framesDone, int64_t framesTotal) = 0;
};

class BlockRenderer
{
public:
    // Blocks are never longer than the block size announced to the instrument.
    explicit BlockRenderer(HostedInstrument& instrument);

    // Test mode: fill every output buffer with a NaN pattern before each block
    // and fail when any of it survives, so an instrument that skips samples is
    // caught, or when the instrument wrote a NaN of its own.
    void setGarbageFill(bool enabled) { garbageFill = enabled; }

    // Renders `totalFrames` frames. Events at or beyond the end are dropped.
    bool render(const std::vector<ScheduledMidiEvent>& events, int64_t totalFrames, RenderSink& sink,
                RenderProgress* progress, std::string& error);

    // The largest number of events that fall into one block.
    static int32_t mostEventsPerBlock(const std::vector<ScheduledMidiEvent>& events, int32_t blockSize,
                                      int64_t totalFrames);

private:
    HostedInstrument& instrument;
    const int32_t blockSize;
    bool garbageFill = false;
};

// The pattern the garbage fill writes (a quiet NaN with a recognisable payload).
float garbageSample();
