// A host's session with one instance of a built bundle, played through its
// record one step at a time (event lists, blocks, parameters, suspend and
// resume), and how loud a key sounds in what came out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "LoadedBundle.h"
#include "ThreadDriver.h"
#include "tests/synth/CleanProgram.h"

// The last `frames` samples of a signal (all of it when shorter).
inline std::vector<float> lastOf(const std::vector<float>& signal, size_t frames)
{
    return std::vector<float>(signal.end() - static_cast<std::ptrdiff_t>(std::min(frames, signal.size())),
                              signal.end());
}

class Session
{
public:
    static constexpr int32_t kFrames = AudioThreadDriver::kFrames;
    static constexpr double kRate = 44100.0;

    Session(AxoPluginMainFunction entry, int32_t outputs) : Session(entry(bundleTestHost), outputs) {}
    // An instance the test created itself, through its record.
    Session(AxoEffectRecord* created, int32_t outputs)
        : record(openInstance(created, kFrames)),
          buffers(static_cast<size_t>(outputs), std::vector<float>(kFrames))
    {
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
    }
    ~Session()
    {
        if (record != nullptr)
            closeInstance(record);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One event list (request 25); answers the instrument's answer.
    intptr_t send(std::initializer_list<AxoMidiEvent> events) { return send(std::vector<AxoMidiEvent>(events)); }
    intptr_t send(std::vector<AxoMidiEvent> events)
    {
        std::vector<uint8_t> memory(sizeof(AxoEventList) + events.size() * sizeof(AxoEvent*));
        AxoEventList* const list = reinterpret_cast<AxoEventList*>(memory.data());
        list->count = static_cast<int32_t>(events.size());
        for (size_t i = 0; i < events.size(); ++i)
            list->events[i] = reinterpret_cast<AxoEvent*>(&events[i]);
        return record->requestEntry(record, kAxoRequestProcessEvents, 0, 0, list, 0.0f);
    }
    // `blocks` blocks with no events between them: every output added up, one after another.
    std::vector<float> play(int32_t blocks)
    {
        std::vector<float> heard;
        heard.reserve(static_cast<size_t>(blocks) * kFrames);
        for (int32_t b = 0; b < blocks; ++b) {
            record->processEntry(record, nullptr, pointers.data(), kFrames);
            for (int32_t i = 0; i < kFrames; ++i) {
                float sum = 0.0f;
                for (const auto& buffer : buffers)
                    sum += buffer[size_t(i)];
                heard.push_back(sum);
            }
        }
        return heard;
    }
    void suspend() { request(record, kAxoRequestSetActive, 0); }
    void resume() { request(record, kAxoRequestSetActive, 1); }
    void setParameter(int32_t index, float value) { record->setParameterEntry(record, index, value); }
    float getParameter(int32_t index) { return record->getParameterEntry(record, index); }
    // The state block (request 23), copied; empty when there is none.
    std::vector<uint8_t> saveState(bool oneProgram)
    {
        void* data = nullptr;
        const intptr_t size = record->requestEntry(record, kAxoRequestGetStateData, oneProgram ? 1 : 0, 0, &data, 0.0f);
        if (size <= 0 || data == nullptr)
            return {};
        return std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    intptr_t loadState(std::vector<uint8_t> block, bool oneProgram)
    {
        return record->requestEntry(record, kAxoRequestSetStateData, oneProgram ? 1 : 0,
                                    static_cast<intptr_t>(block.size()), block.data(), 0.0f);
    }

    AxoEffectRecord* record;

private:
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
};

inline AxoMidiEvent noteOn(int32_t channel, int32_t key, int32_t delta = 0)
{
    return AudioThreadDriver::midi(delta, 0x90 | channel, key, 100);
}

inline AxoMidiEvent noteOff(int32_t channel, int32_t key, int32_t delta = 0)
{
    return AudioThreadDriver::midi(delta, 0x80 | channel, key, 0);
}

inline AxoMidiEvent controller(int32_t channel, int32_t number, int32_t value, int32_t delta = 0)
{
    return AudioThreadDriver::midi(delta, 0xB0 | channel, number, value);
}

// Where each instrument plays a key: Corvina on its clean program; RQ-7 on
// its first program, whose Damper of 0.1 raises the pitch a little, with a
// string of a whole number of samples that a wave crosses twice (both rails)
// in a period.
inline double corvinaKeyHz(int32_t key)
{
    return SynthTest::cleanProgramKeyHz(key);
}

inline double bassKeyHz(int32_t key)
{
    while (key > 59)
        key -= 12;
    const double hz = SynthTest::octavesToHz((key + 12) / 12.0 + (0.9 - 0.5) / 12.0 * 2.0 / 3.0);
    return Session::kRate / (2.0 * (std::floor(Session::kRate / hz) + 1.0));
}

// How loud an instrument sounds a key over the last 8192 samples heard.
inline double keyLevel(const std::vector<float>& heard, double (*keyHz)(int32_t), int32_t key)
{
    return SynthTest::levelAt(lastOf(heard, 8192), keyHz(key), Session::kRate);
}

// Corvina's clean program on a channel, mono (controller 126) or not, taken
// with one block.
inline void useCleanProgram(Session& corvina, int32_t channel, bool mono)
{
    SynthTest::setCleanProgram(channel, [&corvina](int32_t index, float value) { corvina.setParameter(index, value); });
    corvina.send({controller(channel, 126, mono ? 127 : 0)});
    corvina.play(1);
}
