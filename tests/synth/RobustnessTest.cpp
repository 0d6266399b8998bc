// The audio path under awkward hosts: long blocks, no callback, no rate or
// block size, decaying voices, several instances, repeated activation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SynthHarness.h"
#include "synth/OxanVoice.h"
#include "synth/OxanVoices.h"

using SynthTest::Harness;
using namespace Quillmark;

namespace {

void playPhrase(Harness& host)
{
    // Four notes on channels 0, 1, 2 and 5 at deltas 0, 13, 200 and 700. A delta of 700 lies past
    // two 256-sample blocks, so it lands in a later piece.
    host.noteOn(0, 60, 100);
    host.noteOn(1, 64, 90, 13);
    host.noteOn(2, 67, 80, 200);
    host.noteOn(5, 40, 127, 700);
}

// Delivers one MIDI event straight to the effect.
void sendOne(Oxan& synth, const AxoMidiEvent& event)
{
    // The event list takes a non-const pointer, so the const event is copied first and its address
    // is listed as the single entry.
    AxoMidiEvent copy = event;
    AxoFixedEventList<1> events;
    events.count = 1;
    events.events[0] = reinterpret_cast<AxoEvent*>(&copy);
    synth.receiveEvents(events.list());
}

double energyOf(const std::vector<float>& signal)
{
    double energy = 0.0;
    for (float v : signal)
        energy += static_cast<double>(v) * v;
    return energy;
}

bool isSubnormal(double value)
{
    return std::fpclassify(value) == FP_SUBNORMAL;
}

}  // namespace

TEST(SynthRobustness, LongHostBlocksRenderAsPiecesOfTheBlockSize)
{
    Harness whole(256);
    Harness pieces(256);
    playPhrase(whole);
    playPhrase(pieces);
    whole.process(1000);
    std::vector<float> expected;
    // 256 + 256 + 256 + 232 = 1000, so the pieces cover the same span as the single 1000-sample
    // call. The two renderings must match sample for sample.
    pieces.flushEvents();
    for (int32_t count : {256, 256, 256, 232}) {
        pieces.process(count);
        expected.insert(expected.end(), pieces.output(0).begin(), pieces.output(0).begin() + count);
    }
    const std::vector<float> got(whole.output(0).begin(), whole.output(0).begin() + 1000);
    EXPECT_EQ(got, expected);
}

TEST(SynthRobustness, WithoutCallbackVoicesWriteOnlyTheTwoDeclaredOutputs)
{
    Quillmark::Oxan synth(nullptr);
    ASSERT_EQ(synth.getHostRecord()->outputCount, 2);
    synth.setEditorParameter(kOutputPair, 1.0f);  // channel 0 asks for pair 3
    // Both buffers start filled with 7.0 so that writes can be seen. The voice asks for pair 3,
    // but only two outputs exist, and the left one must still carry sound.
    std::vector<float> left(512, 7.0f);
    std::vector<float> right(512, 7.0f);
    float* outputs[2] = {left.data(), right.data()};  // the sanitizer catches any reach past these
    sendOne(synth, SynthTest::midi(0, 0x90, 60, 100));
    synth.processBlock(nullptr, outputs, 512);
    EXPECT_GT(energyOf(left), 0.0);  // folded onto the one declared pair
}

TEST(SynthRobustness, NotesPlayAndEndWithoutRateOrBlockSizeFromTheHost)
{
    Quillmark::Oxan synth(&SynthTest::hostCallback);
    std::vector<std::vector<float>> buffers(8, std::vector<float>(1024));
    float* outputs[8];
    for (int32_t o = 0; o < 8; ++o)
        outputs[o] = buffers[o].data();
    sendOne(synth, SynthTest::midi(0, 0x90, 60, 100));
    synth.processBlock(nullptr, outputs, 1024);
    EXPECT_GT(energyOf(buffers[0]), 0.0);
    sendOne(synth, SynthTest::midi(0, 0x80, 60, 0));
    // After the note-off, blocks of 1024 samples run until no voice is left, with a limit of 400
    // blocks. The count must reach zero within that limit.
    for (int block = 0; block < 400 && synth.getPatchBank()->activeCount > 0; ++block)
        synth.processBlock(nullptr, outputs, 1024);
    EXPECT_EQ(synth.getPatchBank()->activeCount, 0);
}

