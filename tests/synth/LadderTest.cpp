// The two ladder renderers, and the engine's robustness on the audio path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SynthHarness.h"
#include "synth/OxanVoice.h"
#include "synth/OxanVoices.h"
#include "synth/VoiceLanes.h"

using SynthTest::AlignedOutputs;
using SynthTest::Harness;
using namespace Quillmark;

namespace {

// One ladder case: block size, mod-wheel position, glide, noise level and resonance for channel
// 0's program.
struct LadderSetup
{
    const char* what;
    int32_t blockSize;
    float modWheel;     // > 0 with OscMod and VcfMod: the full form
    float glide;
    float noise;
    float resonance;
};

// Renders channel 0 through the ladder filter with two overlapping notes and, halfway through, one
// note released and another started; every output is filled with 0.5 before each block, and only
// output 0 is returned.
std::vector<float> renderLadder(const LadderSetup& setup, bool misaligned, int32_t blocks)
{
    Harness host(setup.blockSize);
    Oxan& synth = host.synth();
    synth.setParameter(kLadder, 1.0f);
    synth.setParameter(kVcfMod, 1.0f);
    synth.setParameter(kOscMod, 1.0f);
    synth.setParameter(kO3Vol, 0.3f);
    synth.setParameter(kNoiseVol, setup.noise);
    synth.setParameter(kGlide, setup.glide);
    synth.setParameter(kReson, setup.resonance);
    synth.setParameter(kAmount, 0.8f);
    synth.setParameter(kVcfDecay, 0.3f);
    synth.setParameter(kMono, 0.0f);
    if (setup.modWheel > 0.0f)
        host.controller(0, 1, static_cast<int32_t>(setup.modWheel * 127));
    host.noteOn(0, 50, 100);
    host.noteOn(0, 57, 90, setup.blockSize / 2);
    host.flushEvents();
    AlignedOutputs outputs(setup.blockSize, misaligned);
    std::vector<float> left;
    for (int32_t block = 0; block < blocks; ++block) {
        if (block == blocks / 2) {
            host.noteOff(0, 50);
            host.noteOn(0, 62, 120, 3);
            host.flushEvents();
        }
        for (int32_t o = 0; o < 8; ++o)
            std::fill(outputs.get()[o], outputs.get()[o] + setup.blockSize, 0.5f);
        host.record()->processEntry(host.record(), nullptr, outputs.get(), setup.blockSize);
        left.insert(left.end(), outputs.get()[0], outputs.get()[0] + setup.blockSize);
    }
    return left;
}

double peak(const std::vector<float>& signal)
{
    double largest = 0.0;
    for (float v : signal)
        largest = std::max(largest, std::fabs(static_cast<double>(v)));
    return largest;
}

// Six cases: the fast form at a 256-sample and an odd 7-sample block, the full form with the wheel
// up or with noise, glide, and resonance at 1.
const LadderSetup kLadderSetups[] = {
    {"fast form", 256, 0.0f, 0.0f, 0.0f, 0.5f},
    {"fast form, odd block of 7", 7, 0.0f, 0.0f, 0.0f, 0.5f},
    {"full form with modulation", 128, 0.8f, 0.0f, 0.0f, 0.7f},
    {"full form with noise", 64, 0.0f, 0.0f, 0.4f, 0.3f},
    {"glide blocks", 64, 0.0f, 0.4f, 0.0f, 0.9f},
    {"high resonance", 256, 0.0f, 0.0f, 0.0f, 1.0f},
};

}  // namespace

TEST(SynthLadder, AlignedAndMisalignedBuffersAgree)
{
    for (const LadderSetup& setup : kLadderSetups) {
        // Blocks cover about 8192 samples but never fewer than 8: 32 blocks of 256, 1170 blocks of
        // 7 (8190 samples), 64 of 128.
        const int32_t blocks = std::max(8, 8192 / setup.blockSize);
        const std::vector<float> vector = renderLadder(setup, false, blocks);
        const std::vector<float> scalar = renderLadder(setup, true, blocks);
        ASSERT_EQ(vector.size(), scalar.size());
        // The tolerance is 1e-4 of the peak, or an absolute 1e-4 for quiet signals; the peak check
        // makes sure the two renders are not both silent.
        const double tolerance = 1e-4 * std::max(1.0, peak(scalar));
        EXPECT_GT(peak(scalar), 0.01) << setup.what;
        double worst = 0.0;
        for (size_t n = 0; n < vector.size(); ++n)
            worst = std::max(worst, std::fabs(static_cast<double>(vector[n]) - scalar[n]));
        EXPECT_LT(worst, tolerance) << setup.what;
    }
}

// vectorLadderEnabled is global state; only EXPECT is used inside the loop, so it is always set
// back to true for later tests.
TEST(SynthLadder, ScalarRendererIgnoresAlignment)
{
    // With the vector form switched off, aligned buffers take the scalar path too,
    // and the samples are the same bit for bit.
    vectorLadderEnabled = false;
    for (const LadderSetup& setup : kLadderSetups) {
        const std::vector<float> aligned = renderLadder(setup, false, 16);
        const std::vector<float> misaligned = renderLadder(setup, true, 16);
        EXPECT_EQ(aligned, misaligned) << setup.what;
    }
    vectorLadderEnabled = true;
}

