// The patch bank: parameter model, editor channel, controller map and
// program changes. The bank chunk pieces live in OxanBankChunk.cpp.
//
// Sections:
//   construction          OxanVoices, ~OxanVoices
//   parameters            getParameter, setParameter, the per-channel appliers
//   editor channel        getEditorParameter, setEditorParameter, reloadEditorChannel
//   MIDI                  onProgramChange, onController, volume and pan
//   engine state          setSampleRate, resetChannelLists, selectWavetable, names
#include "synth/OxanVoices.h"

#include <cmath>
#include <cstring>

#include "synth/Oxan.h"
#include "synth/OxanVoice.h"
#include "synth/VoiceLanes.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/NoteMemory.h"
#include "synth/dsp/VoiceLimitList.h"
#include "synth/dsp/Wavetables.h"

namespace Quillmark {

namespace {

// Table length over the sample rate, the table step per hertz until setSampleRate replaces it. The
// constructor rounds it through float, as setSampleRate does, so both paths store the same
// precision.
constexpr double kInitialTableScale = 4096.0 / 44100.0;
// Before the first rate update the angular scale is pi / 44100, twice what an
// update to 44100 stores; kept, since stored sounds were voiced against it.
constexpr double kInitialAngularScale = 7.1237928662e-5;
// Divided by the sample rate in setSampleRate. At 44100 this gives about 3.562e-5.
constexpr double kAngularScaleNumerator = 1.570796327;
constexpr double kTableLength = 4096.0;
// The editor's polyphony value before any edit. The constructor still sets the limit from
// kDefaultVoiceLimit, not from this value.
constexpr float kInitialPolyphonyValue = 0.5f;
// Release setting for both envelopes of a channel whose program has the release flag clear (see
// applyRelease).
constexpr float kReleaseOffSetting = 0.1f;
// Added before floor so that any fraction above a step rounds up. Example: 0.5 * 3 = 1.5 becomes
// 2.49999 and floors to 2. A product within 1e-5 of a whole step stays on that step.
constexpr double kQuantiseRoundUp = 0.99999;
// Size passed to every channel's VoiceLimitList.
constexpr int32_t kVoiceLimitListSize = 1;

int32_t quantisePair(float value)
{
    if (value >= 1.0f)
        return 3;
    return static_cast<int32_t>(std::floor(static_cast<double>(value) * 3.0 + kQuantiseRoundUp));
}

int32_t quantiseVoiceLimit(float value)
{
    if (value >= 1.0f)
        return kMaxVoiceLimit;
    return static_cast<int32_t>(std::floor(static_cast<double>(value) * 63.0 + kQuantiseRoundUp)) + 1;
}

bool isValidChannel(int32_t channel)
{
    return channel >= 0 && channel < kChannelCount;
}

// The MIDI controller map: which parameter a controller sets, and whether it
// acts as a switch (value above 63) or as a continuous value.
struct ControllerMapping
{
    int32_t parameter;  // -1: only the changed flags are raised
    // True makes controllerAmount return only 0 or 1 instead of a scaled value.
    bool isSwitch;
};

// Kept apart from -1 so that onController can return before it raises any changed flags.
constexpr int32_t kUnmapped = -2;

// A switch tests the raw value (64 and above is on). A continuous value takes the low 7 bits over
// 127, so 64 gives about 0.504.
float controllerAmount(const ControllerMapping& mapping, int32_t value)
{
    return mapping.isSwitch ? (value > 63 ? 1.0f : 0.0f) : static_cast<float>(value & 0x7f) / 127.0f;
}

// Controllers 1, 7 and 10 set no parameter but still mark the bank as changed. Any number not
// listed here is ignored.
ControllerMapping mappingFor(int32_t controller)
{
    switch (controller) {
    case 1:
    case 7:
    case 10: return {-1, false};
    case 5: return {kGlide, false};
    case 9: return {kTune, false};
    case 11: return {kLadder, true};
    case 12: return {kVcfMod, true};
    case 13: return {kVcfKey1, true};
    case 14: return {kVcfKey2, true};
    case 15: return {kVcfVelo, false};
    case 18: return {kAmount, false};
    case 19: return {kVcaVelo, false};
    case 20: return {kO1Vol, false};
    case 21: return {kO2Vol, false};
    case 22: return {kO3Vol, false};
    case 23: return {kNoiseVol, false};
    case 24: return {kO1Wave, false};
    case 25: return {kO2Wave, false};
    case 26: return {kO3Wave, false};
    case 27: return {kNoiseCol, true};
    case 28: return {kO1Range, false};
    case 29: return {kO2Range, false};
    case 30: return {kO3Range, false};
    case 31: return {kO2Freq, false};
    case 33: return {kO3Freq, false};
    case 34: return {kOscMod, true};
    case 35: return {kModMix, false};
    case 36: return {kO3Contrl, true};
    case 37: return {kVcfAttck, false};
    case 38: return {kVcfDecay, false};
    case 39: return {kVcfSustn, false};
    case 40: return {kVcaAttck, false};
    case 41: return {kVcaDecay, false};
    case 42: return {kVcaSustn, false};
    case 43: return {kRelease, true};
    case 44: return {kSpread, false};
    case 71: return {kReson, false};
    case 74: return {kCutoff, false};
    case 126: return {kMono, true};
    default: return {kUnmapped, false};
    }
}

}  // namespace

// Maps 0..1 onto 0..127 with the round-up rule. Example: 0.5 gives floor(63.5 + 0.99999) = 64.
// This inverts getParameter's kProgram value: 64/127 quantises back to 64.
int32_t quantise127(float value)
{
    if (value >= 1.0f)
        return 127;
    return static_cast<int32_t>(std::floor(static_cast<double>(value) * 127.0 + kQuantiseRoundUp));
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
OxanVoices::OxanVoices(Oxan* effect, int32_t voiceCount)
    : OxanVoices(effect, voiceCount,
                 OxanBankParts{effect->filterTemplates, effect->ampTemplates, effect->getNoteNodePool(),
                               effect->getVoiceNodePool()})
{
}

// The templates come in through parts and are not deleted by the destructor, while the programs,
// note memories and limit lists made here are.
OxanVoices::OxanVoices(Oxan* effect, int32_t voiceCount, const OxanBankParts& parts)
    : Voicer(effect, 0),
      owner(effect),
      tableScale(static_cast<double>(static_cast<float>(kInitialTableScale))),
      angularScale(kInitialAngularScale),
      polyphonyValue(kInitialPolyphonyValue),
      editorChannel(0),
      reportsMidi(false),
      voiceLanes(new VoiceLanes(voiceCount))
{
    // Initialised before the programs exist; both records are overwritten from program 0 further
    // down.
    initProgram(clipboardProgram);
    initProgram(compareProgram);
    // Paired with releaseWavetableBank in the destructor.
    acquireWavetableBank();
    for (int32_t p = 0; p < kProgramCount; ++p) {
        programs[p] = new OxanProgram;
        initProgram(*programs[p]);
    }
    for (int32_t c = 0; c < kChannelCount; ++c) {
        filterTemplates[c] = parts.filterTemplates[c];
        ampTemplates[c] = parts.ampTemplates[c];
        // Each channel starts on the program with its own number, so channel 3 plays program 3.
        assignChannelProgram(c, c);
        outputPairValues[c] = 0.0f;
        noteMemories[c] = new NoteMemory(parts.notePool);
        limitLists[c] = new VoiceLimitList(parts.voicePool, kVoiceLimitListSize);
    }
    clipboardProgram = *programs[0];
    compareProgram = *programs[0];
    for (int32_t i = 0; i < voiceCount; ++i)
        addVoice(new OxanVoice(effect, i));
    // Sized from channel 0's filter template; setSampleRate reserves again for each new block
    // size.
    voiceLanes->reserve(filterTemplates[0]->getBufferSize());
    polyphonyValue = kInitialPolyphonyValue;
    setPolyphonyLimit(kDefaultVoiceLimit);
    // reloadEditorChannel acts only on editorChannel, so the loop points it at each channel in
    // turn. This brings every channel's templates, release, mono state and spread into line with
    // its program.
    for (int32_t c = 0; c < kChannelCount; ++c) {
        editorChannel = c;
        reloadEditorChannel(false);
    }
    editorChannel = 0;
    // After the loop the compare record holds channel 0's program, the one the editor shows first.
    compareProgram = *getChannelProgramRecord(0);
}

OxanVoices::~OxanVoices()
{
    // Voices leave their limit lists before the lists go.
    freeAllVoices();
    // The voices were freed above, so nothing refers to a program record by now.
    for (int32_t p = 0; p < kProgramCount; ++p)
        delete programs[p];
    for (int32_t c = 0; c < kChannelCount; ++c) {
        delete noteMemories[c];
        delete limitLists[c];
    }
    releaseWavetableBank();
    delete voiceLanes;
}

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------
template <typename Action>
void OxanVoices::forEachVoiceOf(const OxanProgram* program, Action action)
{
    // Walks every active voice but acts only on playing ones. Voices are matched by pointer, so
    // program must be the record in programs, never a copy.
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying)
            continue;
        OxanVoice* const synthVoice = static_cast<OxanVoice*>(voice);
        if (synthVoice->getProgram() == program)
            action(synthVoice);
    }
}

