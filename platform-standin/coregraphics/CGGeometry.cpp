// Rectangle and transform arithmetic.
#include <CoreGraphics/CGAffineTransform.h>

#include <math.h>

#include <algorithm>
#include <limits>

const CGPoint CGPointZero = {0, 0};
const CGSize CGSizeZero = {0, 0};
const CGRect CGRectZero = {{0, 0}, {0, 0}};
const CGRect CGRectNull = {{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()},
                           {0, 0}};
const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

// Flips a negative width or height by moving the origin to the opposite edge, so {10, 0, -4, 3}
// becomes {6, 0, 4, 3}. The null rectangle comes back untouched so its infinite origin is never
// shifted.
CGRect CGRectStandardize(CGRect r) {
  if (CGRectIsNull(r)) return r;
  if (r.size.width < 0) {
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

// Both minimum getters go through CGRectStandardize, so a rectangle with a negative width still
// reports its lower edge rather than its stored origin.
CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
// Absolute value matches the width CGRectStandardize would give, so MaxX = MinX + Width holds for
// negative sizes too.
CGFloat CGRectGetWidth(CGRect r) { return fabs(r.size.width); }
CGFloat CGRectGetHeight(CGRect r) { return fabs(r.size.height); }
CGFloat CGRectGetMaxX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r); }
CGFloat CGRectGetMaxY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r); }
CGFloat CGRectGetMidX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r) / 2; }
CGFloat CGRectGetMidY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r) / 2; }

// Nullness is carried only by an infinite origin coordinate; the size is never inspected.
bool CGRectIsNull(CGRect r) { return isinf(r.origin.x) || isinf(r.origin.y); }

// Null rectangles and rectangles with a zero side count as empty; a negative side alone does not.
bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

// Two null rectangles are equal whatever their sizes; otherwise both are standardized first, so
// {10, 0, -4, 3} equals {6, 0, 4, 3}.
bool CGRectEqualToRect(CGRect a, CGRect b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
  a = CGRectStandardize(a);
  b = CGRectStandardize(b);
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }

// Works on standardized edges: the larger of the two minimums and the smaller of the two maximums.
// For {0,0,10,10} and {5,5,10,10} this gives left 5, bottom 5, right 10, top 10, so {5,5,5,5};
// {0,0,5,5} and {5,0,5,5} give right == left and a zero-width result.
CGRect CGRectIntersection(CGRect a, CGRect b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
  a = CGRectStandardize(a);
  b = CGRectStandardize(b);
  const CGFloat left = std::max(a.origin.x, b.origin.x);
  const CGFloat bottom = std::max(a.origin.y, b.origin.y);
  const CGFloat right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const CGFloat top = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
  // Rectangles that only touch still meet, in an empty rectangle.
  if (right < left || top < bottom) return CGRectNull;
  return CGRectMake(left, bottom, right - left, top - bottom);
}

// A null operand is the identity, but a non-null empty rectangle still stretches the result:
// {0,0,1,1} with {3,3,1,1} gives {0,0,4,4}.
CGRect CGRectUnion(CGRect a, CGRect b) {
  if (CGRectIsNull(a)) return CGRectStandardize(b);
  if (CGRectIsNull(b)) return CGRectStandardize(a);
  a = CGRectStandardize(a);
  b = CGRectStandardize(b);
  const CGFloat left = std::min(a.origin.x, b.origin.x);
  const CGFloat bottom = std::min(a.origin.y, b.origin.y);
  const CGFloat right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const CGFloat top = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return CGRectMake(left, bottom, right - left, top - bottom);
}

// Positive insets shrink every side: {0,0,10,10} inset by 2 and 3 gives {2,3,6,4}. Insetting by
// more than half a side yields null, while exactly half leaves a zero-sized, non-null rectangle.
CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  r.origin.x += dx;
  r.origin.y += dy;
  r.size.width -= 2 * dx;
  r.size.height -= 2 * dy;
  if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
  return r;
}

// The result is standardized even though only the origin moves.
CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  r.origin.x += dx;
  r.origin.y += dy;
  return r;
}

