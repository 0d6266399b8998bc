// Contents
//   the generic colour space and checked buffer sizes
//   CDrawContext: construction, state, primitives, arcs, text
//   COffscreenContext: bitmap context, copy
#include "lattice-compact/CDrawContext.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"

#include <Carbon/Carbon.h>
#include <CoreText/CoreText.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace Lattice {

// ---------------------------------------------------------------------------
// The generic colour space and checked buffer sizes
// ---------------------------------------------------------------------------
namespace {

// Creates the generic RGB colour space when constructed and releases it when the holder is
// destroyed.
struct ColorSpaceHolder
{
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    ~ColorSpaceHolder() { CGColorSpaceRelease(space); }
};

// No editor comes near this; beyond it an allocation would only fail later.
constexpr uint64_t kMaxPixelBufferBytes = uint64_t(1) << 30;

// Copies the rectangle's origin and size without flipping the y axis.
CGRect quartzRect(const CRect& rect) { return CGRectMake(rect.left, rect.top, rect.width(), rect.height()); }

// A top-down rectangle in the flipped bracket, whose y axis points up.
CGRect flippedRect(CCoord left, CCoord top, CCoord width, CCoord height)
{
    // For example, left 10, top 20, width 30 and height 40 give origin (10, -60), which after the
    // y scale of -1 covers rows 20 to 60.
    return CGRectMake(CGFloat(left), -CGFloat(top) - CGFloat(height), CGFloat(width), CGFloat(height));
}

void setQuartzColor(CGContextRef context, const CColor& color, bool fill)
{
    // Maps the 0–255 channels to Quartz's 0–1 range, so 255 becomes 1.0; the components are read
    // in the generic RGB space that is set on each context.
    const CGFloat components[4] = {color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
    if (fill)
        CGContextSetFillColor(context, components);
    else
        CGContextSetStrokeColor(context, components);
}

} // namespace

CGColorSpaceRef genericRGBColorSpace()
{
    // A function-local static is built once on first use, so every context shares one colour
    // space.
    static ColorSpaceHolder holder;
    return holder.space;
}

bool pixelBufferBytes(int64_t width, int64_t height, size_t& bytes)
{
    if (width <= 0 || height <= 0)
        return false;
    const uint64_t w = uint64_t(width);
    const uint64_t h = uint64_t(height);
    // The first test keeps w*4 from overflowing (w at most 2^28), and the second keeps w*4*h
    // within 2^30. 1000×1000 gives 4,000,000 bytes, while 20000×20000 fails.
    if (w > kMaxPixelBufferBytes / 4 || h > kMaxPixelBufferBytes / (w * 4))
        return false;
    bytes = size_t(w * 4 * h);
    return true;
}

// ---------------------------------------------------------------------------
// CDrawContext: construction
// ---------------------------------------------------------------------------
CDrawContext::CDrawContext(CFrame* frame, CGContextRef systemContext, void* window)
    : systemContext(systemContext), window(window), frame(frame), cgContext(systemContext)
{
    clipRect = defaultClipRect();
    if (cgContext) {
        // Two nested saves are made, the outer one keeping the caller's state; the destructor
        // restores both.
        CGContextSaveGState(cgContext);
        CGContextSetShouldAntialias(cgContext, false);
        CGContextSetFillColorSpace(cgContext, genericRGBColorSpace());
        CGContextSetStrokeColorSpace(cgContext, genericRGBColorSpace());
        CGContextSaveGState(cgContext);
        // A text matrix with a y of -1 keeps glyphs upright under top-down drawing.
        CGContextSetTextMatrix(cgContext, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
    }
    // While forceState is set, each setter pushes its value to Quartz even when it equals the
    // stored default, so Quartz matches the fields.
    forceState = true;
    setFrameColor(frameColor);
    setLineStyle(lineStyle);
    setLineWidth(lineWidth);
    setFillColor(fillColor);
    setFontColor(fontColor);
    // Size 0 and style -1 keep the system font's own size and style.
    setFont(kSystemFont, 0, -1);
    setDrawMode(drawMode);
    forceState = false;
}

CDrawContext::~CDrawContext()
{
    if (font)
        font->release();
    if (cgContext) {
        CGContextRestoreGState(cgContext);
        CGContextRestoreGState(cgContext);
        // Synchronizes only when some endDraw has marked the context since the last flush.
        synchronize();
    }
}

void CDrawContext::release()
{
    // Flushes before the base release, which may end the object.
    synchronize();
    CBaseObject::release();
}

void CDrawContext::synchronize()
{
    if (needsSync && cgContext) {
        CGContextSynchronize(cgContext);
        needsSync = false;
    }
}

CRect CDrawContext::defaultClipRect() const
{
    if (frame)
        return frame->getViewSizeRef();
    // Without a frame, the clip falls back to a fixed 1000×1000 rectangle.
    return CRect(0, 0, 1000, 1000);
}

// ---------------------------------------------------------------------------
// CDrawContext: state
// ---------------------------------------------------------------------------
void CDrawContext::setFillColor(const CColor& color)
{
    // Skips redundant Quartz calls unless the state is forced.
    if (color == fillColor && !forceState)
        return;
    fillColor = color;
    if (cgContext)
        setQuartzColor(cgContext, color, true);
}

void CDrawContext::setFrameColor(const CColor& color)
{
    if (color == frameColor && !forceState)
        return;
    frameColor = color;
    if (cgContext)
        setQuartzColor(cgContext, color, false);
}

void CDrawContext::setLineWidth(int64_t width)
{
    if (width == lineWidth && !forceState)
        return;
    lineWidth = width;
    if (cgContext)
        CGContextSetLineWidth(cgContext, CGFloat(width));
}

void CDrawContext::setLineStyle(int32_t style)
{
    // Only stored here; beginStroke applies the dash on each stroke.
    lineStyle = style;
}

void CDrawContext::setDrawMode(int32_t mode)
{
    if (mode == drawMode && !forceState)
        return;
    drawMode = mode;
    if (cgContext)
        CGContextSetShouldAntialias(cgContext, mode == kAntialias);
}

void CDrawContext::setClipRect(const CRect& rect)
{
    clipRect = rect;
    // The clip is kept in offset coordinates, and getClipRect subtracts the offset again, so a set
    // followed by a get round-trips while the offset stays put.
    clipRect.offset(offset.x, offset.y);
}

CRect& CDrawContext::getClipRect(CRect& rect) const
{
    rect = clipRect;
    rect.offset(-offset.x, -offset.y);
    return rect;
}

void CDrawContext::resetClipRect() { clipRect = defaultClipRect(); }

void CDrawContext::setFont(CFontDesc* newFont, const int64_t& size, const int64_t& style)
{
    if (!newFont)
        return;
    newFont->retain();  // newFont may be the current font
    if (font)
        font->release();
    // Size below 1 and style -1 both mean the font's own; the extra retain becomes the context's
    // reference on this path.
    const bool sameSize = size < 1 || size == newFont->getSize();
    const bool sameStyle = style == -1 || style == newFont->getStyle();
    if (sameSize && sameStyle) {
        font = newFont;
        return;
    }
    // For example, a 12-point font with size 14 and style -1 gives a new 14-point description in
    // the same style, and the temporary retain on newFont is dropped.
    font = new CFontDesc(newFont->getName(), size < 1 ? newFont->getSize() : size,
                         style == -1 ? newFont->getStyle() : style);
    newFont->release();
}

void CDrawContext::moveTo(const CPoint& point)
{
    penPosition = point;
    // The pen is stored with the offset already added, so lineTo offsets only its end point.
    penPosition.offset(offset.x, offset.y);
}

// Reads no mouse; it only removes the screen offset from the point passed in.
void CDrawContext::getMouseLocation(CPoint& point) const { point.offset(-screenOffset.x, -screenOffset.y); }

CButtonState CDrawContext::readCurrentButtons() const { return currentSystemButtons(); }

CButtonState currentSystemButtons()
{
    const UInt32 buttons = GetCurrentButtonState();
    const UInt32 keys = GetCurrentKeyModifiers();
    CButtonState state = 0;
    if (buttons & 0x1)
        state |= kLButton;
    if (buttons & 0x2)
        state |= kRButton;
    if (buttons & 0x4)
        state |= kMButton;
    if (buttons & 0x8)
        state |= kButton4;
    if (buttons & 0x10)
        state |= kButton5;
    // Command maps to kControl and the Control key to kApple.
    if (keys & cmdKey)
        state |= kControl;
    if (keys & shiftKey)
        state |= kShift;
    if (keys & optionKey)
        state |= kAlt;
    if (keys & controlKey)
        state |= kApple;
    // A left click with kApple held becomes a right click; for example, kLButton|kApple|kShift
    // becomes kRButton|kShift.
    if ((state & kLButton) && (state & kApple))
        state = (state & ~(kLButton | kApple)) | kRButton;
    return state;
}

bool CDrawContext::waitDrag()
{
    if (!(GetCurrentButtonState() & 0x1))
        return false;
    const EventTypeSpec kinds[3] = {
        {kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}, {kEventClassMouse, kEventMouseDragged}};
    EventRef event = nullptr;
    // Blocks until one of the three mouse events arrives and removes it from the queue; only a
    // drag returns true.
    if (ReceiveNextEvent(3, kinds, kEventDurationForever, true, &event) != 0 || !event)
        return false;
    const bool dragged = GetEventKind(event) == kEventMouseDragged;
    ReleaseEvent(event);
    return dragged;
}

// ---------------------------------------------------------------------------
// CDrawContext: the bracket and primitives
// ---------------------------------------------------------------------------
CGContextRef CDrawContext::beginDraw(bool flipped)
{
    if (!cgContext)
        return nullptr;
    // Each primitive pairs beginDraw with endDraw: this save is restored there, and the clip and
    // flip last only between the two calls.
    CGContextSaveGState(cgContext);
    CGContextClipToRect(cgContext, quartzRect(clipRect));
    if (flipped)
        CGContextScaleCTM(cgContext, 1, -1);
    return cgContext;
}

void CDrawContext::endDraw()
{
    if (!cgContext)
        return;
    CGContextRestoreGState(cgContext);
    needsSync = true;
}

CGContextRef CDrawContext::beginStroke()
{
    CGContextRef context = beginDraw();
    if (!context)
        return nullptr;
    if (lineStyle == kLineOnOffDash) {
        // Dash and gap both equal the line width, so a width of 2 gives 2 on and 2 off.
        const CGFloat lengths[2] = {CGFloat(lineWidth), CGFloat(lineWidth)};
        CGContextSetLineDash(context, 0, lengths, 2);
    }
    return context;
}

CGContextRef CDrawContext::beginShape(CDrawStyle style, bool shiftOddWidths)
{
    CGContextRef context = style == kDrawFilled ? beginDraw() : beginStroke();
    if (context && shiftOddWidths && lineWidth % 2 != 0)
        CGContextTranslateCTM(context, 0.5, -0.5);
    return context;
}

void CDrawContext::paint(CGContextRef context, CDrawStyle style)
{
    switch (style) {
    case kDrawFilled:
        CGContextDrawPath(context, kCGPathFill);
        break;
    case kDrawFilledAndStroked:
        CGContextDrawPath(context, kCGPathFillStroke);
        break;
    default:
        // kDrawStroked and any unknown style only stroke.
        CGContextDrawPath(context, kCGPathStroke);
        break;
    }
}

void CDrawContext::lineTo(const CPoint& point)
{
    CPoint end = point;
    end.offset(offset.x, offset.y);
    if (CGContextRef context = beginShape(kDrawStroked, true)) {
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, CGFloat(penPosition.x), CGFloat(penPosition.y));
        CGContextAddLineToPoint(context, CGFloat(end.x), CGFloat(end.y));
        CGContextDrawPath(context, kCGPathStroke);
        endDraw();
    }
    // The pen moves to the end even when there is no context to draw on.
    penPosition = end;
}

void CDrawContext::drawLines(const CPoint* points, int64_t count)
{
    if (!points || count <= 0)
        return;
    CGContextRef context = beginShape(kDrawStroked, true);
    if (!context)
        return;
    // count is a number of segments, and 2*count points are read: count 2 draws (p0,p1) and
    // (p2,p3).
    std::vector<CGPoint> segments(size_t(count) * 2);
    for (size_t i = 0; i < segments.size(); ++i)
        segments[i] = CGPointMake(CGFloat(points[i].x + offset.x), CGFloat(points[i].y + offset.y));
    CGContextStrokeLineSegments(context, segments.data(), segments.size());
    endDraw();
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    CGContextRef context = beginShape(style, true);
    if (!context)
        return;
    const CGFloat left = CGFloat(rect.left + offset.x);
    const CGFloat top = CGFloat(rect.top + offset.y);
    const CGFloat right = CGFloat(rect.right + offset.x);
    const CGFloat bottom = CGFloat(rect.bottom + offset.y);
    CGContextBeginPath(context);
    // The path runs from top+1 to bottom and from left to right-1, so rect (0,0,10,10) traces
    // (0,1), (9,1), (9,10), (0,10).
    CGContextMoveToPoint(context, left, top + 1);
    CGContextAddLineToPoint(context, right - 1, top + 1);
    CGContextAddLineToPoint(context, right - 1, bottom);
    CGContextAddLineToPoint(context, left, bottom);
    CGContextClosePath(context);
    paint(context, style);
    endDraw();
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    CGContextRef context = beginDraw();
    if (!context)
        return;
    CRect moved = rect;
    moved.offset(offset.x, offset.y);
    CGContextBeginPath(context);
    // A square uses a closed full arc and any other shape the ellipse call; neither is shifted for
    // odd widths.
    if (moved.width() == moved.height()) {
        const CGFloat radius = CGFloat(moved.width()) / 2;
        CGContextAddArc(context, CGFloat(moved.left) + radius, CGFloat(moved.top) + radius, radius, 0, 2 * M_PI, 0);
        CGContextClosePath(context);
    } else {
        CGContextAddEllipseInRect(context, quartzRect(moved));
    }
    paint(context, style);
    endDraw();
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    // Draws a one-pixel line from the point to x+1 in the colour, then restores colour, width and
    // pen; the setters make no Quartz call when nothing changed.
    const CColor previousColor = frameColor;
    const int64_t previousWidth = lineWidth;
    const CPoint previousPen = penPosition;
    setLineWidth(1);
    setFrameColor(color);
    moveTo(point);
    lineTo(CPoint(point.x + 1, point.y));
    setFrameColor(previousColor);
    setLineWidth(previousWidth);
    penPosition = previousPen;
}

void CDrawContext::drawPolygon(const CPoint* points, int64_t count, CDrawStyle style, bool closed)
{
    if (!points || count <= 0)
        return;
    // Unlike drawRect, polygons are not shifted for odd widths.
    CGContextRef context = beginShape(style, false);
    if (!context)
        return;
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, CGFloat(points[0].x + offset.x), CGFloat(points[0].y + offset.y));
    for (int64_t i = 1; i < count; ++i)
        CGContextAddLineToPoint(context, CGFloat(points[i].x + offset.x), CGFloat(points[i].y + offset.y));
    if (closed)
        CGContextClosePath(context);
    paint(context, style);
    endDraw();
}

