// Process-wide objects of the Quartz back end, and installing it as the
// toolkit's platform.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include "lattice/core/LatticeTypes.h"

#include <atomic>

namespace Lattice {

// The plug-in's own bundle, where bitmaps are looked up; set by the editor binding, may be null.
// Editors are made and deleted on any threads, so it is read and written whole.
extern std::atomic<CFBundleRef> pluginBundle;

// Whether a name may be looked up among the plug-in bundle's resources: not
// empty, not absolute and without a ".." part, so that nothing outside them
// is ever read through a name a description or a caller gives.
bool isBundleResourceName(UTF8StringPtr name);

// The URL (owned by the caller) of a regular file among the plug-in bundle's
// resources, with the extension when one is given; null without a bundle, for
// a name refused above, and for anything else than a regular file (a pipe
// there would block whoever opens it).
CFURLRef copyPluginResourceURL(UTF8StringPtr name, UTF8StringPtr extension = nullptr);

// Generic RGB, made once on first use and released at exit.
CGColorSpaceRef genericRGBColorSpace();

// A Quartz colour of the toolkit colour (each byte / 255), owned by the caller.
CGColorRef createCGColor(const CColor& color);

// Makes bitmaps, fonts and strings of the Quartz back end for the core, and
// frames as NSViewFrames in the parent NSView they are opened on.
void installMacPlatform();

} // namespace Lattice
