// Private model of the Quartz 2D stand-in: the objects behind the opaque
// references and the helpers shared by the coregraphics and coretext sources.
#pragma once

#include <AxoStandin/CGProbe.h>
#include <CoreGraphics/CoreGraphics.h>

#include <cairo.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "coregraphics/CGObject.h"

namespace axocg {

// A call outside what the stand-in implements: loud in checked builds, a plain
// failure answer otherwise.
#define AXO_CG_UNSUPPORTED(what) AxoStandinFault(__func__, what)

struct RGBA {
  CGFloat r = 0, g = 0, b = 0, a = 1;
};

// Where the four channels of a 32-bit pixel sit in memory, and whether the
// alpha byte is only padding.
struct PixelLayout {
  int alphaByte = 0, redByte = 1, greenByte = 2, blueByte = 3;
  bool alphaIsPadding = false;
  bool premultiplied = true;
  // cairo's native ARGB32 word on a little-endian machine: B, G, R, A.
  bool isNative() const { return alphaByte == 3 && redByte == 2 && greenByte == 1 && blueByte == 0; }
};

// Answers false for 32-bit layouts the stand-in cannot express.
bool layoutFromBitmapInfo(CGBitmapInfo info, PixelLayout& layout);

}  // namespace axocg

struct CGColorSpace : AxoCFObject {
  enum class Model { RGB };
  Model model = Model::RGB;
};

struct CGColor : AxoCFObject {
  CGColorSpaceRef space = nullptr;  // retained
  axocg::RGBA rgba;
  CGFloat components[4] = {0, 0, 0, 1};
  ~CGColor();
};

struct CGDataProvider : AxoCFObject {
  enum class Kind { Direct, Sequential };
  Kind kind = Kind::Direct;
  void* info = nullptr;
  const void* data = nullptr;
  size_t size = 0;
  CGDataProviderReleaseDataCallback releaseData = nullptr;
  CGDataProviderSequentialCallbacks sequential{};
  ~CGDataProvider();
  // Copies up to `count` bytes from the start of the data; the answer is how
  // many arrived.
  size_t read(unsigned char* out, size_t count) const;
};

struct CGImage : AxoCFObject {
  size_t width = 0, height = 0;
  size_t bitsPerComponent = 8, bitsPerPixel = 32, bytesPerRow = 0;
  CGBitmapInfo bitmapInfo = 0;
  CGColorSpaceRef space = nullptr;        // retained
  CGDataProviderRef provider = nullptr;   // retained
  bool shouldInterpolate = false;
  bool hasMaskingColors = false;
  CGFloat maskingColors[6] = {0, 0, 0, 0, 0, 0};  // min, max per colour channel
  // The pixels converted for cairo (premultiplied native ARGB32), made on first use.
  mutable cairo_surface_t* surface = nullptr;
  ~CGImage();
  cairo_surface_t* cairoSurface() const;
};

struct CGPathElementRecord {
  CGPathElementType type;
  CGPoint points[3];
};

struct CGPath : AxoCFObject {
  std::vector<CGPathElementRecord> elements;
  bool hasCurrentPoint = false;
  CGPoint currentPoint = {0, 0};
  CGPoint subpathStart = {0, 0};
};

struct CGGradient : AxoCFObject {
  struct Stop {
    CGFloat location;
    axocg::RGBA colour;
  };
  std::vector<Stop> stops;
};

namespace axocg {

extern AxoCFClass colorSpaceClass;
extern AxoCFClass colorClass;
extern AxoCFClass dataProviderClass;
extern AxoCFClass imageClass;
extern AxoCFClass pathClass;
extern AxoCFClass gradientClass;
extern AxoCFClass contextClass;

RGBA colourFromComponents(const CGFloat* components);
CGColorSpace* genericRGBSpace();

struct GState {
  cairo_matrix_t ctm;  // user space to device space (cairo's y-down pixels)
  RGBA fill;
  RGBA stroke;
  CGFloat lineWidth = 1;
  CGLineCap cap = kCGLineCapButt;
  CGLineJoin join = kCGLineJoinMiter;
  CGFloat miterLimit = 10;
  std::vector<double> dashes;
  CGFloat dashPhase = 0;
  bool shouldAntialias = true;
  bool allowsAntialias = true;
  bool shouldSmoothFonts = true;
  CGFloat alpha = 1;
  CGInterpolationQuality interpolation = kCGInterpolationDefault;
};

}  // namespace axocg

