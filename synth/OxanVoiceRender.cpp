// Per-sample rendering of the synthesizer voice.
//
// Sections:
//   block set-up and end     render, beginBlock, applyGlideStep, endBlock
//   oscillator stage         Oscillators (one sample of oscillators, noise, modulation)
//   state-variable filter    renderSvf<...>
//   ladder filter            ladderStep, renderLadder<...>, the scalar and vector entries
//
// Each loop is a template over the block's case (glide, full or fast form,
// curve or constant envelopes) so that no per-sample test is needed; each
// instance computes exactly the same per-sample steps for its case.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "synth/Oxan.h"
#include "synth/OxanVoice.h"
#include "synth/OxanVoices.h"
#include "synth/VoiceLanes.h"
#include "synth/VoiceRenderConstants.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/Wavetables.h"

namespace Quillmark {

namespace {

// Filter states below this are flushed at block end; nothing audible lives there.
constexpr double kStateFlushLimit = 1e-30;

enum class Form
{
    kGlide,  // increments ramp; always the full modulation path
    kFull,   // modulation signal and noise take part
    kFast,   // no modulation amounts and no noise level: no noise is read
};

struct Ramps
{
    double delta[3] = {0.0, 0.0, 0.0};
};

// Example: -1e-31 becomes 0 and 2e-30 stays, so a decaying state reaches exact zero instead of
// lingering as a subnormal.
inline double flushTiny(double value)
{
    return std::fabs(value) < kStateFlushLimit ? 0.0 : value;
}

inline float flushTiny(float value)
{
    return std::fabs(value) < static_cast<float>(kStateFlushLimit) ? 0.0f : value;
}

// True when the low four address bits are zero; the vector ladder's aligned loads and stores on
// the output buffers require this.
inline bool isAligned16(const float* pointer)
{
    return (reinterpret_cast<uintptr_t>(pointer) & 15u) == 0;
}

// ---------------------------------------------------------------------------
// Oscillator stage: local copies of the voice's oscillator state so that the
// loop keeps them in registers; written back at the end of each chunk.
// ---------------------------------------------------------------------------
struct Oscillators
{
    const float* table1;
    const float* table2;
    const float* table3;
    double phase1, phase2, phase3;
    double increment1, increment2, increment3;
    double level1, level2, level3;
    double fmScale1, fmScale2;
    double oscModAmount;
    double osc3ModOffset, osc3ModAmount, noiseModAmount;
    double noiseLevel;
    double modSignal;
    double osc3Sample;
    NoiseReader* noise;

    // Copies every field next() reads; the tables, levels and amounts stay fixed for the chunk, so
    // only the fields storeTo writes need to go back.
    explicit Oscillators(const OxanVoice& voice)
        : table1(voice.oscTable1),
          table2(voice.oscTable2),
          table3(voice.oscTable3),
          phase1(voice.phase1),
          phase2(voice.phase2),
          phase3(voice.phase3),
          increment1(voice.increment1),
          increment2(voice.increment2),
          increment3(voice.increment3),
          level1(voice.oscLevel1),
          level2(voice.oscLevel2),
          level3(voice.oscLevel3),
          fmScale1(voice.fmScale1),
          fmScale2(voice.fmScale2),
          oscModAmount(voice.oscModAmount),
          osc3ModOffset(voice.osc3ModOffset),
          osc3ModAmount(voice.osc3ModAmount),
          noiseModAmount(voice.noiseModAmount),
          noiseLevel(voice.noiseLevel),
          modSignal(voice.modSignal),
          osc3Sample(voice.osc3Sample),
          noise(voice.noiseSource)
    {
    }

    // Writes back only what next() changes; noise is a pointer, so its position already lives in
    // the voice's NoiseReader.
    void storeTo(OxanVoice& voice) const
    {
        voice.phase1 = phase1;
        voice.phase2 = phase2;
        voice.phase3 = phase3;
        voice.increment1 = increment1;
        voice.increment2 = increment2;
        voice.increment3 = increment3;
        voice.modSignal = modSignal;
        voice.osc3Sample = osc3Sample;
    }

