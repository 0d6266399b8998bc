// Envelopes
//   shared curve tables
//   ADSR: settings, segments, buffer, renderer
//   OxanADSR: minimums and the snapshot renderer
//   ADSRProcessor: stages of one voice
#include "synth/dsp/ADSR.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Quillmark {

namespace {

constexpr int32_t kLastCurveIndex = kCurveTableLength - 1;
constexpr float kMinimumSettingForTime = 0.001f;    // below it a stage takes no time
constexpr float kDefaultDecayRelease = 0.2f;
constexpr float kDecayFloor = 0.2f;                 // ADSR: decay and release settings below this act as 0.2
constexpr float kMinimumDecayTime = 0.001f;
constexpr float kOxanReleaseFloor = 0.15f;
constexpr float kOxanMinimumDecayTime = 0.0000005f;
constexpr int32_t kOxanMinimumDecayLength = 2;      // a decay of one sample or less
constexpr int32_t kOxanMinimumReleaseLength = 200;  // so the release step is never 0
constexpr double kSilenceThreshold = 0.000000001;
constexpr size_t kBufferAlignment = 16;             // the vector ladder reads four values at a time
constexpr double kLongestSegment = 1 << 28;         // three of them and a block still fit 32 bits
// The largest envelope length; summed segment lengths and rescaled positions are clamped to it so
// that they stay inside int32_t.
constexpr int64_t kLongestEnvelope = std::numeric_limits<int32_t>::max();

float gRiseTable[kCurveTableLength + 1];
float gFallTable[kCurveTableLength];
bool gCurveTablesBuilt = false;

float timeLaw(float value)
{
    if (value < kMinimumSettingForTime)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, std::log(static_cast<double>(value)) + 1.0) * value);
}

int32_t segmentSamples(float time, double scale, double rate)
{
    const double samples = time * scale * rate;
    if (!(samples > 0.0))
        return 0;
    return static_cast<int32_t>(std::min(samples, kLongestSegment));
}

// The step is kCurveTableLength / segment length, so the position sweeps the table once over the
// segment. At half the segment it reads the middle entry, and positions at or past the end read
// the last entry.
int32_t curveIndex(int32_t samplePosition, double step)
{
    return std::min(static_cast<int32_t>(samplePosition * step), kLastCurveIndex);
}

#if defined(__SSE2__)
// curveIndex of four positions from samplePosition on, as the same conversions and product.
inline __m128i curveIndices(int32_t samplePosition, double step)
{
    const __m128d steps = _mm_set1_pd(step);
    const __m128i positions = _mm_add_epi32(_mm_set1_epi32(samplePosition), _mm_setr_epi32(0, 1, 2, 3));
    // _mm_cvtepi32_pd converts only the two low integers. This line handles positions +0 and +1,
    // and the shuffle on the next line brings +2 and +3 down for the second product.
    const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(positions), steps));
    const __m128i high =
        _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(positions, _MM_SHUFFLE(1, 0, 3, 2))), steps));
    const __m128i index = _mm_unpacklo_epi64(low, high);
    const __m128i last = _mm_set1_epi32(kLastCurveIndex);
    // SSE2 has no 32-bit integer minimum, so a compare mask picks kLastCurveIndex wherever the
    // index exceeds it. This gives the same result as the std::min in curveIndex.
    const __m128i over = _mm_cmpgt_epi32(index, last);
    return _mm_or_si128(_mm_andnot_si128(over, index), _mm_and_si128(over, last));
}

// Four curve table entries of four samples from samplePosition on.
inline __m128 curveFour(const float* table, int32_t samplePosition, double step)
{
    // SSE2 has no gather, so the four indices go through memory and are read one by one.
    alignas(16) int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), curveIndices(samplePosition, step));
    return _mm_setr_ps(table[index[0]], table[index[1]], table[index[2]], table[index[3]]);
}

