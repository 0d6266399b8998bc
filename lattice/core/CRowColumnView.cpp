// CRowColumnView
//   construction ........ constructors, settings
//   children ............ addView, addViewWithMouseArea, addViewBefore, removeView, changeViewZOrder
//   layout .............. layoutViews, resizeChild, sizeToFit, setViewSize, attached
#include "lattice/core/CRowColumnView.h"

#include "lattice/core/Animation.h"
#include "lattice/core/CFrame.h"

#include <algorithm>

namespace Lattice {

CRowColumnView::CRowColumnView(const CRect& rect, int32 layoutDirection, int32 alignment, CCoord childSpacing,
                               const CRect& margins)
: CAutoLayoutContainerView(rect),
  style(layoutDirection),
  layoutStyle(alignment),
  spacing(childSpacing),
  margin(margins)
{
}

// Delegates with the last two arguments swapped, so both argument orders build the same view.
CRowColumnView::CRowColumnView(const CRect& rect, int32 layoutDirection, int32 alignment, const CRect& margins,
                               CCoord childSpacing)
: CRowColumnView(rect, layoutDirection, alignment, childSpacing, margins)
{
}

// Copies the settings only; children come from the base copy, and no layout runs until the copy is
// attached or changed.
CRowColumnView::CRowColumnView(const CRowColumnView& other)
: CAutoLayoutContainerView(other),
  style(other.style),
  layoutStyle(other.layoutStyle),
  spacing(other.spacing),
  margin(other.margin),
  animateViewResizing(other.animateViewResizing),
  viewResizeAnimationTime(other.viewResizeAnimationTime)
{
}

// Layout runs only once attached; before that, attached() performs the first layout itself.
void CRowColumnView::layoutIfAttached()
{
    if (isAttached())
        layoutViews();
}

void CRowColumnView::setStyle(int32 value)
{
    if (value == style)
        return;
    style = value;
    layoutIfAttached();
}

void CRowColumnView::setSpacing(CCoord value)
{
    if (value == spacing)
        return;
    spacing = value;
    layoutIfAttached();
}

void CRowColumnView::setMargin(const CRect& value)
{
    if (value == margin)
        return;
    margin = value;
    layoutIfAttached();
}

void CRowColumnView::setEqualSizeLayout(int32 value)
{
    if (value == layoutStyle)
        return;
    layoutStyle = value;
    layoutIfAttached();
}

// ---------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------
bool CRowColumnView::addView(CView* view)
{
    if (!CViewContainer::addView(view))
        return false;
    layoutIfAttached();
    return true;
}

bool CRowColumnView::addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled)
{
    // addView has already laid out; the second layout runs after the mouse settings are applied to
    // the child.
    if (!view || !addView(view))
        return false;
    view->setMouseEnabled(mouseEnabled);
    view->setMouseArea(mouseArea);
    layoutIfAttached();
    return true;
}

bool CRowColumnView::addViewBefore(CView* view, CView* before)
{
    if (!CViewContainer::addViewBefore(view, before))
        return false;
    layoutIfAttached();
    return true;
}

bool CRowColumnView::removeView(CView* view, bool withRelease)
{
    if (!CViewContainer::removeView(view, withRelease))
        return false;
    layoutIfAttached();
    return true;
}

