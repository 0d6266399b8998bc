// Drawing contexts over cairo.
//
// Sections: pixel access and helpers; state; transforms; colours; the current
// path; painting; clipping; text matrix; probes.
//
// cairo's matrix stays at identity between calls: the stand-in keeps the
// Quartz transform itself and feeds cairo device-space points, so the path is
// fixed in device space as it is built (as on the platform), a singular
// transform never reaches cairo (it would put the cairo context into a
// permanent error state), and the transform is installed only for the
// operations that read it (stroke pens, images, gradients, glyphs).
#include "coregraphics/CGInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace axocg {

// Implements Quartz-style drawing contexts on top of cairo. Each context keeps a vector of
// graphics states (transform, colours, line settings, alpha, antialiasing), and
// cairo_save/cairo_restore keep cairo's clip stack in step with it. Path calls pass points through
// the current state's transform before handing them to cairo, so cairo's matrix stays at identity.
// Painting calls work out a pixel box from fill, stroke or image extents, and PixelAccess converts
// that box of the buffer to B, G, R, A byte order for the duration of the draw, then back. Call
// counters and the settings of the last stroke are kept for the probe functions at the end.
AxoCFClass contextClass = AxoCFCppClass<CGContext>("CGContext");

// ---- Pixel access and helpers -------------------------------------------------

void toNative(unsigned char* row, size_t pixels, const PixelLayout& layout) {
  // Rewrites each 4-byte pixel in place from the layout's byte positions to B, G, R, A order; a
  // padding alpha byte becomes 255, so the pixel reads as opaque.
  if (layout.isNative()) return;
  for (size_t i = 0; i < pixels; ++i) {
    unsigned char* p = row + 4 * i;
    const unsigned char a = layout.alphaIsPadding ? 255 : p[layout.alphaByte];
    const unsigned char r = p[layout.redByte], g = p[layout.greenByte], b = p[layout.blueByte];
    // All four bytes are read into locals before any write, because the positions read and written
    // overlap; writing blue to byte 0 first would destroy a red byte stored there.
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
  }
}

void fromNative(unsigned char* row, size_t pixels, const PixelLayout& layout) {
  // Exact inverse of toNative, except that a padding alpha byte is written back as 255 rather than
  // its old value.
  if (layout.isNative()) return;
  for (size_t i = 0; i < pixels; ++i) {
    unsigned char* p = row + 4 * i;
    const unsigned char b = p[0], g = p[1], r = p[2];
    const unsigned char a = layout.alphaIsPadding ? 255 : p[3];
    p[layout.alphaByte] = a;
    p[layout.redByte] = r;
    p[layout.greenByte] = g;
    p[layout.blueByte] = b;
  }
}

PixelAccess::PixelAccess(CGContext* context, PixelBox box) : context_(context), box_(box) {
  if (box_.empty() || context_->layout.isNative()) return;
  // Each row starts at y * bytesPerRow + x0 * 4; for example, with y 3, x0 2 and 40 bytes per row,
  // the row starts at byte 128.
  for (int y = box_.y0; y < box_.y1; ++y)
    toNative(context_->data + size_t(y) * context_->bytesPerRow + size_t(box_.x0) * 4, size_t(box_.x1 - box_.x0),
             context_->layout);
  // The bytes changed without cairo's knowledge, so cairo is told to drop any cached copy of this
  // rectangle before drawing.
  cairo_surface_mark_dirty_rectangle(context_->surface, box_.x0, box_.y0, box_.x1 - box_.x0, box_.y1 - box_.y0);
}

PixelAccess::~PixelAccess() {
  // Pending cairo drawing must reach memory before the bytes are converted back; the painting
  // functions rely on this by closing a brace scope right after their cairo call.
  cairo_surface_flush(context_->surface);
  if (box_.empty() || context_->layout.isNative()) return;
  for (int y = box_.y0; y < box_.y1; ++y)
    fromNative(context_->data + size_t(y) * context_->bytesPerRow + size_t(box_.x0) * 4,
               size_t(box_.x1 - box_.x0), context_->layout);
}

