// What the host sees of the synthesizer before it plays a note.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SynthHarness.h"
#include "synth/OxanVoices.h"
#include "tests/support/PatternedText.h"

using SynthTest::Harness;

// With a callback that answers the version query the record is filled in: 592 parameters are 16
// channels of 37, eight outputs and no inputs, while programCount stays 1 although 128 programs
// answer by index.
TEST(SynthIdentity, RecordFieldsWithHostCallback)
{
    Harness host;
    const AxoEffectRecord* const record = host.record();
    EXPECT_EQ(record->magic, kAxoMagic);
    EXPECT_EQ(record->uniqueId, axoFourCC('O', 'x', 'a', 'n'));
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->programCount, 1);
    EXPECT_EQ(record->parameterCount, 592);
    EXPECT_EQ(record->inputCount, 0);
    EXPECT_EQ(record->outputCount, 8);
    EXPECT_EQ(record->flags & 0x130, 0x130);  // instrument, replacing, state block
    EXPECT_EQ(host.request(kAxoRequestGetCategory), 2);
    EXPECT_EQ(host.request(kAxoRequestGetVersionNumber), 33554432);
    EXPECT_EQ(host.request(kAxoRequestGetInterfaceVersion), 2400);
}

TEST(SynthIdentity, WithoutCallbackTheRecordKeepsItsDefaults)
{
    // With the third argument false the record keeps its defaults: a different id, one input, two
    // outputs and flags 0x10.
    Harness host(512, 44100.0f, false);
    const AxoEffectRecord* const record = host.record();
    EXPECT_EQ(record->uniqueId, axoFourCC('N', 'o', 'E', 'f'));
    EXPECT_EQ(record->inputCount, 1);
    EXPECT_EQ(record->outputCount, 2);
    EXPECT_EQ(record->flags, 0x10);
    // The engine is built all the same.
    EXPECT_NE(host.engine(), nullptr);
    EXPECT_FLOAT_EQ(host.synth().getParameter(0), 0.5f);
}

