// Shared by the voice manager tests of both builds: a minimal effect and a
// voice that records what the manager asks of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin-interface/AudioEffect.h"
#include "synth/voicer/Voice.h"
#include "synth/voicer/Voicer.h"

#ifndef AXO_VOICER_GLOBAL
using namespace Quillmark;
#endif

class TestEffect : public AudioEffect
{
public:
    explicit TestEffect(int32_t outputs = 2) : AudioEffect(nullptr, 1, 0) { setOutputCount(outputs); }
    void processBlock(float**, float**, int32_t) override {}
};

struct VoiceCall
{
    enum Kind
    {
        kNoteOn,
        kNoteOff,
        kRender,
        kFastRelease,
        kFreed,
    };
    Kind kind;
    int32_t voice;
    int32_t frames;  // render only
    int32_t offset;  // render only
};

// Adds 1.0 to the first output per sample while held and 2.0 once released,
// so a rendered buffer shows where each start and release landed.
class RecordingVoice : public Voice
{
public:
    RecordingVoice(AudioEffect* effect, std::vector<VoiceCall>* sharedLog) : Voice(effect, 0), log(sharedLog) {}

    void render(float**, float** outputs, int32_t frames, int32_t offset) override
    {
        record(VoiceCall::kRender, frames, offset);
        const float mark = released ? 2.0f : 1.0f;
        for (int32_t i = 0; i < frames; ++i)
            outputs[0][i] += mark;
    }
    void noteOn(int32_t noteKey) override
    {
        record(VoiceCall::kNoteOn);
        Voice::noteOn(noteKey);
        if (endAtNoteOn)
            state = kVoiceEnded;
    }
    bool noteOff(double) override
    {
        record(VoiceCall::kNoteOff);
        return keepsSoundingAfterNoteOff;
    }
    bool fastRelease() override
    {
        record(VoiceCall::kFastRelease);
        return fadesWhenStolen;
    }
    void onFreed() override { record(VoiceCall::kFreed); }

    bool keepsSoundingAfterNoteOff = true;
    bool fadesWhenStolen = true;
    bool endAtNoteOn = false;

private:
    void record(VoiceCall::Kind kind, int32_t frames = 0, int32_t offset = 0)
    {
        if (log != nullptr)
            log->push_back(VoiceCall{kind, index, frames, offset});
    }
    std::vector<VoiceCall>* log;
};

// A manager with a pool of recording voices; the curve setters are reachable
// in both builds.
class TestVoicer : public Voicer
{
public:
    TestVoicer(AudioEffect* effect, int32_t voices, std::vector<VoiceCall>* log) : Voicer(effect, 0)
    {
        for (int32_t i = 0; i < voices; ++i) {
            RecordingVoice* const voice = new RecordingVoice(effect, log);
            recording.push_back(voice);
            addVoice(voice);
        }
    }
    using Voicer::setVelocityCurve;
    using Voicer::setVolumeCurve;

    RecordingVoice* voice(int32_t index) { return recording[static_cast<size_t>(index)]; }
    void feed(std::initializer_list<int32_t> bytes, int32_t deltaFrames = 0)
    {
        for (const int32_t byte : bytes)
            parseMidiByte(static_cast<uint8_t>(byte), byte >= 0x80 ? deltaFrames : 0);
    }
    int32_t playingCount() const
    {
        int32_t count = 0;
        for (const Voice* v = activeHead; v != nullptr; v = v->next)
            count += v->state == kVoicePlaying ? 1 : 0;
        return count;
    }

    std::vector<RecordingVoice*> recording;  // owned by the manager
};