void OxanVoices::assignChannelProgram(int32_t channel, int32_t program)
{
    // Keeps the 32-bit and 16-bit program arrays in step. Any change of a channel's program should
    // come through here.
    channelPrograms[channel] = program;
    channelProgram[channel] = static_cast<int16_t>(program);
}

float OxanVoices::getProgramParameter(int32_t programNumber, int32_t parameter) const
{
    // Out-of-range program or parameter numbers read as 0 rather than faulting.
    if (programNumber < 0 || programNumber >= kProgramCount || parameter < 0 || parameter >= kParametersPerChannel)
        return 0.0f;
    const OxanProgram& program = *programs[programNumber];
    const ParameterInfo& info = kParameterInfo[parameter];
    // A non-negative slot indexes the float values. Otherwise the parameter is a flag read as 1 or
    // 0.
    if (info.slot >= 0)
        return program.p[info.slot];
    return program.has(info.flag) ? 1.0f : 0.0f;
}

double OxanVoices::channelLevel(bool pan, int32_t channel) const
{
    if (!isValidChannel(channel))
        return 0.0;
    return pan ? channelPan[channel] : channelVolume[channel];
}

// Stores the level and pushes it straight into the playing voices of that channel, so held notes
// change at once.
void OxanVoices::setChannelLevel(bool pan, int32_t channel, double value)
{
    if (!isValidChannel(channel))
        return;
    (pan ? channelPan : channelVolume)[channel] = value;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying || voice->channel != channel)
            continue;
        if (pan)
            voice->setPan(value);
        else
            voice->setVolume(value);
    }
}

