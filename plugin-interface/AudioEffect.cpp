/*
 * Bridges the host's plain record to the AudioEffect object. The constructor fills the record with
 * entry functions and a back-pointer to the effect; each entry function recovers the effect from
 * that pointer and forwards to a virtual method, and handleRequest sends request codes to
 * overridable defaults. Text answers pass through a HostText scratch, so an effect's text reaches
 * the host cut to the buffer size for that request. Outgoing calls go through callHost, which
 * answers 0 when no callback was given. A close request ends with the effect deleting itself, so
 * the record is unusable afterwards.
 */
#include "plugin-interface/AudioEffect.h"

#include "plugin-interface/AEffEditor.h"
#include "plugin-interface/ParameterText.h"

#include <cmath>
#include <cstring>
#include <limits>

// ===========================================================================
// Entry functions stored in the record: find the effect and forward.
// ===========================================================================
namespace {

// Answers the effect the constructor stored in effectObject; a null record yields null, which each
// entry function treats as nothing to do.
AudioEffect* effectOf(AxoEffectRecord* record)
{
    if (record == nullptr)
        return nullptr;
    return static_cast<AudioEffect*>(record->effectObject);
}

intptr_t requestEntry(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value, void* pointer,
                      float option)
{
    AudioEffect* const effect = effectOf(record);
    if (effect == nullptr)
        return 0;
    const intptr_t answer = effect->handleRequest(code, index, value, pointer, option);
    // Close is dispatched first, so the effect's close hook runs while the object still exists;
    // only then is it deleted, since the record being read is a member of the effect.
    if (code != kAxoRequestClose)
        return answer;
    // The record lives inside the effect: it is gone after this.
    delete effect;
    // Close answers 1 here whatever handleRequest returned, although its close case answers 0.
    return 1;
}

void setParameterEntry(AxoEffectRecord* record, int32_t index, float value)
{
    if (AudioEffect* const effect = effectOf(record))
        effect->setParameter(index, value);
}

float getParameterEntry(AxoEffectRecord* record, int32_t index)
{
    AudioEffect* const effect = effectOf(record);
    // Without an effect a parameter reads as 0.0.
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

// The three process entries differ only in the virtual method they reach: accumulating adds into
// the outputs, processBlock replaces them, and the double entry uses 64-bit samples.
void processAccumulatingEntry(AxoEffectRecord* record, float** inputs, float** outputs, int32_t frames)
{
    if (AudioEffect* const effect = effectOf(record))
        effect->processBlockAccumulating(inputs, outputs, frames);
}

void processEntry(AxoEffectRecord* record, float** inputs, float** outputs, int32_t frames)
{
    if (AudioEffect* const effect = effectOf(record))
        effect->processBlock(inputs, outputs, frames);
}

void processDoubleEntry(AxoEffectRecord* record, double** inputs, double** outputs, int32_t frames)
{
    if (AudioEffect* const effect = effectOf(record))
        effect->processBlockDouble(inputs, outputs, frames);
}

// Counts and version the record starts with, before a derived constructor changes the counts
// through setInputCount or setOutputCount.
constexpr int32_t kDefaultInputCount = 1;
constexpr int32_t kDefaultOutputCount = 2;
constexpr int32_t kDefaultVersion = 1;

// Any byte but the terminator: what matters is that a text ends with one.
constexpr unsigned char kUnwrittenByte = 0xFF;

// Default text answers write just a terminator, so HostText sees a text and the host receives an
// empty string instead of an untouched buffer.
void writeEmptyText(char* text)
{
    if (text != nullptr)
        text[0] = '\0';
}

}  // namespace

// ===========================================================================
// Texts for the host
// ===========================================================================
AudioEffect::HostText::HostText()
{
    // Filling with a byte other than the terminator lets handTo tell whether the effect wrote any
    // text at all.
    std::memset(text, kUnwrittenByte, sizeof(text));
}

void AudioEffect::HostText::handTo(char* hostText, int32_t hostBufferSize) const
{
    // Nothing is copied when there is no buffer, the size is not positive, or the scratch holds no
    // terminator, as when the effect wrote nothing.
    if (hostText == nullptr || hostBufferSize <= 0 || std::memchr(text, '\0', sizeof(text)) == nullptr)
        return;
    // strnlen stops at the first terminator or at size minus one, leaving room for the terminator
    // written below; a 10-character text into an 8-byte buffer keeps 7 characters plus the
    // terminator.
    const size_t kept = strnlen(text, static_cast<size_t>(hostBufferSize) - 1);
    std::memcpy(hostText, text, kept);
    hostText[kept] = '\0';
}

// ===========================================================================
// Construction
// ===========================================================================
AudioEffect::AudioEffect(AxoCallback callback, int32_t programs, int32_t parameters)
    : hostCallback(callback),
      editor(nullptr),
      sampleRate(kDefaultSampleRate),
      blockSize(kDefaultBlockSize),
      programCount(programs),
      parameterCount(parameters),
      currentProgram(0)
{
    // Zeroing first means every record field not assigned below starts at 0.
    std::memset(&hostRecord, 0, sizeof(hostRecord));
    hostRecord.magic = kAxoMagic;
    hostRecord.requestEntry = requestEntry;
    hostRecord.processAccumulatingEntry = processAccumulatingEntry;
    hostRecord.setParameterEntry = setParameterEntry;
    hostRecord.getParameterEntry = getParameterEntry;
    hostRecord.programCount = programs;
    hostRecord.parameterCount = parameters;
    hostRecord.inputCount = kDefaultInputCount;
    hostRecord.outputCount = kDefaultOutputCount;
    // Only the block-process flag starts on; setEditor adds the editor flag when an editor is
    // attached.
    hostRecord.flags = kAxoFlagBlockProcess;
    hostRecord.recordFactor = 1.0f;
    // The back-pointer every entry function follows; because the record is a member, the effect
    // has to stay at this address while the host holds the record.
    hostRecord.effectObject = this;
    hostRecord.uniqueId = kAxoDefaultUniqueId;
    hostRecord.version = kDefaultVersion;
    hostRecord.processEntry = processEntry;
    hostRecord.processDoubleEntry = processDoubleEntry;
}

AudioEffect::~AudioEffect()
{
    // Runs after every derived destructor; the editor's destructor then finds getEditor still
    // answering it and calls setEditor(nullptr), clearing the pointer and the flag.
    delete editor;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    // The record's editor flag follows the pointer: set for an editor, cleared for null.
    setRecordFlag(kAxoFlagHasEditor, newEditor != nullptr);
}

void AudioEffect::setRecordFlag(int32_t bit, bool on)
{
    // bit is a mask, so ~bit clears exactly those bits and leaves the others.
    if (on)
        hostRecord.flags |= bit;
    else
        hostRecord.flags &= ~bit;
}

// ===========================================================================
// Requests 0 to 24
// ===========================================================================
intptr_t AudioEffect::handleRequest(int32_t code, int32_t index, intptr_t value, void* pointer, float option)
{
    char* const text = static_cast<char*>(pointer);
    switch (code) {
    case kAxoRequestOpen:
        open();
        return 0;
    case kAxoRequestClose:
        // Only runs the hook; requestEntry deletes the effect after this returns.
        close();
        return 0;
    case kAxoRequestSetProgram:
        // Out-of-range numbers are ignored, so setCurrentProgram only sees 0 to programCount - 1;
        // with programCount 0 nothing is accepted.
        if (value >= 0 && value < programCount)
            setCurrentProgram(static_cast<int32_t>(value));
        return 0;
    case kAxoRequestGetProgram:
        return getCurrentProgram();
    case kAxoRequestSetProgramName:
        if (text != nullptr)
            setCurrentProgramName(text);
        return 0;
    // Text answers: a host that passes no buffer, or asks for a text the
    // effect does not write, gets nothing written, and no effect's text runs
    // past the buffer size the host provides.
    case kAxoRequestGetProgramName:
    case kAxoRequestGetParameterUnit:
    case kAxoRequestGetParameterValueText:
    case kAxoRequestGetParameterName: {
        if (text == nullptr)
            return 0;
        HostText scratch;
        // Parameter texts are cut to kAxoParameterTextSize and the program name to
        // kAxoNameTextSize, whatever the effect wrote into the 256-byte scratch.
        int32_t hostBufferSize = kAxoParameterTextSize;
        if (code == kAxoRequestGetProgramName) {
            getCurrentProgramName(scratch.text);
            hostBufferSize = kAxoNameTextSize;
        } else if (code == kAxoRequestGetParameterUnit) {
            getParameterUnit(index, scratch.text);
        } else if (code == kAxoRequestGetParameterValueText) {
            getParameterValueText(index, scratch.text);
        } else {
            getParameterName(index, scratch.text);
        }
        scratch.handTo(text, hostBufferSize);
        return 0;
    }
    case kAxoRequestSetSampleRate:
        // The rate arrives in the float option, while the block size below arrives in value and is
        // narrowed to 32 bits.
        setSampleRate(option);
        return 0;
    case kAxoRequestSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case kAxoRequestSetActive:
        // Any nonzero value activates.
        if (value == 0)
            deactivate();
        else
            activate();
        return 0;
    case kAxoRequestEditorGetRect:
        // Without an editor or a place to store the address the host gets 0, the same as an editor
        // that knows no rectangle.
        if (editor == nullptr || pointer == nullptr)
            return 0;
        return editor->getEditorRect(static_cast<AxoEditorRect**>(pointer)) ? 1 : 0;
    case kAxoRequestEditorOpen:
        if (editor == nullptr)
            return 0;
        return editor->open(pointer) ? 1 : 0;
    case kAxoRequestEditorClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case kAxoRequestEditorIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case kAxoRequestIdentify:
        return kAxoIdentifyAnswer;
    case kAxoRequestGetStateData:
        // The effect stores the block's address through the pointer.
        if (pointer == nullptr)
            return 0;
        // A nonzero index passes oneProgram as true; the answer is the block's size in bytes, 0 by
        // default.
        return getStateData(static_cast<void**>(pointer), index != 0);
    case kAxoRequestSetStateData:
        // A size that does not fit the operation's 32 bits would be cut into a wrong one.
        if (pointer == nullptr || value < 0 || value > std::numeric_limits<int32_t>::max())
            return 0;
        return setStateData(pointer, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

// ===========================================================================
// Defaults
// ===========================================================================
void AudioEffect::processBlockDouble(double** /*inputs*/, double** /*outputs*/, int32_t /*frames*/) {}

void AudioEffect::processBlockAccumulating(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/) {}

void AudioEffect::setParameter(int32_t /*index*/, float /*value*/) {}

float AudioEffect::getParameter(int32_t /*index*/) { return 0.0f; }

void AudioEffect::setParameterAndNotify(int32_t index, float value)
{
    setParameter(index, value);
    callHost(kAxoHostAutomate, index, 0, nullptr, value);
}

void AudioEffect::setCurrentProgramName(char* /*text*/) {}

void AudioEffect::getCurrentProgramName(char* text) { writeEmptyText(text); }

void AudioEffect::getParameterUnit(int32_t /*index*/, char* text) { writeEmptyText(text); }

void AudioEffect::getParameterValueText(int32_t /*index*/, char* text) { writeEmptyText(text); }

void AudioEffect::getParameterName(int32_t /*index*/, char* text) { writeEmptyText(text); }

int32_t AudioEffect::getStateData(void** /*data*/, bool /*oneProgram*/) { return 0; }

int32_t AudioEffect::setStateData(void* /*data*/, int32_t /*size*/, bool /*oneProgram*/) { return 0; }

// ===========================================================================
// Host callback wrappers
// ===========================================================================
intptr_t AudioEffect::callHost(int32_t code, int32_t index, intptr_t value, void* pointer, float option)
{
    if (hostCallback == nullptr)
        return 0;
    return hostCallback(&hostRecord, code, index, value, pointer, option);
}

int32_t AudioEffect::getHostVersion()
{
    const intptr_t version = callHost(kAxoHostVersion);
    return version != 0 ? static_cast<int32_t>(version) : 1;
}

intptr_t AudioEffect::callHostOpcode2() { return callHost(kAxoHostCode2); }

void AudioEffect::requestHostIdle() { callHost(kAxoHostIdle); }

bool AudioEffect::callHostOpcode4A(int32_t index) { return callHost(kAxoHostCode4, index, 0) == 0; }

bool AudioEffect::callHostOpcode4B(int32_t index) { return callHost(kAxoHostCode4, index, 1) == 0; }

// ===========================================================================
// Display texts: the converting helpers go through formatFloat's slot so an
// override changes them too.
// ===========================================================================
void AudioEffect::formatDecibels(float value, char* text, int32_t length)
{
    // Zero and negative amplitudes have no logarithm, so they print the minus-infinity text.
    if (value <= 0.0f) {
        axoCopyText(text, kAxoMinusInfinityText, length);
        return;
    }
    // Amplitude to decibels: 0.5 gives 20 × log10(0.5), about -6.02, formatted through formatFloat
    // so an override applies.
    formatFloat(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text, length);
}

void AudioEffect::formatSamplesAsHertz(float samples, char* text, int32_t length)
{
    // Samples as a period: at 44100 Hz, 100 samples give 441 Hz; zero samples give 0 instead of a
    // division by zero.
    const float hertz = samples == 0.0f ? 0.0f : getSampleRate() / samples;
    formatFloat(hertz, text, length);
}

void AudioEffect::formatSamplesAsMilliseconds(float samples, char* text, int32_t length)
{
    // Computed in double: 441 samples at 44100 Hz give 441 × 1000 / 44100 = 10 ms.
    const double milliseconds = static_cast<double>(samples) * 1000.0 / static_cast<double>(getSampleRate());
    formatFloat(static_cast<float>(milliseconds), text, length);
}

void AudioEffect::formatFloat(float value, char* text, int32_t length) { axoFormatFloat(value, text, length); }

void AudioEffect::formatInteger(int32_t value, char* text, int32_t length)
{
    axoFormatInteger(value, text, length);
}
