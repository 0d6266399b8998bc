// The parameter model: host indices, editor pseudo-parameters, MIDI
// controllers and program changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SynthHarness.h"
#include "synth/OxanVoice.h"
#include "synth/OxanVoices.h"
#include "synth/dsp/ADSR.h"

using SynthTest::Harness;
using namespace Quillmark;

namespace {

// Factory programs differ from the defaults; start these tests from a default bank.
void loadDefaultPrograms(Harness& host)
{
    // Resets every program record to its defaults first, then reloads the channels so they play
    // the reset records and not what they held before. Only then is the bank written out and
    // loaded back through the harness, so the request side holds the same bank as the engine.
    OxanVoices& bank = *host.engine();
    for (int32_t p = 0; p < kProgramCount; ++p)
        initProgram(*bank.getProgramRecord(p));
    bank.reloadAllChannels();
    // Through the state request, so the request side holds the same bank.
    std::vector<uint8_t> block(kOxanBankBufferSize);
    // writeBank fills a buffer of kOxanBankBufferSize bytes and returns the length it wrote; the
    // block is cut to that length before it is loaded.
    block.resize(static_cast<size_t>(bank.writeBank(block.data(), 1)));
    host.loadState(block);
    host.engine();
}

}  // namespace

TEST(SynthParameters, DefaultsOfANewProgram)
{
    Harness host;
    loadDefaultPrograms(host);
    // Parameter 16 sits at 37 * 5 + 16 because each channel owns a run of 37 indices; on channel 5
    // it reads its default of 0.5.
    EXPECT_FLOAT_EQ(host.synth().getParameter(27), 0.16666667f);
    EXPECT_EQ(host.synth().getParameter(28), 1.0f);
    EXPECT_FLOAT_EQ(host.synth().getParameter(37 * 5 + 16), 0.5f);
}

TEST(SynthParameters, HostIndicesClampAndQuantise)
{
    Harness host;
    loadDefaultPrograms(host);
    struct Case
    {
        int32_t index;
        float value;
        float expected;
    };
    // Each case is written through the record's entry and read back the same way. Out-of-range
    // values are clamped into 0..1, and parameter 35 of channel 2 is kept as a bit.
    const Case cases[] = {
        {16, 1.7f, 1.0f},                // clamped above
        {16, -0.3f, 0.0f},               // clamped below
        {37 * 2 + 35, 0.3f, 1.0f},       // Mono: any non-zero value sets the bit
        {37 * 2 + 35, 0.0f, 0.0f},
        {37 * 15 + 0, 0.25f, 0.25f},     // last channel
        {37 * 4 + 28, 0.0f, 0.0f},       // OscMod cleared
    };
    for (const Case& c : cases) {
        host.record()->setParameterEntry(host.record(), c.index, c.value);
        EXPECT_EQ(host.record()->getParameterEntry(host.record(), c.index), c.expected) << c.index;
    }
}

