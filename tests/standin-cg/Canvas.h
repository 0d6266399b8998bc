// A small bitmap context over zeroed memory in the toolkits' layout
// (premultiplied A, R, G, B bytes), with pixel reads from the top-left.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace axotest {

struct Pixel {
  int a, r, g, b;
};

inline bool operator==(const Pixel& x, const Pixel& y) {
  return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
}

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "ARGB(" << p.a << ", " << p.r << ", " << p.g << ", " << p.b << ")";
}

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{255, 255, 0, 0};
constexpr Pixel kGreen{255, 0, 255, 0};
constexpr Pixel kBlue{255, 0, 0, 255};
constexpr Pixel kBlack{255, 0, 0, 0};
constexpr Pixel kWhite{255, 255, 255, 255};

// The toolkits' bitmap info: premultiplied alpha first, 32-bit big-endian.
constexpr uint32_t kToolkitBitmapInfo = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big;

class Canvas {
 public:
  // flipped: y grows downwards from the top-left, as the toolkits set it up.
  explicit Canvas(size_t width = 40, size_t height = 40, bool flipped = true)
      : width_(width), height_(height), bytes_(width * height * 4, 0) {
    space_ = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    context_ = CGBitmapContextCreate(bytes_.data(), width, height, 8, width * 4, space_, kToolkitBitmapInfo);
    CGContextSetShouldAntialias(context_, false);
    if (flipped) {
      CGContextTranslateCTM(context_, 0, CGFloat(height));
      CGContextScaleCTM(context_, 1, -1);
    }
  }
  ~Canvas() {
    CGContextRelease(context_);
    CGColorSpaceRelease(space_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  CGContextRef context() const { return context_; }
  CGColorSpaceRef space() const { return space_; }
  uint8_t* bytes() { return bytes_.data(); }
  size_t width() const { return width_; }
  size_t height() const { return height_; }

  // Column x, row y counted from the top row of memory.
  Pixel at(size_t x, size_t y) const {
    const uint8_t* p = bytes_.data() + (y * width_ + x) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
  }
  void set(size_t x, size_t y, Pixel v) {
    uint8_t* p = bytes_.data() + (y * width_ + x) * 4;
    p[0] = uint8_t(v.a);
    p[1] = uint8_t(v.r);
    p[2] = uint8_t(v.g);
    p[3] = uint8_t(v.b);
  }

 private:
  size_t width_, height_;
  std::vector<uint8_t> bytes_;
  CGColorSpaceRef space_ = nullptr;
  CGContextRef context_ = nullptr;
};

// A 2 x 2 image, rows top first: red, green / blue, white; straight alpha
// first as the compact toolkit's bitmaps hold it.
struct QuadImage {
  uint8_t bytes[16] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};
  CGImageRef image = nullptr;
  QuadImage() {
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, sizeof bytes, nullptr);
    image = CGImageCreate(2, 2, 8, 32, 8, space, kCGImageAlphaFirst, provider, nullptr, false,
                          kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
  }
  ~QuadImage() { CGImageRelease(image); }
};

}  // namespace axotest