namespace {

// When the boxes don't overlap, the result has x0 >= x1 or y0 >= y1.
PixelBox intersect(PixelBox a, PixelBox b) {
  return PixelBox{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Device-space doubles to a pixel box with one pixel of margin, clamped to
// the surface (which also keeps huge or infinite extents out of int range).
PixelBox boxFromDevice(const CGContext* context, double x0, double y0, double x1, double y1) {
  constexpr double kMargin = 1;
  // NaN maps to 0 and every value is clamped to [0, limit]. For example, on a 100-wide surface x0
  // 10.3 and x1 20.2 give floor(9.3) = 9 and ceil(21.2) = 22.
  auto clampTo = [](double v, double limit) { return std::isnan(v) ? 0 : std::min(limit, std::max(0.0, v)); };
  const double w = double(context->width), h = double(context->height);
  return PixelBox{int(clampTo(std::floor(x0 - kMargin), w)), int(clampTo(std::floor(y0 - kMargin), h)),
                  int(clampTo(std::ceil(x1 + kMargin), w)), int(clampTo(std::ceil(y1 + kMargin), h))};
}

}  // namespace

PixelBox clipBox(CGContext* context) {
  // cairo answers in its current user space; the box is wanted in pixels.
  cairo_matrix_t current;
  cairo_get_matrix(context->cr, &current);
  cairo_identity_matrix(context->cr);
  double x0, y0, x1, y1;
  cairo_clip_extents(context->cr, &x0, &y0, &x1, &y1);
  // Putting the old matrix back matters because strokeCurrentPath reaches this through deviceBox
  // while its stroke transform is installed.
  cairo_set_matrix(context->cr, &current);
  return boxFromDevice(context, x0, y0, x1, y1);
}

// Maps the four corners through ctm, takes their bounding box and intersects it with the clip.
// Under a scale of 2, extents (1,1)-(3,4) become (2,2)-(6,8), and (1,1)-(7,9) once the margin is
// added.
PixelBox deviceBox(CGContext* context, double x0, double y0, double x1, double y1, const cairo_matrix_t& ctm) {
  const double xs[4] = {x0, x1, x0, x1};
  const double ys[4] = {y0, y0, y1, y1};
  double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    cairo_matrix_transform_point(&ctm, &x, &y);
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  return intersect(boxFromDevice(context, left, top, right, bottom), clipBox(context));
}

PathKeeper::PathKeeper(cairo_t* cr) : cr_(cr) {
  // Only a path with a current point is saved; the caller's path is then cleared, so the shape is
  // built on an empty path.
  if (cairo_has_current_point(cr_)) path_ = cairo_copy_path(cr_);
  cairo_new_path(cr_);
}

PathKeeper::~PathKeeper() {
  // Whatever the painting left is discarded first, so the caller's saved path comes back exactly
  // as it was; the copy is freed after it has been appended.
  cairo_new_path(cr_);
  if (!path_) return;
  cairo_append_path(cr_, path_);
  cairo_path_destroy(path_);
}

void applyAntialias(CGContext* context) {
  const GState& s = context->state();
  // Edges are antialiased only when both the should and the allows flags are set.
  cairo_set_antialias(context->cr, s.shouldAntialias && s.allowsAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void setSourceColour(CGContext* context, const RGBA& c) {
  // The state alpha scales the colour's own alpha; colour alpha 0.5 under state alpha 0.4 paints
  // at 0.2.
  cairo_set_source_rgba(context->cr, c.r, c.g, c.b, c.a * context->state().alpha);
}

namespace {

// Builds the context's current path in device space.
class CairoSink : public PathSink {
 public:
  // Copies the transform and maps every incoming point through it, so the path reaches cairo in
  // device space while cairo's own matrix stays at identity.
  CairoSink(CGContext* context, const cairo_matrix_t& m) : cr_(context->cr), m_(m) {}
  void moveTo(CGPoint p) override {
    apply(p);
    cairo_move_to(cr_, p.x, p.y);
  }
  void lineTo(CGPoint p) override {
    // As on the platform, a line needs a current point; without one it is dropped.
    if (!cairo_has_current_point(cr_)) return;
    apply(p);
    cairo_line_to(cr_, p.x, p.y);
  }
  void curveTo(CGPoint c1, CGPoint c2, CGPoint p) override {
    if (!cairo_has_current_point(cr_)) return;
    apply(c1);
    apply(c2);
    apply(p);
    cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
  }
  void quadTo(CGPoint c, CGPoint p) override {
    if (!cairo_has_current_point(cr_)) return;
    // The current point is read before c and p are transformed, because cairo already holds it in
    // device space; converting to a cubic after the affine map gives the same curve.
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    apply(c);
    apply(p);
    constexpr double kTwoThirds = 2.0 / 3.0;
    // Degree elevation of the quadratic: the cubic's control points lie two thirds of the way from
    // each end toward c. Start (0,0), c (3,3) and end (6,0) give (2,2) and (4,2).
    cairo_curve_to(cr_, x0 + kTwoThirds * (c.x - x0), y0 + kTwoThirds * (c.y - y0), p.x + kTwoThirds * (c.x - p.x),
                   p.y + kTwoThirds * (c.y - p.y), p.x, p.y);
  }
  void close() override {
    if (cairo_has_current_point(cr_)) cairo_close_path(cr_);
  }
  bool hasCurrentPoint() const override { return cairo_has_current_point(cr_); }

 private:
  void apply(CGPoint& p) const { cairo_matrix_transform_point(&m_, &p.x, &p.y); }
  cairo_t* cr_;
  cairo_matrix_t m_;
};

// Dashes are valid only when every length is finite and non-negative and at least one is positive.
// NaN fails the first test, and an empty or all-zero list means a solid line.
bool validDashes(const std::vector<double>& dashes) {
  bool anyPositive = false;
  for (const double d : dashes) {
    if (!(d >= 0) || !std::isfinite(d)) return false;
    if (d > 0) anyPositive = true;
  }
  return anyPositive;
}

void fillCurrentPath(CGContext* context, cairo_fill_rule_t rule, bool preserve) {
  cairo_t* cr = context->cr;
  // With no path, nothing is drawn and no fill is counted.
  if (!cairo_has_current_point(cr)) return;
  cairo_set_fill_rule(cr, rule);
  double x0, y0, x1, y1;
  // cairo's matrix is at identity here, so these extents are already in device space, which is why
  // deviceBox is given an identity transform.
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  {
    PixelAccess access(context, deviceBox(context, x0, y0, x1, y1, identity));
    applyAntialias(context);
    setSourceColour(context, context->state().fill);
    // The fill always preserves the path, and the path is cleared afterwards only when asked, so a
    // fill-and-stroke can stroke the same path.
    cairo_fill_preserve(cr);
  }
  context->count(kAxoCGCallFill);
  if (!preserve) cairo_new_path(cr);
}

void strokeCurrentPath(CGContext* context) {
  cairo_t* cr = context->cr;
  const GState& s = context->state();
  // A singular transform can't be installed in cairo, so the path is dropped and neither the
  // drawing nor the count happens.
  if (!cairo_has_current_point(cr) || !isInvertible(s.ctm)) {
    cairo_new_path(cr);
    return;
  }
  // Installing the transform makes line width, dashes and caps count in user units; the path
  // points already stored in device space are not moved.
  cairo_set_matrix(cr, &s.ctm);
  // Width 0 is the thinnest line the device shows: one pixel.
  const double hairline = 1 / std::sqrt(std::fabs(s.ctm.xx * s.ctm.yy - s.ctm.xy * s.ctm.yx));
  cairo_set_line_width(cr, s.lineWidth > 0 ? s.lineWidth : hairline);
  cairo_set_line_cap(cr, s.cap == kCGLineCapRound ? CAIRO_LINE_CAP_ROUND
                         : s.cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, s.join == kCGLineJoinRound ? CAIRO_LINE_JOIN_ROUND
                          : s.join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
  // The miter limit is never let below 1.
  cairo_set_miter_limit(cr, std::max<CGFloat>(1, s.miterLimit));
  if (validDashes(s.dashes))
    cairo_set_dash(cr, s.dashes.data(), int(s.dashes.size()), s.dashPhase);
  else
    cairo_set_dash(cr, nullptr, 0, 0);
  double x0, y0, x1, y1;
  // These extents are in the installed user space, so deviceBox maps them back through the same
  // transform.
  cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  {
    PixelAccess access(context, deviceBox(context, x0, y0, x1, y1, s.ctm));
    applyAntialias(context);
    setSourceColour(context, s.stroke);
    cairo_stroke(cr);
  }
  // cairo_stroke has consumed the path; resetting to identity puts back the rule that cairo's
  // matrix is identity between calls.
  cairo_identity_matrix(cr);

  AxoCGStrokeRecord& record = context->lastStroke;
  record.lineWidth = s.lineWidth;
  record.cap = s.cap;
  record.join = s.join;
  record.dashCount = s.dashes.size();
  std::fill(std::begin(record.dashes), std::end(record.dashes), 0);
  // At most 8 dash lengths are kept, while dashCount holds the full count; unused slots stay 0.
  for (size_t i = 0; i < s.dashes.size() && i < 8; ++i) record.dashes[i] = s.dashes[i];
  record.dashPhase = s.dashPhase;
  // Records the transform as callers see it, with the context's base removed.
  record.ctm = CGContextGetCTM(context);
  context->hasStroked = true;
  context->count(kAxoCGCallStroke);
}

void paintPath(CGContext* context, CGPathDrawingMode mode) {
  switch (mode) {
    // Pure fills clear the path; the fill-and-stroke modes preserve it for the stroke that
    // follows, which then consumes it.
    case kCGPathFill: fillCurrentPath(context, CAIRO_FILL_RULE_WINDING, false); break;
    case kCGPathEOFill: fillCurrentPath(context, CAIRO_FILL_RULE_EVEN_ODD, false); break;
    case kCGPathStroke: strokeCurrentPath(context); break;
    case kCGPathFillStroke:
      fillCurrentPath(context, CAIRO_FILL_RULE_WINDING, true);
      strokeCurrentPath(context);
      break;
    case kCGPathEOFillStroke:
      fillCurrentPath(context, CAIRO_FILL_RULE_EVEN_ODD, true);
      strokeCurrentPath(context);
      break;
    default:
      AXO_CG_UNSUPPORTED("unknown path drawing mode");
      // An unknown mode is reported and the path is discarded without drawing.
      cairo_new_path(context->cr);
  }
}

// cairo_clip intersects with the existing clip and consumes the path; the antialias setting
// decides how soft the clip edges are.
void clipCurrentPath(CGContext* context, cairo_fill_rule_t rule) {
  cairo_t* cr = context->cr;
  cairo_set_fill_rule(cr, rule);
  applyAntialias(context);
  // An empty path clips everything away, as on the platform.
  cairo_clip(cr);
}

}  // namespace
}  // namespace axocg

using namespace axocg;

CGContext::~CGContext() {
  // The cairo context is destroyed before its surface, the pixel buffer is freed only when the
  // context owns it, and the colour space reference is then dropped.
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
  if (ownsData) std::free(data);
  release(space);
}

// ---- State -------------------------------------------------------------------

CFTypeID CGContextGetTypeID(void) { return AxoCFRegisterClass(&contextClass); }
CGContextRef CGContextRetain(CGContextRef context) { return retain(context); }
void CGContextRelease(CGContextRef context) { release(context); }

void CGContextFlush(CGContextRef context) {
  if (!context) return;
  cairo_surface_flush(context->surface);
  // Flushing is counted as a synchronize; CGContextSynchronize does exactly the same.
  context->count(kAxoCGCallSynchronize);
}

void CGContextSynchronize(CGContextRef context) { CGContextFlush(context); }

void CGContextSaveGState(CGContextRef context) {
  if (!context) return;
  // The copied state and cairo's saved clip form one level, so both stacks grow and shrink
  // together.
  context->states.push_back(context->state());
  cairo_save(context->cr);
  context->count(kAxoCGCallSaveGState);
}

void CGContextRestoreGState(CGContextRef context) {
  if (!context) return;
  // The restore is counted even when it fails.
  context->count(kAxoCGCallRestoreGState);
  // The bottom state is never popped, so state() always has an entry; an unmatched restore is
  // reported and changes nothing.
  if (context->states.size() < 2) {
    AXO_CG_UNSUPPORTED("CGContextRestoreGState without a matching save");
    return;
  }
  context->states.pop_back();
  cairo_restore(context->cr);
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width) {
  if (!context) return;
  context->state().lineWidth = width;
  context->count(kAxoCGCallSetLineWidth);
}

void CGContextSetLineCap(CGContextRef context, CGLineCap cap) {
  if (context) context->state().cap = cap;
}

void CGContextSetLineJoin(CGContextRef context, CGLineJoin join) {
  if (context) context->state().join = join;
}

void CGContextSetMiterLimit(CGContextRef context, CGFloat limit) {
  if (context) context->state().miterLimit = limit;
}

void CGContextSetLineDash(CGContextRef context, CGFloat phase, const CGFloat* lengths, size_t count) {
  if (!context) return;
  GState& s = context->state();
  // The old dashes are cleared first, so null lengths turn dashing off while the new phase is
  // still kept.
  s.dashes.clear();
  s.dashPhase = phase;
  if (!lengths) return;
  s.dashes.assign(lengths, lengths + count);
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias) {
  if (!context) return;
  context->state().shouldAntialias = shouldAntialias;
  context->count(kAxoCGCallSetShouldAntialias);
}

void CGContextSetAllowsAntialiasing(CGContextRef context, bool allowsAntialiasing) {
  if (context) context->state().allowsAntialias = allowsAntialiasing;
}

void CGContextSetShouldSmoothFonts(CGContextRef context, bool shouldSmoothFonts) {
  if (context) context->state().shouldSmoothFonts = shouldSmoothFonts;
}

void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality) {
  if (context) context->state().interpolation = quality;
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha) {
  if (!context) return;
  // Clamped to [0, 1], with NaN treated as 0; 1.5 becomes 1.
  context->state().alpha = std::isnan(alpha) ? 0 : std::min<CGFloat>(1, std::max<CGFloat>(0, alpha));
  context->count(kAxoCGCallSetAlpha);
}

// ---- Transforms ------------------------------------------------------------------

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
  // Transforms change only the state's matrix, so they affect points added later, not the path
  // already built; cairo_matrix_translate applies the translation before the existing transform.
  if (context) cairo_matrix_translate(&context->state().ctm, tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
  if (context) cairo_matrix_scale(&context->state().ctm, sx, sy);
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle) {
  if (context) cairo_matrix_rotate(&context->state().ctm, angle);
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform) {
  if (!context) return;
  const cairo_matrix_t t = toCairo(transform);
  cairo_matrix_t result;
  // The transform given is applied first and the existing CTM after it.
  cairo_matrix_multiply(&result, &t, &context->state().ctm);
  context->state().ctm = result;
}

CGAffineTransform CGContextGetCTM(CGContextRef context) {
  if (!context) return CGAffineTransformIdentity;
  // Returns ctm followed by the inverse of base, so a CTM equal to base reads back as identity.
  cairo_matrix_t fromBase = context->base;
  cairo_matrix_invert(&fromBase);
  cairo_matrix_t user;
  cairo_matrix_multiply(&user, &context->state().ctm, &fromBase);
  return toQuartz(user);
}

// ---- Colours -------------------------------------------------------------------

void CGContextSetFillColorSpace(CGContextRef context, CGColorSpaceRef space) {
  if (!context || !space) return;
  // A new space resets the colour to its initial value, opaque black.
  context->state().fill = RGBA{};
}

void CGContextSetStrokeColorSpace(CGContextRef context, CGColorSpaceRef space) {
  if (!context || !space) return;
  // Same reset as the fill space.
  context->state().stroke = RGBA{};
}

void CGContextSetFillColor(CGContextRef context, const CGFloat* components) {
  if (!context || !components) return;
  // The context's colour space plays no part here; the components go straight to
  // colourFromComponents.
  context->state().fill = colourFromComponents(components);
  context->count(kAxoCGCallSetFillColor);
}

void CGContextSetStrokeColor(CGContextRef context, const CGFloat* components) {
  if (!context || !components) return;
  context->state().stroke = colourFromComponents(components);
  context->count(kAxoCGCallSetStrokeColor);
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  // Packs the four values so they take the same path as any component array.
  const CGFloat components[4] = {red, green, blue, alpha};
  CGContextSetFillColor(context, components);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  const CGFloat components[4] = {red, green, blue, alpha};
  CGContextSetStrokeColor(context, components);
}

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef colour) {
  // A null colour leaves the fill unchanged; a null context is caught by the call.
  if (colour) CGContextSetFillColor(context, colour->components);
}

void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef colour) {
  if (colour) CGContextSetStrokeColor(context, colour->components);
}

// ---- The current path ---------------------------------------------------------------

void CGContextBeginPath(CGContextRef context) {
  // Discards the current path; the clip and state stay as they are.
  if (context) cairo_new_path(context->cr);
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y) {
  // A CairoSink is built for each call, so each point uses the transform in effect at that moment.
  if (context) CairoSink(context, context->state().ctm).moveTo(CGPointMake(x, y));
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y) {
  if (context) CairoSink(context, context->state().ctm).lineTo(CGPointMake(x, y));
}

void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y) {
  if (context)
    CairoSink(context, context->state().ctm)
        .curveTo(CGPointMake(cp1x, cp1y), CGPointMake(cp2x, cp2y), CGPointMake(x, y));
}

