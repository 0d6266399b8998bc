// Wavetable bank
//   harmonic sources: reference (library trigonometry) and fast (phasor rotation)
//   the one pass that sums every set's series
//   bank life cycle and table choice
#include "synth/dsp/Wavetables.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

namespace Quillmark {

// Entry j is one above the highest harmonic of table j: buildWith stores table j once k reaches
// kHarmonicLimits[j] - 1, so table 0 holds harmonic 1 alone and table 15 harmonics 1 to 399.
const int16_t kHarmonicLimits[kTablesPerSet] = {2, 4, 8, 12, 16, 20, 28, 36, 48, 64, 84, 112, 150, 200, 300, 400};

namespace {

constexpr double kTwoPi = 6.283185308;     // as the tables have always been computed
constexpr double kPi = 3.141592654;
constexpr double kInversePi = 0.31830988614222805;
constexpr double kMinusTwoOverPiSquared = -0.20264236723175633;
constexpr int32_t kHalfTable = kWavetableLength / 2;
constexpr int32_t kHighestHarmonic = 399;   // last limit minus one

enum SetNumber : int32_t
{
    kSetRampBlend = 0,
    kSetRisingSaw = 1,
    kSetSquare = 2,
    kSetPulse33 = 3,
    kSetPulse23 = 4,
    kSetFallingSaw = 5,
};

float gSineTable[kWavetableLength];
float gTriangleTable[kWavetableLength];
float* gBlock = nullptr;
WavetableSet* gSets = nullptr;
// Instances come and go on any threads: the count, the build and the free
// change together under this lock. Playing takes no lock; an instance reads
// the tables only after its own acquisition, which the lock orders after the build.
std::mutex gBankLock;
// Atomic so that wavetableBankReferences can read it without the lock.
std::atomic<int32_t> gReferences{0};

// Angle of entry i in radians; entry 1024 lies a quarter of a period in.
double phaseAngle(int32_t i) { return i * (kTwoPi / kWavetableLength); }

float* tableOf(float* block, int32_t set, int32_t table)
{
    // Set-major layout: set 2, table 3 starts (2 × 16 + 3) × 4096 = 143360 floats into the block.
    return block + (static_cast<size_t>(set) * kTablesPerSet + table) * kWavetableLength;
}

// cos(k θ) and sin(k θ) of every point for k = 1, 2, ... in turn.
class ReferenceHarmonics
{
public:
    // Computes each k from scratch, so calls need no particular order.
    void advance(int32_t k)
    {
        for (int32_t i = 0; i < kWavetableLength; ++i) {
            const double angle = k * phaseAngle(i);
            cosines[i] = std::cos(angle);
            sines[i] = std::sin(angle);
        }
    }
    double cosines[kWavetableLength];
    double sines[kWavetableLength];
};

// The same values by rotating (cos kθ, sin kθ) by θ: one multiply-add chain
// per point instead of two library calls, and the loop vectorises.
class RotatingHarmonics
{
public:
    RotatingHarmonics()
    {
        for (int32_t i = 0; i < kWavetableLength; ++i) {
            stepCosine[i] = std::cos(phaseAngle(i));
            stepSine[i] = std::sin(phaseAngle(i));
        }
    }
    // Each call rotates the previous call's values by one more step, so k must run 1, 2, 3, ...
    // without gaps; k == 1 starts the chain from the step values themselves.
    void advance(int32_t k)
    {
        if (k == 1) {
            for (int32_t i = 0; i < kWavetableLength; ++i) {
                cosines[i] = stepCosine[i];
                sines[i] = stepSine[i];
            }
            return;
        }
        for (int32_t i = 0; i < kWavetableLength; ++i) {
            const double c = cosines[i];
            const double s = sines[i];
            cosines[i] = c * stepCosine[i] - s * stepSine[i];
            sines[i] = s * stepCosine[i] + c * stepSine[i];
        }
    }
    double cosines[kWavetableLength];
    double sines[kWavetableLength];

private:
    double stepCosine[kWavetableLength];
    double stepSine[kWavetableLength];
};

// Running sums of every series, in ascending order of k, in double precision.
struct SeriesSums
{
    double sawSines[kWavetableLength];      // sin(kθ)/k, every k
    double oddCosines[kWavetableLength];    // cos(kθ)/k², odd k
    double oddSines[kWavetableLength];      // sin(kθ)/k, odd k
    double pulse33[kWavetableLength];       // sin(k w)/k cos(kθ)
    double pulse23[kWavetableLength];
};

void storeTables(const SeriesSums& sums, float* block, float* rampBase, int32_t table)
{
    float* const rising = tableOf(block, kSetRisingSaw, table);
    float* const square = tableOf(block, kSetSquare, table);
    float* const pulse33 = tableOf(block, kSetPulse33, table);
    float* const pulse23 = tableOf(block, kSetPulse23, table);
    // The ramp base goes into temporary storage rather than the block; finishDerivedSets turns it
    // into set 0 after the last table.
    float* const base = rampBase + static_cast<size_t>(table) * kWavetableLength;
    float half[kWavetableLength];
    for (int32_t i = 0; i < kWavetableLength; ++i) {
        base[i] = static_cast<float>(
            1.25 * ((sums.sawSines[i] * kInversePi + 0.25) + sums.oddCosines[i] * kMinusTwoOverPiSquared));
        // Half of the full sawtooth sum, the source the rising set is shifted from below.
        half[i] = static_cast<float>(0.5 * sums.sawSines[i]);
        square[i] = static_cast<float>(sums.oddSines[i]);
        pulse33[i] = static_cast<float>(sums.pulse33[i]);
        pulse23[i] = static_cast<float>(sums.pulse23[i]);
    }
    // The rising sawtooth is the half-period sum with its halves exchanged and negated.
    for (int32_t n = 0; n < kHalfTable; ++n) {
        rising[n] = -half[n + kHalfTable];
        rising[n + kHalfTable] = -half[n];
    }
}

void finishDerivedSets(float* block, const float* rampBase)
{
    for (int32_t table = 0; table < kTablesPerSet; ++table) {
        const float* const base = rampBase + static_cast<size_t>(table) * kWavetableLength;
        float* const ramp = tableOf(block, kSetRampBlend, table);
        for (int32_t i = 0; i < kWavetableLength; ++i)
            ramp[i] = (base[i] * 0.65f + base[kWavetableLength - 1 - i]) * 1.5f - 0.85f;
        const float* const rising = tableOf(block, kSetRisingSaw, table);
        float* const falling = tableOf(block, kSetFallingSaw, table);
        // The falling set 5 is the rising set negated, so it is read only after storeTables has
        // written all sixteen rising tables.
        for (int32_t i = 0; i < kWavetableLength; ++i)
            falling[i] = -rising[i];
    }
}

template <typename Harmonics>
void buildWith(Harmonics& harmonics, float* block)
{
    // The five sum arrays (4096 doubles each, 160 KiB) live in a vector so they sit on the heap
    // instead of the stack.
    std::vector<SeriesSums> sumsStorage(1);
    SeriesSums& sums = sumsStorage.front();
    for (int32_t i = 0; i < kWavetableLength; ++i) {
        sums.sawSines[i] = 0.0;
        sums.oddCosines[i] = 0.0;
        sums.oddSines[i] = 0.0;
        sums.pulse33[i] = 0.0;
        sums.pulse23[i] = 0.0;
    }
    // The ramp blend mixes a temporary set, released when the block is done.
    std::vector<float> rampBase(static_cast<size_t>(kTablesPerSet) * kWavetableLength);
    // Pulse widths as fractions of π; each pulse term is sin(k w)/k times cos(kθ).
    const double width33 = (33.0 / 100.0) * kPi;
    const double width23 = (23.0 / 100.0) * kPi;

    int32_t nextTable = 0;
    for (int32_t k = 1; k <= kHighestHarmonic; ++k) {
        harmonics.advance(k);
        const double harmonic = k;
        const double amplitude33 = std::sin(harmonic * width33) / harmonic;
        const double amplitude23 = std::sin(harmonic * width23) / harmonic;
        const double* const c = harmonics.cosines;
        const double* const s = harmonics.sines;
        // Odd harmonics also feed the square and the odd cosine series; even ones feed only the
        // sawtooth and the pulses.
        if (k % 2 == 1) {
            const double square = harmonic * harmonic;
            for (int32_t i = 0; i < kWavetableLength; ++i) {
                const double sawTerm = s[i] / harmonic;
                sums.sawSines[i] += sawTerm;
                sums.oddSines[i] += sawTerm;
                sums.oddCosines[i] += c[i] / square;
                sums.pulse33[i] += amplitude33 * c[i];
                sums.pulse23[i] += amplitude23 * c[i];
            }
        } else {
            for (int32_t i = 0; i < kWavetableLength; ++i) {
                sums.sawSines[i] += s[i] / harmonic;
                sums.pulse33[i] += amplitude33 * c[i];
                sums.pulse23[i] += amplitude23 * c[i];
            }
        }
        // Example: table 3 has limit 12, so it is stored right after k = 11 is added and holds
        // harmonics 1 to 11.
        while (nextTable < kTablesPerSet && k == kHarmonicLimits[nextTable] - 1) {
            storeTables(sums, block, rampBase.data(), nextTable);
            ++nextTable;
        }
    }
    finishDerivedSets(block, rampBase.data());
}

void buildSingleTables()
{
    for (int32_t i = 0; i < kWavetableLength; ++i)
        gSineTable[i] = static_cast<float>(std::sin(phaseAngle(i)));
    // Entry i is 4i/4096 - 1: entry 0 is -1, entry 1024 is 0 and entry 2047 about 0.999.
    for (int32_t i = 0; i < kHalfTable; ++i)
        gTriangleTable[i] = static_cast<float>(i * (1.0 / kWavetableLength) * 2.0 * 2.0 - 1.0);
    // The second half mirrors the first: entry i copies entry 4095 - i, so 2048 repeats 2047 and
    // 4095 repeats entry 0's -1.
    for (int32_t i = kHalfTable; i < kWavetableLength; ++i)
        gTriangleTable[i] = gTriangleTable[kWavetableLength - 1 - i];
}

}  // namespace

void buildWavetableBlock(float* block, WavetableBuild method)
{
    if (block == nullptr)
        return;
    if (method == WavetableBuild::kReference) {
        // A vector keeps the harmonic arrays off the stack: 64 KiB for the reference source, 128
        // KiB for the rotating one with its step arrays.
        std::vector<ReferenceHarmonics> harmonics(1);
        buildWith(harmonics.front(), block);
        return;
    }
    std::vector<RotatingHarmonics> harmonics(1);
    buildWith(harmonics.front(), block);
}

const float* WavetableSet::tableForHarmonics(int32_t harmonicCount) const
{
    // Counts 0 and 1 lie below the first limit of 2 and read the sine table.
    if (harmonicCount < harmonicLimit[0])
        return gSineTable;
    if (harmonicCount >= harmonicLimit[kTablesPerSet - 1])
        return tables[kTablesPerSet - 1];
    int32_t table = 0;
    // Example: 54 harmonics advance the index while the next limit is at most 54, stopping at
    // table 8 (limit 48) because table 9's limit is 64.
    while (table + 1 < kTablesPerSet && harmonicLimit[table + 1] <= harmonicCount)
        ++table;
    return tables[table];
}

void acquireWavetableBank()
{
    const std::lock_guard<std::mutex> hold(gBankLock);
    // fetch_add answers the count before the increment, so only the acquisition that finds 0
    // builds; the lock holds later acquisitions until the build ends.
    if (gReferences.fetch_add(1) != 0)
        return;
    buildSingleTables();
    gBlock = static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(kWavetableBlockFloats)));
    if (gBlock == nullptr)
        return;  // without the block every oscillator plays the sine table
    // Set records are made only once the block exists, so after a failed allocation gSets stays
    // null and wavetableSet answers null for every set.
    gSets = new WavetableSet[kWavetableSetCount];
    for (int32_t set = 0; set < kWavetableSetCount; ++set) {
        for (int32_t table = 0; table < kTablesPerSet; ++table) {
            gSets[set].tables[table] = tableOf(gBlock, set, table);
            gSets[set].harmonicLimit[table] = kHarmonicLimits[table];
        }
    }
    buildWavetableBlock(gBlock, WavetableBuild::kFast);
}