// Samples that the four-at-a-time steps take of a run of count.
inline int32_t inFours(int32_t count)
{
    // Rounds a run down to a multiple of four, for example 10 to 8; the scalar loop after it
    // renders the other 2. Zero and negative runs give 0.
    return count > 0 ? count & ~3 : 0;
}
#endif

}  // namespace

const float* envelopeRiseTable() { return gRiseTable; }

const float* envelopeFallTable() { return gFallTable; }

// ---------------------------------------------------------------------------
// ADSR
// ---------------------------------------------------------------------------

ADSR::ADSR(int32_t initialBufferSize, double rate)
    : sampleRate(rate),
      attackScale(1.0),
      decayScale(1.0),
      releaseScale(1.0),
      tableStep(1.0 / kCurveTableLength),
      attackStep(0.0),
      decayStep(0.0),
      releaseStep(0.0),
      lastLevel(0.0),
      attackTime(0.0f),
      decayTime(timeLaw(kDefaultDecayRelease)),
      sustainLevel(1.0f),
      releaseTime(timeLaw(kDefaultDecayRelease)),
      levelFactor(1.0f),
      attackValue(0.0f),
      decayValue(0.0f),
      releaseValue(kDefaultDecayRelease),
      buffer(nullptr),
      bufferSize(initialBufferSize),
      attackLength(0),
      decayLength(0),
      releaseLength(0),
      attackDecayLength(0),
      totalLength(0),
      bufferCapacity(0)
{
    // Envelopes of instances made on several threads at once: the tables are
    // filled once, and no envelope reads them before they are complete.
    static const bool curvesBuilt = [this] {
        if (!gCurveTablesBuilt)
            ADSR::buildCurveTables();
        return true;
    }();
    (void)curvesBuilt;
    // The qualified calls run ADSR's own segment code. force makes every length and step recompute
    // from the -1 marks. The attack setting 0 gives time 0, and the decay and release settings are
    // raised to the 0.2 floor, which gives about 0.0492 each.
    ADSR::computeSegments(true);
    attackTime = timeLaw(0.0f);
    ADSR::computeSegments(false);
    applyDecayTime(std::max(timeLaw(std::max(decayValue, kDecayFloor)), kMinimumDecayTime));
    applyReleaseTime(timeLaw(std::max(releaseValue, kDecayFloor)));
}

ADSR::~ADSR() { std::free(buffer); }

void ADSR::applyDecayTime(float time)
{
    decayTime = time;
    ADSR::computeSegments(false);
}

void ADSR::applyReleaseTime(float time)
{
    releaseTime = time;
    ADSR::computeSegments(false);
}

// A setting applies when its value or the time it yields differs: an
// OxanADSR starts with times from the base rules, and its first setting may
// equal the stored value while its own rule gives another time.
void ADSR::setAttack(float value)
{
    const float time = timeFromParameter(value);
    if (value == attackValue && time == attackTime)
        return;
    attackValue = value;
    attackTime = time;
    computeSegments(false);
}

void ADSR::setDecay(float value)
{
    // The stored value stays as given, but the time comes from at least 0.2 and is never under
    // 0.001. A setting of 0.05 reads back as 0.05 and lasts as long as 0.2.
    const float time = std::max(timeFromParameter(std::max(value, kDecayFloor)), kMinimumDecayTime);
    if (value == decayValue && time == decayTime)
        return;
    decayValue = value;
    decayTime = time;
    computeSegments(false);
}

void ADSR::setSustain(float value)
{
    // The sustain sets a level, not a time, so only the value is compared.
    if (value == sustainLevel)
        return;
    sustainLevel = value;
    computeSegments(false);
}

void ADSR::setRelease(float value)
{
    const float time = timeFromParameter(std::max(value, kDecayFloor));
    if (value == releaseValue && time == releaseTime)
        return;
    releaseValue = value;
    releaseTime = time;
    computeSegments(false);
}

// The level factor changes no length; the renderers multiply each sample by it.
void ADSR::setLevelFactor(float factor) { levelFactor = factor; }

void ADSR::setAttackScale(double scale)
{
    attackScale = scale;
    computeSegments(false);
}