// ---------------------------------------------------------------------------
// CDrawContext: arcs
// ---------------------------------------------------------------------------
namespace {

// Directions are in 1/64 of a degree, as drawArc divides them by 64 to get degrees.
constexpr double kArcUnitsPerRadian = 3666.9298;  // 11520 / pi, to the truncation the directions keep
constexpr double kRadiansPerDegree = M_PI / 180.0;

} // namespace

int32_t arcDirection(const CRect& rect, const CPoint& point)
{
    const double dx = double(point.x) - double(rect.left + rect.right) / 2.0;
    // Rect (0,0,100,100) with point (100,50) gives 0, and point (50,0) gives a quarter turn; point
    // (100,100) has a negative atan, and adding kArcFullTurn puts it in the lower right.
    const double dy = double(rect.top + rect.bottom) / 2.0 - double(point.y);  // up is positive
    if (dx == 0)
        return dy > 0 ? kArcFullTurn / 4 : dy < 0 ? kArcFullTurn * 3 / 4 : 0;
    int32_t direction = int32_t(std::atan(dy / dx) * kArcUnitsPerRadian);
    if (dx < 0)
        direction += kArcFullTurn / 2;
    else if (dy < 0)
        direction += kArcFullTurn;
    return direction;
}

void CDrawContext::drawArc(const CRect& rect, const CPoint& from, const CPoint& to)
{
    drawArc(rect, float(arcDirection(rect, from)) / 64.0f, float(arcDirection(rect, to)) / 64.0f, kDrawStroked);
}

