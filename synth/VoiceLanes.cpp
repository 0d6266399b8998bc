#include "synth/VoiceLanes.h"

#include <algorithm>
#include <cstring>

#include "synth/OxanVoice.h"
#include "synth/VoiceRenderConstants.h"
#include "synth/dsp/ADSR.h"

namespace Quillmark {

namespace {

bool isAligned16(const float* pointer)
{
    return (reinterpret_cast<uintptr_t>(pointer) & 15u) == 0;
}

// The reader's state after count reads, without reading.
void skipNoise(NoiseReader& reader, int32_t count)
{
    while (count > reader.position) {
        count -= reader.position + 1;
        reader.position = kNoiseLastIndex;
        reader.ascending = !reader.ascending;
    }
    reader.position -= count;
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
    float filterLevel;      // used where the curve is null
    float ampLevel;
    const float* filterCurve;   // filterEnv, or null for a constant
    const float* ampCurve;
    // Buffers of capacity samples: the envelope curves as rendered at the
    // voice's turn (the channel's template buffer holds the next voice's
    // later), and the voice's samples until the flush.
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
    const size_t perJob = 4 * static_cast<size_t>(capacity);
    float* const storage = new float[perJob * static_cast<size_t>(maxJobs)]();
    for (int32_t j = 0; j < maxJobs; ++j) {
        float* const own = storage + perJob * static_cast<size_t>(j);
        jobs[j].filterEnv = own;
        jobs[j].ampEnv = own + capacity;
        jobs[j].outLeft = own + 2 * capacity;
        jobs[j].outRight = own + 3 * capacity;
    }
    scratch = new float[5 * static_cast<size_t>(kMaxLanes) * static_cast<size_t>(capacity)]();
    block->filterEnv = scratch;
    block->ampEnv = scratch + kMaxLanes * capacity;
    block->noise = scratch + 2 * kMaxLanes * capacity;
    block->outLeft = scratch + 3 * kMaxLanes * capacity;
    block->outRight = scratch + 4 * kMaxLanes * capacity;
}

void VoiceLanes::setPath(LanePath newPath)
{
    path = lanePathAvailable(newPath) ? newPath : LanePath::kScalar;
    switch (path) {
    case LanePath::kSse2:
        kernels = sse2LaneKernels();
        width = sse2LaneWidth();
        break;
    case LanePath::kAvx2:
        kernels = avx2LaneKernels();
        width = avx2LaneWidth();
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
    if (fast && !voice.filterEnvIsCurve)
        key |= kLaneFilterConstant;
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
    job.filterCurve = nullptr;
    job.ampCurve = nullptr;
    if (voice.filterEnvIsCurve) {
        std::memcpy(job.filterEnv, voice.filterEnvCurve, sizeof(float) * static_cast<size_t>(frames));
        job.filterCurve = job.filterEnv;
    }
    if (voice.ampEnvIsCurve) {
        std::memcpy(job.ampEnv, voice.ampEnvCurve, sizeof(float) * static_cast<size_t>(frames));
        job.ampCurve = job.ampEnv;
    }
    Group& group = groups[formKey(voice, glide, left, right)];
    if (group.count > 0 && group.frames != frames)
        runGroup(group);
    group.frames = frames;
    group.jobs[group.count++] = jobCount++;
    if (group.count == width)
        runGroup(group);
    return true;
}

void VoiceLanes::runGroup(Group& group)
{
    LaneBlock& b = *block;
    const int32_t frames = group.frames;
    const int32_t count = group.count;
    const int32_t lanes = width;
    const bool ladder = (group.key & kLaneLadder) != 0;
    const bool full = (group.key & kLaneFull) != 0;
    const bool glide = (group.key & kLaneGlide) != 0;
    b.frames = frames;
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
        b.ladderPrev[lane] = v.ladderInputPrev;
        b.ladderY1[lane] = v.ladderStage[0];
        b.ladderY2[lane] = v.ladderStage[1];
        b.ladderY3[lane] = v.ladderStage[2];
        b.ladderY4[lane] = v.ladderStage[3];
        b.ladderFeedback[lane] = v.ladderFeedback;
        float* const filterEnv = scratch + lane;
        float* const ampEnv = scratch + kMaxLanes * capacity + lane;
        float* const noise = scratch + 2 * kMaxLanes * capacity + lane;
        for (int32_t n = 0; n < frames; ++n) {
            filterEnv[n * lanes] = job.filterCurve != nullptr ? job.filterCurve[n] : job.filterLevel;
            ampEnv[n * lanes] = job.ampCurve != nullptr ? job.ampCurve[n] : job.ampLevel;
        }
        if (full) {
            for (int32_t n = 0; n < frames; ++n)
                noise[n * lanes] = real ? v.noiseSource->next() : 0.0f;
        } else if (glide && real) {
            // The one-voice glide reads one noise value per sample.
            skipNoise(*v.noiseSource, frames);
        }
    }
    kernels[group.key](b);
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
        const float* const outLeft = b.outLeft + lane;
        const float* const outRight = b.outRight + lane;
        for (int32_t n = 0; n < frames; ++n) {
            job.outLeft[n] = outLeft[n * lanes];
            job.outRight[n] = outRight[n * lanes];
        }
        v.endBlock();
    }
    group.count = 0;
}

void VoiceLanes::flush()
{
    for (int32_t key = 0; key < kLaneFormCount; ++key) {
        if (groups[key].count > 0)
            runGroup(groups[key]);
    }
    for (int32_t j = 0; j < jobCount; ++j) {
        const Job& job = jobs[j];
        for (int32_t n = 0; n < job.frames; ++n)
            job.left[n] += job.outLeft[n];
        for (int32_t n = 0; n < job.frames; ++n)
            job.right[n] += job.outRight[n];
    }
    jobCount = 0;
}

}  // namespace Quillmark
