// Comparing pixels with golden PNGs kept in the repository. Set
// AXO_UPDATE_GOLDEN=1 to (re)write the golden instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeTest {

// Straight RGBA, rows top first.
struct RGBAImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // width x height x 4

    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// From premultiplied A,R,G,B bytes (the toolkit's bitmap layout).
RGBAImage imageFromPremultipliedARGB(const uint8_t* data, int width, int height, int bytesPerRow);

bool readPNG(const std::string& path, RGBAImage& image);
// The PNG bytes of the image, as writePNG writes them; empty on failure.
std::vector<uint8_t> encodePNG(const RGBAImage& image);
bool writePNG(const std::string& path, const RGBAImage& image);
// By the path's extension: png, bmp or jpg (for resources of those kinds).
bool writeImageFile(const std::string& path, const RGBAImage& image);

// Every channel of every pixel within `tolerance` of the golden. On a
// mismatch the actual image is written into the working directory as
// <name>.actual.png for inspection, and the message names it; a comparison
// expected to fail passes keepActual false and writes nothing.
::testing::AssertionResult matchesGolden(const RGBAImage& actual, const std::string& goldenPath,
                                         int tolerance = 3, bool keepActual = true);

} // namespace LatticeTest