void CGContextAddQuadCurveToPoint(CGContextRef context, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
  if (context) CairoSink(context, context->state().ctm).quadTo(CGPointMake(cpx, cpy), CGPointMake(x, y));
}

void CGContextClosePath(CGContextRef context) {
  if (context) CairoSink(context, context->state().ctm).close();
}

void CGContextAddRect(CGContextRef context, CGRect rect) {
  if (!context) return;
  CairoSink sink(context, context->state().ctm);
  addRect(sink, rect);
}

void CGContextAddEllipseInRect(CGContextRef context, CGRect rect) {
  if (!context) return;
  CairoSink sink(context, context->state().ctm);
  addEllipse(sink, rect);
}

void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
  if (!context) return;
  CairoSink sink(context, context->state().ctm);
  addArc(sink, CGPointMake(x, y), radius, startAngle, endAngle, clockwise != 0);
}

void CGContextAddPath(CGContextRef context, CGPathRef path) {
  if (!context || !path) return;
  CairoSink sink(context, context->state().ctm);
  replay(sink, path->elements);
}

// A null context counts as empty, as does a path with no current point.
bool CGContextIsPathEmpty(CGContextRef context) { return !context || !cairo_has_current_point(context->cr); }

CGPoint CGContextGetPathCurrentPoint(CGContextRef context) {
  if (!context || !cairo_has_current_point(context->cr)) return CGPointZero;
  // The device-space point is mapped back through the present CTM. Moving to (1,1) under scale 2
  // stores (2,2), and under a later scale of 4 that point reads back as (0.5,0.5).
  cairo_matrix_t toUser = context->state().ctm;
  if (!isInvertible(toUser)) return CGPointZero;
  cairo_matrix_invert(&toUser);
  double x, y;
  cairo_get_current_point(context->cr, &x, &y);
  cairo_matrix_transform_point(&toUser, &x, &y);
  return CGPointMake(x, y);
}

