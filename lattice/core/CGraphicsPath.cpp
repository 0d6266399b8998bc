/*
 * Builds a platform-neutral path as a list of elements, each packing its geometry into six values.
 * Every add method appends one element through a single helper that calls elementsChanged, so the
 * back end can rebuild its platform path after each change. addRoundRect builds a closed subpath
 * from four arcs. addPath copies another path's elements and can transform their points on the
 * way. The gradient constructor stores its offsets limited to 0..1.
 */
#include "lattice/core/CGraphicsPath.h"

#include <algorithm>

namespace Lattice {

namespace {
// For example, -0.5 becomes 0, 1.2 becomes 1, and 0.3 stays 0.3.
double clampUnit(double value)
{
    return value < 0 ? 0 : (value > 1 ? 1 : value);
}

CGraphicsPath::Element makeRectElement(CGraphicsPath::Element::Type type, const CRect& rect)
{
    CGraphicsPath::Element element;
    element.type = type;
    element.values[0] = rect.left;
    element.values[1] = rect.top;
    element.values[2] = rect.right;
    element.values[3] = rect.bottom;
    return element;
}

CGraphicsPath::Element makePointElement(CGraphicsPath::Element::Type type, const CPoint& point)
{
    CGraphicsPath::Element element;
    element.type = type;
    element.values[0] = point.x;
    element.values[1] = point.y;
    return element;
}

// Overwrites the first pointCount (x, y) pairs in place. For a rect element these pairs are (left,
// top) and (right, bottom), so the arc angles in values[4] and values[5] are never touched.
void transformPoints(CGraphicsPath::Element& element, int pointCount, const CGraphicsTransform& t)
{
    for (int i = 0; i < pointCount; ++i) {
        const CPoint moved = t.transform(element.point(i));
        element.values[2 * i] = moved.x;
        element.values[2 * i + 1] = moved.y;
    }
}
} // namespace

// Each single-element add method goes through here, so elementsChanged follows every append.
void CGraphicsPath::append(const Element& element)
{
    elementList.push_back(element);
    elementsChanged();
}

void CGraphicsPath::addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise)
{
    Element element = makeRectElement(Element::kArc, rect);
    element.values[4] = startAngle;
    element.values[5] = endAngle;
    element.clockwise = clockwise;
    append(element);
}

void CGraphicsPath::addEllipse(const CRect& rect)
{
    append(makeRectElement(Element::kEllipse, rect));
}

void CGraphicsPath::addRect(const CRect& rect)
{
    append(makeRectElement(Element::kRect, rect));
}

void CGraphicsPath::addLine(const CPoint& to)
{
    append(makePointElement(Element::kLine, to));
}

void CGraphicsPath::addBezierCurve(const CPoint& control1, const CPoint& control2, const CPoint& end)
{
    Element element;
    element.type = Element::kBezierCurve;
    const CPoint points[3] = {control1, control2, end};
    for (int i = 0; i < 3; ++i) {
        element.values[2 * i] = points[i].x;
        element.values[2 * i + 1] = points[i].y;
    }
    append(element);
}

void CGraphicsPath::beginSubpath(const CPoint& start)
{
    append(makePointElement(Element::kBeginSubpath, start));
}

void CGraphicsPath::closeSubpath()
{
    Element element;
    element.type = Element::kCloseSubpath;
    append(element);
}

void CGraphicsPath::addPath(const CGraphicsPath& path, const CGraphicsTransform* transformation)
{
    // A copy first, so adding a path to itself doubles it instead of looping.
    const ElementList source = path.elementList;
    for (Element element : source) {
        if (transformation) {
            switch (element.type) {
            case Element::kArc:
            case Element::kEllipse:
            case Element::kRect:
            // Arc, ellipse and rect elements store two corner points, and a Bezier curve stores
            // three points: two controls and the end. Only these points are transformed; the arc
            // angles are kept unchanged.
            case Element::kBezierCurve: transformPoints(element, element.type == Element::kBezierCurve ? 3 : 2,
                                                        *transformation);
                break;
            case Element::kLine:
            case Element::kBeginSubpath: transformPoints(element, 1, *transformation); break;
            case Element::kCloseSubpath: break;
            }
        }
        elementList.push_back(element);
    }
    // Called once for the whole copied batch, even when the source path has no elements.
    elementsChanged();
}

void CGraphicsPath::addRoundRect(const CRect& rect, CCoord radius)
{
    // Sorting the edges lets a rect given with swapped sides produce the same outline.
    const CCoord l = std::min(rect.left, rect.right);
    const CCoord r = std::max(rect.left, rect.right);
    const CCoord t = std::min(rect.top, rect.bottom);
    const CCoord b = std::max(rect.top, rect.bottom);
    const CCoord diameter = 2 * radius;
    // For rect (0,0,100,50) with radius 10, the path starts at (90,0). The top-right arc box is
    // (80,0,100,20), sweeping 270 to 360, then the arcs run 0 to 90, 90 to 180 and 180 to 270.
    // With 90 pointing down, this order goes clockwise on screen, and each arc's start meets the
    // end of the edge before it.
    beginSubpath(CPoint(r - radius, t));
    addArc(CRect(r - diameter, t, r, t + diameter), 270, 360, true);
    addArc(CRect(r - diameter, b - diameter, r, b), 0, 90, true);
    addArc(CRect(l, b - diameter, l + diameter, b), 90, 180, true);
    addArc(CRect(l, t, l + diameter, t + diameter), 180, 270, true);
    closeSubpath();
}

// Offsets are limited here, so the getters only ever return values in 0..1.
CGradient::CGradient(double start, double end, const CColor& startColour, const CColor& endColour)
: startOffset(clampUnit(start)), endOffset(clampUnit(end)), startColor(startColour), endColor(endColour)
{
}

} // namespace Lattice
