// The raised or pressed box that the library's buttons, lists, scrollbar and
// progress view draw their faces with.
#pragma once

#include "lattice-compact/LatticeTypes.h"

namespace Lattice {

class CDrawContext;

// Grey (192, 192, 192) when no face is given.
void drawBevelBox(CDrawContext* context, const CRect& rect, bool pressed, const CColor* face = nullptr);

} // namespace Lattice
