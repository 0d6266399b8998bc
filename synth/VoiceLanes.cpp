#include "synth/VoiceLanes.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "synth/OxanVoice.h"
#include "synth/VoiceRenderConstants.h"
#include "synth/dsp/ADSR.h"

namespace Quillmark {

namespace {

bool isAligned16(const float* pointer)
{
    return (reinterpret_cast<uintptr_t>(pointer) & 15u) == 0;
}

// Lanes' samples to interleaved ones (sample n of lane l at n * lanes + l),
// in two-by-two or four-by-four transposes; lanes is 1, 2 or a multiple of
// four. four(l, n) answers samples n..n+3 of lane l, one(l, n) sample n.
template <typename Four, typename One>
void interleaveLanes(float* out, int32_t lanes, int32_t frames, Four four, One one)
{
    const int32_t whole = frames & ~3;
    if (lanes == 1) {
        for (int32_t n = 0; n < whole; n += 4)
            _mm_storeu_ps(out + n, four(0, n));
    } else if (lanes == 2) {
        for (int32_t n = 0; n < whole; n += 4) {
            const __m128 a = four(0, n);
            const __m128 b = four(1, n);
            _mm_storeu_ps(out + 2 * n, _mm_unpacklo_ps(a, b));
            _mm_storeu_ps(out + 2 * n + 4, _mm_unpackhi_ps(a, b));
        }
    } else {
        for (int32_t l = 0; l < lanes; l += 4)
            for (int32_t n = 0; n < whole; n += 4) {
                __m128 r0 = four(l, n);
                __m128 r1 = four(l + 1, n);
                __m128 r2 = four(l + 2, n);
                __m128 r3 = four(l + 3, n);
                _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                float* const at = out + n * lanes + l;
                _mm_storeu_ps(at, r0);
                _mm_storeu_ps(at + lanes, r1);
                _mm_storeu_ps(at + 2 * lanes, r2);
                _mm_storeu_ps(at + 3 * lanes, r3);
            }
    }
    for (int32_t n = whole; n < frames; ++n)
        for (int32_t l = 0; l < lanes; ++l)
            out[n * lanes + l] = one(l, n);
}

// Rows of frames floats interleaved.
void interleaveRows(float* out, const float* const* rows, int32_t lanes, int32_t frames)
{
    interleaveLanes(
        out, lanes, frames, [&](int32_t l, int32_t n) { return _mm_loadu_ps(rows[l] + n); },
        [&](int32_t l, int32_t n) { return rows[l][n]; });
}

// The next frames reads of each lane's noise reader straight from its table
// into the lanes' interleaved places, the readers moved on as the reads
// would; lanes from count on repeat the last reader's values without moving
// it. false, with nothing read: a reader would turn inside the block, and its
// values must come in its runs.
bool interleaveNoise(float* out, NoiseReader* const* readers, int32_t lanes, int32_t count, int32_t frames)
{
    const float* from[kMaxLanes];
    bool down[kMaxLanes];
    for (int32_t l = 0; l < lanes; ++l) {
        const NoiseReader& reader = *readers[l < count ? l : count - 1];
        if (reader.position + 1 < frames)
            return false;
        down[l] = !reader.ascending;
        from[l] = reader.ascending ? reader.table + (kNoiseLastIndex - reader.position) : reader.table + reader.position;
    }
    interleaveLanes(
        out, lanes, frames,
        [&](int32_t l, int32_t n) {
            if (!down[l])
                return _mm_loadu_ps(from[l] + n);
            // Walking down: turned round.
            const __m128 four = _mm_loadu_ps(from[l] - n - 3);
            return _mm_shuffle_ps(four, four, _MM_SHUFFLE(0, 1, 2, 3));
        },
        [&](int32_t l, int32_t n) { return down[l] ? from[l][-n] : from[l][n]; });
    for (int32_t l = 0; l < count; ++l)
        readers[l]->skip(frames);
    return true;
}

// Four samples of every lane of an interleaved buffer, one register per lane.
template <int W>
inline void laneRows(const float* in, int32_t n, __m128* rows)
{
    if constexpr (W == 1) {
        rows[0] = _mm_loadu_ps(in + n);
    } else if constexpr (W == 2) {
        const __m128 low = _mm_loadu_ps(in + 2 * n);
        const __m128 high = _mm_loadu_ps(in + 2 * n + 4);
        rows[0] = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        rows[1] = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    } else {
        for (int32_t l = 0; l < W; l += 4) {
            const float* const at = in + n * W + l;
            __m128 r0 = _mm_loadu_ps(at);
            __m128 r1 = _mm_loadu_ps(at + W);
            __m128 r2 = _mm_loadu_ps(at + 2 * W);
            __m128 r3 = _mm_loadu_ps(at + 3 * W);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            rows[l] = r0;
            rows[l + 1] = r1;
            rows[l + 2] = r2;
            rows[l + 3] = r3;
        }
    }
}

template <int W>
void deinterleaveLanes(float* const* rows, const float* in, int32_t count, int32_t frames)
{
    const int32_t whole = frames & ~3;
    for (int32_t n = 0; n < whole; n += 4) {
        __m128 lanes[W];
        laneRows<W>(in, n, lanes);
        for (int32_t l = 0; l < count; ++l)
            _mm_storeu_ps(rows[l] + n, lanes[l]);
    }
    for (int32_t n = whole; n < frames; ++n)
        for (int32_t l = 0; l < count; ++l)
            rows[l][n] = in[n * W + l];
}

// Lanes 0..count-1 of an interleaved buffer into rows of their own.
void deinterleaveRows(float* const* rows, const float* in, int32_t lanes, int32_t count, int32_t frames)
{
    switch (lanes) {
    case 1: return deinterleaveLanes<1>(rows, in, count, frames);
    case 2: return deinterleaveLanes<2>(rows, in, count, frames);
    case 4: return deinterleaveLanes<4>(rows, in, count, frames);
    default: return deinterleaveLanes<8>(rows, in, count, frames);
    }
}

// Lanes 0..count-1 of an interleaved buffer added into their targets, each
// sample's additions in lane order. Lanes begin..end-1 of a span share one
// target, which is read and written once for them.
struct MixSpan
{
    float* target;
    int32_t begin;
    int32_t end;
};

template <int W>
void mixLanes(const MixSpan* spans, int32_t spanCount, const float* in, int32_t frames)
{
    const int32_t whole = frames & ~3;
    if (spanCount == 1 && spans[0].begin == 0 && spans[0].end == W) {
        // Every lane into one output: the usual case, with the lanes in registers.
        float* const target = spans[0].target;
        for (int32_t n = 0; n < whole; n += 4) {
            __m128 lanes[W];
            laneRows<W>(in, n, lanes);
            __m128 sum = _mm_loadu_ps(target + n);
            for (int32_t l = 0; l < W; ++l)
                sum = _mm_add_ps(sum, lanes[l]);
            _mm_storeu_ps(target + n, sum);
        }
        for (int32_t n = whole; n < frames; ++n)
            for (int32_t l = 0; l < W; ++l)
                target[n] += in[n * W + l];
        return;
    }
    for (int32_t n = 0; n < whole; n += 4) {
        __m128 lanes[W];
        laneRows<W>(in, n, lanes);
        for (int32_t s = 0; s < spanCount; ++s) {
            float* const target = spans[s].target + n;
            __m128 sum = _mm_loadu_ps(target);
            for (int32_t l = spans[s].begin; l < spans[s].end; ++l)
                sum = _mm_add_ps(sum, lanes[l]);
            _mm_storeu_ps(target, sum);
        }
    }
    for (int32_t n = whole; n < frames; ++n)
        for (int32_t s = 0; s < spanCount; ++s)
            for (int32_t l = spans[s].begin; l < spans[s].end; ++l)
                spans[s].target[n] += in[n * W + l];
}

void mixLanes(const MixSpan* spans, int32_t spanCount, const float* in, int32_t lanes, int32_t frames)
{
    switch (lanes) {
    case 1: return mixLanes<1>(spans, spanCount, in, frames);
    case 2: return mixLanes<2>(spans, spanCount, in, frames);
    case 4: return mixLanes<4>(spans, spanCount, in, frames);
    default: return mixLanes<8>(spans, spanCount, in, frames);
    }
}

// target[n] += rows[0][n], then rows[1][n], ...: one pass over the target for
// all of them, each sample's additions in row order.
void mixRows(float* target, const float* const* rows, int32_t count, int32_t frames)
{
    int32_t n = 0;
    for (; n + 16 <= frames; n += 16) {
        __m128 s0 = _mm_loadu_ps(target + n);
        __m128 s1 = _mm_loadu_ps(target + n + 4);
        __m128 s2 = _mm_loadu_ps(target + n + 8);
        __m128 s3 = _mm_loadu_ps(target + n + 12);
        for (int32_t r = 0; r < count; ++r) {
            const float* const row = rows[r] + n;
            s0 = _mm_add_ps(s0, _mm_loadu_ps(row));
            s1 = _mm_add_ps(s1, _mm_loadu_ps(row + 4));
            s2 = _mm_add_ps(s2, _mm_loadu_ps(row + 8));
            s3 = _mm_add_ps(s3, _mm_loadu_ps(row + 12));
        }
        _mm_storeu_ps(target + n, s0);
        _mm_storeu_ps(target + n + 4, s1);
        _mm_storeu_ps(target + n + 8, s2);
        _mm_storeu_ps(target + n + 12, s3);
    }
    for (; n + 4 <= frames; n += 4) {
        __m128 sum = _mm_loadu_ps(target + n);
        for (int32_t r = 0; r < count; ++r)
            sum = _mm_add_ps(sum, _mm_loadu_ps(rows[r] + n));
        _mm_storeu_ps(target + n, sum);
    }
    for (; n < frames; ++n)
        for (int32_t r = 0; r < count; ++r)
            target[n] += rows[r][n];
}

}  // namespace

bool lanePathAvailable(LanePath path)
{
    switch (path) {
    case LanePath::kScalar:
    case LanePath::kSse2:
        return true;
    case LanePath::kAvx2:
        return __builtin_cpu_supports("avx2");
    }
    return false;
}

LanePath fastestLanePath()
{
    static const LanePath fastest = lanePathAvailable(LanePath::kAvx2) ? LanePath::kAvx2 : LanePath::kSse2;
    return fastest;
}

const char* lanePathName(LanePath path)
{
    switch (path) {
    case LanePath::kScalar: return "scalar";
    case LanePath::kSse2: return "sse2";
    case LanePath::kAvx2: return "avx2";
    }
    return "?";
}

struct VoiceLanes::Job
{
    OxanVoice* voice;
    float* left;
    float* right;
    int32_t frames;
    double ramps[3];
    float filterLevel;
    float ampLevel;
    // Buffers of capacity samples: the envelope curves as rendered at the
    // voice's turn (the channel's template buffer holds the next voice's
    // later); its samples until the flush when they cannot be added at once
    // (the left one holds its noise until the lanes have it).
    float* filterEnv;
    float* ampEnv;
    float* outLeft;
    float* outRight;
    // Added into its outputs (jobs are added in order: every job before it is too).
    bool mixed;
};

struct VoiceLanes::Group
{
    int32_t key;
    int32_t frames;
    int32_t count;
    int32_t jobs[kMaxLanes];
};

VoiceLanes::VoiceLanes(int32_t maxVoices)
    : path(LanePath::kScalar),
      kernels(nullptr),
      width(1),
      capacity(0),
      blockFrames(0),
      maxJobs(std::max(maxVoices, 1)),
      jobCount(0),
      jobs(new Job[static_cast<size_t>(maxJobs)]()),
      groups(new Group[kLaneFormCount]()),
      scratch(nullptr),
      block(new LaneBlock())
{
    for (int32_t key = 0; key < kLaneFormCount; ++key)
        groups[key].key = key;
    setPath(fastestLanePath());
}

VoiceLanes::~VoiceLanes()
{
    delete block;
    delete[] scratch;
    if (capacity > 0)
        delete[] jobs[0].filterEnv;
    delete[] groups;
    delete[] jobs;
}

void VoiceLanes::reserve(int32_t frames)
{
    // The one-voice renderers wrap phases every kPhaseChunk samples; a group renders one chunk at most.
    const int32_t wanted = std::min(frames, kPhaseChunk);
    if (wanted <= capacity)
        return;
    if (capacity > 0)
        delete[] jobs[0].filterEnv;
    delete[] scratch;
    constexpr size_t kJobBuffers = 4;
    // Every buffer starts on a 64-byte boundary of the storage, as the
    // one-voice vector ladder needs of the buffers it reads and writes; the
    // buffers are laid out, and later found, by the one rounded length.
    constexpr int32_t kBufferAlignment = 16;
    capacity = (wanted + kBufferAlignment - 1) / kBufferAlignment * kBufferAlignment;
    const size_t size = static_cast<size_t>(capacity);
    float* const storage = new float[kJobBuffers * size * static_cast<size_t>(maxJobs)]();
    for (int32_t j = 0; j < maxJobs; ++j) {
        float* const own = storage + kJobBuffers * size * static_cast<size_t>(j);
        jobs[j].filterEnv = own;
        jobs[j].ampEnv = own + size;
        jobs[j].outLeft = own + 2 * size;
        jobs[j].outRight = own + 3 * size;
    }
    // The interleaved buffers of the group being rendered.
    scratch = new float[kLaneBufferCount * static_cast<size_t>(kMaxLanes) * size]();
    block->filterEnv = laneBuffer(kFilterLanes);
    block->ampEnv = laneBuffer(kAmpLanes);
    block->noise = laneBuffer(kNoiseLanes);
    block->outLeft = laneBuffer(kLeftLanes);
    block->outRight = laneBuffer(kRightLanes);
}

void VoiceLanes::setPath(LanePath newPath)
{
    path = lanePathAvailable(newPath) ? newPath : LanePath::kScalar;
    switch (path) {
    case LanePath::kSse2:
        kernels = &sse2LaneKernels();
        width = kernels->lanes;
        break;
    case LanePath::kAvx2:
        kernels = &avx2LaneKernels();
        width = kernels->lanes;
        break;
    case LanePath::kScalar:
        kernels = nullptr;
        width = 1;
        break;
    }
}

void VoiceLanes::beginBlock(int32_t frames)
{
    blockFrames = frames;
}

void VoiceLanes::endBlock()
{
    flush();
    blockFrames = 0;
}

int32_t VoiceLanes::formKey(const OxanVoice& voice, bool glide, const float* left, const float* right) const
{
    // The one-voice renderers' case, read after the block set-up as they read it.
    const bool fast = voice.osc3ModAmount == 0.0 && voice.noiseModAmount == 0.0 && voice.noiseLevel == 0.0;
    int32_t key = (voice.useLadder ? kLaneLadder : 0) | (fast ? 0 : kLaneFull) | (glide ? kLaneGlide : 0);
    if (!voice.filterEnvIsCurve)
        key |= kLaneFilterConstant;
    if (!voice.ampEnvIsCurve)
        key |= kLaneAmpConstant;
    if (voice.useLadder && !glide && vectorLadderEnabled && isAligned16(left) && isAligned16(right))
        key |= kLaneVectorOutput;
    return key;
}

bool VoiceLanes::defer(OxanVoice& voice, float* left, float* right, int32_t frames, int32_t offset)
{
    // Only a voice's last render of the block may wait: nothing else happens to it before the flush.
    if (kernels == nullptr || frames <= 0 || frames > capacity || offset + frames != blockFrames ||
        jobCount == maxJobs)
        return false;
    Job& job = jobs[jobCount];
    const bool glide = voice.gliding;
    voice.beginBlock(frames, job.ramps);
    job.voice = &voice;
    job.left = left;
    job.right = right;
    job.frames = frames;
    job.filterLevel = voice.filterEnvLevel;
    job.ampLevel = voice.ampEnvLevel;
    job.mixed = false;
    const int32_t key = formKey(voice, glide, left, right);
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);
    // A filter or amplifier envelope that holds still is read as its level (the form key says so).
    if (voice.filterEnvIsCurve)
        std::memcpy(job.filterEnv, voice.filterEnvCurve, bytes);
    if (voice.ampEnvIsCurve)
        std::memcpy(job.ampEnv, voice.ampEnvCurve, bytes);
    Group& group = groups[key];
    if (group.count > 0 && group.frames != frames)
        runGroup(group);
    group.frames = frames;
    group.jobs[group.count++] = jobCount++;
    if (group.count == width * kernels->chains[key])
        runGroup(group);
    return true;
}

