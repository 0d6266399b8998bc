// Containers that place their children themselves. CRowColumnView stacks
// them one under the other (row style) or side by side (column style),
// inside a margin, a fixed spacing apart, each aligned within a cell across
// the layout direction. It lays out again when a child is added, removed or
// reordered, when a setting or its own size changes, and when attached;
// once attached, children may move to their new places by animation.
#pragma once

#include "lattice/core/CViewContainer.h"

namespace Lattice {

class CAutoLayoutContainerView : public CViewContainer
{
public:
    explicit CAutoLayoutContainerView(const CRect& size) : CViewContainer(size, nullptr) {}

    LATTICE_CLASS_NAME(CAutoLayoutContainerView, CViewContainer)

    // Places the children.
    virtual void layoutViews() = 0;
};

class CRowColumnView : public CAutoLayoutContainerView
{
public:
    enum Style : int32
    {
        kRowStyle = 0,      // children stacked top to bottom
        kColumnStyle = 1,   // children placed left to right
    };
    enum LayoutStyle : int32
    {
        kLeftTop = 0,
        kCenter = 1,
        kRightBottom = 2,
        kStretch = 3,
    };

    // `margin` holds the four margin widths as left, top, right, bottom.
    CRowColumnView(const CRect& size, int32 style, int32 layoutStyle, CCoord spacing, const CRect& margin);
    // The argument order the description's creators use.
    CRowColumnView(const CRect& size, int32 style, int32 layoutStyle, const CRect& margin, CCoord spacing);
    CRowColumnView(const CRowColumnView& other);

    LATTICE_CLASS_NAME(CRowColumnView, CAutoLayoutContainerView)
    CBaseObject* clone() const override { return new CRowColumnView(*this); }
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Fits the size to the children (one spacing after every child), keeping the top-left corner.
    bool sizeToFit() override;
    // Lays out first, so the first placement is never animated.
    bool attached(CView* parent) override;
    bool addView(CView* view) override;
    bool addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled = true) override;
    bool addViewBefore(CView* view, CView* before) override;
    bool removeView(CView* view, bool withRelease = true) override;
    bool changeViewZOrder(CView* view, int32 index) override;
    void layoutViews() override;

    // --- settings: an unchanged value does nothing; a new one lays out when attached ---
    void setStyle(int32 value);
    void setSpacing(CCoord value);
    void setMargin(const CRect& value);
    void setEqualSizeLayout(int32 value);
    // Stored only; the next layout uses them.
    void setResizeAnimated(bool state) { animateViewResizing = state; }
    void setAnimateViewResizing(bool state) { setResizeAnimated(state); }
    void setResizeAnimationTime(uint32 milliseconds) { viewResizeAnimationTime = milliseconds; }
    void setViewResizeAnimationTime(uint32 milliseconds) { setResizeAnimationTime(milliseconds); }

    int32 getStyle() const { return style; }
    CCoord getSpacing() const { return spacing; }
    const CRect& getMargin() const { return margin; }
    int32 getEqualSizeLayout() const { return layoutStyle; }
    bool isAnimateViewResizing() const { return animateViewResizing; }
    uint32 getViewResizeAnimationTime() const { return viewResizeAnimationTime; }

    // Names the resize animations in the frame's animator.
    static constexpr IdStringPtr kResizeAnimationName = "CRowColumnResizing";
    static constexpr uint32 kDefaultResizeAnimationTime = 200;   // ms

private:
    void layoutIfAttached();
    // Moves a child at once, or by animation when attached and animated.
    void resizeChild(CView* child, const CRect& rect);

    int32 style;
    int32 layoutStyle;
    CCoord spacing;
    CRect margin;                                          // four widths: left, top, right, bottom
    bool animateViewResizing = false;
    uint32 viewResizeAnimationTime = kDefaultResizeAnimationTime;   // ms
};

} // namespace Lattice
