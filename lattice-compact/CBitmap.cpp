// Contents
//   construction and disposal
//   loaders: resource name, URL
//   images: direct and colour-keyed providers, transparent colour
//   drawing
#include "lattice-compact/CBitmap.h"

#include "common/BitmapBounds.h"
#include "lattice-compact/CDrawContext.h"

#include <ImageIO/ImageIO.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lattice {

// Starts out null, and loadFromResource fails while it is null.
std::atomic<CFBundleRef> pluginBundle{nullptr};

namespace {

int64_t dimension(CFDictionaryRef properties, CFStringRef key)
{
    // A missing key, a value that is not a number, or a number that CFNumberGetValue cannot give
    // as a 64-bit integer all count as 0.
    const void* const number = CFDictionaryGetValue(properties, key);
    int64_t value = 0;
    if (!number || CFGetTypeID(number) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &value))
        return 0;
    return value;
}

// A size the properties do not give is left to the decoder; `pixels` is the
// size they give (0 when they give none).
bool isUsableImageSize(CFDictionaryRef properties, int64_t& pixels)
{
    const int64_t width = dimension(properties, kCGImagePropertyPixelWidth);
    const int64_t height = dimension(properties, kCGImagePropertyPixelHeight);
    // Sizes the properties leave out read as 0 and pass these tests, so only a stated size can
    // refuse an image. When every test passes, pixels is width × height: 200 × 50 gives 10000.
    const bool usable =
        width <= axo::kMaxBitmapSide && height <= axo::kMaxBitmapSide && width * height <= axo::kMaxBitmapPixels;
    pixels = usable && width > 0 && height > 0 ? width * height : 0;
    return usable;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and disposal
// ---------------------------------------------------------------------------
CBitmap::CBitmap(const ResourceDescription& description) : resource(description) { loadFromResource(description); }

CBitmap::CBitmap(CFrame*, int64_t width, int64_t height)
{
    // If pixelBufferBytes refuses the size or calloc fails, width and height stay 0 and pixels
    // stays null, so isLoaded answers false. calloc zero-fills, so a new buffer is fully
    // transparent black.
    size_t bytes = 0;
    if (!pixelBufferBytes(width, height, bytes))
        return;
    pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!pixels)
        return;
    this->width = width;
    this->height = height;
}

CBitmap::CBitmap(CGImageRef image) : image(CGImageRetain(image))
{
    if (image) {
        width = int64_t(CGImageGetWidth(image));
        height = int64_t(CGImageGetHeight(image));
    }
}

CBitmap::CBitmap() = default;

CBitmap::~CBitmap() { dispose(); }

void CBitmap::dispose()
{
    // Every field goes back to empty so that a loader can reuse the object; decoded gives back the
    // pixel share a file load took.
    CGImageRelease(image);
    image = nullptr;
    decoded.giveBack();
    std::free(pixels);
    pixels = nullptr;
    width = height = 0;
}

// ---------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------
bool CBitmap::loadFromResource(const ResourceDescription& description)
{
    // Each loader starts with dispose, so a failed load leaves an empty bitmap, not the previous
    // image.
    dispose();
    CFBundleRef const bundle = pluginBundle.load();
    if (!bundle)
        return false;
    char name[1024];
    if (description.type == ResourceDescription::kIntegerType) {
        // A numeric id becomes a zero-padded five-digit name: 128 gives "bmp00128".
        std::snprintf(name, sizeof(name), "bmp%05d", description.u.id);
    } else if (description.type == ResourceDescription::kStringType && description.u.name) {
        const size_t length = std::strlen(description.u.name);
        // A name longer than 1023 bytes is refused rather than truncated.
        if (length > sizeof(name) - 1)
            return false;
        std::memcpy(name, description.u.name, length + 1);
    } else {
        return false;
    }
    CFStringRef resourceName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    if (!resourceName)
        return false;
    CFURLRef url = nullptr;
    if (description.type == ResourceDescription::kIntegerType) {
        static const char* const extensions[] = {"png", "bmp", "jpg", "pict"};
        // The extensions are tried in order and the first match wins, so bmp00128.png is chosen
        // over bmp00128.bmp.
        for (const char* extension : extensions) {
            CFStringRef type = CFStringCreateWithCString(nullptr, extension, kCFStringEncodingUTF8);
            url = CFBundleCopyResourceURL(bundle, resourceName, type, nullptr);
            CFRelease(type);
            if (url)
                break;
        }
    } else {
        // With no type given, the string name is matched as a whole resource file name.
        url = CFBundleCopyResourceURL(bundle, resourceName, nullptr, nullptr);
    }
    CFRelease(resourceName);
    if (!url)
        return false;
    const bool loaded = loadFromUrl(url);
    CFRelease(url);
    return loaded;
}

