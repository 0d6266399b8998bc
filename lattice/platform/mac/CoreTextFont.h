// The platform font of the Quartz back end: a Core Text font that gives the
// metrics and, as its own painter, draws and measures lines of text.
#pragma once

#include "lattice/core/IPlatformFont.h"

#include <CoreText/CoreText.h>

#include <list>
#include <string>

namespace Lattice {

class CoreTextFont : public IPlatformFont, public IFontPainter
{
public:
    // Style bit 2 asks for the bold face and 4 for the italic one where the
    // family has them; 8 underline and 16 strike-through are drawn. Without a
    // name, or with one that is not UTF-8, no Core Text font is made.
    CoreTextFont(UTF8StringPtr name, const CCoord& size, const int32& style);
    ~CoreTextFont() override;

    double ascent() const override;
    double descent() const override;
    double leading() const override;
    double capHeight() const override;
    IFontPainter* painter() override { return this; }

    // Draws only into a Quartz draw context and only text with a platform string.
    void drawString(CDrawContext* context, const CString& string, const CPoint& point, bool antialias = true) override;
    // The typographic width of one line; the context is not used.
    CCoord stringWidth(CDrawContext* context, const CString& string, bool antialias = true) override;

    CTFontRef getFontRef() const { return ctFont; }
    int32 getStyle() const { return style; }

private:
    CTLineRef createLine(CFStringRef text, CGColorRef color) const;

    CTFontRef ctFont = nullptr;   // owned; null when it could not be made
    int32 style = 0;
};

// Appends the UTF-8 names of the installed font families, in the shared font
// manager's order, to `names`; always true.
bool platformFontFamilyNames(std::list<std::string>& names);

} // namespace Lattice
