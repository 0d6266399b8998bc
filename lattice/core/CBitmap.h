// Bitmaps: a resource description and the platform bitmap holding the
// pixels; nine-part tiled bitmaps; direct pixel access in any byte order.
#pragma once

#include "lattice/core/IPlatformBitmap.h"

#include <string>

namespace Lattice {

class CDrawContext;

class CBitmap : public CBaseObject
{
public:
    // An empty bitmap of that size (zero-filled pixels).
    CBitmap(CCoord width, CCoord height);
    // Loaded from the plug-in's resources; without a platform bitmap when that
    // fails. A resource name is copied, so the bitmap never refers to its caller's text.
    explicit CBitmap(const ResourceDescription& description);
    // A wrapper of a platform bitmap (retained), made from no resource.
    explicit CBitmap(IPlatformBitmap* platformBitmap);
    ~CBitmap() override;

    LATTICE_CLASS_NAME(CBitmap, CBaseObject)

    // Draws only when `rect` overlaps the context's clip rectangle.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(),
                      float alpha = 1.f);

    CCoord getWidth() const;    // 0 without a platform bitmap
    CCoord getHeight() const;
    IPlatformBitmap* getPlatformBitmap() const { return platformBitmap; }
    const ResourceDescription& getResourceDescription() const { return resourceDesc; }
    void setPlatformBitmap(IPlatformBitmap* bitmap);

protected:
    CBitmap() = default;

private:
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    ResourceDescription resourceDesc;            // a name points into resourceName
    std::string resourceName;
    IPlatformBitmap* platformBitmap = nullptr;   // one reference held
};

class CNinePartTiledBitmap : public CBitmap
{
public:
    // Widths of the left and right columns, heights of the top and bottom rows.
    struct PartOffsets
    {
        CCoord left = 0;
        CCoord top = 0;
        CCoord right = 0;
        CCoord bottom = 0;
    };
    enum Part : int32
    {
        kPartTopLeft,
        kPartTop,
        kPartTopRight,
        kPartLeft,
        kPartCenter,
        kPartRight,
        kPartBottomLeft,
        kPartBottom,
        kPartBottomRight,
        kPartCount
    };

    CNinePartTiledBitmap(const ResourceDescription& description, const PartOffsets& offsets);

    LATTICE_CLASS_NAME(CNinePartTiledBitmap, CBitmap)

    // The source offset is not used.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(),
              float alpha = 1.f) override;
    virtual void drawParts(CDrawContext* context, const CRect& rect, float alpha = 1.f);
    // None of the nine rectangles is inverted, even when the offsets overlap.
    virtual void calcPartRects(const CRect& rect, const PartOffsets& offsets, CRect parts[kPartCount]) const;
    virtual void drawTiled(CDrawContext* context, const CRect& source, const CRect& dest, float alpha = 1.f);

    const PartOffsets& getPartOffsets() const { return partOffsets; }
    void setPartOffsets(const PartOffsets& offsets) { partOffsets = offsets; }

private:
    PartOffsets partOffsets;
};

class CBitmapPixelAccess : public CBaseObject
{
public:
    // Null for no bitmap, no platform bitmap, no pixels, a zero-sized bitmap or
    // an unknown pixel format.
    static CBitmapPixelAccess* create(CBitmap* bitmap, bool alphaPremultiplied = true);
    ~CBitmapPixelAccess() override;

    // False, and nothing changes, outside the bitmap.
    bool setPosition(uint32 x, uint32 y);
    // Next pixel in row order; false on the last pixel.
    bool advance();
    virtual void getColor(CColor& color) const = 0;
    virtual void setColor(const CColor& color) = 0;

    uint32 getX() const { return x; }
    uint32 getY() const { return y; }
    CBitmap* getBitmap() const { return bitmap; }
    IPlatformBitmapPixelAccess* getPlatformBitmapPixelAccess() const { return pixelAccess; }

protected:
    CBitmapPixelAccess() = default;

    uint8_t* currentPos = nullptr;

private:
    void init(CBitmap* bitmap, IPlatformBitmapPixelAccess* access);

    CBitmap* bitmap = nullptr;                          // not retained; must outlive the access
    IPlatformBitmapPixelAccess* pixelAccess = nullptr;  // one reference held
    uint32 maxX = 0;                                    // width - 1
    uint32 maxY = 0;                                    // height - 1
    uint32 x = 0;
    uint32 y = 0;
};

// r, g, b, a: byte indexes (0-3) of the components inside one pixel.
template <int r, int g, int b, int a>
class CBitmapPixelAccessOrder : public CBitmapPixelAccess
{
public:
    void getColor(CColor& color) const override
    {
        color.red = currentPos[r];
        color.green = currentPos[g];
        color.blue = currentPos[b];
        color.alpha = currentPos[a];
    }
    void setColor(const CColor& color) override
    {
        currentPos[r] = color.red;
        currentPos[g] = color.green;
        currentPos[b] = color.blue;
        currentPos[a] = color.alpha;
    }
};

} // namespace Lattice