bool VoiceLanes::renderAlone(Group& group)
{
    const int32_t index = group.jobs[0];
    Job& job = jobs[index];
    OxanVoice& v = *job.voice;
    // A voice whose turn has come adds straight into its outputs, as the one-voice renderers do.
    const bool inTurn = index == 0 || jobs[index - 1].mixed;
    float* const left = inTurn ? job.left : job.outLeft;
    float* const right = inTurn ? job.right : job.outRight;
    const bool vectorLadder = (group.key & kLaneVectorOutput) != 0;
    if (vectorLadder && !(isAligned16(left) && isAligned16(right) && isAligned16(job.filterEnv) &&
                          isAligned16(job.ampEnv)))
        return false;
    // The channel's template buffers may hold a later voice's envelopes by now: the copies taken at its turn.
    if (v.filterEnvIsCurve)
        v.filterEnvCurve = job.filterEnv;
    if (v.ampEnvIsCurve)
        v.ampEnvCurve = job.ampEnv;
    if (!inTurn) {
        std::fill(left, left + group.frames, 0.0f);
        std::fill(right, right + group.frames, 0.0f);
    }
    v.renderAfterSetUp(left, right, group.frames, job.ramps, (group.key & kLaneGlide) != 0, vectorLadder);
    v.endBlock();
    job.mixed = inTurn;
    group.count = 0;
    return true;
}

