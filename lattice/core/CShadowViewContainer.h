// A container that draws a soft drop shadow of its children under them.
// When the shadow is out of date the children are rendered into an
// offscreen context, the image is turned into black with the same alpha,
// blurred with a box blur and kept as the container's background bitmap;
// between rebuilds the cached shadow is drawn like any background, from the
// shadow offset (the background offset) and weakened by the intensity.
// Whatever can change the children's silhouette marks the shadow dirty.
#pragma once

#include "lattice/core/CViewContainer.h"

namespace Lattice {

class CBitmapPixelAccess;

class CShadowViewContainer : public CViewContainer
{
public:
    explicit CShadowViewContainer(const CRect& size);
    // Children cloned, cached shadow shared; the shadow offset starts at (0, 0).
    CShadowViewContainer(const CShadowViewContainer& other);

    // A child's size change marks the shadow dirty.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    LATTICE_CLASS_NAME(CShadowViewContainer, CViewContainer)
    CBaseObject* clone() const override { return new CShadowViewContainer(*this); }
    // Rebuilds a dirty shadow first (for the whole container).
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Moving keeps the shadow; resizing marks it dirty.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool addView(CView* view) override;
    bool addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled = true) override;
    bool addViewBefore(CView* view, CView* before) override;
    bool removeView(CView* view, bool withRelease = true) override;
    bool changeViewZOrder(CView* view, int32 index) override;
    // The cached shadow at the intensity; nothing while it is dirty.
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;

    // --- own ------------------------------------------------------------------------
    // Where the shadow lies behind the children; redraws without rebuilding.
    virtual void setShadowOffset(const CPoint& offset);
    // Alpha factor 0..1 of the shadow; redraws without rebuilding.
    virtual void setShadowIntensity(float intensity);
    // Blur box length in pixels; below 1 means no blur. Rebuilds.
    virtual void setShadowBlurSize(int32 blurSize);

    // --- non-virtual ------------------------------------------------------------------
    const CPoint& getShadowOffset() const { return shadowOffset; }
    float getShadowIntensity() const { return shadowIntensity; }
    int32 getShadowBlurSize() const { return shadowBlurSize; }
    bool isShadowDirty() const { return shadowDirty; }

    // In place, rows then columns; output x averages inputs x + n/2 - n + 1 .. x + n/2,
    // positions outside the image counting as transparent black.
    static void boxBlur(CBitmapPixelAccess& pixels, int32 boxLength);

    static constexpr float kDefaultIntensity = 0.3f;
    static constexpr int32 kDefaultBlurSize = 4;

private:
    // Renders, extracts and blurs the children's shadow, then draws it and the children.
    void rebuildAndDraw(CDrawContext* context);

    bool shadowDirty = true;
    CPoint shadowOffset;
    float shadowIntensity = kDefaultIntensity;
    int32 shadowBlurSize = kDefaultBlurSize;   // pixels
};

} // namespace Lattice
