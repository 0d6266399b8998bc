/*
 * Draws the toolkit's primitives through Core Graphics, into either a CGBitmap's buffer context or
 * a context passed in from outside. Each primitive brackets its work with beginDrawCall and
 * endDrawCall, which save the Quartz state, clip, translate by the current offset and restore
 * afterwards, so per-call settings never leak into the next call. Colours, line width,
 * anti-aliasing and global alpha are pushed into Quartz by the setters as they change. Clip,
 * offset and line style stay in the base's state and are applied only inside a draw call. The
 * toolkit's save and restore calls are mirrored one for one on the Quartz stack, above the two
 * states that set-up pushes.
 */
#include "lattice/platform/mac/CGDrawContext.h"

#include "lattice/core/CBitmap.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/platform/mac/QuartzGraphicsPath.h"

#include <cmath>
#include <vector>

namespace Lattice {

namespace {
constexpr double kPi = 3.141592653589793;

// Only the two filled styles map to fill modes; any other style, including ones added later,
// strokes.
CGPathDrawingMode drawingModeOf(CDrawStyle style)
{
    switch (style) {
    case kDrawFilled: return kCGPathFill;
    case kDrawFilledAndStroked: return kCGPathFillStroke;
    default: return kCGPathStroke;
    }
}

// Maps a 0 to 255 channel onto Quartz's 0 to 1 range, e.g. 128 gives about 0.502.
CGFloat component(uint8_t value)
{
    return CGFloat(value) / 255.0;
}

// Holds a wrapper of the bitmap only while the offscreen base is built.
CBitmap* wrap(CGBitmap* bitmap)
{
    return new CBitmap(static_cast<IPlatformBitmap*>(bitmap));
}
} // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
CGDrawContext::CGDrawContext(CGBitmap* bitmap) : COffscreenContext(wrap(bitmap))
{
    // The base holds its own reference to the wrapper now.
    getBitmap()->release();
    // No retain here, unlike the other constructor: bitmapContext hands its context to the caller,
    // and the destructor's release balances it.
    cgContext = bitmap ? bitmap->bitmapContext() : nullptr;
    setUp();
}

CGDrawContext::CGDrawContext(CGContextRef context, const CRect& surface) : COffscreenContext(surface)
{
    cgContext = context;
    if (cgContext)
        CGContextRetain(cgContext);
    setUp();
}

CGDrawContext::~CGDrawContext()
{
    if (!cgContext)
        return;
    // Pops every state that set-ups pushed; init calls setUp again, adding two more each time, and
    // all of them are counted.
    for (int32 i = 0; i < setUpSaves; ++i)
        CGContextRestoreGState(cgContext);
    CGContextRelease(cgContext);
}

void CGDrawContext::setUp()
{
    if (cgContext) {
        // The first save holds anti-aliasing off and the generic RGB colour spaces; the second
        // holds the text matrix.
        CGContextSaveGState(cgContext);
        CGContextSetShouldAntialias(cgContext, false);
        CGContextSetFillColorSpace(cgContext, genericRGBColorSpace());
        CGContextSetStrokeColorSpace(cgContext, genericRGBColorSpace());
        CGContextSaveGState(cgContext);
        // The text matrix mirrors y, so glyphs stand upright on this y-down surface.
        CGContextSetTextMatrix(cgContext, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
        setUpSaves += 2;
    }
    // Quartz's own defaults (black stroke) differ from the state the base
    // starts with (white), so the reset pushes every value through.
    forceQuartzState = true;
    COffscreenContext::init();
    forceQuartzState = false;
}

void CGDrawContext::init()
{
    setUp();
}

// ---------------------------------------------------------------------------
// Per-call set-up
// ---------------------------------------------------------------------------
CGContextRef CGDrawContext::beginDrawCall(bool keepYAxis, bool integralOffset)
{
    if (!cgContext)
        return nullptr;
    CGContextSaveGState(cgContext);
    // The clip is applied before the translation, so clipRect is in surface coordinates and is not
    // moved by the offset.
    const CRect& clip = currentState.clipRect;
    CGContextClipToRect(cgContext, CGRectMake(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    CGFloat dx = currentState.offset.x;
    CGFloat dy = currentState.offset.y;
    // Rounding up moves fractional offsets to whole pixels, e.g. 2.3 becomes 3 and -2.7 becomes
    // -2.
    if (integralOffset) {
        dx = std::ceil(dx);
        dy = std::ceil(dy);
    }
    CGContextTranslateCTM(cgContext, dx, dy);
    if (!keepYAxis)
        CGContextScaleCTM(cgContext, 1, -1);
    return cgContext;
}

void CGDrawContext::endDrawCall()
{
    if (cgContext)
        CGContextRestoreGState(cgContext);
}

void CGDrawContext::applyLineStyle(CGContextRef context)
{
    const CLineStyle& style = currentState.lineStyle;
    // Values 0 to 2 are cast straight to Quartz's enums, so the toolkit's numbering must follow
    // Quartz's order; any other value leaves the current cap or join in place.
    const int32 cap = style.getLineCap();
    if (cap >= 0 && cap <= 2)
        CGContextSetLineCap(context, CGLineCap(cap));
    const int32 join = style.getLineJoin();
    if (join >= 0 && join <= 2)
        CGContextSetLineJoin(context, CGLineJoin(join));
    // Dash settings are made inside the per-call save, so endDrawCall drops them again and a style
    // with no dashes draws with Quartz's undashed state.
    const int32 count = style.getDashCount();
    if (count < 1)
        return;
    std::vector<CGFloat> lengths(static_cast<size_t>(count));
    // Dash lengths are in multiples of the line width: a length of 2 at width 3 gives 6 units. The
    // phase is not scaled.
    for (int32 i = 0; i < count; ++i)
        lengths[size_t(i)] = style.getDashLengths()[i] * currentState.frameWidth;
    CGContextSetLineDash(context, style.getDashPhase(), lengths.data(), size_t(count));
}

void CGDrawContext::shiftForOddLineWidth(CGContextRef context)
{
    // The width is truncated first: 1.5 counts as 1 and shifts, while 2 and 2.5 do not.
    if (int32(currentState.frameWidth) % 2 != 0)
        CGContextTranslateCTM(context, 0.5, -0.5);
}

CGContextRef CGDrawContext::beginShape(bool shiftOddWidths)
{
    CGContextRef const context = beginDrawCall();
    if (!context)
        return nullptr;
    applyLineStyle(context);
    if (shiftOddWidths)
        shiftForOddLineWidth(context);
    CGContextBeginPath(context);
    return context;
}

void CGDrawContext::finishShape(CGContextRef context, CGPathDrawingMode mode)
{
    CGContextDrawPath(context, mode);
    endDrawCall();
}

// ---------------------------------------------------------------------------
// Primitives
// ---------------------------------------------------------------------------
void CGDrawContext::lineTo(const CPoint& point)
{
    // The pen still moves when no Quartz context exists, so later lineTo calls start from the
    // right place.
    if (CGContextRef const context = beginShape(true)) {
        CGContextMoveToPoint(context, currentState.penLoc.x, currentState.penLoc.y);
        CGContextAddLineToPoint(context, point.x, point.y);
        finishShape(context, kCGPathStroke);
    }
    currentState.penLoc = point;
}

void CGDrawContext::drawLines(const CPoint* pairs, const int32& count)
{
    if (!pairs || count <= 0)
        return;
    CGContextRef const context = beginDrawCall();
    if (!context)
        return;
    applyLineStyle(context);
    shiftForOddLineWidth(context);
    // count is the number of segments, and pairs holds two points for each: count 3 reads 6
    // points.
    std::vector<CGPoint> points(size_t(count) * 2);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = CGPointMake(pairs[i].x, pairs[i].y);
    CGContextStrokeLineSegments(context, points.data(), points.size());
    endDrawCall();
}

void CGDrawContext::drawPolygon(const CPoint* points, int32 count, CDrawStyle style)
{
    if (!points || count <= 0)
        return;
    CGContextRef const context = beginShape(false);
    if (!context)
        return;
    // The path is not closed explicitly: stroking leaves the last edge open, while filling closes
    // it implicitly. No odd-width shift is applied here.
    CGContextMoveToPoint(context, points[0].x, points[0].y);
    for (int32 i = 1; i < count; ++i)
        CGContextAddLineToPoint(context, points[i].x, points[i].y);
    finishShape(context, drawingModeOf(style));
}

void CGDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    CGContextRef const context = beginShape(true);
    if (!context)
        return;
    // With the odd-width shift of +0.5 in x and -0.5 in y, an outline at width 1 runs through the
    // centres of the edge pixels. For rect (0,0,10,10) the corners land at 0.5 and 9.5 in x and at
    // 0.5 and 9.5 in y.
    CGContextMoveToPoint(context, rect.left, rect.top + 1);
    CGContextAddLineToPoint(context, rect.right - 1, rect.top + 1);
    CGContextAddLineToPoint(context, rect.right - 1, rect.bottom);
    CGContextAddLineToPoint(context, rect.left, rect.bottom);
    CGContextClosePath(context);
    finishShape(context, drawingModeOf(style));
}

void CGDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    CGContextRef const context = beginShape(false);
    if (!context)
        return;
    // The angles are converted to radians and negated before they are handed to the unit arc
    // below.
    const double start = -double(startAngle) * kPi / 180;
    const double end = -double(endAngle) * kPi / 180;
    const CGFloat centreX = rect.left + rect.getWidth() / 2;
    const CGFloat centreY = rect.top + rect.getHeight() / 2;
    // Quartz transforms path points when they are added, so the circle is built in a unit space
    // centred and scaled onto rect. Restoring the state afterwards keeps the ellipse shape but
    // leaves the stroke width unscaled.
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, centreX, centreY);
    CGContextScaleCTM(context, rect.getWidth() / 2, rect.getHeight() / 2);
    CGContextRotateCTM(context, -kPi / 2);
    CGContextMoveToPoint(context, std::cos(start), std::sin(start));
    CGContextAddArc(context, 0, 0, 1, start, end, 1);
    CGContextRestoreGState(context);
    // The closing line to the centre turns the arc into a pie segment when it is filled.
    CGContextAddLineToPoint(context, centreX, centreY);
    finishShape(context, drawingModeOf(style));
}

void CGDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    CGContextRef const context = beginShape(false);
    if (!context)
        return;
    const CGFloat width = rect.getWidth();
    const CGFloat height = rect.getHeight();
    // A circle is added directly. Otherwise a unit circle is scaled: rect (10,20,50,40) gives
    // centre (30,30) with scales 20 in x and 10 in y.
    if (width == height) {
        CGContextAddArc(context, rect.left + width / 2, rect.top + width / 2, width / 2, 0, 2 * kPi, 0);
        CGContextClosePath(context);
    } else {
        CGContextSaveGState(context);
        CGContextTranslateCTM(context, rect.left + width / 2, rect.top + height / 2);
        CGContextScaleCTM(context, width / 2, height / 2);
        CGContextMoveToPoint(context, 1, 0);
        CGContextAddArc(context, 0, 0, 1, 0, 2 * kPi, 0);
        CGContextClosePath(context);
        CGContextRestoreGState(context);
    }
    finishShape(context, drawingModeOf(style));
}

void CGDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    // The pixel whose top-left corner is the point, filled directly: a
    // one-unit line through the odd-width shift would land on the row above.
    CGContextRef const context = beginDrawCall();
    if (!context)
        return;
    // The fill colour is set inside the per-call save, so the fill colour chosen through
    // setFillColor comes back after endDrawCall.
    CGContextSetRGBFillColor(context, component(color.red), component(color.green), component(color.blue),
                             component(color.alpha));
    CGContextFillRect(context, CGRectMake(point.x, point.y, 1, 1));
    endDrawCall();
}

void CGDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    if (!bitmap || alpha == 0)
        return;
    CGBitmap* const platformBitmap = dynamic_cast<CGBitmap*>(bitmap->getPlatformBitmap());
    if (!platformBitmap)
        return;
    CGImageRef const image = platformBitmap->image();
    if (!image)
        return;
    // The y axis is flipped here because CGContextDrawImage draws images upright in a y-up space,
    // so every y below is negated.
    CGContextRef const context = beginDrawCall(false, true);
    if (!context)
        return;
    // The values are rounded to whole pixels, with halves going up: 10.5 becomes 11.
    const CGFloat left = std::floor(dest.left + 0.5);
    const CGFloat top = std::floor(dest.top + 0.5);
    const CGFloat right = std::floor(dest.right + 0.5);
    const CGFloat bottom = std::floor(dest.bottom + 0.5);
    const CGFloat offsetX = std::floor(offset.x + 0.5);
    const CGFloat offsetY = std::floor(offset.y + 0.5);
    // Global alpha and the call's alpha multiply, e.g. 0.5 and 0.5 give 0.25. This setting is
    // undone by endDrawCall.
    CGContextSetAlpha(context, currentState.globalAlpha * alpha);
    const CPoint& size = platformBitmap->size();
    CGContextClipToRect(context, CGRectMake(left, -bottom, right - left, bottom - top));
    // The image's top lands at top - offsetY on screen. For top 10, offset y 5 and an image height
    // of 50, the rect spans flipped y -55 to -5, i.e. screen rows 5 to 55. Row 5 of the image then
    // shows at the clip's top edge, row 10.
    CGContextDrawImage(context, CGRectMake(left - offsetX, -top - (size.y - offsetY), size.x, size.y), image);
    endDrawCall();
}

