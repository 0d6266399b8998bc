// The lane loops for the x86-64 baseline: two voices per SSE2 register (one
// double-precision value of each). The ladder runs up to four registers side
// by side (eight voices), each its own dependency chain; the state-variable
// loop one (two measured slower). Four voices with each value in two registers
// ran out of registers and measured slower than one voice at a time.
#include "synth/VoiceLaneKernel.h"

namespace Quillmark {

const LaneKernels& sse2LaneKernels()
{
    return LaneLoop<2, 4, 1>::kernels();
}

}  // namespace Quillmark
