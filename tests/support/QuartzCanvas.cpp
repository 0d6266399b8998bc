/*
 * Installs the Mac platform for a scope and wraps a CGBitmap and a CGDrawContext as an offscreen
 * canvas. snapshot ends the drawing pass and converts the premultiplied ARGB buffer into straight
 * RGBA for golden-image or per-pixel checks.
 */
#include "tests/support/QuartzCanvas.h"

#include <cstdlib>

#include "lattice/core/CFontDesc.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/StandardFonts.h"
#include "lattice/platform/mac/MacGlobals.h"

namespace LatticeTest {

// The previous factory is captured in the initializer, before installMacPlatform replaces it, so
// both the frame creator here and the destructor can use it.
MacPlatformScope::MacPlatformScope(bool withFrameView) : previous(platformFactory())
{
    freeStandardPlatformFonts();
    installMacPlatform();
    if (!withFrameView)
        setPlatformFrameCreator(previous.createFrame);
}

MacPlatformScope::~MacPlatformScope()
{
    freeStandardPlatformFonts();
    setPlatformFactory(previous);
}

QuartzCanvas::QuartzCanvas(int width, int height)
{
    platformBitmap = new CGBitmap(CPoint(width, height));
    drawContext = new CGDrawContext(platformBitmap);
}

QuartzCanvas::~QuartzCanvas()
{
    // The context is released before the bitmap it draws into.
    drawContext->release();
    platformBitmap->release();
}

RGBAImage QuartzCanvas::snapshot()
{
    // Drawing is ended first, so the buffer holds everything drawn before it is read.
    drawContext->endDraw();
    const CPoint& size = platformBitmap->size();
    return imageFromPremultipliedARGB(platformBitmap->getPixels(), int(size.x), int(size.y),
                                      platformBitmap->getBytesPerRow());
}

const uint8_t* QuartzCanvas::rawPixel(int x, int y) const
{
    return platformBitmap->getPixels() + size_t(y) * size_t(platformBitmap->getBytesPerRow()) + size_t(x) * 4;
}

::testing::AssertionResult pixelIs(const RGBAImage& image, int x, int y, const CColor& expected, int tolerance)
{
    const uint8_t* const p = image.at(x, y);
    const int wanted[4] = {expected.red, expected.green, expected.blue, expected.alpha};
    // Channels are compared in R,G,B,A order with the colour's components, and a failure message
    // prints the actual pixel.
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(p[c]) - wanted[c]) > tolerance)
            return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(p[0]) << ","
                                                 << int(p[1]) << "," << int(p[2]) << "," << int(p[3]);
    return ::testing::AssertionSuccess();
}

} // namespace LatticeTest
