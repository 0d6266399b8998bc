// Voices rendered side by side in vector lanes against the one-voice
// renderers: every form, block size and voice count, with notes starting and
// ending inside blocks, a steal and fast releases; the outputs agree to the bit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SynthHarness.h"
#include "synth/OxanVoice.h"
#include "synth/OxanVoices.h"
#include "synth/VoiceLanes.h"

using SynthTest::AlignedOutputs;
using SynthTest::Harness;
using namespace Quillmark;

namespace {

struct LaneForm
{
    const char* name;
    bool ladder;
    bool full;          // the modulation wheel up on every channel, noise on some
    bool glide;
    bool misaligned;    // ladder: the one-voice scalar form instead of the vector one
    bool heldFilter = false;  // filter envelopes at their sustain from the start: the level, not a curve
};

const LaneForm kForms[] = {
    {"state-variable fast", false, false, false, false},
    {"state-variable full", false, true, false, false},
    {"state-variable glide", false, false, true, false},
    {"state-variable full glide", false, true, true, false},
    {"ladder fast", true, false, false, false},
    {"ladder full", true, true, false, false},
    {"ladder glide", true, false, true, false},
    {"ladder full glide", true, true, true, false},
    {"ladder fast, scalar form", true, false, false, true},
    {"ladder full, scalar form", true, true, false, true},
    {"state-variable full, held filter envelope", false, true, false, false, true},
    {"state-variable full glide, held filter envelope", false, true, true, false, true},
    {"ladder full, held filter envelope", true, true, false, false, true},
    {"ladder full glide, held filter envelope", true, true, true, false, true},
};

enum class Outputs
{
    kOnePair,       // every channel on the first pair
    kPairsApart,    // channels spread over the four pairs
    kOneBuffer,     // channels spread over the pairs, the host handing one buffer for every output
};

// Every output of every block, for voiceCount notes spread over the channels.
std::vector<float> render(const LaneForm& form, LanePath path, int32_t blockSize, int32_t voiceCount,
                          Outputs layout = Outputs::kOnePair)
{
    Harness host(blockSize);
    Oxan& synth = host.synth();
    synth.getPatchBank()->voiceLanes->setPath(path);
    synth.setEditorParameter(kPolyphony, static_cast<float>(voiceCount - 1) / 63.0f);
    for (int32_t c = 0; c < kChannelCount; ++c) {
        const int32_t base = c * kParametersPerChannel;
        synth.setParameter(base + kLadder, form.ladder ? 1.0f : 0.0f);
        synth.setParameter(base + kMono, 0.0f);
        synth.setParameter(base + kGlide, form.glide ? 0.2f + 0.03f * c : 0.0f);
        synth.setParameter(base + kOscMod, 1.0f);
        synth.setParameter(base + kVcfMod, 1.0f);
        synth.setParameter(base + kO3Vol, 0.4f);
        synth.setParameter(base + kNoiseVol, form.full && c % 3 == 0 ? 0.3f : 0.0f);
        synth.setParameter(base + kReson, 0.06f * c);
        synth.setParameter(base + kAmount, 0.7f);
        // Some filter envelopes still move while others sit at their sustain;
        // some voices decay to silence and end inside a block.
        synth.setParameter(base + kVcfAttck, form.heldFilter ? 0.0f : (c % 4 == 0 ? 0.6f : 0.05f));
        if (form.heldFilter) {
            synth.setParameter(base + kVcfDecay, 0.0f);
            synth.setParameter(base + kVcfSustn, 0.3f + 0.04f * c);
        }
        synth.setParameter(base + kVcaDecay, 0.1f);
        synth.setParameter(base + kVcaSustn, c % 5 == 4 ? 0.0f : 0.8f);
        if (form.full)
            host.controller(c, 1, 40 + 5 * c);
        if (layout != Outputs::kOnePair)
            synth.getPatchBank()->channelOutput[c] = static_cast<int16_t>(c % 4);
    }
    // Noise readers that turn at their ends inside the rendered blocks, each at another sample.
    int32_t turn = 0;
    for (Voice* voice = synth.getPatchBank()->freeVoices; voice != nullptr; voice = voice->next, ++turn)
        static_cast<OxanVoice*>(voice)->noiseSource->skip(kNoiseTableLength - 200 - 53 * (turn % 64));
    for (int32_t i = 0; i < voiceCount; ++i)
        host.noteOn(i % kChannelCount, 36 + i % 50, 60 + i % 60, (i * 37) % blockSize);
    host.flushEvents();
    AlignedOutputs buffers(blockSize, form.misaligned);
    float* outputs[8];
    for (int32_t o = 0; o < 8; ++o)
        outputs[o] = buffers.get()[layout == Outputs::kOneBuffer ? 0 : o];
    const int32_t blocks = std::max(6, 3072 / blockSize);
    std::vector<float> all;
    for (int32_t block = 0; block < blocks; ++block) {
        if (block == blocks / 3) {
            // Releases inside the block, and a new note on a full bank: a steal.
            for (int32_t i = 0; i < voiceCount; i += 2)
                host.noteOff(i % kChannelCount, 36 + i % 50, (i * 13) % blockSize);
            host.noteOn(7, 100, 100, blockSize / 2);
        }
        if (block == blocks / 2) {
            host.noteOn(2, 90, 110, blockSize / 3);
            if (form.glide)
                host.noteOn(2, 95, 110, blockSize - 1);
        }
        if (block == 2 * blocks / 3) {
            // Fewer voices allowed: the oldest are released fast, one per block.
            synth.setEditorParameter(kPolyphony, static_cast<float>(voiceCount / 2) / 63.0f);
        }
        host.flushEvents();
        for (int32_t o = 0; o < 8; ++o)
            std::fill(outputs[o], outputs[o] + blockSize, 0.25f);
        host.record()->processEntry(host.record(), nullptr, outputs, blockSize);
        for (int32_t o = 0; o < 8; ++o)
            all.insert(all.end(), outputs[o], outputs[o] + blockSize);
    }
    return all;
}

std::vector<LanePath> lanePaths()
{
    std::vector<LanePath> paths = {LanePath::kSse2};
    if (lanePathAvailable(LanePath::kAvx2))
        paths.push_back(LanePath::kAvx2);
    return paths;
}

void expectSameSamples(const LaneForm& form, const std::vector<LanePath>& paths, int32_t blockSize, int32_t voices,
                       Outputs layout)
{
    const std::vector<float> reference = render(form, LanePath::kScalar, blockSize, voices, layout);
    for (LanePath path : paths) {
        const std::vector<float> lanes = render(form, path, blockSize, voices, layout);
        ASSERT_EQ(lanes.size(), reference.size());
        size_t first = 0;
        while (first < lanes.size() && std::memcmp(&lanes[first], &reference[first], sizeof(float)) == 0)
            ++first;
        EXPECT_EQ(first, lanes.size()) << form.name << ", " << lanePathName(path) << ", block " << blockSize << ", "
                                       << voices << " voices, outputs " << static_cast<int>(layout)
                                       << ": first difference at " << first << " of " << lanes.size();
    }
}

}  // namespace

