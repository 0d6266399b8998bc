// The Quartz platform bitmap: an image loaded through ImageIO, and a pixel
// buffer of premultiplied A,R,G,B bytes (rows top first) made when the bitmap
// is drawn into or read pixel by pixel.
#pragma once

#include "common/BitmapBounds.h"
#include "lattice/core/IPlatformBitmap.h"

#include <CoreGraphics/CoreGraphics.h>
#include <ImageIO/ImageIO.h>

namespace Lattice {

// Whether a bitmap of that size (pixels) is made at all: at least one pixel,
// within the bounds of common/BitmapBounds.h (16,384 a side, 64 Mpixel).
bool isUsableBitmapSize(const CPoint& size);

class CGBitmap : public IPlatformBitmap
{
public:
    // Empty, without size: to be loaded.
    CGBitmap();
    // Empty, of a size: a zero-filled buffer (none for a zero or unusable size).
    explicit CGBitmap(const CPoint& size);
    ~CGBitmap() override;

    // From the plug-in bundle: numbered ids as "bmp%05d" with png, bmp, jpg,
    // pict in that order; names as they stand.
    bool load(const ResourceDescription& description) override;
    const CPoint& size() const override { return bitmapSize; }
    IPlatformBitmapPixelAccess* createPixelAccess(bool alreadyPremultiplied) override;

    // Takes the size from the source's properties and keeps the source; true
    // when both width and height are known. A size past the bounds above, or
    // one that would take the bundle's decoded pixels past their bound, is
    // refused: false, nothing kept. Null only tests the current size.
    bool setImageSource(CGImageSourceRef source);
    // Made on demand from the source or the buffer; not retained for the caller.
    CGImageRef image();
    // A context over the buffer (made, with the image drawn in, when missing),
    // y growing downwards; owned by the caller. Null without a buffer.
    CGContextRef bitmapContext();
    // The buffer changed: the image is rebuilt on next use.
    void setDirty() { dirty = true; }

    uint8_t* getPixels() const { return pixels; }
    int32 getBytesPerRow() const { return rowBytes; }

    static constexpr CGBitmapInfo kBitmapInfo = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big;

private:
    // Rows of width x 4 bytes raised to a multiple of 16; false when the size
    // is empty or past the bounds.
    bool computeRowBytes();
    bool allocatePixels();
    void makeImageFromSource();

    CPoint bitmapSize;                        // pixels
    CGImageRef image_ = nullptr;              // owned
    CGImageSourceRef imageSource = nullptr;   // owned until the image is made
    uint8_t* pixels = nullptr;                // owned, rowBytes x height bytes
    axo::DecodedPixelShare decoded;           // for the source's image
    bool dirty = false;
    int32 rowBytes = 0;
};

// Direct access to a CGBitmap's buffer; straight alpha unless asked for as stored.
class CGBitmapPixelAccess : public IPlatformBitmapPixelAccess
{
public:
    CGBitmapPixelAccess(CGBitmap* bitmap, bool alreadyPremultiplied);
    ~CGBitmapPixelAccess() override;

    uint8_t* address() const override { return bitmap->getPixels(); }
    int32 bytesPerRow() const override { return bitmap->getBytesPerRow(); }
    // The buffer holds alpha, red, green, blue in this byte order.
    int32 pixelFormat() const override { return kARGB; }

private:
    CGBitmap* bitmap;   // retained
    bool alreadyPremultiplied;
};

} // namespace Lattice