void ADSR::setDecayScale(double scale)
{
    decayScale = scale;
    computeSegments(false);
}

void ADSR::setReleaseScale(double scale)
{
    releaseScale = scale;
    computeSegments(false);
}

float ADSR::getAttack() { return attackValue; }
float ADSR::getDecay() { return decayValue; }
float ADSR::getSustain() { return sustainLevel; }
float ADSR::getRelease() { return releaseValue; }
float ADSR::getLevelFactor() { return levelFactor; }

// force recomputes every step even where a length comes out unchanged.
void ADSR::setSampleRate(double rate)
{
    sampleRate = rate;
    computeSegments(true);
}

// The size becomes the block size the envelope reports. Memory is replaced only when the size
// grows past the capacity; shrinking, or growing within the capacity, keeps the old allocation. On
// allocation failure both size and capacity are 0, so writableCount returns 0 and the renderers
// write nothing.
void ADSR::setBufferSize(int32_t samples)
{
    const int32_t size = std::max(samples, 0);
    const bool grow = buffer == nullptr || size > bufferSize;
    bufferSize = size;
    if (!grow || size == 0)
        return;
    if (size <= bufferCapacity)
        return;
    std::free(buffer);
    // aligned_alloc wants a byte count that is a multiple of the alignment. For example, 5 floats
    // take 20 bytes, rounded up to 32.
    const size_t bytes = (sizeof(float) * static_cast<size_t>(size) + kBufferAlignment - 1) / kBufferAlignment *
                         kBufferAlignment;
    buffer = static_cast<float*>(std::aligned_alloc(kBufferAlignment, bytes));
    bufferCapacity = buffer != nullptr ? size : 0;
    if (buffer == nullptr)
        bufferSize = 0;
    computeSegments(true);
}

int32_t ADSR::getBufferSize() { return bufferSize; }
int32_t ADSR::getAttackLength() { return attackLength; }
int32_t ADSR::getDecayLength() { return decayLength; }
int32_t ADSR::getReleaseLength() { return releaseLength; }

// Here x falls from 1 toward 1/kCurveTableLength, so the rise curve starts at 0 (timeLaw(1) = 10)
// and climbs toward 1. It is steep early: at x = 0.5 it is already about 0.90. The fall table is
// its mirror, 1 − rise.
void ADSR::buildCurveTables()
{
    for (int32_t i = 0; i < kCurveTableLength; ++i) {
        const float x = static_cast<float>(kCurveTableLength - i) / kCurveTableLength;
        gRiseTable[i] = static_cast<float>(1.0 - 0.1 * timeLaw(x));
    }
    gRiseTable[kCurveTableLength] = gRiseTable[kLastCurveIndex];
    for (int32_t i = 0; i < kCurveTableLength; ++i)
        gFallTable[i] = 1.0f - gRiseTable[i];
    gCurveTablesBuilt = true;
}

float ADSR::timeFromParameter(float value) { return timeLaw(value); }

// The base envelope imposes no minimum decay or release length.
void ADSR::computeSegments(bool force) { computeSegmentLengths(force, 0, 0); }

