// Image sources: PNG, BMP and JPEG files, decoded when the source is made.
// PICT and every other format are unreadable (no source).
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CGImage.h>

typedef struct AxoCGImageSource* CGImageSourceRef;

extern "C" {

// Option keys (values are CFBooleans). Decoded pixels are always kept and
// images are always 32 bits per pixel, so both options hold whatever their
// value; the second key has no constant and is made with
// CFSTR("kCGImageSourceShouldPreferRGB32").
extern const CFStringRef kCGImageSourceShouldCache;

// Property keys: the size as CFNumbers, and whether the image carries an
// alpha channel: PNG with alpha or with a transparency chunk (palette
// transparency included). BMP and JPEG never do.
extern const CFStringRef kCGImagePropertyPixelWidth;
extern const CFStringRef kCGImagePropertyPixelHeight;
extern const CFStringRef kCGImagePropertyHasAlpha;

CFTypeID CGImageSourceGetTypeID(void);

// NULL when the file cannot be read or is not a whole image of a supported
// format (a truncated file included).
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);
// 1 for every source: the formats hold one image.
size_t CGImageSourceGetCount(CGImageSourceRef source);
// +1 dictionary with the three properties; NULL for an index other than 0.
CFDictionaryRef CGImageSourceCopyPropertiesAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
// +1 image: 8 bits per component, 32 bits per pixel in R, G, B, A byte
// order, alpha not premultiplied (kCGImageAlphaLast), or the fourth byte
// padding (kCGImageAlphaNoneSkipLast) without alpha. NULL for an index
// other than 0.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);

}  // extern "C"
