// Images: a pixel format, a colour space and a data provider.
#pragma once

#include <CoreGraphics/CGColorSpace.h>
#include <CoreGraphics/CGDataProvider.h>

typedef struct CGImage* CGImageRef;

enum CGImageAlphaInfo : uint32_t {
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaLast = 3,
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipLast = 5,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGImageAlphaOnly = 7,
};

// Alpha information in the low bits, byte order above. The default byte
// order puts the components in memory in the order the alpha info names them
// (alpha first: A, R, G, B).
typedef uint32_t CGBitmapInfo;
enum : uint32_t {
  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapFloatComponents = 1u << 8,
  kCGBitmapByteOrderMask = 0x7000,
  kCGBitmapByteOrderDefault = 0u << 12,
  kCGBitmapByteOrder16Little = 1u << 12,
  kCGBitmapByteOrder32Little = 2u << 12,
  kCGBitmapByteOrder16Big = 3u << 12,
  kCGBitmapByteOrder32Big = 4u << 12,
};

enum CGColorRenderingIntent : int32_t {
  kCGRenderingIntentDefault = 0,
  kCGRenderingIntentAbsoluteColorimetric,
  kCGRenderingIntentRelativeColorimetric,
  kCGRenderingIntentPerceptual,
  kCGRenderingIntentSaturation,
};

CG_EXTERN_C_BEGIN

// +1. The stand-in reads 8 bits per component: 32 bits per pixel with any
// alpha placement and byte order, or 24 bits per pixel without alpha, in an
// RGB space. NULL for anything else, for rows too short, or for a direct
// provider holding fewer than bytesPerRow x height bytes. decode must be NULL.
CG_EXTERN CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                                   CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                                   CGColorRenderingIntent intent);
// +1 copy whose pixels with every colour component inside its range
// (components[2i] .. components[2i + 1], in 0..255) are transparent. NULL for
// images with alpha (padding alpha is fine) or with other than 8 bits.
CG_EXTERN CGImageRef CGImageCreateWithMaskingColors(CGImageRef image, const CGFloat* components);
CG_EXTERN CGImageRef CGImageRetain(CGImageRef image);  // NULL tolerated
CG_EXTERN void CGImageRelease(CGImageRef image);       // NULL tolerated
CG_EXTERN size_t CGImageGetWidth(CGImageRef image);
CG_EXTERN size_t CGImageGetHeight(CGImageRef image);
CG_EXTERN size_t CGImageGetBitsPerComponent(CGImageRef image);
CG_EXTERN size_t CGImageGetBitsPerPixel(CGImageRef image);
CG_EXTERN size_t CGImageGetBytesPerRow(CGImageRef image);
CG_EXTERN CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CG_EXTERN CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CG_EXTERN CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);     // not retained
CG_EXTERN CGDataProviderRef CGImageGetDataProvider(CGImageRef image); // not retained
CG_EXTERN bool CGImageGetShouldInterpolate(CGImageRef image);
CG_EXTERN CFTypeID CGImageGetTypeID(void);

CG_EXTERN_C_END
