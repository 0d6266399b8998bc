// A coordinate-encoded bitmap: a pixel-buffer CBitmap whose pixel (x, y)
// holds red x mod 256, green y mod 256 and blue k, opaque, with k from 1 to
// 254 per sub-image or part (never 0 or the 255 of white, so neither black
// nor the default key colour can pass for a drawn pixel). Reading a drawn
// picture back says which source point landed where.
#pragma once

#include "tests/support/GoldenImage.h"

#include <cstdint>

namespace Lattice {
class CBitmap;
}

namespace CompactTest {

// One reference for the caller. The picture is count sub-images of
// subHeight rows stacked; sub-image i has k = firstK + i.
Lattice::CBitmap* makeCodedBitmap(int width, int subHeight, int count = 1, int firstK = 1);

struct SourcePoint
{
    bool coded = false;   // false: the pixel is not an opaque coded pixel
    int x = 0;            // source column mod 256
    int y = 0;            // source row mod 256 (within the whole strip)
    int k = 0;
};
SourcePoint sourceAt(const LatticeTest::RGBAImage& image, int x, int y);

} // namespace CompactTest
