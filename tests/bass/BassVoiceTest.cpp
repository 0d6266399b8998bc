/*
 * These tests check the bass engine end to end through BassHarness. Some compare its initial
 * string state and first samples with closed-form triangle plucks. Others require exact bit
 * equality between renders that should match: folded keys, half velocity, block sizes against a
 * one-sample-per-block reference, and a stolen voice. The rest cover release fade lengths,
 * controller mapping and gains, finiteness at extreme settings, absence of subnormals in a long
 * decay, and zero heap allocations while processing. Each check builds a fresh harness so that no
 * parameter or voice state carries over.
 */
#include "BassHarness.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// memcmp compares raw bits, which is stricter than ==: 0.0 and -0.0 differ, and two NaNs with the
// same bits match.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Assumes both channels have the same length, which render always produces.
bool allFinite(const BassHarness::Stereo& out)
{
    for (size_t i = 0; i < out.left.size(); ++i) {
        if (!std::isfinite(out.left[i]) || !std::isfinite(out.right[i]))
            return false;
    }
    return true;
}

bool anySubnormal(const float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (std::fpclassify(samples[i]) == FP_SUBNORMAL)
            return true;
    }
    return false;
}

TEST(BassVoiceTest, FirstSamplesAreThePluckShapeAtThePickUpTimesTheGain)
{
    // Program 0 at 44.1 kHz, key 40: L = 264, pick-up tap 0.140625 x 264 -> 37,
    // pick point 0.16665 x 264 -> 43; the flat shape 0.5 makes a triangle
    // rising over 43 points and falling over 220.
    BassHarness bass;
    // One 512-sample block covers all 227 frames, so the note starts exactly at sample 0.
    const BassHarness::Stereo out = bass.render({noteOnAt(0, 40, 127)}, 227, 512);
    RiDovadaVoice* voice = bass.newestVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->loopLength, 264);
    EXPECT_NEAR(voice->loopCoefficient, 0.9182, 1e-4);
    EXPECT_EQ(voice->pickupTap, 37);

    const double gain = 0.5 * (99.0 / 127.0) * 0.8;   // pan centre, velocity 127, channel volume, Volume
    for (int m = 0; m < 227; ++m) {
        // Sample m reads rail entry 37 + m; at m = 226 that is entry 263, the last of L = 264.
        const int n = 37 + m;   // the forward rail's initial entry under the tap
        // The rising side reaches 0.5 at n = 43, and the falling side gives 0.5 × 220 / 220 there,
        // so both sides meet at the peak.
        const double v = n < 43 ? 0.5 * n / 43 : 0.5 * (263 - n) / 220.0;
        // The rail value 2v − 0.1 is rounded to float before the gain is applied; at the peak, 2 ×
        // 0.5 − 0.1 = 0.9.
        const double expected = static_cast<float>(2 * v - 0.1) * gain;
        ASSERT_NEAR(out.left[m], expected, 1e-6) << m;
        ASSERT_EQ(out.left[m], out.right[m]) << m;
    }
    // m = 6 gives n = 43, the pick point.
    EXPECT_NEAR(out.left[6], (2 * 0.5 - 0.1) * gain, 1e-6);   // the peak, 0.9 at the pick point
}