// A step changes only when its length changes, so segment lengths that are unchanged keep their
// steps. The decay minimum replaces decays of one sample or none, for example 0 becomes 2 for
// OxanADSR. The release minimum raises any shorter release, for example 50 becomes 200.
void ADSR::computeSegmentLengths(bool force, int32_t minimumDecay, int32_t minimumRelease)
{
    if (force) {
        attackLength = -1;
        decayLength = -1;
        releaseLength = -1;
    }
    const int32_t attack = segmentSamples(attackTime, attackScale, sampleRate);
    if (attack != attackLength) {
        attackLength = attack;
        attackStep = attack != 0 ? static_cast<double>(kCurveTableLength) / attack : 0.0;
    }
    int32_t decay = segmentSamples(decayTime, decayScale, sampleRate);
    if (minimumDecay > 0 && decay <= 1)
        decay = minimumDecay;
    if (decay != decayLength) {
        decayLength = decay;
        decayStep = decay != 0 ? static_cast<double>(kCurveTableLength) / decay : 0.0;
    }
    int32_t releaseSamples = segmentSamples(releaseTime, releaseScale, sampleRate);
    if (releaseSamples < minimumRelease)
        releaseSamples = minimumRelease;
    if (releaseSamples != releaseLength) {
        releaseLength = releaseSamples;
        releaseStep = releaseSamples != 0 ? static_cast<double>(kCurveTableLength) / releaseSamples : 0.0;
    }
    // Three segments of the longest length would overflow 32 bits when added.
    const int64_t attackDecay = std::min<int64_t>(int64_t{attackLength} + decayLength, kLongestEnvelope);
    attackDecayLength = static_cast<int32_t>(attackDecay);
    totalLength = static_cast<int32_t>(std::min<int64_t>(attackDecay + releaseLength, kLongestEnvelope));
}

ADSR::Segments ADSR::currentSegments() const
{
    return Segments{attackLength, decayLength, releaseLength, attackStep, decayStep, releaseStep,
                    attackDecayLength, totalLength};
}

// Clamps to the allocated capacity rather than to the reported buffer size.
int32_t ADSR::writableCount(int32_t count) const
{
    if (buffer == nullptr)
        return 0;
    return std::clamp(count, 0, bufferCapacity);
}

// The position counts samples since the trigger over attack and decay; at or past their sum the
// release renders instead. The attack reads the rise curve from 0 toward 1. The decay maps (1 −
// rise) from 1 down to the sustain level: with sustain 0.5, the middle of the decay gives about
// 0.1 · 0.5 + 0.5 = 0.55. The return value is the last level before levelFactor, which the
// processor keeps as the release start.
double ADSR::renderBlock(int32_t position, int32_t count, double releaseStartLevel)
{
    const int32_t frames = writableCount(count);
    if (frames == 0)
        return releaseStartLevel;
    if (position >= attackDecayLength)
        return renderRelease(position - attackDecayLength, count, releaseStartLevel);

    const float sustain = sustainLevel;
    lastLevel = sustain;
    double value = sustain;
    int32_t i = 0;
    int32_t samplePosition = position;
    for (; i < frames && samplePosition < attackLength; ++i, ++samplePosition) {
        value = gRiseTable[curveIndex(samplePosition, attackStep)];
        buffer[i] = static_cast<float>(levelFactor * value);
    }
    for (int32_t sinceAttack = samplePosition - attackLength; i < frames; ++i, ++sinceAttack) {
        if (sinceAttack < decayLength)
            value = (1.0 - gRiseTable[curveIndex(sinceAttack, decayStep)]) * (1.0 - sustain) + sustain;
        else
            value = sustain;
        buffer[i] = static_cast<float>(levelFactor * value);
    }
    return value;
}

double ADSR::renderRelease(int32_t releasePosition, int32_t count, double startLevel)
{
    return renderReleaseFrom(currentSegments(), releasePosition, count, startLevel);
}

// Scales startLevel down along the fall curve and writes zeros past the release end. It returns
// startLevel unchanged, so a release keeps fading from the same start level block after block.
// Negative release positions start at 0.
double ADSR::renderReleaseFrom(const Segments& segments, int32_t releasePosition, int32_t count, double startLevel)
{
    const int32_t frames = writableCount(count);
    int32_t i = 0;
    for (int32_t r = std::max(releasePosition, 0); i < frames && r < segments.releaseLength; ++i, ++r) {
        const double value = (1.0 - gRiseTable[curveIndex(r, segments.releaseStep)]) * startLevel;
        lastLevel = value;
        buffer[i] = static_cast<float>(levelFactor * value);
    }
    for (; i < frames; ++i)
        buffer[i] = 0.0f;
    return startLevel;
}

// ---------------------------------------------------------------------------
// OxanADSR
// ---------------------------------------------------------------------------

