/*
 * Implements the macOS bitmap on Core Graphics. A bitmap can hold an image source from load, a
 * CGImage decoded from it, and a zero-filled pixel buffer. image() decodes the source and, once
 * pixels exist, rebuilds the CGImage over them when they are dirty. bitmapContext() makes the
 * buffer on first use, draws the decoded image into it and answers a context in which y grows
 * downwards. A pixel access can unpremultiply the buffer in place, premultiplies it again on
 * release, and marks the bitmap dirty so the next image() shows the edits.
 */
#include "lattice/platform/mac/CGBitmap.h"

#include "lattice/platform/mac/MacGlobals.h"

#include <Accelerate/Accelerate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lattice {

namespace {
constexpr size_t kNameBufferSize = 1024;
// Rows are padded to a multiple of 16 bytes.
constexpr int64_t kRowAlignment = 16;
// These are tried in this order for a numbered resource, and the first one found is used.
const char* const kNumberedExtensions[] = {"png", "bmp", "jpg", "pict"};

// Describes the bitmap's pixels to vImage for in-place conversion; the row stride comes from
// rowBytes, not from the width.
vImage_Buffer bufferOf(uint8_t* pixels, const CPoint& size, int32 rowBytes)
{
    vImage_Buffer buffer;
    buffer.data = pixels;
    buffer.height = vImagePixelCount(size.y);
    buffer.width = vImagePixelCount(size.x);
    buffer.rowBytes = size_t(rowBytes);
    return buffer;
}

bool readDimension(CFDictionaryRef properties, CFStringRef key, double& value)
{
    const void* const number = CFDictionaryGetValue(properties, key);
    // A missing key, or a value that is not a number, leaves `value` untouched and answers false.
    if (!number || CFGetTypeID(number) != CFNumberGetTypeID())
        return false;
    return CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberDoubleType, &value);
}
} // namespace

bool isUsableBitmapSize(const CPoint& size)
{
    return axo::isWithinBitmapBounds(size.x, size.y);
}

// ---------------------------------------------------------------------------
// CGBitmap
// ---------------------------------------------------------------------------
CGBitmap::CGBitmap() = default;

CGBitmap::CGBitmap(const CPoint& size) : bitmapSize(size)
{
    allocatePixels();
}

CGBitmap::~CGBitmap()
{
    if (image_)
        CGImageRelease(image_);
    if (imageSource)
        CFRelease(imageSource);
    std::free(pixels);
}

bool CGBitmap::computeRowBytes()
{
    if (!isUsableBitmapSize(bitmapSize))
        return false;
    // Four bytes per pixel, padded up: width 10 gives 40 bytes, rounded to 48, while width 4 gives
    // 16, which is kept.
    int64_t bytes = int64_t(bitmapSize.x * 4);
    if (bytes % kRowAlignment != 0)
        bytes += kRowAlignment - bytes % kRowAlignment;
    rowBytes = int32(bytes);
    return true;
}

bool CGBitmap::allocatePixels()
{
    // The buffer is made only once; later calls keep its content.
    if (pixels)
        return true;
    if (!computeRowBytes())
        return false;
    const size_t byteCount = size_t(rowBytes) * size_t(bitmapSize.y);
    // calloc gives the zero-filled pixels a new bitmap starts with.
    pixels = static_cast<uint8_t*>(std::calloc(byteCount, 1));
    return pixels != nullptr;
}

bool CGBitmap::load(const ResourceDescription& description)
{
    // A bitmap that already has pixels is not loaded again, and nothing is loaded when
    // pluginBundle.load() fails.
    if (pixels || !pluginBundle.load())
        return false;
    char name[kNameBufferSize];
    const bool numbered = description.type == ResourceDescription::kIntegerType;
    if (numbered) {
        // For example, id 42 gives the name "bmp00042".
        std::snprintf(name, sizeof(name), "bmp%05d", int(description.u.id));
    } else {
        // A name that does not fit the buffer is refused rather than cut short.
        if (!description.u.name || std::strlen(description.u.name) >= kNameBufferSize)
            return false;
        std::strcpy(name, description.u.name);
    }
    CFURLRef url = nullptr;
    if (numbered) {
        for (const char* extension : kNumberedExtensions)
            if ((url = copyPluginResourceURL(name, extension)))
                break;
    } else {
        url = copyPluginResourceURL(name);
    }
    if (!url)
        return false;
    CGImageSourceRef const source = CGImageSourceCreateWithURL(url, nullptr);
    CFRelease(url);
    if (!source)
        return false;
    const bool loaded = setImageSource(source);
    CFRelease(source);
    return loaded;
}

bool CGBitmap::setImageSource(CGImageSourceRef source)
{
    if (source) {
        CFDictionaryRef const properties = CGImageSourceCopyPropertiesAtIndex(source, 0, nullptr);
        if (!properties)
            return false;
        // Starts from the current size, so a dimension the properties lack keeps its old value.
        CPoint found = bitmapSize;
        double value = 0;
        if (readDimension(properties, kCGImagePropertyPixelHeight, value))
            found.y = value;
        if (readDimension(properties, kCGImagePropertyPixelWidth, value))
            found.x = value;
        CFRelease(properties);
        // Neither the size nor the source of an image past the bounds is kept.
        if ((found.x != 0 && found.y != 0) &&
            (!isUsableBitmapSize(found) || !decoded.take(int64_t(found.x) * int64_t(found.y))))
            return false;
        // The size and source change only after the checks pass. The new source is retained before
        // the old one is released, so passing the same source twice keeps it alive.
        bitmapSize = found;
        CFRetain(source);
        if (imageSource)
            CFRelease(imageSource);
        imageSource = source;
    }
    // The answer is whether a nonzero size is known, so with a null source this only reports the
    // current size.
    return bitmapSize.x != 0 && bitmapSize.y != 0;
}