    // One sample: answers the filter input (mix plus noise, single precision).
    template <Form kForm>
    inline float next(const Ramps& ramps)
    {
        // All three tables are read at the phases from before this sample's advance.
        const double s2 = readWavetable(table2, phase2);
        const double s1 = readWavetable(table1, phase1);
        const double s3 = readWavetable(table3, phase3);
        osc3Sample = s3;
        // The frequency-modulation term is dropped here because beginBlock sets modSignal to 0 and
        // this form never updates it, so the term would add zero even when oscModAmount is 8.
        if constexpr (kForm == Form::kFast) {
            phase1 = increment1 + phase1;
            phase2 = increment2 + phase2;
            phase3 = increment3 + phase3;
            const double mix = (s1 * level1 + s2 * level2) + s3 * level3;
            return static_cast<float>(mix);
        } else {
            const double m = modSignal;
            // The modulation signal comes from the previous sample. With OscMod, fmScale1 * 8
            // equals increment1, so m = 0.5 advances the phase by 1.5 increments.
            phase1 = fmScale1 * (oscModAmount * m) + increment1 + phase1;
            phase2 = fmScale2 * (oscModAmount * m) + increment2 + phase2;
            phase3 = increment3 + phase3;
            // One noise value per sample in both non-fast forms; beginBlock's blockReadsNoise and
            // endBlock's rewind rely on this count.
            const double z = noise->next();
            const double mix = (s1 * level1 + s2 * level2) + s3 * level3;
            // Formed from this sample's third oscillator and noise, it drives the next sample's
            // phase modulation and this sample's filter coefficient.
            modSignal = (osc3Sample + osc3ModOffset) * osc3ModAmount + z * noiseModAmount;
            if constexpr (kForm == Form::kGlide) {
                // Linear ramp: after the block's last sample the increments equal the values
                // beginBlock computed for the glide's new pitch.
                increment1 += ramps.delta[0];
                increment2 += ramps.delta[1];
                increment3 += ramps.delta[2];
            }
            return static_cast<float>(z * noiseLevel + mix);
        }
    }
};

double wrapPhase(double phase)
{
    // fmod keeps the sign and removes only whole table lengths, so a phase of three table lengths
    // plus 0.25 becomes 0.25 and reads the same entry.
    if (std::fabs(phase) < kPhaseWrapLimit)
        return phase;
    // Whole periods only, keeping the sign: the table index stays the same.
    return std::fmod(phase, kTableLength);
}

template <typename Loop>
void inPhaseChunks(OxanVoice& voice, int32_t first, int32_t frames, Loop loop)
{
    // The loop must store its state into the voice before returning, because the wrap below reads
    // and rewrites the voice's phases.
    for (int32_t begin = first; begin < frames; begin += kPhaseChunk) {
        const int32_t end = std::min(frames, begin + kPhaseChunk);
        loop(begin, end);
        voice.phase1 = wrapPhase(voice.phase1);
        voice.phase2 = wrapPhase(voice.phase2);
        voice.phase3 = wrapPhase(voice.phase3);
    }
}

// ---------------------------------------------------------------------------
// State-variable filter
// ---------------------------------------------------------------------------
// Limits as single min and max instructions: a branch here mispredicts
// whenever a ringing ladder touches its limits.
inline float limitTo(float value, float low, float high)
{
#if defined(__SSE__)
    // maxss then minss; if value is NaN, maxss returns its second operand, so the result is low.
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(value), _mm_set_ss(low)), _mm_set_ss(high)));
#else
    return std::min(std::max(value, low), high);
#endif
}

inline float svfCoefficient(float modTerm, float base, float envelope)
{
    // Sum of modulation, base and envelope, scaled in double, then limited to
    // 0..kSvfCoefficientLimit.
    float g = modTerm + (base + envelope);
    g = static_cast<float>(static_cast<double>(g) * kSvfCoefficientFactor);
    return limitTo(g, 0.0f, kSvfCoefficientLimit);
}

template <Form kForm, bool kFilterCurve, bool kAmpCurve>
void renderSvf(OxanVoice& voice, float* left, float* right, int32_t frames, const Ramps& ramps)
{
    const float base = static_cast<float>(voice.filterBase);
    const float* const filterCurve = voice.filterEnvCurve;
    const float* const ampCurve = voice.ampEnvCurve;
    const float filterLevel = voice.filterEnvLevel;
    const double ampLevel = voice.ampEnvLevel;
    const double damping = voice.resonance;
    const double gainLeft = voice.outGainLeft;
    const double gainRight = voice.outGainRight;
    const double filterModAmount = voice.filterModAmount;
    // Formed once per block when nothing in it changes per sample.
    const float constantG = svfCoefficient(0.0f, base, filterLevel);

    inPhaseChunks(voice, 0, frames, [&](int32_t begin, int32_t end) {
        Oscillators osc(voice);
        double band = voice.svfBand;
        double low = voice.filterOut;
        double drive = voice.svfDrive;
        double high = voice.svfHigh;
        for (int32_t n = begin; n < end; ++n) {
            const float x = osc.next<kForm>(ramps);
            const float envelope = kFilterCurve ? filterCurve[n] : filterLevel;
            float g = constantG;
            if constexpr (kForm != Form::kFast)
                g = svfCoefficient(static_cast<float>(osc.modSignal * filterModAmount), base, envelope);
            else if constexpr (kFilterCurve)
                g = svfCoefficient(0.0f, base, envelope);
            // The order matters: band is updated before low reads it, so low uses this sample's
            // band.
            drive = x - band;
            high = drive * damping - low;
            band = band + high * g;
            low = low + band * g;
            // Output is added, not stored, because the voices share the same left and right
            // buffers.
            const double amp = kAmpCurve ? static_cast<double>(ampCurve[n]) : ampLevel;
            const double v = amp * low;
            left[n] += static_cast<float>(v * gainLeft);
            right[n] += static_cast<float>(v * gainRight);
        }
        // Stored before inPhaseChunks wraps the voice's phases; the next chunk builds a fresh
        // Oscillators from the wrapped values.
        osc.storeTo(voice);
        voice.svfBand = band;
        voice.filterOut = low;
        voice.svfDrive = drive;
        voice.svfHigh = high;
    });
}

