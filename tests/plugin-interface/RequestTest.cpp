/*
 * Drives AudioEffect::handleRequest code by code and checks each answer and side effect. The
 * request helper forwards its arguments with zeroed defaults, and defaultAnswer gives what an
 * effect that overrides nothing must return. BareEffect, VerboseEffect and SilentEffect provide
 * effects with default text, oversized text, and no text with true answers. Later tests use
 * TestEffect and TestEditor to check that program, rate, state, editor, key and category requests
 * reach the right override with the right arguments. The file ends with the plain AEffEditor
 * defaults.
 */
#include "PluginTestSupport.h"
#include "tests/support/PatternedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Calls handleRequest directly rather than through the host record's entry; arguments left out are
// zero or null.
intptr_t request(AudioEffect& effect, int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                 float option = 0.0f)
{
    return effect.handleRequest(code, index, value, pointer, option);
}

// The answer of every request 0 to 79 on an effect that overrides nothing,
// without an editor and without a host. Codes not listed answer 0.
intptr_t defaultAnswer(int32_t code)
{
    // The sweep below compares every code up to kAxoRequestLast + 2 with this table, so any new
    // non-zero default answer must be added here.
    switch (code) {
    case kAxoRequestIdentify:
        return kAxoIdentifyAnswer;
    case kAxoRequest26:
        return 1;
    case kAxoRequestGetInterfaceVersion:
        return kAxoInterfaceVersion;
    case kAxoRequest63:
        return -1;
    default:
        return 0;
    }
}

// Overrides only processBlock, so every request meets the base class behaviour.
struct BareEffect : AudioEffectX
{
    BareEffect() : AudioEffectX(nullptr, 4, 3) {}
    void processBlock(float**, float**, int32_t) override {}
};

TEST(Requests, EveryCodeAnswersItsDefault)
{
    // The two codes past kAxoRequestLast check that unknown codes answer 0.
    for (int32_t code = 0; code <= kAxoRequestLast + 2; ++code) {
        // A scratch buffer big enough for any request's pointer; text requests
        // may write only an empty text into it.
        alignas(16) unsigned char scratch[256];
        std::memset(scratch, 'x', sizeof(scratch));
        // A fresh effect per code keeps one request's state change from shifting the next code's
        // answer.
        BareEffect effect;
        EXPECT_EQ(request(effect, code, 0, 0, scratch), defaultAnswer(code)) << "code " << code;
        // Bytes 0 to 7 may change: a text request writes its terminator at byte 0, and
        // kAxoRequest69 clears a pointer through its pointer argument, which takes up to eight
        // bytes.
        for (size_t i = 8; i < sizeof(scratch); ++i)
            ASSERT_EQ(scratch[i], 'x') << "code " << code << " wrote byte " << i;

        // No request may touch a null pointer.
        BareEffect other;
        // A second fresh effect, so the null-pointer call does not depend on what the scratch call
        // changed.
        EXPECT_EQ(request(other, code, 0, 0, nullptr), defaultAnswer(code)) << "code " << code;
    }
}

TEST(Requests, DefaultTextRequestsWriteAnEmptyText)
{
    const int32_t textCodes[] = {kAxoRequestGetProgramName, kAxoRequestGetParameterUnit,
                                 kAxoRequestGetParameterValueText, kAxoRequestGetParameterName};
    for (const int32_t code : textCodes) {
        // Each default text request, asked at parameter index 1, must write only the terminator at
        // text[0].
        BareEffect effect;
        char text[16];
        std::memset(text, 'x', sizeof(text));
        request(effect, code, 1, 0, text);
        EXPECT_EQ(text[0], '\0') << "code " << code;
        EXPECT_EQ(text[1], 'x') << "code " << code;
    }
}

