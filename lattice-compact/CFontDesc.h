// A font by family name, point size and style bits, with its Core Text font
// made on first use; and the eight standard fonts.
#pragma once

#include "lattice-compact/CBaseObject.h"

#include <CoreText/CoreText.h>

namespace Lattice {

enum : int64_t { kBoldFace = 1, kItalicFace = 2, kUnderlineFace = 4 };

class CFontDesc : public CBaseObject
{
public:
    CFontDesc(const char* name = nullptr, const int64_t& size = 0, const int64_t& style = 0);
    CFontDesc(const CFontDesc& other);
    CFontDesc& operator=(const CFontDesc& other);
    ~CFontDesc() override;

    void setName(const char* newName);
    void setSize(int64_t newSize);
    void setStyle(int64_t newStyle);
    const char* getName() const { return name; }
    int64_t getSize() const { return size; }
    int64_t getStyle() const { return style; }

    // Null when the name is missing or not UTF-8; the description keeps the
    // reference.
    CTFontRef platformFont();
    bool equals(const CFontDesc& other) const;

private:
    void releasePlatformFont();

    char* name = nullptr;  // heap copy, UTF-8
    int64_t size = 0;      // points
    int64_t style = 0;     // kBoldFace | kItalicFace | kUnderlineFace
    CTFontRef cachedFont = nullptr;
};

// Null until createStandardFonts.
extern CFontDesc* kSystemFont;
extern CFontDesc* kNormalFontVeryBig;
extern CFontDesc* kNormalFontBig;
extern CFontDesc* kNormalFont;
extern CFontDesc* kNormalFontSmall;
extern CFontDesc* kNormalFontSmaller;
extern CFontDesc* kNormalFontVerySmall;
extern CFontDesc* kSymbolFont;

// Made in the table's order, destroyed in the reverse order; the bundle's
// start-up and unload call these (tests too).
void createStandardFonts();
void destroyStandardFonts();

} // namespace Lattice