OxanADSR::OxanADSR(int32_t initialBufferSize, double rate)
    : ADSR(initialBufferSize, rate), snapshot(currentSegments()), segmentsChanged(true)
{
}

OxanADSR::~OxanADSR() = default;

void OxanADSR::setDecay(float value)
{
    // No 0.2 floor applies here. A setting of 0 gives 5e-7, which is far below one sample, so the
    // decay minimum in computeSegmentLengths makes it 2 samples.
    const float time = std::max(timeFromParameter(value), kOxanMinimumDecayTime);
    if (value == decayValue && time == decayTime)
        return;
    decayValue = value;
    decayTime = time;
    computeSegments(false);
}

void OxanADSR::setRelease(float value)
{
    // The release setting is raised to 0.15 before the time law, not to 0.2.
    const float time = timeFromParameter(std::max(value, kOxanReleaseFloor));
    if (value == releaseValue && time == releaseTime)
        return;
    releaseValue = value;
    releaseTime = time;
    computeSegments(false);
}

// Marks the snapshot stale so that the next render picks up the new lengths.
void OxanADSR::computeSegments(bool force)
{
    computeSegmentLengths(force, kOxanMinimumDecayLength, kOxanMinimumReleaseLength);
    segmentsChanged = true;
}

// The renderers read the snapshot, refreshed only at the start of a render. Lengths and steps
// therefore stay fixed while a block renders, and changes made between blocks apply from the next
// one.
void OxanADSR::refreshSnapshot()
{
    if (!segmentsChanged)
        return;
    segmentsChanged = false;
    snapshot = currentSegments();
}

