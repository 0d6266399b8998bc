// The largest bitmap either toolkit makes or loads: no screen shows more, and
// a few bytes of PNG can claim far more, so a size is checked against these
// before anything is decoded or allocated. An editor's window is held to the
// same bounds, and all the bitmaps one bundle decodes from files together to
// kMaxDecodedPixels.
#pragma once

#include <atomic>
#include <cstdint>

namespace axo {

constexpr int64_t kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = int64_t(64) << 20;
// Two of the largest bitmaps (512 MB of RGBA); Corvina's nineteen bitmaps
// come to under one million pixels, RQ-7's to far less.
constexpr int64_t kMaxDecodedPixels = 2 * kMaxBitmapPixels;

// At least one pixel each way, at most kMaxBitmapSide a side and
// kMaxBitmapPixels in all.
constexpr bool isWithinBitmapBounds(double width, double height)
{
    return width >= 1 && height >= 1 && width <= double(kMaxBitmapSide) && height <= double(kMaxBitmapSide) &&
           width * height <= double(kMaxBitmapPixels);
}

// The pixels a module holds decoded from files. A bundle exports nothing but
// its entry, so each bundle has a count of its own.
inline std::atomic<int64_t>& decodedPixelsInUse()
{
    static std::atomic<int64_t> inUse{0};
    return inUse;
}

// What one bitmap has taken of its module's decoded pixels, given back when
// it lets go of its image. A copy starts with nothing taken.
class DecodedPixelShare
{
public:
    DecodedPixelShare() = default;
    DecodedPixelShare(const DecodedPixelShare&) {}
    DecodedPixelShare& operator=(const DecodedPixelShare&) { return *this; }
    ~DecodedPixelShare() { giveBack(); }

    // Holds `pixels` instead of what was held; false, holding what it held,
    // when the module's total would pass kMaxDecodedPixels.
    bool take(int64_t pixels)
    {
        if (pixels < 0 || pixels > kMaxDecodedPixels)
            return false;
        const int64_t change = pixels - held;
        std::atomic<int64_t>& inUse = decodedPixelsInUse();
        int64_t current = inUse.load(std::memory_order_relaxed);
        do {
            if (change > kMaxDecodedPixels - current)
                return false;
        } while (!inUse.compare_exchange_weak(current, current + change, std::memory_order_relaxed));
        held = pixels;
        return true;
    }
    void giveBack()
    {
        if (held != 0)
            decodedPixelsInUse().fetch_sub(held, std::memory_order_relaxed);
        held = 0;
    }

private:
    int64_t held = 0;
};

} // namespace axo
