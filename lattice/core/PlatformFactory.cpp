/*
 * Keeps the installed creators in one process-wide PlatformFactory and routes each platform create
 * function through it. The setters swap creators in and hand back the old ones. Each create
 * function reads its creator at call time and answers null while that creator is unset.
 */
#include "lattice/core/PlatformFactory.h"

#include "lattice/core/IPlatformBitmap.h"
#include "lattice/core/IPlatformFont.h"
#include "lattice/core/IPlatformFrame.h"

namespace Lattice {

namespace {
PlatformFactory& installedFactory()
{
    // A function-local static is built on first use, so it is ready even for a creator installed
    // from another file's static initializer.
    static PlatformFactory factory;
    return factory;
}
} // namespace

const PlatformFactory& platformFactory()
{
    return installedFactory();
}

PlatformFactory setPlatformFactory(const PlatformFactory& factory)
{
    // Copied before the assignment, so the caller gets the creators that were in place.
    const PlatformFactory previous = installedFactory();
    installedFactory() = factory;
    return previous;
}

PlatformFrameCreator setPlatformFrameCreator(PlatformFrameCreator creator)
{
    const PlatformFrameCreator previous = installedFactory().createFrame;
    // The bitmap, font and string creators stay as they are.
    installedFactory().createFrame = creator;
    return previous;
}

IPlatformBitmap* IPlatformBitmap::create(const CPoint* size)
{
    // Read on every call, so a creator swapped in later takes effect at once.
    const auto creator = installedFactory().createBitmap;
    return creator ? creator(size) : nullptr;
}

IPlatformFont* IPlatformFont::create(UTF8StringPtr name, const CCoord& size, const int32& style)
{
    const auto creator = installedFactory().createFont;
    return creator ? creator(name, size, style) : nullptr;
}

IPlatformString* IPlatformString::createWithUTF8String(UTF8StringPtr text)
{
    const auto creator = installedFactory().createString;
    return creator ? creator(text) : nullptr;
}

IPlatformFrame* IPlatformFrame::createPlatformFrame(IPlatformFrameCallback* frame, const CRect& size, void* parent)
{
    const auto creator = installedFactory().createFrame;
    return creator ? creator(frame, size, parent) : nullptr;
}

} // namespace Lattice
