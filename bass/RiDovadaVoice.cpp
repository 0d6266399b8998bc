/*
 * Builds and runs the bass's string engine. buildBassEngine creates the voice manager with its
 * voices, plus an ExcitationFader holding five excitation tables derived from three shared base
 * waveforms; RiDovada renders the fader's blend into its shape table. On noteOn a voice reads the
 * engine's values through parameterValue and fills two delay rails with that table under a pick
 * envelope. render then runs the rails as a looped waveguide with a one-pole filter, reading at
 * the pickup tap. noteOff swaps the filter coefficient for Release and starts a linear fade, and a
 * new sample rate stretches playing voices' rails in place.
 */
#include "bass/RiDovadaVoice.h"

#include "bass/RiDovada.h"
#include "synth/voicer/NoiseReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Shared by every engine: buildBaseWaveforms fills them once, and buildBassEngine rescales them
// into the fader's own tables.
float triangleTable[kShapeTableLength];
float sawTable[kShapeTableLength];
float rampTable[kShapeTableLength];

namespace {

// prepareString multiplies this by 2^((key + 12 + 2 x bend) / 12), so key 28 without bend gives
// about 82.4 Hz.
constexpr double kNoteZeroHz = 8.1757982601;
// loopCoefficientFor scales damping by kReferenceLoop / L, so shorter loops get a smaller
// coefficient.
constexpr double kReferenceLoop = 9600.0;
// Caps that term, so the coefficient never falls below 0.1.
constexpr double kLargestLoss = 0.9;
constexpr int32_t kShortestRelease = 256;        // samples
constexpr int32_t kRampStart = 819;              // the ramp stays at -1 up to here
// Below this the string is silent; flushing keeps subnormal numbers out of
// the loop and the output during long decays.
constexpr double kSilence = 1e-20;
// Added to the pickup position, so even PickUp 0 taps one 64th along the loop.
constexpr double kPickUpOffset = 1.0 / 64.0;

enum ControllerNumber : int32_t
{
    // Mapped to parameters by parameterOfController; Volume has no controller.
    kControllerPick = 100,
    kControllerPickUp = 101,
    kControllerDamper = 102,
    kControllerRelease = 103,
    kControllerShape = 104,
};

// Samples per cycle of a string, within what the rails hold.
int32_t loopLengthAt(double sampleRate, double frequency)
{
    // Clamped in floating point first, so no rate can overflow the integer.
    const double samplesPerCycle = std::floor(sampleRate / frequency) + 1.0;
    // At 44100 Hz and 82.4 Hz: floor(535.1) + 1 gives 536 samples.
    const double clampedLength = std::min<double>(kMaxLoopLength, std::max<double>(kMinLoopLength, samplesPerCycle));
    return std::isfinite(clampedLength) ? static_cast<int32_t>(clampedLength) : kMaxLoopLength;
}

// Release fades last 2.5 x (1 - Release) seconds, and at least 256 samples.
double fadeStepAt(double sampleRate, double release)
{
    // At 44100 Hz, Release 0.98 fades over 2205 samples (step 1/2205); Release 1 would give 0 and
    // takes the 256-sample floor.
    const double fadeSamples = std::floor(sampleRate * 2.5 * (1.0 - release));
    return 1.0 / std::max<double>(kShortestRelease, fadeSamples);
}

// The first `from` samples of a loop, read from index 0 on, stretched in
// place to `to` samples (linear interpolation, the loop's end meeting its start).
void stretchLoop(float* rail, int32_t from, int32_t to)
{
    if (from == to)
        return;
    // Source samples per target sample: stretching 4 to 8 gives 0.5, and target 7 lies halfway
    // from rail[3] toward rail[0], across the wrap.
    const double step = static_cast<double>(from) / to;
    const float start = rail[0];
    const auto sampleAt = [&](int32_t m) {
        const double x = m * step;
        const int32_t k = std::min(from - 1, static_cast<int32_t>(x));
        const float next = k + 1 < from ? rail[k + 1] : start;
        return static_cast<float>(rail[k] + (x - k) * (next - rail[k]));
    };
    // Each sample read before it is written over: a longer loop is written
    // from its end, a shorter one from its start.
    if (to > from) {
        for (int32_t m = to - 1; m >= 0; --m)
            rail[m] = sampleAt(m);
    } else {
        for (int32_t m = 0; m < to; ++m)
            rail[m] = sampleAt(m);
    }
}

} // namespace

