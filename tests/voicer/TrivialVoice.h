// The cheapest voice that still exercises the manager: adds a constant to
// its output pair, ends right after its release begins, cannot fade.
#pragma once

#include "synth/voicer/Voice.h"

#ifndef AXO_VOICER_GLOBAL
using namespace Quillmark;
#endif

class TrivialVoice : public Voice
{
public:
    explicit TrivialVoice(AudioEffect* effect) : Voice(effect, 0) { setGainFlags(true, true, false); }

    void render(float**, float** outputs, int32_t frames, int32_t) override
    {
        float* const left = outputs[0];
        float* const right = outputs[1];
        const float leftLevel = static_cast<float>(leftGain);
        const float rightLevel = static_cast<float>(rightGain);
        for (int32_t i = 0; i < frames; ++i) {
            left[i] += leftLevel;
            right[i] += rightLevel;
        }
        if (released)
            state = kVoiceEnded;
    }
    bool noteOff(double) override { return true; }
};

#include "synth/voicer/Voicer.h"

// A manager whose whole pool is trivial voices.
class TrivialVoicer : public Voicer
{
public:
    TrivialVoicer(AudioEffect* effect, int32_t voices) : Voicer(effect, 0)
    {
        for (int32_t i = 0; i < voices; ++i)
            addVoice(new TrivialVoice(effect));
    }
};

#include <vector>

#include "plugin-interface/AxoEffectRecord.h"

// One event list of 128 note-ons (one per key, channels in turn, every
// onSpacing samples) followed by their 128 note-offs from offStart on.
struct DenseNoteBlock
{
    static constexpr int32_t kNotes = 128;

    DenseNoteBlock(int32_t onSpacing, int32_t offStart) : events(2 * kNotes)
    {
        for (int32_t i = 0; i < kNotes; ++i) {
            AxoMidiEvent& on = events[static_cast<size_t>(i)];
            on.type = kAxoEventMidi;
            on.byteSize = sizeof(AxoMidiEvent);
            on.deltaFrames = i * onSpacing;
            on.midiData[0] = static_cast<uint8_t>(0x90 | (i & 15));
            on.midiData[1] = static_cast<uint8_t>(i);
            on.midiData[2] = 100;
            AxoMidiEvent& off = events[static_cast<size_t>(kNotes + i)];
            off = on;
            off.deltaFrames = offStart + i;
            off.midiData[0] = static_cast<uint8_t>(0x80 | (i & 15));
            off.midiData[2] = 64;
        }
        list.count = 2 * kNotes;
        for (int32_t i = 0; i < 2 * kNotes; ++i)
            list.events[i] = reinterpret_cast<AxoEvent*>(&events[static_cast<size_t>(i)]);
    }
    AxoEventList* eventList() { return list.list(); }

    std::vector<AxoMidiEvent> events;
    AxoFixedEventList<2 * kNotes> list;
};
