// The lane loops for the x86-64 baseline: two voices, one SSE2 register per
// double-precision value (four voices, each value in two registers, ran out of
// registers and measured slower than one voice at a time).
#include "synth/VoiceLaneKernel.h"

namespace Quillmark {

namespace {
constexpr int kWidth = 2;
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