float OxanVoices::getParameter(int32_t channel, int32_t parameter)
{
    if (!isValidChannel(channel))
        return 0.0f;
    // Per-channel parameters read the channel's program, so channels that share a program read the
    // same value.
    if (parameter >= 0 && parameter < kParametersPerChannel)
        return getProgramParameter(channelPrograms[channel], parameter);
    switch (parameter) {
    case kOutputPair: return outputPairValues[channel];
    // Scaled so quantise127 recovers the number: program 64 reads as about 0.504.
    case kProgram: return static_cast<float>(channelPrograms[channel]) / 127.0f;
    case kVolume: return static_cast<float>(channelVolume[channel]);
    case kPan: return static_cast<float>(channelPan[channel]);
    default: return 0.0f;
    }
}

void OxanVoices::setParameter(int32_t channel, int32_t parameter, float value)
{
    // The value goes to the program, not to the channel, so every channel playing that program
    // changes with it.
    if (isValidChannel(channel))
        setProgramParameter(channelPrograms[channel], parameter, value);
}

void OxanVoices::setProgramParameter(int32_t programNumber, int32_t parameter, float value)
{
    if (programNumber < 0 || programNumber >= kProgramCount || parameter < 0 || parameter >= kParametersPerChannel)
        return;
    // NaN is dropped without writing anything; other values are clamped to 0..1.
    if (std::isnan(value))
        return;
    const float clamped = clampUnit(value);
    OxanProgram* const program = programs[programNumber];
    const ParameterInfo& info = kParameterInfo[parameter];
    // Taken before the write, so applyMono can tell whether mono was already on.
    const bool flagWasSet = info.slot < 0 && program->has(info.flag);
    if (info.slot >= 0) {
        program->p[info.slot] = clamped;
    } else if (clamped != 0.0f) {
        program->flags |= info.flag;
    } else {
        program->flags &= ~info.flag;
    }

    // Template, spread and mono settings belong to channels: every channel that
    // plays this program follows, not only the one the value came through.
    for (int32_t c = 0; c < kChannelCount; ++c) {
        if (channelPrograms[c] != programNumber)
            continue;
        switch (info.refresh) {
        case ParameterRefresh::kSpread: setChannelSpread(c, clamped); break;
        case ParameterRefresh::kFilterAttack: filterTemplates[c]->setAttack(clamped); break;
        case ParameterRefresh::kFilterDecay: filterTemplates[c]->setDecay(clamped); break;
        case ParameterRefresh::kFilterSustain: filterTemplates[c]->setSustain(clamped); break;
        // Amount is squared and halved, so 0.5 gives a level factor of 0.125.
        case ParameterRefresh::kFilterAmount: filterTemplates[c]->setLevelFactor(clamped * clamped * 0.5f); break;
        case ParameterRefresh::kAmpAttack: ampTemplates[c]->setAttack(clamped); break;
        case ParameterRefresh::kAmpDecay:
            ampTemplates[c]->setDecay(clamped);
            // While release is on, the release time follows the amp decay, matching applyRelease.
            if (program->has(kFlagRelease)) {
                ampTemplates[c]->setRelease(clamped);
                filterTemplates[c]->setRelease(clamped);
            }
            break;
        case ParameterRefresh::kAmpSustain: ampTemplates[c]->setSustain(clamped); break;
        case ParameterRefresh::kRelease: applyRelease(c, *program); break;
        case ParameterRefresh::kMono: applyMono(c, flagWasSet, clamped != 0.0f); break;
        default: break;
        }
    }

    // Runs after the channel templates are updated, so refreshed voices pick up the new settings.
    switch (info.refresh) {
    case ParameterRefresh::kPitch:
        forEachVoiceOf(program, [](OxanVoice* voice) { voice->onPitchBend(voice->pitchBend); });
        break;
    case ParameterRefresh::kModulation:
        forEachVoiceOf(program, [](OxanVoice* voice) { voice->onModWheel(voice->modWheel); });
        break;
    case ParameterRefresh::kProgram:
    case ParameterRefresh::kRelease:
    case ParameterRefresh::kMono:
        forEachVoiceOf(program, [](OxanVoice* voice) { voice->applyProgram(false); });
        break;
    default:
        break;
    }
}