// ---- Painting ---------------------------------------------------------------------------

void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode) {
  if (context) paintPath(context, mode);
}

void CGContextFillPath(CGContextRef context) { CGContextDrawPath(context, kCGPathFill); }
void CGContextEOFillPath(CGContextRef context) { CGContextDrawPath(context, kCGPathEOFill); }
void CGContextStrokePath(CGContextRef context) { CGContextDrawPath(context, kCGPathStroke); }

namespace {

void paintShape(CGContextRef context, CGRect rect, bool ellipse, CGPathDrawingMode mode) {
  if (!context) return;
  // Keeps the caller's current path, so filling or stroking a rect or ellipse leaves it untouched.
  PathKeeper keep(context->cr);
  CairoSink sink(context, context->state().ctm);
  if (ellipse)
    addEllipse(sink, rect);
  else
    addRect(sink, rect);
  paintPath(context, mode);
}

}  // namespace

void CGContextFillRect(CGContextRef context, CGRect rect) { paintShape(context, rect, false, kCGPathFill); }
void CGContextStrokeRect(CGContextRef context, CGRect rect) { paintShape(context, rect, false, kCGPathStroke); }
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect) { paintShape(context, rect, true, kCGPathFill); }
void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect) {
  paintShape(context, rect, true, kCGPathStroke);
}

