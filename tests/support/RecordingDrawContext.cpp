/*
 * A drawing context and a graphics path that record rather than render. Each draw call gets a
 * DrawCall from begin, which snapshots the context's colours, line settings, clip, offset, mode,
 * alpha and font at that moment. The call then adds its own geometry and is appended to calls in
 * order, and callsOf filters the list by kind. Paths only log their elements, and a recorded path
 * call keeps the path's bounding box. Fonts from the fake platform send their text in through
 * recordString.
 */
#include "tests/support/RecordingDrawContext.h"

#include "lattice/core/CFontDesc.h"

#include <algorithm>

namespace LatticeTest {

CGradient* RecordingGraphicsPath::createGradient(double startOffset, double endOffset, const CColor& startColor,
                                                 const CColor& endColor)
{
    return new RecordingGradient(startOffset, endOffset, startColor, endColor);
}

CPoint RecordingGraphicsPath::currentPosition() const
{
    // Walks back to the last element that has an end point: a line or a subpath start gives its
    // point, and a curve gives its third point. Arcs, ellipses, rects and closes are skipped, and
    // a path with none of the others answers the origin.
    for (auto it = elements().rbegin(); it != elements().rend(); ++it) {
        switch (it->type) {
        case Element::kLine:
        case Element::kBeginSubpath: return it->point(0);
        case Element::kBezierCurve: return it->point(2);
        default: break;
        }
    }
    return CPoint();
}

CRect RecordingGraphicsPath::boundingBox() const
{
    if (elements().empty())
        return CRect();
    bool first = true;
    CRect box;
    // The first point seeds a zero-size box, and later points stretch it.
    auto include = [&](const CPoint& p) {
        if (first) {
            box = CRect(p.x, p.y, p.x, p.y);
            first = false;
            return;
        }
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    };
    for (const Element& e : elements()) {
        switch (e.type) {
        case Element::kArc:
        case Element::kEllipse:
        // Shapes add their two stored points and curves add all three of theirs. A subpath at
        // (0,0) with a line to (10,5) gives the box 0,0 to 10,5.
        case Element::kRect: include(e.point(0)); include(e.point(1)); break;
        case Element::kLine:
        case Element::kBeginSubpath: include(e.point(0)); break;
        case Element::kBezierCurve: include(e.point(0)); include(e.point(1)); include(e.point(2)); break;
        case Element::kCloseSubpath: break;
        }
    }
    return box;
}

RecordingDrawContext::RecordingDrawContext(const CRect& surface) : COffscreenContext(surface)
{
    init();
}

RecordingDrawContext::RecordingDrawContext(CBitmap* bitmap) : COffscreenContext(bitmap)
{
    init();
}

DrawCall RecordingDrawContext::begin(DrawCall::Kind kind) const
{
    DrawCall call;
    call.kind = kind;
    call.frameColor = getFrameColor();
    call.fillColor = getFillColor();
    call.fontColor = getFontColor();
    call.lineWidth = getLineWidth();
    call.offset = getOffset();
    call.clip = getClipRect();
    call.lineStyle = getLineStyle();
    call.drawMode = getDrawMode();
    call.globalAlpha = getGlobalAlpha();
    // The font fields are filled only when a font is set. A font with a null name records an empty
    // name.
    if (CFontDesc* const font = getFont()) {
        call.fontName = font->getName() ? font->getName() : "";
        call.fontSize = font->getSize();
        call.fontStyle = font->getStyle();
    }
    return call;
}

std::vector<DrawCall> RecordingDrawContext::callsOf(DrawCall::Kind kind) const
{
    std::vector<DrawCall> result;
    // Keeps recording order and returns a copy, so later recording does not change the list a test
    // holds.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(result),
                 [kind](const DrawCall& c) { return c.kind == kind; });
    return result;
}

