// Constants of the voice render, shared by the one-voice renderers and the
// renderer that takes voices side by side in vector lanes.
#pragma once

#include <cstdint>

namespace Quillmark {

constexpr float kSvfCoefficientLimit = 1.2f;   // 1.2000000476837158
constexpr double kSvfCoefficientFactor = 1.4;
constexpr double kLadderPoleScale = 0.7246376811594204;     // 1 / 1.38
constexpr float kLadderPoleScaleSingle = 0.7246376872062683f;
constexpr double kLadderResonanceScale = 4.5;
constexpr double kLadderGainScale = 0.7692307692307692;     // 1 / 1.3
constexpr double kLadderStageCarry = 0.3;
// Phases stay far below 2^31 entries so that the table index conversion is exact.
constexpr double kPhaseWrapLimit = 1073741824.0;  // 2^30
constexpr double kTableLength = 4096.0;
// Loops run in chunks short enough that no phase can pass 2^31 inside one.
constexpr int32_t kPhaseChunk = 16384;

}  // namespace Quillmark
