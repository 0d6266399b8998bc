// Standalone paths and the shape builders shared with the context's path.
#include "coregraphics/CGInternal.h"

#include <algorithm>
#include <cmath>

namespace axocg {

AxoCFClass pathClass = AxoCFCppClass<CGPath>("CGPath");

namespace {

constexpr CGFloat kPi = 3.141592653589793;
constexpr CGFloat kTwoPi = 2 * kPi;
// Control-point distance of a quarter circle drawn with one cubic.
constexpr CGFloat kQuarterCircleKappa = 0.5522847498307936;
// Arcs are split so that no cubic spans more than a quarter turn.
constexpr CGFloat kMaxSegmentAngle = kPi / 2;

// The signed sweep of an arc as Quartz draws it: counter-clockwise (in y-up
// terms) sweeps are positive, at most one full turn.
CGFloat arcSweep(CGFloat start, CGFloat end, bool clockwise) {
  // Example, counter-clockwise from 0 to -π/2: the raw sweep -π/2 is wrapped by fmod and then
  // raised by 2π to 3π/2, three quarters of a turn the long way round. A raw sweep that is an
  // exact negative multiple of a turn wraps to -0, which is not below zero, so it becomes a full
  // turn rather than no arc.
  CGFloat sweep = end - start;
  if (!clockwise) {
    if (sweep < 0) {
      sweep = std::fmod(sweep, kTwoPi);
      sweep = sweep < 0 ? sweep + kTwoPi : kTwoPi;
    }
    // Positive sweeps beyond a turn, such as 5π, are clamped rather than wrapped, so asking for a
    // turn or more draws one full circle.
    return std::min(sweep, kTwoPi);
  }
  // Mirror image for clockwise: a positive raw sweep such as π/2 becomes π/2 - 2π = -3π/2, and an
  // exact positive multiple of a turn becomes -2π.
  if (sweep > 0) {
    sweep = std::fmod(sweep, kTwoPi);
    sweep = sweep > 0 ? sweep - kTwoPi : -kTwoPi;
  }
  return std::max(sweep, -kTwoPi);
}

}  // namespace

// Standardizing first makes negative widths or heights act like the matching positive rectangle,
// so the outline starts at the minimum corner and runs right, up, left, then closes. It always
// opens a new subpath with moveTo, even when the sink already has a current point.
void addRect(PathSink& sink, CGRect rect) {
  const CGRect r = CGRectStandardize(rect);
  const CGFloat left = r.origin.x, bottom = r.origin.y;
  const CGFloat right = left + r.size.width, top = bottom + r.size.height;
  sink.moveTo(CGPointMake(left, bottom));
  sink.lineTo(CGPointMake(right, bottom));
  sink.lineTo(CGPointMake(right, top));
  sink.lineTo(CGPointMake(left, top));
  sink.close();
}

// Each quarter of the ellipse is one cubic whose handles are kappa times the radius long, scaled
// per axis: a 20 by 10 rect gives kx = 10·kappa and ky = 5·kappa.
void addEllipse(PathSink& sink, CGRect rect) {
  const CGRect r = CGRectStandardize(rect);
  const CGFloat rx = r.size.width / 2, ry = r.size.height / 2;
  const CGFloat cx = r.origin.x + rx, cy = r.origin.y + ry;
  const CGFloat kx = rx * kQuarterCircleKappa, ky = ry * kQuarterCircleKappa;
  // Starts at the right-hand end and turns counter-clockwise (y-up).
  sink.moveTo(CGPointMake(cx + rx, cy));
  sink.curveTo(CGPointMake(cx + rx, cy + ky), CGPointMake(cx + kx, cy + ry), CGPointMake(cx, cy + ry));
  sink.curveTo(CGPointMake(cx - kx, cy + ry), CGPointMake(cx - rx, cy + ky), CGPointMake(cx - rx, cy));
  sink.curveTo(CGPointMake(cx - rx, cy - ky), CGPointMake(cx - kx, cy - ry), CGPointMake(cx, cy - ry));
  sink.curveTo(CGPointMake(cx + kx, cy - ry), CGPointMake(cx + rx, cy - ky), CGPointMake(cx + rx, cy));
  sink.close();
}

// A negative or NaN radius, or a non-finite angle, adds nothing at all, not even a move. Otherwise
// the arc's start point joins any existing current point with a straight line.
void addArc(PathSink& sink, CGPoint centre, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
  if (!(radius >= 0) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  const CGPoint start = CGPointMake(centre.x + radius * std::cos(startAngle), centre.y + radius * std::sin(startAngle));
  if (sink.hasCurrentPoint())
    sink.lineTo(start);
  else
    sink.moveTo(start);
  const CGFloat sweep = arcSweep(startAngle, endAngle, clockwise);
  // A zero sweep or zero radius leaves only that move or line to the start point.
  if (sweep == 0 || radius == 0) return;
  // The segment count is the sweep in quarter turns, rounded up. The small epsilon keeps rounding
  // from pushing an exact multiple such as π just past 2 and adding a third segment. Example: 3π/2
  // gives 3 segments and a full turn gives 4.
  const int segments = std::max(1, int(std::ceil(std::fabs(sweep) / kMaxSegmentAngle - 1e-9)));
  const CGFloat step = sweep / segments;
  // This is the handle length for a cubic spanning one step. For a quarter turn, 4/3·tan(π/8) ≈
  // 0.5523 is the ellipse's kappa. A negative step gives a negative k, which turns the handles to
  // follow a clockwise sweep.
  const CGFloat k = 4.0 / 3.0 * std::tan(step / 4) * radius;
  CGFloat angle = startAngle;
  for (int i = 0; i < segments; ++i) {
    // The last end angle is taken straight from the start plus the sweep, so error from summing
    // steps cannot leave the arc short.
    const CGFloat next = (i == segments - 1) ? startAngle + sweep : angle + step;
    const CGFloat c0 = std::cos(angle), s0 = std::sin(angle);
    const CGFloat c1 = std::cos(next), s1 = std::sin(next);
    // The first handle leaves the start along the tangent (-sin, cos), and the second approaches
    // the end from the opposite direction.
    sink.curveTo(CGPointMake(centre.x + radius * c0 - k * s0, centre.y + radius * s0 + k * c0),
                 CGPointMake(centre.x + radius * c1 + k * s1, centre.y + radius * s1 - k * c1),
                 CGPointMake(centre.x + radius * c1, centre.y + radius * s1));
    angle = next;
  }
}

// elements is taken by value, so replaying a path into itself walks a snapshot and never sees the
// records it appends. Types other than the five handled ones are skipped.
void replay(PathSink& sink, std::vector<CGPathElementRecord> elements) {
  for (const CGPathElementRecord& e : elements) {
    switch (e.type) {
      case kCGPathElementMoveToPoint: sink.moveTo(e.points[0]); break;
      case kCGPathElementAddLineToPoint: sink.lineTo(e.points[0]); break;
      case kCGPathElementAddQuadCurveToPoint: sink.quadTo(e.points[0], e.points[1]); break;
      case kCGPathElementAddCurveToPoint: sink.curveTo(e.points[0], e.points[1], e.points[2]); break;
      case kCGPathElementCloseSubpath: sink.close(); break;
    }
  }
}

namespace {

// Appends elements to a standalone path through an optional transform.
class ElementSink : public PathSink {
 public:
  // All cursor state lives in the path rather than the sink. Each API call can therefore build a
  // short-lived sink, and later calls continue where earlier ones stopped. A null transform is
  // stored as the identity.
  ElementSink(CGPath* path, const CGAffineTransform* m) : path_(path), m_(m ? *m : CGAffineTransformIdentity) {}

  void moveTo(CGPoint p) override {
    const CGPoint q = apply(p);
    // The element, currentPoint and subpathStart are all stored after the transform.
    path_->elements.push_back({kCGPathElementMoveToPoint, {q}});
    path_->hasCurrentPoint = true;
    path_->currentPoint = q;
    path_->subpathStart = q;
  }
  void lineTo(CGPoint p) override {
    // A line with no current point starts a subpath at its end point instead.
    if (!path_->hasCurrentPoint) return moveTo(p);
    const CGPoint q = apply(p);
    path_->elements.push_back({kCGPathElementAddLineToPoint, {q}});
    path_->currentPoint = q;
  }
  void curveTo(CGPoint c1, CGPoint c2, CGPoint p) override {
    // With no current point, the first control point becomes the subpath start. It is passed
    // untransformed because moveTo applies the transform itself.
    if (!path_->hasCurrentPoint) moveTo(c1);
    const CGPoint q = apply(p);
    path_->elements.push_back({kCGPathElementAddCurveToPoint, {apply(c1), apply(c2), q}});
    path_->currentPoint = q;
  }
  void quadTo(CGPoint c, CGPoint p) override {
    if (!path_->hasCurrentPoint) moveTo(c);
    const CGPoint q = apply(p);
    path_->elements.push_back({kCGPathElementAddQuadCurveToPoint, {apply(c), q}});
    path_->currentPoint = q;
  }
  void close() override {
    // Closing with no current point does nothing. After a close, the current point returns to the
    // subpath start while hasCurrentPoint stays set, so a following lineTo draws from there.
    if (!path_->hasCurrentPoint) return;
    path_->elements.push_back({kCGPathElementCloseSubpath, {}});
    path_->currentPoint = path_->subpathStart;
  }
  bool hasCurrentPoint() const override { return path_->hasCurrentPoint; }

 private:
  CGPoint apply(CGPoint p) const { return CGPointApplyAffineTransform(p, m_); }
  CGPath* path_;
  CGAffineTransform m_;
};

// Gives how many entries of a record's points array mean something. An unknown type counts as
// zero, so the bounding and comparison loops skip its points.
int pointCount(CGPathElementType type) {
  switch (type) {
    case kCGPathElementMoveToPoint:
    case kCGPathElementAddLineToPoint: return 1;
    case kCGPathElementAddQuadCurveToPoint: return 2;
    case kCGPathElementAddCurveToPoint: return 3;
    case kCGPathElementCloseSubpath: return 0;
  }
  return 0;
}

}  // namespace
}  // namespace axocg

using namespace axocg;

CFTypeID CGPathGetTypeID(void) { return AxoCFRegisterClass(&pathClass); }

CGMutablePathRef CGPathCreateMutable(void) { return AxoCFNew<CGPath>(pathClass); }

// Copies the cursor state along with the elements, so a lineTo on the copy continues from the
// source's current point.
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path) {
  if (!path) return nullptr;
  CGPath* copy = AxoCFNew<CGPath>(pathClass);
  copy->elements = path->elements;
  copy->hasCurrentPoint = path->hasCurrentPoint;
  copy->currentPoint = path->currentPoint;
  copy->subpathStart = path->subpathStart;
  return copy;
}

