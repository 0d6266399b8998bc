// A plain program whose output is close to a sine at oscillator 1's pitch,
// one octave below the key, set parameter by parameter, and how loud it
// plays a key; usable by a test that drives the built bundle through its
// record as well as by the harness.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "synth/OxanProgram.h"

namespace SynthTest {

// set(host index, value) for each parameter of the channel's program.
template <typename Set>
void setCleanProgram(int32_t channel, Set&& set)
{
    using namespace Quillmark;
    const struct
    {
        int32_t parameter;
        float value;
    } settings[] = {
        {kO1Wave, 0.0f}, {kO2Vol, 0.0f},   {kO3Vol, 0.0f},
        {kNoiseVol, 0.0f}, {kCutoff, 0.6f}, {kReson, 0.0f},
        {kAmount, 0.0f}, {kVcaSustn, 1.0f}, {kVcaAttck, 0.0f},
        {kTune, 0.5f},   {kO1Range, 0.4f},  {kGlide, 0.0f},
        {kBendRnge, 1.0f / 6.0f}, {kMono, 0.0f}, {kLadder, 0.0f},
    };
    for (const auto& setting : settings)
        set(kParametersPerChannel * channel + setting.parameter, setting.value);
}

// A pitch in octaves above MIDI key 0's frequency, in Hz.
inline double octavesToHz(double octaves)
{
    return std::exp2(octaves) * 8.1757982601;
}

// The frequency at which the clean program plays a key.
inline double cleanProgramKeyHz(int32_t key)
{
    return octavesToHz(key / 12.0 - 1.0);
}

// The amplitude of the sinusoid at a frequency (a Hann-windowed single-bin
// transform): a key's level in a signal where other keys sound too.
inline double levelAt(const std::vector<float>& signal, double frequency, double sampleRate)
{
    constexpr double kPi = 3.14159265358979323846;
    const size_t length = signal.size();
    if (length < 2)
        return 0.0;
    const double step = 2.0 * kPi * frequency / sampleRate;
    double real = 0.0;
    double imaginary = 0.0;
    double windowSum = 0.0;
    for (size_t n = 0; n < length; ++n) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(n) / static_cast<double>(length - 1));
        real += window * signal[n] * std::cos(step * static_cast<double>(n));
        imaginary -= window * signal[n] * std::sin(step * static_cast<double>(n));
        windowSum += window;
    }
    return 2.0 * std::hypot(real, imaginary) / windowSum;
}

}  // namespace SynthTest