// ---------------------------------------------------------------------------
// Ladder filter
// ---------------------------------------------------------------------------
struct LadderCoefficients
{
    float fb;   // feedback gain
    float k;    // stage pole
    float g;    // stage gain
};

inline float ladderClamp(float f)
{
    return limitTo(f, 0.0f, 1.0f);
}

// k = 1 - 1.4 f: f = 0 gives 1, f = 0.5 gives 0.3, f = 1 gives -0.4.
inline float stagePole(float f)
{
    return static_cast<float>(static_cast<double>(f) * 2.0 * -0.7 + 1.0);
}

// Gain from the pole: f = 0.5, k = 0.3 gives 0.7 * kLadderGainScale.
inline float stageGain(float k)
{
    return static_cast<float>((1.0 - k) * kLadderGainScale);
}

// f already limited to 0..1.
inline LadderCoefficients ladderCoefficients(float f, double resonance)
{
    // Feedback shrinks as f rises: at f = 0 the falloff term is 1.5/1 - 0.5 = 1, at f = 1 it is
    // 0.75 - 0.5 = 0.25, and p^5 is subtracted from the product.
    const float p = static_cast<float>(f * kLadderPoleScale);
    const float p5 = p * p * p * p * p;
    // Only the lower bound acts (infinity above); the feedback is never negative.
    const float fb = limitTo(static_cast<float>((resonance * kLadderResonanceScale) * (1.5 / (f + 1.0) - 0.5) - p5),
                             0.0f, std::numeric_limits<float>::infinity());
    const float k = stagePole(f);
    return {fb, k, stageGain(k)};
}

struct LadderState
{
    float prev;     // previous input
    float y1, y2, y3, y4;
    float feedback;

    explicit LadderState(const OxanVoice& voice)
        : prev(voice.ladderInputPrev),
          y1(voice.ladderStage[0]),
          y2(voice.ladderStage[1]),
          y3(voice.ladderStage[2]),
          y4(voice.ladderStage[3]),
          feedback(voice.ladderFeedback)
    {
    }

    void storeTo(OxanVoice& voice) const
    {
        voice.ladderInputPrev = prev;
        voice.ladderStage[0] = y1;
        voice.ladderStage[1] = y2;
        voice.ladderStage[2] = y3;
        voice.ladderStage[3] = y4;
        voice.ladderFeedback = feedback;
        voice.filterOut = y4;
    }

    // One sample through the four stages; answers the unlimited stage-4 output.
    // input is the mix (and noise) before the feedback is taken off.
    inline float step(double input, float fb, float k, float gain)
    {
        // feedback was set in the previous call from stage 4's output before that call updated it,
        // so the value taken off here is stage 4's output from two samples back, limited to ±1.
        const float u = static_cast<float>(input - static_cast<double>(fb * feedback));
        const double g = gain;
        const float y1old = y1;
        // Each stage is a pole plus a carried copy of its previous input; old outputs are saved
        // before overwriting because they are the next stage's previous input.
        y1 = static_cast<float>(static_cast<double>(k * y1) + (prev * kLadderStageCarry + u) * g);
        prev = u;
        const float y2old = y2;
        y2 = static_cast<float>(static_cast<double>(k * y2) + (y1old * kLadderStageCarry + y1) * g);
        const float y3old = y3;
        y3 = static_cast<float>(static_cast<double>(k * y3) + (y2old * kLadderStageCarry + y2) * g);
        // Taken from y4 before its update below, which makes the feedback lag one sample more than
        // the stage outputs.
        feedback = limitTo(y4, -1.0f, 1.0f);
        y4 = static_cast<float>(static_cast<double>(k * y4) + (y3old * kLadderStageCarry + y3) * g);
        return y4;
    }
};

