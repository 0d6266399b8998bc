// The audio thread of a host, for the thread tests: event lists and blocks
// through the effect record one at a time, until told to stop, or in turns on
// two threads, checking every sample.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

    // One block as a host plays it: its event list, then the process call.
    class Block
    {
    public:
        explicit Block(int32_t outputCount)
            : buffers(static_cast<size_t>(outputCount), std::vector<float>(kFrames)),
              listMemory(sizeof(AxoEventList) + kMaxEvents * sizeof(AxoEvent*))
        {
            for (auto& buffer : buffers)
                outputs.push_back(buffer.data());
        }

        // Answers whether every sample came out finite.
        bool play(AxoEffectRecord* record, const std::function<int32_t(int32_t, AxoMidiEvent*)>& eventsFor,
                  int32_t block)
        {
            AxoEventList* const list = reinterpret_cast<AxoEventList*>(listMemory.data());
            list->count = eventsFor(block, events);
            for (int32_t i = 0; i < list->count; ++i)
                list->events[i] = reinterpret_cast<AxoEvent*>(&events[i]);
            record->requestEntry(record, kAxoRequestProcessEvents, 0, 0, list, 0.0f);
            record->processEntry(record, nullptr, outputs.data(), kFrames);
            for (const auto& buffer : buffers)
                for (float sample : buffer)
                    if (!std::isfinite(sample))
                        return false;
            return true;
        }

        // The loudest sample of the last block on any output.
        float peak() const
        {
            float loudest = 0.0f;
            for (const auto& buffer : buffers)
                for (float sample : buffer)
                    loudest = std::max(loudest, std::fabs(sample));
            return loudest;
        }

    private:
        std::vector<std::vector<float>> buffers;
        std::vector<float*> outputs;
        AxoMidiEvent events[kMaxEvents];
        std::vector<uint8_t> listMemory;
    };

    // Plays until stop is set and at least minimumBlocks were rendered.
    void run(int32_t minimumBlocks)
    {
        Block player(outputCount);
        for (int32_t block = 0; !stop.load() || block < minimumBlocks; ++block) {
            if (!player.play(record, eventsFor, block))
                allFinite.store(false);
            blocks.store(block + 1);
        }
    }

    // One block: its events, then the samples. Any thread may render, one at a time.
    void render(int32_t block)
    {
        if (!shared)
            shared = std::make_unique<Block>(outputCount);
        if (!shared->play(record, eventsFor, block))
            allFinite.store(false);
        blocks.store(block + 1);
    }

    // Two threads of a host's pool that take turns (never at once), each
    // playing every second block, handing over, then calling `whileIdle`
    // (block) while the other one plays. Answers allFinite.
    bool runInTurns(int32_t blockCount, const std::function<void(int32_t block)>& whileIdle)
    {
        std::mutex lock;
        std::condition_variable handedOver;
        int32_t due = 0;
        const auto worker = [&](int32_t first) {
            Block player(outputCount);
            for (int32_t block = first; block < blockCount; block += 2) {
                {
                    std::unique_lock<std::mutex> hold(lock);
                    handedOver.wait(hold, [&] { return due == block; });
                }
                if (!player.play(record, eventsFor, block))
                    allFinite.store(false);
                {
                    const std::lock_guard<std::mutex> hold(lock);
                    due = block + 1;
                    blocks.store(due);
                }
                handedOver.notify_all();
                whileIdle(block);
            }
        };
        std::thread even(worker, 0);
        std::thread odd(worker, 1);
        even.join();
        odd.join();
        return allFinite.load();
    }

private:
    std::unique_ptr<Block> shared;
};
