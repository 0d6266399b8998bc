// Font descriptions: name, size and style, turned into a platform font on first use.
#pragma once

#include "lattice/core/CBaseObject.h"

namespace Lattice {

class IFontPainter;
class IPlatformFont;

class CFontDesc : public CBaseObject
{
public:
    enum Style : int32
    {
        kNormalFace = 0,
        kBoldFace = 2,
        kItalicFace = 4,
        kUnderlineFace = 8,
        kStrikethroughFace = 16,
    };

    CFontDesc(UTF8StringPtr name = nullptr, const CCoord& size = 0, const int32 style = 0);
    ~CFontDesc() override;

    LATTICE_CLASS_NAME(CFontDesc, CBaseObject)
    // Same name, size and style, without a platform font.
    CBaseObject* clone() const override;

    // Equal text keeps the platform font; anything else drops it.
    virtual void setName(UTF8StringPtr newName);
    // Always drops the platform font, also for an unchanged value.
    virtual void setSize(CCoord newSize);
    virtual void setStyle(int32 newStyle);
    // Created on first use; null when the platform cannot make it (tried again next call).
    virtual IPlatformFont* platformFont();
    virtual IFontPainter* fontPainter();
    virtual CFontDesc& assign(const CFontDesc& other);
    virtual bool equals(const CFontDesc& other) const;
    virtual void freePlatformFont();

    UTF8StringPtr getName() const { return name; }
    CCoord getSize() const { return size; }
    int32 getStyle() const { return style; }
    // The platform font if one exists, without making it.
    IPlatformFont* existingPlatformFont() const { return font; }

private:
    CFontDesc(const CFontDesc&) = delete;
    CFontDesc& operator=(const CFontDesc&) = delete;

    IPlatformFont* font = nullptr;  // one reference held
    char* name = nullptr;           // own heap copy, may be null
    CCoord size = 0;                // points
    int32 style = kNormalFace;      // Style bits
};

} // namespace Lattice