TEST(Requests, NullTextIsNotPassedOn)
{
    TestEffect effect;
    // A null buffer is answered 0 without calling getParameterName, as textCalls stays 0. A real
    // buffer reaches it exactly once.
    EXPECT_EQ(request(effect, kAxoRequestGetParameterName, 0, 0, nullptr), 0);
    EXPECT_EQ(effect.textCalls, 0);
    char text[9];
    request(effect, kAxoRequestGetParameterName, 0, 0, text);
    EXPECT_EQ(effect.textCalls, 1);
}

// Writes texts longer than any host buffer holds.
struct VerboseEffect : BareEffect
{
    // Writes count letters and a terminator, count + 1 bytes, whatever the buffer. 100 'p' take
    // 101 bytes, more than the 81-byte buffer the test below hands in.
    static void fill(char* text, char letter, size_t count)
    {
        std::memset(text, letter, count);
        text[count] = '\0';
    }
    void getCurrentProgramName(char* text) override { fill(text, 'p', 100); }
    void getParameterUnit(int32_t, char* text) override { fill(text, 'u', 20); }
    void getParameterValueText(int32_t, char* text) override { fill(text, 'v', 9); }
    void getParameterName(int32_t, char* text) override { fill(text, 'n', 8); }
    bool getProgramNameAt(int32_t, int32_t index, char* text) override
    {
        fill(text, 'a', 70);
        // Answers true only for program 0; the last case below relies on this for its false
        // answer.
        return index == 0;
    }
    bool getPluginName(char* text) override { fill(text, 'e', 64); return true; }
    bool getMakerName(char* text) override { fill(text, 'm', 63); return true; }
    bool getProductTitle(char* text) override { fill(text, 't', 200); return true; }
};

TEST(Requests, TextAnswersFitTheHostBuffer)
{
    // Program and plug-in names are cut to 63 characters, and unit, value text and parameter name
    // to 8: 100 'p' become 63 and 9 'v' become 8. The first four codes answer 0 even though they
    // wrote text, and the rest answer 1.
    const struct { int32_t code; int32_t index; intptr_t answer; std::string expected; } cases[] = {
        {kAxoRequestGetProgramName, 0, 0, std::string(63, 'p')},
        {kAxoRequestGetParameterUnit, 0, 0, std::string(8, 'u')},
        {kAxoRequestGetParameterValueText, 0, 0, std::string(8, 'v')},
        {kAxoRequestGetParameterName, 0, 0, std::string(8, 'n')},
        {kAxoRequestGetProgramNameAt, 0, 1, std::string(63, 'a')},
        {kAxoRequestGetPluginName, 0, 1, std::string(63, 'e')},
        {kAxoRequestGetMakerName, 0, 1, std::string(63, 'm')},
        {kAxoRequestGetProductTitle, 0, 1, std::string(63, 't')},
        // An answer of false leaves the host's buffer as it was.
        {kAxoRequestGetProgramNameAt, 1, 0, std::string(80, 'x')},
    };
    for (const auto& c : cases) {
        VerboseEffect effect;
        char text[81];
        std::memset(text, 'x', 80);
        text[80] = '\0';
        EXPECT_EQ(request(effect, c.code, c.index, 0, text), c.answer) << "code " << c.code;
        EXPECT_EQ(std::string(text), c.expected) << "code " << c.code;
        // Marks where the bytes that must stay 'x' begin. For a true answer or a code below
        // kAxoRequestProcessEvents, that is the cut text plus its terminator. Otherwise it is 0,
        // so a false answer must leave all 80 bytes. For example, 63 'p' leave bytes 64 to 79
        // untouched.
        const size_t written = c.answer != 0 || c.code < kAxoRequestProcessEvents ? c.expected.size() + 1 : 0;
        for (size_t i = written; i < 80; ++i)
            ASSERT_EQ(text[i], 'x') << "code " << c.code << " wrote byte " << i;
    }
}

