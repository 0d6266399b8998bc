// The lane loops, included by one source file per instruction set (each
// compiles them with its own target flags). Everything here has internal
// linkage, so that no out-of-line copy built for a wider instruction set can
// stand in for another's.
//
// Each lane computes the one-voice renderers' operations in their order and
// precision: single-precision steps as single-precision lane operations,
// double-precision steps as double-precision ones, roundings where they round;
// limits as compares that pick the same operand as the min and max instructions.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include <immintrin.h>

#include "synth/VoiceLanes.h"
#include "synth/VoiceRenderConstants.h"
#include "synth/dsp/Wavetables.h"

namespace Quillmark {
namespace {

template <int W>
struct LaneTypes
{
    typedef double D __attribute__((vector_size(8 * W)));
    typedef float F __attribute__((vector_size(4 * W)));
    typedef int32_t I __attribute__((vector_size(4 * W)));
};

#define LANE_ALWAYS __attribute__((always_inline))
#define LANE_INLINE inline LANE_ALWAYS

template <typename V, typename T>
LANE_INLINE V loadLanes(const T* source)
{
    V value;
    std::memcpy(&value, source, sizeof(value));
    return value;
}

template <typename V, typename T>
LANE_INLINE void storeLanes(T* target, V value)
{
    std::memcpy(target, &value, sizeof(value));
}

// b unless a > b, as the max instructions; b unless a < b, as the min ones.
template <typename V>
LANE_INLINE V maxLanes(V a, V b)
{
    return a > b ? a : b;
}

template <typename V>
LANE_INLINE V minLanes(V a, V b)
{
    return a < b ? a : b;
}

template <int W>
struct LaneLoop
{
    using D = typename LaneTypes<W>::D;
    using F = typename LaneTypes<W>::F;
    using I = typename LaneTypes<W>::I;

    typedef double Half __attribute__((vector_size(16)));

    // Conversions as single instructions on four lanes: the compiler's own
    // lowering of these goes through memory, on the loops' dependency chains.
    static LANE_INLINE D wide(F value)
    {
        if constexpr (W == 4) {
#if defined(__AVX__)
            return (D)_mm256_cvtps_pd((__m128)value);
#else
            const __m128 f = (__m128)value;
            const Half low = (Half)_mm_cvtps_pd(f);
            const Half high = (Half)_mm_cvtps_pd(_mm_movehl_ps(f, f));
            return __builtin_shufflevector(low, high, 0, 1, 2, 3);
#endif
        } else if constexpr (W == 2) {
            // The upper two floats are not read.
            return (D)_mm_cvtps_pd((__m128)__builtin_shufflevector(value, value, 0, 1, -1, -1));
        } else {
            return __builtin_convertvector(value, D);
        }
    }

    static LANE_INLINE F narrow(D value)
    {
        if constexpr (W == 4) {
#if defined(__AVX__)
            return (F)_mm256_cvtpd_ps((__m256d)value);
#else
            const Half low = __builtin_shufflevector(value, value, 0, 1);
            const Half high = __builtin_shufflevector(value, value, 2, 3);
            return (F)_mm_movelh_ps(_mm_cvtpd_ps((__m128d)low), _mm_cvtpd_ps((__m128d)high));
#endif
        } else if constexpr (W == 2) {
            typedef float Quad __attribute__((vector_size(16)));
            const Quad f = (Quad)_mm_cvtpd_ps((__m128d)value);
            return __builtin_shufflevector(f, f, 0, 1);
        } else {
            return __builtin_convertvector(value, F);
        }
    }
    static LANE_INLINE D splat(double value) { return D{} + value; }
    static LANE_INLINE F splat(float value) { return F{} + value; }

    // One table entry per lane, each from its own table. The vector is built
    // in registers: lane stores into memory followed by a vector load would
    // stall on store forwarding. The masked indices are unsigned, so that they
    // need no sign extension.
    template <int... kLanes>
    static LANE_INLINE F gather(const float* const* tables, const uint32_t* index, std::integer_sequence<int, kLanes...>)
    {
        return F{tables[kLanes][index[kLanes]]...};
    }