// With cutoff, envelope amount and velocity tracking at 0, the running voice after 512 samples
// gives the base coefficient and the feedback sample to check.
TEST(SynthLadder, CoefficientEdges)
{
    Harness host;
    Oxan& synth = host.synth();
    synth.setParameter(kLadder, 1.0f);
    synth.setParameter(kCutoff, 0.0f);
    synth.setParameter(kAmount, 0.0f);
    synth.setParameter(kVcfVelo, 0.0f);
    host.noteOn(0, 60, 100);
    host.process(512);
    const OxanVoice* const voice = static_cast<const OxanVoice*>(host.engine()->activeHead);
    ASSERT_NE(voice, nullptr);
    // At note on the feedback holds 2 / (k0 + 1) - 1 of the base coefficient.
    const float k0 = static_cast<float>(voice->filterBase);
    Harness fresh;
    fresh.synth().setParameter(kLadder, 1.0f);
    fresh.noteOn(0, 60, 100);
    fresh.process(0);  // events reach the voices with the block they belong to
    const OxanVoice* const started = static_cast<const OxanVoice*>(fresh.synth().getPatchBank()->activeHead);
    ASSERT_NE(started, nullptr);
    // The expected feedback is computed in double from the float coefficient, then narrowed, and
    // compared to float precision.
    EXPECT_FLOAT_EQ(started->ladderFeedback, static_cast<float>(2.0 / (static_cast<float>(started->filterBase) + 1.0) - 1.0));
    EXPECT_GT(k0, 0.0f);
    // The feedback sample stays limited to +-1 whatever the stages do.
    EXPECT_LE(std::fabs(voice->ladderFeedback), 1.0f);
}

namespace {

// Ladder voices on several channels, some sharing a channel, one gliding, one
// with noise, one with the wheel up, one state-variable channel among them;
// notes start and end inside blocks.
std::vector<float> renderEnsemble(LanePath path, bool misaligned, int32_t blockSize)
{
    // Eight channels, with channel 5's ladder off, channel 3 gliding, channel 2 with noise and
    // channel 4's mod wheel at 90; attack and resonance rise by 0.1 and 0.12 per channel.
    Harness host(blockSize);
    Oxan& synth = host.synth();
    host.engine()->voiceLanes->setPath(path);
    synth.setEditorParameter(kPolyphony, 1.0f);
    for (int32_t c = 0; c < 8; ++c) {
        synth.setParameter(37 * c + kLadder, c == 5 ? 0.0f : 1.0f);
        synth.setParameter(37 * c + kMono, 0.0f);
        synth.setParameter(37 * c + kGlide, c == 3 ? 0.3f : 0.0f);
        synth.setParameter(37 * c + kNoiseVol, c == 2 ? 0.2f : 0.0f);
        synth.setParameter(37 * c + kVcfAttck, 0.1f * c);
        synth.setParameter(37 * c + kReson, 0.12f * c);
    }
    host.controller(4, 1, 90);
    // Forty notes: note i on channel i mod 8, key 30 + i, velocity 60 + i at offset (i × 37) mod
    // blockSize, so with 64-sample blocks note 5 starts at 185 mod 64 = 57.
    for (int32_t i = 0; i < 40; ++i)
        host.noteOn(i % 8, 30 + i, 60 + i, (i * 37) % blockSize);
    host.flushEvents();
    AlignedOutputs outputs(blockSize, misaligned);
    std::vector<float> all;
    for (int32_t block = 0; block < 40; ++block) {
        // At block 10 every third note, 14 of the 40, is released at its own offset within the
        // block.
        if (block == 10)
            for (int32_t i = 0; i < 40; i += 3)
                host.noteOff(i % 8, 30 + i, (i * 11) % blockSize);
        if (block == 20)
            host.noteOn(1, 90, 100, blockSize / 3);
        host.flushEvents();
        host.record()->processEntry(host.record(), nullptr, outputs.get(), blockSize);
        for (int32_t o = 0; o < 8; ++o)
            all.insert(all.end(), outputs.get()[o], outputs.get()[o] + blockSize);
    }
    return all;
}

}  // namespace

// Each available SIMD lane path must give output equal bit for bit to the scalar path, for aligned
// and misaligned buffers and for a 64-sample and an odd 257-sample block; a path the machine lacks
// is skipped.
TEST(SynthLadder, VoicesRenderedInLanesSoundExactlyAsOneByOne)
{
    for (bool misaligned : {false, true})
        for (int32_t blockSize : {64, 257}) {
            const std::vector<float> alone = renderEnsemble(LanePath::kScalar, misaligned, blockSize);
            for (LanePath path : {LanePath::kSse2, LanePath::kAvx2}) {
                if (!lanePathAvailable(path))
                    continue;
                EXPECT_EQ(renderEnsemble(path, misaligned, blockSize), alone)
                    << lanePathName(path) << " misaligned " << misaligned << " block " << blockSize;
            }
        }
}
