// The process-wide standard colours, line styles and fonts.
#pragma once

#include "lattice/core/LatticeTypes.h"

namespace Lattice {

class CFontDesc;

constexpr CColor kTransparentCColor(255, 255, 255, 0);
constexpr CColor kBlackCColor(0, 0, 0, 255);
constexpr CColor kWhiteCColor(255, 255, 255, 255);
constexpr CColor kGreyCColor(127, 127, 127, 255);
constexpr CColor kRedCColor(255, 0, 0, 255);
constexpr CColor kGreenCColor(0, 255, 0, 255);
constexpr CColor kBlueCColor(0, 0, 255, 255);
constexpr CColor kYellowCColor(255, 255, 0, 255);
constexpr CColor kMagentaCColor(255, 0, 255, 255);
constexpr CColor kCyanCColor(0, 255, 255, 255);

extern const CLineStyle kLineSolid;
extern const CLineStyle kLineOnOffDash;   // one line width on, one off

// Each held by one reference of its own, so shared use never frees it.
extern CFontDesc* kSystemFont;            // "Lucida Grande" 12, every context's default
extern CFontDesc* kNormalFontVeryBig;     // "Arial" 18
extern CFontDesc* kNormalFontBig;         // "Arial" 14
extern CFontDesc* kNormalFont;            // "Arial" 12
extern CFontDesc* kNormalFontSmall;       // "Arial" 11
extern CFontDesc* kNormalFontSmaller;     // "Arial" 10
extern CFontDesc* kNormalFontVerySmall;   // "Arial" 9
extern CFontDesc* kSymbolFont;            // "Symbol" 12

// A standard colour or font by its built-in description name ("~ BlackCColor",
// "~ SystemFont"); false / null when the name is not one of them.
bool standardColorByName(UTF8StringPtr name, CColor& color);
CFontDesc* standardFontByName(UTF8StringPtr name);
// The built-in description names in creation order, for listing.
extern UTF8StringPtr const kStandardColorNames[10];
extern UTF8StringPtr const kStandardFontNames[8];

// 1 creates the standard fonts (already done when the library is loaded);
// any other value does nothing. Idempotent.
void initToolkitGlobals(int32 state);

} // namespace Lattice