    static LANE_INLINE D readTables(const float* const* tables, D phase)
    {
        if constexpr (W == 2) {
            // Each lane's index straight from its phase, the two entries
            // widened together: fewer steps than through an index vector.
            const __m128d p = (__m128d)phase;
            const uint32_t i0 = static_cast<uint32_t>(_mm_cvttsd_si32(p)) & kWavetableMask;
            const uint32_t i1 = static_cast<uint32_t>(_mm_cvttsd_si32(_mm_unpackhi_pd(p, p))) & kWavetableMask;
            return (D)_mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(tables[0] + i0), _mm_load_ss(tables[1] + i1)));
        } else {
            uint32_t index[W];
            storeLanes(index, __builtin_convertvector(phase, I) & kWavetableMask);
            return wide(gather(tables, index, std::make_integer_sequence<int, W>{}));
        }
    }

    static LANE_INLINE F svfCoefficient(F modTerm, F base, F envelope)
    {
        F g = modTerm + (base + envelope);
        g = narrow(wide(g) * kSvfCoefficientFactor);
        return minLanes(maxLanes(g, splat(0.0f)), splat(kSvfCoefficientLimit));
    }

    static LANE_INLINE F ladderClamp(F f) { return minLanes(maxLanes(f, splat(0.0f)), splat(1.0f)); }

    struct Coefficients
    {
        F fb;
        F k;
        D g;
    };

    static LANE_INLINE Coefficients poleAndGain(F f, F fb)
    {
        const F k = narrow(wide(f) * 2.0 * -0.7 + 1.0);
        const F g = narrow((1.0 - wide(k)) * kLadderGainScale);
        return {fb, k, wide(g)};
    }

    // The one-voice scalar form; f already limited to 0..1.
    static LANE_INLINE Coefficients scalarCoefficients(F f, D resonance)
    {
        const F p = narrow(wide(f) * kLadderPoleScale);
        const F p5 = p * p * p * p * p;
        F fb = narrow((resonance * kLadderResonanceScale) * (1.5 / (wide(f) + 1.0) - 0.5) - wide(p5));
        fb = minLanes(maxLanes(fb, splat(0.0f)), splat(std::numeric_limits<float>::infinity()));
        return poleAndGain(f, fb);
    }

    // The four-sample fast form of the one-voice vector ladder: single precision throughout.
    static LANE_INLINE Coefficients vectorFastCoefficients(F sum, F resonance)
    {
        const F f = maxLanes(minLanes(sum, splat(1.0f)), splat(0.0f));
        const F p = f * kLadderPoleScaleSingle;
        const F p2 = p * p;
        const F p5 = (p2 * p2) * p;
        const F drive = resonance * 4.5f;
        const F falloff = 1.5f / (1.0f + f) - 0.5f;
        const F fb = maxLanes(splat(0.0f), drive * falloff - p5);
        return poleAndGain(f, fb);
    }

