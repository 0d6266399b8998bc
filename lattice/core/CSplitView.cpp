// CSplitView
//   children ............ addView, removeView, removeAll
//   separators .......... moveSeparator, setSeparatorWidth
//   size ................ setViewSize, resizeChildren (the four resize methods)
//   attaching ........... attached (restore pass), removed (store pass)
// CSplitViewSeparatorView
//   drawing and mouse ... draw, onMouseDown/Moved/Up, onMouseEntered/Exited, removed
#include "lattice/core/CSplitView.h"

#include "lattice/controls/CControlListener.h"
#include "lattice/core/CFrame.h"

#include <utility>

namespace Lattice {

namespace {

// This answers null for views that are not separators and for null. Children are told apart this
// way because they alternate view, separator, view.
CSplitViewSeparatorView* asSeparator(CView* view)
{
    return dynamic_cast<CSplitViewSeparatorView*>(view);
}

// Along the split axis: x for horizontal orientation, y for vertical.
void moveAlong(CRect& rect, bool horizontal, CCoord distance)
{
    if (horizontal)
        rect.offset(distance, 0);
    else
        rect.offset(0, distance);
}

// This is the width for horizontal and the height for vertical, which is the extent that
// separators change.
CCoord extentAlong(const CRect& rect, bool horizontal)
{
    return horizontal ? rect.getWidth() : rect.getHeight();
}

} // namespace

// resizeMethod starts as kResizeLastView, and no separator exists until a second view is added.
CSplitView::CSplitView(const CRect& rect, int32 splitOrientation, ISeparatorDrawDelegate* drawer,
                       CCoord widthOfSeparators)
: CViewContainer(rect, nullptr),
  orientation(splitOrientation),
  separatorWidth(widthOfSeparators),
  separatorDrawer(drawer)
{
}

ISplitViewController* CSplitView::splitViewController() const
{
    // This answers null when there is no controller or the controller does not implement
    // ISplitViewController, so every caller treats the controller as optional.
    return dynamic_cast<ISplitViewController*>(controllerOf(true));
}

// ---------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------
bool CSplitView::addView(CView* view)
{
    // Refused before a separator is made, so the children keep alternating.
    if (!view || view->isAttached())
        return false;
    // The new view keeps its extent along the split axis, starts at 0 and spans the whole split
    // view across it.
    const bool horizontal = isHorizontal();
    CRect rect(0, 0, view->viewSize().getWidth(), view->viewSize().getHeight());
    if (horizontal)
        rect.bottom = size.getHeight();
    else
        rect.right = size.getWidth();

    const std::vector<CView*>& children = getChildren();
    // The last child is always a view, so the separator goes right after it and the new view after
    // the separator. For a horizontal split with last.right 100 and width 4, the separator covers
    // 100..104 and the new view starts at 104.
    if (!children.empty()) {
        const CRect last = children.back()->viewSize();
        CRect separatorRect;
        if (horizontal) {
            separatorRect = CRect(last.right, last.top, last.right + separatorWidth, last.bottom);
            rect.offset(last.right + separatorWidth, 0);
        } else {
            separatorRect = CRect(last.left, last.bottom, last.right, last.bottom + separatorWidth);
            rect.offset(0, last.bottom + separatorWidth);
        }
        // This is counted before either child is added. n views and n - 1 separators make 2n - 1
        // children, so (2n - 2) / 2 = n - 1. With view, separator, view this gives 1, the
        // separator between views 1 and 2.
        const int32 separatorIndex = (childCount() - 1) / 2;
        CViewContainer::addView(new CSplitViewSeparatorView(separatorRect, orientation, separatorIndex));
    }
    // The view is sized and given the same mouse area before it is added.
    view->setViewSize(rect, true);
    view->setMouseArea(rect);
    return CViewContainer::addView(view);
}

bool CSplitView::addViewWithMouseArea(CView* view, const CRect&, bool)
{
    return addView(view);
}

bool CSplitView::addViewBefore(CView* view, CView*)
{
    return addView(view);
}

bool CSplitView::removeView(CView* view, bool withRelease)
{
    const std::vector<CView*>& children = getChildren();
    int32 found = -1;
    // The search runs from the end, and the index found tells which separator sits beside the
    // view.
    for (int32 i = int32(children.size()) - 1; i >= 0; --i) {
        if (children[size_t(i)] == view) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return false;
    CView* separator = nullptr;
    // A view after the first gives up the separator before it. If a separator itself is passed,
    // the child before it is a view, so only that separator goes.
    if (found > 0)
        separator = asSeparator(children[size_t(found) - 1]);
    else if (children.size() > 1)
        separator = asSeparator(children[1]);   // the first view takes the separator after it
    if (separator)
        CViewContainer::removeView(separator, true);
    return CViewContainer::removeView(view, withRelease);
}

bool CSplitView::removeAll(bool withRelease)
{
    // The separators are the split view's own: they go with release whatever the caller keeps.
    const std::vector<CView*> children = getChildren();
    // This works on a copy because each removal changes the children list. It answers true
    // regardless of what was removed.
    for (CView* child : children) {
        if (asSeparator(child))
            CViewContainer::removeView(child, true);
    }
    CViewContainer::removeAll(withRelease);
    return true;
}

// ---------------------------------------------------------------------------
// Separators
// ---------------------------------------------------------------------------
bool CSplitView::moveSeparator(CView* separator, const CRect& requested)
{
    const std::vector<CView*>& children = getChildren();
    int32 position = -1;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == separator) {
            position = int32(i);
            break;
        }
    }
    // A view is needed on each side, so position 0 or the last child gives false without any
    // change.
    if (position <= 0 || size_t(position) + 1 >= children.size())
        return false;
    CView* const before = children[size_t(position) - 1];
    CView* const after = children[size_t(position) + 1];
    const bool horizontal = isHorizontal();

