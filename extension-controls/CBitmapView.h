// A control that shows the part of its background bitmap that starts at an
// offset: the bass editor's top strip.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

class CBitmapView : public CControl, public CControlListener
{
public:
    CBitmapView(const CRect& size, CBitmap* background, const CPoint& offset = CPoint());
    CBitmapView(const CBitmapView& other) = default;

    void draw(CDrawContext* context) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CBitmapView(*this); }

    void valueChanged(CControl*) override {}
    // Draws only what lies inside update (the view's parent coordinates).
    virtual void drawInUpdateRect(CDrawContext* context, const CRect& update);

    const CPoint& getBitmapOffset() const { return bitmapOffset; }

protected:
    CPoint bitmapOffset;  // the bitmap point at the size rectangle's top-left
};

} // namespace Lattice
