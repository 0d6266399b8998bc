// Drawing contexts. User space starts y-up with its origin at the bottom
// left of the surface. The current path is fixed in device space as it is
// built, so later transform changes and state restores leave it alone. The
// text matrix and text position are not part of the graphics state.
#pragma once

#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGradient.h>
#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGPath.h>

typedef struct CGContext* CGContextRef;

enum CGPathDrawingMode : int32_t {
  kCGPathFill = 0,
  kCGPathEOFill = 1,
  kCGPathStroke = 2,
  kCGPathFillStroke = 3,
  kCGPathEOFillStroke = 4,
};

enum CGInterpolationQuality : int32_t {
  kCGInterpolationDefault = 0,
  kCGInterpolationNone = 1,
  kCGInterpolationLow = 2,
  kCGInterpolationHigh = 3,
  kCGInterpolationMedium = 4,
};

CG_EXTERN_C_BEGIN

CG_EXTERN CGContextRef CGContextRetain(CGContextRef context);  // NULL tolerated
CG_EXTERN void CGContextRelease(CGContextRef context);         // NULL tolerated
CG_EXTERN CFTypeID CGContextGetTypeID(void);
// Bitmap contexts keep the caller's memory current after every call, so both
// only count the call (and flush a window surface).
CG_EXTERN void CGContextFlush(CGContextRef context);
CG_EXTERN void CGContextSynchronize(CGContextRef context);

// Graphics state: transform, clip, colours, line style, antialiasing, alpha,
// font smoothing and interpolation quality. A restore without a save is ignored.
CG_EXTERN void CGContextSaveGState(CGContextRef context);
CG_EXTERN void CGContextRestoreGState(CGContextRef context);

CG_EXTERN void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
CG_EXTERN void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
CG_EXTERN void CGContextRotateCTM(CGContextRef context, CGFloat angle);
CG_EXTERN void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
// User space to the context's y-up base space (identity for a new context).
CG_EXTERN CGAffineTransform CGContextGetCTM(CGContextRef context);

// Width 0 (or less) strokes one device pixel wide.
CG_EXTERN void CGContextSetLineWidth(CGContextRef context, CGFloat width);
CG_EXTERN void CGContextSetLineCap(CGContextRef context, CGLineCap cap);
CG_EXTERN void CGContextSetLineJoin(CGContextRef context, CGLineJoin join);
CG_EXTERN void CGContextSetMiterLimit(CGContextRef context, CGFloat limit);
// count 0 (or lengths NULL) draws solid. Lengths in user space at stroke time.
CG_EXTERN void CGContextSetLineDash(CGContextRef context, CGFloat phase, const CGFloat* lengths, size_t count);
CG_EXTERN void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);
CG_EXTERN void CGContextSetAllowsAntialiasing(CGContextRef context, bool allowsAntialiasing);
CG_EXTERN void CGContextSetShouldSmoothFonts(CGContextRef context, bool shouldSmoothFonts);
CG_EXTERN void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
// Multiplies every later paint (fills, strokes, images, gradients, text).
CG_EXTERN void CGContextSetAlpha(CGContextRef context, CGFloat alpha);

// Colours. The stand-in knows RGB spaces only; components are R, G, B, A.
CG_EXTERN void CGContextSetFillColorSpace(CGContextRef context, CGColorSpaceRef space);
CG_EXTERN void CGContextSetStrokeColorSpace(CGContextRef context, CGColorSpaceRef space);
CG_EXTERN void CGContextSetFillColor(CGContextRef context, const CGFloat* components);
CG_EXTERN void CGContextSetStrokeColor(CGContextRef context, const CGFloat* components);
CG_EXTERN void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                                        CGFloat alpha);
CG_EXTERN void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                                          CGFloat alpha);
CG_EXTERN void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef colour);
CG_EXTERN void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef colour);

// The current path.
CG_EXTERN void CGContextBeginPath(CGContextRef context);
CG_EXTERN void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
CG_EXTERN void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
CG_EXTERN void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                                        CGFloat cp2y, CGFloat x, CGFloat y);
CG_EXTERN void CGContextAddQuadCurveToPoint(CGContextRef context, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
CG_EXTERN void CGContextClosePath(CGContextRef context);
CG_EXTERN void CGContextAddRect(CGContextRef context, CGRect rect);
CG_EXTERN void CGContextAddEllipseInRect(CGContextRef context, CGRect rect);
// As CGPathAddArc, under the current transform.
CG_EXTERN void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                               CGFloat endAngle, int clockwise);
CG_EXTERN void CGContextAddPath(CGContextRef context, CGPathRef path);
CG_EXTERN bool CGContextIsPathEmpty(CGContextRef context);
// In current user space; (0, 0) without a current point.
CG_EXTERN CGPoint CGContextGetPathCurrentPoint(CGContextRef context);

// Painting. Each consumes the current path.
CG_EXTERN void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode);
CG_EXTERN void CGContextFillPath(CGContextRef context);
CG_EXTERN void CGContextEOFillPath(CGContextRef context);
CG_EXTERN void CGContextStrokePath(CGContextRef context);
// The shape helpers below leave the current path alone.
CG_EXTERN void CGContextFillRect(CGContextRef context, CGRect rect);
CG_EXTERN void CGContextStrokeRect(CGContextRef context, CGRect rect);
CG_EXTERN void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
CG_EXTERN void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect);
// count points; each consecutive pair is one segment.
CG_EXTERN void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, size_t count);
// Makes the rectangle transparent black, within the clip.
CG_EXTERN void CGContextClearRect(CGContextRef context, CGRect rect);
// The image's first row goes to the rectangle's max-y edge (upright in y-up
// user space), scaled to fill the rectangle.
CG_EXTERN void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
CG_EXTERN void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint startPoint,
                                           CGPoint endPoint, CGGradientDrawingOptions options);

// Clipping intersects with the current clip; a restore undoes it.
CG_EXTERN void CGContextClip(CGContextRef context);    // consumes the path
CG_EXTERN void CGContextEOClip(CGContextRef context);  // consumes the path
CG_EXTERN void CGContextClipToRect(CGContextRef context, CGRect rect);
// In current user space.
CG_EXTERN CGRect CGContextGetClipBoundingBox(CGContextRef context);

// Text matrix; its translation is the text position.
CG_EXTERN void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
CG_EXTERN CGAffineTransform CGContextGetTextMatrix(CGContextRef context);
CG_EXTERN void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y);
CG_EXTERN CGPoint CGContextGetTextPosition(CGContextRef context);

CG_EXTERN_C_END
