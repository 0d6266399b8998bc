// Quillmark::VoiceLanes: renders the voices of a block side by side in vector
// lanes. Voices of the same form (filter, fast or full modulation path, glide,
// constant or moving filter envelope, ladder output form) share one loop, each
// lane doing exactly the one-voice renderer's arithmetic, so every voice's
// samples are bit-identical to rendering it alone. Every output takes its
// voices' samples in voice order: a group whose voices come next adds them
// straight from its lanes, the others wait in buffers of their own for the
// flush, so the mixed outputs are bit-identical too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quillmark {

class OxanVoice;

enum class LanePath : int32_t
{
    kScalar = 0,    // one voice at a time (the reference renderers)
    kSse2 = 1,      // two voices in SSE2 registers
    kAvx2 = 2,      // four voices in AVX2 registers
};

bool lanePathAvailable(LanePath path);
// The widest path this CPU runs, checked once.
LanePath fastestLanePath();
const char* lanePathName(LanePath path);

constexpr int32_t kMaxLanes = 8;
// A group runs one to four registers of lanes side by side (a power of two).
constexpr int32_t kMaxLaneChains = 4;

// One group's block as the lane loops read and write it: per-lane values in
// arrays of kMaxLanes, per-sample values interleaved (sample n, lane l at n * lanes + l).
struct LaneBlock
{
    int32_t frames;
    const float* table1[kMaxLanes];
    const float* table2[kMaxLanes];
    const float* table3[kMaxLanes];
    alignas(64) double phase1[kMaxLanes];
    alignas(64) double phase2[kMaxLanes];
    alignas(64) double phase3[kMaxLanes];
    alignas(64) double increment1[kMaxLanes];
    alignas(64) double increment2[kMaxLanes];
    alignas(64) double increment3[kMaxLanes];
    alignas(64) double delta1[kMaxLanes];   // glide ramps
    alignas(64) double delta2[kMaxLanes];
    alignas(64) double delta3[kMaxLanes];
    alignas(64) double level1[kMaxLanes];
    alignas(64) double level2[kMaxLanes];
    alignas(64) double level3[kMaxLanes];
    alignas(64) double fmScale1[kMaxLanes];
    alignas(64) double fmScale2[kMaxLanes];
    alignas(64) double oscModAmount[kMaxLanes];
    alignas(64) double osc3ModOffset[kMaxLanes];
    alignas(64) double osc3ModAmount[kMaxLanes];
    alignas(64) double noiseModAmount[kMaxLanes];
    alignas(64) double noiseLevel[kMaxLanes];
    alignas(64) double modSignal[kMaxLanes];
    alignas(64) double osc3Sample[kMaxLanes];
    alignas(64) double filterModAmount[kMaxLanes];
    alignas(64) double resonance[kMaxLanes];
    alignas(64) double gainLeft[kMaxLanes];
    alignas(64) double gainRight[kMaxLanes];
    alignas(64) double svfBand[kMaxLanes];
    alignas(64) double svfLow[kMaxLanes];
    alignas(64) double svfDrive[kMaxLanes];
    alignas(64) double svfHigh[kMaxLanes];
    alignas(32) float base[kMaxLanes];
    alignas(32) float filterLevel[kMaxLanes];
    alignas(32) float ampLevel[kMaxLanes];
    alignas(32) float ladderPrev[kMaxLanes];
    alignas(32) float ladderY1[kMaxLanes];
    alignas(32) float ladderY2[kMaxLanes];
    alignas(32) float ladderY3[kMaxLanes];
    alignas(32) float ladderY4[kMaxLanes];
    alignas(32) float ladderFeedback[kMaxLanes];
    const float* filterEnv;
    const float* ampEnv;
    const float* noise;
    float* outLeft;
    float* outRight;
};

// Form key bits.
constexpr int32_t kLaneLadder = 1;
constexpr int32_t kLaneFull = 2;
constexpr int32_t kLaneGlide = 4;
constexpr int32_t kLaneFilterConstant = 8;  // filter envelope constant over the block
constexpr int32_t kLaneVectorOutput = 16;   // ladder without glide, aligned outputs
constexpr int32_t kLaneAmpConstant = 32;     // amplifier envelope constant over the block
constexpr int32_t kLaneFormCount = 64;

using LaneKernel = void (*)(LaneBlock& block);
// The loops of one path. kernel[c - 1][key] renders c registers of `lanes`
// voices side by side, their per-sample values interleaved c * lanes wide;
// chains[key] is the most a group of that form takes. Null where the path has
// no such loop or no voice takes the key.
struct LaneKernels
{
    int32_t lanes;
    int32_t chains[kLaneFormCount];
    LaneKernel kernel[kMaxLaneChains][kLaneFormCount];
};
const LaneKernels& sse2LaneKernels();
const LaneKernels& avx2LaneKernels();

class VoiceLanes
{
public:
    explicit VoiceLanes(int32_t maxVoices);
    ~VoiceLanes();
    VoiceLanes(const VoiceLanes&) = delete;
    VoiceLanes& operator=(const VoiceLanes&) = delete;

    // Buffers for blocks of up to frames samples (allocates; never on the audio path).
    void reserve(int32_t frames);
    // An unavailable path falls back to the scalar one.
    void setPath(LanePath path);
    LanePath getPath() const { return path; }

    void beginBlock(int32_t frames);
    // Takes the voice's block when it renders up to the block's end: runs its
    // block set-up now and its samples later. false: it must render now.
    bool defer(OxanVoice& voice, float* left, float* right, int32_t frames, int32_t offset);
    // Renders what waits and adds it into the outputs, in voice order.
    void flush();
    void endBlock();

private:
    struct Job;
    struct Group;

    void runGroup(Group& group);
    // A group of one voice through the one-voice renderer.
    bool renderAlone(Group& group);
    int32_t formKey(const OxanVoice& voice, bool glide, const float* left, const float* right) const;

    LanePath path;
    const LaneKernels* kernels;
    int32_t width;          // voices per register
    int32_t capacity;       // samples per buffer
    int32_t blockFrames;    // 0 outside a block
    int32_t maxJobs;
    int32_t jobCount;
    Job* jobs;
    Group* groups;          // one open group per form key
    float* scratch;         // the interleaved buffers of the group being rendered
    enum LaneBuffer : int32_t
    {
        kFilterLanes,
        kAmpLanes,
        kNoiseLanes,
        kLeftLanes,
        kRightLanes,
        kLaneBufferCount
    };
    // One layout for making the buffers and for finding them.
    float* laneBuffer(LaneBuffer which) const
    {
        return scratch + static_cast<size_t>(which) * kMaxLanes * static_cast<size_t>(capacity);
    }
    LaneBlock* block;
};

}  // namespace Quillmark