namespace {

// Whether lanes 0..count-1 of a group may add into their outputs straight
// from the lanes, left outputs before right ones: no lane's left output is
// another's right one (a host may hand one buffer for several outputs).
template <typename JobAt>
bool mixesApart(int32_t count, JobAt jobAt)
{
    for (int32_t l = 0; l < count; ++l)
        for (int32_t m = 0; m < count; ++m)
            if (jobAt(l).left == jobAt(m).right)
                return false;
    return true;
}

// Spans of consecutive lanes with one output, for the left (or right) outputs.
template <typename JobAt>
int32_t mixSpans(MixSpan* spans, int32_t count, bool leftSide, JobAt jobAt)
{
    int32_t spanCount = 0;
    for (int32_t l = 0; l < count; ++l) {
        float* const target = leftSide ? jobAt(l).left : jobAt(l).right;
        if (spanCount > 0 && spans[spanCount - 1].target == target) {
            spans[spanCount - 1].end = l + 1;
            continue;
        }
        spans[spanCount++] = MixSpan{target, l, l + 1};
    }
    return spanCount;
}

}  // namespace

void VoiceLanes::runGroup(Group& group)
{
    // A lone voice would pay for a whole group of lanes whose other samples are thrown away.
    if (group.count == 1 && renderAlone(group))
        return;
    LaneBlock& b = *block;
    const int32_t frames = group.frames;
    const int32_t count = group.count;
    // As few registers of lanes as hold the group's voices.
    int32_t chains = 1;
    while (chains * width < count)
        chains *= 2;
    const int32_t lanes = chains * width;
    const bool ladder = (group.key & kLaneLadder) != 0;
    const bool full = (group.key & kLaneFull) != 0;
    const bool glide = (group.key & kLaneGlide) != 0;
    b.frames = frames;
    const float* filterRows[kMaxLanes];
    const float* ampRows[kMaxLanes];
    NoiseReader* noiseReaders[kMaxLanes];
    const float* noiseRows[kMaxLanes];
    // Lanes without a voice repeat the last voice's values; nothing of them is kept.
    for (int32_t lane = 0; lane < lanes; ++lane) {
        const bool real = lane < count;
        Job& job = jobs[group.jobs[real ? lane : count - 1]];
        OxanVoice& v = *job.voice;
        b.table1[lane] = v.oscTable1;
        b.table2[lane] = v.oscTable2;
        b.table3[lane] = v.oscTable3;
        b.phase1[lane] = v.phase1;
        b.phase2[lane] = v.phase2;
        b.phase3[lane] = v.phase3;
        b.increment1[lane] = v.increment1;
        b.increment2[lane] = v.increment2;
        b.increment3[lane] = v.increment3;
        b.delta1[lane] = job.ramps[0];
        b.delta2[lane] = job.ramps[1];
        b.delta3[lane] = job.ramps[2];
        b.level1[lane] = v.oscLevel1;
        b.level2[lane] = v.oscLevel2;
        b.level3[lane] = v.oscLevel3;
        b.fmScale1[lane] = v.fmScale1;
        b.fmScale2[lane] = v.fmScale2;
        b.oscModAmount[lane] = v.oscModAmount;
        b.osc3ModOffset[lane] = v.osc3ModOffset;
        b.osc3ModAmount[lane] = v.osc3ModAmount;
        b.noiseModAmount[lane] = v.noiseModAmount;
        b.noiseLevel[lane] = v.noiseLevel;
        b.modSignal[lane] = v.modSignal;
        b.osc3Sample[lane] = v.osc3Sample;
        b.filterModAmount[lane] = v.filterModAmount;
        b.resonance[lane] = v.resonance;
        b.gainLeft[lane] = v.outGainLeft;
        b.gainRight[lane] = v.outGainRight;
        b.svfBand[lane] = v.svfBand;
        b.svfLow[lane] = v.filterOut;
        b.svfDrive[lane] = v.svfDrive;
        b.svfHigh[lane] = v.svfHigh;
        b.base[lane] = static_cast<float>(v.filterBase);
        b.filterLevel[lane] = job.filterLevel;
        b.ampLevel[lane] = job.ampLevel;
        b.ladderPrev[lane] = v.ladderInputPrev;
        b.ladderY1[lane] = v.ladderStage[0];
        b.ladderY2[lane] = v.ladderStage[1];
        b.ladderY3[lane] = v.ladderStage[2];
        b.ladderY4[lane] = v.ladderStage[3];
        b.ladderFeedback[lane] = v.ladderFeedback;
        filterRows[lane] = job.filterEnv;
        ampRows[lane] = job.ampEnv;
        noiseReaders[lane] = v.noiseSource;
        // The job's left buffer holds its noise until the lanes have it: its samples come after the loop.
        noiseRows[lane] = job.outLeft;
        // The one-voice glide reads one noise value per sample.
        if (real && glide && !full)
            v.noiseSource->skip(frames);
    }
    if ((group.key & kLaneFilterConstant) == 0)
        interleaveRows(laneBuffer(kFilterLanes), filterRows, lanes, frames);
    if ((group.key & kLaneAmpConstant) == 0)
        interleaveRows(laneBuffer(kAmpLanes), ampRows, lanes, frames);
    float* const noise = laneBuffer(kNoiseLanes);
    if (full && !interleaveNoise(noise, noiseReaders, lanes, count, frames)) {
        // A reader turns in this block: its runs, then interleaved four by four.
        for (int32_t lane = 0; lane < count; ++lane)
            noiseReaders[lane]->read(jobs[group.jobs[lane]].outLeft, frames, 1);
        interleaveRows(noise, noiseRows, lanes, frames);
    }
    kernels->kernel[chains - 1][group.key](b);
    for (int32_t lane = 0; lane < count; ++lane) {
        Job& job = jobs[group.jobs[lane]];
        OxanVoice& v = *job.voice;
        v.phase1 = b.phase1[lane];
        v.phase2 = b.phase2[lane];
        v.phase3 = b.phase3[lane];
        v.increment1 = b.increment1[lane];
        v.increment2 = b.increment2[lane];
        v.increment3 = b.increment3[lane];
        v.modSignal = b.modSignal[lane];
        v.osc3Sample = b.osc3Sample[lane];
        if (ladder) {
            v.ladderInputPrev = b.ladderPrev[lane];
            v.ladderStage[0] = b.ladderY1[lane];
            v.ladderStage[1] = b.ladderY2[lane];
            v.ladderStage[2] = b.ladderY3[lane];
            v.ladderStage[3] = b.ladderY4[lane];
            v.ladderFeedback = b.ladderFeedback[lane];
            v.filterOut = b.ladderY4[lane];
        } else {
            v.svfBand = b.svfBand[lane];
            v.filterOut = b.svfLow[lane];
            v.svfDrive = b.svfDrive[lane];
            v.svfHigh = b.svfHigh[lane];
        }
        v.endBlock();
    }
    // Voices whose turn has come (the next ones in voice order, every earlier
    // one added) add into their outputs straight from the lanes; others wait
    // in buffers of their own for the flush.
    const int32_t first = group.jobs[0];
    bool inTurn = first == 0 || jobs[first - 1].mixed;
    for (int32_t lane = 1; inTurn && lane < count; ++lane)
        inTurn = group.jobs[lane] == first + lane;
    const auto jobAt = [&](int32_t lane) -> const Job& { return jobs[first + lane]; };
    if (inTurn && mixesApart(count, jobAt)) {
        MixSpan spans[kMaxLanes];
        mixLanes(spans, mixSpans(spans, count, true, jobAt), b.outLeft, lanes, frames);
        mixLanes(spans, mixSpans(spans, count, false, jobAt), b.outRight, lanes, frames);
        for (int32_t lane = 0; lane < count; ++lane)
            jobs[first + lane].mixed = true;
    } else {
        float* leftRows[kMaxLanes];
        float* rightRows[kMaxLanes];
        for (int32_t lane = 0; lane < count; ++lane) {
            leftRows[lane] = jobs[group.jobs[lane]].outLeft;
            rightRows[lane] = jobs[group.jobs[lane]].outRight;
        }
        deinterleaveRows(leftRows, b.outLeft, lanes, count, frames);
        deinterleaveRows(rightRows, b.outRight, lanes, count, frames);
    }
    group.count = 0;
}

