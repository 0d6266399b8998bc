// Process-wide noise tables and the reader that walks them back and forth.
// The first reader constructed builds both tables; they are never freed.
#pragma once

#include <cstdint>

#include "synth/voicer/VoicerConfig.h"

VOICER_NAMESPACE_BEGIN

constexpr int32_t kNoiseTableLength = 16384;
constexpr int32_t kNoiseLastIndex = kNoiseTableLength - 1;

// Both tables, built on first call (later calls return at once).
void buildNoiseTables();
const float* whiteNoiseTable();     // uniform in [-1, 1]
const float* filteredNoiseTable();  // one-pole low-pass of the white table

class NoiseReader
{
public:
    NoiseReader();  // white table, last entry first
    ~NoiseReader() = default;

    // Down from entry 16383 to 0, then up to 16383, and so on; the entries at
    // both turning points come twice in a row.
    float next()
    {
        const float value = ascending ? table[kNoiseLastIndex - position] : table[position];
        --position;
        if (position < 0) {
            position = kNoiseLastIndex;
            ascending = !ascending;
        }
        return value;
    }

    // count reads into out[0], out[stride], ...: the values and state of count next() calls.
    void read(float* out, int32_t count, int32_t stride);

    // The state after count more reads (a negative count undoes reads), without reading.
    void skip(int32_t count);

    // Changes the table only; position and direction carry over.
    void setFiltered(bool filtered);

    const float* table;
    int32_t position;   // 0..16383, counts down
    bool ascending;
};

VOICER_NAMESPACE_END