void CDrawContext::fillArc(const CRect& rect, const CPoint& from, const CPoint& to)
{
    drawArc(rect, float(arcDirection(rect, from)) / 64.0f, float(arcDirection(rect, to)) / 64.0f, kDrawFilled);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    const double turn = double(endAngle) - double(startAngle);
    // A zero or non-finite turn, or an empty rectangle, draws nothing.
    if (!std::isfinite(turn) || turn == 0 || rect.width() <= 0 || rect.height() <= 0)
        return;
    double sweep = std::fmod(turn, 360.0);
    // The sweep is brought into (0, 360]: start 350 and end 10 give turn -340, then 20; a turn of
    // 720 gives 0, then a full 360.
    if (sweep < 0)
        sweep += 360.0;
    if (sweep == 0)
        sweep = 360.0;
    CGContextRef context = beginShape(style, false);
    if (!context)
        return;
    CRect moved = rect;
    moved.offset(offset.x, offset.y);
    // The unit circle scaled into the ellipse. Drawing is top-down, so a turn
    // counter-clockwise on the screen runs through decreasing Quartz angles.
    const CGAffineTransform ellipse =
        CGAffineTransformMake(CGFloat(moved.width()) / 2, 0, 0, CGFloat(moved.height()) / 2,
                              CGFloat(moved.left + moved.right) / 2, CGFloat(moved.top + moved.bottom) / 2);
    const double start = -double(startAngle) * kRadiansPerDegree;
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddArc(path, &ellipse, 0, 0, 1, CGFloat(start), CGFloat(start - sweep * kRadiansPerDegree), true);
    // Filled styles close the arc through the centre into a wedge; stroked arcs stay open.
    if (style != kDrawStroked) {
        CGPathAddLineToPoint(path, &ellipse, 0, 0);
        CGPathCloseSubpath(path);
    }
    CGContextBeginPath(context);
    CGContextAddPath(context, path);
    paint(context, style);
    // Released only after paint, once the context holds its own path.
    CGPathRelease(path);
    endDraw();
}

