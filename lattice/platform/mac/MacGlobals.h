// Process-wide objects of the Quartz back end, and installing it as the
// toolkit's platform.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

namespace Lattice {

// The plug-in's own bundle, where bitmaps are looked up; set by the editor binding, may be null.
extern CFBundleRef pluginBundle;

// Generic RGB, made once on first use and released at exit.
CGColorSpaceRef genericRGBColorSpace();

// Makes bitmaps, fonts and strings of the Quartz back end for the core. The
// platform frame comes with the Cocoa layer; until then the frame creator
// is left as it is.
void installMacPlatform();

} // namespace Lattice