// Copies the seven envelope values but no release; applyRelease reads the amp decay and so must
// run after this.
void OxanVoices::applyTemplates(int32_t channel, const OxanProgram& program)
{
    OxanADSR* const filter = filterTemplates[channel];
    OxanADSR* const amp = ampTemplates[channel];
    filter->setAttack(program.p[kSlotVcfAttck]);
    filter->setDecay(program.p[kSlotVcfDecay]);
    filter->setSustain(program.p[kSlotVcfSustn]);
    filter->setLevelFactor(program.p[kSlotAmount] * program.p[kSlotAmount] * 0.5f);
    amp->setAttack(program.p[kSlotVcaAttck]);
    amp->setDecay(program.p[kSlotVcaDecay]);
    amp->setSustain(program.p[kSlotVcaSustn]);
}

void OxanVoices::applyRelease(int32_t channel, const OxanProgram& program)
{
    OxanADSR* const filter = filterTemplates[channel];
    OxanADSR* const amp = ampTemplates[channel];
    // With the flag set, the release copies the amp decay already stored in the template, not the
    // program value.
    const float release = program.has(kFlagRelease) ? amp->getDecay() : kReleaseOffSetting;
    amp->setRelease(release);
    filter->setRelease(release);
}

void OxanVoices::clearChannelLimitList(int32_t channel)
{
    VoiceLimitList* const list = limitLists[channel];
    list->clearLimitList();
    // Detaches every active voice that points at the cleared list, playing or not, so no voice
    // keeps a node from it.
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        OxanVoice* const synthVoice = static_cast<OxanVoice*>(voice);
        if (synthVoice->getLimitList() == list)
            synthVoice->detachLimitNode();
    }
}