void CGBitmap::makeImageFromSource()
{
    if (image_ || !imageSource)
        return;
    // The second key has no public constant.
    const void* keys[] = {kCGImageSourceShouldCache, CFSTR("kCGImageSourceShouldPreferRGB32")};
    const void* values[] = {kCFBooleanTrue, kCFBooleanTrue};
    CFDictionaryRef const options = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2,
                                                       &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Decoded only once: the source is dropped afterwards, and the guard above returns on later
    // calls.
    image_ = CGImageSourceCreateImageAtIndex(imageSource, 0, options);
    CFRelease(options);
    CFRelease(imageSource);
    imageSource = nullptr;
}

CGImageRef CGBitmap::image()
{
    makeImageFromSource();
    // Once a pixel buffer exists it takes over from the decoded image, and the CGImage is remade
    // from the pixels whenever a pixel access has marked them dirty.
    if ((dirty || !image_) && pixels) {
        if (image_)
            CGImageRelease(image_);
        const size_t byteCount = size_t(rowBytes) * size_t(bitmapSize.y);
        // There is no release callback, so the bitmap keeps ownership of the pixels.
        CGDataProviderRef const provider = CGDataProviderCreateWithData(nullptr, pixels, byteCount, nullptr);
        image_ = CGImageCreate(size_t(bitmapSize.x), size_t(bitmapSize.y), 8, 32, size_t(rowBytes),
                               genericRGBColorSpace(), kBitmapInfo, provider, nullptr, false,
                               kCGRenderingIntentDefault);
        CGDataProviderRelease(provider);
        dirty = false;
    }
    return image_;
}

CGContextRef CGBitmap::bitmapContext()
{
    if (!pixels) {
        // On the first call this makes the buffer, then calls itself again to get the flipped
        // context now that pixels exist.
        if (!allocatePixels())
            return nullptr;
        // A loaded image becomes the buffer's first content.
        makeImageFromSource();
        CGContextRef const context = bitmapContext();
        if (context && image_) {
            // The context is flipped so y grows downwards; flipping back around the draw puts the
            // image upright, placed at (0, -height) in the flipped space.
            CGContextScaleCTM(context, 1, -1);
            CGContextDrawImage(context, CGRectMake(0, -bitmapSize.y, bitmapSize.x, bitmapSize.y), image_);
            CGContextScaleCTM(context, 1, -1);
        }
        return context;
    }
    // The caller owns the returned context and must release it.
    CGContextRef const context = CGBitmapContextCreate(pixels, size_t(bitmapSize.x), size_t(bitmapSize.y), 8,
                                                       size_t(rowBytes), genericRGBColorSpace(), kBitmapInfo);
    if (!context)
        return nullptr;
    // y grows downwards, as in the toolkit.
    CGContextTranslateCTM(context, 0, bitmapSize.y);
    CGContextScaleCTM(context, 1, -1);
    return context;
}

IPlatformBitmapPixelAccess* CGBitmap::createPixelAccess(bool alreadyPremultiplied)
{
    if (!pixels) {
        // Making and releasing a context is how the pixel buffer gets created and filled with any
        // loaded image.
        if (CGContextRef const context = bitmapContext())
            CGContextRelease(context);
    }
    // Null when the buffer could not be made, for example for a size past the bounds.
    if (!pixels)
        return nullptr;
    return new CGBitmapPixelAccess(this, alreadyPremultiplied);
}

// ---------------------------------------------------------------------------
// CGBitmapPixelAccess
// ---------------------------------------------------------------------------
CGBitmapPixelAccess::CGBitmapPixelAccess(CGBitmap* accessed, bool premultiplied)
: bitmap(accessed), alreadyPremultiplied(premultiplied)
{
    // Keeps the bitmap alive as long as the access.
    bitmap->retain();
    if (alreadyPremultiplied)
        return;
    const vImage_Buffer buffer = bufferOf(bitmap->getPixels(), bitmap->size(), bitmap->getBytesPerRow());
    // Converts the pixels in place to straight components for the caller.
    vImageUnpremultiplyData_ARGB8888(&buffer, &buffer, kvImageNoFlags);
}

CGBitmapPixelAccess::~CGBitmapPixelAccess()
{
    if (!alreadyPremultiplied) {
        const vImage_Buffer buffer = bufferOf(bitmap->getPixels(), bitmap->size(), bitmap->getBytesPerRow());
        // Restores the premultiplied form the buffer had before the access.
        vImagePremultiplyData_ARGB8888(&buffer, &buffer, kvImageNoFlags);
    }
    // Set in both cases, so the next image() rebuilds from the edited pixels; the release comes
    // last because the bitmap is still used above.
    bitmap->setDirty();
    bitmap->release();
}

} // namespace Lattice
