#include "synth/voicer/NoiseReader.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

VOICER_NAMESPACE_BEGIN

namespace {

float gWhiteNoise[kNoiseTableLength];
float gFilteredNoise[kNoiseTableLength];

constexpr double kRandScale = 2.0 / 2147483647.0;  // the C generator's maximum
constexpr float kFilterFeedback = 0.75f;
constexpr float kFilterInput = 0.45f;

}  // namespace

void buildNoiseTables()
{
    // Readers are made on any threads at once: the tables are filled once,
    // and a reader sees them only complete.
    static const bool built = [] {
        float state = 0.0f;
        for (int32_t i = 0; i < kNoiseTableLength; ++i) {
            const float white = static_cast<float>(std::rand() * kRandScale - 1.0);
            state = state * kFilterFeedback + white * kFilterInput;
            gWhiteNoise[i] = white;
            gFilteredNoise[i] = state;
        }
        return true;
    }();
    (void)built;
}

const float* whiteNoiseTable()
{
    buildNoiseTables();
    return gWhiteNoise;
}

const float* filteredNoiseTable()
{
    buildNoiseTables();
    return gFilteredNoise;
}

NoiseReader::NoiseReader() : table(whiteNoiseTable()), position(kNoiseLastIndex), ascending(false) {}

void NoiseReader::skip(int32_t count)
{
    // The reader walks a cycle of twice the table: down, then up.
    constexpr int64_t kCycle = 2 * int64_t{kNoiseTableLength};
    const int64_t walked = (ascending ? kNoiseTableLength : 0) + (kNoiseLastIndex - position);
    const int64_t target = ((walked + count) % kCycle + kCycle) % kCycle;
    ascending = target >= kNoiseTableLength;
    position = kNoiseLastIndex - static_cast<int32_t>(target % kNoiseTableLength);
}

void NoiseReader::read(float* out, int32_t count, int32_t stride)
{
    // In runs up to the next turning point, each a plain walk through the table.
    while (count > 0) {
        const int32_t run = count < position + 1 ? count : position + 1;
        if (ascending) {
            const float* const from = table + (kNoiseLastIndex - position);
            if (stride == 1)
                std::memcpy(out, from, sizeof(float) * static_cast<size_t>(run));
            else
                for (int32_t k = 0; k < run; ++k)
                    out[k * stride] = from[k];
        } else {
            const float* const from = table + position;
            int32_t k = 0;
#if defined(__SSE2__)
            // Four at a time, turned round.
            if (stride == 1)
                for (; k + 4 <= run; k += 4) {
                    const __m128 four = _mm_loadu_ps(from - k - 3);
                    _mm_storeu_ps(out + k, _mm_shuffle_ps(four, four, _MM_SHUFFLE(0, 1, 2, 3)));
                }
#endif
            for (; k < run; ++k)
                out[k * stride] = from[-k];
        }
        out += static_cast<ptrdiff_t>(run) * stride;
        count -= run;
        position -= run;
        if (position < 0) {
            position = kNoiseLastIndex;
            ascending = !ascending;
        }
    }
}

void NoiseReader::setFiltered(bool filtered)
{
    table = filtered ? filteredNoiseTable() : whiteNoiseTable();
}

VOICER_NAMESPACE_END
