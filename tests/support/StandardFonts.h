// The standard fonts keep the platform fonts they made; tests that change
// the platform drop them so the next use makes them anew.
#pragma once

#include "lattice/core/CFontDesc.h"
#include "lattice/core/LatticeGlobals.h"

namespace LatticeTest {

inline void freeStandardPlatformFonts()
{
    Lattice::initToolkitGlobals(1);
    for (Lattice::CFontDesc* font : {Lattice::kSystemFont, Lattice::kNormalFontVeryBig, Lattice::kNormalFontBig,
                                     Lattice::kNormalFont, Lattice::kNormalFontSmall, Lattice::kNormalFontSmaller,
                                     Lattice::kNormalFontVerySmall, Lattice::kSymbolFont})
        font->freePlatformFont();
}

} // namespace LatticeTest