CGPathRef CGPathRetain(CGPathRef path) { return retain(path); }
void CGPathRelease(CGPathRef path) { release(path); }

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  // Each call builds its own sink, so m applies only to this call's points.
  if (path) ElementSink(path, m).moveTo(CGPointMake(x, y));
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  if (path) ElementSink(path, m).lineTo(CGPointMake(x, y));
}

void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy,
                               CGFloat x, CGFloat y) {
  if (path) ElementSink(path, m).quadTo(CGPointMake(cpx, cpy), CGPointMake(x, y));
}

void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
                           CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
  if (path) ElementSink(path, m).curveTo(CGPointMake(cp1x, cp1y), CGPointMake(cp2x, cp2y), CGPointMake(x, y));
}

void CGPathCloseSubpath(CGMutablePathRef path) {
  // No transform is passed because close adds no point.
  if (path) ElementSink(path, nullptr).close();
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
  if (!path) return;
  ElementSink sink(path, m);
  addRect(sink, rect);
}

void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
  if (!path) return;
  ElementSink sink(path, m);
  addEllipse(sink, rect);
}

void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise) {
  if (!path) return;
  ElementSink sink(path, m);
  addArc(sink, CGPointMake(x, y), radius, startAngle, endAngle, clockwise);
}

// The other path's elements go through the sink, so they are transformed by m and follow its
// no-current-point rules.
void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other) {
  if (!path || !other) return;
  ElementSink sink(path, m);
  replay(sink, other->elements);
}

