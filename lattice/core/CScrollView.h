// A content area larger than the view, seen through a viewport with optional
// scrollbars. The viewport (CScrollContainer) holds the content and moves
// every child by the change of the scroll offset; the scroll view owns the
// viewport and up to two scrollbars and passes the content operations of
// its users (adding, removing, counting children) on to the viewport.
//
// Offsets are whole numbers. A larger x offset moves the content right, a
// larger y offset moves it up: the scroll view produces x in
// cs.left - (cs width - W) .. cs.left and y in cs.top .. cs.top + (cs height - H).
#pragma once

#include "lattice/controls/CControlListener.h"
#include "lattice/core/CViewContainer.h"

namespace Lattice {

class CScrollbar;
class CScrollView;

class CScrollContainer : public CViewContainer
{
public:
    // Transparent; offset (0, 0).
    CScrollContainer(const CRect& size, const CRect& containerSize);
    // Children cloned; same container size and offset; auto drag scrolling kept.
    CScrollContainer(const CScrollContainer& other);

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    LATTICE_CLASS_NAME(CScrollContainer, CViewContainer)
    CBaseObject* clone() const override { return new CScrollContainer(*this); }
    bool isDirty() const override;
    // Near an edge with auto drag scrolling, asks the scroll view to scroll that way.
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    bool attached(CView* parent) override;

    // --- non-virtual --------------------------------------------------------------
    // Rounds half up, clamps to the container size, moves the children and the pixels on screen.
    void setScrollOffset(const CPoint& offset);
    const CPoint& getScrollOffset() const { return offset; }
    // Set by the scroll view; clamping follows at the next setScrollOffset.
    void setContainerSize(const CRect& rect) { containerSize = rect; }
    const CRect& getContainerSize() const { return containerSize; }
    void setAutoDragScroll(bool state) { autoDragScroll = state; }
    bool isAutoDragScroll() const { return autoDragScroll; }

    // Distance from an edge within which a drag scrolls.
    static constexpr CCoord kAutoDragEdge = 10;

private:
    // The only child's size at the container size's origin.
    CRect adoptedContainerSize() const;
    void followOnlyChild();
    CScrollView* scrollView() const;

    CRect containerSize;        // the content area, inner coordinates at offset (0, 0)
    CPoint offset;
    bool autoDragScroll = false;
    bool inScrolling = false;   // while setScrollOffset moves the children
};

class CScrollView : public CViewContainer, public CControlListener
{
public:
    enum Style : int32
    {
        kHorizontalScrollbar = 0x01,
        kVerticalScrollbar = 0x02,
        kDontDrawFrame = 0x04,
        kAutoDragScrolling = 0x08,
        kOverlayScrollbars = 0x10,
        kFollowFocusView = 0x20,
        kAutoHideScrollbars = 0x40,
    };

    CScrollView(const CRect& size, const CRect& containerSize, int32 style, CBitmap* background = nullptr,
                CCoord scrollbarWidth = 16);
    // The form the description's creators use; the pointer is never read.
    CScrollView(const CRect& size, const CRect& containerSize, void* unused, int32 style, CBitmap* background,
                CCoord scrollbarWidth);
    // Clones of the shown scrollbars and of the viewport, in the source's child order.
    CScrollView(const CScrollView& other);
    ~CScrollView() override;

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    LATTICE_CLASS_NAME(CScrollView, CViewContainer)
    CBaseObject* clone() const override { return new CScrollView(*this); }
    // The content first, then the scrollbar of that axis.
    bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setAutosizeFlags(int32 flags) override;
    void setTransparent(bool state) override;

    // --- content: the viewport's children -----------------------------------------
    bool addView(CView* view) override;
    bool addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled = true) override;
    bool addViewBefore(CView* view, CView* before) override;
    bool removeView(CView* view, bool withRelease = true) override;
    // Always with release.
    bool removeAll(bool withRelease = true) override;
    int32 childCount() const override;
    CView* childAt(int32 index) const override;

    void setBackgroundColor(const CColor& color) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;

    // --- own ------------------------------------------------------------------------
    // The content area; with `keepVisibleArea` the scrollbar values are rescaled so
    // the visible part stays where it is.
    virtual void setContainerSize(const CRect& rect, bool keepVisibleArea = false);
    // `rect` in the viewport's content coordinates; scrolls only through scrollbars.
    virtual void makeRectVisible(const CRect& rect);
    // A scrollbar's value becomes the scroll offset (tag 0 horizontal, 1 vertical).
    void valueChanged(CControl* control) override;

    // --- non-virtual --------------------------------------------------------------
    void setStyle(int32 newStyle);
    int32 getStyle() const { return style; }
    void setScrollbarWidth(CCoord width);
    CCoord getScrollbarWidth() const { return scrollbarWidth; }
    const CRect& getContainerSize() const { return containerSize; }
    int32 getActiveScrollbars() const { return activeScrollbars; }
    CScrollContainer* getScrollContainer() const { return sc; }
    CScrollbar* getVerticalScrollbar() const { return vsb; }
    CScrollbar* getHorizontalScrollbar() const { return hsb; }
    // Lays out viewport and scrollbars for the style, size and content.
    void rebuildSubviews();

    enum ScrollbarTag : int32
    {
        kHorizontalScrollbarTag = 0,
        kVerticalScrollbarTag = 1,
    };

private:
    void placeScrollbar(CScrollbar*& scrollbar, const CRect& rect, int32 tag, int32 direction, int32 autosizeFlags);
    // The scrollbar's range for new content, its value rescaled or reset, and the offset that follows.
    void fitScrollbar(CScrollbar* scrollbar, const CRect& content, bool keepVisibleArea, CCoord ownExtent,
                      CCoord visibleExtent);
    // Sets a scrollbar's value from a scroll target and scrolls there.
    void scrollThrough(CScrollbar* scrollbar, float newValue);
    bool drawsFrame() const { return !(style & kDontDrawFrame); }

    CScrollContainer* sc = nullptr;   // own child: the viewport
    CScrollbar* vsb = nullptr;        // own child, null until first needed
    CScrollbar* hsb = nullptr;        // own child, null until first needed
    CRect containerSize;
    CCoord scrollbarWidth = 16;
    int32 style = 0;
    int32 activeScrollbars = 0;       // kHorizontalScrollbar / kVerticalScrollbar bits
};

} // namespace Lattice
