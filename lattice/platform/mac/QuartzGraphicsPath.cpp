/*
 * Turns the toolkit's path elements into a Quartz CGPath and wraps two-colour CGGradients for the
 * Quartz back end. platformPath builds the path lazily from elements() into the mutable cgPath
 * member, and elementsChanged discards it so the next query rebuilds it. currentPosition and
 * boundingBox both go through platformPath. QuartzGradient creates its CGGradient once in the
 * constructor and releases it in the destructor.
 */
#include "lattice/platform/mac/QuartzGraphicsPath.h"

#include "lattice/platform/mac/MacGlobals.h"

#include <cmath>

namespace Lattice {

namespace {
constexpr double kPi = 3.141592653589793;

double radians(double degrees)
{
    // For example, 90 degrees gives π/2, the unit that Quartz's arc and cos/sin calls expect.
    return degrees * kPi / 180.0;
}
} // namespace

QuartzGraphicsPath::~QuartzGraphicsPath()
{
    CGPathRelease(cgPath);
}

CGradient* QuartzGraphicsPath::createGradient(double startOffset, double endOffset, const CColor& startColor,
                                              const CColor& endColor)
{
    return new QuartzGradient(startOffset, endOffset, startColor, endColor);
}

CPoint QuartzGraphicsPath::currentPosition() const
{
    CGPathRef const path = platformPath();
    // An empty path has no current point, so the origin is returned instead of asking Quartz.
    if (!path || CGPathIsEmpty(path))
        return CPoint();
    const CGPoint point = CGPathGetCurrentPoint(path);
    return CPoint(point.x, point.y);
}

CRect QuartzGraphicsPath::boundingBox() const
{
    CGPathRef const path = platformPath();
    if (!path || CGPathIsEmpty(path))
        return CRect();
    const CGRect box = CGPathGetBoundingBox(path);
    // Quartz's origin-plus-size rectangle becomes the toolkit's left, top, right and bottom edges.
    return CRect(box.origin.x, box.origin.y, box.origin.x + box.size.width, box.origin.y + box.size.height);
}

void QuartzGraphicsPath::elementsChanged()
{
    // Dropping the cache is all that is needed; the next platformPath call rebuilds it from the
    // current elements.
    CGPathRelease(cgPath);
    cgPath = nullptr;
}

CGPathRef QuartzGraphicsPath::platformPath() const
{
    if (cgPath)
        return cgPath;
    cgPath = CGPathCreateMutable();
    for (const Element& e : elements()) {
        switch (e.type) {
        case Element::kArc: {
            const CRect r = e.rect();
            // The arc is drawn on a unit circle mapped onto the rectangle. For (0,0,100,50), the
            // centre is (50,25) and the scale is (50,25), so 90° maps (0,1) to (50,50).
            CGAffineTransform m = CGAffineTransformMakeTranslation(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
            m = CGAffineTransformScale(m, r.getWidth() / 2, r.getHeight() / 2);
            const double start = radians(e.startAngle());
            // Only an empty path gets a move to the arc's start; otherwise Quartz joins the
            // current point to the arc with a line.
            if (CGPathIsEmpty(cgPath))
                CGPathMoveToPoint(cgPath, &m, std::cos(start), std::sin(start));
            // Quartz's flag means decreasing angles; the element's means increasing ones.
            CGPathAddArc(cgPath, &m, 0, 0, 1, start, radians(e.endAngle()), !e.clockwise);
            break;
        }
        case Element::kEllipse: {
            const CRect r = e.rect();
            CGPathAddEllipseInRect(cgPath, nullptr, CGRectMake(r.left, r.top, r.getWidth(), r.getHeight()));
            break;
        }
        case Element::kRect: {
            const CRect r = e.rect();
            CGPathAddRect(cgPath, nullptr, CGRectMake(r.left, r.top, r.getWidth(), r.getHeight()));
            break;
        }
        case Element::kLine: CGPathAddLineToPoint(cgPath, nullptr, e.values[0], e.values[1]); break;
        case Element::kBezierCurve:
            CGPathAddCurveToPoint(cgPath, nullptr, e.values[0], e.values[1], e.values[2], e.values[3], e.values[4],
                                  e.values[5]);
            break;
        case Element::kBeginSubpath: CGPathMoveToPoint(cgPath, nullptr, e.values[0], e.values[1]); break;
        case Element::kCloseSubpath: CGPathCloseSubpath(cgPath); break;
        }
    }
    return cgPath;
}

QuartzGradient::QuartzGradient(double startOffset, double endOffset, const CColor& startColour,
                               const CColor& endColour)
: CGradient(startOffset, endOffset, startColour, endColour)
{
    const void* colors[2] = {createCGColor(startColour), createCGColor(endColour)};
    CFArrayRef const colorArray = CFArrayCreate(kCFAllocatorDefault, colors, 2, &kCFTypeArrayCallBacks);
    // These are the offsets as stored by the base class, not the raw parameters.
    const CGFloat locations[2] = {CGFloat(this->startOffset), CGFloat(this->endOffset)};
    // The array and the gradient keep their own references to the colours, so the references made
    // above can be released next.
    cgGradient = CGGradientCreateWithColors(nullptr, colorArray, locations);
    CFRelease(colorArray);
    CGColorRelease(static_cast<CGColorRef>(const_cast<void*>(colors[0])));
    CGColorRelease(static_cast<CGColorRef>(const_cast<void*>(colors[1])));
}

QuartzGradient::~QuartzGradient()
{
    CGGradientRelease(cgGradient);
}

} // namespace Lattice
