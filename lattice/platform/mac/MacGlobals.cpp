#include "lattice/platform/mac/MacGlobals.h"

#include "common/ModuleUnload.h"
#include "lattice/core/PlatformFactory.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CoreTextFont.h"
#include "lattice/platform/mac/MacString.h"
#include "lattice/platform/mac/NSViewFrame.h"

namespace Lattice {

CFBundleRef pluginBundle = nullptr;

namespace {
CGColorSpaceRef gGenericRGB = nullptr;

void releaseGenericRGB()
{
    CGColorSpaceRelease(gGenericRGB);
    gGenericRGB = nullptr;
}

IPlatformBitmap* createMacBitmap(const CPoint* size)
{
    return size ? new CGBitmap(*size) : new CGBitmap();
}

IPlatformFont* createMacFont(UTF8StringPtr name, const CCoord& size, const int32& style)
{
    CoreTextFont* const font = new CoreTextFont(name, size, style);
    if (font->getFontRef())
        return font;
    // No Core Text font for that name: the description stays without one.
    font->release();
    return nullptr;
}

IPlatformString* createMacString(UTF8StringPtr text)
{
    return new MacString(text);
}
} // namespace

CGColorSpaceRef genericRGBColorSpace()
{
    // A function-local static is created under the language's thread-safe guard.
    static const bool created = [] {
        gGenericRGB = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
        axo::releaseAtModuleUnload<releaseGenericRGB>();
        return true;
    }();
    (void)created;
    return gGenericRGB;
}

CGColorRef createCGColor(const CColor& color)
{
    return CGColorCreateGenericRGB(color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void installMacPlatform()
{
    PlatformFactory factory = platformFactory();
    factory.createBitmap = createMacBitmap;
    factory.createFont = createMacFont;
    factory.createString = createMacString;
    factory.createFrame = createNSViewFrame;
    setPlatformFactory(factory);
}

} // namespace Lattice
