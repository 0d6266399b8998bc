// A horizontal bar of two pictures split at the value, with the value as a
// percentage over them.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

class CFontDesc;

class CBitmapScale : public CControl
{
public:
    enum : int64_t { kNoText = 0x800 };

    CBitmapScale(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, CBitmap* scale,
                 int64_t style);
    CBitmapScale(const CBitmapScale& other);
    CBitmapScale& operator=(const CBitmapScale&) = delete;
    ~CBitmapScale() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CBitmapScale(*this); }

    void setTextColor(const CColor& color) { textColor = color; }
    // The column where the scale picture gives way to the background.
    CCoord split() const;

protected:
    int64_t style;
    CBitmap* scale;  // retained
    CColor textColor = CColor(255, 255, 255, 255);
    CFontDesc* font;  // not retained
};

} // namespace Lattice
