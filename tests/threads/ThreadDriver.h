// The audio thread of a host, for the thread tests: event lists and blocks
// through the effect record, one at a time or until told to stop, checking
// every sample.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "plugin-interface/AxoEffectRecord.h"

struct AudioThreadDriver
{
    static constexpr int32_t kFrames = 128;
    static constexpr int32_t kMaxEvents = 16;

    AxoEffectRecord* record;
    int32_t outputCount;
    // Fills the events of a block (at most kMaxEvents); answers how many.
    std::function<int32_t(int32_t block, AxoMidiEvent* events)> eventsFor;
    std::atomic<bool> stop{false};
    std::atomic<bool> allFinite{true};
    std::atomic<int32_t> blocks{0};

    static AxoMidiEvent midi(int32_t delta, int32_t status, int32_t data1, int32_t data2)
    {
        AxoMidiEvent event;
        std::memset(&event, 0, sizeof(event));
        event.type = kAxoEventMidi;
        event.byteSize = sizeof(event);
        event.deltaFrames = delta;
        event.midiData[0] = static_cast<uint8_t>(status);
        event.midiData[1] = static_cast<uint8_t>(data1 & 0x7F);
        event.midiData[2] = static_cast<uint8_t>(data2 & 0x7F);
        return event;
    }

    // Plays until stop is set and at least minimumBlocks were rendered.
    void run(int32_t minimumBlocks)
    {
        for (int32_t block = 0; !stop.load() || block < minimumBlocks; ++block)
            render(block);
    }

    // One block: its events, then the samples. Any thread may render, one at a time.
    void render(int32_t block)
    {
        if (buffers.empty()) {
            buffers.assign(static_cast<size_t>(outputCount), std::vector<float>(kFrames));
            for (auto& buffer : buffers)
                outputs.push_back(buffer.data());
            listMemory.resize(sizeof(AxoEventList) + kMaxEvents * sizeof(AxoEvent*));
        }
        AxoEventList* const list = reinterpret_cast<AxoEventList*>(listMemory.data());
        list->count = eventsFor(block, events);
        for (int32_t i = 0; i < list->count; ++i)
            list->events[i] = reinterpret_cast<AxoEvent*>(&events[i]);
        record->requestEntry(record, kAxoRequestProcessEvents, 0, 0, list, 0.0f);
        record->processEntry(record, nullptr, outputs.data(), kFrames);
        for (const auto& buffer : buffers)
            for (float sample : buffer)
                if (!std::isfinite(sample))
                    allFinite.store(false);
        blocks.store(block + 1);
    }

private:
    std::vector<std::vector<float>> buffers;
    std::vector<float*> outputs;
    AxoMidiEvent events[kMaxEvents];
    std::vector<uint8_t> listMemory;
};
