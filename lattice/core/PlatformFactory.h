// The seam through which the core makes platform objects. The platform layer
// (or a test) installs its creators; the core never names a platform class,
// so the core library links before the platform library.
#pragma once

#include "lattice/core/LatticeTypes.h"

namespace Lattice {

class IPlatformBitmap;
class IPlatformFont;
class IPlatformFrame;
class IPlatformFrameCallback;
class IPlatformString;

struct PlatformFactory
{
    // Null size: an empty bitmap that is about to be loaded.
    IPlatformBitmap* (*createBitmap)(const CPoint* size) = nullptr;
    IPlatformFont* (*createFont)(UTF8StringPtr name, const CCoord& size, const int32& style) = nullptr;
    IPlatformString* (*createString)(UTF8StringPtr text) = nullptr;
    IPlatformFrame* (*createFrame)(IPlatformFrameCallback* frame, const CRect& size, void* parent) = nullptr;
};

// The installed creators (all null until a platform is installed).
const PlatformFactory& platformFactory();
// Replaces the installed creators; answers the previous ones so a caller can put them back.
PlatformFactory setPlatformFactory(const PlatformFactory& factory);
// Replaces only the frame creator; answers the previous one.
using PlatformFrameCreator = IPlatformFrame* (*)(IPlatformFrameCallback*, const CRect&, void*);
PlatformFrameCreator setPlatformFrameCreator(PlatformFrameCreator creator);

} // namespace Lattice