// ===========================================================================
// Base waveforms
// ===========================================================================
void buildBaseWaveforms()
{
    // Engines are built on any threads at once, while others play: the
    // tables are filled once, and every later build finds them complete.
    static const bool built = [] {
        // The saw rises from -1 toward 1 across the table, the ramp holds -1 through index 819 and
        // then follows 2.5x - 1, and the triangle rises over the first half.
        for (int32_t i = 0; i < kShapeTableLength; ++i) {
            const float x = static_cast<float>(i) / kShapeTableLength;
            sawTable[i] = 2.0f * x - 1.0f;
            rampTable[i] = i <= kRampStart ? -1.0f : 2.5f * x - 1.0f;
            if (i < kShapeTableLength / 2)
                triangleTable[i] = 4.0f * x - 1.0f;
        }
        // The second half mirrors the first, so the last index equals index 0.
        for (int32_t i = kShapeTableLength / 2; i < kShapeTableLength; ++i)
            triangleTable[i] = triangleTable[kShapeTableLength - 1 - i];
        return true;
    }();
    (void)built;
}

// ===========================================================================
// ExcitationFader
// ===========================================================================
ExcitationFader::ExcitationFader() = default;

ExcitationFader::~ExcitationFader()
{
    releaseTables();
}

bool ExcitationFader::addTable(float* table, int32_t tablePoints, int32_t tableSteps)
{
    // Accepted tables belong to the fader, and releaseTables deletes them; at most kMaxTables are
    // kept.
    if (tableCount >= kMaxTables || !table || tablePoints <= 0 || tableSteps < 2)
        return false;
    // points and steps come from the latest call and are shared by every table.
    points = tablePoints;
    steps = tableSteps;
    position = 0;
    tables[tableCount++] = table;
    // From the second table on, the crossfade restarts at the beginning of pair 0 with table A at
    // full weight.
    if (tableCount >= 2) {
        pair = 0;
        readA = 0;
        readB = 0;
        weightA = 1.0f;
        weightB = 0.0f;
        stepB = 1.0f / steps;
        stepA = -stepB;
        remaining = points;
        backward = false;
    }
    return true;
}

void ExcitationFader::selectPair(int32_t newPair, int32_t newPosition)
{
    // An out-of-range pair, above or below, selects pair 0; the position is kept within 0 to steps
    // - 2.
    if (newPair >= tableCount - 1 || newPair < 0)
        newPair = 0;
    if (newPosition >= steps - 1)
        newPosition = steps - 2;
    if (newPosition < 0)
        newPosition = 0;
    pair = newPair;
    position = newPosition;
    readA = 0;
    readB = 0;
    remaining = points;
    // Position p weights the second table p / steps: with 256 steps, p 128 gives 0.5 each.
    weightB = position * (1.0f / steps);
    weightA = 1.0f - weightB;
    backward = false;
}

bool ExcitationFader::renderShape(float* output, int32_t count)
{
    // Needs a valid pair with both its tables and an output; otherwise nothing is written.
    if (pair + 1 >= tableCount || !tables[pair] || !tables[pair + 1] || !output)
        return false;
    for (int32_t n = 0; n < count; ++n) {
        // Both tables are read at the same index, so one pass of points samples is one blended
        // table.
        output[n] = weightA * tables[pair][readA] + weightB * tables[pair + 1][readB];
        ++readA;
        ++readB;
        if (--remaining > 0)
            continue;
        // One pass done: next crossfade step, or the next pair after the last step.
        readA = 0;
        readB = 0;
        remaining = points;
        // Weights move 1/steps toward table B after each pass; RiDovada renders exactly one pass
        // after each selectPair, so its table is the blend chosen there.
        weightA += stepA;
        weightB += stepB;
        if (++position < steps)
            continue;
        position = 0;
        weightA = 1.0f;
        weightB = 0.0f;
        // One table on, turning round at either end of the list.
        const int32_t lastPair = tableCount - 2;
        // Pairs run up to the last and back down, turning at each end; the clamp keeps a two-table
        // list on pair 0.
        if (!backward && pair >= lastPair)
            backward = true;
        else if (backward && pair <= 0)
            backward = false;
        pair += backward ? -1 : 1;
        pair = std::max(0, std::min(lastPair, pair));
    }
    return true;
}

