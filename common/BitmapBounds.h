// The largest bitmap either toolkit makes or loads: no screen shows more, and
// a few bytes of PNG can claim far more, so a size is checked against these
// before anything is decoded or allocated.
#pragma once

#include <cstdint>

namespace axo {

constexpr int64_t kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = int64_t(64) << 20;

// At least one pixel each way, at most kMaxBitmapSide a side and
// kMaxBitmapPixels in all.
constexpr bool isWithinBitmapBounds(double width, double height)
{
    return width >= 1 && height >= 1 && width <= double(kMaxBitmapSide) && height <= double(kMaxBitmapSide) &&
           width * height <= double(kMaxBitmapPixels);
}

} // namespace axo