void releaseWavetableBank()
{
    const std::lock_guard<std::mutex> hold(gBankLock);
    // Holding the last reference, the call falls through, zeroes the count and frees the block and
    // records; free and delete[] accept null, so a bank whose allocation failed is released the
    // same way.
    if (gReferences.load() > 1) {
        gReferences.fetch_sub(1);
        return;
    }
    gReferences.store(0);
    std::free(gBlock);
    gBlock = nullptr;
    delete[] gSets;
    gSets = nullptr;
}

int32_t wavetableBankReferences() { return gReferences.load(); }

const float* sineTable() { return gSineTable; }

const float* triangleTable() { return gTriangleTable; }

const WavetableSet* wavetableSet(int32_t set)
{
    if (gSets == nullptr || set < 0 || set >= kWavetableSetCount)
        return nullptr;
    return &gSets[set];
}

const float* selectWavetable(int32_t waveIndex, bool oscillator3, double frequencyHz, float sampleRate)
{
    // Example: 48000 Hz and 440 Hz give 24000 / 440 ≈ 54.5 harmonics below half the rate,
    // truncated to 54, which selects table 8 with harmonics up to 47.
    const double harmonics = (sampleRate * 0.5) / frequencyHz;
    // NaN, negative and zero-width cases play the sine; huge counts the richest table.
    if (!(harmonics > 1.0))
        return gSineTable;
    // A zero frequency gives an infinite quotient; clamping before the cast keeps the conversion
    // within int32_t's range.
    const int32_t harmonicCount = harmonics >= static_cast<double>(std::numeric_limits<int32_t>::max())
                                      ? std::numeric_limits<int32_t>::max()
                                      : static_cast<int32_t>(harmonics);
    // A quotient between 1 and 2 truncates to 1 and also plays the sine.
    if (harmonicCount <= 1)
        return gSineTable;
    if (waveIndex == kWaveTriangle)
        return gTriangleTable;
    // Wave indices 2 to 5 map to sets 1 to 4, index 1 to set 0 or to set 5 on oscillator 3; any
    // index outside 0..5 yields a set wavetableSet answers with null.
    const int32_t set = (waveIndex == kWaveRampBlend && oscillator3) ? kSetFallingSaw : waveIndex - 1;
    const WavetableSet* const tables = wavetableSet(set);
    if (tables == nullptr)
        return gSineTable;
    return tables->tableForHarmonics(harmonicCount);
}

}  // namespace Quillmark