void ExcitationFader::releaseTables()
{
    for (int32_t i = 0; i < tableCount; ++i) {
        delete[] tables[i];
        tables[i] = nullptr;
    }
    tableCount = 0;
}

// Linear from 0 at low to 1 at high: x = low + (high - low) / 4 gives 0.25. Equal bounds never
// divide, as x is then either below low or at high.
float ExcitationFader::rampWeight(int64_t x, int64_t low, int64_t high)
{
    if (x < low)
        return 0.0f;
    if (x >= high)
        return 1.0f;
    return static_cast<float>(x - low) / static_cast<float>(high - low);
}

// ===========================================================================
// RiDovadaVoice
// ===========================================================================
RiDovadaVoice::RiDovadaVoice(RiDovada* effect)
    : Voice(effect, 0),
      backwardRail(new float[kRailLength]()),
      forwardRail(new float[kRailLength]()),
      bass(effect)
{
    // Unit gains here; noteOn scales what the base sets by the program's Volume.
    leftGain = 1.0;
    rightGain = 1.0;
    setGainFlags(true, true, false);
    setPanSpread(0.75);
}

RiDovadaVoice::~RiDovadaVoice()
{
    delete[] backwardRail;
    delete[] forwardRail;
}

int32_t RiDovadaVoice::foldKey(int32_t key)
{
    // Keys above kMaxFoldedKey drop by whole octaves until they fit; Voice::noteOn still receives
    // the key as played.
    while (key > kMaxFoldedKey)
        key -= 12;
    return key;
}

void RiDovadaVoice::noteOn(int32_t newKey)
{
    foldedKey = foldKey(newKey);
    Voice::noteOn(newKey);
    // Volume is read once per note from the engine's values, so later Volume changes reach only
    // new notes.
    programVolume = bass->parameterValue(kVolume);
    leftGain *= programVolume;
    rightGain *= programVolume;
    prepareString();
}

void RiDovadaVoice::setVolume(double newVolume)
{
    // The gains are scaled by the note's Volume after the base call, as in noteOn.
    Voice::setVolume(newVolume);
    leftGain *= programVolume;
    rightGain *= programVolume;
}

void RiDovadaVoice::setPan(double newPan)
{
    Voice::setPan(newPan);
    leftGain *= programVolume;
    rightGain *= programVolume;
}

void RiDovadaVoice::prepareString()
{
    const double damper = bass->parameterValue(kDamper);
    const double pickUp = bass->parameterValue(kPickUp);
    const double pick = bass->parameterValue(kPick);
    const double sampleRate = bass->getSampleRate();

    // pitchBend counts double: a bend of 1 adds two semitones.
    double octaves = (foldedKey + 12 + 2.0 * pitchBend) / 12.0;
    const double openness = 1.0 - damper;
    // Damper below 0.5 raises the pitch slightly: Damper 0.1 adds 0.4 / 12 x 2/3, about 0.022
    // octave.
    if (openness > 0.5)
        octaves += (openness - 0.5) / 12.0 * (2.0 / 3.0);
    frequency = std::pow(2.0, octaves) * kNoteZeroHz;

    const int32_t length = loopLengthAt(sampleRate, frequency);
    loopLength = length;

    // Damper 0 to 1 maps to damping 0.1 to 0.9.
    damping = damper * 0.8 + 0.1;
    // At damping 0.18 (Damper 0.1) and a 536-sample loop, 9600/536 x 0.0125 x 0.18 is about 0.040,
    // so the coefficient is about 0.960.
    loopCoefficient = loopCoefficientFor(length);
    filterState = 0.0;
    forwardIndex = 0;
    backwardIndex = 0;

    pickupPosition = pickUp / 6.0 + kPickUpOffset;
    // PickUp 0.75 on 536 samples taps at 0.140625 x 536, sample 75; the tap never passes the
    // loop's last sample.
    pickupTap = std::min(length - 1, static_cast<int32_t>(pickupPosition * length));
    pickPosition = pick * 0.5;
    // Pick 0.3333 puts the envelope's peak at sample 89 of 536, leaving 446 for the fall.
    const int32_t peak = std::max(1, static_cast<int32_t>(pickPosition * length));
    // With the shortest strings the falling side may have no length at all.
    const int32_t fallLength = std::max(1, length - peak - 1);

    // The shape index is n x 4096 / L, stepped in whole and remainder parts:
    // exact integer arithmetic, so the last point stays below the table's end,
    // and no division per point (a long string fills 9599 of them).
    const float* shape = bass->shape();
    // For 536 samples, 4096 / 536 is 7 remainder 344, so shapeIndex stays floor(n x 4096 / 536)
    // and the last point reads index 4088.
    const int32_t indexStep = kShapeTableLength / length;
    const int32_t remainderStep = kShapeTableLength % length;
    const double risePerPoint = 1.0 / peak;
    const double fallPerPoint = 1.0 / fallLength;
    int32_t shapeIndex = 0;
    int32_t remainder = 0;
    for (int32_t n = 0; n < length; ++n) {
        const double s = shape[shapeIndex];
        const double v = n < peak ? s * (n * risePerPoint) : s * ((length - 1 - n) * fallPerPoint);
        // Entries run from -0.1 at the loop's ends to 2 x s - 0.1 at the peak.
        const float entry = static_cast<float>(2.0 * v - 0.1);
        // Both rails start identical.
        forwardRail[n] = entry;
        backwardRail[n] = entry;
        shapeIndex += indexStep;
        remainder += remainderStep;
        if (remainder >= length) {
            remainder -= length;
            ++shapeIndex;
        }
    }
}

