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
