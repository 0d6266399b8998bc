/*
 * Wraps a zeroed buffer in a CoreGraphics bitmap context flipped to a top-left origin, and turns
 * that buffer, or an offscreen context's pixels, into straight RGBA images from which single
 * pixels are read.
 */
#include "tests/compact-support/Canvas.h"

#include "lattice-compact/CDrawContext.h"

namespace CompactTest {

Canvas::Canvas(int width, int height) : w(width), h(height), buffer(size_t(width) * size_t(height) * 4, 0)
{
    // Eight bits per component, a row stride of width * 4 and premultiplied alpha first give the
    // A, R, G, B byte order the buffer holds.
    cg = CGBitmapContextCreate(buffer.data(), size_t(width), size_t(height), 8, size_t(width) * 4,
                               Lattice::genericRGBColorSpace(), kCGImageAlphaPremultipliedFirst);
    // Moving the origin down by height and then flipping y puts y = 0 on the top row, as in a
    // flipped view; with height 10, y = 0 maps to device row 10, the top edge.
    CGContextTranslateCTM(cg, 0, height);
    CGContextScaleCTM(cg, 1, -1);
}

Canvas::~Canvas() { CGContextRelease(cg); }

LatticeTest::RGBAImage Canvas::snapshot() const
{
    return LatticeTest::imageFromPremultipliedARGB(buffer.data(), w, h, w * 4);
}

std::array<int, 4> Canvas::pixel(int x, int y) const { return pixelOf(snapshot(), x, y); }

LatticeTest::RGBAImage snapshot(const Lattice::COffscreenContext& offscreen)
{
    const uint8_t* pixels = offscreen.getPixels();
    // An offscreen context without pixels yields an empty image rather than a read through null.
    if (!pixels)
        return LatticeTest::RGBAImage();
    return LatticeTest::imageFromPremultipliedARGB(pixels, int(offscreen.getWidth()), int(offscreen.getHeight()),
                                                   int(offscreen.getWidth()) * 4);
}

std::array<int, 4> pixelOf(const LatticeTest::RGBAImage& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace CompactTest
