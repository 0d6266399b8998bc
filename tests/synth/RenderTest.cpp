// Sound: silence, routing, onset, pitch, release end.
#include <gtest/gtest.h>

#include <cmath>

#include "SynthHarness.h"
#include "synth/OxanVoices.h"

using SynthTest::Harness;

TEST(SynthRender, NoNotesGiveExactZerosOnAllOutputs)
{
    // Four 256-sample blocks with no notes must give exactly 0.0f on every output, not merely
    // near-silence. ASSERT stops at the first sample that is not zero.
    Harness host(256);
    for (int block = 0; block < 4; ++block) {
        host.process(256);
        for (int32_t o = 0; o < Harness::kOutputs; ++o)
            for (int32_t n = 0; n < 256; ++n)
                ASSERT_EQ(host.output(o)[n], 0.0f) << "output " << o << " sample " << n;
    }
}

TEST(SynthRender, NoteSounds)
{
    Harness host(256);
    host.noteOn(0, 60, 100);
    const std::vector<float> left = host.renderOutput(0, 4096);
    // The sum of squares over 4096 samples of the left output must exceed 1.
    double energy = 0.0;
    for (float v : left)
        energy += v * v;
    EXPECT_GT(energy, 1.0);
}

namespace {

// Byte offset at which the saved bank keeps the per-channel words, two bytes per channel. The
// first byte holds the output pair and the second is written as zero.
constexpr int32_t kChannelWordsAt = 16 + 48;

// A bank that routes channel c to output pair c % 4.
std::vector<uint8_t> spreadAcrossPairs(Harness& host)
{
    // Starts from the harness's own saved state, so only the routing bytes differ from what it
    // already plays.
    std::vector<uint8_t> bank = host.saveState();
    for (int32_t c = 0; c < 16; ++c) {
        bank[kChannelWordsAt + 2 * c] = static_cast<uint8_t>(c % 4);
        bank[kChannelWordsAt + 2 * c + 1] = 0;
    }
    return bank;
}

bool allZero(const std::vector<float>& signal, int32_t from, int32_t to)
{
    for (int32_t n = from; n < to; ++n)
        if (signal[n] != 0.0f)
            return false;
    return true;
}

}  // namespace

TEST(SynthRender, NoteSoundsOnlyOnItsChannelsPairFromItsOffset)
{
    struct Case
    {
        int32_t channel;
        int32_t delta;
    };
    const Case cases[] = {{0, 0}, {1, 17}, {6, 100}, {11, 255}, {15, 3}};
    // The note must sound only on outputs 2 * pair and 2 * pair + 1, and stay zero before its
    // delta. For example, channel 6 goes to pair 2, on outputs 4 and 5, which are silent for the
    // first 100 samples. Every other output stays zero for the whole block.
    for (const Case& c : cases) {
        Harness host(256);
        ASSERT_EQ(host.loadState(spreadAcrossPairs(host)), 65828);
        host.noteOn(c.channel, 64, 110, c.delta);
        host.process(256);
        const int32_t pair = c.channel % 4;
        for (int32_t o = 0; o < Harness::kOutputs; ++o) {
            if (o / 2 == pair) {
                EXPECT_TRUE(allZero(host.output(o), 0, c.delta)) << "before the onset, channel " << c.channel;
                EXPECT_FALSE(allZero(host.output(o), c.delta, 256)) << "channel " << c.channel;
            } else {
                EXPECT_TRUE(allZero(host.output(o), 0, 256)) << "output " << o << " channel " << c.channel;
            }
        }
        EXPECT_EQ(host.synth().channelActivity[c.channel], 1);
    }
}

using SynthTest::octavesToHz;
using SynthTest::useCleanProgram;

TEST(SynthRender, FundamentalFollowsThePitchFormula)
{
    struct Case
    {
        const char* what;
        float tune;
        float bendRange;
        int32_t bend14;      // 8192 is the centre
        int32_t key;
        double expectedOctaves;  // key / 12 + range offset + tune + bend
    };
    // The expected pitch in octaves is key / 12 - 1, plus tune (0 gives -2/12 and 1 gives +2/12),
    // plus range * (bend14 / 8192 - 1). A bend of 0 with range 1 gives 69/12 - 2, one octave below
    // the default. The tolerance is 0.3%.
    const Case cases[] = {
        {"default", 0.5f, 1.0f / 6.0f, 8192, 69, 69.0 / 12 - 1},
        {"tune up", 1.0f, 1.0f / 6.0f, 8192, 69, 69.0 / 12 - 1 + 2.0 / 12},
        {"tune down", 0.0f, 1.0f / 6.0f, 8192, 57, 57.0 / 12 - 1 - 2.0 / 12},
        {"bend down a full octave", 0.5f, 1.0f, 0, 69, 69.0 / 12 - 2},
        {"bend up", 0.5f, 0.5f, 16383, 60, 60.0 / 12 - 1 + 0.5 * (16383.0 / 8192 - 1)},
    };
    for (const Case& c : cases) {
        Harness host(256);
        useCleanProgram(host);
        host.synth().setParameter(Quillmark::kTune, c.tune);
        host.synth().setParameter(Quillmark::kBendRnge, c.bendRange);
        host.pitchBend(0, c.bend14);
        host.noteOn(0, c.key, 100);
        const std::vector<float> signal = host.renderOutput(0, 44100 / 2);
        const double expected = octavesToHz(c.expectedOctaves);
        EXPECT_NEAR(SynthTest::measureFrequency(signal, 44100.0, 2048), expected, expected * 0.003) << c.what;
    }
}