TEST(BassVoiceTest, StringLengthAndPickPoint)
{
    const struct
    {
        float sampleRate;
        int key;
        float damper;
        float pick;
        int32_t loopLength;
    } cases[] = {
        {44100, 40, 0.1f, 0.3333f, 264},
        {192000, 0, 0.1f, 0.3333f, 9599},   // the longest string
        {44100, 59, 1.0f, 0.0f, 90},        // no brightening above Damper 0.5
        {1.0f, 59, 0.1f, 1.0f, 2},          // the shortest string
        {1e9f, 0, 0.1f, 1.0f, 9599},
    };
    // Fresh harness per case, so sample rate and settings never leak between cases.
    for (const auto& c : cases) {
        BassHarness bass;
        bass.setSampleRate(c.sampleRate);
        bass.setParameter(kDamper, c.damper);
        bass.setParameter(kPick, c.pick);
        const BassHarness::Stereo out = bass.render({noteOnAt(0, c.key)}, 2048, 512);
        RiDovadaVoice* voice = bass.newestVoice();
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->loopLength, c.loopLength) << c.sampleRate << " key " << c.key;
        // The pick-up tap must index inside the loop at every rate and key.
        EXPECT_LT(voice->pickupTap, voice->loopLength);
        EXPECT_TRUE(allFinite(out));
    }

    // A shaped pluck samples the shape table at n x 4096 / L.
    for (const int key : {0, 40, 59}) {
        BassHarness shaped;
        shaped.setParameter(kShape, 0.6f);
        shaped.render({noteOnAt(0, key)}, 1, 1);
        RiDovadaVoice* voice = shaped.newestVoice();
        ASSERT_NE(voice, nullptr);
        const int32_t length = voice->loopLength;
        // Clamped to at least 1, so a pick position of 0 still gives a rising side of one point.
        const int32_t peak = std::max(1, static_cast<int32_t>(voice->pickPosition * length));
        const float* shape = shaped.effect().shape();
        for (int32_t n = 1; n < length; ++n) {   // entry 0 has moved on already
            // Since n < length, the index stays below 4096; for example, length 264 and n = 100
            // give 409600 / 264 = 1551.
            const double s = shape[static_cast<int64_t>(n) * 4096 / length];
            // The falling side spans length − peak − 1 points, for example 264 − 43 − 1 = 220.
            const double v = n < peak ? s * n / peak : s * (length - 1 - n) / (length - peak - 1);
            ASSERT_NEAR(voice->forwardRail[n], 2 * v - 0.1, 1e-6) << key << " at " << n;
        }
    }

    // Pick 0 still peaks one point in: the rail starts -0.1, 0.9.
    BassHarness bass;
    bass.setParameter(kPick, 0.0f);
    bass.render({noteOnAt(0, 40)}, 1, 1);
    RiDovadaVoice* voice = bass.newestVoice();
    ASSERT_NE(voice, nullptr);
    // With pick 0 and the flat shape 0.5, the peak is 1, so entry 2 is 2 × 0.5 × (263 − 2) / (264
    // − 1 − 1) − 0.1.
    EXPECT_FLOAT_EQ(voice->forwardRail[2], static_cast<float>(2 * 0.5 * 261 / 262.0 - 0.1));
}

TEST(BassVoiceTest, KeysFoldDownToFiftyNine)
{
    const struct
    {
        int key;
        int folded;
    } cases[] = {{40, 40}, {52, 52}, {59, 59}, {60, 48}, {64, 52}, {71, 59}, {127, 55}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RiDovadaVoice::foldKey(c.key), c.folded) << c.key;

    // A folded key must render bit-identically to the key it folds to, including through the
    // note-off.
    for (const auto& c : cases) {
        if (c.key == c.folded)
            continue;
        BassHarness high;
        BassHarness folded;
        const BassHarness::Stereo a = high.render({noteOnAt(0, c.key), noteOffAt(3000, c.key)}, 6000, 512);
        const BassHarness::Stereo b = folded.render({noteOnAt(0, c.folded), noteOffAt(3000, c.folded)}, 6000, 512);
        EXPECT_TRUE(sameBits(a.left, b.left)) << c.key;
        EXPECT_TRUE(sameBits(a.right, b.right)) << c.key;
    }
    BassHarness low;
    BassHarness other;
    // Guards against sameBits passing trivially: two different low keys must differ.
    EXPECT_FALSE(sameBits(low.render({noteOnAt(0, 40)}, 2000, 512).left, other.render({noteOnAt(0, 52)}, 2000, 512).left));
}

TEST(BassVoiceTest, HalfVelocityIsExactlyHalfTheOutput)
{
    BassHarness loud;
    BassHarness soft;
    const BassHarness::Stereo full = loud.render({noteOnAt(10, 45, 127), noteOffAt(4000, 45)}, 9000, 256);
    const BassHarness::Stereo half = soft.render({noteOnAt(10, 45, 64), noteOffAt(4000, 45)}, 9000, 256);
    bool sounded = false;
    for (size_t i = 0; i < full.left.size(); ++i) {
        // Exact float equality, so a velocity of 64 must scale every sample by exactly 0.5
        // relative to 127.
        ASSERT_EQ(half.left[i], full.left[i] * 0.5f) << i;
        ASSERT_EQ(half.right[i], full.right[i] * 0.5f) << i;
        // Ensures the comparison isn't passing only because both renders are silent.
        sounded = sounded || full.left[i] != 0.0f;
    }
    EXPECT_TRUE(sounded);
}