// One sample of the oscillator stage for the ladder: the filter input in
// double precision (the ladder rounds only after taking the feedback off).
template <Form kForm>
inline double ladderOscillators(Oscillators& osc, const Ramps& ramps)
{
    // Same steps as Oscillators::next, but the filter input is answered in double so the ladder
    // subtracts feedback before rounding.
    const double s2 = readWavetable(osc.table2, osc.phase2);
    const double s1 = readWavetable(osc.table1, osc.phase1);
    const double s3 = readWavetable(osc.table3, osc.phase3);
    osc.osc3Sample = s3;
    if constexpr (kForm == Form::kFast) {
        osc.phase1 = osc.increment1 + osc.phase1;
        osc.phase2 = osc.increment2 + osc.phase2;
        osc.phase3 = osc.increment3 + osc.phase3;
        return (s1 * osc.level1 + s2 * osc.level2) + s3 * osc.level3;
    } else {
        const double m = osc.modSignal;
        osc.phase1 = osc.fmScale1 * (osc.oscModAmount * m) + osc.increment1 + osc.phase1;
        osc.phase2 = osc.fmScale2 * (osc.oscModAmount * m) + osc.increment2 + osc.phase2;
        osc.phase3 = osc.increment3 + osc.phase3;
        const double z = osc.noise->next();
        const double mix = (s1 * osc.level1 + s2 * osc.level2) + s3 * osc.level3;
        osc.modSignal = (osc.osc3Sample + osc.osc3ModOffset) * osc.osc3ModAmount + z * osc.noiseModAmount;
        if constexpr (kForm == Form::kGlide) {
            osc.increment1 += ramps.delta[0];
            osc.increment2 += ramps.delta[1];
            osc.increment3 += ramps.delta[2];
        }
        return z * osc.noiseLevel + mix;
    }
}

struct LadderBlock
{
    float base;
    const float* filterCurve;
    const float* ampCurve;
    float filterLevel;
    double ampLevel;
    double resonance;
    double gainLeft;
    double gainRight;
    double filterModAmount;
    LadderCoefficients constant;   // for blocks whose coefficient does not move

    // constant is built once from base plus the constant envelope level, limited to 0..1.
    explicit LadderBlock(const OxanVoice& voice)
        : base(static_cast<float>(voice.filterBase)),
          filterCurve(voice.filterEnvCurve),
          ampCurve(voice.ampEnvCurve),
          filterLevel(voice.filterEnvLevel),
          ampLevel(voice.ampEnvLevel),
          resonance(voice.resonance),
          gainLeft(voice.outGainLeft),
          gainRight(voice.outGainRight),
          filterModAmount(voice.filterModAmount),
          constant(ladderCoefficients(ladderClamp(base + filterLevel), resonance))
    {
    }

    template <Form kForm, bool kFilterCurve>
    inline LadderCoefficients coefficients(const Oscillators& osc, int32_t n) const
    {
        // Fast blocks have no modulation signal, so without a curve the coefficients are the block
        // constant and with one they follow the curve alone.
        if constexpr (kForm == Form::kFast) {
            if constexpr (kFilterCurve)
                return ladderCoefficients(ladderClamp(base + filterCurve[n]), resonance);
            return constant;
        } else {
            const float envelope = kFilterCurve ? filterCurve[n] : filterLevel;
            // Uses the modulation signal that this sample's oscillator step just produced.
            const float f = static_cast<float>(osc.modSignal * filterModAmount) + (base + envelope);
            return ladderCoefficients(ladderClamp(f), resonance);
        }
    }
};

#if defined(__SSE2__)
// Process-wide four-lane constants of the vector ladder.
const __m128 kLaneZero = _mm_set1_ps(0.0f);
const __m128 kLaneOne = _mm_set1_ps(1.0f);
const __m128 kLanePoleScale = _mm_set1_ps(kLadderPoleScaleSingle);
const __m128 kLaneResonanceScale = _mm_set1_ps(4.5f);
const __m128 kLaneOneAndHalf = _mm_set1_ps(1.5f);
const __m128 kLaneHalf = _mm_set1_ps(0.5f);

// Fast-form coefficients of four samples, entirely in single precision.
inline void fastFeedbackLanes(__m128 f, float resonance, float* fOut, float* fbOut)
{
    // min then max limits f to 0..1, like ladderClamp.
    f = _mm_max_ps(_mm_min_ps(f, kLaneOne), kLaneZero);
    const __m128 p = _mm_mul_ps(f, kLanePoleScale);
    const __m128 p2 = _mm_mul_ps(p, p);
    const __m128 p5 = _mm_mul_ps(_mm_mul_ps(p2, p2), p);
    // The ladderCoefficients feedback formula in four single-precision lanes.
    const __m128 drive = _mm_mul_ps(_mm_set1_ps(resonance), kLaneResonanceScale);
    const __m128 falloff = _mm_sub_ps(_mm_div_ps(kLaneOneAndHalf, _mm_add_ps(kLaneOne, f)), kLaneHalf);
    const __m128 fb = _mm_max_ps(kLaneZero, _mm_sub_ps(_mm_mul_ps(drive, falloff), p5));
    // Aligned stores: callers pass 16-byte-aligned arrays at offsets that are multiples of four
    // floats.
    _mm_store_ps(fOut, f);
    _mm_store_ps(fbOut, fb);
}
#endif

