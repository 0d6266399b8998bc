/*
 * Tests the record a host sees for an AudioEffect: the defaults and zeroed bytes the constructor
 * writes, setters that write record fields and single flag bits, the editor flag, and the
 * AXOPluginMain entry. createPluginEffect is defined here and is driven by the shared factory
 * state. Each PluginMain test therefore assigns a fresh PluginFactory, can ask for creation to be
 * refused, and reads how many creations ran and whether the effect was destroyed. RecordingHost
 * records each callback the plugin makes and answers the value passed to reset.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// What the test instrument's createPluginEffect does on the next call.
struct PluginFactory
{
    bool refuse = false;
    int creations = 0;
    bool destroyed = false;
};
// Global because createPluginEffect has no other way to reach the test's settings.
PluginFactory factory;

}  // namespace

// Counts the call before checking refuse, so a refused creation still counts as one. Following the
// constructor test's argument order, the effect gets 4 programs and 3 parameters, and it reports
// its destruction through factory.destroyed.
AudioEffect* createPluginEffect(AxoCallback callback)
{
    ++factory.creations;
    if (factory.refuse)
        return nullptr;
    return new TestEffect(callback, 4, 3, &factory.destroyed);
}

namespace {

// Checks the half-open byte range [from, to) of the record's raw memory.
bool bytesAreZero(const AxoEffectRecord& record, size_t from, size_t to)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = from; i < to; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

TEST(EffectRecord, FourCharacterCodesPutTheFirstLetterHighest)
{
    // Pins the packed values of the three four-character constants.
    EXPECT_EQ(kAxoMagic, 0x41786F50);
    EXPECT_EQ(kAxoDefaultUniqueId, 0x4E6F4566);
    EXPECT_EQ(kAxoIdentifyAnswer, 0x4E764566);
}

TEST(EffectRecord, ConstructorWritesDefaultsAndZeroesEverythingElse)
{
    // 16 and 592 become programCount and parameterCount; every other field checked below comes
    // from the constructor itself.
    TestEffect effect(nullptr, 16, 592);
    const AxoEffectRecord& record = *effect.getHostRecord();

    EXPECT_EQ(record.magic, kAxoMagic);
    EXPECT_NE(record.requestEntry, nullptr);
    EXPECT_NE(record.processAccumulatingEntry, nullptr);
    EXPECT_NE(record.setParameterEntry, nullptr);
    EXPECT_NE(record.getParameterEntry, nullptr);
    EXPECT_NE(record.processEntry, nullptr);
    EXPECT_NE(record.processDoubleEntry, nullptr);
    EXPECT_EQ(record.programCount, 16);
    EXPECT_EQ(record.parameterCount, 592);
    EXPECT_EQ(record.inputCount, 1);
    EXPECT_EQ(record.outputCount, 2);
    EXPECT_EQ(record.flags, kAxoFlagBlockProcess);
    EXPECT_EQ(record.recordFactor, 1.0f);
    EXPECT_EQ(record.effectObject, static_cast<AudioEffect*>(&effect));
    EXPECT_EQ(record.uniqueId, kAxoDefaultUniqueId);
    EXPECT_EQ(record.version, 1);

    // Every span no default names.
    const struct { size_t from, to; } zeroSpans[] = {{4, 8}, {60, 92}, {104, 112}, {136, 192}};
    for (const auto& span : zeroSpans)
        EXPECT_TRUE(bytesAreZero(record, span.from, span.to)) << span.from << ".." << span.to;

    // Defaults kept on the effect itself rather than in the record.
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);
    EXPECT_EQ(effect.getCurrentProgram(), 0);
    EXPECT_EQ(effect.getEditor(), nullptr);
}

TEST(EffectRecord, SettersWriteTheirFieldsAndFlagBits)
{
    TestEffect effect;
    AxoEffectRecord& record = *effect.getHostRecord();

    effect.setUniqueId(axoFourCC('O', 'x', 'a', 'n'));
    effect.setInputCount(0);
    effect.setOutputCount(8);
    effect.setRecordField80(80);
    effect.setRecordField84(84);
    effect.setRecordField88(88);
    EXPECT_EQ(record.uniqueId, axoFourCC('O', 'x', 'a', 'n'));
    EXPECT_EQ(record.inputCount, 0);
    EXPECT_EQ(record.outputCount, 8);
    EXPECT_EQ(record.recordField80, 80);
    EXPECT_EQ(record.recordField84, 84);
    EXPECT_EQ(record.recordField88, 88);

    using Setter = void (*)(TestEffect&, bool);
    // Each setter must touch only its own bit. Starting from 0x40000, turning it on adds exactly
    // that bit (0x10 gives 0x40010), and turning it off restores 0x40000.
    const struct { Setter set; int32_t bit; } flagSetters[] = {
        {[](TestEffect& e, bool on) { e.setRecordFlag2(on); }, 0x2},
        {[](TestEffect& e, bool on) { e.setRecordFlag4(on); }, 0x4},
        {[](TestEffect& e, bool on) { e.setRecordFlag8(on); }, 0x8},
        {[](TestEffect& e, bool on) { e.setBlockProcessFlag(on); }, 0x10},
        {[](TestEffect& e, bool on) { e.setStateDataFlag(on); }, 0x20},
        {[](TestEffect& e, bool on) { e.setInstrumentFlag(on); }, 0x100},
        {[](TestEffect& e, bool on) { e.setRecordFlag200(on); }, 0x200},
        {[](TestEffect& e, bool on) { e.setRecordFlag400(on); }, 0x400},
        {[](TestEffect& e, bool on) { e.setRecordFlag800(on); }, 0x800},
        {[](TestEffect& e, bool on) { e.setDoubleProcessFlag(on); }, 0x1000},
    };
    for (const auto& setter : flagSetters) {
        // Reset for each setter so that one case cannot leak into the next.
        record.flags = 0x40000;
        setter.set(effect, true);
        EXPECT_EQ(record.flags, 0x40000 | setter.bit) << std::hex << setter.bit;
        setter.set(effect, false);
        EXPECT_EQ(record.flags, 0x40000) << std::hex << setter.bit;
    }
}

TEST(EffectRecord, SetEditorSetsAndClearsTheEditorFlag)
{
    TestEffect effect;
    // Creating the editor registers it with the effect, which adds the editor flag to the default
    // block-process flag.
    TestEditor* const editor = new TestEditor(&effect);
    EXPECT_EQ(effect.getEditor(), editor);
    EXPECT_EQ(effect.getHostRecord()->flags, kAxoFlagBlockProcess | kAxoFlagHasEditor);

    // Clearing the editor removes only its flag; the test then deletes the editor itself.
    effect.setEditor(nullptr);
    EXPECT_EQ(effect.getHostRecord()->flags, kAxoFlagBlockProcess);
    delete editor;
}

TEST(PluginMain, HostAnsweringZeroToTheVersionGetsNoRecord)
{
    factory = PluginFactory{};
    // A host that answers 0 to the version query gets null before any effect is created. Exactly
    // one callback was made, with a null record and all-zero arguments.
    RecordingHost::reset(0);
    EXPECT_EQ(AXOPluginMain(RecordingHost::callback), nullptr);
    EXPECT_EQ(factory.creations, 0);

    ASSERT_EQ(RecordingHost::calls().size(), 1u);
    const HostCall& call = RecordingHost::calls()[0];
    EXPECT_EQ(call.record, nullptr);
    EXPECT_EQ(call.code, kAxoHostVersion);
    EXPECT_EQ(call.index, 0);
    EXPECT_EQ(call.value, 0);
    EXPECT_EQ(call.pointer, nullptr);
    EXPECT_EQ(call.option, 0.0f);
}

TEST(PluginMain, RefusedCreationAndMissingCallbackGiveNoRecord)
{
    factory = PluginFactory{};
    // A refused creation returns null after one attempt. A null callback returns null without
    // another attempt, so the count stays at 1.
    factory.refuse = true;
    RecordingHost::reset(kAxoInterfaceVersion);
    EXPECT_EQ(AXOPluginMain(RecordingHost::callback), nullptr);
    EXPECT_EQ(factory.creations, 1);

    factory.refuse = false;
    EXPECT_EQ(AXOPluginMain(nullptr), nullptr);
    EXPECT_EQ(factory.creations, 1);
}

TEST(PluginMain, RecordDrivesTheEffectUntilCloseDeletesIt)
{
    factory = PluginFactory{};
    RecordingHost::reset(kAxoInterfaceVersion);
    AxoEffectRecord* const record = AXOPluginMain(RecordingHost::callback);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->magic, kAxoMagic);
    // Cast first to AudioEffect, the type the constructor test shows stored in effectObject, and
    // only then down to TestEffect.
    auto* const effect = static_cast<TestEffect*>(static_cast<AudioEffect*>(record->effectObject));
    bool editorDestroyed = false;
    // The editor is not kept here: it attaches itself to the effect, and closing must destroy it.
    new TestEditor(effect, &editorDestroyed);

    // Each entry forwards its arguments unchanged.
    record->setParameterEntry(record, 2, 0.75f);
    EXPECT_EQ(effect->lastParameterIndex, 2);
    EXPECT_EQ(effect->lastParameterValue, 0.75f);
    // Reading index 3 still yields 0.75, the value set just before.
    EXPECT_EQ(record->getParameterEntry(record, 3), 0.75f);

    float left[4] = {}, right[4] = {};
    float* outputs[] = {left, right};
    record->processEntry(record, nullptr, outputs, 4);
    // Replacing and accumulating processing reach separate methods, each called once; lastFrames
    // holds the latest count, 3.
    record->processAccumulatingEntry(record, nullptr, outputs, 3);
    EXPECT_EQ(effect->processCalls, 1);
    EXPECT_EQ(effect->accumulateCalls, 1);
    EXPECT_EQ(effect->lastFrames, 3);
    EXPECT_EQ(left[0], 2.0f);
    double doubleLeft[2] = {};
    double* doubleOutputs[] = {doubleLeft};
    record->processDoubleEntry(record, nullptr, doubleOutputs, 2);
    EXPECT_EQ(effect->doubleCalls, 1);
    EXPECT_EQ(doubleLeft[0], 2.0);

    // Open answers 0 and is forwarded once; close answers 1, deletes the effect and, with it, its
    // editor.
    EXPECT_EQ(record->requestEntry(record, kAxoRequestOpen, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect->openCalls, 1);

    EXPECT_EQ(record->requestEntry(record, kAxoRequestClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(factory.destroyed);
    EXPECT_TRUE(editorDestroyed);
}

}  // namespace
