/*
 * Fills a new pixel-buffer CBitmap with bytes in A, R, G, B order (alpha 255, then x, y and the
 * sub-image's k) and reads a straight RGBA snapshot back, taking red and green as the source point
 * and blue as k. Only opaque pixels whose k lies in 1 to 254 count as coded.
 */
#include "tests/compact-support/CodedBitmap.h"

#include "lattice-compact/CBitmap.h"

namespace CompactTest {

Lattice::CBitmap* makeCodedBitmap(int width, int subHeight, int count, int firstK)
{
    auto* bitmap = new Lattice::CBitmap(nullptr, width, int64_t(subHeight) * count);
    uint8_t* pixels = bitmap->getPixels();
    // Without a pixel buffer the bitmap is handed back unfilled.
    if (!pixels)
        return bitmap;
    for (int y = 0; y < subHeight * count; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = uint8_t(x & 0xFF);
            p[2] = uint8_t(y & 0xFF);
            // k steps once per sub-image: with subHeight 10 and firstK 1, rows 0 to 9 get k 1 and
            // row 15 gets k 2.
            p[3] = uint8_t(firstK + y / subHeight);
        }
    }
    return bitmap;
}

SourcePoint sourceAt(const LatticeTest::RGBAImage& image, int x, int y)
{
    SourcePoint point;
    // A point outside the image reads as not coded.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return point;
    const uint8_t* p = image.at(x, y);
    point.coded = p[3] == 255 && p[2] >= 1 && p[2] <= 254;
    if (point.coded) {
        point.x = p[0];
        point.y = p[1];
        point.k = p[2];
    }
    return point;
}

} // namespace CompactTest
