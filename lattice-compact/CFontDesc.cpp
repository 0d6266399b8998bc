/*
 * Keeps a font's name, size and style bits and builds its Core Text font lazily in platformFont,
 * caching one reference. Each setter that may change the font drops the cache, so the next
 * platformFont call rebuilds it. The eight standard fonts are global pointers filled from a table;
 * startStandardFonts makes them once and arranges their release at module unload.
 */
#include "lattice-compact/CFontDesc.h"

#include "common/ModuleUnload.h"
#include "lattice-compact/CompactStartup.h"

#include <cstdlib>
#include <cstring>

namespace Lattice {

CFontDesc::CFontDesc(const char* name, const int64_t& size, const int64_t& style) : size(size), style(style)
{
    setName(name);
}

// Members start from their defaults (null name, no cache), so operator= copies the name and has no
// font to release.
CFontDesc::CFontDesc(const CFontDesc& other) : CBaseObject() { *this = other; }

CFontDesc& CFontDesc::operator=(const CFontDesc& other)
{
    if (this == &other)
        return *this;
    setName(other.name);
    size = other.size;
    // The cache is dropped here for the new size and style, since setName drops it only when the
    // name differs.
    releasePlatformFont();
    style = other.style;
    return *this;
}

CFontDesc::~CFontDesc()
{
    releasePlatformFont();
    std::free(name);
}

void CFontDesc::setName(const char* newName)
{
    // The same name, or null on both sides, keeps the cached font.
    if (name && newName && std::strcmp(name, newName) == 0)
        return;
    if (!name && !newName)
        return;
    std::free(name);
    name = newName ? strdup(newName) : nullptr;
    releasePlatformFont();
}

void CFontDesc::setSize(int64_t newSize)
{
    size = newSize;
    releasePlatformFont();
}

void CFontDesc::setStyle(int64_t newStyle)
{
    style = newStyle;
    releasePlatformFont();
}

void CFontDesc::releasePlatformFont()
{
    if (cachedFont)
        CFRelease(cachedFont);
    cachedFont = nullptr;
}

CTFontRef CFontDesc::platformFont()
{
    if (cachedFont)
        return cachedFont;
    if (!name)
        return nullptr;
    CFStringRef fontName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    if (!fontName)
        return nullptr;
    CTFontRef font = CTFontCreateWithName(fontName, CGFloat(size), nullptr);
    CFRelease(fontName);
    if (!font)
        return nullptr;
    // Only bold and italic map to traits; underline is ignored here. Style 3 asks for both.
    CTFontSymbolicTraits traits = 0;
    if (style & kBoldFace)
        traits |= kCTFontBoldTrait;
    if (style & kItalicFace)
        traits |= kCTFontItalicTrait;
    if (traits) {
        // Mask and value are the same bits, so those traits are set; with no styled variant the
        // plain font is kept.
        CTFontRef styled = CTFontCreateCopyWithSymbolicTraits(font, CGFloat(size), nullptr, traits, traits);
        if (styled) {
            CFRelease(font);
            font = styled;
        }
    }
    // The cache holds the reference from the create call, given up in releasePlatformFont.
    cachedFont = font;
    return cachedFont;
}

bool CFontDesc::equals(const CFontDesc& other) const
{
    // Names are compared by text, and the cached font plays no part.
    const bool sameName = (!name && !other.name) || (name && other.name && std::strcmp(name, other.name) == 0);
    return sameName && size == other.size && style == other.style;
}

// ---------------------------------------------------------------------------
// Standard fonts
// ---------------------------------------------------------------------------
CFontDesc* kSystemFont = nullptr;
CFontDesc* kNormalFontVeryBig = nullptr;
CFontDesc* kNormalFontBig = nullptr;
CFontDesc* kNormalFont = nullptr;
CFontDesc* kNormalFontSmall = nullptr;
CFontDesc* kNormalFontSmaller = nullptr;
CFontDesc* kNormalFontVerySmall = nullptr;
CFontDesc* kSymbolFont = nullptr;

namespace {

struct StandardFont
{
    CFontDesc** slot;
    const char* name;
    int64_t size;
};

const StandardFont standardFonts[] = {
    {&kSystemFont, "Lucida Grande", 12},      {&kNormalFontVeryBig, "Helvetica", 18},
    {&kNormalFontBig, "Helvetica", 14},       {&kNormalFont, "Helvetica", 12},
    {&kNormalFontSmall, "Helvetica", 11},     {&kNormalFontSmaller, "Helvetica", 10},
    {&kNormalFontVerySmall, "Helvetica", 9},  {&kSymbolFont, "Helvetica", 12},
};

} // namespace

void createStandardFonts()
{
    // Only empty slots are filled, so a repeated call replaces nothing.
    for (const StandardFont& font : standardFonts)
        if (!*font.slot)
            *font.slot = new CFontDesc(font.name, font.size, 0);
}

void destroyStandardFonts()
{
    // The test i-- > 0 walks 7 down to 0 for eight entries and stops before the unsigned index
    // wraps.
    for (size_t i = sizeof(standardFonts) / sizeof(standardFonts[0]); i-- > 0;) {
        CFontDesc*& slot = *standardFonts[i].slot;
        if (slot)
            slot->release();
        slot = nullptr;
    }
}

void startStandardFonts()
{
    // A set kSystemFont marks the fonts as made, so the unload hook is registered once.
    if (kSystemFont)
        return;
    createStandardFonts();
    axo::releaseAtModuleUnload<destroyStandardFonts>();
}

} // namespace Lattice
