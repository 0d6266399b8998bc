// A draggable edge between two neighbouring views: dragging it grows one
// view as it shrinks the other; a right or command click throws it to an end.
#pragma once

#include "lattice-compact/CView.h"

namespace Lattice {

class CSeparatorView : public CView
{
public:
    // Orientation not 0: the first view lies left of the second; 0: above it
    // (the same rules along the vertical).
    CSeparatorView(CView* first, CView* second, CBitmap* handle, const CPoint& handlePosition, int64_t orientation);
    CSeparatorView(const CSeparatorView& other);
    ~CSeparatorView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CSeparatorView(*this); }

    void setMargins(int64_t first, int64_t second);
    void layout();
    void setViews(CView* first, CView* second);
    void restoreSizes();
    // Widths (heights when stacked) each view is held within while dragging.
    void setLimits(int64_t firstMinimum, int64_t firstMaximum, int64_t secondMinimum, int64_t secondMaximum);

    bool isDragging() const { return dragging; }
    const CRect& handleRect() const { return handleArea; }

private:
    // The coordinates along the drag: left and right, or top and bottom.
    CCoord CRect::*nearSide() const { return orientation ? &CRect::left : &CRect::top; }
    CCoord CRect::*farSide() const { return orientation ? &CRect::right : &CRect::bottom; }
    CCoord along(const CPoint& p) const { return orientation ? p.x : p.y; }
    void apply(const CRect& r1, const CRect& r2);

    int64_t orientation;
    CView* firstView;   // not retained
    CView* secondView;  // not retained
    CBitmap* handle;    // one reference, or null
    bool dragging = false;
    CRect handleArea;
    CRect firstKept;
    CRect secondKept;
    int64_t firstMaximum = 99999;
    int64_t secondMaximum = 99999;
    int64_t firstMinimum = 0;
    int64_t secondMinimum = 0;
    int64_t firstMargin = 2;
    int64_t secondMargin = 2;
};

} // namespace Lattice
