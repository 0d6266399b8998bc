// Bitmap and window contexts, snapshots and PNG files.
#include "coregraphics/CGInternal.h"

#include <AxoStandin/PNG.h>

#include <cstdint>
#include <cstring>

namespace axocg {

namespace {

constexpr size_t kMaxSide = 32767;  // cairo's image surface limit
// Every pixel is four 8-bit components.
constexpr size_t kBytesPerPixel = 4;

// Wraps the pixel buffer in a cairo image surface and starts the graphics state stack with one
// state. RGB24 is used when the layout's alpha byte is only padding.
CGContext* makeContext(unsigned char* data, bool ownsData, size_t width, size_t height, size_t bytesPerRow,
                       CGColorSpaceRef space, CGBitmapInfo info, const PixelLayout& layout, CGContext::Kind kind) {
  const cairo_format_t format = layout.alphaIsPadding ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(data, format, int(width), int(height), int(bytesPerRow));
  // On failure, only a buffer this code allocated is freed; a caller's buffer is left alone.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    if (ownsData) std::free(data);
    return nullptr;
  }
  CGContext* context = AxoCFNew<CGContext>(contextClass);
  context->kind = kind;
  context->surface = surface;
  context->cr = cairo_create(surface);
  context->data = data;
  context->ownsData = ownsData;
  context->width = width;
  context->height = height;
  context->bytesPerRow = bytesPerRow;
  context->bitmapInfo = info;
  context->space = retain(space);
  context->layout = layout;
  // Quartz's base space: y up from the bottom-left corner.
  cairo_matrix_init(&context->base, 1, 0, 0, -1, 0, double(height));
  // The stack starts with a single state whose transform is the base space.
  GState initial;
  initial.ctm = context->base;
  context->states.push_back(initial);
  return context;
}

// The release callback for a snapshot frees the malloc'd copy once the provider is done with it.
void freeSnapshot(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

}  // namespace

CGImageRef snapshotImage(CGContext* context) {
  // The whole buffer, padding included: 100 rows of 400 bytes give 40000 bytes.
  const size_t size = context->bytesPerRow * context->height;
  void* copy = std::malloc(size);
  if (!copy) return nullptr;
  // The flush lands pending cairo drawing in the buffer before the copy; later drawing does not
  // change the image.
  cairo_surface_flush(context->surface);
  std::memcpy(copy, context->data, size);
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, size, freeSnapshot);
  // A context without a colour space is snapshotted as generic RGB.
  CGImageRef image = CGImageCreate(context->width, context->height, 8, 32, context->bytesPerRow,
                                   context->space ? context->space : genericRGBSpace(), context->bitmapInfo,
                                   provider, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  return image;
}

}  // namespace axocg

using namespace axocg;

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || !space) return nullptr;
  // 16-bit, 32-bit and float components are reported as unsupported; other bit depths below return
  // NULL silently.
  if (bitsPerComponent == 16 || bitsPerComponent == 32 || (bitmapInfo & kCGBitmapFloatComponents)) {
    AXO_CG_UNSUPPORTED("bitmap contexts of other than 8 bits per component");
    return nullptr;
  }
  if (bitsPerComponent != 8) return nullptr;
  PixelLayout layout;
  // Only premultiplied layouts are accepted.
  if (!layoutFromBitmapInfo(bitmapInfo, layout) || !layout.premultiplied) return nullptr;
  // Zero asks for tightly packed rows of width × 4 bytes.
  if (bytesPerRow == 0) bytesPerRow = width * kBytesPerPixel;
  // Rows must hold every pixel and stay 4-byte aligned: a width of 10 needs at least 40 bytes, in
  // steps of 4.
  if (bytesPerRow < width * kBytesPerPixel || bytesPerRow % kBytesPerPixel != 0) return nullptr;
  // cairo takes the row length as an int.
  if (bytesPerRow > size_t(INT32_MAX)) return nullptr;

  bool ownsData = false;
  if (!data) {
    // calloc zeroes the pixels and fails on an overflowing height × bytesPerRow; the context owns
    // this buffer.
    data = std::calloc(height, bytesPerRow);
    if (!data) return nullptr;
    ownsData = true;
  }
  return makeContext(static_cast<unsigned char*>(data), ownsData, width, height, bytesPerRow, space, bitmapInfo,
                     layout, CGContext::Kind::Bitmap);
}

// Draws into the caller's buffer, which the context never owns, with a fixed premultiplied 32-bit
// little-endian layout.
CGContextRef AxoCGWindowContextCreate(void* data, size_t width, size_t height, size_t bytesPerRow) {
  if (!data || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (bytesPerRow < width * kBytesPerPixel || bytesPerRow % kBytesPerPixel != 0) return nullptr;
  if (bytesPerRow > size_t(INT32_MAX)) return nullptr;
  constexpr CGBitmapInfo kNativeInfo = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
  PixelLayout layout;
  layoutFromBitmapInfo(kNativeInfo, layout);
  return makeContext(static_cast<unsigned char*>(data), false, width, height, bytesPerRow, genericRGBSpace(),
                     kNativeInfo, layout, CGContext::Kind::Window);
}

// Window contexts get no image from here, but AxoCGContextWritePNG still snapshots them.
CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
  if (!context || context->kind != CGContext::Kind::Bitmap) return nullptr;
  return snapshotImage(context);
}

namespace {
// The accessors below return 0 or NULL for window contexts and for NULL.
bool isBitmap(CGContextRef context) { return context && context->kind == CGContext::Kind::Bitmap; }
}  // namespace

void* CGBitmapContextGetData(CGContextRef context) { return isBitmap(context) ? context->data : nullptr; }
size_t CGBitmapContextGetWidth(CGContextRef context) { return isBitmap(context) ? context->width : 0; }
size_t CGBitmapContextGetHeight(CGContextRef context) { return isBitmap(context) ? context->height : 0; }
// These are constants, because creation accepts only 8 bits per component and 4 bytes per pixel.
size_t CGBitmapContextGetBitsPerComponent(CGContextRef context) { return isBitmap(context) ? 8 : 0; }
size_t CGBitmapContextGetBitsPerPixel(CGContextRef context) { return isBitmap(context) ? 32 : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef context) { return isBitmap(context) ? context->bytesPerRow : 0; }
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context) {
  return isBitmap(context) ? context->space : nullptr;
}
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef context) {
  // Only the alpha bits of the stored bitmap info are kept.
  return isBitmap(context) ? CGImageAlphaInfo(context->bitmapInfo & kCGBitmapAlphaInfoMask) : kCGImageAlphaNone;
}
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context) {
  return isBitmap(context) ? context->bitmapInfo : 0;
}

// Writes the image's cairo surface; false on NULL arguments, a missing surface or a failed write.
bool AxoCGImageWritePNG(CGImageRef image, const char* path) {
  if (!image || !path) return false;
  cairo_surface_t* pixels = image->cairoSurface();
  if (!pixels) return false;
  return cairo_surface_write_to_png(pixels, path) == CAIRO_STATUS_SUCCESS;
}

// Works for both kinds of context by snapshotting the pixels first, so the file shows the drawing
// flushed so far.
bool AxoCGContextWritePNG(CGContextRef context, const char* path) {
  if (!context || !path) return false;
  CGImageRef image = snapshotImage(context);
  const bool written = AxoCGImageWritePNG(image, path);
  CGImageRelease(image);
  return written;
}