TEST(BassVoiceTest, RenderingDoesNotDependOnTheBlockSize)
{
    // The events are listed out of time order, as a careless host might send them.
    const std::vector<TimedMidi> timeline = {
        noteOnAt(3, 40, 100),           noteOnAt(777, 47, 90),   controllerAt(900, 102, 127),
        noteOnAt(1201, 64, 127),        noteOffAt(2500, 40),     {3001, 0xe0, 0, 100},   // pitch bend up
        noteOnAt(3002, 33, 70),         controllerAt(4000, 104, 90), noteOffAt(4100, 47),
        noteOnAt(8200, 52, 127),        controllerAt(8192, 7, 120), noteOffAt(9000, 64),
        controllerAt(12300, 103, 10),    noteOffAt(9999, 33),     noteOnAt(12000, 45, 127),
        noteOffAt(12001, 52),           noteOffAt(15000, 45),
    };
    const int64_t frames = 20000;
    BassHarness reference;
    // Block size 1 makes every event land at the start of its own block, which is the reference
    // timing.
    const BassHarness::Stereo expected = reference.render(timeline, frames, 1);
    EXPECT_TRUE(allFinite(expected));
    for (const int32_t blockSize : {64, 512, 4096}) {
        BassHarness bass;
        const BassHarness::Stereo out = bass.render(timeline, frames, blockSize);
        EXPECT_TRUE(sameBits(out.left, expected.left)) << blockSize;
        EXPECT_TRUE(sameBits(out.right, expected.right)) << blockSize;
    }
}

// Each event acts at its own sample, so what shares a block no longer
// matters: a fifth note steals inside a block, volume and pan change at odd
// offsets, a release setting arrives just before the note-off that reads it,
// and a pedal holds a note inside a block.
TEST(BassVoiceTest, EventsSharingABlockActAtTheirOwnSample)
{
    const std::vector<TimedMidi> timeline = {
        noteOnAt(3, 40, 100),        noteOnAt(101, 47, 90),       noteOnAt(205, 52, 110),
        noteOnAt(333, 57, 80),       noteOnAt(1555, 35, 127),     controllerAt(1601, 7, 70),
        controllerAt(1702, 10, 20),  controllerAt(2100, 103, 90), noteOffAt(2101, 40),
        controllerAt(2500, 102, 10), noteOnAt(2501, 45, 100),     controllerAt(2900, 64, 127),
        noteOffAt(3000, 47),         controllerAt(3700, 64, 0),   noteOnAt(3801, 40, 90),
        noteOffAt(5000, 52),         noteOffAt(5001, 57),         noteOffAt(6000, 35),
        noteOffAt(6001, 45),         noteOffAt(7000, 40),
    };
    const int64_t frames = 16000;
    BassHarness reference;
    const BassHarness::Stereo expected = reference.render(timeline, frames, 1);
    for (const int32_t blockSize : {64, 512, 4096}) {
        BassHarness bass;
        const BassHarness::Stereo out = bass.render(timeline, frames, blockSize);
        EXPECT_TRUE(sameBits(out.left, expected.left)) << blockSize;
        EXPECT_TRUE(sameBits(out.right, expected.right)) << blockSize;
    }
}

TEST(BassVoiceTest, ReleaseFadeLengths)
{
    const struct
    {
        float release;
        int fadeSamples;
    } cases[] = {{1.0f, 256}, {0.98f, 2204}, {0.0f, 110250}};
    for (const auto& c : cases) {
        BassHarness bass;
        bass.setParameter(kRelease, c.release);
        // The single 101-sample block puts the note-off at offset 100, its last sample.
        bass.render({noteOnAt(0, 40), noteOffAt(100, 40)}, 101, 101);
        RiDovadaVoice* voice = bass.newestVoice();
        ASSERT_NE(voice, nullptr);
        EXPECT_TRUE(voice->released);
        // Exact comparison: the release setting must yield a per-sample step of exactly 1 /
        // fadeSamples.
        EXPECT_EQ(voice->releaseStep, 1.0 / c.fadeSamples) << c.release;
        EXPECT_EQ(voice->loopCoefficient, static_cast<double>(c.release));
        int rendered = 1;   // the note-off sample itself was faded already
        // Renders one sample at a time until no voice remains; the cap of fadeSamples + 10 stops
        // the loop if the voice never ends.
        while (bass.activeVoiceCount() > 0 && rendered < c.fadeSamples + 10) {
            bass.render({}, 1, 1);
            ++rendered;
        }
        EXPECT_GE(rendered, c.fadeSamples) << c.release;
        EXPECT_LE(rendered, c.fadeSamples + 2) << c.release;
    }
}

