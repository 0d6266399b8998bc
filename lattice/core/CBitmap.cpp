/*
 * Implements bitmaps that hold one reference on a platform bitmap, nine-part drawing and direct
 * pixel access. Nine-part drawing cuts the source and the destination into matching 3x3 grids with
 * the same offsets and tiles each source part across its destination part. Pixel access picks a
 * byte-order subclass from the platform's pixel format, then walks the pixels in row order with a
 * raw pointer, four bytes per pixel.
 */
#include "lattice/core/CBitmap.h"

#include "lattice/core/CDrawContext.h"

#include <algorithm>

namespace Lattice {

// ---------------------------------------------------------------------------
// CBitmap
// ---------------------------------------------------------------------------
CBitmap::CBitmap(CCoord width, CCoord height)
{
    const CPoint size(width, height);
    platformBitmap = IPlatformBitmap::create(&size);
}

CBitmap::CBitmap(const ResourceDescription& description) : resourceDesc(description)
{
    // The name is copied into the member and the description is repointed at it, so the
    // description outlives the caller's text; copying is deleted, so this inner pointer stays
    // valid.
    if (description.type == ResourceDescription::kStringType && description.u.name) {
        resourceName = description.u.name;
        resourceDesc.u.name = resourceName.c_str();
    }
    platformBitmap = IPlatformBitmap::create(nullptr);
    // When loading fails the platform bitmap is dropped, so the width and height answer 0.
    if (platformBitmap && !platformBitmap->load(resourceDesc)) {
        platformBitmap->release();
        platformBitmap = nullptr;
    }
}

CBitmap::CBitmap(IPlatformBitmap* platform) : platformBitmap(platform)
{
    if (platformBitmap)
        platformBitmap->retain();
}

CBitmap::~CBitmap()
{
    if (platformBitmap)
        platformBitmap->release();
}

CCoord CBitmap::getWidth() const
{
    return platformBitmap ? platformBitmap->size().x : 0;
}

CCoord CBitmap::getHeight() const
{
    return platformBitmap ? platformBitmap->size().y : 0;
}

void CBitmap::setPlatformBitmap(IPlatformBitmap* bitmap)
{
    // Retaining before releasing keeps the bitmap alive when the same one is set again.
    if (bitmap)
        bitmap->retain();
    if (platformBitmap)
        platformBitmap->release();
    platformBitmap = bitmap;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    // Checking the clip rectangle here skips a platform draw that could not be seen.
    if (!context || !rect.overlaps(context->getClipRect()))
        return;
    context->drawBitmap(this, rect, offset, alpha);
}

// ---------------------------------------------------------------------------
// CNinePartTiledBitmap
// ---------------------------------------------------------------------------
CNinePartTiledBitmap::CNinePartTiledBitmap(const ResourceDescription& description, const PartOffsets& offsets)
: CBitmap(description), partOffsets(offsets)
{
}

void CNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint&, float alpha)
{
    drawParts(context, rect, alpha);
}

void CNinePartTiledBitmap::calcPartRects(const CRect& r, const PartOffsets& o, CRect parts[kPartCount]) const
{
    // Example: a rectangle 0..100 wide with left 10 and right 20 gives columns 0, 10, 80, 100.
    const CCoord x1 = r.left + o.left;
    const CCoord x2 = r.right - o.right;
    const CCoord y1 = r.top + o.top;
    const CCoord y2 = r.bottom - o.bottom;
    // Offsets wider than the rectangle swap the inner lines instead of inverting parts.
    const CCoord cl = std::min(x1, x2);
    const CCoord cr = std::max(x1, x2);
    const CCoord ct = std::min(y1, y2);
    const CCoord cb = std::max(y1, y2);
    const CCoord columns[4] = {r.left, cl, cr, r.right};
    const CCoord rows[4] = {r.top, ct, cb, r.bottom};
    // `row * 3 + column` follows the Part enum order, from top-left to bottom-right.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            parts[row * 3 + column] = CRect::fromCorners(CPoint(columns[column], rows[row]),
                                                         CPoint(columns[column + 1], rows[row + 1]));
}

void CNinePartTiledBitmap::drawParts(CDrawContext* context, const CRect& dest, float alpha)
{
    // The source grid comes from the bitmap's own size, so with equal offsets the corner parts
    // keep their size in the destination.
    const CRect source(0, 0, getWidth(), getHeight());
    CRect sourceParts[kPartCount];
    CRect destParts[kPartCount];
    calcPartRects(source, partOffsets, sourceParts);
    calcPartRects(dest, partOffsets, destParts);
    for (int part = 0; part < kPartCount; ++part)
        drawTiled(context, sourceParts[part], destParts[part], alpha);
}

