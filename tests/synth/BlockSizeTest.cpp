// The same phrase rendered at different block sizes: events, controllers and
// controller-mapped parameter changes fall inside blocks, at offsets that no
// block size shares, and the output must not depend on where blocks begin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "SynthHarness.h"

namespace {

using SynthTest::Harness;

constexpr float kRate = 44100.0f;
constexpr int32_t kWindow = 4410;  // 100 ms
constexpr double kSilentDb = -90.0;

struct TimedEvent
{
    int64_t frame;
    uint8_t status, data1, data2;
};

// Four channels, four programs: chords, a bass line with glide, a lead with
// pitch bend and mod wheel, and controller sweeps (volume, pan, oscillator
// level through the controller map) at odd frames.
std::vector<TimedEvent> multiChannelPhrase(bool modulated, int64_t& totalFrames)
{
    std::vector<TimedEvent> events;
    const uint8_t programs[4] = {0, 5, 17, 40};
    for (uint8_t channel = 0; channel < 4; ++channel)
        events.push_back({0, uint8_t(0xC0 | channel), programs[channel], 0});
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const int64_t beat = 11025 + 7;  // a quarter at 240 bpm, off every block grid
    for (int step = 0; step < 20; ++step) {
        const int64_t at = step * beat + 13;
        const uint8_t chordRoot = uint8_t(48 + (step / 4) % 4 * 2);
        if (step % 4 == 0) {
            for (const uint8_t interval : {0, 4, 7}) {
                events.push_back({at, 0x90, uint8_t(chordRoot + interval), 90});
                events.push_back({at + 4 * beat - 101, 0x80, uint8_t(chordRoot + interval), 0});
            }
        }
        const uint8_t bassKey = uint8_t(36 + next(12));
        events.push_back({at + 3, 0x91, bassKey, uint8_t(70 + next(50))});
        events.push_back({at + beat / 2 + 29, 0x81, bassKey, 0});
        const uint8_t leadKey = uint8_t(60 + next(24));
        events.push_back({at + 571, 0x92, leadKey, 100});
        events.push_back({at + beat - 333, 0x82, leadKey, 0});
        // Controllers inside blocks.
        const int16_t bend = int16_t(8192 + int(next(4000)) - 2000);
        events.push_back({at + 2111, 0xE2, uint8_t(bend & 0x7F), uint8_t(bend >> 7)});
        if (modulated)
            events.push_back({at + 3333, 0xB2, 1, uint8_t(next(128))});
        events.push_back({at + 1237, 0xB0, 7, uint8_t(60 + next(68))});
        events.push_back({at + 4999, 0xB1, 10, uint8_t(next(128))});
        events.push_back({at + 6007, 0xB3, 20, uint8_t(next(128))});
        if (modulated && step % 8 == 5)
            events.push_back({at + 777, 0xB1, 5, uint8_t(next(100))});
        if (step % 2 == 1) {
            const uint8_t key = uint8_t(72 + next(12));
            events.push_back({at + 97, 0x93, key, 80});
            events.push_back({at + 97 + 2 * beat, 0x83, key, 0});
        }
    }
    // Sustain pedal down and up inside blocks on the chord channel.
    events.push_back({8 * beat + 1901, 0xB0, 64, 127});
    events.push_back({10 * beat + 4321, 0xB0, 64, 0});
    // A program change inside a block, while the old program's notes ring.
    events.push_back({12 * beat + 2999, 0xC3, 23, 0});
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    totalFrames = 22 * beat;
    return events;
}

// The first four channels on their own programs, notes of one to four
// sixteenths at 120 bpm (a sixteenth is 5512.5 frames): voices end inside
// blocks and the next notes take them again.
std::vector<TimedEvent> reusedVoicesPhrase(int64_t& totalFrames)
{
    std::vector<TimedEvent> events;
    uint32_t seed = 777;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const auto sixteenth = [](int64_t n) { return n * 11025 / 2; };
    for (uint8_t channel = 0; channel < 4; ++channel) {
        for (int64_t step = 0; step < 48;) {
            const int64_t length = 1 + int64_t(next(4));
            const uint8_t key = uint8_t(36 + 12 * channel + next(12));
            events.push_back({sixteenth(step), uint8_t(0x90 | channel), key, uint8_t(60 + next(60))});
            events.push_back({sixteenth(step + length), uint8_t(0x80 | channel), key, 0});
            step += length + int64_t(next(2));
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    totalFrames = sixteenth(56);
    return events;
}

struct Setting
{
    int32_t channel;
    Quillmark::OxanParameter parameter;
    float value;
};

// All eight outputs, one vector each.
std::vector<std::vector<float>> render(const std::vector<TimedEvent>& events, int64_t totalFrames, int32_t blockSize,
                                       const std::vector<Setting>& settings = {})
{
    Harness harness(blockSize, kRate);
    for (const Setting& setting : settings)
        harness.synth().setParameter(setting.channel * Quillmark::kParametersPerChannel + setting.parameter,
                                     setting.value);
    std::vector<std::vector<float>> signal(Harness::kOutputs);
    size_t nextEvent = 0;
    for (int64_t start = 0; start < totalFrames; start += blockSize) {
        const int32_t frames = int32_t(std::min<int64_t>(blockSize, totalFrames - start));
        while (nextEvent < events.size() && events[nextEvent].frame < start + frames) {
            const TimedEvent& e = events[nextEvent++];
            harness.send(SynthTest::midi(int32_t(e.frame - start), e.status, e.data1, e.data2));
        }
        harness.process(frames);
        for (int32_t o = 0; o < Harness::kOutputs; ++o)
            signal[size_t(o)].insert(signal[size_t(o)].end(), harness.output(o).begin(),
                                     harness.output(o).begin() + frames);
    }
    return signal;
}

double windowDb(const std::vector<float>& samples, size_t begin)
{
    double sum = 0.0;
    const size_t end = std::min(samples.size(), begin + kWindow);
    for (size_t i = begin; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / double(end - begin));
    return rms > 0.0 ? std::max(20.0 * std::log10(rms), kSilentDb) : kSilentDb;
}

struct Agreement
{
    double largestDb = 0.0;  // over every sounding 100-ms window of every output
    int windowsOverHalfDb = 0;
    int windows = 0;
    float largestSampleDifference = 0.0f;
};

Agreement compare(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    Agreement agreement;
    for (size_t o = 0; o < a.size(); ++o) {
        for (size_t begin = 0; begin < a[o].size(); begin += kWindow) {
            const double levelA = windowDb(a[o], begin);
            const double levelB = windowDb(b[o], begin);
            if (levelA <= kSilentDb && levelB <= kSilentDb)
                continue;
            ++agreement.windows;
            const double difference = std::fabs(levelA - levelB);
            agreement.largestDb = std::max(agreement.largestDb, difference);
            agreement.windowsOverHalfDb += difference > 0.5 ? 1 : 0;
        }
        for (size_t i = 0; i < a[o].size(); ++i)
            agreement.largestSampleDifference = std::max(agreement.largestSampleDifference, std::fabs(a[o][i] - b[o][i]));
    }
    return agreement;
}

constexpr int32_t kBlockSizes[] = {64, 512, 4096};

// Notes, controllers (volume, pan, sustain, pitch bend), a parameter through
// the controller map and program changes, all inside blocks: the same sound
// whatever the block size, to the sample.
TEST(SynthBlockSize, APhraseSoundsTheSameAtEveryBlockSize)
{
    int64_t totalFrames = 0;
    const std::vector<TimedEvent> events = multiChannelPhrase(false, totalFrames);
    const std::vector<std::vector<float>> reference = render(events, totalFrames, 32);
    for (const int32_t blockSize : kBlockSizes) {
        const Agreement agreement = compare(reference, render(events, totalFrames, blockSize));
        EXPECT_GT(agreement.windows, 100);
        EXPECT_LE(agreement.largestDb, 0.5) << "block " << blockSize;
        EXPECT_EQ(agreement.largestSampleDifference, 0.0f) << "block " << blockSize;
    }
}

// Voices end inside blocks and are taken again: which voice a note takes
// and the start phases it draws must not follow the blocks. Noise keeps the
// voices reading their noise source; one channel decays to nothing.
TEST(SynthBlockSize, NotesTakingVoicesThatEndedInsideBlocksSoundTheSame)
{
    using namespace Quillmark;
    const std::vector<Setting> settings = {
        {0, kNoiseVol, 0.3f}, {1, kNoiseVol, 0.1f}, {1, kRelease, 1.0f}, {2, kVcaSustn, 0.0f},
        {2, kVcaDecay, 0.35f}, {2, kNoiseVol, 0.2f}, {3, kO2Freq, 0.56f}, {3, kRelease, 1.0f},
    };
    int64_t totalFrames = 0;
    const std::vector<TimedEvent> events = reusedVoicesPhrase(totalFrames);
    const std::vector<std::vector<float>> reference = render(events, totalFrames, 32, settings);
    for (const int32_t blockSize : kBlockSizes) {
        const Agreement agreement = compare(reference, render(events, totalFrames, blockSize, settings));
        EXPECT_GT(agreement.windows, 100);
        EXPECT_LE(agreement.largestDb, 0.01) << "block " << blockSize;
    }
}

// The modulation signal restarts at every block and glide steps once per
// block, as the voice is built to do: with the mod wheel and glide at work
// the blocks are heard, within a bound of 3 dB.
TEST(SynthBlockSize, ModulationAndGlideFollowTheBlocksWithinABound)
{
    int64_t totalFrames = 0;
    const std::vector<TimedEvent> events = multiChannelPhrase(true, totalFrames);
    const std::vector<std::vector<float>> reference = render(events, totalFrames, 32);
    for (const int32_t blockSize : kBlockSizes) {
        const Agreement agreement = compare(reference, render(events, totalFrames, blockSize));
        std::printf("block %d: %d of %d windows over 0.5 dB, largest %.2f dB\n", blockSize,
                    agreement.windowsOverHalfDb, agreement.windows, agreement.largestDb);
        EXPECT_LE(agreement.largestDb, 3.0) << "block " << blockSize;
    }
}

}  // namespace