void OxanVoices::applyMono(int32_t channel, bool wasMono, bool mono)
{
    // The list is kept only when mono was on and stays on; turning mono on, or off, or leaving it
    // off, clears it.
    if (!mono || !wasMono)
        clearChannelLimitList(channel);
    setChannelMono(channel, mono);
}

// ---------------------------------------------------------------------------
// Editor channel
// ---------------------------------------------------------------------------
float OxanVoices::getEditorParameter(int32_t index)
{
    if (index == kPolyphony)
        return polyphonyValue;
    if (index == kEditorChannel)
        return static_cast<float>(editorChannel) / 15.0f;
    return getParameter(editorChannel, index);
}

void OxanVoices::setEditorParameter(int32_t index, float value)
{
    if (std::isnan(value))
        return;
    const float clamped = clampUnit(value);
    switch (index) {
    case kEditorChannel:
        // Truncated, so 0.5 gives channel 7 and only 1.0 reaches 15. reloadEditorChannel(true)
        // keeps the notes of the channel being switched to.
        editorChannel = static_cast<int32_t>(clamped * 15.0f);
        reloadEditorChannel(true);
        compareProgram = *getChannelProgramRecord(editorChannel);
        return;
    case kCopyProgram:
        clipboardProgram = *getChannelProgramRecord(editorChannel);
        return;
    case kPasteProgram:
        // The program as it stood before the paste goes to the compare record, so a swap undoes
        // the paste.
        compareProgram = *getChannelProgramRecord(editorChannel);
        *getChannelProgramRecord(editorChannel) = clipboardProgram;
        reloadEditorChannel(false);
        return;
    // Exchanges the channel's program with the compare record; a second swap restores it.
    case kSwapProgram: {
        OxanProgram* const program = getChannelProgramRecord(editorChannel);
        const OxanProgram previous = *program;
        *program = compareProgram;
        compareProgram = previous;
        reloadEditorChannel(false);
        return;
    }
    case kOutputPair:
        outputPairValues[editorChannel] = clamped;
        channelOutput[editorChannel] = static_cast<int16_t>(quantisePair(clamped));
        return;
    case kProgram:
        // Unlike a MIDI program change, this releases no notes of the old program first.
        // reloadEditorChannel(false) still releases the channel.
        assignChannelProgram(editorChannel, quantise127(clamped));
        reloadEditorChannel(false);
        compareProgram = *getChannelProgramRecord(editorChannel);
        owner->bankChanged = 1;
        owner->parametersChanged = 1;
        return;
    // The voicer's own handling: an edit, not a change taken from MIDI.
    case kVolume:
        Voicer::onChannelVolume(editorChannel, quantise127(clamped));
        return;
    case kPan:
        Voicer::onChannelPan(editorChannel, quantise127(clamped));
        return;
    case kPolyphony:
        polyphonyValue = clamped;
        // Example: 0.5 gives a limit of 33 voices.
        setPolyphonyLimit(quantiseVoiceLimit(clamped));
        return;
    default:
        // Passes the clamped value on; setParameter hands it to the channel's program.
        setParameter(editorChannel, index, clamped);
        return;
    }
}