    // The separator may move between the facing edges of the previous and next separators, or up
    // to the container's extent 0..width (or height) at either end.
    CCoord low = 0;
    CCoord high = horizontal ? size.getWidth() : size.getHeight();
    if (position >= 2) {
        if (CView* const previous = asSeparator(children[size_t(position) - 2]))
            low = horizontal ? previous->viewSize().right : previous->viewSize().bottom;
    }
    if (size_t(position) + 2 < children.size()) {
        if (CView* const next = asSeparator(children[size_t(position) + 2]))
            high = horizontal ? next->viewSize().left : next->viewSize().top;
    }

    // -1 stands for no limit. A controller answering false for a view leaves both of its limits at
    // -1.
    CCoord beforeMin = -1, beforeMax = -1, afterMin = -1, afterMax = -1;
    if (ISplitViewController* const controller = splitViewController()) {
        // The separator at position p follows view p / 2, so position 3 lies between views 1 and
        // 2.
        const int32 beforeIndex = position / 2;
        if (!controller->sizeLimits(beforeIndex, beforeMin, beforeMax, this))
            beforeMin = beforeMax = -1;
        if (!controller->sizeLimits(beforeIndex + 1, afterMin, afterMax, this))
            afterMin = afterMax = -1;
    }
    // Minimums narrow the range: low 0 with beforeMin 50 keeps the separator's near edge at 50 or
    // more.
    if (beforeMin >= 0)
        low += beforeMin;
    if (afterMin >= 0)
        high -= afterMin;

    CRect rect = requested;
    const CCoord nearEdge = horizontal ? rect.left : rect.top;
    const CCoord farEdge = horizontal ? rect.right : rect.bottom;
    // The whole rect is shifted, keeping its thickness, and a near edge below low is handled
    // before a far edge above high. A requested left of 30 with low 50 moves the rect right by 20.
    if (low > nearEdge)
        moveAlong(rect, horizontal, low - nearEdge);
    else if (farEdge > high)
        moveAlong(rect, horizontal, high - farEdge);

