#include "tests/support/QuartzCanvas.h"

#include "lattice/core/CFontDesc.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/StandardFonts.h"
#include "lattice/platform/mac/MacGlobals.h"

namespace LatticeTest {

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
    drawContext->release();
    platformBitmap->release();
}

RGBAImage QuartzCanvas::snapshot()
{
    drawContext->endDraw();
    const CPoint& size = platformBitmap->size();
    return imageFromPremultipliedARGB(platformBitmap->getPixels(), int(size.x), int(size.y),
                                      platformBitmap->getBytesPerRow());
}

const uint8_t* QuartzCanvas::rawPixel(int x, int y) const
{
    return platformBitmap->getPixels() + size_t(y) * size_t(platformBitmap->getBytesPerRow()) + size_t(x) * 4;
}

} // namespace LatticeTest