    template <bool kLadder, bool kFull, bool kGlide, bool kFilterConstant, bool kVectorOutput, bool kAmpConstant>
    static void run(LaneBlock& b)
    {
        const int32_t frames = b.frames;
        D phase1 = loadLanes<D>(b.phase1);
        D phase2 = loadLanes<D>(b.phase2);
        D phase3 = loadLanes<D>(b.phase3);
        D increment1 = loadLanes<D>(b.increment1);
        D increment2 = loadLanes<D>(b.increment2);
        D increment3 = loadLanes<D>(b.increment3);
        const D delta1 = loadLanes<D>(b.delta1);
        const D delta2 = loadLanes<D>(b.delta2);
        const D delta3 = loadLanes<D>(b.delta3);
        const D level1 = loadLanes<D>(b.level1);
        const D level2 = loadLanes<D>(b.level2);
        const D level3 = loadLanes<D>(b.level3);
        const D fmScale1 = loadLanes<D>(b.fmScale1);
        const D fmScale2 = loadLanes<D>(b.fmScale2);
        const D oscModAmount = loadLanes<D>(b.oscModAmount);
        const D osc3ModOffset = loadLanes<D>(b.osc3ModOffset);
        const D osc3ModAmount = loadLanes<D>(b.osc3ModAmount);
        const D noiseModAmount = loadLanes<D>(b.noiseModAmount);
        const D noiseLevel = loadLanes<D>(b.noiseLevel);
        D modSignal = loadLanes<D>(b.modSignal);
        D osc3Sample = loadLanes<D>(b.osc3Sample);
        const D filterModAmount = loadLanes<D>(b.filterModAmount);
        const D resonance = loadLanes<D>(b.resonance);
        const D gainLeft = loadLanes<D>(b.gainLeft);
        const D gainRight = loadLanes<D>(b.gainRight);
        const F base = loadLanes<F>(b.base);
        const F filterLevel = loadLanes<F>(b.filterLevel);
        const F ampLevel = loadLanes<F>(b.ampLevel);
        D band = loadLanes<D>(b.svfBand);
        D low = loadLanes<D>(b.svfLow);
        D drive = loadLanes<D>(b.svfDrive);
        D high = loadLanes<D>(b.svfHigh);
        F prev = loadLanes<F>(b.ladderPrev);
        F y1 = loadLanes<F>(b.ladderY1);
        F y2 = loadLanes<F>(b.ladderY2);
        F y3 = loadLanes<F>(b.ladderY3);
        F y4 = loadLanes<F>(b.ladderY4);
        F feedback = loadLanes<F>(b.ladderFeedback);
        const float* const filterEnv = b.filterEnv;
        const float* const ampEnv = b.ampEnv;
        const float* const noise = b.noise;
        float* const outLeft = b.outLeft;
        float* const outRight = b.outRight;

        // Coefficients that a constant filter envelope fixes for the block.
        const F constantG = svfCoefficient(splat(0.0f), base, filterLevel);
        const Coefficients constantScalar = scalarCoefficients(ladderClamp(base + filterLevel), resonance);
        const Coefficients constantVector = vectorFastCoefficients(base + filterLevel, narrow(resonance));
        const F singleGainLeft = narrow(gainLeft);
        const F singleGainRight = narrow(gainRight);
        const F singleResonance = narrow(resonance);

        // One sample; kVectorSample: inside the four-sample groups of the one-voice vector ladder.
        auto sample = [&](int32_t n, auto vectorSample) LANE_ALWAYS {
            constexpr bool kVectorSample = decltype(vectorSample)::value;
            const D s2 = readTables(b.table2, phase2);
            const D s1 = readTables(b.table1, phase1);
            const D s3 = readTables(b.table3, phase3);
            osc3Sample = s3;
            D x;
            if constexpr (!kFull) {
                phase1 = increment1 + phase1;
                phase2 = increment2 + phase2;
                phase3 = increment3 + phase3;
                x = (s1 * level1 + s2 * level2) + s3 * level3;
            } else {
                const D m = modSignal;
                phase1 = fmScale1 * (oscModAmount * m) + increment1 + phase1;
                phase2 = fmScale2 * (oscModAmount * m) + increment2 + phase2;
                phase3 = increment3 + phase3;
                const D z = wide(loadLanes<F>(noise + n * W));
                const D mix = (s1 * level1 + s2 * level2) + s3 * level3;
                modSignal = (osc3Sample + osc3ModOffset) * osc3ModAmount + z * noiseModAmount;
                x = z * noiseLevel + mix;
            }
            if constexpr (kGlide) {
                increment1 += delta1;
                increment2 += delta2;
                increment3 += delta3;
            }
            const F amp = kAmpConstant ? ampLevel : loadLanes<F>(ampEnv + n * W);
            if constexpr (!kLadder) {
                F g = constantG;
                if constexpr (kFull)
                    g = svfCoefficient(narrow(modSignal * filterModAmount), base, loadLanes<F>(filterEnv + n * W));
                else if constexpr (!kFilterConstant)
                    g = svfCoefficient(splat(0.0f), base, loadLanes<F>(filterEnv + n * W));
                const D gd = wide(g);
                drive = wide(narrow(x)) - band;
                high = drive * resonance - low;
                band = band + high * gd;
                low = low + band * gd;
                const D v = wide(amp) * low;
                storeLanes(outLeft + n * W, narrow(v * gainLeft));
                storeLanes(outRight + n * W, narrow(v * gainRight));
            } else {
                Coefficients c;
                if constexpr (kFull) {
                    const F f = narrow(modSignal * filterModAmount) + (base + loadLanes<F>(filterEnv + n * W));
                    c = scalarCoefficients(ladderClamp(f), resonance);
                } else if constexpr (kFilterConstant) {
                    c = kVectorSample ? constantVector : constantScalar;
                } else if constexpr (kVectorSample) {
                    c = vectorFastCoefficients(base + loadLanes<F>(filterEnv + n * W), singleResonance);
                } else {
                    c = scalarCoefficients(ladderClamp(base + loadLanes<F>(filterEnv + n * W)), resonance);
                }
                const F u = narrow(x - wide(c.fb * feedback));
                const F y1old = y1;
                y1 = narrow(wide(c.k * y1) + (wide(prev) * kLadderStageCarry + wide(u)) * c.g);
                prev = u;
                const F y2old = y2;
                y2 = narrow(wide(c.k * y2) + (wide(y1old) * kLadderStageCarry + wide(y1)) * c.g);
                const F y3old = y3;
                y3 = narrow(wide(c.k * y3) + (wide(y2old) * kLadderStageCarry + wide(y2)) * c.g);
                feedback = minLanes(maxLanes(y4, splat(-1.0f)), splat(1.0f));
                y4 = narrow(wide(c.k * y4) + (wide(y3old) * kLadderStageCarry + wide(y3)) * c.g);
                if constexpr (kVectorSample) {
                    const F v = y4 * amp;
                    storeLanes(outLeft + n * W, v * singleGainLeft);
                    storeLanes(outRight + n * W, v * singleGainRight);
                } else {
                    const D v = wide(amp) * wide(y4);
                    storeLanes(outLeft + n * W, narrow(v * gainLeft));
                    storeLanes(outRight + n * W, narrow(v * gainRight));
                }
            }
        };

        // The one-voice vector ladder takes samples in fours from 0; the rest in its scalar form.
        const int32_t grouped = kVectorOutput ? (frames & ~3) : 0;
        for (int32_t n = 0; n < grouped; ++n)
            sample(n, std::true_type{});
        for (int32_t n = grouped; n < frames; ++n)
            sample(n, std::false_type{});

        storeLanes(b.phase1, phase1);
        storeLanes(b.phase2, phase2);
        storeLanes(b.phase3, phase3);
        storeLanes(b.increment1, increment1);
        storeLanes(b.increment2, increment2);
        storeLanes(b.increment3, increment3);
        storeLanes(b.modSignal, modSignal);
        storeLanes(b.osc3Sample, osc3Sample);
        storeLanes(b.svfBand, band);
        storeLanes(b.svfLow, low);
        storeLanes(b.svfDrive, drive);
        storeLanes(b.svfHigh, high);
        storeLanes(b.ladderPrev, prev);
        storeLanes(b.ladderY1, y1);
        storeLanes(b.ladderY2, y2);
        storeLanes(b.ladderY3, y3);
        storeLanes(b.ladderY4, y4);
        storeLanes(b.ladderFeedback, feedback);
    }

