// Sound: silence, routing, onset, pitch, release end.
#include <gtest/gtest.h>

#include <cmath>

#include "SynthHarness.h"

using SynthTest::Harness;

TEST(SynthRender, NoNotesGiveExactZerosOnAllOutputs)
{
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
    double energy = 0.0;
    for (float v : left)
        energy += v * v;
    EXPECT_GT(energy, 1.0);
}

namespace {

constexpr int32_t kChannelWordsAt = 16 + 48;

// A bank that routes channel c to output pair c % 4.
std::vector<uint8_t> spreadAcrossPairs(Harness& host)
{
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