void OxanVoices::reloadEditorChannel(bool keepVoices)
{
    // Voices that play on stay in the channel's list: emptied, a mono channel
    // would play two notes and its next note would not fade the last.
    if (!keepVoices) {
        releaseChannel(editorChannel, true);
        clearChannelLimitList(editorChannel);
    }
    // A copy: the setters below write into the same program.
    const OxanProgram program = *getChannelProgramRecord(editorChannel);
    // Each call writes the same value back through setProgramParameter, so every channel on this
    // program gets its templates refreshed. VCA decay comes before release because applyRelease
    // reads the new decay.
    setEditorParameter(kVcfAttck, program.p[kSlotVcfAttck]);
    setEditorParameter(kVcfDecay, program.p[kSlotVcfDecay]);
    setEditorParameter(kVcfSustn, program.p[kSlotVcfSustn]);
    setEditorParameter(kAmount, program.p[kSlotAmount]);
    setEditorParameter(kVcaAttck, program.p[kSlotVcaAttck]);
    setEditorParameter(kVcaDecay, program.p[kSlotVcaDecay]);
    setEditorParameter(kVcaSustn, program.p[kSlotVcaSustn]);
    setEditorParameter(kRelease, program.has(kFlagRelease) ? 1.0f : 0.0f);
    // Reapplied as the flag stands. The limit list was already cleared above when voices were
    // released, so that clearing does not depend on this call.
    setEditorParameter(kMono, program.has(kFlagMono) ? 1.0f : 0.0f);
    setEditorParameter(kSpread, program.p[kSlotSpread]);
    owner->raiseChangedFlags();
}

// ---------------------------------------------------------------------------
// MIDI
// ---------------------------------------------------------------------------
// The engine's bank asks the effect whether each change it takes from MIDI
// stands over the host's writes (see Oxan::playMidiParameter).
void OxanVoices::onChannelVolume(int32_t channel, int32_t value)
{
    // Only the query masks the value to 7 bits; the base handler gets the value as passed.
    if (reportsMidi && !owner->playMidiChannelChange(kCellChannelVolume, channel, value & 0x7f))
        return;
    Voicer::onChannelVolume(channel, value);
}

void OxanVoices::onChannelPan(int32_t channel, int32_t value)
{
    if (reportsMidi && !owner->playMidiChannelChange(kCellChannelPan, channel, value & 0x7f))
        return;
    Voicer::onChannelPan(channel, value);
}

void OxanVoices::onProgramChange(int32_t channel, int32_t program)
{
    // An invalid channel or program is still forwarded to the base handler, but nothing here
    // changes.
    const bool valid = isValidChannel(channel) && program >= 0 && program < kProgramCount;
    if (reportsMidi && valid && !owner->playMidiChannelChange(kCellChannelProgram, channel, program))
        return;
    Voicer::onProgramChange(channel, program);
    if (!valid)
        return;
    // Reselecting the current program leaves notes sounding and the templates untouched.
    if (channelPrograms[channel] == program)
        return;
    // Notes of the old program are released before the channel switches, so they do not take on
    // the new settings.
    releaseChannel(channel, true);
    assignChannelProgram(channel, program);
    // The editor channel goes through the full reload so the editor's view and compare record
    // follow.
    if (channel == editorChannel) {
        reloadEditorChannel(false);
        compareProgram = *programs[program];
        return;
    }
    // The same steps as a reload without the editor setters. Release comes after templates because
    // it reads the amp decay.
    const OxanProgram& newProgram = *programs[program];
    applyTemplates(channel, newProgram);
    applyRelease(channel, newProgram);
    clearChannelLimitList(channel);
    setChannelMono(channel, newProgram.has(kFlagMono));
    setChannelSpread(channel, newProgram.p[kSlotSpread]);
}