TEST(SynthRobustness, DecayingVoicesLeaveNoSubnormals)
{
    // Both filter modes are checked with full sustain and a low cutoff. Once the oscillator and
    // noise levels are 0, 800 blocks of decay run, and no output sample may be subnormal.
    for (float ladder : {0.0f, 1.0f}) {
        Harness host(256);
        Oxan& synth = host.synth();
        synth.setParameter(kLadder, ladder);
        synth.setParameter(kVcaSustn, 1.0f);
        synth.setParameter(kCutoff, 0.2f);
        host.noteOn(0, 60, 100);
        host.renderOutput(0, 2048);
        // The oscillators fall silent while the note holds: the filter decays towards zero.
        for (int32_t level : {kO1Vol, kO2Vol, kO3Vol, kNoiseVol})
            synth.setParameter(level, 0.0f);
        for (int block = 0; block < 800; ++block) {
            host.process(256);
            for (int32_t o = 0; o < 2; ++o)
                for (int32_t n = 0; n < 256; ++n)
                    ASSERT_FALSE(isSubnormal(host.output(o)[n])) << "ladder " << ladder << " block " << block;
        }
        const OxanVoice* const voice = static_cast<const OxanVoice*>(host.engine()->activeHead);
        ASSERT_NE(voice, nullptr);
        // The filter state of the voice that is still held is checked as well. The last ladder
        // stage is also checked after narrowing it to float, where a small double can become
        // subnormal.
        const double states[] = {voice->svfBand, voice->svfHigh, voice->svfDrive, voice->filterOut,
                                 voice->ladderInputPrev, voice->ladderStage[0], voice->ladderStage[1],
                                 voice->ladderStage[2], voice->ladderStage[3], voice->ladderFeedback};
        for (double state : states)
            EXPECT_FALSE(isSubnormal(state)) << "ladder " << ladder;
        EXPECT_FALSE(isSubnormal(static_cast<float>(voice->ladderStage[3])));
    }
}

TEST(SynthRobustness, RenderingIsDeterministic)
{
    Harness first(128);
    Harness second(128);
    // Both instances get the same settings, noise and a controller included. Their 8192-sample
    // outputs must be bit-identical.
    for (Harness* host : {&first, &second}) {
        host->synth().setParameter(kNoiseVol, 0.5f);
        host->synth().setParameter(37 + kLadder, 1.0f);
        host->controller(0, 1, 100);
        playPhrase(*host);
    }
    EXPECT_EQ(first.renderOutput(0, 8192), second.renderOutput(0, 8192));
}

TEST(SynthRobustness, DestroyingOneInstanceLeavesTheOtherPlaying)
{
    Harness reference(256);
    auto keeper = std::make_unique<Harness>(256);
    auto other = std::make_unique<Harness>(256);
    playPhrase(reference);
    playPhrase(*keeper);
    playPhrase(*other);
    // The keeper must match the reference both before and after the other instance is destroyed
    // while it is playing.
    EXPECT_EQ(keeper->renderOutput(0, 2048), reference.renderOutput(0, 2048));
    other->renderOutput(0, 2048);
    other.reset();
    EXPECT_EQ(keeper->renderOutput(0, 8192), reference.renderOutput(0, 8192));
}

TEST(SynthRobustness, RepeatedActivationWithMonoVoicesSounding)
{
    Harness host(256);
    host.synth().setParameter(kMono, 1.0f);
    host.synth().setParameter(37 + kMono, 1.0f);
    host.noteOn(0, 60, 100);
    host.noteOn(1, 62, 100);
    host.process(256);
    // Activation is requested three times while mono voices sound on channels 0 and 1, then
    // switched off and on once more. Controller 123, the MIDI all-notes-off message, must then end
    // every voice within one second of output.
    for (int i = 0; i < 3; ++i) {
        host.request(kAxoRequestSetActive, 0, 1);
        host.noteOn(0, 64 + i, 100);
        host.noteOn(1, 70 + i, 100);
        host.process(256);
    }
    host.request(kAxoRequestSetActive, 0, 0);
    host.request(kAxoRequestSetActive, 0, 1);
    host.noteOn(0, 72, 100);
    host.renderOutput(0, 4096);
    EXPECT_GE(host.engine()->activeCount, 1);
    host.controller(0, 123, 0);
    host.renderOutput(0, 44100);
    EXPECT_EQ(host.engine()->activeCount, 0);
}