TEST(BassVoiceTest, FourVoicesSoundAndTheOldestStopsAtOnce)
{
    // Five keys in one block: the first sounds until the fifth arrives and
    // stops there at once; from then on the rest sound exactly as the four
    // would alone.
    BassHarness five;
    BassHarness four;
    const BassHarness::Stereo withFirst = five.render(
        {noteOnAt(0, 40), noteOnAt(1, 41), noteOnAt(2, 42), noteOnAt(3, 43), noteOnAt(4, 44)}, 2048, 512);
    const BassHarness::Stereo without =
        four.render({noteOnAt(1, 41), noteOnAt(2, 42), noteOnAt(3, 43), noteOnAt(4, 44)}, 2048, 512);
    EXPECT_EQ(five.activeVoiceCount(), 4);
    // At sample 0 only key 40 is sounding, so that sample must differ from the four-note render.
    EXPECT_NE(withFirst.left[0], without.left[0]);
    // From sample 4, where the fifth note stole key 40's voice, both renders must match bit for
    // bit.
    EXPECT_TRUE(sameBits(std::vector<float>(withFirst.left.begin() + 4, withFirst.left.end()),
                         std::vector<float>(without.left.begin() + 4, without.left.end())));

    std::set<int32_t> keys;
    Voicer* manager = five.effect().voiceManager();
    manager->resetVoiceIterator();
    // Collects the keys still sounding, to show it was key 40 that was dropped.
    while (Voice* voice = manager->nextActiveVoice())
        keys.insert(voice->key);
    EXPECT_EQ(keys, (std::set<int32_t>{41, 42, 43, 44}));

    // Voices in their release fade count too.
    BassHarness released;
    released.render({noteOnAt(0, 40), noteOnAt(0, 41), noteOnAt(0, 42), noteOnAt(0, 43)}, 512, 512);
    released.render({noteOffAt(512, 40), noteOffAt(512, 41), noteOffAt(512, 42), noteOffAt(512, 43)}, 512, 512);
    released.render({noteOnAt(1024, 50)}, 512, 512);
    EXPECT_EQ(released.activeVoiceCount(), 4);
}

TEST(BassVoiceTest, ControllersMapOntoParametersAndKeepTheVolumeFactor)
{
    BassHarness bass;
    const struct
    {
        int controller;
        int32_t parameter;
    } mapped[] = {{100, kPick}, {101, kPickUp}, {102, kDamper}, {103, kRelease}, {104, kShape}};
    for (const auto& c : mapped) {
        for (const int value : {0, 127, 64}) {
            // Each value must reach the parameter as value / 127 exactly, for example 64 / 127,
            // while the manager's stored controller value stays 0.
            bass.render({controllerAt(0, c.controller, value)}, 1, 1);
            EXPECT_EQ(bass.getParameter(c.parameter), static_cast<float>(value) / 127.0f) << c.controller;
            EXPECT_EQ(bass.effect().voiceManager()->controllerValues[0][c.controller], 0) << c.controller;
        }
    }
    // Controller 1 has no parameter mapping, so the manager stores its raw value.
    bass.render({controllerAt(0, 1, 90)}, 1, 1);
    EXPECT_EQ(bass.effect().voiceManager()->controllerValues[0][1], 90);

    // Channel volume and pan during a note keep the program's Volume in the gains.
    bass.setParameter(kVolume, 0.8f);
    bass.render({noteOnAt(0, 40)}, 64, 64);
    RiDovadaVoice* voice = bass.newestVoice();
    ASSERT_NE(voice, nullptr);
    const double startGain = voice->leftGain;
    // The same product as the first test's gain, with Volume 0.8 as the last factor.
    EXPECT_DOUBLE_EQ(startGain, 0.5 * (99.0 / 127.0) * 0.8f);
    // Channel volume 99 and centre pan 64 must leave both gains exactly where the note started.
    bass.render({controllerAt(0, 7, 99), controllerAt(0, 10, 64)}, 64, 64);
    EXPECT_DOUBLE_EQ(voice->leftGain, startGain);
    EXPECT_DOUBLE_EQ(voice->rightGain, startGain);
    // Channel volume 127 turns the volume factor into 1, leaving centre pan 0.5 times Volume 0.8.
    bass.render({controllerAt(0, 7, 127)}, 64, 64);
    EXPECT_DOUBLE_EQ(voice->leftGain, 0.5 * 0.8f);
    // Pan 127 moves everything to the right: the right gain is Volume alone and the left gain is
    // 0.
    bass.render({controllerAt(0, 10, 127)}, 64, 64);
    EXPECT_DOUBLE_EQ(voice->rightGain, 1.0 * 0.8f);
    EXPECT_DOUBLE_EQ(voice->leftGain, 0.0);
}