    CRect newBefore = before->viewSize();
    CRect newAfter = after->viewSize();
    // The facing edges of both neighbours follow the separator, so no gap or overlap is left
    // between them.
    if (horizontal) {
        newBefore.right = rect.left;
        newAfter.left = rect.right;
    } else {
        newBefore.bottom = rect.top;
        newAfter.top = rect.bottom;
    }
    const auto outsideLimits = [horizontal](const CRect& r, CCoord minimum, CCoord maximum) {
        const CCoord extent = extentAlong(r, horizontal);
        return (maximum >= 0 && extent > maximum) || (minimum >= 0 && extent < minimum);
    };
    // A broken maximum, or a minimum still broken after the clamp, refuses the whole move before
    // anything is changed.
    if (outsideLimits(newBefore, beforeMin, beforeMax) || outsideLimits(newAfter, afterMin, afterMax))
        return false;

    // Only rects that really change are set, each with its mouse area and a redraw.
    for (const auto& change : {std::make_pair(before, newBefore), std::make_pair(after, newAfter)}) {
        if (change.second == change.first->viewSize())
            continue;
        change.first->setViewSize(change.second, true);
        change.first->setMouseArea(change.second);
        change.first->invalidate();
    }
    // This answers false when the separator stays put, even though its neighbours may have just
    // been refitted. setViewSize relies on this when it passes the current rect.
    if (separator->viewSize() == rect)
        return false;
    separator->setViewSize(rect, true);
    separator->setMouseArea(rect);
    separator->invalidate();
    return true;
}

void CSplitView::setSeparatorWidth(CCoord width)
{
    if (width == separatorWidth)
        return;
    // The loop walks a copy of the children from the end. Each separator keeps its near edge and
    // gets the new thickness through moveSeparator, which clamps it and refits its neighbours. A
    // move refused by a limit leaves that separator at its old width.
    const std::vector<CView*> children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!asSeparator(*it))
            continue;
        CRect rect = (*it)->viewSize();
        if (isHorizontal())
            rect.right = rect.left + width;
        else
            rect.bottom = rect.top + width;
        moveSeparator(*it, rect);
    }
    // The width is set after the loop, so later addView calls use it even if a move was refused.
    separatorWidth = width;
}

// ---------------------------------------------------------------------------
// Size
// ---------------------------------------------------------------------------
void CSplitView::setViewSize(const CRect& rect, bool invalidateView)
{
    if (rect == size)
        return;
    const CRect oldSize = size;
    // This calls CView's version, not CViewContainer's, so children are placed only by
    // resizeChildren below.
    CView::setViewSize(rect, invalidateView);
    const CCoord dw = size.getWidth() - oldSize.getWidth();
    const CCoord dh = size.getHeight() - oldSize.getHeight();
    // A move without a size change leaves every child as it is.
    if (dw == 0 && dh == 0)
        return;
    // Each walked separator is moved to its own current rect, which reapplies the limits and
    // refits its neighbours.
    for (CView* separator : resizeChildren(dw, dh))
        moveSeparator(separator, separator->viewSize());
}

