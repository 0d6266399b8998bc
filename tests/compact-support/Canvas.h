// A bitmap context over a test buffer, flipped as AppKit hands a flipped
// view's context to drawRect:, for draw-context tests on a window-like
// context; and reading pixels back as straight RGBA.
#pragma once

#include "tests/support/GoldenImage.h"

#include <CoreGraphics/CoreGraphics.h>

#include <array>
#include <vector>

namespace Lattice {
class COffscreenContext;
}

namespace CompactTest {

class Canvas
{
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CGContextRef context() const { return cg; }
    LatticeTest::RGBAImage snapshot() const;
    // Straight R, G, B, A of one pixel.
    std::array<int, 4> pixel(int x, int y) const;
    int width() const { return w; }
    int height() const { return h; }

private:
    int w;
    int h;
    std::vector<uint8_t> buffer;  // premultiplied A, R, G, B
    CGContextRef cg;
};

LatticeTest::RGBAImage snapshot(const Lattice::COffscreenContext& offscreen);
std::array<int, 4> pixelOf(const LatticeTest::RGBAImage& image, int x, int y);

} // namespace CompactTest
