// The compact toolkit's load steps. A bundle runs them from its one start-up
// unit in this order, each step registering its own teardown right after it,
// so unload undoes them in reverse whatever order the linker chose for the
// toolkit's units. Later calls of a step do nothing.
#pragma once

namespace Lattice {

// The wide-string cache's first user, so the cache is torn down last.
void startWideStringCache();
// The eight standard fonts; unload destroys them from kSymbolFont back.
void startStandardFonts();
// The run-time Cocoa classes (in the Cocoa layer's library); unload disposes
// of them.
void startCocoaClasses();

} // namespace Lattice