// ---------------------------------------------------------------------------
// CDrawContext: text
// ---------------------------------------------------------------------------
namespace {

// A line of text in the font and colour, or null.
CTLineRef createLine(const char* text, CTFontRef platformFont, const CColor& color, bool underline)
{
    // Null when the text is not valid UTF-8; every CF object made here is released, and the caller
    // releases the returned line.
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    if (!string)
        return nullptr;
    CGColorRef foreground = CGColorCreateGenericRGB(color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                                                    color.alpha / 255.0);
    const int32_t underlineStyle = underline ? 1 : 0;
    CFNumberRef underlineNumber = CFNumberCreate(nullptr, kCFNumberSInt32Type, &underlineStyle);
    const void* keys[3] = {kCTFontAttributeName, kCTForegroundColorAttributeName, kCTUnderlineStyleAttributeName};
    const void* values[3] = {platformFont, foreground, underlineNumber};
    CFDictionaryRef attributes =
        CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFAttributedStringRef attributed = attributes ? CFAttributedStringCreate(nullptr, string, attributes) : nullptr;
    CTLineRef line = attributed ? CTLineCreateWithAttributedString(attributed) : nullptr;
    if (attributed)
        CFRelease(attributed);
    if (attributes)
        CFRelease(attributes);
    CFRelease(underlineNumber);
    CGColorRelease(foreground);
    CFRelease(string);
    return line;
}

} // namespace