bool CBitmap::loadFromUrl(CFURLRef url)
{
    dispose();
    if (!url)
        return false;
    CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
    if (!source)
        return false;
    CFStringRef preferRGB32 = CFStringCreateWithCString(nullptr, "kCGImageSourceShouldPreferRGB32", kCFStringEncodingUTF8);
    const void* keys[2] = {kCGImageSourceShouldCache, preferRGB32};
    const void* values[2] = {kCFBooleanTrue, kCFBooleanTrue};
    CFDictionaryRef options =
        CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFRelease(preferRGB32);
    // The size is read before anything is decoded: an image past the bounds,
    // or past what is left of the bundle's decoded pixels, is refused like a
    // missing one.
    bool usable = true;
    int64_t claimed = 0;
    // Only the first image of the source is examined.
    if (CFDictionaryRef properties = CGImageSourceCopyPropertiesAtIndex(source, 0, options)) {
        usable = isUsableImageSize(properties, claimed);
        // Only an explicit true for HasAlpha clears noAlpha; a missing or false entry leaves the
        // flag as it was.
        if (usable && CFDictionaryGetValue(properties, kCGImagePropertyHasAlpha) == kCFBooleanTrue)
            noAlpha = false;
        CFRelease(properties);
    }
    // The stated pixel count is taken from the shared budget before decoding; if it is refused, no
    // image is made.
    if (usable && claimed > 0)
        usable = decoded.take(claimed);
    if (usable)
        image = CGImageSourceCreateImageAtIndex(source, 0, options);
    // What was decoded counts, whatever the properties said.
    if (image && !decoded.take(int64_t(CGImageGetWidth(image)) * int64_t(CGImageGetHeight(image)))) {
        // Reached when the width × height actually decoded is refused by decoded; the image is
        // dropped as an oversized one would be.
        CGImageRelease(image);
        image = nullptr;
    }
    if (image) {
        width = int64_t(CGImageGetWidth(image));
        height = int64_t(CGImageGetHeight(image));
    } else {
        // Any share taken along the way is given back when no image results.
        decoded.giveBack();
    }
    CFRelease(source);
    // CFDictionaryCreate can answer null, and CFRelease must not be handed null.
    if (options)
        CFRelease(options);
    return image != nullptr;
}

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------
size_t copyColorKeyedBytes(const uint8_t* pixels, size_t bufferSize, size_t position, const CColor& key,
                           uint8_t* out, size_t count)
{
    if (position >= bufferSize)
        return 0;
    count = std::min(count, bufferSize - position);
    std::memcpy(out, pixels + position, count);
    // Each alpha byte handed out is keyed by its whole pixel in the buffer, so
    // a pixel split between two reads is keyed all the same; a partial pixel
    // at the buffer's end stays as it is.
    for (size_t alphaAt = (position + 3) / 4 * 4; alphaAt < position + count; alphaAt += 4) {
        // Worked example: with position 6, count 8 and a 16-byte buffer, bytes 6..13 are copied
        // and alphaAt takes 8, then 12. Pixel 12..15 is still compared from the buffer although
        // out stops at byte 13. On a match, out[2] and out[6] are zeroed.
        if (alphaAt + 4 > bufferSize)
            break;
        const uint8_t* source = pixels + alphaAt;
        // Byte 0 of a pixel is alpha, and bytes 1..3 are red, green and blue.
        if (source[1] == key.red && source[2] == key.green && source[3] == key.blue)
            out[alphaAt - position] = 0;
    }
    return count;
}

namespace {

struct KeyedProviderState
{
    // This is the read cursor of a sequential provider over pixels; the provider owns the struct
    // and keyedRelease deletes it.
    size_t position;
    const uint8_t* pixels;
    size_t size;
    CColor key;
};

size_t keyedGetBytes(void* info, void* buffer, size_t count)
{
    auto* state = static_cast<KeyedProviderState*>(info);
    const size_t copied =
        copyColorKeyedBytes(state->pixels, state->size, state->position, state->key, static_cast<uint8_t*>(buffer), count);
    // position advances by exactly what was supplied, so the next read continues from there.
    state->position += copied;
    return copied;
}

off_t keyedSkipForward(void* info, off_t count)
{
    auto* state = static_cast<KeyedProviderState*>(info);
    // A skip of zero or less moves nothing, and a larger skip stops at the buffer end: a skip of
    // 100 with 40 bytes left moves 40.
    if (count <= 0)
        return 0;
    const size_t remaining = state->position < state->size ? state->size - state->position : 0;
    const size_t skipped = std::min(size_t(count), remaining);
    state->position += skipped;
    return off_t(skipped);
}

void keyedRewind(void* info) { static_cast<KeyedProviderState*>(info)->position = 0; }

void keyedRelease(void* info) { delete static_cast<KeyedProviderState*>(info); }

} // namespace

