// What the core asks of platform fonts, their painters and platform strings.
#pragma once

#include "lattice/core/CBaseObject.h"

namespace Lattice {

class CDrawContext;
class CString;
class IFontPainter;

class IPlatformFont : public CBaseObject
{
public:
    virtual double ascent() const = 0;
    virtual double descent() const = 0;   // positive, below the baseline
    virtual double leading() const = 0;
    virtual double capHeight() const = 0;
    // Lives as long as the font; no reference is taken.
    virtual IFontPainter* painter() = 0;

    // Through the installed platform; null when the font cannot be made.
    static IPlatformFont* create(UTF8StringPtr name, const CCoord& size, const int32& style);
};

class IFontPainter
{
public:
    virtual ~IFontPainter() = default;
    // Baseline starts at `point` (moved by the context's offset, limited to its clip).
    virtual void drawString(CDrawContext* context, const CString& string, const CPoint& point,
                            bool antialias = true) = 0;
    // Typographic width; 0 without platform text. `context` may be null.
    virtual CCoord stringWidth(CDrawContext* context, const CString& string, bool antialias = true) = 0;
};

class IPlatformString : public CBaseObject
{
public:
    // Replaces the platform copy by one made from `text` (none for null).
    virtual void setUTF8String(UTF8StringPtr text) = 0;

    // Through the installed platform; null without one.
    static IPlatformString* createWithUTF8String(UTF8StringPtr text);
};

} // namespace Lattice
