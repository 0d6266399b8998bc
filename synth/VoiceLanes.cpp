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

void fill(float* target, float value, int32_t frames)
{
    const __m128 lanes = _mm_set1_ps(value);
    int32_t n = 0;
    for (; n + 4 <= frames; n += 4)
        _mm_storeu_ps(target + n, lanes);
    for (; n < frames; ++n)
        target[n] = value;
}

// Two rows of frames floats to interleaved samples (sample n of row l at 2n + l) and back.
void interleavePair(float* out, const float* const* rows, int32_t frames)
{
    const int32_t whole = frames & ~3;
    for (int32_t n = 0; n < whole; n += 4) {
        const __m128 a = _mm_loadu_ps(rows[0] + n);
        const __m128 b = _mm_loadu_ps(rows[1] + n);
        _mm_storeu_ps(out + 2 * n, _mm_unpacklo_ps(a, b));
        _mm_storeu_ps(out + 2 * n + 4, _mm_unpackhi_ps(a, b));
    }
    for (int32_t n = whole; n < frames; ++n) {
        out[2 * n] = rows[0][n];
        out[2 * n + 1] = rows[1][n];
    }
}

void deinterleavePair(float* const* rows, const float* in, int32_t frames)
{
    const int32_t whole = frames & ~3;
    for (int32_t n = 0; n < whole; n += 4) {
        const __m128 low = _mm_loadu_ps(in + 2 * n);
        const __m128 high = _mm_loadu_ps(in + 2 * n + 4);
        _mm_storeu_ps(rows[0] + n, _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(rows[1] + n, _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (int32_t n = whole; n < frames; ++n) {
        rows[0][n] = in[2 * n];
        rows[1][n] = in[2 * n + 1];
    }
}

// Rows of frames floats, four at a time, to interleaved samples (sample n of
// row l at n * lanes + l) and back, in four-by-four transposes. lanes is two or a multiple of four.
void interleaveRows(float* out, const float* const* rows, int32_t lanes, int32_t frames)
{
    if (lanes == 2)
        return interleavePair(out, rows, frames);
    const int32_t whole = frames & ~3;
    for (int32_t l = 0; l < lanes; l += 4) {
        const float* const* const four = rows + l;
        for (int32_t n = 0; n < whole; n += 4) {
            __m128 r0 = _mm_loadu_ps(four[0] + n);
            __m128 r1 = _mm_loadu_ps(four[1] + n);
            __m128 r2 = _mm_loadu_ps(four[2] + n);
            __m128 r3 = _mm_loadu_ps(four[3] + n);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            float* const at = out + n * lanes + l;
            _mm_storeu_ps(at, r0);
            _mm_storeu_ps(at + lanes, r1);
            _mm_storeu_ps(at + 2 * lanes, r2);
            _mm_storeu_ps(at + 3 * lanes, r3);
        }
        for (int32_t n = whole; n < frames; ++n)
            for (int32_t k = 0; k < 4; ++k)
                out[n * lanes + l + k] = four[k][n];
    }
}

void deinterleaveRows(float* const* rows, const float* in, int32_t lanes, int32_t frames)
{
    if (lanes == 2)
        return deinterleavePair(rows, in, frames);
    const int32_t whole = frames & ~3;
    for (int32_t l = 0; l < lanes; l += 4) {
        float* const* const four = rows + l;
        for (int32_t n = 0; n < whole; n += 4) {
            const float* const at = in + n * lanes + l;
            __m128 r0 = _mm_loadu_ps(at);
            __m128 r1 = _mm_loadu_ps(at + lanes);
            __m128 r2 = _mm_loadu_ps(at + 2 * lanes);
            __m128 r3 = _mm_loadu_ps(at + 3 * lanes);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(four[0] + n, r0);
            _mm_storeu_ps(four[1] + n, r1);
            _mm_storeu_ps(four[2] + n, r2);
            _mm_storeu_ps(four[3] + n, r3);
        }
        for (int32_t n = whole; n < frames; ++n)
            for (int32_t k = 0; k < 4; ++k)
                four[k][n] = in[n * lanes + l + k];
    }
}

// target[n] += source[n]: one addition per sample, as the one-voice renderers make it.
void addInto(float* target, const float* source, int32_t frames)
{
    int32_t n = 0;
    for (; n + 4 <= frames; n += 4)
        _mm_storeu_ps(target + n, _mm_add_ps(_mm_loadu_ps(target + n), _mm_loadu_ps(source + n)));
    for (; n < frames; ++n)
        target[n] += source[n];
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
    // Buffers of capacity samples: the envelopes as rendered at the voice's
    // turn (the channel's template buffer holds the next voice's later), a
    // constant written out; its samples until the flush.
    float* filterEnv;
    float* ampEnv;
    float* outLeft;
    float* outRight;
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
      discard(nullptr),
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
    capacity = wanted;
    constexpr size_t kJobBuffers = 4;
    // Every buffer starts on a 64-byte boundary of the storage, as the
    // one-voice vector ladder needs of the buffers it reads and writes.
    constexpr size_t kBufferAlignment = 16;
    const size_t size = (static_cast<size_t>(capacity) + kBufferAlignment - 1) / kBufferAlignment * kBufferAlignment;
    float* const storage = new float[kJobBuffers * size * static_cast<size_t>(maxJobs)]();
    for (int32_t j = 0; j < maxJobs; ++j) {
        float* const own = storage + kJobBuffers * size * static_cast<size_t>(j);
        jobs[j].filterEnv = own;
        jobs[j].ampEnv = own + size;
        jobs[j].outLeft = own + 2 * size;
        jobs[j].outRight = own + 3 * size;
    }
    // Five interleaved buffers of the group being rendered, and one for the samples of empty lanes.
    scratch = new float[(5 * static_cast<size_t>(kMaxLanes) + 1) * size]();
    block->filterEnv = scratch;
    block->ampEnv = scratch + kMaxLanes * size;
    block->noise = scratch + 2 * kMaxLanes * size;
    block->outLeft = scratch + 3 * kMaxLanes * size;
    block->outRight = scratch + 4 * kMaxLanes * size;
    discard = scratch + 5 * kMaxLanes * size;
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
    const int32_t key = formKey(voice, glide, left, right);
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);
    if ((key & kLaneFilterConstant) == 0) {
        if (voice.filterEnvIsCurve)
            std::memcpy(job.filterEnv, voice.filterEnvCurve, bytes);
        else
            fill(job.filterEnv, voice.filterEnvLevel, frames);
    }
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
    Job& job = jobs[group.jobs[0]];
    OxanVoice& v = *job.voice;
    const bool vectorLadder = (group.key & kLaneVectorOutput) != 0;
    if (vectorLadder && !(isAligned16(job.outLeft) && isAligned16(job.outRight) && isAligned16(job.filterEnv) &&
                          isAligned16(job.ampEnv)))
        return false;
    // The channel's template buffers may hold a later voice's envelopes by now: the copies taken at its turn.
    if (v.filterEnvIsCurve)
        v.filterEnvCurve = job.filterEnv;
    if (v.ampEnvIsCurve)
        v.ampEnvCurve = job.ampEnv;
    std::fill(job.outLeft, job.outLeft + group.frames, 0.0f);
    std::fill(job.outRight, job.outRight + group.frames, 0.0f);
    v.renderAfterSetUp(job.outLeft, job.outRight, group.frames, job.ramps, (group.key & kLaneGlide) != 0,
                       vectorLadder);
    v.endBlock();
    group.count = 0;
    return true;
}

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
    float* leftRows[kMaxLanes];
    float* rightRows[kMaxLanes];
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
        leftRows[lane] = real ? job.outLeft : discard;
        rightRows[lane] = real ? job.outRight : discard;
        if (!real)
            continue;
        if (full) {
            // Straight into the lane's interleaved places; lanes without a voice read what is there.
            v.noiseSource->read(scratch + 2 * kMaxLanes * capacity + lane, frames, lanes);
        } else if (glide) {
            // The one-voice glide reads one noise value per sample.
            v.noiseSource->skip(frames);
        }
    }
    if ((group.key & kLaneFilterConstant) == 0)
        interleaveRows(scratch, filterRows, lanes, frames);
    if ((group.key & kLaneAmpConstant) == 0)
        interleaveRows(scratch + kMaxLanes * capacity, ampRows, lanes, frames);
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
    deinterleaveRows(leftRows, b.outLeft, lanes, frames);
    deinterleaveRows(rightRows, b.outRight, lanes, frames);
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
    for (int32_t j = 0; j < jobCount; ++j) {
        const Job& job = jobs[j];
        addInto(job.left, job.outLeft, job.frames);
        addInto(job.right, job.outRight, job.frames);
    }
    jobCount = 0;
}

}  // namespace Quillmark
