// The lane loops for the x86-64 baseline: two voices per SSE2 register (one
// double-precision value of each). The ladder runs two registers side by side,
// each its own dependency chain (four measured the same: their state no longer
// fits the registers); four voices with each value in two registers ran out of
// registers and measured slower than one voice at a time.
#include "synth/VoiceLaneKernel.h"

namespace Quillmark {

const LaneKernels& sse2LaneKernels()
{
    return LaneLoop<2, 2, 1>::kernels();
}

}  // namespace Quillmark