int64_t CDrawContext::getStringWidth(const char* text)
{
    // -1 means no width could be measured.
    if (!text || !font || !cgContext)
        return -1;
    CTFontRef platformFont = font->platformFont();
    if (!platformFont)
        return -1;
    CTLineRef line = createLine(text, platformFont, fontColor, false);
    if (!line)
        return -1;
    const double width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
    CFRelease(line);
    // Rounds half up, so 12.5 becomes 13.
    return int64_t(std::floor(width + 0.5));
}

void CDrawContext::drawStringAt(const char* text, const CPoint& point, bool antialias)
{
    if (!text || !font || !cgContext)
        return;
    CTFontRef platformFont = font->platformFont();
    if (!platformFont)
        return;
    CTLineRef line = createLine(text, platformFont, fontColor, (font->getStyle() & kUnderlineFace) != 0);
    if (!line)
        return;
    if (CGContextRef context = beginDraw()) {
        // Set inside the bracket so that endDraw restores it.
        CGContextSetShouldAntialias(context, antialias);
        CGContextSetTextPosition(context, CGFloat(point.x + offset.x), CGFloat(point.y + offset.y));
        CTLineDraw(line, context);
        endDraw();
    }
    CFRelease(line);
}

void CDrawContext::drawString(const char* text, const CRect& rect, int16_t, int32_t alignment)
{
    if (!text)
        return;
    // The int16_t argument is ignored and text is always antialiased.
    drawString(text, rect, alignment, true);
}