// Has no text to give, though it answers true where an answer is asked.
struct SilentEffect : BareEffect
{
    void getCurrentProgramName(char*) override {}
    void getParameterUnit(int32_t, char*) override {}
    void getParameterValueText(int32_t, char*) override {}
    void getParameterName(int32_t, char*) override {}
    bool getProgramNameAt(int32_t, int32_t, char*) override { return true; }
    bool getPluginName(char*) override { return true; }
    bool getMakerName(char*) override { return true; }
    bool getProductTitle(char*) override { return true; }
};

TEST(Requests, AnEffectThatWritesNoTextLeavesTheHostsBuffer)
{
    const struct { int32_t code; intptr_t answer; } cases[] = {
        {kAxoRequestGetProgramName, 0},  {kAxoRequestGetParameterUnit, 0}, {kAxoRequestGetParameterValueText, 0},
        {kAxoRequestGetParameterName, 0}, {kAxoRequestGetProgramNameAt, 1}, {kAxoRequestGetPluginName, 1},
        {kAxoRequestGetMakerName, 1},    {kAxoRequestGetProductTitle, 1},
    };
    for (const auto& c : cases) {
        SilentEffect effect;
        AxoEffectRecord* const record = effect.getHostRecord();
        AxoTest::PatternedText text;
        // Goes through the record's requestEntry, as a host would. Since the effect writes
        // nothing, the host's buffer must come back as it was handed in, even for codes that
        // answer 1.
        EXPECT_EQ(record->requestEntry(record, c.code, 0, 0, text.bytes, 0.0f), c.answer) << "code " << c.code;
        EXPECT_TRUE(text.holds(nullptr)) << "code " << c.code;
    }
}

TEST(Requests, ProgramChangesOnlyToAValidIndex)
{
    // Each case first selects program 1, so a rejected value still reads back as 1. With four
    // programs, 0 to 3 are valid and 4 and -1 are not. 1 << 32 would read as 0 if cut to 32 bits,
    // yet it is still rejected.
    const struct { intptr_t value; int32_t expected; } cases[] = {
        {2, 2}, {0, 0}, {3, 3}, {4, 1}, {-1, 1}, {intptr_t(1) << 32, 1},
    };
    for (const auto& c : cases) {
        TestEffect effect(nullptr, 4);
        request(effect, kAxoRequestSetProgram, 0, 1);
        // SetProgram answers 0 whether or not the change happened.
        EXPECT_EQ(request(effect, kAxoRequestSetProgram, 0, c.value), 0);
        EXPECT_EQ(request(effect, kAxoRequestGetProgram), c.expected) << c.value;
    }
}

TEST(Requests, RateBlockSizeAndActivation)
{
    TestEffect effect;
    // The rate arrives in the float option and the block size in the value.
    request(effect, kAxoRequestSetSampleRate, 0, 0, nullptr, 48000.0f);
    request(effect, kAxoRequestSetBlockSize, 0, 256);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 256);

    // Value 0 deactivates. Any other value, here 7 and -1, activates.
    request(effect, kAxoRequestSetActive, 0, 0);
    EXPECT_EQ(effect.deactivateCalls, 1);
    EXPECT_EQ(effect.activateCalls, 0);
    request(effect, kAxoRequestSetActive, 0, 7);
    request(effect, kAxoRequestSetActive, 0, -1);
    EXPECT_EQ(effect.activateCalls, 2);
    EXPECT_EQ(effect.deactivateCalls, 1);
}

TEST(Requests, StateDataPassesSizeAndOneProgramFlag)
{
    TestEffect effect;
    char block[64];
    // Index 1 sets oneProgram, and the answer 20 is TestEffect's size / 2 for 40.
    EXPECT_EQ(request(effect, kAxoRequestSetStateData, 1, 40, block), 20);
    EXPECT_EQ(effect.stateData, block);
    EXPECT_EQ(effect.stateSize, 40);
    EXPECT_TRUE(effect.stateOneProgram);
    EXPECT_EQ(request(effect, kAxoRequestSetStateData, 0, 64, block), 32);
    EXPECT_FALSE(effect.stateOneProgram);

    // Sizes that cannot be a block, and a missing block, reach nothing.
    const intptr_t badSizes[] = {-1, intptr_t(std::numeric_limits<int32_t>::max()) + 1};
    for (const intptr_t size : badSizes) {
        effect.stateSize = -7;
        EXPECT_EQ(request(effect, kAxoRequestSetStateData, 0, size, block), 0);
        EXPECT_EQ(effect.stateSize, -7) << size;
    }
    EXPECT_EQ(request(effect, kAxoRequestSetStateData, 0, 8, nullptr), 0);
    EXPECT_EQ(effect.stateSize, -7);
}