// Rounds the minimum edges down and the maximum edges up, so {0.5, 0.5, 1, 1} covers 0..2 on both
// axes and becomes {0,0,2,2}.
CGRect CGRectIntegral(CGRect r) {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  const CGFloat left = floor(r.origin.x);
  const CGFloat bottom = floor(r.origin.y);
  const CGFloat right = ceil(r.origin.x + r.size.width);
  const CGFloat top = ceil(r.origin.y + r.size.height);
  return CGRectMake(left, bottom, right - left, top - bottom);
}

// Half-open test: points on the minimum edges are inside, points on the maximum edges are not.
bool CGRectContainsPoint(CGRect r, CGPoint p) {
  if (CGRectIsNull(r)) return false;
  r = CGRectStandardize(r);
  return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
         p.y < r.origin.y + r.size.height;
}

// Rectangles that only touch get a zero-sized intersection, so they answer false here.
bool CGRectIntersectsRect(CGRect a, CGRect b) {
  const CGRect meet = CGRectIntersection(a, b);
  return !CGRectIsNull(meet) && !CGRectIsEmpty(meet);
}

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
  CGAffineTransform t = {a, b, c, d, tx, ty};
  return t;
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
  return CGAffineTransformMake(1, 0, 0, 1, tx, ty);
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
  return CGAffineTransformMake(sx, 0, 0, sy, 0, 0);
}

// With (c, s, -s, c), an angle of pi/2 sends (1, 0) to about (0, 1) under
// CGPointApplyAffineTransform, so positive angles turn x toward y.
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
  const CGFloat c = cos(angle);
  const CGFloat s = sin(angle);
  return CGAffineTransformMake(c, s, -s, c, 0, 0);
}

// Applies t1 first and then t2. For translation (5, 0) followed by scale 2, tx is 5 * 2 = 10.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
  return CGAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                               t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                               t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

// The translation is put in front of t, so it happens in t's input space: with t a scale by 2,
// translating by 5 moves points 10.
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

// Returns the input unchanged when the determinant is zero or not finite. For scale (2, 4) with
// translation (6, 8), det is 8, giving a = 0.5, d = 0.25, tx = -3 and ty = -2.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
  const CGFloat det = t.a * t.d - t.b * t.c;
  if (det == 0 || !isfinite(det)) return t;
  const CGFloat a = t.d / det;
  const CGFloat b = -t.b / det;
  const CGFloat c = -t.c / det;
  const CGFloat d = t.a / det;
  return CGAffineTransformMake(a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d));
}

// Exact floating-point comparison, so a rotation by 2*pi is not reported as identity.
bool CGAffineTransformIsIdentity(CGAffineTransform t) {
  return CGAffineTransformEqualToTransform(t, CGAffineTransformIdentity);
}

bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
  return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
  return CGPointMake(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

// Sizes are direction vectors: translation is ignored, and a mirror such as scale(-1, 1) gives a
// negative width.
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
  return CGSizeMake(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

// Maps all four corners and takes their bounding box, so rotations grow the rectangle. {0,0,2,1}
// rotated by pi/2 puts the corners at about (0,0), (0,2), (-1,0) and (-1,2), giving {-1,0,1,2}.
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
  if (CGRectIsNull(r)) return r;
  r = CGRectStandardize(r);
  const CGPoint corners[4] = {
      CGPointApplyAffineTransform(r.origin, t),
      CGPointApplyAffineTransform(CGPointMake(r.origin.x + r.size.width, r.origin.y), t),
      CGPointApplyAffineTransform(CGPointMake(r.origin.x, r.origin.y + r.size.height), t),
      CGPointApplyAffineTransform(CGPointMake(r.origin.x + r.size.width, r.origin.y + r.size.height), t)};
  // Seeded from the first corner so the loop needs no infinities.
  CGFloat left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
  for (const CGPoint& c : corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    bottom = std::min(bottom, c.y);
    top = std::max(top, c.y);
  }
  return CGRectMake(left, bottom, right - left, top - bottom);
}
