// The Quartz draw context: every primitive runs against one Core Graphics
// context (a window's or a bitmap's), between its own save and restore of
// the graphics state, with the clip and offset applied per call.
#pragma once

#include "lattice/core/CDrawContext.h"

#include <CoreGraphics/CoreGraphics.h>

namespace Lattice {

class CGBitmap;

class CGDrawContext : public COffscreenContext
{
public:
    // Draws into the bitmap (wrapped in a CBitmap the context keeps).
    explicit CGDrawContext(CGBitmap* bitmap);
    // Draws into a context given from outside (retained) with that surface.
    CGDrawContext(CGContextRef context, const CRect& surface);
    ~CGDrawContext() override;

    void lineTo(const CPoint& point) override;
    void drawLines(const CPoint* pairs, const int32& count) override;
    void drawPolygon(const CPoint* points, int32 count, CDrawStyle style = kDrawStroked) override;
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    // Angles in degrees, 0 right, growing clockwise on screen; a pie segment when filled.
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked) override;
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawPoint(const CPoint& point, const CColor& color) override;
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(), float alpha = 1.f) override;
    void clearRect(const CRect& rect) override;

    void setLineStyle(const CLineStyle& style) override;
    void setLineWidth(CCoord width) override;
    void setDrawMode(CDrawMode mode) override;
    void setClipRect(const CRect& clip) override;
    void resetClipRect() override;
    void setFillColor(const CColor& color) override;
    void setFrameColor(const CColor& color) override;
    void setFontColor(const CColor& color) override;
    void setGlobalAlpha(float alpha) override;
    void saveGlobalState() override;
    void restoreGlobalState() override;

    CGraphicsPath* createGraphicsPath() override;
    void drawGraphicsPath(CGraphicsPath* path, CPathDrawMode mode = kPathFilled,
                          const CGraphicsTransform* transformation = nullptr) override;
    void fillLinearGradient(CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                            const CPoint& endPoint, bool evenOdd = false,
                            const CGraphicsTransform* transformation = nullptr) override;

    void endDraw() override;
    void init() override;

    // Per-call set-up: saves the state, clips, moves by the offset (rounded up
    // with `integralOffset`) and, unless `keepYAxis`, flips y. Null without a
    // Quartz context, and then the caller draws nothing.
    CGContextRef beginDrawCall(bool keepYAxis = true, bool integralOffset = false);
    void endDrawCall();

    CGContextRef getCGContext() const { return cgContext; }

private:
    void setUp();
    void applyLineStyle(CGContextRef context);
    // The half-pixel shift that puts odd line widths on pixel centres.
    void shiftForOddLineWidth(CGContextRef context);
    // A shape's per-call set-up with the line style and a new path, and its end.
    CGContextRef beginShape(bool shiftOddWidths);
    void finishShape(CGContextRef context, CGPathDrawingMode mode);
    void addPath(CGContextRef context, CGPathRef path, const CGraphicsTransform* transformation);

    CGContextRef cgContext = nullptr;   // owned
    // While set, the setters reach Quartz even when the stored value equals the new one.
    bool forceQuartzState = false;
    int32 setUpSaves = 0;               // Quartz states pushed by set-ups, popped by the destructor
};

} // namespace Lattice
