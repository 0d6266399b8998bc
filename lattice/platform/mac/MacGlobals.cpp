/*
 * Holds the Quartz back end's process-wide state and the helpers built on it: the plug-in bundle
 * pointer that resource lookups read, a generic RGB colour space made on first use and released at
 * module unload, and the factory functions that installMacPlatform puts into the core's platform
 * factory. A resource lookup checks the name first, then keeps the bundle's URL only when it names
 * a regular file.
 */
#include "lattice/platform/mac/MacGlobals.h"

#include "common/ModuleUnload.h"
#include "lattice/core/PlatformFactory.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CoreTextFont.h"
#include "lattice/platform/mac/MacString.h"
#include "lattice/platform/mac/NSViewFrame.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace Lattice {

std::atomic<CFBundleRef> pluginBundle{nullptr};

namespace {
// Size of the buffer for a resource URL's file-system path; a longer path fails the conversion and
// the URL is dropped.
constexpr CFIndex kMaxResourcePath = 1024;
CGColorSpaceRef gGenericRGB = nullptr;

// Registered for module unload; it also resets the pointer so that nothing keeps a released colour
// space.
void releaseGenericRGB()
{
    CGColorSpaceRelease(gGenericRGB);
    gGenericRGB = nullptr;
}

IPlatformBitmap* createMacBitmap(const CPoint* size)
{
    // A null size gives the bitmap's default construction; otherwise the size is passed in.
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

bool isBundleResourceName(UTF8StringPtr name)
{
    if (!name || name[0] == '\0' || name[0] == '/')
        return false;
    // Walks the name one slash-separated part at a time; e.g. "img/../x" gives the parts "img" and
    // "..", and the second returns false, while "a..b/c" passes because only a part that is
    // exactly two dots is refused. Empty parts, as in "a//b", are allowed.
    for (const char* part = name;;) {
        const char* const end = std::strchr(part, '/');
        const size_t length = end ? size_t(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!end)
            return true;
        part = end + 1;
    }
}

CFURLRef copyPluginResourceURL(UTF8StringPtr name, UTF8StringPtr extension)
{
    CFBundleRef const bundle = pluginBundle.load();
    if (!bundle || !isBundleResourceName(name))
        return nullptr;
    CFStringRef const resourceName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    if (!resourceName)
        return nullptr;
    CFStringRef const type =
        extension ? CFStringCreateWithCString(kCFAllocatorDefault, extension, kCFStringEncodingUTF8) : nullptr;
    // An extension that fails to convert gives no URL, rather than a lookup of the name with no
    // type.
    CFURLRef url = extension && !type ? nullptr : CFBundleCopyResourceURL(bundle, resourceName, type, nullptr);
    CFRelease(resourceName);
    if (type)
        CFRelease(type);
    UInt8 path[kMaxResourcePath];
    struct stat info;
    // A failed conversion, a missing file, or a directory or any other non-regular file releases
    // the URL and returns null.
    if (url && (!CFURLGetFileSystemRepresentation(url, true, path, kMaxResourcePath) ||
                stat(reinterpret_cast<const char*>(path), &info) != 0 || !S_ISREG(info.st_mode))) {
        CFRelease(url);
        url = nullptr;
    }
    return url;
}

CGColorSpaceRef genericRGBColorSpace()
{
    // A function-local static is created under the language's thread-safe guard.
    static const bool created = [] {
        gGenericRGB = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
        // Registered inside the one-time initialiser, so the release is queued only once, together
        // with the single creation.
        axo::releaseAtModuleUnload<releaseGenericRGB>();
        return true;
    }();
    (void)created;
    return gGenericRGB;
}

CGColorRef createCGColor(const CColor& color)
{
    // Maps each 0..255 byte onto 0..1; e.g. a byte of 128 becomes 128/255, about 0.502.
    return CGColorCreateGenericRGB(color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void installMacPlatform()
{
    // Starts from the current factory, so every entry not set here keeps its value.
    PlatformFactory factory = platformFactory();
    factory.createBitmap = createMacBitmap;
    factory.createFont = createMacFont;
    factory.createString = createMacString;
    factory.createFrame = createNSViewFrame;
    setPlatformFactory(factory);
}

} // namespace Lattice