void OxanVoices::onController(int32_t channel, int32_t controller, int32_t value)
{
    const ControllerMapping mapping = mappingFor(controller);
    // Unmapped controllers return before raising any changed flags.
    if (mapping.parameter == kUnmapped)
        return;
    if (mapping.parameter >= 0) {
        // A host write of the parameter made after the controller was taken stands over it.
        const float amount = controllerAmount(mapping, value);
        // The owner can turn the value down, in which case neither the parameter nor the flags
        // change.
        if (reportsMidi && !owner->playMidiParameter(channel, mapping.parameter, amount))
            return;
        setParameter(channel, mapping.parameter, amount);
    }
    owner->bankChanged = 1;
    owner->parametersChanged = 1;
}

// ---------------------------------------------------------------------------
// Engine state
// ---------------------------------------------------------------------------
void OxanVoices::setSampleRate(int32_t blockSize, double sampleRate)
{
    // Rounded through float like the constructor's value. At 48000 this gives 4096 / 48000, about
    // 0.0853.
    tableScale = static_cast<double>(static_cast<float>(kTableLength / sampleRate));
    angularScale = kAngularScaleNumerator / sampleRate;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        filterTemplates[c]->setSampleRate(sampleRate);
        ampTemplates[c]->setSampleRate(sampleRate);
        filterTemplates[c]->setBufferSize(blockSize);
        ampTemplates[c]->setBufferSize(blockSize);
    }
    // Resized for the new block size, as the constructor did from the filter template.
    voiceLanes->reserve(blockSize);
}

void OxanVoices::retuneVoices(double factor)
{
    // Only playing voices take the factor; voices in other states keep their settings.
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next)
        if (voice->state == kVoicePlaying)
            static_cast<OxanVoice*>(voice)->takeSampleRate(factor);
}

void OxanVoices::renderVoices(float** inputs, float** outputs, int32_t frames)
{
    // beginBlock and endBlock bracket the base render, so the lanes see each block's frame count
    // before any voice renders.
    voiceLanes->beginBlock(frames);
    Voicer::renderVoices(inputs, outputs, frames);
    voiceLanes->endBlock();
}

void OxanVoices::resetChannelLists()
{
    for (int32_t c = 0; c < kChannelCount; ++c) {
        // Empties every channel's note memory and limit list, detaching voices as
        // clearChannelLimitList does.
        noteMemories[c]->clear();
        clearChannelLimitList(c);
    }
}

const float* OxanVoices::selectWavetable(int32_t waveform, bool oscillator3, double frequency)
{
    // Uses the owner's current sample rate rather than the scales stored here.
    return Quillmark::selectWavetable(waveform, oscillator3, frequency, owner->getSampleRate());
}

void OxanVoices::getProgramName(int32_t program, char* text)
{
    if (text == nullptr)
        return;
    // An out-of-range program yields an empty name, provided text is not null.
    if (program < 0 || program >= kProgramCount) {
        text[0] = '\0';
        return;
    }
    // Copies the whole name buffer, so text must hold kProgramNameSize bytes. The last byte is
    // then forced to a terminator.
    std::memcpy(text, programs[program]->name, kProgramNameSize);
    text[kProgramNameSize - 1] = '\0';
}

void OxanVoices::setProgramName(int32_t program, const char* text)
{
    // Out-of-range program numbers are ignored.
    if (program < 0 || program >= kProgramCount)
        return;
    copyProgramName(programs[program]->name, text);
}

}  // namespace Quillmark
