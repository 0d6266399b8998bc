// The output stays bounded and finite whatever a host throws at the
// instrument through its record: a seeded stream of notes, bends, mapped
// controllers, program changes, parameter values in and out of range, value
// texts and state blocks saved and loaded back; and a stored state that once
// ran away under a stream of mod-wheel messages; and the limit that keeps the
// state-variable filter from running away leaves alone what never would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "SynthHarness.h"
#include "host/MidiSequence.h"
#include "synth/OxanProgram.h"
#include "synth/OxanVoice.h"

using SynthTest::Harness;

namespace {

// In-range sounds are loud: a state-variable voice at full resonance has an
// output gain of 8 and an amplifier envelope of up to 2, and several such
// voices in step on one pair pass 100 in long streams like these. A
// filter that runs away passes this bound within a few blocks and goes on
// to infinity.
constexpr float kOutputBound = 1024.0f;

struct Peak
{
    float value = 0.0f;
    bool finite = true;

    void take(const Harness& host, int32_t frames)
    {
        for (int32_t o = 0; o < Harness::kOutputs; ++o) {
            for (int32_t n = 0; n < frames; ++n) {
                const float v = host.output(o)[static_cast<size_t>(n)];
                if (!std::isfinite(v))
                    finite = false;
                else
                    value = std::max(value, std::fabs(v));
            }
        }
    }
};

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kData = AXO_SOURCE_DIR "/tests/synth/data/";

// The host's call mix, drawn from one seed.
class CallStream
{
public:
    explicit CallStream(uint32_t seed) : random(seed) {}

    // A normalised value as hosts and automation send them: the ends of the
    // range (switches read 0 as off), anything between, and now and then
    // something no parameter takes.
    float value()
    {
        const int kind = pick(20);
        if (kind < 7)
            return 0.0f;
        if (kind < 14)
            return 1.0f;
        if (kind < 18)
            return static_cast<float>(random() >> 8) / 16777216.0f;  // the same on every library
        const float wild[] = {-1.0f, 1.5f, 1e20f, -1e20f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              1e-30f};
        return wild[pick(8)];
    }

    void events(Harness& host, int32_t frames)
    {
        // Controllers of the map, the mod wheel most of all.
        static const uint8_t kControllers[] = {1,  1,  1,  1,  1,  1,  1,  1,  5,  7,  9,  10, 11, 11, 12, 12, 13,
                                               14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                               33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 71, 71, 71, 71,
                                               74, 74, 126};
        const int count = pick(6);
        for (int e = 0; e < count; ++e) {
            // One draw a statement: the order of a call's arguments is the compiler's.
            const int32_t channel = this->channel();
            const int32_t delta = pick(frames);
            const int kind = pick(100);
            const int32_t first = pick(128);
            const int32_t second = dataByte();
            if (kind < 25) {
                host.noteOn(channel, 24 + first % 72, 1 + second % 127, delta);
            } else if (kind < 45) {
                host.noteOff(channel, 24 + first % 72, delta);
            } else if (kind < 60) {
                host.pitchBend(channel, first * 128 + second, delta);
            } else if (kind < 97) {
                host.controller(channel, kControllers[pick(sizeof(kControllers))], second, delta);
            } else if (kind < 99) {
                host.programChange(channel, first, delta);
            } else {
                host.controller(channel, 123, 0, delta);  // all notes off
            }
        }
    }

    void requests(Harness& host)
    {
        AxoEffectRecord* const record = host.record();
        const int count = pick(4);
        for (int r = 0; r < count; ++r) {
            const int32_t channel = this->channel();
            const int32_t parameter = pick(Quillmark::kParametersPerChannel);
            record->setParameterEntry(record, channel * Quillmark::kParametersPerChannel + parameter, value());
        }
        if (pick(8) == 0) {
            static const char* const kTexts[] = {"99999999999999999999", "-99999999999999999999", "nan", "inf",
                                                 "0.5", "1e40", ""};
            char text[32] = {};
            std::snprintf(text, sizeof(text), "%s", kTexts[pick(7)]);
            const int32_t index = pick(Quillmark::kHostParameterCount);
            host.request(kAxoRequestSetParameterFromText, index, 0, text);
        }
        if (pick(64) == 0) {
            const bool oneProgram = pick(2) == 0;
            const std::vector<uint8_t> state = host.saveState(oneProgram);
            host.loadState(state, oneProgram);
        }
    }

    // A controller value: either end of its range as often as anything between.
    int32_t dataByte()
    {
        const int kind = pick(4);
        return kind == 0 ? 0 : (kind == 1 ? 127 : pick(128));
    }

    // Most of the traffic goes to a few channels, as a host's tracks do.
    int32_t channel() { return pick(5) != 0 ? pick(3) : pick(16); }