std::vector<CView*> CSplitView::resizeChildren(CCoord dw, CCoord dh)
{
    const std::vector<CView*> children = getChildren();
    const bool horizontal = isHorizontal();
    const CCoord along = horizontal ? dw : dh;
    const size_t count = children.size();
    // All rects are computed first and set together at the end.
    std::vector<CRect> rects;
    for (CView* child : children)
        rects.push_back(child->viewSize());
    // Every child follows a change across the split axis.
    const auto followAcross = [&](CRect& r) {
        if (horizontal)
            r.bottom += dh;
        else
            r.right += dw;
    };
    // The absorbing child takes both the change along the axis and the change across it.
    const auto absorb = [&](CRect& r) {
        r.right += dw;
        r.bottom += dh;
    };

    std::vector<CView*> walked;
    const auto walkForward = [&](size_t from) {
        for (size_t i = from; i < count; ++i)
            if (asSeparator(children[i]))
                walked.push_back(children[i]);
    };

    switch (resizeMethod) {
        // For a horizontal split growing by 30, view 0 widens by 30 and every later child moves
        // right by 30.
        case kResizeFirstView:
            for (size_t i = 0; i < count; ++i) {
                if (i == 0) {
                    absorb(rects[i]);
                    continue;
                }
                moveAlong(rects[i], horizontal, along);
                followAcross(rects[i]);
            }
            walkForward(1);
            break;
        // The child at index 2, the second view, absorbs the change. With fewer than three
        // children, nothing takes the change along the axis.
        case kResizeSecondView: {
            constexpr size_t kSecondView = 2;   // view, separator, view
            for (size_t i = 0; i < count; ++i) {
                if (i == kSecondView) {
                    absorb(rects[i]);
                } else if (i < kSecondView) {
                    followAcross(rects[i]);
                } else {
                    moveAlong(rects[i], horizontal, along);
                    followAcross(rects[i]);
                }
            }
            walkForward(0);
            break;
        }
        case kResizeLastView:
            for (size_t i = 0; i < count; ++i) {
                if (i + 1 == count)
                    absorb(rects[i]);
                else
                    followAcross(rects[i]);
            }
            // The walk starts at count - 2 and goes down to 0, so separators are walked last
            // first; with five children they are those at 3 and 1. Zero or one child walks none.
            for (size_t i = count >= 2 ? count - 1 : 0; i-- > 0;)
                if (asSeparator(children[i]))
                    walked.push_back(children[i]);
            break;
        case kResizeAllViews: {
            // Views sit at the even positions, so five children hold three views.
            const size_t viewCount = count - count / 2;
            // Each view grows by an equal share and shifts every later child by the shares before
            // it. Growing 30 over three views widens each by 10 and moves the second view by 10
            // and the third by 20.
            const CCoord share = viewCount ? along / CCoord(viewCount) : 0;
            CCoord shift = 0;
            for (size_t i = 0; i < count; ++i) {
                moveAlong(rects[i], horizontal, shift);
                if (!asSeparator(children[i])) {
                    if (horizontal)
                        rects[i].right += share;
                    else
                        rects[i].bottom += share;
                    shift += share;
                }
                followAcross(rects[i]);
            }
            walkForward(0);
            break;
        }
        // An unknown method changes no child and walks no separator, though the container itself
        // has already been resized.
        default:
            return walked;
    }

    for (size_t i = 0; i < count; ++i) {
        children[i]->setViewSize(rects[i], true);
        children[i]->setMouseArea(rects[i]);
    }
    return walked;
}

// ---------------------------------------------------------------------------
// Attaching
// ---------------------------------------------------------------------------
bool CSplitView::attached(CView* newParent)
{
    if (!CViewContainer::attached(newParent))
        return false;
    // This runs only once the base attach has succeeded.
    restoreViewSizes();
    return true;
}

bool CSplitView::removed(CView* oldParent)
{
    // Sizes are stored even when the view is not attached, before the base removal. A view that is
    // not attached answers false.
    storeViewSizes();
    if (!isAttached())
        return false;
    return CViewContainer::removed(oldParent);
}

void CSplitView::storeViewSizes()
{
    ISplitViewController* const controller = splitViewController();
    if (!controller)
        return;
    int32 viewIndex = 0;
    for (CView* child : getChildren()) {
        if (asSeparator(child))
            continue;
        // viewIndex counts views only, matching the index used by restoreViewSizes and sizeLimits.
        controller->saveChildSize(viewIndex++, extentAlong(child->viewSize(), isHorizontal()), this);
    }
}

void CSplitView::restoreViewSizes()
{
    ISplitViewController* const controller = splitViewController();
    if (!controller)
        return;
    const bool horizontal = isHorizontal();
    CCoord shift = 0;
    int32 viewIndex = 0;
    const std::vector<CView*> children = getChildren();
    for (CView* child : children) {
        CRect rect = child->viewSize();
        // Every child is first shifted by the growth of the views before it. If view 0 goes from
        // 100 to 150, the separator and all later children shift right by 50.
        moveAlong(rect, horizontal, shift);
        if (!asSeparator(child)) {
            CCoord remembered = 0;
            // A view with nothing remembered keeps its extent but is still shifted.
            if (controller->loadChildSize(viewIndex, remembered, this)) {
                const CCoord previousExtent = extentAlong(rect, horizontal);
                if (horizontal)
                    rect.right = rect.left + remembered;
                else
                    rect.bottom = rect.top + remembered;
                shift += remembered - previousExtent;
            }
            ++viewIndex;
        }
        child->setViewSize(rect, true);
        child->setMouseArea(rect);
    }
}