// One case per form, so that a sharded run spreads the forms over the cores.
class SynthVoiceLanes : public testing::TestWithParam<LaneForm>
{
};

TEST_P(SynthVoiceLanes, EveryPathMatchesTheOneVoiceRenderersBitForBit)
{
    const LaneForm& form = GetParam();
    const std::vector<LanePath> paths = lanePaths();
    for (LanePath path : paths)
        std::printf("[ lanes    ] checking the %s path\n", lanePathName(path));
    for (int32_t blockSize : {1, 31, 256, 1024})
        for (int32_t voices : {1, 3, 4, 5, 8, 17, 64})
            expectSameSamples(form, paths, blockSize, voices, Outputs::kOnePair);
}

INSTANTIATE_TEST_SUITE_P(EveryForm, SynthVoiceLanes, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<LaneForm>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// Voices of one group on different outputs, and a host that hands one buffer
// for all of them: each sample still takes its voices in voice order.
TEST(SynthVoiceLaneOutputs, SpreadAndSharedOutputsMatchTheOneVoiceRenderers)
{
    for (const LaneForm& form : {kForms[1], kForms[4]})
        for (Outputs layout : {Outputs::kPairsApart, Outputs::kOneBuffer})
            for (int32_t blockSize : {31, 256})
                for (int32_t voices : {5, 17})
                    expectSameSamples(form, lanePaths(), blockSize, voices, layout);
}

// A host block longer than the buffers first made and no multiple of their
// alignment: the lanes' buffers grow, and every lane still reads its own samples.
TEST(SynthVoiceLaneBuffers, GrowToABlockOfAnyLength)
{
    for (const LaneForm& form : {kForms[1], kForms[5]})
        expectSameSamples(form, lanePaths(), 1500, 5, Outputs::kOnePair);
}

TEST(SynthVoiceLanePaths, UnavailablePathFallsBackToTheOneVoiceRenderers)
{
    Harness host(64);
    VoiceLanes& lanes = *host.synth().getPatchBank()->voiceLanes;
    EXPECT_TRUE(lanePathAvailable(lanes.getPath()));
    EXPECT_EQ(lanes.getPath(), fastestLanePath());
    lanes.setPath(LanePath::kAvx2);
    EXPECT_EQ(lanes.getPath(), lanePathAvailable(LanePath::kAvx2) ? LanePath::kAvx2 : LanePath::kScalar);
}