// Each text buffer is prefilled with 'x', so a request that wrote nothing would not compare equal.
TEST(SynthIdentity, NamesAndTexts)
{
    Harness host;
    struct Case
    {
        int32_t request;
        const char* expected;
    };
    const Case cases[] = {
        {kAxoRequestGetPluginName, "Corvina"},
        {kAxoRequestGetMakerName, "Quillmark"},
        {kAxoRequestGetProductTitle, "Corvina Soft Synth"},
        {kAxoRequestGetProgramName, "Ostravin Quelb"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::memset(text, 'x', sizeof(text));
        host.request(c.request, 0, 0, text);
        EXPECT_STREQ(text, c.expected) << c.request;
    }

    // Eight 'x' and a terminator; parameter 3's unit and value text both come back as a single
    // space.
    char unit[9] = "xxxxxxxx";
    host.request(kAxoRequestGetParameterUnit, 3, 0, unit);
    EXPECT_STREQ(unit, " ");
    host.request(kAxoRequestGetParameterValueText, 3, 0, unit);
    EXPECT_STREQ(unit, " ");
}

// A host's buffer keeps what it held wherever the synthesizer has no text to
// give: request 8 for the parameters without a display name (35 and 36 of
// each channel) and for negative indices, request 29 outside the bank.
TEST(SynthIdentity, TextRequestsWriteOnlyTheTextsTheyHave)
{
    // send fixes the value argument at 0; cases with nullptr expect the buffer untouched. 37 × 15
    // + 34 = 589 is Release on channel 15, the same name as parameter 34, so names repeat every
    // 37.
    Harness host;
    const auto send = [&](int32_t request, int32_t index, char* text) { host.request(request, index, 0, text); };
    AxoTest::expectTextRequests(send, {
        {kAxoRequestGetParameterName, 0, "  Tune  "},
        {kAxoRequestGetParameterName, 37, "  Tune  "},
        {kAxoRequestGetParameterName, 16, " Cutoff "},
        {kAxoRequestGetParameterName, 34, "Release "},
        {kAxoRequestGetParameterName, 37 * 15 + 34, "Release "},
        {kAxoRequestGetParameterName, 27, "BendRnge"},
        {kAxoRequestGetParameterName, 35, nullptr},
        {kAxoRequestGetParameterName, 36, nullptr},
        {kAxoRequestGetParameterName, 37 * 3 + 36, nullptr},
        {kAxoRequestGetParameterName, -1, nullptr},
        {kAxoRequestGetProgramNameAt, 0, "Default"},
        {kAxoRequestGetProgramNameAt, 128, nullptr},
        {kAxoRequestGetProgramNameAt, -1, nullptr},
    });
}

// The four event capabilities answer 1 while an unknown one answers -1, not 0; each of the eight
// outputs reports a label from CorV 1 to CorV 8 and flags 3, and indices outside 0 to 7 answer 0.
TEST(SynthIdentity, CapabilitiesAndOutputs)
{
    Harness host;
    const char* const yes[] = {"sendAxoEvents", "sendAxoMidiEvent", "receiveAxoEvents", "receiveAxoMidiEvent"};
    for (const char* capability : yes)
        EXPECT_EQ(host.request(kAxoRequestQueryCapability, 0, 0, const_cast<char*>(capability)), 1) << capability;
    EXPECT_EQ(host.request(kAxoRequestQueryCapability, 0, 0, const_cast<char*>("offline")), -1);

    for (int32_t output = 0; output < 8; ++output) {
        AxoPinProperties pin;
        std::memset(&pin, 0, sizeof(pin));
        ASSERT_EQ(host.request(kAxoRequestDescribeOutput, output, 0, &pin), 1);
        EXPECT_EQ(std::string(pin.label), "CorV " + std::to_string(output + 1));
        EXPECT_EQ(pin.flags, 3);
    }
    AxoPinProperties pin;
    EXPECT_EQ(host.request(kAxoRequestDescribeOutput, 8, 0, &pin), 0);
    EXPECT_EQ(host.request(kAxoRequestDescribeOutput, -1, 0, &pin), 0);
}

// Index 127 is the last program that answers 1; 128 and -1 answer 0.
TEST(SynthIdentity, ProgramNamesAtIndices)
{
    Harness host;
    char text[64];
    EXPECT_EQ(host.request(kAxoRequestGetProgramNameAt, 0, 0, text), 1);
    EXPECT_GT(std::strlen(text), 0u);
    EXPECT_EQ(host.request(kAxoRequestGetProgramNameAt, 127, 0, text), 1);
    EXPECT_EQ(host.request(kAxoRequestGetProgramNameAt, 128, 0, text), 0);
    EXPECT_EQ(host.request(kAxoRequestGetProgramNameAt, -1, 0, text), 0);
}

// A 200-character name is stored cut to 63 characters plus a terminator, which fills the 64-byte
// buffer exactly; the 'x' prefill would show if no terminator were written.
TEST(SynthIdentity, HostProgramNameIsCutTo63Characters)
{
    Harness host;
    std::string longName(200, 'n');
    host.request(kAxoRequestSetProgramName, 0, 0, longName.data());
    char text[64];
    std::memset(text, 'x', sizeof(text));
    host.request(kAxoRequestGetProgramName, 0, 0, text);
    EXPECT_EQ(std::string(text), std::string(63, 'n'));
}

// Reading a channel's program-changed answer twice gives 1 both times, so reading does not clear
// it while bankChanged is set. Clearing bankChanged turns channel 4's answer to 0; a program
// change processed in a 32-sample block turns it back to 1, and clearing bankChanged once more
// gives 0 again.
TEST(SynthIdentity, EditorServicesBeforeTheEditorExists)
{
    Harness host;
    Quillmark::Oxan& synth = host.synth();
    // The engine build applies every channel's program, which raises all three flags.
    EXPECT_EQ(synth.parametersChanged, 1);
    EXPECT_EQ(synth.programNamesChanged, 1);
    EXPECT_EQ(synth.bankChanged, 1);
    // No editor is attached yet: the editor requests answer as the base does.
    EXPECT_EQ(host.record()->flags & kAxoFlagHasEditor, 0);
    AxoEditorRect* rect = nullptr;
    EXPECT_EQ(host.request(kAxoRequestEditorGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(host.request(kAxoRequestEditorOpen, 0, 0, nullptr), 0);
    // Every channel reports a changed program once, then the bank flag keeps answering.
    for (int32_t channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, channel), 1) << channel;
        EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, channel), 1) << channel;
    }
    synth.bankChanged = 0;
    EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, 4), 0);
    host.programChange(4, 77);
    host.process(32);
    EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, 4), 1);
    synth.bankChanged = 0;
    EXPECT_EQ(host.request(kAxoRequestHasChannelProgramChanged, 4), 0);
}

// Activity is set only for the channel with a sounding note after a block; after the note-off and
// 11025 further samples, 44100 / 4, the next block reports channel 6 idle.
TEST(SynthIdentity, ChannelActivityFollowsTheBlock)
{
    Harness host;
    Quillmark::Oxan& synth = host.synth();
    host.noteOn(6, 60, 100);
    host.process(128);
    for (int32_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(synth.channelActivity[channel], channel == 6 ? 1 : 0) << channel;
    host.noteOff(6, 60);
    host.renderOutput(0, 44100 / 4);
    host.process(128);
    EXPECT_EQ(synth.channelActivity[6], 0);
}