TEST(SynthRender, PitchBendMovesAHeldNote)
{
    Harness host(256);
    useCleanProgram(host);
    host.noteOn(0, 69, 100);
    // 4096 samples are rendered before the bend, so the bent section is measured on its own. 16383
    // / 8192 - 1 = 0.99988, and divided by the default range of 6 that is about 0.1666 octave,
    // close to two semitones up.
    host.renderOutput(0, 4096);
    host.pitchBend(0, 16383);
    const std::vector<float> bent = host.renderOutput(0, 22050);
    const double expected = octavesToHz(69.0 / 12 - 1 + (16383.0 / 8192 - 1) / 6.0);
    EXPECT_NEAR(SynthTest::measureFrequency(bent, 44100.0, 1024), expected, expected * 0.003);
}

TEST(SynthRender, GlideReachesTheNewKeyAfterTwiceGlideToTheFourth)
{
    Harness host(64);
    useCleanProgram(host);
    host.synth().setParameter(Quillmark::kGlide, 0.5f);  // 2 x 0.5^4 = 0.125 s
    host.noteOn(0, 57, 100);
    host.renderOutput(0, 4096);
    host.noteOff(0, 57);
    host.noteOn(0, 69, 100);
    const std::vector<float> signal = host.renderOutput(0, 44100 / 2);
    // A glide of 0.5 lasts 0.125 s, which is 44100 / 8 = 5512 samples. The first third of that
    // span must still lie between the old key and key 63. Measuring starts 512 samples after the
    // glide ends and must find the target key.
    const int32_t glideEnd = 44100 / 8;
    const std::vector<float> early(signal.begin(), signal.begin() + glideEnd / 3);
    const std::vector<float> late(signal.begin() + glideEnd + 512, signal.end());
    const double target = octavesToHz(69.0 / 12 - 1);
    const double start = octavesToHz(57.0 / 12 - 1);
    EXPECT_NEAR(SynthTest::measureFrequency(late, 44100.0, 0), target, target * 0.003);
    const double earlyHz = SynthTest::measureFrequency(early, 44100.0, 0);
    EXPECT_GT(earlyHz, start * 0.99);
    EXPECT_LT(earlyHz, octavesToHz(63.0 / 12 - 1));

    // Same key again: no glide, the note starts at its own pitch.
    host.noteOff(0, 69);
    host.noteOn(0, 69, 100);
    const std::vector<float> again = host.renderOutput(0, 4096);
    EXPECT_NEAR(SynthTest::measureFrequency(again, 44100.0, 256), target, target * 0.01);
}

TEST(SynthRender, EverySampleFromTheReleaseLengthOnIsZero)
{
    // Release off: the release setting 0.1 is raised to 0.15, 0.01901 s, 838 samples at 44100.
    constexpr int32_t kReleaseLength = 838;
    // For each note-off delta some sound must follow within 200 samples. Every sample from delta +
    // 838 on must then be zero, and no voice may remain active.
    for (int32_t offDelta : {0, 100, 255}) {
        Harness host(256);
        host.noteOn(0, 60, 100);
        host.renderOutput(0, 2048);
        host.noteOff(0, 60, offDelta);
        const std::vector<float> left = host.renderOutput(0, 4096);
        bool soundAfterOff = false;
        for (int32_t n = offDelta; n < offDelta + 200; ++n)
            soundAfterOff = soundAfterOff || left[n] != 0.0f;
        EXPECT_TRUE(soundAfterOff) << offDelta;
        for (size_t n = offDelta + kReleaseLength; n < left.size(); ++n)
            ASSERT_EQ(left[n], 0.0f) << "sample " << n << " after a note-off at " << offDelta;
        EXPECT_EQ(host.engine()->activeCount, 0);
    }
}
