// The lane loops for the x86-64 baseline: four voices, each double-precision
// vector in two SSE2 registers.
#include "synth/VoiceLaneKernel.h"

namespace Quillmark {

namespace {
constexpr int kWidth = 4;
}  // namespace

const LaneKernel* sse2LaneKernels()
{
    return LaneLoop<kWidth>::kernels();
}

int32_t sse2LaneWidth()
{
    return kWidth;
}

}  // namespace Quillmark