    int32_t pick(size_t count) { return static_cast<int32_t>(random() % count); }

private:
    std::mt19937 random;
};

}  // namespace

TEST(SynthStability, SeededHostCallStreamsKeepTheOutputBoundedAndFinite)
{
    constexpr int32_t kBlockSize = 512;
    constexpr int32_t kBlocks = 3000;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Harness host(kBlockSize);
        CallStream calls(seed);
        for (int32_t block = 0; block < kBlocks; ++block) {
            const int32_t frames = 1 + calls.pick(kBlockSize);
            calls.requests(host);
            calls.events(host, frames);
            host.process(frames);
            Peak peak;
            peak.take(host, frames);
            ASSERT_TRUE(peak.finite) << "seed " << seed << ", block " << block;
            ASSERT_LE(peak.value, kOutputBound) << "seed " << seed << ", block " << block;
        }
    }
}

TEST(SynthStability, StoredStateUnderModWheelStormStaysBounded)
{
    const std::vector<uint8_t> state = readFile(kData + "corvina-runaway.state");
    ASSERT_EQ(state.size(), static_cast<size_t>(65828));
    MidiSequence midi;
    std::string error;
    ASSERT_TRUE(midi.loadFile(kData + "modwheel-storm.mid", error)) << error;

    constexpr int32_t kBlockSize = 512;
    constexpr int64_t kRate = 44100;
    Harness host(kBlockSize);
    ASSERT_EQ(host.loadState(state), static_cast<intptr_t>(state.size()));
    const std::vector<ScheduledMidiEvent> events = midi.schedule(kRate);
    const int64_t total = midi.endFrame(kRate) + kRate;
    size_t next = 0;
    Peak peak;
    for (int64_t start = 0; start < total; start += kBlockSize) {
        const int32_t frames = static_cast<int32_t>(std::min<int64_t>(kBlockSize, total - start));
        for (; next < events.size() && events[next].frame < start + frames; ++next) {
            const ScheduledMidiEvent& event = events[next];
            host.send(SynthTest::midi(static_cast<int32_t>(event.frame - start), event.bytes[0], event.bytes[1],
                                      event.bytes[2]));
        }
        host.process(frames);
        peak.take(host, frames);
        ASSERT_TRUE(peak.finite) << "at frame " << start;
    }
    // The factory bank peaks near 1.85 under the same messages.
    EXPECT_LE(peak.value, 4.0f);
}

TEST(SynthStability, SoftNoteStartsItsLadderFromABoundedFeedback)
{
    // Velocity 1 against a closed cutoff puts the note's base coefficient
    // near -1. The ladder is switched on while the note sounds, with the
    // cutoff open, so that its first samples take the feedback the note
    // started from.
    Harness host;
    AxoEffectRecord* const record = host.record();
    const auto set = [&](int32_t parameter, float value) { record->setParameterEntry(record, parameter, value); };
    set(Quillmark::kLadder, 0.0f);
    set(Quillmark::kCutoff, 0.0f);
    set(Quillmark::kVcfVelo, 1.0f);
    set(Quillmark::kReson, 1.0f);
    host.noteOn(0, 60, 1);
    host.process(64);
    set(Quillmark::kCutoff, 1.0f);
    set(Quillmark::kLadder, 1.0f);
    Peak peak;
    for (int32_t block = 0; block < 8; ++block) {
        host.process(64);
        peak.take(host, 64);
    }
    EXPECT_TRUE(peak.finite);
    // At full velocity the same note peaks near 1.7.
    EXPECT_LE(peak.value, 4.0f);
}

namespace {

struct Sweep
{
    std::vector<float> samples;  // both outputs of each block, block after block
    bool ranAway = false;        // the last block is past the bound
};

// One factory program on channel 0 with VcfMod switched on, under a slow
// wheel sweep (0 to 127 over about 3 s, the chord struck again every 16
// steps), until the end or the first block past the bound.
Sweep renderWheelSweep(const std::vector<uint8_t>& bank, int32_t program, int32_t blockSize)
{
    constexpr int32_t kBlocksPerStep = 4;
    Sweep sweep;
    Harness host(blockSize);
    EXPECT_EQ(host.loadState(bank), static_cast<intptr_t>(bank.size()));
    host.programChange(0, program);
    host.process(blockSize);
    AxoEffectRecord* const record = host.record();
    record->setParameterEntry(record, Quillmark::kVcfMod, 1.0f);
    const int32_t chord[] = {48, 60, 67};
    for (int32_t wheel = 0; wheel <= 127; ++wheel) {
        if (wheel % 16 == 0) {
            for (const int32_t key : chord) {
                if (wheel > 0)
                    host.noteOff(0, key);
                host.noteOn(0, key, 100, 1);
            }
        }
        host.controller(0, 1, wheel);
        for (int32_t block = 0; block < kBlocksPerStep; ++block) {
            host.process(blockSize);
            for (int32_t o = 0; o < 2; ++o)
                sweep.samples.insert(sweep.samples.end(), host.output(o).begin(), host.output(o).begin() + blockSize);
            Peak peak;
            peak.take(host, blockSize);
            if (!peak.finite || peak.value > kOutputBound) {
                sweep.ranAway = true;
                return sweep;
            }
        }
    }
    return sweep;
}

}  // namespace