// ===========================================================================
// CSplitViewSeparatorView
// ===========================================================================
CSplitViewSeparatorView::CSplitViewSeparatorView(const CRect& rect, int32 separatorStyle, int32 separatorIndex)
: CView(rect), style(separatorStyle), index(separatorIndex)
{
}

CSplitView* CSplitViewSeparatorView::splitView() const
{
    return dynamic_cast<CSplitView*>(parentView());
}

void CSplitViewSeparatorView::draw(CDrawContext* context)
{
    // The controller's delegate wins over the split view's own drawer. Without a parent split view
    // or any drawer, nothing is painted.
    if (CSplitView* const owner = splitView()) {
        ISeparatorDrawDelegate* drawer = nullptr;
        if (ISplitViewController* const controller = owner->splitViewController())
            drawer = controller->separatorDelegate(owner);
        if (!drawer)
            drawer = owner->getSeparatorDrawer();
        if (drawer)
            drawer->drawSplitViewSeparator(context, size, state, index, owner);
    }
    // The dirty flag is cleared whether or not anything was painted.
    setDirty(false);
}

CMouseEventResult CSplitViewSeparatorView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Only the left button may be down among the five: left with right held gives not handled, and
    // modifier bits lie outside the mask.
    if ((buttons & kPressMask) != kLButton)
        return kMouseEventNotHandled;
    state |= kDragging;
    pressPoint = where;
    pressRect = size;
    invalidate();
    // Dragging starts at once, and with where equal to pressPoint the move call changes nothing.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSplitViewSeparatorView::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!(state & kDragging))
        return kMouseEventNotHandled;
    if (where == pressPoint)
        return kMouseEventHandled;
    // The rect is offset from its place at the press by the total distance, not step by step, so a
    // clamp in moveSeparator does not build up drift.
    CRect rect = pressRect;
    // style is the orientation stored when the separator was made.
    if (style == CSplitView::kHorizontal)
        rect.offset(where.x - pressPoint.x, 0);
    else
        rect.offset(0, where.y - pressPoint.y);
    if (CSplitView* const owner = splitView())
        owner->moveSeparator(this, rect);
    return kMouseEventHandled;
}

CMouseEventResult CSplitViewSeparatorView::onMouseUp(CPoint&, const CButtonState&)
{
    if (!(state & kDragging))
        return kMouseEventNotHandled;
    // Only the dragging bit is cleared; kMouseOver stays for the hover drawing.
    state &= ~kDragging;
    invalidate();
    return kMouseEventHandled;
}

CMouseEventResult CSplitViewSeparatorView::onMouseEntered(CPoint&, const CButtonState&)
{
    state |= kMouseOver;
    invalidate();
    if (CFrame* const myFrame = frame())
        myFrame->setCursor(style == CSplitView::kHorizontal ? kResizeLeftRightCursor : kResizeUpDownCursor);
    return kMouseEventHandled;
}

CMouseEventResult CSplitViewSeparatorView::onMouseExited(CPoint&, const CButtonState&)
{
    state &= ~kMouseOver;
    invalidate();
    if (CFrame* const myFrame = frame())
        myFrame->setCursor(kDefaultCursor);
    return kMouseEventHandled;
}

bool CSplitViewSeparatorView::removed(CView* oldParent)
{
    // This resets the cursor that onMouseEntered set while the mouse is still over the separator.
    if (state & kMouseOver) {
        if (CFrame* const myFrame = frame())
            myFrame->setCursor(kDefaultCursor);
    }
    return CView::removed(oldParent);
}

} // namespace Lattice