void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, size_t count) {
  if (!context) return;
  // Unlike the shape functions, this discards the caller's path, even when points is null.
  cairo_new_path(context->cr);
  if (!points) return;
  CairoSink sink(context, context->state().ctm);
  // Points are taken in pairs; with count 5, segments 0-1 and 2-3 are stroked and point 4 is
  // ignored.
  for (size_t i = 0; i + 1 < count; i += 2) {
    sink.moveTo(points[i]);
    sink.lineTo(points[i + 1]);
  }
  strokeCurrentPath(context);
}

void CGContextClearRect(CGContextRef context, CGRect rect) {
  if (!context) return;
  cairo_t* cr = context->cr;
  PathKeeper keep(cr);
  CairoSink sink(context, context->state().ctm);
  addRect(sink, rect);
  double x0, y0, x1, y1;
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  {
    PixelAccess access(context, deviceBox(context, x0, y0, x1, y1, identity));
    applyAntialias(context);
    // CLEAR erases to transparent inside the clip and ignores the fill colour and alpha; the
    // operator is set back to OVER after the fill.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  context->count(kAxoCGCallClearRect);
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
  if (!context || !image) return;
  const CGRect r = CGRectStandardize(rect);
  if (CGRectIsEmpty(r)) return;
  cairo_surface_t* pixels = image->cairoSurface();
  if (!pixels) return;
  const double iw = double(image->width), ih = double(image->height);
  // The first row at the top of the rectangle in y-up user space.
  cairo_matrix_t m = context->state().ctm;
  // Rect (10,20,100,50) with a 200x100 image gives translate (10,70) and scale (0.5,-0.5), so
  // pixel (0,0) lands at (10,70) and (200,100) lands at (110,20).
  cairo_matrix_translate(&m, r.origin.x, r.origin.y + r.size.height);
  cairo_matrix_scale(&m, r.size.width / iw, -r.size.height / ih);
  if (!isInvertible(m)) return;

  cairo_t* cr = context->cr;
  PathKeeper keep(cr);
  {
    PixelAccess access(context, deviceBox(context, 0, 0, iw, ih, m));
    // The save/restore limits the image clip, matrix and source to this draw.
    cairo_save(cr);
    cairo_set_matrix(cr, &m);
    // The clip to the image rectangle keeps PAD extension from smearing edge pixels over the rest
    // of the clip.
    cairo_rectangle(cr, 0, 0, iw, ih);
    applyAntialias(context);
    cairo_clip(cr);
    cairo_set_source_surface(cr, pixels, 0, 0);
    // The size is compared in user units, so a scale that comes only from the CTM still samples
    // nearest-neighbour.
    const bool scaled = r.size.width != iw || r.size.height != ih;
    const bool smooth = scaled && context->state().interpolation != kCGInterpolationNone;
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, context->state().alpha);
    cairo_restore(cr);
  }
  context->count(kAxoCGCallDrawImage);
}

