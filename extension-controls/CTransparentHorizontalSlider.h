// A horizontal slider that draws only its handle and makes the handle its
// mouse area, so the picture behind shows and clicks beside the handle
// reach the views behind.
#pragma once

#include "lattice-compact/CSlider.h"

namespace Lattice {

class CTransparentHorizontalSlider : public CHorizontalSlider
{
public:
    // Positions in the size rectangle's coordinates; the handle travels
    // maxPosition - minPosition pixels from the size rectangle's left edge.
    CTransparentHorizontalSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t minPosition,
                                 int64_t maxPosition, CBitmap* handle, const CPoint& bitmapOffset, int64_t style);
    ~CTransparentHorizontalSlider() override = default;

    void draw(CDrawContext* context) override;

    virtual void setContainerView(CView* view) { container = view; }
    virtual CView* containerView() const { return container; }

protected:
    CView* container = nullptr;  // not owned
    float handleTravel;          // pixels
};

} // namespace Lattice
