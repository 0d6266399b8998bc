// Platform-neutral vector paths (an element list the back end turns into a
// platform path when it draws) and two-colour linear gradients.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <vector>

namespace Lattice {

class CGradient;

class CGraphicsPath : public CBaseObject
{
public:
    struct Element
    {
        enum Type : int32
        {
            kArc = 0,
            kEllipse = 1,
            kRect = 2,
            kLine = 3,
            kBezierCurve = 4,
            kBeginSubpath = 5,
            kCloseSubpath = 6,
        };

        Type type = kCloseSubpath;
        // kArc: rect (left, top, right, bottom), start, end angle in degrees
        //       (0 right, 90 down); kEllipse, kRect: rect; kLine, kBeginSubpath:
        //       point; kBezierCurve: control 1, control 2, end point.
        double values[6] = {0, 0, 0, 0, 0, 0};
        bool clockwise = false;  // arcs only: through increasing angles

        CRect rect() const { return {values[0], values[1], values[2], values[3]}; }
        CPoint point(int index = 0) const { return {values[2 * index], values[2 * index + 1]}; }
        double startAngle() const { return values[4]; }
        double endAngle() const { return values[5]; }
    };
    using ElementList = std::vector<Element>;

    ~CGraphicsPath() override = default;

    LATTICE_CLASS_NAME(CGraphicsPath, CBaseObject)

    // A gradient of this path's back end; the offsets are limited to 0..1.
    virtual CGradient* createGradient(double startOffset, double endOffset, const CColor& startColor,
                                      const CColor& endColor) = 0;
    virtual void addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise);
    virtual void addEllipse(const CRect& rect);
    virtual void addRect(const CRect& rect);
    // Copies the other path's elements, with their points transformed when a transform is given.
    virtual void addPath(const CGraphicsPath& path, const CGraphicsTransform* transformation = nullptr);
    virtual void addLine(const CPoint& to);
    virtual void addBezierCurve(const CPoint& control1, const CPoint& control2, const CPoint& end);
    virtual void beginSubpath(const CPoint& start);
    virtual void closeSubpath();
    virtual CPoint currentPosition() const = 0;   // (0, 0) for an empty path
    virtual CRect boundingBox() const = 0;        // all zero without a path
    // Called after every change of the element list.
    virtual void elementsChanged() = 0;

    // A closed rounded rectangle of four clockwise corner arcs.
    void addRoundRect(const CRect& rect, CCoord radius);

    const ElementList& elements() const { return elementList; }

protected:
    CGraphicsPath() = default;

private:
    void append(const Element& element);

    ElementList elementList;
};

class CGradient : public CBaseObject
{
public:
    LATTICE_CLASS_NAME(CGradient, CBaseObject)

    double getStartOffset() const { return startOffset; }
    double getEndOffset() const { return endOffset; }
    const CColor& getStartColor() const { return startColor; }
    const CColor& getEndColor() const { return endColor; }

protected:
    // Only a path's createGradient makes one; offsets are stored limited to 0..1.
    CGradient(double start, double end, const CColor& startColour, const CColor& endColour);

    double startOffset;  // 0..1
    double endOffset;    // 0..1
    CColor startColor;
    CColor endColor;
};

} // namespace Lattice