void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options) {
  if (!context || !gradient || gradient->stops.empty()) return;
  if (CGPointEqualToPoint(start, end)) return;
  const GState& s = context->state();
  if (!isInvertible(s.ctm)) return;
  constexpr CGGradientDrawingOptions kBothEnds = kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation;
  const CGGradientDrawingOptions extension = options & kBothEnds;
  // Only both ends or neither end can be extended, since the pattern's extend mode covers both
  // ends at once.
  if (extension != 0 && extension != kBothEnds) {
    AXO_CG_UNSUPPORTED("a gradient extended beyond one end only");
    return;
  }
  cairo_t* cr = context->cr;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  for (const CGGradient::Stop& stop : gradient->stops)
    cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.colour.r, stop.colour.g, stop.colour.b,
                                      stop.colour.a);
  cairo_pattern_set_extend(pattern, extension == kBothEnds ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  {
    // The paint covers the whole clip, so the whole clip box is converted.
    PixelAccess access(context, clipBox(context));
    cairo_set_matrix(cr, &s.ctm);
    // cairo locks a pattern to the user space in force when it is set as the source, so the
    // gradient follows the CTM after the matrix goes back to identity.
    cairo_set_source(cr, pattern);
    cairo_identity_matrix(cr);
    // Stop colours keep their own alpha; the state alpha is applied once, by the paint.
    cairo_paint_with_alpha(cr, s.alpha);
  }
  cairo_pattern_destroy(pattern);
  context->count(kAxoCGCallDrawGradient);
}

