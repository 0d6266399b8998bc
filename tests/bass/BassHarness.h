// Drives RQ-7 the way a host does: through AXOPluginMain and the effect
// record, with MIDI events placed at exact sample times.
#pragma once

#include "bass/RiDovada.h"
#include "bass/RiDovadaVoice.h"
#include "plugin-interface/AxoEffectRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The harness drives the plugin only through the effect record that AXOPluginMain returns; the
// host callback answers the host-version query with kAxoInterfaceVersion and every other code with
// 0. render walks a timeline block by block. For each block it sends the events due in that block
// as one list, with offsets relative to the block start, then calls processEntry and copies the
// block into full-length buffers. activeVoiceCount and newestVoice walk the effect's voice manager
// after resetting its iterator. The destructor closes the plugin only when AXOPluginMain gave a
// record.
inline intptr_t bassTestHost(AxoEffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == kAxoHostVersion ? kAxoInterfaceVersion : 0;
}

// One three-byte MIDI message at an absolute sample time; render subtracts the block start to get
// the offset the plugin sees.
struct TimedMidi
{
    int64_t time;   // samples from the start of the rendering
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

inline TimedMidi noteOnAt(int64_t time, int key, int velocity = 127) { return {time, 0x90, uint8_t(key), uint8_t(velocity)}; }
inline TimedMidi noteOffAt(int64_t time, int key) { return {time, 0x80, uint8_t(key), 0}; }
inline TimedMidi controllerAt(int64_t time, int controller, int value) { return {time, 0xb0, uint8_t(controller), uint8_t(value)}; }

class BassHarness
{
public:
    struct Stereo
    {
        std::vector<float> left;
        std::vector<float> right;
    };

    BassHarness() : record(AXOPluginMain(bassTestHost)) {}
    ~BassHarness()
    {
        if (record)
            request(kAxoRequestClose);
    }
    // Copying is deleted so that two harnesses can never both send close to one record.
    BassHarness(const BassHarness&) = delete;
    BassHarness& operator=(const BassHarness&) = delete;

    // Assumes a non-null record whose effectObject is a RiDovada.
    RiDovada& effect() { return *static_cast<RiDovada*>(record->effectObject); }

    intptr_t request(int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr, float option = 0)
    {
        return record->requestEntry(record, code, index, value, pointer, option);
    }
    void setParameter(int32_t index, float value) { record->setParameterEntry(record, index, value); }
    float getParameter(int32_t index) { return record->getParameterEntry(record, index); }
    void setSampleRate(float rate) { request(kAxoRequestSetSampleRate, 0, 0, nullptr, rate); }

    // Sends these events with the given offsets as one list, before the next block.
    void sendEvents(const std::vector<TimedMidi>& events, int64_t blockStart)
    {
        if (events.empty())
            return;
        // The events and the list are freed when this returns, so the list is valid only during
        // the request below.
        std::vector<AxoMidiEvent> midi(events.size());
        // The list is a header followed by one event pointer per message, so its storage is the
        // header size plus count pointers.
        std::vector<uint8_t> listMemory(sizeof(AxoEventList) + events.size() * sizeof(AxoEvent*));
        AxoEventList* list = reinterpret_cast<AxoEventList*>(listMemory.data());
        list->count = static_cast<int32_t>(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            // Zeroing clears every field not set below.
            std::memset(&midi[i], 0, sizeof(AxoMidiEvent));
            midi[i].type = kAxoEventMidi;
            midi[i].byteSize = sizeof(AxoMidiEvent);
            // For example, an event at sample 777 in the block that starts at 512 gets offset 265.
            midi[i].deltaFrames = static_cast<int32_t>(events[i].time - blockStart);
            midi[i].midiData[0] = events[i].status;
            midi[i].midiData[1] = events[i].data1;
            midi[i].midiData[2] = events[i].data2;
            list->events[i] = reinterpret_cast<AxoEvent*>(&midi[i]);
        }
        request(kAxoRequestProcessEvents, 0, 0, list);
    }

    // Renders `frames` samples in blocks of `blockSize`, delivering each event
    // before the block that holds its time.
    Stereo render(const std::vector<TimedMidi>& timeline, int64_t frames, int32_t blockSize)
    {
        Stereo out;
        out.left.assign(static_cast<size_t>(frames), 0.0f);
        out.right.assign(static_cast<size_t>(frames), 0.0f);
        std::vector<float> left(static_cast<size_t>(blockSize));
        std::vector<float> right(static_cast<size_t>(blockSize));
        for (int64_t start = 0; start < frames; start += blockSize) {
            // The last block may be short: 227 frames with a block size of 512 give one block of
            // 227.
            const int32_t count = static_cast<int32_t>(std::min<int64_t>(blockSize, frames - start));
            std::vector<TimedMidi> due;
            // Times count from the start of this call, not from elapsed. Events keep their
            // timeline order, so an unsorted timeline reaches the plugin unsorted, and events at
            // or past frames are never sent.
            for (const TimedMidi& event : timeline) {
                if (event.time >= start && event.time < start + count)
                    due.push_back(event);
            }
            sendEvents(due, start);
            // A sentinel, so any sample the engine leaves unwritten shows up in the output.
            std::fill(left.begin(), left.end(), 12345.0f);   // the engine must clear it
            std::fill(right.begin(), right.end(), 12345.0f);
            float* outputs[2] = {left.data(), right.data()};
            // No input buffers are passed; only the two outputs are used.
            record->processEntry(record, nullptr, outputs, count);
            std::copy(left.begin(), left.begin() + count, out.left.begin() + start);
            std::copy(right.begin(), right.begin() + count, out.right.begin() + start);
        }
        // Running total of frames rendered across all calls.
        elapsed += frames;
        return out;
    }

    int activeVoiceCount()
    {
        Voicer* manager = effect().voiceManager();
        // The iterator state lives in the manager, so it is reset before each walk.
        manager->resetVoiceIterator();
        int count = 0;
        while (manager->nextActiveVoice())
            ++count;
        return count;
    }

    // The newest playing voice, or null.
    RiDovadaVoice* newestVoice()
    {
        Voicer* manager = effect().voiceManager();
        manager->resetVoiceIterator();
        // Returns the first voice the iterator yields, which the comment above takes as the
        // newest.
        return static_cast<RiDovadaVoice*>(manager->nextActiveVoice());
    }

    AxoEffectRecord* record;
    int64_t elapsed = 0;
};