    template <int32_t kKey>
    static void runKey(LaneBlock& block)
    {
        run<(kKey & kLaneLadder) != 0, (kKey & kLaneFull) != 0, (kKey & kLaneGlide) != 0,
            (kKey & kLaneFilterConstant) != 0, (kKey & kLaneVectorOutput) != 0, (kKey & kLaneAmpConstant) != 0>(block);
    }

    // Keys that name no form (constant filter with the full path, vector output
    // with the state-variable filter or with glide) get no loop.
    static constexpr bool isForm(int32_t key)
    {
        const bool ladder = (key & kLaneLadder) != 0;
        const bool full = (key & kLaneFull) != 0;
        const bool glide = (key & kLaneGlide) != 0;
        return !(full && (key & kLaneFilterConstant)) && !((key & kLaneVectorOutput) && (!ladder || glide));
    }

    template <int32_t kKey>
    static constexpr LaneKernel entry()
    {
        if constexpr (isForm(kKey))
            return &runKey<kKey>;
        else
            return nullptr;
    }

    template <int32_t... kKeys>
    static const LaneKernel* table(std::integer_sequence<int32_t, kKeys...>)
    {
        static const LaneKernel kernels[] = {entry<kKeys>()...};
        return kernels;
    }

    static const LaneKernel* kernels() { return table(std::make_integer_sequence<int32_t, kLaneFormCount>{}); }
};

#undef LANE_INLINE
#undef LANE_ALWAYS

}  // namespace
}  // namespace Quillmark
