/*
 * Checks each AudioEffectX wrapper that calls the host. A table lists, for every wrapper, how to
 * call it, the code and arguments the host must receive, the host's answer, what the wrapper
 * returns for that answer, and what it returns with no host. One test replays the table against
 * RecordingHost, which records each call and answers the value passed to reset, and another
 * replays it with a null callback. The remaining tests check that null texts are never sent and
 * how the sample-rate and block-size refreshes treat zero, negative and oversized answers.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixed addresses the table can compare against the pointer the host receives.
char hostText[] = "some text";
int hostObject = 0;
void* const somePointer = &hostObject;

// One wrapper: how to call it, what the host must receive, what it answers
// for a host answering `hostAnswer`, and what it answers without any host.
struct WrapperCase
{
    const char* name;
    // Runs the wrapper on an effect and returns its result as intptr_t, or 0 for wrappers that
    // return nothing.
    intptr_t (*call)(AudioEffectX&);
    int32_t code;
    int32_t index;
    intptr_t value;
    void* pointer;
    float option;
    // The value RecordingHost is reset to answer.
    intptr_t hostAnswer;
    // What the wrapper must return for that answer.
    intptr_t answer;
    // What the wrapper must return when the effect has no callback.
    intptr_t answerWithoutHost;
};

// Turns a bool result into the intptr_t the table compares.
intptr_t asInt(bool answer) { return answer ? 1 : 0; }

// Some rows change the answer: getHostVersion passes 2400 through, turns 0 into 1 and answers 1
// without a host. callHostOpcode4A gives true for 0, false for 1 and true without a host. Wrappers
// that return bool, such as callHostOpcode13, give true for 3. Rows also fix where each argument
// goes: resizeEditorWindow(640, 480) sends 640 as index and 480 as value, and callHostOpcode25(p,
// 9, 4) sends 4 as index and 9 as value.
const WrapperCase wrapperCases[] = {
    {"setParameterAndNotify", [](AudioEffectX& e) { e.setParameterAndNotify(5, 0.5f); return intptr_t(0); },
     kAxoHostAutomate, 5, 0, nullptr, 0.5f, 1, 0, 0},
    {"getHostVersion", [](AudioEffectX& e) { return intptr_t(e.getHostVersion()); }, 1, 0, 0, nullptr, 0.0f, 2400,
     2400, 1},
    {"getHostVersion answered 0", [](AudioEffectX& e) { return intptr_t(e.getHostVersion()); }, 1, 0, 0, nullptr,
     0.0f, 0, 1, 1},
    {"callHostOpcode2", [](AudioEffectX& e) { return e.callHostOpcode2(); }, 2, 0, 0, nullptr, 0.0f, 77, 77, 0},
    {"requestHostIdle", [](AudioEffectX& e) { e.requestHostIdle(); return intptr_t(0); }, 3, 0, 0, nullptr, 0.0f, 9,
     0, 0},
    {"callHostOpcode4A", [](AudioEffectX& e) { return asInt(e.callHostOpcode4A(6)); }, 4, 6, 0, nullptr, 0.0f, 0, 1,
     1},
    {"callHostOpcode4A refused", [](AudioEffectX& e) { return asInt(e.callHostOpcode4A(6)); }, 4, 6, 0, nullptr, 0.0f,
     1, 0, 1},
    {"callHostOpcode4B", [](AudioEffectX& e) { return asInt(e.callHostOpcode4B(7)); }, 4, 7, 1, nullptr, 0.0f, -1, 0,
     1},
    {"requestMidiInput", [](AudioEffectX& e) { return e.requestMidiInput(1); }, 6, 0, 1, nullptr, 0.0f, 5, 5, 0},
    {"callHostOpcode7", [](AudioEffectX& e) { return reinterpret_cast<intptr_t>(e.callHostOpcode7(3)); }, 7, 0, 3,
     nullptr, 0.0f, 0x1000, 0x1000, 0},
    {"callHostOpcode10", [](AudioEffectX& e) { return e.callHostOpcode10(-4); }, 10, 0, -4, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode11", [](AudioEffectX& e) { return e.callHostOpcode11(); }, 11, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode12", [](AudioEffectX& e) { return e.callHostOpcode12(); }, 12, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode13", [](AudioEffectX& e) { return asInt(e.callHostOpcode13()); }, 13, 0, 0, nullptr, 0.0f, 3, 1,
     0},
    {"callHostOpcode14", [](AudioEffectX& e) { return asInt(e.callHostOpcode14()); }, 14, 0, 0, nullptr, 0.0f, 0, 0,
     0},
    {"resizeEditorWindow", [](AudioEffectX& e) { return asInt(e.resizeEditorWindow(640, 480)); }, 15, 640, 480,
     nullptr, 0.0f, 1, 1, 0},
    {"callHostOpcode18", [](AudioEffectX& e) { return e.callHostOpcode18(); }, 18, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode19", [](AudioEffectX& e) { return e.callHostOpcode19(); }, 19, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode20", [](AudioEffectX& e) { return e.callHostOpcode20(); }, 20, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode21", [](AudioEffectX& e) { return e.callHostOpcode21(); }, 21, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode22", [](AudioEffectX& e) { return e.callHostOpcode22(); }, 22, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode23", [](AudioEffectX& e) { return e.callHostOpcode23(); }, 23, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode24", [](AudioEffectX& e) { return e.callHostOpcode24(); }, 24, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode25", [](AudioEffectX& e) { return asInt(e.callHostOpcode25(somePointer, 9, 4)); }, 25, 4, 9,
     somePointer, 0.0f, 2, 1, 0},
    {"callHostOpcode26", [](AudioEffectX& e) { return asInt(e.callHostOpcode26(somePointer, 9, 200)); }, 26, 200, 9,
     somePointer, 0.0f, 2, 1, 0},
    {"callHostOpcode27", [](AudioEffectX& e) { return asInt(e.callHostOpcode27(somePointer, 9)); }, 27, 0, 9,
     somePointer, 0.0f, 0, 0, 0},
    {"callHostOpcode28", [](AudioEffectX& e) { return asInt(e.callHostOpcode28()); }, 28, 0, 0, nullptr, 0.0f, 2, 1,
     0},
    {"callHostOpcode29", [](AudioEffectX& e) { return asInt(e.callHostOpcode29()); }, 29, 0, 0, nullptr, 0.0f, 2, 1,
     0},
    {"callHostOpcode30", [](AudioEffectX& e) { e.callHostOpcode30(1.5f); return intptr_t(0); }, 30, 0, 0, nullptr,
     1.5f, 4, 0, 0},
    {"callHostOpcode31", [](AudioEffectX& e) { return e.callHostOpcode31(); }, 31, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode32", [](AudioEffectX& e) { return asInt(e.callHostOpcode32(somePointer)); }, 32, 0, 0,
     somePointer, 0.0f, 2, 1, 0},
    {"callHostOpcode33", [](AudioEffectX& e) { return asInt(e.callHostOpcode33(somePointer)); }, 33, 0, 0,
     somePointer, 0.0f, 2, 1, 0},
    {"callHostOpcode34", [](AudioEffectX& e) { return e.callHostOpcode34(); }, 34, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode35", [](AudioEffectX& e) { return e.callHostOpcode35(3, -8, somePointer, 0.25f); }, 35, 3, -8,
     somePointer, 0.25f, 3, 3, 0},
    {"askHostSupports", [](AudioEffectX& e) { return asInt(e.askHostSupports(hostText)); }, 37, 0, 0, hostText, 0.0f,
     1, 1, 0},
    {"callHostOpcode38", [](AudioEffectX& e) { return e.callHostOpcode38(); }, 38, 0, 0, nullptr, 0.0f, 3, 3, 0},
    {"callHostOpcode39", [](AudioEffectX& e) { return e.callHostOpcode39(somePointer); }, 39, 0, 0, somePointer, 0.0f,
     3, 3, 0},
    {"callHostOpcode40", [](AudioEffectX& e) { return asInt(e.callHostOpcode40(somePointer)); }, 40, 0, 0,
     somePointer, 0.0f, 3, 1, 0},
    {"getHostFolder", [](AudioEffectX& e) { return reinterpret_cast<intptr_t>(e.getHostFolder()); }, 41, 0, 0,
     nullptr, 0.0f, reinterpret_cast<intptr_t>(hostText), reinterpret_cast<intptr_t>(hostText), 0},
    {"callHostOpcode42", [](AudioEffectX& e) { return asInt(e.callHostOpcode42()); }, 42, 0, 0, nullptr, 0.0f, 3, 1,
     0},
    {"beginParameterEdit", [](AudioEffectX& e) { return asInt(e.beginParameterEdit(12)); }, 43, 12, 0, nullptr, 0.0f,
     1, 1, 0},
    {"endParameterEdit", [](AudioEffectX& e) { return asInt(e.endParameterEdit(12)); }, 44, 12, 0, nullptr, 0.0f, 0,
     0, 0},
    {"callHostOpcode45", [](AudioEffectX& e) { return asInt(e.callHostOpcode45(hostText)); }, 45, 0, 0, hostText,
     0.0f, 1, 1, 0},
    {"callHostOpcode46", [](AudioEffectX& e) { return asInt(e.callHostOpcode46(hostText)); }, 46, 0, 0, hostText,
     0.0f, 1, 1, 0},
    {"callHostOpcode48", [](AudioEffectX& e) { return asInt(e.callHostOpcode48(hostText)); }, 48, 0, 0, hostText,
     0.0f, 1, 1, 0},
    {"callHostOpcode49", [](AudioEffectX& e) { return e.callHostOpcode49(); }, 49, 0, 0, nullptr, 0.0f, 3, 3, 0},
};

TEST(HostCallback, EveryWrapperSendsItsCodeAndArguments)
{
    for (const WrapperCase& c : wrapperCases) {
        // A new effect for each row; reset comes after construction, so the record starts with the
        // wrapper's own call, and exactly one call must arrive.
        TestEffect effect(RecordingHost::callback);
        RecordingHost::reset(c.hostAnswer);
        EXPECT_EQ(c.call(effect), c.answer) << c.name;
        ASSERT_EQ(RecordingHost::calls().size(), 1u) << c.name;
        const HostCall& sent = RecordingHost::calls()[0];
        // The host must receive the effect's own record as the first argument.
        EXPECT_EQ(sent.record, effect.getHostRecord()) << c.name;
        EXPECT_EQ(sent.code, c.code) << c.name;
        EXPECT_EQ(sent.index, c.index) << c.name;
        EXPECT_EQ(sent.value, c.value) << c.name;
        EXPECT_EQ(sent.pointer, c.pointer) << c.name;
        EXPECT_EQ(sent.option, c.option) << c.name;
    }
}

TEST(HostCallback, WithoutAHostEveryWrapperAnswersItsDefault)
{
    for (const WrapperCase& c : wrapperCases) {
        // With no callback nothing is recorded; only the fallback answer is checked.
        TestEffect effect(nullptr);
        EXPECT_EQ(c.call(effect), c.answerWithoutHost) << c.name;
    }
}

TEST(HostCallback, NullTextsAreNotSent)
{
    using TextWrapper = bool (AudioEffectX::*)(const char*);
    const TextWrapper wrappers[] = {&AudioEffectX::callHostOpcode45, &AudioEffectX::callHostOpcode46,
                                    &AudioEffectX::callHostOpcode48};
    for (const TextWrapper wrapper : wrappers) {
        TestEffect effect(RecordingHost::callback);
        RecordingHost::reset(1);
        // A null text answers false without calling the host, even though the host would answer 1.
        EXPECT_FALSE((effect.*wrapper)(nullptr));
        EXPECT_TRUE(RecordingHost::calls().empty());
    }
}

TEST(HostCallback, RefreshKeepsTheStoredValueUnlessTheAnswerIsPositive)
{
    // A positive answer replaces both stored values; for example, 48000 becomes both the rate and
    // the block size. Answers of 0 and -1 keep the defaults 44100 and 1024. The rate is compared
    // as double(float(answer)) because the stored rate is a float.
    const struct { intptr_t answer; double rate; int32_t size; } cases[] = {
        {48000, 48000.0, 48000},
        {0, 44100.0, 1024},
        {-1, 44100.0, 1024},
        // Too large for a 32-bit block size: only the rate takes it.
        {intptr_t(1) << 33, double(float(intptr_t(1) << 33)), 1024},
    };
    for (const auto& c : cases) {
        TestEffect effect(RecordingHost::callback);
        RecordingHost::reset(c.answer);
        EXPECT_EQ(effect.refreshSampleRate(), c.rate) << c.answer;
        EXPECT_EQ(effect.refreshBlockSize(), c.size) << c.answer;
        // Each refresh makes one host call, the rate first and then the block size, in the order
        // they were called above.
        ASSERT_EQ(RecordingHost::calls().size(), 2u);
        EXPECT_EQ(RecordingHost::calls()[0].code, kAxoHostGetSampleRate);
        EXPECT_EQ(RecordingHost::calls()[1].code, kAxoHostGetBlockSize);
        EXPECT_EQ(effect.getSampleRate(), float(c.rate));
        EXPECT_EQ(effect.getBlockSize(), c.size);
    }

    TestEffect effect(nullptr);
    // With no host, the refreshes return the stored values, here 512 and 96000 set directly.
    effect.setBlockSizeAndRate(512, 96000.0f);
    EXPECT_EQ(effect.refreshSampleRate(), 96000.0);
    EXPECT_EQ(effect.refreshBlockSize(), 512);
}

}  // namespace