void CGDrawContext::clearRect(const CRect& rect)
{
    CGContextRef const context = beginDrawCall();
    if (!context)
        return;
    // CGContextClearRect sets the pixels to transparent instead of painting them with a colour.
    CGContextClearRect(context, CGRectMake(rect.left, rect.top, rect.getWidth(), rect.getHeight()));
    endDrawCall();
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------
void CGDrawContext::setLineStyle(const CLineStyle& style)
{
    // The line style reaches Quartz only through applyLineStyle on each shape, so this setter only
    // stores it.
    if (!forceQuartzState && style == currentState.lineStyle)
        return;
    COffscreenContext::setLineStyle(style);
}

void CGDrawContext::setLineWidth(CCoord width)
{
    if (!forceQuartzState && width == currentState.frameWidth)
        return;
    if (cgContext)
        CGContextSetLineWidth(cgContext, width);
    COffscreenContext::setLineWidth(width);
}

void CGDrawContext::setDrawMode(CDrawMode mode)
{
    if (!forceQuartzState && mode == currentState.drawMode)
        return;
    if (cgContext)
        CGContextSetShouldAntialias(cgContext, mode == kAntiAliasing);
    COffscreenContext::setDrawMode(mode);
}

void CGDrawContext::setClipRect(const CRect& clip)
{
    // The clip is applied per call in beginDrawCall, so nothing is set on the Quartz context here.
    COffscreenContext::setClipRect(clip);
}

void CGDrawContext::resetClipRect()
{
    COffscreenContext::resetClipRect();
}

void CGDrawContext::setFillColor(const CColor& color)
{
    if (!forceQuartzState && color == currentState.fillColor)
        return;
    if (cgContext)
        CGContextSetRGBFillColor(cgContext, component(color.red), component(color.green), component(color.blue),
                                 component(color.alpha));
    COffscreenContext::setFillColor(color);
}

void CGDrawContext::setFrameColor(const CColor& color)
{
    if (!forceQuartzState && color == currentState.frameColor)
        return;
    if (cgContext)
        CGContextSetRGBStrokeColor(cgContext, component(color.red), component(color.green), component(color.blue),
                                   component(color.alpha));
    COffscreenContext::setFrameColor(color);
}

void CGDrawContext::setFontColor(const CColor& color)
{
    // The font colour is only stored; no Quartz colour is set for text here.
    COffscreenContext::setFontColor(color);
}

void CGDrawContext::setGlobalAlpha(float alpha)
{
    if (!forceQuartzState && alpha == currentState.globalAlpha)
        return;
    if (cgContext)
        CGContextSetAlpha(cgContext, alpha);
    COffscreenContext::setGlobalAlpha(alpha);
}

void CGDrawContext::saveGlobalState()
{
    // Each toolkit save pushes one Quartz state, so that restoreGlobalState can pop exactly one.
    if (cgContext)
        CGContextSaveGState(cgContext);
    COffscreenContext::saveGlobalState();
}

void CGDrawContext::restoreGlobalState()
{
    // Quartz's stack moves only with the toolkit's, so an unmatched restore
    // cannot pop the set-up's own saves.
    if (savedStateCount() == 0)
        return;
    COffscreenContext::restoreGlobalState();
    if (cgContext)
        CGContextRestoreGState(cgContext);
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------
CGraphicsPath* CGDrawContext::createGraphicsPath()
{
    // drawGraphicsPath and fillLinearGradient accept only this path type and ignore any other.
    return new QuartzGraphicsPath();
}

void CGDrawContext::addPath(CGContextRef context, CGPathRef path, const CGraphicsTransform* t)
{
    if (!t) {
        CGContextAddPath(context, path);
        return;
    }
    CGContextSaveGState(context);
    // Quartz transforms the path's points as they are added, so restoring straight after keeps the
    // transformed path. Later strokes then use the untransformed line width.
    CGContextConcatCTM(context, CGAffineTransformMake(t->m11, t->m12, t->m21, t->m22, t->dx, t->dy));
    CGContextAddPath(context, path);
    CGContextRestoreGState(context);
}

void CGDrawContext::drawGraphicsPath(CGraphicsPath* path, CPathDrawMode mode, const CGraphicsTransform* transformation)
{
    QuartzGraphicsPath* const quartzPath = dynamic_cast<QuartzGraphicsPath*>(path);
    if (!quartzPath)
        return;
    CGPathRef const platformPath = quartzPath->platformPath();
    CGContextRef const context = platformPath ? beginDrawCall() : nullptr;
    if (!context)
        return;
    addPath(context, platformPath, transformation);
    switch (mode) {
    case kPathStroked:
        // The line style applies only to stroking; fills ignore caps, joins and dashes.
        applyLineStyle(context);
        CGContextDrawPath(context, kCGPathStroke);
        break;
    case kPathFilledEvenOdd: CGContextDrawPath(context, kCGPathEOFill); break;
    // kPathFilled and any other mode use the non-zero winding fill.
    default: CGContextDrawPath(context, kCGPathFill); break;
    }
    endDrawCall();
}

void CGDrawContext::fillLinearGradient(CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                                       const CPoint& endPoint, bool evenOdd,
                                       const CGraphicsTransform* transformation)
{
    QuartzGraphicsPath* const quartzPath = dynamic_cast<QuartzGraphicsPath*>(path);
    const QuartzGradient* const quartzGradient = dynamic_cast<const QuartzGradient*>(&gradient);
    if (!quartzPath || !quartzGradient || !quartzGradient->getCGGradient())
        return;
    CGPathRef const platformPath = quartzPath->platformPath();
    CGContextRef const context = platformPath ? beginDrawCall() : nullptr;
    if (!context)
        return;
    addPath(context, platformPath, transformation);
    // The clip set from the path lasts only until endDrawCall's restore.
    if (evenOdd)
        CGContextEOClip(context);
    else
        CGContextClip(context);
    // With no options, nothing is painted before the start point or past the end point.
    CGContextDrawLinearGradient(context, quartzGradient->getCGGradient(), CGPointMake(startPoint.x, startPoint.y),
                                CGPointMake(endPoint.x, endPoint.y), 0);
    endDrawCall();
}

void CGDrawContext::endDraw()
{
    if (!cgContext)
        return;
    // Flushes Quartz's pending drawing into the buffer before the bitmap is marked dirty, so its
    // image is rebuilt from up-to-date pixels on next use.
    CGContextSynchronize(cgContext);
    CBitmap* const bitmap = getBitmap();
    if (CGBitmap* const platformBitmap = bitmap ? dynamic_cast<CGBitmap*>(bitmap->getPlatformBitmap()) : nullptr)
        platformBitmap->setDirty();
}

} // namespace Lattice
