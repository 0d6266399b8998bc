// Process-wide single-cycle wavetables: a sine, a triangle and six sets of
// sixteen band-limited tables, shared by reference count. Noise tables and
// their reader live with the voice base (synth/voicer/NoiseReader.h).
#pragma once

#include <cstdint>

#include "synth/voicer/NoiseReader.h"

namespace Quillmark {

constexpr int32_t kWavetableLength = 4096;          // entries per period
constexpr int32_t kWavetableMask = kWavetableLength - 1;
constexpr int32_t kTablesPerSet = 16;
constexpr int32_t kWavetableSetCount = 6;
constexpr int32_t kWavetableBlockFloats = kWavetableSetCount * kTablesPerSet * kWavetableLength;

// Table j of every set holds only harmonics below kHarmonicLimits[j].
extern const int16_t kHarmonicLimits[kTablesPerSet];

// Wave indices of the oscillators (0 triangle, 1..5 the sets 0..4).
enum WaveIndex : int32_t
{
    kWaveTriangle = 0,
    kWaveRampBlend = 1,     // set 0; on oscillator 3 the falling sawtooth (set 5)
    kWaveSawtooth = 2,
    kWaveSquare = 3,
    kWavePulse33 = 4,
    kWavePulse23 = 5,
};

struct WavetableSet
{
    // The sine table below the first limit, table 15 from the last one on,
    // else the table whose limit is at most n while the next one's is above n.
    const float* tableForHarmonics(int32_t harmonicCount) const;

    float* tables[kTablesPerSet];           // into the bank's block, not owned
    int32_t harmonicLimit[kTablesPerSet];
};

// The first acquisition builds everything; the release that brings the count
// to 0 frees the block and the set records. Both may come from any threads
// at once (never from the audio thread): an acquisition returns once the
// tables are complete.
void acquireWavetableBank();
void releaseWavetableBank();
int32_t wavetableBankReferences();

const float* sineTable();
const float* triangleTable();
const WavetableSet* wavetableSet(int32_t set);  // null while the bank is not built, or out of range

// The table for an oscillator at frequencyHz: only harmonics that stay below
// half the sample rate. Falls back to the sine table while the bank is not built.
const float* selectWavetable(int32_t waveIndex, bool oscillator3, double frequencyHz, float sampleRate);

// Oscillator phases are double-precision counts of table entries; the mask
// wraps negative phases too (-1.5 reads entry 4095).
inline float readWavetable(const float* table, double phase)
{
    return table[static_cast<int32_t>(phase) & kWavetableMask];
}

// Fill a block of six sets (kWavetableBlockFloats floats, set-major) with the
// band-limited tables. The reference sums every term from the library's sine
// and cosine; the fast build reaches the same sums by rotating each point's
// phasor one harmonic at a time. The bank uses the fast build.
enum class WavetableBuild
{
    kReference,
    kFast,
};
void buildWavetableBlock(float* block, WavetableBuild method);

}  // namespace Quillmark