bool CRowColumnView::changeViewZOrder(CView* view, int32 index)
{
    if (!CViewContainer::changeViewZOrder(view, index))
        return false;
    layoutIfAttached();
    return true;
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
void CRowColumnView::setViewSize(const CRect& rect, bool invalidateView)
{
    // The base resize comes first so layoutViews reads the new size.
    CViewContainer::setViewSize(rect, invalidateView);
    layoutIfAttached();
}

bool CRowColumnView::attached(CView* newParent)
{
    // A second attach is refused before any layout, so an attached view is not re-placed here.
    if (isAttached())
        return false;
    // Not attached yet, so nothing is animated.
    layoutViews();
    return CViewContainer::attached(newParent);
}

void CRowColumnView::layoutViews()
{
    // Copied by value, so resizing children during the loop cannot disturb the iteration.
    const std::vector<CView*> children = getChildren();
    CCoord cellWidth = 0;
    CCoord cellHeight = 0;
    // The cell starts as the largest child in each dimension; then the extent across the layout
    // direction becomes the inner size. Example: row style, width 200, margins 10 and 10, gives
    // cells 180 wide and as high as the tallest child.
    for (const CView* child : children) {
        cellWidth = std::max(cellWidth, child->viewSize().getWidth());
        cellHeight = std::max(cellHeight, child->viewSize().getHeight());
    }
    if (style == kRowStyle)
        cellWidth = size.getWidth() - (margin.left + margin.right);
    else
        cellHeight = size.getHeight() - (margin.top + margin.bottom);

    CCoord x = margin.left;
    CCoord y = margin.top;
    for (CView* child : children) {
        const CCoord width = child->viewSize().getWidth();
        const CCoord height = child->viewSize().getHeight();
        CRect rect(x, y, x + width, y + height);
        switch (layoutStyle) {
            case kCenter:
                // Example: cell 180 wide, child 100 wide, column style not involved: the child
                // moves right by 40 and down by half the height difference.
                rect.offset((cellWidth - width) * 0.5, (cellHeight - height) * 0.5);
                break;
            case kRightBottom:
                rect.offset(cellWidth - width, cellHeight - height);
                break;
            case kStretch:
                // Stretch gives every child the full cell in both dimensions, so in row style each
                // child takes the tallest child's height.
                rect.right = rect.left + cellWidth;
                rect.bottom = rect.top + cellHeight;
                break;
            default:
                break;
        }
        resizeChild(child, rect);
        // The next child starts after this one's own extent, so centred and
        // right-bottom children of different extents can overlap.
        if (style == kRowStyle)
            y += spacing + rect.getHeight();
        else
            x += spacing + rect.getWidth();
    }
}

void CRowColumnView::resizeChild(CView* child, const CRect& rect)
{
    // Unchanged frames are skipped, so repeated layouts neither animate nor invalidate anything.
    if (rect == child->viewSize())
        return;
    // Unattached, not animated, or a zero animation time: the child jumps directly, with its mouse
    // area set to the same rect.
    if (!isAttached() || !animateViewResizing || viewResizeAnimationTime == 0) {
        child->setMouseArea(rect);
        child->setViewSize(rect, true);
        return;
    }
    CFrame* const myFrame = child->frame();
    // Without a frame nothing moves; the child keeps its old place until a later layout.
    if (!myFrame)
        return;
    // A running resize of the same child is cancelled; the new one starts where the child is now.
    myFrame->animator()->addAnimation(child, kResizeAnimationName, new Animation::ViewSizeAnimation(rect, false),
                                      new Animation::LinearTimingFunction(viewResizeAnimationTime));
}

bool CRowColumnView::sizeToFit()
{
    const std::vector<CView*>& children = getChildren();
    // An empty container returns false and keeps its size.
    if (children.empty())
        return false;
    CCoord width = 0;
    CCoord height = 0;
    // Row style takes the widest child and sums heights plus one spacing each. Example: rows of
    // height 20 and 30, spacing 5, margins 0 give height 60, including a trailing spacing.
    for (const CView* child : children) {
        const CRect& childSize = child->viewSize();
        if (style == kRowStyle) {
            width = std::max(width, childSize.getWidth());
            height += childSize.getHeight() + spacing;
        } else {
            width += childSize.getWidth() + spacing;
            height = std::max(height, childSize.getHeight());
        }
    }
    const CRect fitted(size.left, size.top, size.left + width + margin.left + margin.right,
                       size.top + height + margin.top + margin.bottom);
    if (fitted == size)
        return true;
    // Invalidating before and after redraws both the old and the new area; calling
    // CViewContainer::setViewSize directly keeps this resize from triggering layoutViews.
    invalidate();
    CViewContainer::setViewSize(fitted, true);
    setMouseArea(fitted);
    invalidate();
    return true;
}

} // namespace Lattice