void CDrawContext::drawString(const char* text, const CRect& rect, int32_t alignment, bool antialias)
{
    if (!text)
        return;
    CCoord x;
    if (alignment == kLeftText) {
        x = rect.left;
    } else if (alignment == kRightText) {
        x = rect.right - getStringWidth(text);
    } else {
        const float width = float(getStringWidth(text));
        // Left 0, right 100 and text width 40 give x = 50 - 20 = 30.
        x = CCoord(float(rect.left) + float(rect.right - rect.left) * 0.5f - width * 0.5f);
    }
    const CRect savedClip = clipRect;
    CRect narrowed;
    getClipRect(narrowed);
    // Clipping to the intersection of the current clip and the text rectangle keeps the string
    // inside its box.
    narrowed.bound(rect);
    setClipRect(narrowed);
    const int64_t size = font ? font->getSize() : 0;
    // Top 0, bottom 20 and a 12-point font give baseline (19 + 6) - 10 = 15.
    const CCoord y = (rect.bottom - 1 + size / 2) - (rect.bottom - rect.top) / 2;
    drawStringAt(text, CPoint(x, y), antialias);
    // Restored by assigning the field, since savedClip already holds offset coordinates.
    clipRect = savedClip;
}

// ---------------------------------------------------------------------------
// COffscreenContext
// ---------------------------------------------------------------------------
COffscreenContext::COffscreenContext(CFrame* frame, int64_t width, int64_t height, const CColor& backgroundColor)
    : CDrawContext(frame, nullptr, nullptr), height(height), width(width), ownsBuffer(true),
      backgroundColor(backgroundColor)
{
    clipRect = CRect(std::min<int64_t>(0, width), std::min<int64_t>(0, height), width, height);
    // On failure cgContext stays null and every drawing call returns early.
    if (!createBitmapContext())
        return;
    setFillColor(backgroundColor);
    setFrameColor(backgroundColor);
    drawRect(CRect(0, 0, width, height), kDrawFilledAndStroked);
}

COffscreenContext::COffscreenContext(CDrawContext* parentContext, CBitmap* bitmap, bool drawInBitmap)
    : CDrawContext(parentContext ? parentContext->getFrame() : nullptr, nullptr, nullptr), bitmap(bitmap),
      drawInBitmap(drawInBitmap && bitmap)
{
    if (bitmap) {
        width = bitmap->getWidth();
        height = bitmap->getHeight();
    }
    clipRect = CRect(std::min<int64_t>(0, width), std::min<int64_t>(0, height), width, height);
    // Draws straight into the bitmap's own pixels, which are not freed here; otherwise
    // createBitmapContext allocates a buffer.
    if (this->drawInBitmap && bitmap->getPixels()) {
        pixels = bitmap->getPixels();
        ownsBuffer = false;
    } else {
        ownsBuffer = true;
    }
    if (!createBitmapContext())
        return;
    if (this->drawInBitmap)
        return;
    if (bitmap) {
        // Without drawInBitmap, a copy of the bitmap is drawn into the new buffer, or black fills
        // it when there is no bitmap.
        bitmap->draw(this, CRect(0, 0, width, height), CPoint(0, 0));
    } else {
        setFillColor(kBlackCColor);
        setFrameColor(kBlackCColor);
        drawRect(CRect(0, 0, width, height), kDrawFilledAndStroked);
    }
}

