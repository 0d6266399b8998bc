// What the core asks of a platform bitmap and its pixel access.
#pragma once

#include "lattice/core/CBaseObject.h"

namespace Lattice {

class IPlatformBitmapPixelAccess;

class IPlatformBitmap : public CBaseObject
{
public:
    // Reads the described image from the plug-in bundle's resources; false when it cannot.
    virtual bool load(const ResourceDescription& description) = 0;
    // Width and height in pixels.
    virtual const CPoint& size() const = 0;
    // A new access owned by the caller, or null when the bitmap has no pixels.
    // With `alphaPremultiplied` false the components are presented straight for
    // the access's life and premultiplied again when it is released.
    virtual IPlatformBitmapPixelAccess* createPixelAccess(bool alphaPremultiplied) = 0;

    // Through the installed platform: an empty bitmap of `size` (zero-filled
    // pixels), or, with null, an empty one to be loaded. Null without a platform.
    static IPlatformBitmap* create(const CPoint* size = nullptr);
};

class IPlatformBitmapPixelAccess : public CBaseObject
{
public:
    // Byte orders of one 4-byte pixel (bytes 0, 1, 2, 3).
    enum PixelFormat : int32
    {
        kARGB = 0,
        kRGBA = 1,
        kABGR = 2,
        kBGRA = 3,
    };

    virtual uint8_t* address() const = 0;      // first byte of the first row
    virtual int32 bytesPerRow() const = 0;     // at least 4 x width
    virtual int32 pixelFormat() const = 0;     // a PixelFormat
};

} // namespace Lattice