// ---- Clipping -----------------------------------------------------------------------------

void CGContextClip(CGContextRef context) {
  if (context) clipCurrentPath(context, CAIRO_FILL_RULE_WINDING);
}

void CGContextEOClip(CGContextRef context) {
  if (context) clipCurrentPath(context, CAIRO_FILL_RULE_EVEN_ODD);
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
  if (!context) return;
  // The caller's current path survives; only the rectangle is consumed by the clip.
  PathKeeper keep(context->cr);
  CairoSink sink(context, context->state().ctm);
  addRect(sink, rect);
  clipCurrentPath(context, CAIRO_FILL_RULE_WINDING);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context) {
  if (!context) return CGRectNull;
  double x0, y0, x1, y1;
  // cairo's matrix is identity here, so the extents are in device space.
  cairo_clip_extents(context->cr, &x0, &y0, &x1, &y1);
  cairo_matrix_t toUser = context->state().ctm;
  if (!isInvertible(toUser)) return CGRectNull;
  cairo_matrix_invert(&toUser);
  // Maps back through the inverse CTM without removing base; under rotation the result is the
  // bounding box of the mapped rectangle.
  return CGRectApplyAffineTransform(CGRectMake(x0, y0, x1 - x0, y1 - y0), toQuartz(toUser));
}

