// A view that holds other views: draws them over its background in list
// order (clipped, with the focus ring), dispatches mouse, wheel and drag
// events to them in reverse order (the last child is on top), turns dirty
// children into redraw requests and lays them out when its size changes.
//
// Ownership: a view handed to addView keeps its creator's reference, which
// the container takes over, and the list adds one more (a child normally
// holds count 2). removeView with release gives up both; without release
// only the list's, handing the view back to the caller.
#pragma once

#include "lattice/core/CView.h"
#include "lattice/core/LatticeGlobals.h"

#include <vector>

namespace Lattice {

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size, CBitmap* backgroundBitmap = nullptr);
    // The form the description's creators use; the middle pointer is never read.
    CViewContainer(const CRect& size, void* unused, CBitmap* backgroundBitmap);
    // A detached copy holding clones of every child, in order.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    LATTICE_CLASS_NAME(CViewContainer, CView)
    CBaseObject* clone() const override { return new CViewContainer(*this); }

    // --- children -------------------------------------------------------------
    // False for null and for a view that is already attached somewhere.
    virtual bool addView(CView* view);
    virtual bool addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled = true);
    // In front of `before`; at the end when `before` is not a child.
    virtual bool addViewBefore(CView* view, CView* before);
    // False for a view that is not a child.
    virtual bool removeView(CView* view, bool withRelease = true);
    virtual bool removeAll(bool withRelease = true);
    virtual bool isChild(CView* view) const { return isChildDeep(view, false); }
    virtual bool isChildDeep(CView* view, bool deep) const;
    virtual bool hasChildren() const { return !children.empty(); }
    virtual int32 childCount() const { return int32(children.size()); }
    // Null past the end and for a negative index.
    virtual CView* childAt(int32 index) const;
    // Points in this container's outer system; only visible, not fully
    // transparent children under the point (mouse area, edges included).
    virtual CView* viewAt(const CPoint& where, bool deep = false) const;
    // This container itself when no child container is under the point.
    virtual CViewContainer* containerAt(const CPoint& where, bool deep = true);
    // Appends the children under the point, topmost first.
    virtual bool viewsAt(const CPoint& where, std::vector<CView*>& views, bool deep = true) const;
    // Index 0 moves to the front (drawn first); past the end to the back.
    virtual bool changeViewZOrder(CView* view, int32 index);
    virtual void setAutosizingEnabled(bool state) { setViewFlag(kAutosizeSubviews, state); }
    virtual void setBackgroundColor(const CColor& color);
    virtual CColor backgroundColor() const { return bgColor; }
    virtual void setBackgroundOffset(const CPoint& offset) { bgOffset = offset; }
    virtual const CPoint& backgroundOffset() const { return bgOffset; }
    // `rect` in inner coordinates.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    // Tab navigation: the next focusable child after `current` (from the start without).
    virtual bool advanceNextFocusView(CView* current, bool reverse = false);
    virtual bool invalidateDirtyViews();
    // The part of `rect` (inner coordinates) that is on screen.
    CRect visibleSize(const CRect& rect) const override;
    virtual bool isChildVisibleInRect(CView* child, const CRect& rect) const;
    virtual bool hitTestChildren(const CPoint& where, const CButtonState& buttons = -1);

    // --- CView ----------------------------------------------------------------
    void draw(CDrawContext* context) override;
    // `updateRect` in the outer system.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDirty() const override;
    void invalidateRect(const CRect& rect) override;   // inner coordinates
    void invalidate() override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons = -1) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void onParentSizeChanged() override;
    CPoint& convertFromFrame(CPoint& point) const override;
    CPoint& convertToFrame(CPoint& point) const override;
    bool sizeToFit() override;
    void looseFocus() override;
    void takeFocus() override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;

    // --- non-virtual ------------------------------------------------------------
    const std::vector<CView*>& getChildren() const { return children; }
    CView* mouseDownView() const { return mouseDownChild; }
    CView* dragOverView() const { return dragOverChild; }
    const CRect& lastFocusRing() const { return lastDrawnFocus; }

    // Modifier bits that let a control's listener take a click first.
    static constexpr CButtonState kModifierMask = kShift | kCommand | kOption | kControlKey;

protected:
    void setMouseDownView(CView* view) { mouseDownChild = view; }
    // `rect` moved from inner to outer coordinates, clipped to the container, never inverted.
    CRect toOuterClipped(const CRect& rect) const;
    CPoint toInner(const CPoint& where) const { return {where.x - size.left, where.y - size.top}; }
    // Redraw request for a rectangle in the outer system.
    void invalidateOuter(const CRect& rect);
    // Whether a child takes part in drawing and lookups.
    static bool isShown(const CView* view) { return view && view->isVisible() && view->alphaValue() > 0.f; }

private:
    enum class WalkStep
    {
        kContinue,
        kStop,
    };
    // Children from the last (topmost) to the first, each held during its visit.
    template <typename Visit>
    void walkTopmostFirst(Visit visit);
    bool insertView(CView* view, size_t position);
    // The old drag-over child hears it left, the new one that it was entered.
    void changeDragOverChild(CView* under, CDragContainer* drag, const CPoint& local);
    int32 indexOf(const CView* view) const;
    void drawFocusRing(CDrawContext* context, CView* focusChild);

    std::vector<CView*> children;        // drawing order; each entry holds one reference
    CColor bgColor = kBlackCColor;
    CPoint bgOffset;                     // bitmap point drawn at the top-left corner
    CRect lastDrawnFocus;                // inner coordinates; all zero when none
    CView* dragOverChild = nullptr;      // not retained
    CView* mouseDownChild = nullptr;     // not retained
};

} // namespace Lattice