void CNinePartTiledBitmap::drawTiled(CDrawContext* context, const CRect& source, const CRect& dest, float alpha)
{
    const CCoord tileWidth = source.getWidth();
    const CCoord tileHeight = source.getHeight();
    // Empty parts (an offset of 0) are skipped; a tile width or height of 0 would also never end
    // the loops.
    if (!context || tileWidth <= 0 || tileHeight <= 0 || dest.getWidth() <= 0 || dest.getHeight() <= 0)
        return;
    const CRect clip = context->getClipRect();
    for (CCoord y = dest.top; y < dest.bottom; y += tileHeight) {
        for (CCoord x = dest.left; x < dest.right; x += tileWidth) {
            // The last tile is cut at the destination edge: a width of 25 with 10-wide tiles gives
            // tiles at 0, 10 and 20, the last being 5 wide.
            const CRect tile(x, y, std::min(x + tileWidth, dest.right), std::min(y + tileHeight, dest.bottom));
            if (tile.overlaps(clip))
                context->drawBitmap(this, tile, source.topLeft(), alpha);
        }
    }
}

// ---------------------------------------------------------------------------
// CBitmapPixelAccess
// ---------------------------------------------------------------------------
CBitmapPixelAccess* CBitmapPixelAccess::create(CBitmap* bitmap, bool alphaPremultiplied)
{
    IPlatformBitmap* const platform = bitmap ? bitmap->getPlatformBitmap() : nullptr;
    if (!platform)
        return nullptr;
    // An empty bitmap has no last pixel to stop at.
    const CPoint size = platform->size();
    // With a size of 0, `maxX` or `maxY` would wrap around to the largest uint32 in `init`.
    if (size.x < 1 || size.y < 1)
        return nullptr;
    IPlatformBitmapPixelAccess* const access = platform->createPixelAccess(alphaPremultiplied);
    if (!access)
        return nullptr;
    CBitmapPixelAccess* result = nullptr;
    // The template arguments are the byte indexes of red, green, blue and alpha: kARGB has alpha
    // in byte 0, so it maps to <1, 2, 3, 0>.
    switch (access->pixelFormat()) {
    case IPlatformBitmapPixelAccess::kARGB: result = new CBitmapPixelAccessOrder<1, 2, 3, 0>(); break;
    case IPlatformBitmapPixelAccess::kRGBA: result = new CBitmapPixelAccessOrder<0, 1, 2, 3>(); break;
    case IPlatformBitmapPixelAccess::kABGR: result = new CBitmapPixelAccessOrder<3, 2, 1, 0>(); break;
    case IPlatformBitmapPixelAccess::kBGRA: result = new CBitmapPixelAccessOrder<2, 1, 0, 3>(); break;
    default: break;
    }
    // On failure the pixel access reference is given up here, because no object yet owns it.
    if (!result || !access->address()) {
        delete result;
        access->release();
        return nullptr;
    }
    result->init(bitmap, access);
    return result;
}

void CBitmapPixelAccess::init(CBitmap* accessedBitmap, IPlatformBitmapPixelAccess* access)
{
    bitmap = accessedBitmap;
    pixelAccess = access;
    currentPos = access->address();
    // `create` ensured a width and height of at least 1, so these stay in range.
    maxX = uint32(bitmap->getWidth()) - 1;
    maxY = uint32(bitmap->getHeight()) - 1;
    x = 0;
    y = 0;
}

CBitmapPixelAccess::~CBitmapPixelAccess()
{
    if (pixelAccess)
        pixelAccess->release();
}

bool CBitmapPixelAccess::setPosition(uint32 newX, uint32 newY)
{
    if (newX > maxX || newY > maxY)
        return false;
    x = newX;
    y = newY;
    // Rows are stepped by `bytesPerRow` rather than by width times 4, so padded rows are addressed
    // correctly.
    currentPos = pixelAccess->address() + size_t(y) * size_t(pixelAccess->bytesPerRow()) + size_t(x) * 4;
    return true;
}

bool CBitmapPixelAccess::advance()
{
    // Inside a row the pointer moves by one pixel; at the row end it jumps to the start of the
    // next row; on the last pixel nothing moves.
    if (x < maxX) {
        ++x;
        currentPos += 4;
        return true;
    }
    if (y < maxY) {
        ++y;
        x = 0;
        currentPos = pixelAccess->address() + size_t(y) * size_t(pixelAccess->bytesPerRow());
        return true;
    }
    return false;
}

} // namespace Lattice