// One voice's ladder over its block, in chunks of three passes: oscillators
// and coefficients, the recursion through the four stages, and the output.
// The recursion is the long dependency chain of the whole voice; keeping it in
// a pass of its own lets two voices run it side by side. Samples below
// `grouped` follow the vector form (four-lane coefficients and output), the
// others the scalar steps.
constexpr int32_t kLadderChunk = 64;

template <Form kForm, bool kFilterCurve, bool kAmpCurve>
struct LadderPasses
{
    // A fresh instance is built for each phase chunk, so osc and ladder start from the voice's
    // state after the previous chunk's wrap.
    OxanVoice& voice;
    const LadderBlock block;
    Oscillators osc;
    LadderState ladder;
    const Ramps& ramps;
    float* const left;
    float* const right;
    // End of the samples handled in four-lane form: frames rounded down to a multiple of four in
    // vector mode, else 0.
    const int32_t grouped;
    // Per-sample scratch for one ladder chunk of up to 64 samples, indexed from the chunk's start.
    alignas(16) double input[kLadderChunk];
    alignas(16) float fb[kLadderChunk];
    alignas(16) float k[kLadderChunk];
    alignas(16) float g[kLadderChunk];
    alignas(16) float y4[kLadderChunk];
#if defined(__SSE2__)
    alignas(16) float constantF[4];
    alignas(16) float constantFb[4];
#endif

    LadderPasses(OxanVoice& owner, float* leftOut, float* rightOut, const Ramps& blockRamps, int32_t groupedEnd)
        : voice(owner),
          block(owner),
          osc(owner),
          ladder(owner),
          ramps(blockRamps),
          left(leftOut),
          right(rightOut),
          grouped(groupedEnd)
    {
#if defined(__SSE2__)
        // Only the fast form with a constant filter envelope has coefficients fixed for the whole
        // block.
        if constexpr (kForm == Form::kFast && !kFilterCurve)
            fastFeedbackLanes(_mm_set1_ps(block.base + block.filterLevel), static_cast<float>(block.resonance),
                              constantF, constantFb);
#endif
    }

    void store()
    {
        osc.storeTo(voice);
        ladder.storeTo(voice);
    }

    // Oscillator stage and coefficients of samples begin..end-1.
    void prepare(int32_t begin, int32_t end)
    {
        // Samples from begin up to vectorEnd get vector coefficients, the rest scalar ones.
        const int32_t vectorEnd = std::min(end, grouped);
#if defined(__SSE2__)
        if constexpr (kForm == Form::kFast) {
            // Four-lane coefficients do not depend on the oscillators.
            for (int32_t n = begin; n < vectorEnd; n += 4) {
                // k temporarily holds the limited f of each lane; the loop below turns it into the
                // pole in place.
                float* const fLanes = &k[n - begin];
                float* const fbLanes = &fb[n - begin];
                if constexpr (kFilterCurve) {
                    fastFeedbackLanes(_mm_add_ps(_mm_set1_ps(block.base), _mm_load_ps(block.filterCurve + n)),
                                      static_cast<float>(block.resonance), fLanes, fbLanes);
                } else {
                    _mm_store_ps(fLanes, _mm_load_ps(constantF));
                    _mm_store_ps(fbLanes, _mm_load_ps(constantFb));
                }
                // Pole and gain per lane, from the same scalar helpers the scalar path uses.
                for (int32_t lane = 0; lane < 4; ++lane) {
                    const int32_t i = n - begin + lane;
                    const float pole = stagePole(k[i]);
                    k[i] = pole;
                    g[i] = stageGain(pole);
                }
            }
        }
#endif
        // The oscillator stage runs for every sample in order, even where coefficients were filled
        // above, so phases, noise and modulation advance as in the scalar form.
        for (int32_t n = begin; n < end; ++n) {
            const int32_t i = n - begin;
            input[i] = ladderOscillators<kForm>(osc, ramps);
            // In the vector range the fast form already has its coefficients; other forms compute
            // feedback via ladderCoefficients and pole and gain straight from f.
            if (n < vectorEnd) {
                if constexpr (kForm != Form::kFast) {
                    const float envelope = kFilterCurve ? block.filterCurve[n] : block.filterLevel;
                    const float f =
                        ladderClamp(static_cast<float>(osc.modSignal * block.filterModAmount) + (block.base + envelope));
                    fb[i] = ladderCoefficients(f, block.resonance).fb;
                    k[i] = stagePole(f);
                    g[i] = stageGain(k[i]);
                }
                continue;
            }
            const LadderCoefficients c = block.coefficients<kForm, kFilterCurve>(osc, n);
            fb[i] = c.fb;
            k[i] = c.k;
            g[i] = c.g;
        }
    }

    inline float stage(int32_t i) { return ladder.step(input[i], fb[i], k[i], g[i]); }

    // The recursion alone, over inputs and coefficients prepared earlier, so its dependency chain
    // runs without oscillator work in between.
    void filter(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            y4[i] = stage(i);
    }