TEST(SynthStability, DepthLimitLeavesFactoryProgramsAsTheUnlimitedFilterPlaysThem)
{
    const std::vector<uint8_t> bank = SynthTest::readFactoryBank(std::string(AXO_BUNDLE_DIR) + "/Corvina.bundle");
    ASSERT_EQ(bank.size(), 65828u);
    constexpr int32_t kBlockSize = 256;
    constexpr size_t kProgramsAt = 16 + 144;
    constexpr size_t kFlagsAt = 124;
    std::vector<std::vector<uint8_t>> sounds;
    for (int32_t program = 0; program < Quillmark::kProgramCount; ++program) {
        // A record's sound is its floats and flags: the many "Init" programs are one sound.
        const auto record = bank.begin() + static_cast<std::ptrdiff_t>(kProgramsAt + 512 * static_cast<size_t>(program));
        const std::vector<uint8_t> sound(record, record + kFlagsAt + 4);
        uint32_t flags = 0;
        std::memcpy(&flags, &sound[kFlagsAt], sizeof(flags));
        if ((flags & Quillmark::kFlagLadder) != 0 || std::find(sounds.begin(), sounds.end(), sound) != sounds.end())
            continue;
        sounds.push_back(sound);

        const bool wasLimited = Quillmark::svfModLimitEnabled;
        Quillmark::svfModLimitEnabled = false;
        const Sweep unlimited = renderWheelSweep(bank, program, kBlockSize);
        Quillmark::svfModLimitEnabled = true;
        const Sweep limited = renderWheelSweep(bank, program, kBlockSize);
        Quillmark::svfModLimitEnabled = wasLimited;

        // Up to where the unlimited filter ran away, if it did.
        const size_t bounded = unlimited.samples.size() - (unlimited.ranAway ? 2 * kBlockSize : 0);
        ASSERT_GE(limited.samples.size(), bounded) << "program " << program;
        size_t first = 0;
        while (first < bounded && limited.samples[first] == unlimited.samples[first])
            ++first;
        EXPECT_EQ(first, bounded) << "program " << program << " differs from block " << first / (2 * kBlockSize)
                                  << " of " << bounded / (2 * kBlockSize);
    }
    EXPECT_GE(sounds.size(), 10u);
}

// Points of the stability sweep (docs/filter-stability.md) where the filter
// without the limit runs away at the least depth: a held note on channel 0
// with VcfMod, oscillator 3 alone moving the coefficient. With the limit
// they stay bounded; without it they run away (so the points still test it).
TEST(SynthStability, DepthLimitHoldsTheSweepsWorstPoints)
{
    struct Case
    {
        const char* what;
        SynthTest::FilterModPoint point;
        int32_t wheel;
    };
    const Case cases[] = {
        {"narrow pulse near 5.8 kHz, damping 0.28", {0.6f, 0.4f, 0.0f, 1.0f, 1.0f, 0.92f, false}, 127},
        {"narrow pulse near 1.2 kHz, full resonance", {1.0f, 0.3f, 0.0f, 1.0f, 0.6f, 0.8f, false}, 127},
        {"narrow pulse near 300 Hz, full resonance, a narrow unstable depth",
         {1.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.52f, false}, 95},
    };
    const auto peakOf = [](const Case& c, bool limited) {
        const bool wasLimited = Quillmark::svfModLimitEnabled;
        Quillmark::svfModLimitEnabled = limited;
        Harness host(512);
        SynthTest::startFilterModNote(host, c.point, c.wheel);
        Peak peak;
        for (int32_t block = 0; block < 260 && peak.finite && peak.value <= kOutputBound; ++block) {  // 3 s
            host.process(512);
            peak.take(host, 512);
        }
        Quillmark::svfModLimitEnabled = wasLimited;
        return peak;
    };
    for (const Case& c : cases) {
        const Peak limited = peakOf(c, true);
        EXPECT_TRUE(limited.finite && limited.value <= 4.0f) << c.what << ": peak " << limited.value;
        const Peak unlimited = peakOf(c, false);
        EXPECT_TRUE(!unlimited.finite || unlimited.value > kOutputBound) << c.what << ": peak " << unlimited.value;
    }
}
