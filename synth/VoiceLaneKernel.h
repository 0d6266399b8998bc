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

#include <algorithm>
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

// b unless a > b, and b unless a < b: what the max and min instructions
// answer, and the instructions themselves for single-precision lanes (the
// compiler spells the selects out as compares and masks).
typedef float LaneQuad __attribute__((vector_size(16)));
typedef float LanePair __attribute__((vector_size(8)));

// kMax: a if a > b, else b; otherwise a if a < b, else b.
template <bool kMax, typename V>
LANE_INLINE V limitLanes(V a, V b)
{
    const auto instruction = [](__m128 x, __m128 y) { return kMax ? _mm_max_ps(x, y) : _mm_min_ps(x, y); };
    if constexpr (std::is_same_v<V, LaneQuad>) {
        return (V)instruction((__m128)a, (__m128)b);
    } else if constexpr (std::is_same_v<V, LanePair>) {
        const LaneQuad r = (LaneQuad)instruction((__m128)__builtin_shufflevector(a, a, 0, 1, -1, -1),
                                                 (__m128)__builtin_shufflevector(b, b, 0, 1, -1, -1));
        return __builtin_shufflevector(r, r, 0, 1);
    } else {
        return kMax ? (a > b ? a : b) : (a < b ? a : b);
    }
}

template <typename V>
LANE_INLINE V maxLanes(V a, V b)
{
    return limitLanes<true>(a, b);
}

template <typename V>
LANE_INLINE V minLanes(V a, V b)
{
    return limitLanes<false>(a, b);
}

// W lanes per register; groups of up to kLadderChains (ladder) or kSvfChains
// (state-variable) registers of lanes.
template <int W, int kLadderChains, int kSvfChains>
struct LaneLoop
{
    using D = typename LaneTypes<W>::D;
    using F = typename LaneTypes<W>::F;
#if defined(__AVX__)
    static_assert(W == 2 || W == 4, "a register holds two or four double-precision lanes");
#else
    static_assert(W == 2, "an SSE2 register holds two double-precision lanes");
#endif

    // Conversions as single instructions: the compiler's own lowering of
    // these goes through memory, on the loops' dependency chains.
    static LANE_INLINE D wide(F value)
    {
        if constexpr (W == 4) {
            return (D)_mm256_cvtps_pd((__m128)value);
        } else {
            // The upper two floats are not read.
            return (D)_mm_cvtps_pd((__m128)__builtin_shufflevector(value, value, 0, 1, -1, -1));
        }
    }

    static LANE_INLINE F narrow(D value)
    {
        if constexpr (W == 4) {
            return (F)_mm256_cvtpd_ps((__m256d)value);
        } else {
            const LaneQuad f = (LaneQuad)_mm_cvtpd_ps((__m128d)value);
            return __builtin_shufflevector(f, f, 0, 1);
        }
    }
    static LANE_INLINE D splat(double value) { return D{} + value; }
    static LANE_INLINE F splat(float value) { return F{} + value; }

