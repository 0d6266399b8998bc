// A shared image: loaded from the plug-in bundle through ImageIO, wrapping a
// Quartz image, or over a pixel buffer of its own; one cached Quartz image.
#pragma once

#include "common/BitmapBounds.h"
#include "lattice-compact/CBaseObject.h"
#include "lattice-compact/LatticeTypes.h"

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include <atomic>

namespace Lattice {

class CDrawContext;
class CFrame;

// The plug-in's own bundle: the editor binding sets it, the loader reads it.
// Editors are made and deleted on any threads, so it is read and written whole.
extern std::atomic<CFBundleRef> pluginBundle;

class CBitmap : public CBaseObject
{
public:
    explicit CBitmap(const ResourceDescription& description);
    CBitmap(CFrame* frame, int64_t width, int64_t height);
    explicit CBitmap(CGImageRef image);
    CBitmap();
    ~CBitmap() override;

    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());
    virtual void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint());
    virtual void drawAlpha(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha);
    // One reference for the caller.
    virtual CGImageRef createImage(bool maskTransparent);
    virtual void releaseCachedImage();
    virtual void dispose();
    virtual bool loadFromResource(const ResourceDescription& description);
    virtual bool loadFromUrl(CFURLRef url);

    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }
    bool isLoaded() const { return image || pixels; }
    void drawTransparentStub(CDrawContext*, const CRect&, const CPoint& = CPoint()) {}

    int64_t getWidth() const { return width; }
    int64_t getHeight() const { return height; }
    bool hasNoAlpha() const { return noAlpha; }
    // A,R,G,B straight alpha, rows of width x 4 bytes; null unless made by size.
    uint8_t* getPixels() const { return pixels; }
    const ResourceDescription& getResourceDescription() const { return resource; }

protected:
    ResourceDescription resource;
    int64_t width = 0;
    int64_t height = 0;
    CColor transparentColor = kTransparentWhiteCColor;
    bool noAlpha = true;
    uint8_t* pixels = nullptr;
    CGImageRef image = nullptr;  // one reference
    axo::DecodedPixelShare decoded;  // for an image loaded from a file
};

// Made from a Quartz image; behaves as CBitmap.
class CBitmapForOC : public CBitmap
{
public:
    explicit CBitmapForOC(CGImageRef image) : CBitmap(image) {}
};

// The colour-keyed provider's reading, exposed for its tests: copies up to
// count bytes of the buffer from position, alpha 0 where a whole pixel's
// colour equals the key; answers the bytes supplied.
size_t copyColorKeyedBytes(const uint8_t* pixels, size_t bufferSize, size_t position, const CColor& key,
                           uint8_t* out, size_t count);

} // namespace Lattice