double OxanADSR::renderBlock(int32_t position, int32_t count, double releaseStartLevel)
{
    refreshSnapshot();
    const int32_t frames = writableCount(count);
    if (frames == 0)
        return releaseStartLevel;
    const Segments& segments = snapshot;
    if (position >= segments.attackDecayLength)
        return renderRelease(position - segments.attackDecayLength, count, releaseStartLevel);

    const float sustain = sustainLevel;
    const float factor = levelFactor;
    int32_t i = 0;
    int32_t samplePosition = position;
    if (samplePosition < segments.attackLength) {
        lastLevel = sustain;
        float value = 0.0f;
#if defined(__SSE2__)
        // Vector steps cover only whole fours inside both the block and the attack; the scalar
        // loop finishes the rest.
        const int32_t fours = inFours(std::min(frames, segments.attackLength - samplePosition));
        for (; i < fours; i += 4, samplePosition += 4)
            _mm_storeu_ps(buffer + i,
                          _mm_mul_ps(_mm_set1_ps(factor), curveFour(gRiseTable, samplePosition, segments.attackStep)));
        // Recovers the last level written by the vector steps, so that value is right even when
        // the scalar loop below runs no iteration.
        if (i > 0)
            value = gRiseTable[curveIndex(samplePosition - 1, segments.attackStep)];
#endif
        for (; i < frames && samplePosition < segments.attackLength; ++i, ++samplePosition) {
            value = gRiseTable[curveIndex(samplePosition, segments.attackStep)];
            buffer[i] = factor * value;
        }
        lastLevel = value;
        // A block that ends inside the attack returns here; otherwise the decay carries on at the
        // same i and samplePosition.
        if (i == frames)
            return value;
    }

    lastLevel = sustain;
    float value = sustain;
    const float decayRange = 1.0f - sustain;
    int32_t sinceAttack = samplePosition - segments.attackLength;
#if defined(__SSE2__)
    // Fours are counted from the current i. A decay already over gives a negative run, and so
    // none.
    const int32_t fours = i + inFours(std::min(frames - i, segments.decayLength - sinceAttack));
    for (; i < fours; i += 4, sinceAttack += 4) {
        const __m128 fall = curveFour(gFallTable, sinceAttack, segments.decayStep);
        const __m128 level = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(decayRange), fall), _mm_set1_ps(sustain));
        _mm_storeu_ps(buffer + i, _mm_mul_ps(_mm_set1_ps(factor), level));
        // Lane 3 holds the last sample's level; it becomes the value returned.
        value = _mm_cvtss_f32(_mm_shuffle_ps(level, level, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    for (; i < frames && sinceAttack < segments.decayLength; ++i, ++sinceAttack) {
        value = decayRange * gFallTable[curveIndex(sinceAttack, segments.decayStep)] + sustain;
        buffer[i] = factor * value;
    }
    // Samples left after the decay hold the sustain level. A block that ends exactly at the decay
    // end returns the last decay level instead.
    if (i < frames)
        value = sustain;
    for (; i < frames; ++i)
        buffer[i] = factor * sustain;
    lastLevel = value;
    return value;
}

double OxanADSR::renderRelease(int32_t releasePosition, int32_t count, double startLevel)
{
    refreshSnapshot();
    const int32_t frames = writableCount(count);
    const int32_t start = std::max(releasePosition, 0);
    // Only a start past the release end returns 0. A start exactly at the end writes zeros but
    // still returns startLevel.
    if (start > snapshot.releaseLength) {
        std::fill(buffer, buffer + frames, 0.0f);
        return 0.0;
    }
    const float from = static_cast<float>(startLevel);
    const float factor = levelFactor;
    int32_t i = 0;
    float value = 0.0f;
    // lastLevel changes only when a sample rendered, so a finished release leaves it as it was.
    bool rendered = false;
    int32_t r = start;
#if defined(__SSE2__)
    const int32_t fours = inFours(std::min(frames, snapshot.releaseLength - start));
    for (; i < fours; i += 4, r += 4) {
        const __m128 level = _mm_mul_ps(_mm_set1_ps(from), curveFour(gFallTable, r, snapshot.releaseStep));
        _mm_storeu_ps(buffer + i, _mm_mul_ps(_mm_set1_ps(factor), level));
        value = _mm_cvtss_f32(_mm_shuffle_ps(level, level, _MM_SHUFFLE(3, 3, 3, 3)));
        rendered = true;
    }
#endif
    for (; i < frames && r < snapshot.releaseLength; ++i, ++r) {
        value = from * gFallTable[curveIndex(r, snapshot.releaseStep)];
        buffer[i] = factor * value;
        rendered = true;
    }
    if (rendered)
        lastLevel = value;
    for (; i < frames; ++i)
        buffer[i] = 0.0f;
    return startLevel;
}

// ---------------------------------------------------------------------------
// ADSRProcessor
// ---------------------------------------------------------------------------

ADSRProcessor::ADSRProcessor(ADSR* initialTemplate)
    : level(0.0),
      fastReleaseValue(kDefaultDecayRelease),
      envelope(initialTemplate),
      stage(kEnvelopeIdle),
      position(0),
      fastRelease(false),
      releasePosition(0),
      lastReleaseValue(0.0),
      silentTail(0)
{
}

ADSRProcessor::~ADSRProcessor() = default;

void ADSRProcessor::setTemplate(ADSR* newTemplate) { envelope = newTemplate; }

ADSR* ADSRProcessor::getTemplate() { return envelope; }

int32_t ADSRProcessor::getStage() { return stage; }

// Until a block renders, the level used as the release start is the sustain level.
void ADSRProcessor::trigger()
{
    fastRelease = false;
    position = 0;
    releasePosition = 0;
    stage = kEnvelopeAttackDecay;
    if (envelope != nullptr)
        level = envelope->sustainLevel;
}

void ADSRProcessor::release(bool fast)
{
    fastRelease = fast;
    // An envelope that has finished stays silent; releasing it again must not
    // replay its last release.
    if (stage == kEnvelopeIdle || envelope == nullptr)
        return;
    // A fast release restarts the release clock. When it is already releasing, it starts from the
    // level last reached rather than the earlier start level, so the output does not jump up.
    if (fast) {
        position = envelope->attackDecayLength;
        releasePosition = 0;
        if (stage == kEnvelopeRelease)
            level = lastReleaseValue;
    }
    // An ordinary release during a release changes nothing; from any other sounding stage it
    // starts the release at 0.
    if (stage != kEnvelopeRelease) {
        stage = kEnvelopeRelease;
        position = envelope->attackDecayLength;
        releasePosition = 0;
    }
}

// Both clocks are scaled and rounded; a factor of 2 turns 1000 samples into 2000. Results above
// the int32_t range stop at kLongestEnvelope.
void ADSRProcessor::rescalePosition(double factor)
{
    const auto scaled = [factor](int32_t samples) {
        return static_cast<int32_t>(std::min(std::round(samples * factor), static_cast<double>(kLongestEnvelope)));
    };
    position = scaled(position);
    releasePosition = scaled(releasePosition);
}

// Returns true when the template's buffer holds freshly rendered samples. Idle and sustain return
// false and fill the buffer with their constant only when it is wanted. silentTail counts the
// block's last samples that come after the envelope ended.
bool ADSRProcessor::render(float** bufferOut, double* levelOut, int32_t count, bool wantBuffer)
{
    *bufferOut = nullptr;
    *levelOut = 0.0;
    silentTail = 0;
    if (envelope == nullptr || envelope->buffer == nullptr)
        return false;
    if (wantBuffer)
        *bufferOut = envelope->buffer;

    if (stage == kEnvelopeIdle || stage == kEnvelopeSustain) {
        if (stage == kEnvelopeSustain) {
            *levelOut = static_cast<double>(envelope->sustainLevel) * envelope->levelFactor;
            // A sustain of zero level ends the envelope at once, so the whole block is silent.
            if (*levelOut == 0.0)
                stage = kEnvelopeIdle;
        }
        if (stage == kEnvelopeIdle)
            silentTail = count;
        if (!wantBuffer)
            return false;
        // Levels under 1e-9 fill as exact zeros. The fill covers the reported buffer size, not
        // just count.
        const float fill = *levelOut < kSilenceThreshold ? 0.0f : static_cast<float>(*levelOut);
        std::fill(envelope->buffer, envelope->buffer + envelope->getBufferSize(), fill);
        return false;
    }

    *bufferOut = envelope->buffer;
    const float keptRelease = envelope->releaseValue;
    if (fastRelease)
        envelope->setRelease(static_cast<float>(fastReleaseValue));

    if (stage == kEnvelopeAttackDecay) {
        level = envelope->renderBlock(position, count, level);
        position += count;
        if (position >= envelope->attackDecayLength) {
            stage = kEnvelopeSustain;
            // A sustain of nothing ends the envelope where the decay ends,
            // not a block later, so that the end does not follow the blocks.
            if (static_cast<double>(envelope->sustainLevel) * envelope->levelFactor == 0.0) {
                stage = kEnvelopeIdle;
                // Only the samples after the decay end are silent. With attackDecayLength 1100 and
                // position 1256 after a 256-sample block, that is 156.
                silentTail = std::min(count, position - envelope->attackDecayLength);
            }
        }
    } else {
        // The release runs on its own clock, so attack or decay changes made
        // meanwhile cannot move it back into the decay.
        const int32_t releaseLength = envelope->getReleaseLength();
        // Judged before rendering: a release already over records 0 as the level a later fast
        // release restarts from.
        const bool sounding = releasePosition < releaseLength;
        level = envelope->renderRelease(releasePosition, count, level);
        lastReleaseValue = sounding ? envelope->lastLevel : 0.0;
        releasePosition += count;
        // position follows the release clock so that it stays the sum of attack, decay and release
        // progress.
        position = envelope->attackDecayLength + releasePosition;
        if (releasePosition >= releaseLength) {
            stage = kEnvelopeIdle;
            // For example, releaseLength 500 and releasePosition 600 after a 256-sample block
            // leave the last 100 samples silent.
            silentTail = std::min(count, releasePosition - releaseLength);
        }
    }

    // Ends are judged with the fast setting before the kept one comes back.
    if (fastRelease)
        envelope->setRelease(keptRelease);
    return true;
}

}  // namespace Quillmark
