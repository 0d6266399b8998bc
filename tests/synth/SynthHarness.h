// A small host for the synthesizer engine in tests and benchmarks: owns the
// effect, eight output buffers and an event list, and renders blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CleanProgram.h"
#include "plugin-interface/AxoEffectRecord.h"
#include "synth/Oxan.h"
#include "synth/OxanVoices.h"

namespace SynthTest {

// Answers the interface version, records the automation it is told and the
// editor's host calls, and answers "sizeWindow" when a test says so.
intptr_t hostCallback(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value, void* pointer,
                      float option);

struct Automation
{
    int32_t index;
    float value;
};
// Automation calls the callback has received (cleared by each Harness).
std::vector<Automation>& recordedAutomation();

// Automation (0), idle requests (3), window resizing (15: index width, value
// height) and edit gestures (43, 44), in the order received (cleared by each Harness).
struct HostEvent
{
    int32_t code;
    int32_t index;
    intptr_t value;
    float option;
};
std::vector<HostEvent>& recordedHostEvents();
// Whether the callback answers "sizeWindow" (false for each new Harness);
// a resize request then answers 1.
bool& hostSupportsSizeWindow();

AxoMidiEvent midi(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2);

class Harness
{
public:
    static constexpr int32_t kOutputs = 8;

    explicit Harness(int32_t blockSize = 512, float sampleRate = 44100.0f, bool withCallback = true);

    Quillmark::Oxan& synth() { return *effect; }
    // The engine's bank once it has taken every waiting change, as it does
    // at the start of the next block.
    Quillmark::OxanVoices* engine()
    {
        effect->receiveEvents(nullptr);
        return effect->getPatchBank();
    }
    AxoEffectRecord* record() { return effect->getHostRecord(); }
    intptr_t request(int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                     float option = 0.0f);

    // Events for the next block (delta frames inside it).
    void noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t delta = 0);
    void noteOff(int32_t channel, int32_t key, int32_t delta = 0);
    void controller(int32_t channel, int32_t number, int32_t value, int32_t delta = 0);
    void programChange(int32_t channel, int32_t program, int32_t delta = 0);
    void pitchBend(int32_t channel, int32_t value14, int32_t delta = 0);
    void send(const AxoMidiEvent& event);
    // Delivers the pending events through request 25.
    void flushEvents();
    // The same in two steps: the list is built first (this allocates), delivered later.
    void prepareEvents();
    void deliverPreparedEvents();

    // Renders frames samples (events first); outputs are pre-filled with garbage.
    void process(int32_t frames);
    // The same, while another thread runs `work` once the call has begun;
    // answers whether the work ended before the call did.
    bool processWhile(int32_t frames, const std::function<void()>& work);
    // Renders and appends channel `output` of each block to a signal.
    std::vector<float> renderOutput(int32_t output, int32_t totalFrames);
    const std::vector<float>& output(int32_t index) const { return outputs[index]; }
    float** outputPointers() { return pointers; }

    // The whole state block, copied.
    std::vector<uint8_t> saveState(bool oneProgram = false);
    intptr_t loadState(const std::vector<uint8_t>& block, bool oneProgram = false);

private:
    std::unique_ptr<Quillmark::Oxan> effect;
    std::vector<AxoMidiEvent> pending;
    std::vector<AxoMidiEvent> prepared;
    std::vector<uint8_t> preparedList;
    std::vector<float> outputs[kOutputs];
    float* pointers[kOutputs];
    int32_t blockSize;
};

// Eight output buffers inside one aligned allocation, optionally one float
// past a 16-byte boundary.
class AlignedOutputs
{
public:
    AlignedOutputs(int32_t frames, bool misaligned) : storage(new float[8 * stride(frames) + 4]())
    {
        float* base = storage.get();
        while ((reinterpret_cast<uintptr_t>(base) & 15u) != 0)
            ++base;
        for (int32_t o = 0; o < 8; ++o)
            pointers[o] = base + o * stride(frames) + (misaligned ? 1 : 0);
    }
    float** get() { return pointers; }

private:
    // A multiple of four floats, so that every buffer starts on a 16-byte boundary.
    static int32_t stride(int32_t frames) { return (frames + 8 + 3) & ~3; }

    std::unique_ptr<float[]> storage;
    float* pointers[8];
};

// The clean program (CleanProgram.h) on a channel, through the host's parameters.
void useCleanProgram(Harness& host, int32_t channel = 0);

// A held note (key 48, velocity 100) on channel 0 through the state-variable
// filter with VcfMod: oscillator 3 (free-running) and noise are the only
// modulation, no OscMod, filter envelope or velocity share, the amplifier at
// full sustain; the mod wheel at a controller value. Events for the next block.
struct FilterModPoint
{
    float reson, cutoff;
    float modMix;  // 0: oscillator 3 alone, 1: noise alone
    float wave3, range3, freq3;
    bool noiseColoured;
};
void startFilterModNote(Harness& host, const FilterModPoint& point, int32_t wheel);

// The factory bank as the loader reads it from a built bundle folder (empty
// when it cannot be read).
std::vector<uint8_t> readFactoryBank(const std::string& bundleFolder);

// Fundamental frequency from upward zero crossings (linear interpolation).
double measureFrequency(const std::vector<float>& signal, double sampleRate, size_t skip);

}  // namespace SynthTest