void RecordingDrawContext::lineTo(const CPoint& point)
{
    DrawCall call = begin(DrawCall::kLineTo);
    // Records the pen position as the start, then moves the pen so that the next lineTo starts
    // where this one ended.
    call.points = {getPenPosition(), point};
    calls.push_back(call);
    moveTo(point);
}

void RecordingDrawContext::drawLines(const CPoint* pairs, const int32& count)
{
    DrawCall call = begin(DrawCall::kDrawLines);
    // count is the number of segments, so 2 × count points are copied: count 3 copies 6 points.
    call.points.assign(pairs, pairs + 2 * count);
    calls.push_back(call);
}

void RecordingDrawContext::drawPolygon(const CPoint* points, int32 count, CDrawStyle style)
{
    DrawCall call = begin(DrawCall::kDrawPolygon);
    call.points.assign(points, points + count);
    call.style = style;
    calls.push_back(call);
}

void RecordingDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    DrawCall call = begin(DrawCall::kDrawRect);
    call.rect = rect;
    call.style = style;
    calls.push_back(call);
}

void RecordingDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    DrawCall call = begin(DrawCall::kDrawArc);
    call.rect = rect;
    call.startAngle = startAngle;
    call.endAngle = endAngle;
    call.style = style;
    calls.push_back(call);
}

void RecordingDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    DrawCall call = begin(DrawCall::kDrawEllipse);
    call.rect = rect;
    call.style = style;
    calls.push_back(call);
}

void RecordingDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    DrawCall call = begin(DrawCall::kDrawPoint);
    call.points = {point};
    call.pointColor = color;
    calls.push_back(call);
}

void RecordingDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    DrawCall call = begin(DrawCall::kDrawBitmap);
    call.bitmap = bitmap;
    call.rect = dest;
    call.sourceOffset = offset;
    call.alpha = alpha;
    calls.push_back(call);
}

void RecordingDrawContext::clearRect(const CRect& rect)
{
    DrawCall call = begin(DrawCall::kClearRect);
    call.rect = rect;
    calls.push_back(call);
}

void RecordingDrawContext::drawGraphicsPath(CGraphicsPath* path, CPathDrawMode mode,
                                            const CGraphicsTransform* transformation)
{
    // Paths that are not RecordingGraphicsPath objects are ignored, and nothing is recorded for
    // them.
    if (!dynamic_cast<RecordingGraphicsPath*>(path))
        return;
    DrawCall call = begin(DrawCall::kDrawGraphicsPath);
    call.pathMode = mode;
    call.hasTransform = transformation != nullptr;
    if (transformation)
        call.transform = *transformation;
    // The path is recorded only by its bounding box, not by its elements.
    call.rect = path->boundingBox();
    calls.push_back(call);
}

void RecordingDrawContext::fillLinearGradient(CGraphicsPath* path, const CGradient& gradient,
                                              const CPoint& startPoint, const CPoint& endPoint, bool evenOdd,
                                              const CGraphicsTransform* transformation)
{
    // A call is recorded only when both the path and the gradient are the recording kinds.
    if (!dynamic_cast<RecordingGraphicsPath*>(path) || !dynamic_cast<const RecordingGradient*>(&gradient))
        return;
    DrawCall call = begin(DrawCall::kFillLinearGradient);
    // Holds the start point and then the end point of the gradient axis.
    call.points = {startPoint, endPoint};
    call.evenOdd = evenOdd;
    call.hasTransform = transformation != nullptr;
    if (transformation)
        call.transform = *transformation;
    call.rect = path->boundingBox();
    calls.push_back(call);
}

void RecordingDrawContext::recordString(const std::string& text, const CPoint& point, bool antialias)
{
    // Reached through FakePlatformFont::drawString with the text and point that the font received.
    // The font state recorded is the context's current one.
    DrawCall call = begin(DrawCall::kDrawString);
    call.text = text;
    call.points = {point};
    call.antialias = antialias;
    calls.push_back(call);
}

} // namespace LatticeTest