bool CGPathIsEmpty(CGPathRef path) { return !path || path->elements.empty(); }

CGPoint CGPathGetCurrentPoint(CGPathRef path) {
  // With no current point, this answers the origin.
  if (!path || !path->hasCurrentPoint) return CGPointZero;
  return path->currentPoint;
}

// The box covers every stored point, including control points, so it can be larger than the curve.
// Example: a move to (0,0) and a cubic via (5,10) and (10,10) to (10,0) give a 10 by 10 box,
// although the curve peaks at 7.5.
CGRect CGPathGetBoundingBox(CGPathRef path) {
  if (CGPathIsEmpty(path)) return CGRectNull;
  bool any = false;
  CGFloat left = 0, right = 0, bottom = 0, top = 0;
  for (const CGPathElementRecord& e : path->elements) {
    for (int i = 0; i < pointCount(e.type); ++i) {
      const CGPoint p = e.points[i];
      if (!any) {
        left = right = p.x;
        bottom = top = p.y;
        any = true;
        continue;
      }
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
  }
  // Reached only when no element carries a point.
  if (!any) return CGRectNull;
  return CGRectMake(left, bottom, right - left, top - bottom);
}

void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function) {
  if (!path || !function) return;
  for (const CGPathElementRecord& e : path->elements) {
    // All three slots are copied into a local array, so the applier gets a mutable pointer without
    // touching the stored record. The pointer is valid only during the call.
    CGPoint points[3] = {e.points[0], e.points[1], e.points[2]};
    const CGPathElement element = {e.type, points};
    function(info, &element);
  }
}

bool CGPathEqualToPath(CGPathRef a, CGPathRef b) {
  // Identical pointers, two nulls included, are equal. Otherwise only element types and each
  // element's meaningful points are compared, exactly. The current point and unused slots are
  // ignored.
  if (a == b) return true;
  if (!a || !b || a->elements.size() != b->elements.size()) return false;
  for (size_t i = 0; i < a->elements.size(); ++i) {
    const CGPathElementRecord& x = a->elements[i];
    const CGPathElementRecord& y = b->elements[i];
    if (x.type != y.type) return false;
    for (int k = 0; k < pointCount(x.type); ++k)
      if (!CGPointEqualToPoint(x.points[k], y.points[k])) return false;
  }
  return true;
}
