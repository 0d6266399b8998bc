// A draw context that records every primitive together with the drawing
// state that applied to it, and the path and gradient kinds it makes.
#pragma once

#include "lattice/core/CDrawContext.h"
#include "lattice/core/CGraphicsPath.h"

#include <string>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

struct DrawCall
{
    enum Kind
    {
        kLineTo,
        kDrawLines,
        kDrawPolygon,
        kDrawRect,
        kDrawArc,
        kDrawEllipse,
        kDrawPoint,
        kDrawBitmap,
        kClearRect,
        kDrawGraphicsPath,
        kFillLinearGradient,
        kDrawString,   // recorded by the fake font painter
    };

    Kind kind = kDrawRect;
    // Arguments, in the caller's coordinates.
    std::vector<CPoint> points;   // line: from, to; lines: pairs; polygon; string: baseline start
    CRect rect;                   // shapes, bitmap destination, clear
    CPoint sourceOffset;          // bitmap
    float startAngle = 0, endAngle = 0;
    CDrawStyle style = kDrawStroked;
    CColor pointColor;            // drawPoint
    CBitmap* bitmap = nullptr;
    float alpha = 1.f;            // bitmap
    CPathDrawMode pathMode = kPathFilled;
    bool evenOdd = false;
    bool hasTransform = false;
    CGraphicsTransform transform;
    std::string text;
    bool antialias = false;

    // State when the call was made.
    CColor frameColor, fillColor, fontColor;
    CCoord lineWidth = 0;
    CPoint offset;
    CRect clip;                   // getClipRect(): the caller's coordinates
    CLineStyle lineStyle;
    CDrawMode drawMode = kAliasing;
    float globalAlpha = 1.f;
    std::string fontName;
    CCoord fontSize = 0;
    int32 fontStyle = 0;
};

class RecordingGradient : public CGradient
{
public:
    RecordingGradient(double start, double end, const CColor& startColour, const CColor& endColour)
    : CGradient(start, end, startColour, endColour) {}
};

class RecordingGraphicsPath : public CGraphicsPath
{
public:
    CGradient* createGradient(double startOffset, double endOffset, const CColor& startColor,
                              const CColor& endColor) override;
    // The end of the last element that has one; (0, 0) when empty.
    CPoint currentPosition() const override;
    // The box of every point and rectangle corner; all zero when empty.
    CRect boundingBox() const override;
    void elementsChanged() override { ++changeCount; }

    int changeCount = 0;
};

class RecordingDrawContext : public COffscreenContext
{
public:
    explicit RecordingDrawContext(const CRect& surface);
    explicit RecordingDrawContext(CBitmap* bitmap);

    void lineTo(const CPoint& point) override;
    void drawLines(const CPoint* pairs, const int32& count) override;
    void drawPolygon(const CPoint* points, int32 count, CDrawStyle style = kDrawStroked) override;
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked) override;
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawPoint(const CPoint& point, const CColor& color) override;
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(), float alpha = 1.f) override;
    void clearRect(const CRect& rect) override;
    CGraphicsPath* createGraphicsPath() override { return new RecordingGraphicsPath(); }
    void drawGraphicsPath(CGraphicsPath* path, CPathDrawMode mode = kPathFilled,
                          const CGraphicsTransform* transformation = nullptr) override;
    void fillLinearGradient(CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                            const CPoint& endPoint, bool evenOdd = false,
                            const CGraphicsTransform* transformation = nullptr) override;

    // Used by the fake font painter.
    void recordString(const std::string& text, const CPoint& point, bool antialias);

    std::vector<DrawCall> calls;
    // Calls of one kind, in order.
    std::vector<DrawCall> callsOf(DrawCall::Kind kind) const;
    void clear() { calls.clear(); }

private:
    DrawCall begin(DrawCall::Kind kind) const;
};

} // namespace LatticeTest
