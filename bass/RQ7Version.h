// RQ-7's version, named once: the effect reports it and the artwork generator
// prints it on the about splash.
#pragma once

#include "common/axoutils/AxoUtilities.h"

#include <cstdint>

constexpr int32_t kRq7VersionMajor = 1;
constexpr int32_t kRq7VersionMinor = 1;
constexpr int32_t kRq7VersionSub = 1;
constexpr int32_t kRq7VersionBuild = 51;
constexpr int32_t kRq7VersionStage = kStageRelease;