TEST(Requests, EditorRequestsReachTheEditor)
{
    TestEffect effect;
    TestEditor* const editor = new TestEditor(&effect);
    int window = 0;

    AxoEditorRect* rect = nullptr;
    // The rectangle pointer is written through the pointer argument, and the editor's true answer
    // comes back as 1.
    EXPECT_EQ(request(effect, kAxoRequestEditorGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor->rect);
    EXPECT_EQ(request(effect, kAxoRequestEditorOpen, 0, 0, &window), 1);
    EXPECT_EQ(editor->window(), &window);
    // Idle and close answer 0 whatever the editor does. Close also clears the window that open
    // stored.
    EXPECT_EQ(request(effect, kAxoRequestEditorIdle), 0);
    EXPECT_EQ(editor->idleCalls, 1);
    EXPECT_EQ(request(effect, kAxoRequestEditorSetKnobDragStyle, 0, 2), 1);
    EXPECT_EQ(editor->lastStyle, 2);
    EXPECT_EQ(request(effect, kAxoRequestEditorClose), 0);
    EXPECT_EQ(editor->closeCalls, 1);
    EXPECT_EQ(editor->window(), nullptr);

    // An editor answering false gives 0 even though it wrote a rectangle.
    editor->answer = false;
    rect = nullptr;
    EXPECT_EQ(request(effect, kAxoRequestEditorGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, &editor->rect);
    EXPECT_EQ(request(effect, kAxoRequestEditorOpen, 0, 0, &window), 0);
    // Character 97 goes in as index; the editor's false answer comes back as 0.
    EXPECT_EQ(request(effect, kAxoRequestEditorKeyDown, 97), 0);
    EXPECT_EQ(request(effect, kAxoRequestEditorSetKnobDragStyle, 0, 1), 0);
}

TEST(Requests, KeyRequestsBuildTheKeyCode)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The character comes from index and the virtual key from the low byte of value: 0x1234 gives
    // 0x34 and -1 gives 0xFF. Modifiers come from option, cut toward zero and wrapped to a byte:
    // 2.7 gives 2, 255.9 gives 255, 257 gives 1 and -1 gives 0xFF.
    const struct { int32_t index; intptr_t value; float option; int32_t character; uint8_t key, modifiers; } cases[] = {
        {97, 3, 2.7f, 97, 3, 2},
        {0, 11, 255.9f, 0, 11, 255},
        {65, 0x1234, 0.0f, 65, 0x34, 0},
        {66, -1, 257.0f, 66, 0xFF, 1},
        {0, 4, -1.0f, 0, 4, 0xFF},
        // Not a number the modifiers can hold: no modifiers at all.
        {0, 4, nan, 0, 4, 0},
        {0, 4, inf, 0, 4, 0},
        {0, 4, -inf, 0, 4, 0},
        {0, 4, 3.0e9f, 0, 4, 0},
    };
    for (const auto& c : cases) {
        for (const int32_t code : {kAxoRequestEditorKeyDown, kAxoRequestEditorKeyUp}) {
            TestEffect effect;
            TestEditor* const editor = new TestEditor(&effect);
            EXPECT_EQ(request(effect, code, c.index, c.value, nullptr, c.option), 1);
            EXPECT_EQ(editor->lastKey.character, c.character);
            EXPECT_EQ(editor->lastKey.virtualKey, c.key) << c.value;
            EXPECT_EQ(editor->lastKey.modifiers, c.modifiers) << c.option;
            EXPECT_EQ(code == kAxoRequestEditorKeyDown ? editor->keyDownCalls : editor->keyUpCalls, 1);
        }
    }
}

TEST(Requests, CategoryAndMidiRequestFollowTheInstrumentFlag)
{
    // RecordingHost records the MIDI request that activate sends. Its call list is static, so each
    // case resets it first.
    TestEffect effect(RecordingHost::callback);
    EXPECT_EQ(request(effect, kAxoRequestGetCategory), kAxoCategoryUnknown);

    // Without the flag only a capability answer of exactly 1 asks for MIDI.
    const struct { int32_t capability; bool asks; } cases[] = {{0, false}, {-1, false}, {2, false}, {1, true}};
    for (const auto& c : cases) {
        effect.capabilityAnswer = c.capability;
        RecordingHost::reset();
        // TestEffect::activate calls the base activate, which is where the host gets asked.
        effect.activate();
        ASSERT_EQ(RecordingHost::calls().size(), c.asks ? 1u : 0u) << c.capability;
        if (c.asks) {
            EXPECT_EQ(RecordingHost::calls()[0].code, kAxoHostRequestMidiInput);
            EXPECT_EQ(RecordingHost::calls()[0].value, 1);
        }
    }

    // With the instrument flag, the category changes and activate asks for MIDI even though the
    // capability answer is -1.
    effect.setInstrumentFlag(true);
    effect.capabilityAnswer = -1;
    EXPECT_EQ(request(effect, kAxoRequestGetCategory), kAxoCategoryInstrument);
    RecordingHost::reset();
    effect.activate();
    ASSERT_EQ(RecordingHost::calls().size(), 1u);
    EXPECT_EQ(RecordingHost::calls()[0].code, kAxoHostRequestMidiInput);
}

TEST(Requests, PassThroughArguments)
{
    BareEffect effect;
    // Request 73 hands back its value unchanged, negative values included.
    EXPECT_EQ(request(effect, kAxoRequest73, 0, 1234), 1234);
    EXPECT_EQ(request(effect, kAxoRequest73, 0, -5), -5);

    // Request 69 clears both slots it is handed (value and pointer).
    void* first = &effect;
    void* second = &effect;
    // The value argument carries the address of first, so both first and second end up null.
    EXPECT_EQ(request(effect, kAxoRequest69, 0, reinterpret_cast<intptr_t>(&first), &second), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST(Editor, BareEditorDefaults)
{
    AEffEditor editor;
    AxoEditorRect dummy = {};
    AxoEditorRect* rect = &dummy;
    // A bare editor answers false here and also sets the rectangle pointer to null.
    EXPECT_FALSE(editor.getEditorRect(&rect));
    EXPECT_EQ(rect, nullptr);

    int window = 0;
    EXPECT_FALSE(editor.isOpen());
    // open answers false, yet it still marks the editor open; close clears that again.
    EXPECT_FALSE(editor.open(&window));
    EXPECT_TRUE(editor.isOpen());
    editor.close();
    EXPECT_FALSE(editor.isOpen());

    AxoKeyCode key = {};
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onKeyUp(key));
    EXPECT_FALSE(editor.onWheel(1.0f));
    EXPECT_FALSE(editor.setKnobDragStyle(1));
}

TEST(Editor, DispatcherAnswersZeroForABareEditor)
{
    BareEffect effect;
    AEffEditor* const editor = new AEffEditor(&effect);
    effect.setEditor(editor);
    AxoEditorRect dummy = {};
    AxoEditorRect* rect = &dummy;
    // A plain AEffEditor answers false and nulls the rectangle, so the dispatcher gives 0 and the
    // host's pointer becomes null.
    EXPECT_EQ(request(effect, kAxoRequestEditorGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(editor->getEffect(), &effect);
}

}  // namespace