// ---- Text matrix ----------------------------------------------------------------------------

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix) {
  // The text matrix lives on the context, not in the graphics state, so save and restore don't
  // affect it.
  if (context) context->textMatrix = matrix;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef context) {
  return context ? context->textMatrix : CGAffineTransformIdentity;
}

void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y) {
  if (!context) return;
  // The text position is just the translation part of the text matrix.
  context->textMatrix.tx = x;
  context->textMatrix.ty = y;
}

CGPoint CGContextGetTextPosition(CGContextRef context) {
  if (!context) return CGPointZero;
  return CGPointMake(context->textMatrix.tx, context->textMatrix.ty);
}

// ---- Probes -------------------------------------------------------------------------------------

unsigned long AxoCGContextGetCallCount(CGContextRef context, AxoCGCall call) {
  // An out-of-range call kind reads as 0 rather than indexing the array.
  if (!context || call < 0 || call >= kAxoCGCallCount) return 0;
  return context->calls[call];
}

void AxoCGContextResetCallCounts(CGContextRef context) {
  if (context) context->calls.fill(0);
}

// The bottom state is not counted, so a fresh context reports depth 0.
size_t AxoCGContextGetGStateDepth(CGContextRef context) { return context ? context->states.size() - 1 : 0; }

bool AxoCGContextGetShouldAntialias(CGContextRef context) { return context && context->state().shouldAntialias; }

CGFloat AxoCGContextGetAlpha(CGContextRef context) { return context ? context->state().alpha : 0; }

CGFloat AxoCGContextGetLineWidth(CGContextRef context) { return context ? context->state().lineWidth : 0; }

void AxoCGContextGetFillColor(CGContextRef context, CGFloat components[4]) {
  // A null context yields a default RGBA.
  const RGBA c = context ? context->state().fill : RGBA{};
  components[0] = c.r;
  components[1] = c.g;
  components[2] = c.b;
  components[3] = c.a;
}

void AxoCGContextGetStrokeColor(CGContextRef context, CGFloat components[4]) {
  const RGBA c = context ? context->state().stroke : RGBA{};
  components[0] = c.r;
  components[1] = c.g;
  components[2] = c.b;
  components[3] = c.a;
}

bool AxoCGContextGetLastStroke(CGContextRef context, AxoCGStrokeRecord* record) {
  // Returns false until the first successful stroke; a stroke dropped for a missing path or
  // singular transform doesn't record.
  if (!context || !record || !context->hasStroked) return false;
  *record = context->lastStroke;
  return true;
}
