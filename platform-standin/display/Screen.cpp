// Snapshots: a window's pixels as an image, and the first screen as a user
// sees it, the visible windows composited over the desktop.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/PNG.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace axo::standin::objc {

// Converts premultiplied words, with alpha in the top byte, into straight RGBA bytes with
// rounding. Example: channel 64 at alpha 128 gives (64·255 + 64) / 128 = 128. A pixel with alpha 0
// becomes all zero bytes.
std::vector<uint8_t> straightRGBA(const uint32_t* words, size_t count) {
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t word = words[i];
    const unsigned a = word >> 24;
    const unsigned premultiplied[3] = {(word >> 16) & 0xff, (word >> 8) & 0xff, word & 0xff};
    for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = uint8_t(a == 0 ? 0 : (premultiplied[c] * 255 + a / 2) / a);
    rgba[i * 4 + 3] = uint8_t(a);
  }
  return rgba;
}

namespace {

// The provider's release callback. It deletes the vector that imageFromRGBA allocated, so the
// pixels live exactly as long as the image's data.
void freeBytes(void* info, const void*, size_t) { delete static_cast<std::vector<uint8_t>*>(info); }

// Straight R, G, B, A rows from the top as an image (count 1).
CGImageRef imageFromRGBA(std::vector<uint8_t> rgba, size_t width, size_t height) {
  // Returns null for an empty size, which writeScreenPNG checks for.
  if (width == 0 || height == 0) return nullptr;
  auto* bytes = new std::vector<uint8_t>(std::move(rgba));
  CGDataProviderRef provider = CGDataProviderCreateWithData(bytes, bytes->data(), bytes->size(), &freeBytes);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The format is 8 bits per component, 32 bits per pixel and width·4 bytes per row. Alpha last
  // with big-endian order means the bytes run R, G, B, A, matching the input vector.
  CGImageRef image = CGImageCreate(width, height, 8, 32, width * 4, space,
                                   kCGImageAlphaLast | kCGBitmapByteOrder32Big, provider, nullptr, false,
                                   kCGRenderingIntentDefault);
  // Under Core Graphics ownership rules, the image keeps its own references, so the local ones are
  // released here.
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  return image;
}

// The desktop behind every window.
constexpr double kDesktopGrey = 0.25;

}  // namespace

}  // namespace axo::standin::objc

namespace axo::standin {

// Null when the window yields no pixels.
CGImageRef windowImage(id window) {
  size_t width = 0, height = 0;
  std::vector<uint8_t> rgba = windowPixelsRGBA(window, &width, &height);
  return objc::imageFromRGBA(std::move(rgba), width, height);
}

std::vector<uint8_t> screenPixelsRGBA(size_t* width, size_t* height) {
  const CGRect screen = screenFrames().front();
  // Negative sizes clamp to zero. Such a surface then produces no pixels, and both reported sizes
  // are 0.
  const int w = int(std::max<CGFloat>(0, screen.size.width));
  const int h = int(std::max<CGFloat>(0, screen.size.height));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, objc::kDesktopGrey, objc::kDesktopGrey, objc::kDesktopGrey);
  cairo_paint(cr);

  std::vector<id> shown;
  for (id window : objc::windowsBackToFront()) {
    if (objc::send<BOOL>(window, objc::sel("isVisible"))) shown.push_back(window);
  }
  // The stable sort orders windows by level while keeping their back-to-front order within each
  // level, so later, higher windows paint over earlier ones.
  std::stable_sort(shown.begin(), shown.end(), [](id a, id b) {
    return objc::send<NSInteger>(a, objc::sel("level")) < objc::send<NSInteger>(b, objc::sel("level"));
  });
  for (id window : shown) {
    CGContextRef context = windowContext(window);
    // Windows without a drawing context are skipped and leave the desktop showing.
    if (context == nullptr) continue;
    CGContextFlush(context);
    size_t ww = 0;
    const std::vector<uint32_t>& words = objc::windowBackingPixels(window, &ww);
    const int wh = int(words.size() / ww);
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(words.data())), CAIRO_FORMAT_ARGB32, int(ww), wh,
        int(ww * 4));
    // Screen y runs up from the bottom of the first screen; pixels from the top.
    const NSRect frame = objc::send<NSRect>(window, objc::sel("frame"));
    const double x = std::floor(frame.origin.x - screen.origin.x);
    // Example: on a 1080-pixel-tall screen at y 0, a frame at y 730 with height 300 is placed with
    // its top at pixel row 1080 − 730 − 300 = 50.
    const double top = std::floor(screen.origin.y + screen.size.height - frame.origin.y - frame.size.height);
    cairo_set_source_surface(cr, source, x, top);
    cairo_paint_with_alpha(cr, objc::send<CGFloat>(window, objc::sel("alphaValue")));
    cairo_surface_destroy(source);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<uint8_t> rgba;
  // If the surface failed, or has zero size, the result is empty and both sizes are reported as 0.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && w > 0 && h > 0) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    rgba.reserve(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
      // Rows are converted one at a time because the stride may exceed w·4 bytes.
      const std::vector<uint8_t> row = objc::straightRGBA(reinterpret_cast<const uint32_t*>(data + y * stride), size_t(w));
      rgba.insert(rgba.end(), row.begin(), row.end());
    }
  }
  cairo_surface_destroy(surface);
  if (width != nullptr) *width = rgba.empty() ? 0 : size_t(w);
  if (height != nullptr) *height = rgba.empty() ? 0 : size_t(h);
  return rgba;
}

CGImageRef screenImage() {
  size_t width = 0, height = 0;
  std::vector<uint8_t> rgba = screenPixelsRGBA(&width, &height);
  return objc::imageFromRGBA(std::move(rgba), width, height);
}

// False when there is no image or when the write fails.
bool writeScreenPNG(const std::string& path) {
  CGImageRef image = screenImage();
  const bool written = image != nullptr && AxoCGImageWritePNG(image, path.c_str());
  CGImageRelease(image);
  return written;
}

}  // namespace axo::standin
