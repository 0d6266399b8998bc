// Standalone paths: element lists with each transform applied as the
// elements are added. Arcs and ellipses are stored as cubic curves.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreGraphics/CGAffineTransform.h>

typedef struct CGPath* CGMutablePathRef;
typedef const struct CGPath* CGPathRef;

enum CGLineJoin : int32_t { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };
enum CGLineCap : int32_t { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };

enum CGPathElementType : int32_t {
  kCGPathElementMoveToPoint = 0,
  kCGPathElementAddLineToPoint = 1,
  kCGPathElementAddQuadCurveToPoint = 2,
  kCGPathElementAddCurveToPoint = 3,
  kCGPathElementCloseSubpath = 4,
};

struct CGPathElement {
  CGPathElementType type;
  CGPoint* points;  // 1 point for move and line, 2 for quad curves, 3 for curves, 0 for close
};
typedef struct CGPathElement CGPathElement;
typedef void (*CGPathApplierFunction)(void* info, const CGPathElement* element);

CG_EXTERN_C_BEGIN

CG_EXTERN CGMutablePathRef CGPathCreateMutable(void);                 // +1
CG_EXTERN CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path);   // +1
CG_EXTERN CGPathRef CGPathRetain(CGPathRef path);  // NULL tolerated
CG_EXTERN void CGPathRelease(CGPathRef path);      // NULL tolerated

// Every builder takes an optional transform applied to its points.
CG_EXTERN void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
CG_EXTERN void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
CG_EXTERN void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx,
                                         CGFloat cpy, CGFloat x, CGFloat y);
CG_EXTERN void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x,
                                     CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
CG_EXTERN void CGPathCloseSubpath(CGMutablePathRef path);
CG_EXTERN void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
CG_EXTERN void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
// Angles in radians from the x axis towards the y axis; `clockwise` in
// Quartz's y-up sense (angles decreasing). Joined to the current point by a
// line, or started with a move when the path is empty.
CG_EXTERN void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y,
                            CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
CG_EXTERN void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other);

CG_EXTERN bool CGPathIsEmpty(CGPathRef path);  // true for NULL
// (0, 0) for an empty or NULL path.
CG_EXTERN CGPoint CGPathGetCurrentPoint(CGPathRef path);
// Every point including control points; CGRectNull for an empty path.
CG_EXTERN CGRect CGPathGetBoundingBox(CGPathRef path);
CG_EXTERN void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function);
CG_EXTERN bool CGPathEqualToPath(CGPathRef a, CGPathRef b);
CG_EXTERN CFTypeID CGPathGetTypeID(void);

CG_EXTERN_C_END
