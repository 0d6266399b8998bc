// The lane loops for AVX2 (built with -mavx2 and no fused multiply-add): four
// voices in 256-bit registers (eight measured no faster). Only called where
// the CPU has AVX2.
#include "synth/VoiceLaneKernel.h"

namespace Quillmark {

namespace {
constexpr int kWidth = 4;
}  // namespace

const LaneKernel* avx2LaneKernels()
{
    return LaneLoop<kWidth>::kernels();
}

int32_t avx2LaneWidth()
{
    return kWidth;
}

}  // namespace Quillmark
