// Registers the 26 view creators of the toolkit with the view factory, in
// their fixed order. Call it once before the first description builds views:
// creators that registered themselves from a static library would be dropped
// by the linker, and the factory would then build only plain containers.
#pragma once

namespace Lattice {

// Safe to call more than once: a name already registered keeps its creator.
void registerViewCreators();

} // namespace Lattice