    void output(int32_t begin, int32_t end)
    {
        const int32_t vectorEnd = std::min(end, grouped);
#if defined(__SSE2__)
        // n steps from begin, a multiple of 64, so left + n stays 16-byte aligned when
        // usesVectorLadder accepted the buffers.
        for (int32_t n = begin; n < vectorEnd; n += 4) {
            const __m128 amp =
                kAmpCurve ? _mm_load_ps(block.ampCurve + n) : _mm_set1_ps(static_cast<float>(block.ampLevel));
            const __m128 v = _mm_mul_ps(_mm_load_ps(&y4[n - begin]), amp);
            const __m128 gainLeft = _mm_set1_ps(static_cast<float>(block.gainLeft));
            const __m128 gainRight = _mm_set1_ps(static_cast<float>(block.gainRight));
            _mm_store_ps(left + n, _mm_add_ps(_mm_load_ps(left + n), _mm_mul_ps(v, gainLeft)));
            _mm_store_ps(right + n, _mm_add_ps(_mm_load_ps(right + n), _mm_mul_ps(v, gainRight)));
        }
#endif
        // Samples past the last group of four, with the amplitude and gains in double.
        for (int32_t n = std::max(begin, vectorEnd); n < end; ++n) {
            const double amp = kAmpCurve ? static_cast<double>(block.ampCurve[n]) : block.ampLevel;
            const double v = amp * y4[n - begin];
            left[n] += static_cast<float>(v * block.gainLeft);
            right[n] += static_cast<float>(v * block.gainRight);
        }
    }
};

void wrapVoicePhases(OxanVoice& voice)
{
    voice.phase1 = wrapPhase(voice.phase1);
    voice.phase2 = wrapPhase(voice.phase2);
    voice.phase3 = wrapPhase(voice.phase3);
}

// The vector form exists only with four-lane instructions.
int32_t groupedEnd(int32_t frames, bool vector)
{
#if defined(__SSE2__)
    // Example: 131 frames give 128 vector samples and 3 scalar ones.
    return vector ? (frames & ~3) : 0;
#else
    (void)vector;
    (void)frames;
    return 0;
#endif
}