TEST(BassVoiceTest, ExtremeSettingsStayFinite)
{
    for (const float rate : {1.0f, 100.0f, 8000.0f, 192000.0f, 1e9f}) {
        for (const float setting : {0.0f, 1.0f}) {
            BassHarness bass;
            bass.setSampleRate(rate);
            // Every parameter is set to the same extreme, 0 or 1.
            for (int32_t i = 0; i < kBassParameterCount; ++i)
                bass.setParameter(i, setting);
            const BassHarness::Stereo out = bass.render(
                {{0, 0xe0, 0, 0}, noteOnAt(0, 0), {1, 0xe0, 127, 127}, noteOnAt(2, 127), noteOffAt(700, 0),
                 noteOffAt(900, 127)},
                3000, 256);
            EXPECT_TRUE(allFinite(out)) << rate << " " << setting;
        }
    }
}

TEST(BassVoiceTest, NoSubnormalsDuringALongDecay)
{
    // A pluck keeps a small constant part while held; a string whose rails
    // cancel (the backward rail enters the forward one inverted) decays all
    // the way. Starting near the bottom of the float range, it would spend
    // its whole decay among subnormal numbers.
    for (const float damper : {0.0f, 1.0f}) {
        BassHarness bass;
        bass.setParameter(kDamper, damper);
        bass.render({noteOnAt(0, 59)}, 1, 1);
        RiDovadaVoice* voice = bass.newestVoice();
        ASSERT_NE(voice, nullptr);
        const int32_t length = voice->loopLength;
        // The rails are overwritten with two tiny impulses so that the decay starts from a known,
        // near-zero state.
        std::fill(voice->forwardRail, voice->forwardRail + length, 0.0f);
        std::fill(voice->backwardRail, voice->backwardRail + length, 0.0f);
        voice->forwardRail[5] = 1e-30f;
        voice->backwardRail[length / 2] = 1e-30f;
        voice->filterState = 0;
        bool subnormalSeen = false;
        // 400 blocks of 512 give 204800 samples, which is enough for the impulses to decay fully.
        for (int block = 0; block < 400; ++block) {
            const BassHarness::Stereo out = bass.render({}, 512, 512);
            subnormalSeen = subnormalSeen || anySubnormal(out.left.data(), out.left.size()) ||
                            anySubnormal(voice->forwardRail, static_cast<size_t>(length)) ||
                            anySubnormal(voice->backwardRail, static_cast<size_t>(length)) ||
                            std::fpclassify(static_cast<float>(voice->filterState)) == FP_SUBNORMAL;
        }
        EXPECT_FALSE(subnormalSeen) << damper;
        // The decay must end at exact zeros, not linger at small nonzero values.
        EXPECT_EQ(voice->filterState, 0.0);
        EXPECT_EQ(std::count(voice->forwardRail, voice->forwardRail + length, 0.0f), length);
    }
}

TEST(BassVoiceTest, AudioPathAllocatesNothing)
{
    BassHarness bass;
    // The event list is built once before counting starts and then resent every block: note-ons, a
    // shape controller and a note-off at offsets 0 to 250 in steps of 50.
    std::vector<AxoMidiEvent> midi(6);
    std::vector<uint8_t> listMemory(sizeof(AxoEventList) + midi.size() * sizeof(AxoEvent*));
    AxoEventList* list = reinterpret_cast<AxoEventList*>(listMemory.data());
    const uint8_t messages[6][3] = {{0x90, 40, 127}, {0x90, 47, 100}, {0xb0, 104, 80},
                                    {0x90, 52, 90},  {0x80, 40, 0},   {0x90, 59, 127}};
    for (size_t i = 0; i < midi.size(); ++i) {
        std::memset(&midi[i], 0, sizeof(AxoMidiEvent));
        midi[i].type = kAxoEventMidi;
        midi[i].deltaFrames = static_cast<int32_t>(i * 50);
        std::memcpy(midi[i].midiData, messages[i], 3);
        list->events[i] = reinterpret_cast<AxoEvent*>(&midi[i]);
    }
    list->count = static_cast<int32_t>(midi.size());
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[2] = {left.data(), right.data()};

    // Only allocations made inside the request and process loop are counted; setup allocations
    // happen before this point.
    const long before = gHeapAllocations.load();
    // Resending the same note-ons every block also drives voice stealing inside the counted
    // region.
    for (int block = 0; block < 50; ++block) {
        bass.request(kAxoRequestProcessEvents, 0, 0, list);
        bass.record->processEntry(bass.record, nullptr, outputs, 512);
    }
    EXPECT_EQ(gHeapAllocations.load(), before);
}

} // namespace