double RiDovadaVoice::loopCoefficientFor(int32_t length) const
{
    return 1.0 - std::min(kLargestLoss, (kReferenceLoop / length) * 0.0125 * damping);
}

void RiDovadaVoice::takeSampleRate()
{
    const double sampleRate = bass->getSampleRate();
    const int32_t length = loopLengthAt(sampleRate, frequency);
    // Both rails in the order the loop reads them, from index 0 on: the
    // forward rail upwards from its index, the backward one downwards from
    // below its index.
    std::rotate(forwardRail, forwardRail + forwardIndex, forwardRail + loopLength);
    std::rotate(backwardRail, backwardRail + backwardIndex, backwardRail + loopLength);
    std::reverse(backwardRail, backwardRail + loopLength);
    // Resampled to the length for the new rate, so the sounding note keeps its pitch.
    stretchLoop(forwardRail, loopLength, length);
    stretchLoop(backwardRail, loopLength, length);
    // Reversed back so the backward rail again reads downward from its index.
    std::reverse(backwardRail, backwardRail + length);
    forwardIndex = 0;
    backwardIndex = 0;
    loopLength = length;
    // The tap is recomputed from the kept pickup position for the new length.
    pickupTap = std::min(length - 1, static_cast<int32_t>(pickupPosition * length));
    // After the note-off the loop coefficient is the Release value.
    if (released)
        releaseStep = fadeStepAt(sampleRate, loopCoefficient);
    else
        loopCoefficient = loopCoefficientFor(length);
}

void RiDovadaVoice::render(float**, float** outputs, int32_t frames, int32_t offset)
{
    float* const left = outputs[0];
    float* const right = outputs[1];
    const int32_t length = loopLength;
    const int32_t tap = pickupTap;
    // y follows the forward rail with weight 1 - c, so a larger c smooths the string more.
    const double c = loopCoefficient;
    const double input = 1.0 - c;
    const double left0 = leftGain;
    const double right0 = rightGain;
    double y = filterState;
    int32_t i = forwardIndex;
    int32_t j = backwardIndex;

    for (int32_t n = 0; n < frames; ++n) {
        // The pickup reads the forward rail tap samples ahead of the read index, wrapping at the
        // loop length.
        int32_t tapIndex = i + tap;
        if (tapIndex >= length)
            tapIndex -= length;
        const float out = forwardRail[tapIndex];
        y = c * y + input * forwardRail[i];
        y = std::fabs(y) < kSilence ? 0.0 : y;
        const int32_t previous = j - 1 < 0 ? j - 1 + length : j - 1;
        const float t = backwardRail[previous];
        // The backward rail takes the inverted, filtered forward sample while its index steps
        // down, and the forward rail takes the inverted sample the backward rail held just below;
        // the two inversions cancel over a round trip.
        backwardRail[j] = static_cast<float>(-y);
        j = previous;
        forwardRail[i] = -t;
        if (++i == length)
            i = 0;

        if (!released) {
            left[n] += static_cast<float>(out * left0);
            right[n] += static_cast<float>(out * right0);
            continue;
        }
        const double faded = out * releaseLevel;
        left[n] += static_cast<float>(faded * left0);
        right[n] += static_cast<float>(faded * right0);
        // Linear fade, ending after about 1 / releaseStep samples.
        releaseLevel -= releaseStep;
        if (releaseLevel < 0.0) {
            // Unsigned addition lets the block clock wrap; offset + n + 1 places the end just
            // after the last sample written.
            state = kVoiceEnded;
            if (owner != nullptr)
                endTime = static_cast<int32_t>(static_cast<uint32_t>(owner->blockClock) +
                                               static_cast<uint32_t>(offset + n + 1));
            break;
        }
    }
    // Loop state is written back once, after the samples.
    filterState = y;
    forwardIndex = i;
    backwardIndex = j;
}