template <typename Passes>
void ladderBlock(OxanVoice& voice, float* left, float* right, int32_t frames, const Ramps& ramps, bool vector)
{
    // grouped counts from the block start, so only the phase chunks that reach below it use vector
    // passes.
    const int32_t grouped = groupedEnd(frames, vector);
    for (int32_t phaseBegin = 0; phaseBegin < frames; phaseBegin += kPhaseChunk) {
        const int32_t phaseEnd = std::min(frames, phaseBegin + kPhaseChunk);
        Passes passes(voice, left, right, ramps, grouped);
        for (int32_t begin = phaseBegin; begin < phaseEnd; begin += kLadderChunk) {
            const int32_t end = std::min(phaseEnd, begin + kLadderChunk);
            // Prepare, filter and output run in order per 64-sample chunk; filter reads prepare's
            // arrays and output reads filter's y4.
            passes.prepare(begin, end);
            passes.filter(end - begin);
            passes.output(begin, end);
        }
        // Store before wrapping, since the wrap works on the voice's fields.
        passes.store();
        wrapVoicePhases(voice);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Block set-up and end
// ---------------------------------------------------------------------------
bool OxanVoice::outputPair(float** outputs, float*& left, float*& right)
{
    // Pairs come from the host record's output count: 5 declared outputs give 2 pairs.
    const int32_t declared = synth->getHostRecord()->outputCount;
    const int32_t pairs = declared / 2;
    if (outputs == nullptr || pairs <= 0)
        return false;
    // A pair the record does not declare folds onto one it does.
    const int32_t pair = (output >= 0 && output < pairs) ? output : ((output % pairs) + pairs) % pairs;
    left = outputs[2 * pair];
    right = outputs[2 * pair + 1];
    return left != nullptr && right != nullptr;
}

void OxanVoice::applyGlideStep(int32_t frames)
{
    // The whole block's glide is applied at once. Example: pitch 5.0, rate 0.001, 128 frames gives
    // 5.128; a target of 5.1 is passed, so pitch becomes 5.1 and gliding stops.
    pitch += glideRate * frames;
    if ((glideRate > 0.0 && pitch > glideTarget) || (glideRate < 0.0 && pitch < glideTarget)) {
        pitch = glideTarget;
        gliding = false;
    }
    // Recomputes the increments for the new pitch; beginBlock reads them as the ramp's end.
    refreshPitch();
}

void OxanVoice::beginBlock(int32_t frames, double ramps[3])
{
    // Flag store only, with no ordering against other data.
    synth->channelActivity[channel & (kChannelCount - 1)].store(1, std::memory_order_relaxed);
    hasRendered = true;
    double level = 0.0;
    // Each envelope either fills a per-sample curve and returns true, or reports one constant
    // level for the block.
    filterEnvIsCurve = filterEnvelope->render(&filterEnvCurve, &level, frames, false);
    filterEnvLevel = static_cast<float>(level);
    ampEnvIsCurve = ampEnvelope->render(&ampEnvCurve, &level, frames, false);
    ampEnvLevel = static_cast<float>(level);
    // Each block starts with no modulation; the fast form depends on this to drop the
    // frequency-modulation term.
    modSignal = 0.0;
    ramps[0] = ramps[1] = ramps[2] = 0.0;
    // Every form but the fast one reads a noise value per sample (glide always takes the full path).
    blockReadsNoise = frames > 0 && (gliding || osc3ModAmount != 0.0 || noiseModAmount != 0.0 || noiseLevel != 0.0);
    if (!gliding)
        return;
    // The increments before the glide step are the ramp's start; applyGlideStep overwrites them.
    const double old1 = increment1;
    const double old2 = increment2;
    const double old3 = increment3;
    applyGlideStep(frames);
    if (frames > 0) {
        const double perSample = 1.0 / frames;
        // Example: an increment moving from 10.0 to 10.256 over 128 frames ramps by 0.002 per
        // sample.
        ramps[0] = (increment1 - old1) * perSample;
        ramps[1] = (increment2 - old2) * perSample;
        ramps[2] = (increment3 - old3) * perSample;
    }
    // Restored so the loop starts from the old increments and reaches the new ones by adding the
    // ramps.
    increment1 = old1;
    increment2 = old2;
    increment3 = old3;
}

void OxanVoice::wrapPhases()
{
    phase1 = wrapPhase(phase1);
    phase2 = wrapPhase(phase2);
    phase3 = wrapPhase(phase3);
}

void OxanVoice::endBlock()
{
    // A decaying filter would otherwise carry subnormal numbers into the next blocks.
    svfBand = flushTiny(svfBand);
    svfHigh = flushTiny(svfHigh);
    svfDrive = flushTiny(svfDrive);
    filterOut = flushTiny(filterOut);
    ladderInputPrev = flushTiny(ladderInputPrev);
    for (float& stage : ladderStage)
        stage = flushTiny(stage);
    ladderFeedback = flushTiny(ladderFeedback);
    wrapPhases();
    // Nothing more happens until the amplifier envelope is idle.
    if (ampEnvelope->getStage() != kEnvelopeIdle)
        return;
    state = kVoiceEnded;
    fading = false;
    // The block is rendered in full, but what follows the end is silence: the
    // voice ends where its sound did, and gives back the noise it read there,
    // so that neither the next note's start phases nor the order in which
    // voices are freed depend on where the host's blocks fall.
    const int32_t tail = ampEnvelope->silentTail;
    // Rewinds only if this block read one noise value per sample, so the skip matches what was
    // read.
    if (blockReadsNoise)
        noiseSource->skip(-tail);
    if (owner != nullptr)
        endTime = static_cast<int32_t>(static_cast<uint32_t>(owner->blockClock) +
                                       static_cast<uint32_t>(renderEnd - tail));
}

namespace {

// The block's case: form (glide 0, full 1, fast 2) x 4 + filter curve x 2 + amplifier curve.
int blockCase(const OxanVoice& voice, bool glide)
{
    // oscModAmount is not tested: with the modulation signal held at 0, it has no effect. Example:
    // no glide, fast, filter curve, constant amplifier gives 2 * 4 + 2 + 0 = 10.
    const bool fast = !glide && voice.osc3ModAmount == 0.0 && voice.noiseModAmount == 0.0 && voice.noiseLevel == 0.0;
    return (glide ? 0 : (fast ? 2 : 1)) * 4 + (voice.filterEnvIsCurve ? 2 : 0) + (voice.ampEnvIsCurve ? 1 : 0);
}

// The block's case picks one loop instance.
template <template <Form, bool, bool> class Kernel>
void dispatch(OxanVoice& voice, float* left, float* right, int32_t frames, const Ramps& ramps, bool glide)
{
    switch (blockCase(voice, glide)) {
    case 0: Kernel<Form::kGlide, false, false>::run(voice, left, right, frames, ramps); break;
    case 1: Kernel<Form::kGlide, false, true>::run(voice, left, right, frames, ramps); break;
    case 2: Kernel<Form::kGlide, true, false>::run(voice, left, right, frames, ramps); break;
    case 3: Kernel<Form::kGlide, true, true>::run(voice, left, right, frames, ramps); break;
    case 4: Kernel<Form::kFull, false, false>::run(voice, left, right, frames, ramps); break;
    case 5: Kernel<Form::kFull, false, true>::run(voice, left, right, frames, ramps); break;
    case 6: Kernel<Form::kFull, true, false>::run(voice, left, right, frames, ramps); break;
    case 7: Kernel<Form::kFull, true, true>::run(voice, left, right, frames, ramps); break;
    case 8: Kernel<Form::kFast, false, false>::run(voice, left, right, frames, ramps); break;
    case 9: Kernel<Form::kFast, false, true>::run(voice, left, right, frames, ramps); break;
    case 10: Kernel<Form::kFast, true, false>::run(voice, left, right, frames, ramps); break;
    // Case 11 is the only value left for the default.
    default: Kernel<Form::kFast, true, true>::run(voice, left, right, frames, ramps); break;
    }
}

template <Form kForm, bool kFilterCurve, bool kAmpCurve>
struct SvfKernel
{
    // Adapts renderSvf to the run interface dispatch expects.
    static void run(OxanVoice& voice, float* left, float* right, int32_t frames, const Ramps& ramps)
    {
        renderSvf<kForm, kFilterCurve, kAmpCurve>(voice, left, right, frames, ramps);
    }
};

template <Form kForm, bool kFilterCurve, bool kAmpCurve>
struct LadderScalarKernel
{
    static void run(OxanVoice& voice, float* left, float* right, int32_t frames, const Ramps& ramps)
    {
        ladderBlock<LadderPasses<kForm, kFilterCurve, kAmpCurve>>(voice, left, right, frames, ramps, false);
    }
};

template <Form kForm, bool kFilterCurve, bool kAmpCurve>
struct LadderVectorKernel
{
    static void run(OxanVoice& voice, float* left, float* right, int32_t frames, const Ramps& ramps)
    {
        // Glide blocks follow the scalar steps whole.
        ladderBlock<LadderPasses<kForm, kFilterCurve, kAmpCurve>>(voice, left, right, frames, ramps,
                                                                   kForm != Form::kGlide);
    }
};

}  // namespace

bool OxanVoice::usesVectorLadder(const float* left, const float* right) const
{
    // The vector form needs the switch on and both output buffers 16-byte aligned.
    return vectorLadderEnabled && isAligned16(left) && isAligned16(right);
}

void OxanVoice::render(float**, float** outputs, int32_t frames, int32_t offset)
{
    float* left = nullptr;
    float* right = nullptr;
    // endBlock uses this to place the voice's end time within the manager's block.
    renderEnd = offset + frames;
    const bool canWrite = outputPair(outputs, left, right);
    VoiceLanes& lanes = *voices->voiceLanes;
    // When the lanes accept the voice, this call returns without block set-up or rendering.
    if (canWrite && lanes.defer(*this, left, right, frames, offset))
        return;
    // Whatever renders now adds after the waiting voices, as the voice order asks.
    lanes.flush();
    // A ladder voice with no writable outputs falls to the path below, where the envelopes still
    // advance but nothing is rendered.
    if (useLadder && canWrite) {
        if (usesVectorLadder(left, right))
            renderLadderVector(left, right, frames);
        else
            renderLadderScalar(left, right, frames);
        return;
    }
    // Read before beginBlock, since the glide step there can end the glide; this block still
    // renders with its ramps.
    const bool glide = gliding;
    Ramps ramps;
    beginBlock(frames, ramps.delta);
    if (canWrite && frames > 0)
        dispatch<SvfKernel>(*this, left, right, frames, ramps, glide);
    else
        blockReadsNoise = false;
    endBlock();
}

namespace {

template <template <Form, bool, bool> class Kernel>
void renderLadderBlock(OxanVoice& voice, float* left, float* right, int32_t frames)
{
    // Captured before beginBlock can clear gliding on reaching the target.
    const bool glide = voice.gliding;
    Ramps ramps;
    voice.beginBlock(frames, ramps.delta);
    if (frames > 0)
        dispatch<Kernel>(voice, left, right, frames, ramps, glide);
    voice.endBlock();
}

}  // namespace

// Runs no set-up or end steps; beginBlock must already have produced the ramps and glide flag, and
// endBlock must follow.
void OxanVoice::renderAfterSetUp(float* left, float* right, int32_t frames, const double ramps[3], bool glide,
                                 bool vectorLadder)
{
    if (frames <= 0)
        return;
    Ramps blockRamps;
    for (int32_t i = 0; i < 3; ++i)
        blockRamps.delta[i] = ramps[i];
    // Filter choice: the state-variable filter, else the vector or scalar ladder as the caller
    // chose.
    if (!useLadder)
        dispatch<SvfKernel>(*this, left, right, frames, blockRamps, glide);
    else if (vectorLadder)
        dispatch<LadderVectorKernel>(*this, left, right, frames, blockRamps, glide);
    else
        dispatch<LadderScalarKernel>(*this, left, right, frames, blockRamps, glide);
}

void OxanVoice::renderLadderScalar(float* left, float* right, int32_t frames)
{
    renderLadderBlock<LadderScalarKernel>(*this, left, right, frames);
}

void OxanVoice::renderLadderVector(float* left, float* right, int32_t frames)
{
    renderLadderBlock<LadderVectorKernel>(*this, left, right, frames);
}

}  // namespace Quillmark