TEST(SynthParameters, OutOfRangeIndicesAndNaNAreIgnored)
{
    Harness host;
    loadDefaultPrograms(host);
    // Each channel has 37 indices and there are 16 channels, so 592 (37 * 16) is the first index
    // past the end. Every bad index reads back 0 and never stores 0.9. A NaN sent to a valid index
    // leaves its default of 0.5 in place.
    const int32_t bad[] = {-1, 592, 100000, std::numeric_limits<int32_t>::min()};
    for (int32_t index : bad) {
        host.record()->setParameterEntry(host.record(), index, 0.9f);
        EXPECT_EQ(host.record()->getParameterEntry(host.record(), index), 0.0f) << index;
    }
    host.synth().setParameter(16, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(host.synth().getParameter(16), 0.5f);
}

TEST(SynthParameters, ChannelsAreIndependent)
{
    Harness host;
    loadDefaultPrograms(host);
    // Sets parameter 16 on channel 3 only. Each of the other 15 channels must still read its
    // default of 0.5, so no channel's run of 37 indices overlaps another's.
    host.synth().setParameter(37 * 3 + 16, 0.9f);
    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_FLOAT_EQ(host.synth().getParameter(37 * channel + 16), channel == 3 ? 0.9f : 0.5f) << channel;
}

TEST(SynthParameters, EditorPseudoParameters)
{
    Harness host;
    loadDefaultPrograms(host);
    Oxan& synth = host.synth();
    struct Case
    {
        int32_t index;
        float value;
        float readBack;
    };
    // The program pseudo-parameter rounds to 127 steps: 0.5 * 127 = 63.5 reads back as 64 / 127,
    // and 0.004 * 127 = 0.508 reads back as 1 / 127. The editor channel rounds down over 15 steps:
    // 0.99 * 15 = 14.85 gives channel 14.
    const Case cases[] = {
        {kProgram, 1.0f, 1.0f},                 // 127
        {kProgram, 0.5f, 64.0f / 127.0f},       // floor(64.49999)
        {kProgram, 0.004f, 1.0f / 127.0f},
        {kPolyphony, 0.5f, 0.5f},
        {kOutputPair, 0.5f, 0.5f},
        {kEditorChannel, 0.99f, 14.0f / 15.0f},
    };
    for (const Case& c : cases) {
        synth.setEditorParameter(c.index, c.value);
        EXPECT_FLOAT_EQ(synth.getEditorParameter(c.index), c.readBack) << c.index << " " << c.value;
    }
    EXPECT_EQ(host.engine()->getEditorChannel(), 14);
    // Each pseudo-parameter is also checked on the engine side. Polyphony 0.5 must give a voice
    // limit of 33.
    synth.setEditorParameter(kPolyphony, 0.5f);
    EXPECT_EQ(host.engine()->getVoiceLimit(), 33);
    synth.setEditorParameter(kEditorChannel, 0.0f);
    // The editor channel goes back to 0 first, so the output pair setting lands on channel 0 and
    // its routing word reads 2.
    synth.setEditorParameter(kOutputPair, 0.5f);
    EXPECT_EQ(host.engine()->channelOutput[0], 2);
    EXPECT_EQ(synth.getEditorParameter(37), 0.0f);
}

TEST(SynthParameters, CopyPasteAndSwapPrograms)
{
    Harness host;
    loadDefaultPrograms(host);
    Oxan& synth = host.synth();
    // Cutoff 0.2 is copied from channel 0, the editor moves to channel 1 (1 / 15 * 15 = 1), and
    // the program is pasted there. Swapping then exchanges channel 1's program with the copied
    // one, so channel 1's cutoff reads its default of 0.5 again.
    synth.setEditorParameter(kCutoff, 0.2f);
    synth.setEditorParameter(kCopyProgram, 1.0f);
    synth.setEditorParameter(kEditorChannel, 1.0f / 15.0f);
    ASSERT_EQ(host.engine()->getEditorChannel(), 1);
    synth.setEditorParameter(kPasteProgram, 1.0f);
    EXPECT_FLOAT_EQ(synth.getEditorParameter(kCutoff), 0.2f);
    synth.setEditorParameter(kSwapProgram, 1.0f);  // back to what channel 1 had before the paste
    EXPECT_FLOAT_EQ(synth.getEditorParameter(kCutoff), 0.5f);
}

TEST(SynthParameters, EditorAutomationTellsTheHostTheChannelsIndex)
{
    Harness host;
    loadDefaultPrograms(host);
    // For each channel the host must receive exactly one automation call, at kCutoff + 37 *
    // channel. For channel 7 that index is kCutoff + 259.
    for (int32_t channel : {0, 7, 14, 15}) {
        SynthTest::recordedAutomation().clear();
        host.synth().setEditorParameter(kEditorChannel, channel / 15.0f);
        host.synth().setParameterAndNotify(kCutoff, 0.3f);
        ASSERT_EQ(SynthTest::recordedAutomation().size(), 1u);
        EXPECT_EQ(SynthTest::recordedAutomation()[0].index, kCutoff + 37 * channel) << channel;
        EXPECT_FLOAT_EQ(SynthTest::recordedAutomation()[0].value, 0.3f);
    }
    // Pseudo-parameters are not automated.
    SynthTest::recordedAutomation().clear();
    host.synth().setParameterAndNotify(kVolume, 0.3f);
    EXPECT_TRUE(SynthTest::recordedAutomation().empty());
}

TEST(SynthParameters, MidiControllerMap)
{
    struct Case
    {
        int32_t controller;
        int32_t value;
        int32_t parameter;
        float expected;
    };
    const Case cases[] = {
        {74, 127, kCutoff, 1.0f},     {71, 0, kReson, 0.0f},     {5, 64, kGlide, 64.0f / 127.0f},
        {43, 64, kRelease, 1.0f},     {43, 63, kRelease, 0.0f},  {126, 100, kMono, 1.0f},
        {11, 127, kLadder, 1.0f},     {24, 127, kO1Wave, 1.0f},  {44, 127, kSpread, 1.0f},
    };
    // Each case uses a fresh harness, so channels 1 and 2 start from defaults. A block must be
    // processed before the controller on channel 2 reaches the parameter. Controller 43 acts as a
    // switch at 64: a value of 64 reads 1 and 63 reads 0. Controller 5 maps linearly, so 64 reads
    // 64 / 127.
    for (const Case& c : cases) {
        Harness host;
        loadDefaultPrograms(host);
        host.controller(2, c.controller, c.value);
        host.process(64);
        EXPECT_FLOAT_EQ(host.synth().getParameter(37 * 2 + c.parameter), c.expected) << "controller " << c.controller;
        EXPECT_FLOAT_EQ(host.synth().getParameter(37 * 1 + c.parameter), kParameterInfo[c.parameter].defaultValue)
            << "channel 1 untouched, controller " << c.controller;
    }
}

TEST(SynthParameters, UnmappedControllersRaiseNoFlags)
{
    Harness host;
    loadDefaultPrograms(host);
    Oxan& synth = host.synth();
    // The flags are cleared so that each one can be seen rising from a single controller.
    // Controller 32 must leave both flags at zero.
    synth.parametersChanged = 0;
    synth.bankChanged = 0;
    host.controller(0, 32, 100);
    host.process(64);
    EXPECT_EQ(synth.parametersChanged, 0);
    EXPECT_EQ(synth.bankChanged, 0);
    host.controller(0, 7, 100);  // volume: flags, no program parameter
    host.process(64);
    EXPECT_EQ(synth.parametersChanged, 1);
    EXPECT_EQ(synth.bankChanged, 1);
}

TEST(SynthParameters, EnvelopeChangesReachEveryChannelPlayingTheProgram)
{
    Harness host;
    loadDefaultPrograms(host);
    Oxan& synth = host.synth();
    // Channel 5 is moved onto program 3, so a change made through channel 3's indices must reach
    // both channels' envelope templates. Channel 4 keeps an attack of 0.
    host.programChange(5, 3);  // channels 3 and 5 now share program 3
    host.process(64);
    synth.setParameter(37 * 3 + kVcaAttck, 0.7f);
    // The comma expression calls host.engine() first, so the engine step runs, then discards its
    // result and reads the template from synth.
    EXPECT_FLOAT_EQ((host.engine(), synth).getAmpTemplate(3)->getAttack(), 0.7f);
    EXPECT_FLOAT_EQ((host.engine(), synth).getAmpTemplate(5)->getAttack(), 0.7f);
    EXPECT_FLOAT_EQ((host.engine(), synth).getAmpTemplate(4)->getAttack(), 0.0f);

    // With kRelease switched on, the release of both the amp and the filter templates must read
    // the decay value 0.6, on both channels that share the program.
    synth.setParameter(37 * 5 + kRelease, 1.0f);
    synth.setParameter(37 * 5 + kVcaDecay, 0.6f);
    for (int32_t channel : {3, 5}) {
        EXPECT_FLOAT_EQ((host.engine(), synth).getAmpTemplate(channel)->getRelease(), 0.6f) << channel;
        EXPECT_FLOAT_EQ((host.engine(), synth).getFilterTemplate(channel)->getRelease(), 0.6f) << channel;
    }
}

TEST(SynthParameters, ProgramChangeToTheSameProgramKeepsVoices)
{
    Harness host;
    loadDefaultPrograms(host);
    host.noteOn(4, 60, 100);
    host.process(64);
    ASSERT_EQ(host.engine()->activeCount, 1);
    // Channel 4 is sent the program it already plays, so its sounding voice must survive. A change
    // to program 9 must end the voice.
    host.programChange(4, 4);
    host.process(64);
    EXPECT_EQ(host.engine()->activeCount, 1);
    host.programChange(4, 9);
    host.process(64);
    EXPECT_EQ(host.engine()->activeCount, 0);
    // The program change is sent to channel 4, so the editor channel stays at 0; only channel 4's
    // program parameter reads 9 / 127.
    EXPECT_FLOAT_EQ(host.synth().getEditorParameter(kEditorChannel), 0.0f);
    EXPECT_FLOAT_EQ(host.engine()->getParameter(4, kProgram), 9.0f / 127.0f);
}

TEST(SynthParameters, AutomationReachesSoundingNotesAfterAProgramAssignment)
{
    Harness host;
    loadDefaultPrograms(host);
    Oxan& synth = host.synth();
    // The editor channel is 0, so this assigns program 20 to channel 0 before the note starts. The
    // oscillator level that follows goes to channel 0's index, and the voice that is already
    // sounding must pick it up.
    synth.setEditorParameter(kProgram, 20.0f / 127.0f);  // channel 0 plays program 20
    host.noteOn(0, 60, 100);
    host.process(64);
    Voice* const voice = host.engine()->activeHead;
    ASSERT_NE(voice, nullptr);
    // The voice's oscillator level is saved so that a change can be seen after the next engine
    // step.
    const double before = static_cast<OxanVoice*>(voice)->oscLevel1;
    synth.setParameter(kO1Vol, 0.1f);
    host.engine();  // the next block takes it
    EXPECT_NE(static_cast<OxanVoice*>(voice)->oscLevel1, before);
    EXPECT_EQ(host.engine()->getChannelProgram(0), 20);
}

TEST(SynthParameters, ChannelProgramQueries)
{
    Harness host;
    EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, 3), 1);   // first query: a new program
    EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, 16), 0);  // outside 0..15
    EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, -1), 0);
}

TEST(SynthParameters, RenameCutsAndRaisesFlags)
{
    Harness host;
    Oxan& synth = host.synth();
    synth.parametersChanged = synth.programNamesChanged = synth.bankChanged = 0;
    // The 100-character name must come back cut to 63 characters, which fills the 64-byte buffer
    // together with its terminator. All three flags rise once.
    const std::string longName(100, 'q');
    synth.renameProgram(5, longName.c_str());
    char text[64];
    ASSERT_EQ(host.request(kAxoRequestGetProgramNameAt, 5, 0, text), 1);
    EXPECT_EQ(std::string(text), std::string(63, 'q'));
    EXPECT_EQ(synth.parametersChanged, 1);
    EXPECT_EQ(synth.programNamesChanged, 1);
    EXPECT_EQ(synth.bankChanged, 1);
    // Indices 128 and -1 lie outside the program range. These calls only have to return.
    synth.renameProgram(128, "ignored");
    synth.renameProgram(-1, "ignored");
}