    // One table entry per lane, each from its own table. The vector is built
    // in registers: lane stores into memory followed by a vector load would
    // stall on store forwarding. The masked indices are unsigned, so that they
    // need no sign extension.
    static LANE_INLINE D readTables(const float* const* tables, D phase)
    {
        if constexpr (W == 2) {
            // Both lanes' indices in one move to a general register, the two
            // entries widened together.
            const __m128i index = _mm_and_si128(_mm_cvttpd_epi32((__m128d)phase), _mm_set1_epi32(kWavetableMask));
            const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
            const __m128 entries = _mm_unpacklo_ps(_mm_load_ss(tables[0] + static_cast<uint32_t>(both)),
                                                   _mm_load_ss(tables[1] + static_cast<uint32_t>(both >> 32)));
            return (D)_mm_cvtps_pd(entries);
        } else {
            // Four indices in two moves to general registers.
            const __m128i index = _mm_and_si128(_mm256_cvttpd_epi32((__m256d)phase), _mm_set1_epi32(kWavetableMask));
            const uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
            const uint64_t high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
            const __m128 a = _mm_unpacklo_ps(_mm_load_ss(tables[0] + static_cast<uint32_t>(low)),
                                             _mm_load_ss(tables[1] + static_cast<uint32_t>(low >> 32)));
            const __m128 b = _mm_unpacklo_ps(_mm_load_ss(tables[2] + static_cast<uint32_t>(high)),
                                             _mm_load_ss(tables[3] + static_cast<uint32_t>(high >> 32)));
            return (D)_mm256_cvtps_pd(_mm_movelh_ps(a, b));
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
        // Doubling is exact, so f * 2 * -0.7 rounds as f * -1.4 does.
        const F k = narrow(wide(f) * (2.0 * -0.7) + 1.0);
        const F g = narrow((1.0 - wide(k)) * kLadderGainScale);
        return {fb, k, wide(g)};
    }

    // The one-voice scalar form; f already limited to 0..1.
    static LANE_INLINE Coefficients scalarCoefficients(F f, D resonance)
    {
        const F p = narrow(wide(f) * kLadderPoleScale);
        const F p5 = p * p * p * p * p;
        F fb = narrow((resonance * kLadderResonanceScale) * (1.5 / (wide(f) + 1.0) - 0.5) - wide(p5));
        // The one-voice limit to 0..infinity: its upper bound never changes
        // what the lower one answers (infinity or a number below it).
        fb = maxLanes(fb, splat(0.0f));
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

    // A register of lanes' oscillators and modulation signal.
    struct Oscillators
    {
        D phase1, phase2, phase3;
        D increment1, increment2, increment3;
        D modSignal, osc3Sample;
        // Copies of the block's per-lane values: the lane stores may alias
        // the block as far as the compiler knows, so that it would read them
        // again after every store.
        const float* table1[W];
        const float* table2[W];
        const float* table3[W];
        D level1, level2, level3;
        D fmScale1, fmScale2, oscModAmount;
        D osc3ModOffset, osc3ModAmount, noiseModAmount, noiseLevel;
        D delta1, delta2, delta3;

        LANE_INLINE void load(const LaneBlock& b, int lane)
        {
            for (int l = 0; l < W; ++l) {
                table1[l] = b.table1[lane + l];
                table2[l] = b.table2[lane + l];
                table3[l] = b.table3[lane + l];
            }
            level1 = loadLanes<D>(b.level1 + lane);
            level2 = loadLanes<D>(b.level2 + lane);
            level3 = loadLanes<D>(b.level3 + lane);
            fmScale1 = loadLanes<D>(b.fmScale1 + lane);
            fmScale2 = loadLanes<D>(b.fmScale2 + lane);
            oscModAmount = loadLanes<D>(b.oscModAmount + lane);
            osc3ModOffset = loadLanes<D>(b.osc3ModOffset + lane);
            osc3ModAmount = loadLanes<D>(b.osc3ModAmount + lane);
            noiseModAmount = loadLanes<D>(b.noiseModAmount + lane);
            noiseLevel = loadLanes<D>(b.noiseLevel + lane);
            delta1 = loadLanes<D>(b.delta1 + lane);
            delta2 = loadLanes<D>(b.delta2 + lane);
            delta3 = loadLanes<D>(b.delta3 + lane);
            phase1 = loadLanes<D>(b.phase1 + lane);
            phase2 = loadLanes<D>(b.phase2 + lane);
            phase3 = loadLanes<D>(b.phase3 + lane);
            increment1 = loadLanes<D>(b.increment1 + lane);
            increment2 = loadLanes<D>(b.increment2 + lane);
            increment3 = loadLanes<D>(b.increment3 + lane);
            modSignal = loadLanes<D>(b.modSignal + lane);
            osc3Sample = loadLanes<D>(b.osc3Sample + lane);
        }

        LANE_INLINE void store(LaneBlock& b, int lane) const
        {
            storeLanes(b.phase1 + lane, phase1);
            storeLanes(b.phase2 + lane, phase2);
            storeLanes(b.phase3 + lane, phase3);
            storeLanes(b.increment1 + lane, increment1);
            storeLanes(b.increment2 + lane, increment2);
            storeLanes(b.increment3 + lane, increment3);
            storeLanes(b.modSignal + lane, modSignal);
            storeLanes(b.osc3Sample + lane, osc3Sample);
        }

        // One sample: the filter input in double precision.
        template <bool kFull, bool kGlide>
        LANE_INLINE D next(const float* noise)
        {
            const D s2 = readTables(table2, phase2);
            const D s1 = readTables(table1, phase1);
            const D s3 = readTables(table3, phase3);
            osc3Sample = s3;
            const D mix = (s1 * level1 + s2 * level2) + s3 * level3;
            D x = mix;
            if constexpr (!kFull) {
                phase1 = increment1 + phase1;
                phase2 = increment2 + phase2;
                phase3 = increment3 + phase3;
            } else {
                const D fm = oscModAmount * modSignal;
                phase1 = fmScale1 * fm + increment1 + phase1;
                phase2 = fmScale2 * fm + increment2 + phase2;
                phase3 = increment3 + phase3;
                const D z = wide(loadLanes<F>(noise));
                modSignal = (osc3Sample + osc3ModOffset) * osc3ModAmount + z * noiseModAmount;
                x = z * noiseLevel + mix;
            }
            if constexpr (kGlide) {
                increment1 += delta1;
                increment2 += delta2;
                increment3 += delta3;
            }
            return x;
        }
    };

    // The chains of a sample are independent: each chain's steps are spelled
    // out with a compile-time index, so that its state stays in registers.
    template <int kChains, typename Body>
    static LANE_INLINE void eachChain(Body&& body)
    {
        eachChainOf(body, std::make_integer_sequence<int, kChains>{});
    }

    template <typename Body, int... kChain>
    static LANE_INLINE void eachChainOf(Body& body, std::integer_sequence<int, kChain...>)
    {
        (body(std::integral_constant<int, kChain>{}), ...);
    }

    struct SvfChain
    {
        Oscillators osc;
        D band, low, drive, high;
        F constantG;
        F base, filterLevel, ampLevel;
        D filterModAmount, resonance, gainLeft, gainRight;
    };

    template <int kChains, bool kFull, bool kGlide, bool kFilterConstant, bool kAmpConstant>
    static void runSvf(LaneBlock& b)
    {
        constexpr int kStride = kChains * W;
        const int32_t frames = b.frames;
        SvfChain chain[kChains];
        for (int c = 0; c < kChains; ++c) {
            const int lane = c * W;
            SvfChain& s = chain[c];
            s.osc.load(b, lane);
            s.band = loadLanes<D>(b.svfBand + lane);
            s.low = loadLanes<D>(b.svfLow + lane);
            s.drive = loadLanes<D>(b.svfDrive + lane);
            s.high = loadLanes<D>(b.svfHigh + lane);
            s.base = loadLanes<F>(b.base + lane);
            s.filterLevel = loadLanes<F>(b.filterLevel + lane);
            s.ampLevel = loadLanes<F>(b.ampLevel + lane);
            s.filterModAmount = loadLanes<D>(b.filterModAmount + lane);
            s.resonance = loadLanes<D>(b.resonance + lane);
            s.gainLeft = loadLanes<D>(b.gainLeft + lane);
            s.gainRight = loadLanes<D>(b.gainRight + lane);
            s.constantG = svfCoefficient(splat(0.0f), s.base, s.filterLevel);
        }
        const float* const filterEnv = b.filterEnv;
        const float* const ampEnv = b.ampEnv;
        const float* const noise = b.noise;
        float* const outLeft = b.outLeft;
        float* const outRight = b.outRight;
        for (int32_t n = 0; n < frames; ++n) {
            eachChain<kChains>([&](auto chainIndex) LANE_ALWAYS {
                constexpr int lane = decltype(chainIndex)::value * W;
                SvfChain& s = chain[decltype(chainIndex)::value];
                const int32_t at = n * kStride + lane;
                const D x = s.osc.template next<kFull, kGlide>(noise + at);
                const F envelope = kFilterConstant ? s.filterLevel : loadLanes<F>(filterEnv + at);
                F g = s.constantG;
                if constexpr (kFull)
                    g = svfCoefficient(narrow(s.osc.modSignal * s.filterModAmount), s.base, envelope);
                else if constexpr (!kFilterConstant)
                    g = svfCoefficient(splat(0.0f), s.base, envelope);
                const D gd = wide(g);
                s.drive = wide(narrow(x)) - s.band;
                s.high = s.drive * s.resonance - s.low;
                s.band = s.band + s.high * gd;
                s.low = s.low + s.band * gd;
                const F amp = kAmpConstant ? s.ampLevel : loadLanes<F>(ampEnv + at);
                const D v = wide(amp) * s.low;
                storeLanes(outLeft + at, narrow(v * s.gainLeft));
                storeLanes(outRight + at, narrow(v * s.gainRight));
            });
        }
        for (int c = 0; c < kChains; ++c) {
            const int lane = c * W;
            const SvfChain& s = chain[c];
            s.osc.store(b, lane);
            storeLanes(b.svfBand + lane, s.band);
            storeLanes(b.svfLow + lane, s.low);
            storeLanes(b.svfDrive + lane, s.drive);
            storeLanes(b.svfHigh + lane, s.high);
        }
    }

    // The ladder's recursion state of a register of lanes.
    struct LadderChain
    {
        F prev, y1, y2, y3, y4, feedback;
    };

    // What a block fixes for a register of lanes.
    struct LadderFixed
    {
        Coefficients scalar;    // constant filter envelope
        Coefficients vector;
        F resonance;
        F gainLeft;
        F gainRight;
        F ampLevel;
        D wideGainLeft;
        D wideGainRight;
    };

    // Samples per pass: the oscillators and coefficients of a chunk go to
    // buffers one register of lanes at a time, then the recursion runs all
    // registers side by side with nothing but its own state in registers.
    static constexpr int32_t kLadderChunk = 64;

    template <int kChains, bool kFull, bool kGlide, bool kFilterConstant, bool kVectorOutput, bool kAmpConstant>
    static void runLadder(LaneBlock& b)
    {
        constexpr int kStride = kChains * W;
        constexpr bool kMoving = kFull || !kFilterConstant;
        constexpr int32_t kCoefficientSize = kMoving ? kLadderChunk * kStride : 1;
        const int32_t frames = b.frames;
        // The one-voice vector ladder takes samples in fours from 0; the rest in its scalar form.
        const int32_t grouped = kVectorOutput ? (frames & ~3) : 0;
        alignas(64) double input[kLadderChunk * kStride];
        alignas(64) double gains[kCoefficientSize];
        alignas(64) float feedbacks[kCoefficientSize];
        alignas(64) float poles[kCoefficientSize];
        LadderChain chain[kChains];
        LadderFixed fixed[kChains];
        for (int c = 0; c < kChains; ++c) {
            const int lane = c * W;
            LadderChain& s = chain[c];
            s.prev = loadLanes<F>(b.ladderPrev + lane);
            s.y1 = loadLanes<F>(b.ladderY1 + lane);
            s.y2 = loadLanes<F>(b.ladderY2 + lane);
            s.y3 = loadLanes<F>(b.ladderY3 + lane);
            s.y4 = loadLanes<F>(b.ladderY4 + lane);
            s.feedback = loadLanes<F>(b.ladderFeedback + lane);
            const F f = loadLanes<F>(b.base + lane) + loadLanes<F>(b.filterLevel + lane);
            const D resonance = loadLanes<D>(b.resonance + lane);
            fixed[c].scalar = scalarCoefficients(ladderClamp(f), resonance);
            fixed[c].vector = vectorFastCoefficients(f, narrow(resonance));
            fixed[c].resonance = narrow(resonance);
            fixed[c].wideGainLeft = loadLanes<D>(b.gainLeft + lane);
            fixed[c].wideGainRight = loadLanes<D>(b.gainRight + lane);
            fixed[c].gainLeft = narrow(fixed[c].wideGainLeft);
            fixed[c].gainRight = narrow(fixed[c].wideGainRight);
            fixed[c].ampLevel = loadLanes<F>(b.ampLevel + lane);
        }
        const float* const filterEnv = b.filterEnv;
        const float* const ampEnv = b.ampEnv;
        const float* const noise = b.noise;
        float* const outLeft = b.outLeft;
        float* const outRight = b.outRight;

        for (int32_t begin = 0; begin < frames; begin += kLadderChunk) {
            const int32_t end = std::min(frames, begin + kLadderChunk);
            for (int c = 0; c < kChains; ++c) {
                const int lane = c * W;
                Oscillators osc;
                osc.load(b, lane);
                const F base = loadLanes<F>(b.base + lane);
                const F filterLevel = loadLanes<F>(b.filterLevel + lane);
                const D filterModAmount = loadLanes<D>(b.filterModAmount + lane);
                const D resonance = loadLanes<D>(b.resonance + lane);
                const F singleResonance = fixed[c].resonance;
                for (int32_t n = begin; n < end; ++n) {
                    const int32_t at = n * kStride + lane;
                    const int32_t i = (n - begin) * kStride + lane;
                    storeLanes(input + i, osc.template next<kFull, kGlide>(noise + at));
                    if constexpr (kMoving) {
                        const F envelope = kFilterConstant ? filterLevel : loadLanes<F>(filterEnv + at);
                        Coefficients k;
                        if constexpr (kFull) {
                            const F f = narrow(osc.modSignal * filterModAmount) + (base + envelope);
                            k = scalarCoefficients(ladderClamp(f), resonance);
                        } else if (n < grouped) {
                            k = vectorFastCoefficients(base + envelope, singleResonance);
                        } else {
                            k = scalarCoefficients(ladderClamp(base + envelope), resonance);
                        }
                        storeLanes(feedbacks + i, k.fb);
                        storeLanes(poles + i, k.k);
                        storeLanes(gains + i, k.g);
                    }
                }
                osc.store(b, lane);
            }

            // One sample of every chain; kVectorSample: inside the four-sample groups of the one-voice vector ladder.
            auto recursion = [&](int32_t n, auto vectorSample) LANE_ALWAYS {
                constexpr bool kVectorSample = decltype(vectorSample)::value;
                eachChain<kChains>([&](auto chainIndex) LANE_ALWAYS {
                    constexpr int c = decltype(chainIndex)::value;
                    constexpr int lane = c * W;
                    LadderChain& s = chain[c];
                    const int32_t at = n * kStride + lane;
                    const int32_t i = (n - begin) * kStride + lane;
                    Coefficients k;
                    if constexpr (kMoving)
                        k = {loadLanes<F>(feedbacks + i), loadLanes<F>(poles + i), loadLanes<D>(gains + i)};
                    else
                        k = kVectorSample ? fixed[c].vector : fixed[c].scalar;
                    const F u = narrow(loadLanes<D>(input + i) - wide(k.fb * s.feedback));
                    const F y1old = s.y1;
                    s.y1 = narrow(wide(k.k * s.y1) + (wide(s.prev) * kLadderStageCarry + wide(u)) * k.g);
                    s.prev = u;
                    const F y2old = s.y2;
                    s.y2 = narrow(wide(k.k * s.y2) + (wide(y1old) * kLadderStageCarry + wide(s.y1)) * k.g);
                    const F y3old = s.y3;
                    s.y3 = narrow(wide(k.k * s.y3) + (wide(y2old) * kLadderStageCarry + wide(s.y2)) * k.g);
                    s.feedback = minLanes(maxLanes(s.y4, splat(-1.0f)), splat(1.0f));
                    s.y4 = narrow(wide(k.k * s.y4) + (wide(y3old) * kLadderStageCarry + wide(s.y3)) * k.g);
                    const F amp = kAmpConstant ? fixed[c].ampLevel : loadLanes<F>(ampEnv + at);
                    if constexpr (kVectorSample) {
                        const F v = s.y4 * amp;
                        storeLanes(outLeft + at, v * fixed[c].gainLeft);
                        storeLanes(outRight + at, v * fixed[c].gainRight);
                    } else {
                        const D v = wide(amp) * wide(s.y4);
                        storeLanes(outLeft + at, narrow(v * fixed[c].wideGainLeft));
                        storeLanes(outRight + at, narrow(v * fixed[c].wideGainRight));
                    }
                });
            };
            const int32_t split = std::max(begin, std::min(end, grouped));
            for (int32_t n = begin; n < split; ++n)
                recursion(n, std::true_type{});
            for (int32_t n = split; n < end; ++n)
                recursion(n, std::false_type{});
        }

        for (int c = 0; c < kChains; ++c) {
            const int lane = c * W;
            const LadderChain& s = chain[c];
            storeLanes(b.ladderPrev + lane, s.prev);
            storeLanes(b.ladderY1 + lane, s.y1);
            storeLanes(b.ladderY2 + lane, s.y2);
            storeLanes(b.ladderY3 + lane, s.y3);
            storeLanes(b.ladderY4 + lane, s.y4);
            storeLanes(b.ladderFeedback + lane, s.feedback);
        }
    }

    template <int kChains, int32_t kKey>
    static void runKey(LaneBlock& block)
    {
        constexpr bool kFull = (kKey & kLaneFull) != 0;
        constexpr bool kGlide = (kKey & kLaneGlide) != 0;
        constexpr bool kFilterConstant = (kKey & kLaneFilterConstant) != 0;
        constexpr bool kAmpConstant = (kKey & kLaneAmpConstant) != 0;
        if constexpr ((kKey & kLaneLadder) != 0)
            runLadder<kChains, kFull, kGlide, kFilterConstant, (kKey & kLaneVectorOutput) != 0, kAmpConstant>(block);
        else
            runSvf<kChains, kFull, kGlide, kFilterConstant, kAmpConstant>(block);
    }

    // Keys that name no form (vector output with the state-variable filter or with glide) get no loop.
    static constexpr bool isForm(int32_t key)
    {
        const bool ladder = (key & kLaneLadder) != 0;
        const bool glide = (key & kLaneGlide) != 0;
        return !((key & kLaneVectorOutput) && (!ladder || glide));
    }

    static constexpr int32_t chainsFor(int32_t key)
    {
        return (key & kLaneLadder) != 0 ? kLadderChains : kSvfChains;
    }

    template <int kChains, int32_t kKey>
    static constexpr LaneKernel entry()
    {
        if constexpr (isForm(kKey) && kChains <= chainsFor(kKey) && (kChains & (kChains - 1)) == 0)
            return &runKey<kChains, kKey>;
        else
            return nullptr;
    }

    template <int kChains, int32_t... kKeys>
    static void fill(LaneKernel* row, std::integer_sequence<int32_t, kKeys...>)
    {
        ((row[kKeys] = entry<kChains, kKeys>()), ...);
    }

    template <int... kChainIndex>
    static LaneKernels build(std::integer_sequence<int, kChainIndex...>)
    {
        LaneKernels result{};
        result.lanes = W;
        for (int32_t key = 0; key < kLaneFormCount; ++key)
            result.chains[key] = isForm(key) ? chainsFor(key) : 0;
        (fill<kChainIndex + 1>(result.kernel[kChainIndex], std::make_integer_sequence<int32_t, kLaneFormCount>{}), ...);
        return result;
    }

    static const LaneKernels& kernels()
    {
        static const LaneKernels table = build(std::make_integer_sequence<int, kMaxLaneChains>{});
        return table;
    }
};

#undef LANE_INLINE
#undef LANE_ALWAYS

}  // namespace
}  // namespace Quillmark
