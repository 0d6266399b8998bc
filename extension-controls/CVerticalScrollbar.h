// A scrollbar for lists of rows: arrows with auto-repeat, page steps on the
// track and a draggable thumb sized to the visible share of the rows. The
// value is the first visible row.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

class CVerticalScrollbar : public CControl
{
public:
    // The offset is kept for callers that pass one; nothing reads it.
    CVerticalScrollbar(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                       const CPoint& offset);
    ~CVerticalScrollbar() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CVerticalScrollbar(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    void setValue(float newValue) override;
    void setMin(float newMin) override;
    void setMax(float newMax) override;
    void clampValue() override;

    void setPageSize(int64_t rows);
    int64_t pageSize() const { return pageRows; }
    void updateGeometry();
    void updateThumbRect();
    void setValueFromPosition(CCoord y);

    int64_t thumbLength() const { return thumbPixels; }
    int64_t trackLength() const { return trackPixels; }
    float pixelsPerUnit() const { return unitPixels; }
    float centreOffset() const { return centre; }
    const CRect& upArrowRect() const { return upRect; }
    const CRect& downArrowRect() const { return downRect; }
    const CRect& thumbRect() const { return thumb; }
    bool upPressed() const { return upHeld; }
    bool downPressed() const { return downHeld; }
    void setColor(const CColor& color) { colour = color; }

protected:
    void drawArrow(CDrawContext* context, const CRect& rect, bool up);
    void trackArrow(CDrawContext* context, float step);
    void trackThumb(CDrawContext* context, CPoint where);
    bool scrolls() const { return float(pageRows) <= maximum; }

    int64_t thumbPixels = 0;
    int64_t trackPixels = 0;
    bool upHeld = false;
    bool downHeld = false;
    int64_t pageRows = 1;
    float unitPixels = 1.0f;
    float centre = 0.0f;
    CPoint offset;
    CRect upRect;
    CRect downRect;
    CRect thumb;
    // Opaque: a background the list and the user can see.
    CColor colour{220, 220, 220, 255};
};

} // namespace Lattice
