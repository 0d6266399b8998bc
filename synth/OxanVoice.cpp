// The synthesizer voice: note on and off, stealing, pitch, glide, modulation
// amounts and the per-note values taken from the program. Rendering is in
// OxanVoiceRender.cpp.
#include "synth/OxanVoice.h"

#include <algorithm>
#include <cmath>

#include "synth/Oxan.h"
#include "synth/OxanVoices.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/NoteMemory.h"
#include "synth/dsp/VoiceLimitList.h"
#include "synth/dsp/Wavetables.h"

namespace Quillmark {

namespace {

constexpr double kKey0Hz = 8.1757982601;
constexpr double kOneTwelfth = 1.0 / 12.0;
constexpr double kSemitoneOctaves7 = 0.5833333333333333;  // 7 semitones
constexpr double kMinOscOctave = 0.05;
constexpr double kMaxOscOctave = 12.0;
constexpr double kFastReleaseSetting = 0.15;
constexpr double kCutoffCentreOctave = 8.833333333333334;
constexpr int32_t kCutoffTrackingKey = 41;
constexpr double kKeyTrack1 = 0.3333333333;
constexpr double kKeyTrack2 = 0.6666666666;
constexpr double kOscModDepth = 8.0;
constexpr double kFilterModDepth = 0.5;
// The most the modulation may move the state-variable coefficient by, as
// filter amount x wheel^4 per unit of damping, for each modulation source:
// half the lowest depth at which the filter without a limit ran away in the
// stability sweep (docs/filter-stability.md), 0.8 of it near 256 Hz, where a
// factory sound with VcfMod reaches 7.5 and stays bounded. Oscillator 3
// pumps the filter the harder the faster it runs, so its limit falls in bands
// of its cycles per sample (the edges are 215, 304, 431, 609 and 861 Hz at
// 44.1 kHz); below 152 Hz nothing ran away at any depth.
struct DepthBand
{
    double below;  // cycles per sample
    double limit;
};
constexpr DepthBand kOsc3DepthLimits[] = {{215.0 / 44100.0, 13.5},
                                          {304.0 / 44100.0, 8.0},
                                          {431.0 / 44100.0, 5.0},
                                          {609.0 / 44100.0, 3.5},
                                          {861.0 / 44100.0, 1.6}};
constexpr double kOsc3FastDepthLimit = 0.75;
constexpr double kNoiseDepthLimit = 10.0;
constexpr float kLadderResetBaseLimit = -0.5f;
constexpr float kLadderResetFeedbackLimit = 3.0f;  // 2 / (-0.5 + 1) - 1

constexpr double kFineTune[21] = {-0.1, -0.08, -0.04, -0.02, -0.01, -0.005, -0.002, -0.001, -0.0005, 0.0, 0.0,
                                  0.0,  0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.04, 0.08, 0.1};
// Lift the square and the two pulses so that their low part sits near zero.
constexpr double kOsc3ModOffset[6] = {0.0, 0.0, 0.0, 0.78361, 0.519, 0.359};

int32_t rangeSteps(float value)
{
    return static_cast<int32_t>(static_cast<double>(value) * 5.0);
}

int32_t waveIndex(float value)
{
    return std::clamp(static_cast<int32_t>(static_cast<double>(value) * 5.0), 0, 5);
}

// Inside +-0.1 of the centre the detune follows the fine-tune curve.
double fineTuned(double detune)
{
    if (detune < -0.1 || detune > 0.1)
        return detune;
    const int32_t index = std::clamp(static_cast<int32_t>((detune + 0.1) * 100.0), 0, 20);
    return kFineTune[index];
}

double osc3DepthLimit(double cyclesPerSample)
{
    for (const DepthBand& band : kOsc3DepthLimits)
        if (cyclesPerSample < band.below)
            return band.limit;
    return kOsc3FastDepthLimit;
}

}  // namespace

bool vectorLadderEnabled = true;
bool svfModLimitEnabled = true;

double pitchToHz(double octaves)
{
    return std::exp2(octaves) * kKey0Hz;
}

OxanVoice::OxanVoice(Oxan* effect, int32_t)
    : Voice(effect, 0),
      glideTarget(0.0),
      glideRate(0.0),
      oscLevel1(0.0),
      oscLevel2(0.0),
      oscLevel3(0.0),
      filterBase(0.0),
      resonance(0.0),
      outGainLeft(-0.5),
      outGainRight(0.5),
      oscModAmount(0.0),
      filterModAmount(0.0),
      noiseLevel(0.0),
      osc3ModOffset(0.0),
      svfGainFactor(0.5),
      increment1(0.0),
      phase1(0.0),
      frequency1(0.0),
      increment2(0.0),
      phase2(0.0),
      frequency2(0.0),
      increment3(0.0),
      phase3(0.0),
      frequency3(0.0),
      svfDrive(0.0),
      svfHigh(0.0),
      svfBand(0.0),
      filterOut(0.0),
      pitch(0.0),
      osc3Sample(0.0),
      modSignal(0.0),
      osc3ModAmount(0.0),
      noiseModAmount(0.0),
      filterEnvLevel(1.0f),
      ampEnvLevel(1.0f),
      fmScale1(1.0f),
      fmScale2(1.0f),
      ladderInputPrev(0.0f),
      ladderStage{},
      ladderFeedback(0.0f),
      voices(nullptr),
      oscTable1(nullptr),
      oscTable2(nullptr),
      oscTable3(nullptr),
      programRecord(nullptr),
      filterEnvelope(nullptr),
      ampEnvelope(nullptr),
      noiseSource(nullptr),
      filterEnvCurve(nullptr),
      ampEnvCurve(nullptr),
      renderEnd(0),
      limitNode(nullptr),
      limitList(nullptr),
      gliding(false),
      filterEnvIsCurve(false),
      ampEnvIsCurve(false),
      useLadder(false),
      hasRendered(false),
      fastReleased(false),
      blockReadsNoise(false),
      synth(effect)
{
    ampEnvelope = new ADSRProcessor(effect->getAmpTemplate(0));
    filterEnvelope = new ADSRProcessor(effect->getFilterTemplate(0));
    ampEnvelope->fastReleaseValue = kFastReleaseSetting;
    filterEnvelope->fastReleaseValue = kFastReleaseSetting;
    noiseSource = new NoiseReader;
    setGainFlags(true, false, true);
}

OxanVoice::~OxanVoice()
{
    delete ampEnvelope;
    delete filterEnvelope;
    delete noiseSource;
}

// ---------------------------------------------------------------------------
// Note life cycle
// ---------------------------------------------------------------------------
void OxanVoice::noteOn(int32_t noteKey)
{
    voices = synth->getPatchBank();
    programRecord = voices->getChannelProgramRecord(channel);
    Voice::noteOn(noteKey);
    hasRendered = false;
    fastReleased = false;
    gliding = false;
    useLadder = programRecord->has(kFlagLadder);
    pitch = noteKey * kOneTwelfth;
    glideRate = 0.0;
    ampEnvelope->setTemplate(voices->ampTemplate(channel));
    filterEnvelope->setTemplate(voices->filterTemplate(channel));
    phase1 = 0.0;
    phase2 = noiseSource->next() * 4096.0;
    phase3 = noiseSource->next() * 4096.0;
    svfDrive = 0.0;
    svfHigh = 0.0;
    svfBand = 0.0;
    filterOut = 0.0;

    const double glide = programRecord->p[kSlotGlide];
    if (glide != 0.0) {
        const int32_t previousKey = voices->noteMemory(channel)->exchange(noteKey, startTime);
        if (previousKey > 0 && previousKey != noteKey) {
            glideTarget = pitch;
            pitch = previousKey * kOneTwelfth;
            const double glideSquared = glide * glide;
            const double sampleRate = synth->getSampleRate();
            glideRate = (glideTarget - pitch) / (glideSquared * glideSquared * 2.0 * sampleRate);
            gliding = true;
        }
    }
    applyProgram(true);
    filterEnvelope->trigger();
    ampEnvelope->trigger();

    // A voice taken over while still sounding was never freed: leave the old list first.
    onFreed();
    if (programRecord->has(kFlagMono)) {
        VoiceLimitList* const list = voices->limitList(channel);
        limitNode = list->addToLimitList(this);
        limitList = limitNode != nullptr ? list : nullptr;
    }
}

bool OxanVoice::noteOff(double)
{
    if (!fastReleased) {
        filterEnvelope->release(false);
        ampEnvelope->release(false);
    }
    return true;
}

bool OxanVoice::fastRelease()
{
    if (fastReleased)
        return true;
    fastReleased = true;
    if (hasRendered) {
        filterEnvelope->release(false);
        ampEnvelope->release(true);
    } else {
        state = kVoiceEnded;
        fading = false;
    }
    return true;
}

void OxanVoice::onFreed()
{
    if (limitNode == nullptr)
        return;
    limitList->removeFromLimitList(limitNode);
    detachLimitNode();
}

void OxanVoice::detachLimitNode()
{
    limitNode = nullptr;
    limitList = nullptr;
}

// ---------------------------------------------------------------------------
// Gains, bend and modulation
// ---------------------------------------------------------------------------
void OxanVoice::setVolume(double newVolume)
{
    Voice::setVolume(newVolume);
    const double factor = useLadder ? 1.0 : svfGainFactor;
    outGainLeft = -leftGain * factor;
    outGainRight = -rightGain * factor;
}

void OxanVoice::setPan(double newPan)
{
    // Sounding notes follow the channel's pan; each keeps its own random offset.
    Voice::setPan(newPan);
    setVolume(volume);
}

void OxanVoice::onPitchBend(double)
{
    if (programRecord != nullptr)
        refreshPitch();
}

void OxanVoice::onModWheel(double value)
{
    if (programRecord == nullptr)
        return;
    const OxanProgram& program = *programRecord;
    if (!program.has(kFlagOscMod) && !program.has(kFlagVcfMod)) {
        osc3ModAmount = 0.0;
        noiseModAmount = 0.0;
        oscModAmount = 0.0;
        filterModAmount = 0.0;
        return;
    }
    const double wheel4 = ((value * value) * value) * value;
    const double modMix = program.p[kSlotModMix];
    osc3ModAmount = (1.0 - modMix) * wheel4;
    noiseModAmount = modMix * wheel4;
    oscModAmount = program.has(kFlagOscMod) ? kOscModDepth : 0.0;
    filterModAmount = program.has(kFlagVcfMod) ? kFilterModDepth : 0.0;
    // A coefficient moved at audio rate pumps the state-variable filter
    // (parametric resonance) faster than little damping drains it, and the
    // filter runs away; the depth the modulation moves it by stays within
    // what each source may take per unit of damping, by the share of the
    // depth it has. The ladder limits its own feedback.
    if (svfModLimitEnabled && !useLadder && filterModAmount != 0.0) {
        const double cycles = frequency3 / synth->getSampleRate();
        const double load =
            filterModAmount * wheel4 * ((1.0 - modMix) / osc3DepthLimit(cycles) + modMix / kNoiseDepthLimit);
        if (load > resonance)
            filterModAmount *= resonance / load;
    }
}

// ---------------------------------------------------------------------------
// Pitch and program
// ---------------------------------------------------------------------------
void OxanVoice::refreshPitch()
{
    const OxanProgram& program = *programRecord;
    const double tableScale = voices->getTableScale();
    const double base =
        (program.p[kSlotTune] - 0.5) * 4.0 * kOneTwelfth + (pitch + program.p[kSlotBendRnge] * pitchBend);

    const double octave1 = std::clamp(rangeSteps(program.p[kSlotO1Range]) - 3 + base, kMinOscOctave, kMaxOscOctave);
    frequency1 = pitchToHz(octave1);
    increment1 = frequency1 * tableScale;
    fmScale1 = static_cast<float>(increment1 * 0.125);

    const double detune2 = fineTuned((program.p[kSlotO2Freq] - 0.5) * 2.0);
    const double octave2 = std::clamp(detune2 * kSemitoneOctaves7 + (rangeSteps(program.p[kSlotO2Range]) - 3 + base),
                                      kMinOscOctave, kMaxOscOctave);
    frequency2 = pitchToHz(octave2);
    increment2 = frequency2 * tableScale;
    fmScale2 = static_cast<float>(increment2 * 0.125);

    const double detune3 = (program.p[kSlotO3Freq] - 0.5) * 2.0;
    const bool lowRange3 = program.p[kSlotO3Range] < 0.1f;
    double octave3 = 0.0;
    if (program.has(kFlagO3Contrl)) {
        if (lowRange3)
            octave3 = detune3 * kSemitoneOctaves7 + (base - 7.0);
        else
            octave3 = fineTuned(detune3) * kSemitoneOctaves7 + (base + rangeSteps(program.p[kSlotO3Range]) - 3);
    } else {
        // Free running: no key, bend, tune or glide.
        const double offset = lowRange3 ? -1.916666666666667 : rangeSteps(program.p[kSlotO3Range]) - 3 + 5.083333333333333;
        octave3 = detune3 >= 0.0 ? detune3 * 2.75 + offset : detune3 * 2.833333333333333 + offset;
    }
    octave3 = std::min(octave3, kMaxOscOctave);
    frequency3 = pitchToHz(octave3);
    increment3 = frequency3 * tableScale;

    const int32_t wave3 = waveIndex(program.p[kSlotO3Wave]);
    oscTable1 = voices->selectWavetable(waveIndex(program.p[kSlotO1Wave]), false, frequency1);
    oscTable2 = voices->selectWavetable(waveIndex(program.p[kSlotO2Wave]), false, frequency2);
    oscTable3 = voices->selectWavetable(wave3, true, frequency3);
    osc3ModOffset = kOsc3ModOffset[wave3];
    // The modulation-depth limit follows oscillator 3's frequency.
    if (program.has(kFlagVcfMod))
        onModWheel(modWheel);
}

void OxanVoice::applyProgram(bool resetFilter)
{
    if (programRecord == nullptr)
        return;
    const OxanProgram& program = *programRecord;
    refreshPitch();
    useLadder = program.has(kFlagLadder);
    noiseSource->setFiltered(program.has(kFlagNoiseCol));

    const double velocityAmount = program.p[kSlotVcaVelo];
    const double levelFactor = (1.0 - velocityAmount) * 0.5 + velocityAmount * velocity;
    oscLevel1 = program.p[kSlotO1Vol] * levelFactor * 0.5;
    oscLevel2 = program.p[kSlotO2Vol] * levelFactor * 0.5;
    oscLevel3 = program.p[kSlotO3Vol] * levelFactor * 0.5;
    noiseLevel = program.p[kSlotNoiseVol] * levelFactor * 0.33;

    double octave = (program.p[kSlotCutoff] - 0.5) * 10.0 + kCutoffCentreOctave;
    const double tracking = (key - kCutoffTrackingKey) * kOneTwelfth;
    if (program.has(kFlagVcfKey1))
        octave += tracking * kKeyTrack1;
    if (program.has(kFlagVcfKey2))
        octave += tracking * kKeyTrack2;
    if (octave < 0.0)
        octave = 0.0;
    filterBase = pitchToHz(octave) * voices->getAngularScale() + (velocity - 0.5) * 2.0 * program.p[kSlotVcfVelo];

    const double reson = program.p[kSlotReson];
    if (useLadder) {
        resonance = reson;
        svfGainFactor = 1.0;
        outGainLeft = -leftGain;
        outGainRight = -rightGain;
    } else {
        double rho = reson;
        if (rho > 0.66)
            rho = (rho - 0.66) * 3.0 * 0.04075 + 0.66;
        resonance = 1.0 - 2.0 * rho * rho;
        svfGainFactor = reson < 0.5 ? 1.0 : 8.0 * reson * reson * reson;
        outGainLeft = -leftGain * svfGainFactor;
        outGainRight = -rightGain * svfGainFactor;
    }
    if (resetFilter)
        resetLadder(static_cast<float>(filterBase));
    onModWheel(modWheel);
}

void OxanVoice::takeSampleRate(double factor)
{
    // Steps per sample and positions in samples are counted anew, so that
    // glide and envelopes keep their course in time; pitch, tables and
    // filter follow from the bank's new scales.
    glideRate /= factor;
    filterEnvelope->rescalePosition(factor);
    ampEnvelope->rescalePosition(factor);
    applyProgram(false);
}

void OxanVoice::resetLadder(float baseCoefficient)
{
    ladderInputPrev = 0.0f;
    for (float& stage : ladderStage)
        stage = 0.0f;
    // Towards a base coefficient of -1 (a soft note whose velocity pulls a
    // closed cutoff down) the start value grows without bound, past 100 at
    // velocity 1, and the first samples click far beyond full scale; below
    // -0.5 it is held at 3, the value at -0.5.
    ladderFeedback = baseCoefficient > kLadderResetBaseLimit
                         ? static_cast<float>(2.0 / (baseCoefficient + 1.0) - 1.0)
                         : kLadderResetFeedbackLimit;
}

}  // namespace Quillmark