COffscreenContext::~COffscreenContext()
{
    if (cgContext) {
        synchronize();
        CGContextRestoreGState(cgContext);
        CGContextRelease(cgContext);
        // Nulling cgContext makes the base destructor skip its two restores, which belong to
        // contexts passed in at construction.
        cgContext = nullptr;
    }
    // Frees only a buffer this context allocated.
    if (ownsBuffer)
        std::free(pixels);
    pixels = nullptr;
}

bool COffscreenContext::createBitmapContext()
{
    size_t bytes = 0;
    if (!pixelBufferBytes(width, height, bytes))
        return false;
    // A new buffer comes zeroed from calloc, and an existing one is zeroed with memset.
    if (!pixels) {
        pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
        if (!pixels)
            return false;
    } else {
        std::memset(pixels, 0, bytes);
    }
    // 8 bits per channel and 4 bytes per pixel, alpha first and premultiplied, matching
    // pixelBufferBytes.
    CGContextRef context = CGBitmapContextCreate(pixels, size_t(width), size_t(height), 8, size_t(width) * 4,
                                                 genericRGBColorSpace(), kCGImageAlphaPremultipliedFirst);
    if (!context)
        return false;
    CGContextSaveGState(context);
    CGContextSetShouldAntialias(context, false);
    CGContextTranslateCTM(context, 0, CGFloat(height));
    CGContextSetFillColorSpace(context, genericRGBColorSpace());
    CGContextSetStrokeColorSpace(context, genericRGBColorSpace());
    CGContextSetTextMatrix(context, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
    // The translate by height followed by the y scale of -1 makes y 0 the top row, as in window
    // contexts.
    CGContextScaleCTM(context, 1, -1);
    CGContextClipToRect(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    // This inner save is what endDrawInBitmap restores.
    CGContextSaveGState(context);
    CGContextClearRect(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    cgContext = context;
    // Quartz starts from its own defaults here, so the stored state is
    // written once more.
    forceState = true;
    setFrameColor(frameColor);
    setLineWidth(lineWidth);
    setFillColor(fillColor);
    setDrawMode(drawMode);
    forceState = false;
    return true;
}

CGImageRef COffscreenContext::createImage()
{
    return cgContext ? CGBitmapContextCreateImage(cgContext) : nullptr;
}

void COffscreenContext::copyTo(CDrawContext* destination, const CRect& destRect, const CPoint& sourceOffset)
{
    if (!cgContext || !destination || !destination->getCGContext())
        return;
    CGImageRef image = createImage();
    if (!image) {
        // A fallback image is read from the raw buffer with the same row layout.
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, size_t(width * 4 * height), nullptr);
        image = CGImageCreate(size_t(width), size_t(height), 8, 32, size_t(width) * 4, genericRGBColorSpace(),
                              kCGImageAlphaPremultipliedFirst, provider, nullptr, false, kCGRenderingIntentDefault);
        CGDataProviderRelease(provider);
        if (!image)
            return;
    }
    const CPoint& destOffset = destination->offset;
    if (CGContextRef context = destination->beginDraw(true)) {
        // The destination is flipped, so flippedRect converts the top-down rectangle, and the clip
        // keeps the copy inside destRect.
        CGContextClipToRect(context, flippedRect(destRect.left + destOffset.x, destRect.top + destOffset.y,
                                                 destRect.width(), destRect.height()));
        // The image is shifted so that sourceOffset lands at destRect's top-left; destRect left 10
        // with source x 5 puts the image at x 5.
        CGContextDrawImage(context,
                           flippedRect(destRect.left + destOffset.x - sourceOffset.x,
                                       destRect.top + destOffset.y - sourceOffset.y, width, height),
                           image);
        destination->endDraw();
    }
    CGImageRelease(image);
}

void COffscreenContext::endDrawInBitmap(CGContextRef quartzContext)
{
    if (drawInBitmap && bitmap)
        bitmap->releaseCachedImage();
    if (quartzContext) {
        // Restores one saved state on the given context and marks it to be synchronized.
        CGContextRestoreGState(quartzContext);
        needsSync = true;
    }
}

} // namespace Lattice