struct CGContext : AxoCFObject {
  enum class Kind { Bitmap, Window };
  Kind kind = Kind::Bitmap;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  unsigned char* data = nullptr;
  bool ownsData = false;
  size_t width = 0, height = 0, bytesPerRow = 0;
  size_t bitsPerComponent = 8, bitsPerPixel = 32;
  CGBitmapInfo bitmapInfo = 0;
  CGColorSpaceRef space = nullptr;  // retained
  axocg::PixelLayout layout;
  cairo_matrix_t base;  // Quartz's y-up base space over cairo's pixels
  std::vector<axocg::GState> states;  // back() is the current state
  // Text matrix; its translation is the text position. Not part of the
  // graphics state, as on the platform.
  CGAffineTransform textMatrix = {1, 0, 0, 1, 0, 0};
  std::array<unsigned long, kAxoCGCallCount> calls{};
  AxoCGStrokeRecord lastStroke{};
  bool hasStroked = false;

  ~CGContext();

  axocg::GState& state() { return states.back(); }
  const axocg::GState& state() const { return states.back(); }
  void count(AxoCGCall call) { ++calls[call]; }
};

namespace axocg {

// cairo's matrix and Quartz's transform hold the same six numbers.
inline cairo_matrix_t toCairo(const CGAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}
inline CGAffineTransform toQuartz(const cairo_matrix_t& m) {
  return CGAffineTransformMake(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
}
bool isInvertible(const cairo_matrix_t& m);

// Device-space pixel rectangle, half-open.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Bracket around every operation that touches a context's pixels: the
// caller's memory is brought into cairo's order for the box the operation
// can reach and back into the caller's order afterwards, so between calls the
// caller always sees its own byte order.
class PixelAccess {
 public:
  PixelAccess(CGContext* context, PixelBox box);
  ~PixelAccess();
  PixelAccess(const PixelAccess&) = delete;
  PixelAccess& operator=(const PixelAccess&) = delete;

 private:
  CGContext* context_;
  PixelBox box_;
};

// The device box of user-space extents under `ctm`, grown by a pixel of
// margin and limited to the current clip and the surface.
PixelBox deviceBox(CGContext* context, double x0, double y0, double x1, double y1, const cairo_matrix_t& ctm);
PixelBox clipBox(CGContext* context);

// cairo consumes the current path when clipping or filling a helper shape;
// Quartz keeps it. This saves it (in device space) and puts it back.
class PathKeeper {
 public:
  explicit PathKeeper(cairo_t* cr);
  ~PathKeeper();
  PathKeeper(const PathKeeper&) = delete;
  PathKeeper& operator=(const PathKeeper&) = delete;

 private:
  cairo_t* cr_;
  cairo_path_t* path_ = nullptr;
};

void applyAntialias(CGContext* context);
// Solid source for a paint in the given colour, with the global alpha applied.
void setSourceColour(CGContext* context, const RGBA& colour);

// Receives path elements in user space; arcs, rectangles and ellipses are
// turned into these by the shape builders below, shared by standalone paths
// and the context's current path.
class PathSink {
 public:
  virtual ~PathSink() = default;
  virtual void moveTo(CGPoint p) = 0;
  virtual void lineTo(CGPoint p) = 0;
  virtual void curveTo(CGPoint c1, CGPoint c2, CGPoint p) = 0;
  virtual void quadTo(CGPoint c, CGPoint p) = 0;
  virtual void close() = 0;
  virtual bool hasCurrentPoint() const = 0;
};
void addRect(PathSink& sink, CGRect rect);
// Feeds a standalone path's elements (a copy: the sink may be that path).
void replay(PathSink& sink, std::vector<CGPathElementRecord> elements);
void addEllipse(PathSink& sink, CGRect rect);
void addArc(PathSink& sink, CGPoint centre, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);

// An image made from a copy of the context's pixels in their own layout;
// works for window contexts too.
CGImageRef snapshotImage(CGContext* context);

// Byte-order conversion between a caller layout and cairo's native word.
void toNative(unsigned char* row, size_t pixels, const PixelLayout& layout);
void fromNative(unsigned char* row, size_t pixels, const PixelLayout& layout);

// Premultiplies 8-bit c by 8-bit a, rounding to nearest.
inline uint32_t premultiply(uint32_t c, uint32_t a) { return (c * a + 127) / 255; }

}  // namespace axocg
