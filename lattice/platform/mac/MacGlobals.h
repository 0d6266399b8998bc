// Process-wide objects of the Quartz back end, and installing it as the
// toolkit's platform.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include "lattice/core/LatticeTypes.h"

namespace Lattice {

// The plug-in's own bundle, where bitmaps are looked up; set by the editor binding, may be null.
extern CFBundleRef pluginBundle;

// Generic RGB, made once on first use and released at exit.
CGColorSpaceRef genericRGBColorSpace();

// A Quartz colour of the toolkit colour (each byte / 255), owned by the caller.
CGColorRef createCGColor(const CColor& color);

// Makes bitmaps, fonts and strings of the Quartz back end for the core, and
// frames as NSViewFrames in the parent NSView they are opened on.
void installMacPlatform();

} // namespace Lattice
