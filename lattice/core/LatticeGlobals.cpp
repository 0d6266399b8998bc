/*
 * Defines the standard line styles, font slots and built-in description names, and looks colours
 * and fonts up by name. Three tables share one index each: kStandardColorNames with
 * kStandardColors, and kStandardFontNames with kStandardFontSlots and kStandardFontSpecs. For
 * example, entry 3 of the font tables is "~ NormalFont", kNormalFont and Arial 12. A file-scope
 * StandardFonts object fills the font slots when the library loads and releases them when it
 * unloads.
 */
#include "lattice/core/LatticeGlobals.h"

#include "lattice/core/CFontDesc.h"

#include <cstring>

namespace Lattice {

namespace {
// Dash and gap are each one line width long, starting at phase 0.
constexpr CCoord kOnOffDashLengths[] = {1, 1};
}

const CLineStyle kLineSolid(CLineStyle::kLineCapButt, CLineStyle::kLineJoinMiter);
const CLineStyle kLineOnOffDash(CLineStyle::kLineCapButt, CLineStyle::kLineJoinMiter, 0, 2, kOnOffDashLengths);

CFontDesc* kSystemFont = nullptr;
CFontDesc* kNormalFontVeryBig = nullptr;
CFontDesc* kNormalFontBig = nullptr;
CFontDesc* kNormalFont = nullptr;
CFontDesc* kNormalFontSmall = nullptr;
CFontDesc* kNormalFontSmaller = nullptr;
CFontDesc* kNormalFontVerySmall = nullptr;
CFontDesc* kSymbolFont = nullptr;

UTF8StringPtr const kStandardColorNames[10] = {
    "~ TransparentCColor", "~ BlackCColor", "~ WhiteCColor", "~ GreyCColor",    "~ RedCColor",
    "~ GreenCColor",       "~ BlueCColor",  "~ YellowCColor", "~ MagentaCColor", "~ CyanCColor",
};

UTF8StringPtr const kStandardFontNames[8] = {
    "~ SystemFont",       "~ NormalFontVeryBig",  "~ NormalFontBig",   "~ NormalFont",
    "~ NormalFontSmall",  "~ NormalFontSmaller",  "~ NormalFontVerySmall", "~ SymbolFont",
};

namespace {

constexpr CColor kStandardColors[10] = {
    kTransparentCColor, kBlackCColor, kWhiteCColor,  kGreyCColor,    kRedCColor,
    kGreenCColor,       kBlueCColor,  kYellowCColor, kMagentaCColor, kCyanCColor,
};

// Addresses of the public font pointers, so the loops below can fill and clear them by index.
CFontDesc** const kStandardFontSlots[8] = {
    &kSystemFont,      &kNormalFontVeryBig, &kNormalFontBig,       &kNormalFont,
    &kNormalFontSmall, &kNormalFontSmaller, &kNormalFontVerySmall, &kSymbolFont,
};

struct StandardFontSpec
{
    UTF8StringPtr name;
    CCoord size;
};

constexpr StandardFontSpec kStandardFontSpecs[8] = {
    {"Lucida Grande", 12}, {"Arial", 18}, {"Arial", 14}, {"Arial", 12},
    {"Arial", 11},         {"Arial", 10}, {"Arial", 9},  {"Symbol", 12},
};

CFontDesc* makeStandardFont(const StandardFontSpec& spec)
{
    // The font's creation reference is the one its slot keeps.
    CFontDesc* const font = new CFontDesc();
    font->setSize(spec.size);
    font->setStyle(CFontDesc::kNormalFace);
    font->setName(spec.name);
    return font;
}

// Lives as long as the library: fonts made at load, freed at unload in reverse order.
struct StandardFonts
{
    StandardFonts() { initToolkitGlobals(1); }
    ~StandardFonts()
    {
        // Releases each slot it finds set and leaves it null, so a later initToolkitGlobals(1)
        // would make the fonts again.
        for (int i = 7; i >= 0; --i) {
            CFontDesc*& slot = *kStandardFontSlots[i];
            if (slot)
                slot->release();
            slot = nullptr;
        }
    }
};

StandardFonts standardFonts;

} // namespace

void initToolkitGlobals(int32 state)
{
    // kSystemFont is the first slot filled, so a set kSystemFont means the slots are already
    // filled; returning here keeps repeated calls from making a second set.
    if (state != 1 || kSystemFont)
        return;
    for (int i = 0; i < 8; ++i)
        *kStandardFontSlots[i] = makeStandardFont(kStandardFontSpecs[i]);
}

bool standardColorByName(UTF8StringPtr name, CColor& color)
{
    if (!name)
        return false;
    // Exact, case-sensitive match; for example "~ RedCColor" is index 4 and gives kRedCColor.
    for (int i = 0; i < 10; ++i) {
        if (std::strcmp(name, kStandardColorNames[i]) == 0) {
            color = kStandardColors[i];
            return true;
        }
    }
    return false;
}

CFontDesc* standardFontByName(UTF8StringPtr name)
{
    if (!name)
        return nullptr;
    // Fills the slots first if the library-load object has not yet done so, so a known name still
    // finds its font.
    initToolkitGlobals(1);
    for (int i = 0; i < 8; ++i)
        if (std::strcmp(name, kStandardFontNames[i]) == 0)
            return *kStandardFontSlots[i];
    return nullptr;
}

} // namespace Lattice
