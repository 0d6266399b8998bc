// Real pixels through the Quartz back end: the Mac platform installed for a
// test's life, and an offscreen canvas whose pixels a test can read.
#pragma once

#include "lattice/core/PlatformFactory.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CGDrawContext.h"
#include "tests/support/GoldenImage.h"

namespace LatticeTest {

using namespace Lattice;

// Installs the Quartz bitmaps, fonts and strings, and with `withFrameView`
// the Cocoa frame view as well (else the frame creator in place stays, so
// frame tests keep their recording frame); puts the previous platform back.
class MacPlatformScope
{
public:
    explicit MacPlatformScope(bool withFrameView = false);
    ~MacPlatformScope();
    MacPlatformScope(const MacPlatformScope&) = delete;
    MacPlatformScope& operator=(const MacPlatformScope&) = delete;

private:
    PlatformFactory previous;
};

// A bitmap of the given size (zero: transparent) with a Quartz context over it.
class QuartzCanvas
{
public:
    QuartzCanvas(int width, int height);
    ~QuartzCanvas();
    QuartzCanvas(const QuartzCanvas&) = delete;
    QuartzCanvas& operator=(const QuartzCanvas&) = delete;

    CGDrawContext& context() { return *drawContext; }
    CGBitmap& bitmap() { return *platformBitmap; }
    // Ends the drawing pass and answers the pixels, straight RGBA.
    RGBAImage snapshot();
    // One pixel of the buffer as stored: premultiplied alpha, red, green, blue.
    const uint8_t* rawPixel(int x, int y) const;

private:
    CGBitmap* platformBitmap;
    CGDrawContext* drawContext;
};

// Every channel of the straight RGBA pixel within `tolerance` of the colour.
::testing::AssertionResult pixelIs(const RGBAImage& image, int x, int y, const CColor& expected, int tolerance = 3);

} // namespace LatticeTest
