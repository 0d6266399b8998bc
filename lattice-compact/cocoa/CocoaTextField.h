// The native text field a compact text edit types into, and the colour
// conversion it shares with the Cocoa layer.
#pragma once

#include "lattice-compact/LatticeTypes.h"

#include <objc/runtime.h>

namespace Lattice {

// Builds and registers Lattice_NSTextField (or the next free name) with its
// methods and its "_textEdit" variable, and stores it in gNSTextFieldClass;
// nothing when it exists, Nil when the class pair could not be made. The
// caller holds an autorelease pool and disposes of the class at unload.
Class createTextFieldClass();

// An autoreleased device-RGB colour, each byte over 255.
id nsColorFromColor(const CColor& color);

} // namespace Lattice
