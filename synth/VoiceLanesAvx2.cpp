// The lane loops for AVX2 (built with -mavx2 and no fused multiply-add): four
// voices per 256-bit register, the ladder two registers side by side (eight
// voices, as many as a group holds), the state-variable loop one (two measured
// slower). Only called where the CPU has AVX2.
#include "synth/VoiceLaneKernel.h"

namespace Quillmark {

const LaneKernels& avx2LaneKernels()
{
    return LaneLoop<4, 2, 1>::kernels();
}

}  // namespace Quillmark