CGImageRef CBitmap::createImage(bool maskTransparent)
{
    // A cached image is handed out with a new reference whatever maskTransparent says; the key is
    // applied only when the image is built here.
    if (image)
        return CGImageRetain(image);
    if (!pixels)
        return nullptr;
    // Rows are width × 4 bytes, so a 10 × 5 buffer gives 200 bytes.
    const size_t bytes = size_t(width) * 4 * size_t(height);
    CGDataProviderRef provider = nullptr;
    if (maskTransparent) {
        auto* state = new KeyedProviderState{0, pixels, bytes, transparentColor};
        const CGDataProviderSequentialCallbacks callbacks = {0, keyedGetBytes, keyedSkipForward, keyedRewind,
                                                             keyedRelease};
        provider = CGDataProviderCreateSequential(state, &callbacks);
        if (!provider)
            delete state;
    } else {
        // The direct provider reads pixels in place and has no release callback, so the buffer has
        // to outlive any image built over it.
        provider = CGDataProviderCreateWithData(nullptr, pixels, bytes, nullptr);
    }
    if (!provider)
        return nullptr;
    // The image is built once and cached in image; the reference returned to the caller is an
    // extra one.
    image = CGImageCreate(size_t(width), size_t(height), 8, 32, size_t(width) * 4, genericRGBColorSpace(),
                          kCGImageAlphaFirst, provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return CGImageRetain(image);
}

void CBitmap::releaseCachedImage()
{
    // A loaded or wrapped image is the only copy of its pixels, so only a pixel-backed bitmap
    // drops its cache, to rebuild it later.
    if (!pixels)
        return;
    CGImageRelease(image);
    image = nullptr;
}

void CBitmap::setTransparentColor(const CColor& color)
{
    transparentColor = color;
    // A bitmap with alpha of its own only records the colour; nothing is masked.
    if (!noAlpha)
        return;
    if (pixels) {
        // For a pixel buffer the keyed image is built on the next createImage(true), so the cache
        // made with the old colour is dropped.
        releaseCachedImage();
        return;
    }
    if (!image || CGImageGetBitsPerComponent(image) != 8)
        return;
    // Each component's minimum and maximum are both the key's value, so only that exact colour is
    // masked, in the 0..255 values of the 8-bit components checked above.
    const CGFloat range[6] = {CGFloat(color.red), CGFloat(color.red), CGFloat(color.green),
                              CGFloat(color.green), CGFloat(color.blue), CGFloat(color.blue)};
    if (CGImageRef masked = CGImageCreateWithMaskingColors(image, range)) {
        CGImageRelease(image);
        image = masked;
        // The image now carries its own mask, so noAlpha turns false and later calls only record
        // the colour.
        noAlpha = false;
    }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    drawAlpha(context, rect, offset, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (!noAlpha) {
        drawAlpha(context, rect, offset, 255);
        return;
    }
    // When nothing is cached, createImage(true) caches the keyed image, and the drawAlpha call
    // below draws that cached image; the extra reference is released afterwards.
    CGImageRef masked = createImage(true);
    if (!masked)
        return;
    drawAlpha(context, rect, offset, 255);
    CGImageRelease(masked);
}

void CBitmap::drawAlpha(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha)
{
    if (!isLoaded() || !context || !context->getCGContext())
        return;
    CGContextRef cg = context->beginDraw(true);
    // An alpha of 128 gives about 0.50 opacity; at 255 the context's alpha is left as it was.
    if (alpha < 255)
        CGContextSetAlpha(cg, alpha / 255.0);
    CGImageRef drawn = createImage(false);
    if (drawn) {
        const CPoint& shift = context->offset;
        const CCoord left = rect.left + shift.x;
        const CCoord top = rect.top + shift.y;
        // The y axis is negated: with shift 0, a rect at top 10 with height 20 clips y from -30 to
        // -10.
        CGContextClipToRect(cg, CGRectMake(CGFloat(left), -CGFloat(top) - CGFloat(rect.height()), CGFloat(rect.width()),
                                           CGFloat(rect.height())));
        // Subtracting offset puts the point offset of the bitmap at the rect's top-left corner, so
        // an offset y of 40 shows the bitmap from its 40th row down.
        const CCoord imageLeft = left - offset.x;
        const CCoord imageTop = top - offset.y;
        CGContextDrawImage(cg, CGRectMake(CGFloat(imageLeft), -CGFloat(imageTop) - CGFloat(height), CGFloat(width),
                                          CGFloat(height)),
                           drawn);
        CGImageRelease(drawn);
    }
    // endDraw pairs with the beginDraw above on every path past the early return.
    context->endDraw();
}

} // namespace Lattice