void VoiceLanes::flush()
{
    // Every voice that renders before the block's end flushes: most find nothing waiting.
    if (jobCount == 0)
        return;
    for (int32_t key = 0; key < kLaneFormCount; ++key) {
        if (groups[key].count > 0)
            runGroup(groups[key]);
    }
    int32_t first = 0;
    while (first < jobCount && jobs[first].mixed)
        ++first;
    // Left outputs apart from right ones: each output then takes its waiting
    // voices in one pass, in voice order, batched while they start at the same sample.
    bool apart = true;
    {
        // The outputs' ends name them; a host has a few.
        constexpr int32_t kOutputs = 16;
        const float* lefts[kOutputs];
        const float* rights[kOutputs];
        int32_t leftCount = 0;
        int32_t rightCount = 0;
        const auto note = [](const float** ends, int32_t& count, const float* end) {
            for (int32_t i = 0; i < count; ++i)
                if (ends[i] == end)
                    return true;
            if (count == kOutputs)
                return false;
            ends[count++] = end;
            return true;
        };
        for (int32_t j = first; apart && j < jobCount; ++j)
            apart = note(lefts, leftCount, jobs[j].left + jobs[j].frames) &&
                    note(rights, rightCount, jobs[j].right + jobs[j].frames);
        for (int32_t i = 0; apart && i < leftCount; ++i)
            for (int32_t k = 0; apart && k < rightCount; ++k)
                apart = lefts[i] != rights[k];
    }
    if (!apart) {
        for (int32_t j = first; j < jobCount; ++j) {
            const Job& job = jobs[j];
            const float* const leftRow = job.outLeft;
            const float* const rightRow = job.outRight;
            mixRows(job.left, &leftRow, 1, job.frames);
            mixRows(job.right, &rightRow, 1, job.frames);
        }
        jobCount = 0;
        return;
    }
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t j = first; j < jobCount; ++j) {
            if (jobs[j].mixed)
                continue;
            // Every waiting voice on this output, in voice order.
            float* const end = (side == 0 ? jobs[j].left : jobs[j].right) + jobs[j].frames;
            constexpr int32_t kBatch = 32;
            const float* rows[kBatch];
            int32_t batch = 0;
            float* start = nullptr;
            int32_t frames = 0;
            for (int32_t k = j; k < jobCount; ++k) {
                Job& job = jobs[k];
                float* const target = side == 0 ? job.left : job.right;
                if (job.mixed || target + job.frames != end)
                    continue;
                if (batch == kBatch || (batch > 0 && target != start)) {
                    mixRows(start, rows, batch, frames);
                    batch = 0;
                }
                start = target;
                frames = job.frames;
                rows[batch++] = side == 0 ? job.outLeft : job.outRight;
                job.mixed = true;
            }
            mixRows(start, rows, batch, frames);
        }
        // The right outputs' pass finds the jobs again.
        if (side == 0)
            for (int32_t j = first; j < jobCount; ++j)
                jobs[j].mixed = false;
    }
    jobCount = 0;
}

}  // namespace Quillmark
