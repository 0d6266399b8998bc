// Bitmap contexts over caller memory. The memory holds the byte order the
// bitmap info names (0x4002: premultiplied A, R, G, B) whenever the caller can
// look at it, i.e. between any two calls.
#pragma once

#include <CoreGraphics/CGContext.h>

CG_EXTERN_C_BEGIN

// +1. 8 bits per component, 32 bits per pixel, premultiplied or padding alpha,
// any 32-bit byte order, an RGB space; rows a multiple of 4 bytes and at least
// width x 4. NULL data makes the context own zeroed memory. NULL for anything
// else or a zero size.
CG_EXTERN CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                             size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
// +1 image of a copy of the current pixels (later drawing does not change it).
CG_EXTERN CGImageRef CGBitmapContextCreateImage(CGContextRef context);
// Each answers 0 or NULL for a context that is not a bitmap context.
CG_EXTERN void* CGBitmapContextGetData(CGContextRef context);
CG_EXTERN size_t CGBitmapContextGetWidth(CGContextRef context);
CG_EXTERN size_t CGBitmapContextGetHeight(CGContextRef context);
CG_EXTERN size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
CG_EXTERN size_t CGBitmapContextGetBitsPerPixel(CGContextRef context);
CG_EXTERN size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CG_EXTERN CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context);  // not retained
CG_EXTERN CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef context);
CG_EXTERN CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);

CG_EXTERN_C_END