bool RiDovadaVoice::noteOff(double)
{
    // From here the Release value is the filter coefficient (Release 0.98 gives c 0.98), and the
    // fade length comes from the same value.
    released = true;
    const double release = bass->parameterValue(kRelease);
    loopCoefficient = release;
    releaseLevel = 1.0;
    releaseStep = fadeStepAt(bass->getSampleRate(), release);
    // Always accepted; the voice sounds on until the fade ends in render.
    return true;
}

// ===========================================================================
// RiDovadaVoices
// ===========================================================================
RiDovadaVoices::RiDovadaVoices(RiDovada* effect) : Voicer(effect, 0), bass(effect)
{
}

RiDovadaVoices::~RiDovadaVoices() = default;

int32_t parameterOfController(int32_t controller)
{
    switch (controller) {
    case kControllerPick: return kPick;
    case kControllerPickUp: return kPickUp;
    case kControllerDamper: return kDamper;
    case kControllerRelease: return kRelease;
    case kControllerShape: return kShape;
    default: return -1;
    }
}

void RiDovadaVoices::takeSampleRate()
{
    // Only playing voices are stretched; others take the rate in prepareString at their next note.
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next)
        if (voice->state == kVoicePlaying)
            static_cast<RiDovadaVoice*>(voice)->takeSampleRate();
}

void RiDovadaVoices::onController(int32_t channel, int32_t controller, int32_t value)
{
    const int32_t parameter = parameterOfController(controller);
    // Other controllers go to the Voicer base.
    if (parameter < 0) {
        Voicer::onController(channel, controller, value);
        return;
    }
    // Data 127 gives 1.0 and 0 gives 0; playController decides whether the engine takes it.
    bass->playController(parameter, static_cast<float>(value & 127) / 127.0f);
}

// ===========================================================================
// Engine build
// ===========================================================================
void buildBassEngine(RiDovada* effect, RiDovadaVoices** voices, ExcitationFader** fader)
{
    RiDovadaVoices* manager = new RiDovadaVoices(effect);
    for (int32_t i = 0; i < kBassVoiceCount; ++i)
        manager->addVoice(new RiDovadaVoice(effect));
    *voices = manager;

    // The base waveforms must exist before the tables below are derived from them.
    buildBaseWaveforms();

    ExcitationFader* crossfader = new ExcitationFader;
    float* flat = new float[kShapeTableLength];
    float* triangle = new float[kShapeTableLength];
    float* ramp = new float[kShapeTableLength];
    float* saw = new float[kShapeTableLength];
    float* noisy = new float[kShapeTableLength];
    NoiseReader noise;
    for (int32_t i = 0; i < kShapeTableLength; ++i) {
        // Rescaled ranges: flat 0.5, triangle 0 to 1, ramp 0 to about 1.25, saw 0 to 1.2.
        flat[i] = 0.5f;
        triangle[i] = (triangleTable[i] + 1.0f) * 0.5f;
        ramp[i] = (rampTable[i] + 1.0f) * 0.5f;
        saw[i] = (sawTable[i] + 1.0f) * 0.6f;
        noisy[i] = (noise.next() + 1.0f) * 0.35f;
    }
    // The order fixes the pairs: 0 flat to triangle, 1 triangle to ramp, 2 ramp to saw, 3 saw to
    // noisy; the fader now owns all five.
    for (float* table : {flat, triangle, ramp, saw, noisy})
        crossfader->addTable(table, kShapeTableLength, kExcitationSteps);
    // Pair 0 at step 0: the flat table at full weight.
    crossfader->selectPair(0, 0);
    *fader = crossfader;
}
