// Children side by side (horizontal) or one under the other (vertical) with
// a draggable separator between each pair of neighbours. The children
// alternate view, separator, view, ..., view; views are numbered 0, 1, ...
// counting views only, and separator k lies between view k and view k + 1.
// Dragging a separator moves it between its neighbouring separators (or the
// edges) and resizes the two views beside it; when the split view changes
// size its resize method decides which children absorb the change.
//
// An optional ISplitViewController, found as the view's controller (own or
// an ancestor's), adds size limits per view, stores and restores the views'
// sizes across detaching, and may supply the separator drawer.
#pragma once

#include "lattice/core/CViewContainer.h"

#include <vector>

namespace Lattice {

class CSplitView;

class ISeparatorDrawDelegate
{
public:
    virtual ~ISeparatorDrawDelegate() = default;
    // `state` carries the separator's kMouseOver and kDragging bits.
    virtual void drawSplitViewSeparator(CDrawContext* context, const CRect& size, int32 state, int32 index,
                                        CSplitView* splitView) = 0;
};

class ISplitViewController
{
public:
    virtual ~ISplitViewController() = default;
    // Width (horizontal) or height (vertical) limits of view `index`; negative: no limit.
    // False: no limits for that view.
    virtual bool sizeLimits(int32 index, CCoord& minimum, CCoord& maximum, CSplitView* splitView) = 0;
    // Null for none.
    virtual ISeparatorDrawDelegate* separatorDelegate(CSplitView* splitView) = 0;
    virtual void saveChildSize(int32 index, const CCoord& size, CSplitView* splitView) = 0;
    // False when nothing is remembered for view `index`.
    virtual bool loadChildSize(int32 index, CCoord& size, CSplitView* splitView) = 0;
};

class CSplitView : public CViewContainer
{
public:
    enum Orientation : int32
    {
        kHorizontal = 0,
        kVertical = 1,
    };
    enum ResizeMethod : int32
    {
        kResizeFirstView = 0,
        kResizeSecondView = 1,
        kResizeLastView = 2,
        kResizeAllViews = 3,
    };

    // The drawer is not owned (the description passes null).
    CSplitView(const CRect& size, int32 orientation, ISeparatorDrawDelegate* separatorDrawer, CCoord separatorWidth);

    // Children follow by the resize method, then every walked separator is re-validated.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool sizeToFit() override { return false; }
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    // Appends the view after a new separator, stretched across the split view.
    bool addView(CView* view) override;
    // Both append like addView; area, enabled state and position are not used.
    bool addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled = true) override;
    bool addViewBefore(CView* view, CView* before) override;
    // Also removes the separator beside the view, so the children keep alternating.
    bool removeView(CView* view, bool withRelease = true) override;
    bool removeAll(bool withRelease = true) override;

    // --- own ------------------------------------------------------------------------
    virtual void setOrientation(int32 value) { orientation = value; }
    virtual void setResizeMethod(int32 value) { resizeMethod = value; }
    // Every separator gets the new thickness, last first.
    virtual void setSeparatorWidth(CCoord width);

    // --- non-virtual ------------------------------------------------------------------
    // Moves `separator` to `rect` within its limits and fits its neighbours.
    // False without a neighbour on one side, when a size limit forbids the move,
    // or when the separator does not move.
    bool moveSeparator(CView* separator, const CRect& rect);
    int32 getOrientation() const { return orientation; }
    int32 getResizeMethod() const { return resizeMethod; }
    CCoord getSeparatorWidth() const { return separatorWidth; }
    ISeparatorDrawDelegate* getSeparatorDrawer() const { return separatorDrawer; }
    // The controller, when it is a split-view controller; null otherwise.
    ISplitViewController* splitViewController() const;

private:
    bool isHorizontal() const { return orientation == kHorizontal; }
    // New child rectangles by the resize method; answers the separators walked, in order.
    std::vector<CView*> resizeChildren(CCoord dw, CCoord dh);
    void storeViewSizes();
    void restoreViewSizes();

    int32 orientation;
    int32 resizeMethod = kResizeLastView;
    CCoord separatorWidth;
    ISeparatorDrawDelegate* separatorDrawer;   // not owned
};

class CSplitViewSeparatorView : public CView
{
public:
    enum State : int32
    {
        kMouseOver = 0x1,
        kDragging = 0x2,
    };

    CSplitViewSeparatorView(const CRect& size, int32 style, int32 index);

    // Through the controller's drawer or the split view's; invisible without one.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Resize cursor while over the separator.
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;

    int32 getState() const { return state; }
    int32 getIndex() const { return index; }
    int32 getStyle() const { return style; }

    // Cursor kinds of the frame.
    static constexpr int32 kResizeLeftRightCursor = 2;
    static constexpr int32 kResizeUpDownCursor = 3;
    static constexpr int32 kDefaultCursor = 0;
    // A press counts with the left button alone among the five; modifiers and double clicks pass.
    static constexpr CButtonState kPressMask = kLButton | kMButton | kRButton | kButton4 | kButton5;

private:
    CSplitView* splitView() const;

    CPoint pressPoint;
    CRect pressRect;
    int32 style;     // the split view's orientation when the separator was made
    int32 index;     // fixed when made
    int32 state = 0;
};

} // namespace Lattice
