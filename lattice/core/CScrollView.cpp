// CScrollContainer
//   construction ........ constructors, attached, notify (following the only child)
//   scrolling ........... setScrollOffset, isDirty, onDragMove
// CScrollView
//   construction ........ constructors, destructor, setStyle, setScrollbarWidth, rebuildSubviews
//   content ............. addView ... childAt (passed to the viewport)
//   scrolling ........... setContainerSize, valueChanged, makeRectVisible, notify, onWheelOnAxis
//   drawing and size .... drawBackgroundRect, setViewSize, setAutosizeFlags, setTransparent
#include "lattice/core/CScrollView.h"

#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/CScrollbar.h"

#include <algorithm>
#include <cmath>

namespace Lattice {

namespace {

// Autosize flags given to scrollbars when placeScrollbar creates them.
constexpr int32 kHorizontalScrollbarAutosize = CView::kAutosizeLeft | CView::kAutosizeRight | CView::kAutosizeBottom;
constexpr int32 kVerticalScrollbarAutosize = CView::kAutosizeTop | CView::kAutosizeRight | CView::kAutosizeBottom;
// Inset of the viewport, and extra visible width in makeRectVisible, when the view draws a frame.
constexpr CCoord kFrameInset = 1;

CCoord roundHalfUp(CCoord value)
{
    // Example: 2.5 gives 3 and -2.5 gives -2; halves round toward positive infinity.
    return std::floor(value + 0.5);
}

// The change of one offset coordinate as the whole units the children move by.
CCoord wholeUnits(CCoord difference)
{
    // Truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
    return CCoord(int32(std::trunc(difference)));
}

float clamped01(float value)
{
    return std::min(1.f, std::max(0.f, value));
}

} // namespace

// ===========================================================================
// CScrollContainer
// ===========================================================================
CScrollContainer::CScrollContainer(const CRect& rect, const CRect& contentSize)
: CViewContainer(rect, nullptr), containerSize(contentSize)
{
    // Transparent by default, so setScrollOffset invalidates instead of moving pixels.
    setViewFlag(kTransparent, true);
    setDirty(true);
}

CScrollContainer::CScrollContainer(const CScrollContainer& other)
: CViewContainer(other),
  containerSize(other.containerSize),
  offset(other.offset),
  autoDragScroll(other.autoDragScroll)
{
}

CScrollView* CScrollContainer::scrollView() const
{
    // Null when the parent is not a CScrollView.
    return dynamic_cast<CScrollView*>(parentView());
}

CRect CScrollContainer::adoptedContainerSize() const
{
    // Requires at least one child; keeps the content's top-left and takes the first child's width
    // and height.
    const CView* const onlyChild = childAt(0);
    return {containerSize.left, containerSize.top, containerSize.left + onlyChild->viewSize().getWidth(),
            containerSize.top + onlyChild->viewSize().getHeight()};
}

void CScrollContainer::followOnlyChild()
{
    // Only a single child is tracked; with none or several the content size is left as set. The
    // update goes through the scroll view so the scrollbars follow, without keeping the visible
    // area.
    if (childCount() != 1)
        return;
    const CRect adopted = adoptedContainerSize();
    if (adopted == containerSize)
        return;
    if (CScrollView* const view = scrollView())
        view->setContainerSize(adopted, false);
}

bool CScrollContainer::attached(CView* newParent)
{
    const bool result = CViewContainer::attached(newParent);
    followOnlyChild();
    return result;
}

CMessageResult CScrollContainer::notify(CBaseObject* sender, IdStringPtr message)
{
    // inScrolling filters out the size changes setScrollOffset causes itself by moving children;
    // those are not real resizes.
    if (message == kMsgViewSizeChanged && !inScrolling && sender && childCount() == 1) {
        CView* const view = dynamic_cast<CView*>(sender);
        if (view && isChild(view))
            followOnlyChild();
    }
    // Every message is still passed on to the parent, including those handled above.
    return parent ? parent->notify(sender, message) : kMessageUnknown;
}

bool CScrollContainer::isDirty() const
{
    // The own dirty flag wins; otherwise only a dirty child that is visible, not fully transparent
    // and at least partly inside the viewport counts.
    if (viewFlags & kDirty)
        return true;
    for (CView* child : getChildren()) {
        if (!child->isDirty() || !child->isVisible() || !(child->alphaValue() > 0.f))
            continue;
        const CRect visible = child->visibleViewSize();
        if (visible.getWidth() > 0 && visible.getHeight() > 0)
            return true;
        // Scrolled out of sight: nothing to redraw until it comes back.
        child->setDirty(false);
    }
    return false;
}

void CScrollContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (autoDragScroll) {
        CCoord dx = 0;
        // Within kAutoDragEdge of an edge, the distance past that inner line becomes the scroll
        // step, negative toward the left or top and positive toward the right or bottom.
        if (where.x <= size.left + kAutoDragEdge)
            dx = where.x - (size.left + kAutoDragEdge);
        else if (where.x >= size.right - kAutoDragEdge)
            dx = where.x - (size.right - kAutoDragEdge);
        CCoord dy = 0;
        if (where.y <= size.top + kAutoDragEdge)
            dy = where.y - (size.top + kAutoDragEdge);
        else if (where.y >= size.bottom - kAutoDragEdge)
            dy = where.y - (size.bottom - kAutoDragEdge);
        if (dx != 0 || dy != 0) {
            if (CScrollView* const view = scrollView()) {
                CRect target = size;
                target.offset(dx, dy);
                view->makeRectVisible(target);
            }
        }
    }
    // The base drag handling runs whether or not the view scrolled.
    CViewContainer::onDragMove(drag, where);
}

void CScrollContainer::setScrollOffset(const CPoint& requested)
{
    // Offsets are whole units; the clamps keep x within the content's horizontal extent and y
    // between content top and bottom.
    CCoord x = roundHalfUp(requested.x);
    CCoord y = roundHalfUp(requested.y);

    const CCoord width = size.getWidth();
    const CCoord contentWidth = containerSize.getWidth();
    if (contentWidth >= width)
        x = std::max(x, containerSize.left - (contentWidth - width));
    else
        x = std::max(x, containerSize.left - contentWidth);
    x = std::min(x, containerSize.right);
    y = std::min(std::max(y, containerSize.top), containerSize.bottom);

    // dx and dy are how far children move: a larger x moves them right, a larger y moves them up,
    // hence the reversed subtraction. Example: offset.y 0 to 40 gives dy -40.
    const CCoord dx = wholeUnits(x - offset.x);
    const CCoord dy = wholeUnits(offset.y - y);
    if (dx == 0 && dy == 0)
        return;

    inScrolling = true;
    for (CView* child : getChildren()) {
        CRect moved = child->viewSize();
        moved.offset(dx, dy);
        // No per-child invalidation; the redraw happens once below.
        child->setViewSize(moved, false);
        CRect movedMouse = child->mouseArea();
        movedMouse.offset(dx, dy);
        child->setMouseArea(movedMouse);
    }
    inScrolling = false;
    // Stored only after the move, with the rounded and clamped values.
    offset = CPoint(x, y);

    // An unattached view just keeps the new child positions; nothing on screen needs changing.
    if (!isAttached())
        return;
    if (isTransparent()) {
        invalidate();
        return;
    }

    // Move the pixels already on screen; the platform redraws the strip they uncover.
    CPoint origin(0, 0);
    convertToFrame(origin);
    const CRect inner(0, 0, width, size.getHeight());
    CRect scrolled = inner;
    scrolled.offset(origin.x, origin.y);
    CRect visible = visibleSize(inner);
    visible.offset(origin.x, origin.y);
    // Limited to the part visible in the frame, then shrunk on the side whose pixels leave the
    // view. Example: dy -40 raises top by 40, so only the part that stays on screen is copied.
    scrolled.bound(visible);
    if (dx > 0)
        scrolled.right -= dx;
    else if (dx < 0)
        scrolled.left -= dx;
    if (dy > 0)
        scrolled.bottom -= dy;
    else if (dy < 0)
        scrolled.top -= dy;

    CFrame* const myFrame = frame();
    if (!myFrame) {
        invalidate();
        return;
    }
    IPlatformFrame* const platform = myFrame->platformFrame();
    // When the platform cannot move the pixels, the rect is invalidated for repainting instead.
    if (!platform || !platform->scrollRect(scrolled, CPoint(dx, dy)))
        myFrame->invalidateRect(scrolled);
}

// ===========================================================================
// CScrollView
// ===========================================================================
CScrollView::CScrollView(const CRect& rect, const CRect& contentSize, int32 scrollStyle, CBitmap* background,
                         CCoord barWidth)
: CViewContainer(rect, background), containerSize(contentSize), scrollbarWidth(barWidth), style(scrollStyle)
{
    // Builds the viewport and the needed scrollbars at once, so sc exists after construction.
    rebuildSubviews();
}

// The unnamed pointer argument is ignored.
CScrollView::CScrollView(const CRect& rect, const CRect& contentSize, void*, int32 scrollStyle, CBitmap* background,
                         CCoord barWidth)
: CScrollView(rect, contentSize, scrollStyle, background, barWidth)
{
}

CScrollView::CScrollView(const CScrollView& other)
: CViewContainer(other),
  CControlListener(other),
  containerSize(other.containerSize),
  scrollbarWidth(other.scrollbarWidth),
  style(other.style),
  activeScrollbars(other.activeScrollbars)
{
    // The container copy cloned every child without knowing which is which;
    // clone again so the fields name this view's own children, in the
    // source's order (the overlay style keeps the viewport under the scrollbars).
    CViewContainer::removeAll(true);
    for (CView* child : other.getChildren()) {
        // Only active scrollbars are recreated; an inactive one stays null in the copy, and
        // rebuildSubviews creates it when it becomes active.
        if (child == other.sc) {
            sc = static_cast<CScrollContainer*>(other.sc->clone());
            CViewContainer::addView(sc);
        } else if (child == other.hsb && (other.activeScrollbars & kHorizontalScrollbar)) {
            hsb = static_cast<CScrollbar*>(other.hsb->clone());
            // The copy becomes the listener so this view's valueChanged drives its own viewport.
            hsb->setListener(this);
            CViewContainer::addView(hsb);
        } else if (child == other.vsb && (other.activeScrollbars & kVerticalScrollbar)) {
            vsb = static_cast<CScrollbar*>(other.vsb->clone());
            vsb->setListener(this);
            CViewContainer::addView(vsb);
        }
    }
}

CScrollView::~CScrollView()
{
    // A scrollbar someone else still holds must not report to a dead listener.
    if (hsb)
        hsb->setListener(nullptr);
    if (vsb)
        vsb->setListener(nullptr);
}

void CScrollView::setStyle(int32 newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    rebuildSubviews();
}

void CScrollView::setScrollbarWidth(CCoord width)
{
    if (width == scrollbarWidth)
        return;
    scrollbarWidth = width;
    rebuildSubviews();
}

void CScrollView::placeScrollbar(CScrollbar*& scrollbar, const CRect& rect, int32 tag, int32 direction,
                                 int32 autosizeFlags)
{
    // An existing bar is moved and shown at the new rect; otherwise one is created that reports to
    // this view with the current content size.
    if (scrollbar) {
        scrollbar->setViewSize(rect, true);
        scrollbar->setMouseArea(rect);
        scrollbar->setVisible(true);
    } else {
        scrollbar = new CScrollbar(rect, this, tag, direction, containerSize);
        scrollbar->setAutosizeFlags(autosizeFlags);
        CViewContainer::addView(scrollbar);
    }
    // Overlay state is set on every call, so a style change reaches bars that already exist.
    scrollbar->setOverlayStyle((style & kOverlayScrollbars) != 0);
}

void CScrollView::rebuildSubviews()
{
    const CCoord width = size.getWidth();
    const CCoord height = size.getHeight();
    const bool overlay = (style & kOverlayScrollbars) != 0;
    // The inset leaves a one-unit border for the frame drawn in drawBackgroundRect.
    const CCoord inset = drawsFrame() ? kFrameInset : 0;
    CRect viewport(inset, inset, width - inset, height - inset);

    if (!(style & kAutoHideScrollbars)) {
        // Without auto-hide the requested bars are active whatever the content size.
        activeScrollbars = style & (kHorizontalScrollbar | kVerticalScrollbar);
    } else {
        activeScrollbars = 0;
        CCoord right = viewport.right;
        CCoord bottom = viewport.bottom;
        const bool verticalAllowed = (style & kVerticalScrollbar) != 0;
        if (style & kHorizontalScrollbar) {
            // Auto-hide tests vertical first, as it narrows the width the horizontal test uses.
            // Example: viewport 200x100, inset 0, bar width 16, content 300x90: 90 fits so no
            // vertical; 200 < 300 adds horizontal; bottom drops to 84 and 90 > 84 adds vertical
            // too.
            if (verticalAllowed && containerSize.getHeight() > bottom - inset) {
                activeScrollbars |= kVerticalScrollbar;
                if (!overlay)
                    right -= scrollbarWidth;
            }
            if (right - inset < containerSize.getWidth())
                activeScrollbars |= kHorizontalScrollbar;
            if (!overlay)
                bottom -= scrollbarWidth;
            // The horizontal scrollbar takes height and may make the content too high.
            if (activeScrollbars == kHorizontalScrollbar && verticalAllowed &&
                containerSize.getHeight() > bottom - inset)
                activeScrollbars |= kVerticalScrollbar;
        } else if (verticalAllowed && bottom - inset < containerSize.getHeight()) {
            activeScrollbars |= kVerticalScrollbar;
        }
    }
    const bool horizontalActive = (activeScrollbars & kHorizontalScrollbar) != 0;
    const bool verticalActive = (activeScrollbars & kVerticalScrollbar) != 0;

    if (horizontalActive) {
        CRect rect(0, height - scrollbarWidth, width, height);
        if (verticalActive)
            rect.right = width - scrollbarWidth + 1;
        placeScrollbar(hsb, rect, kHorizontalScrollbarTag, CScrollbar::kHorizontal, kHorizontalScrollbarAutosize);
        if (!overlay)
            viewport.bottom = rect.top;
    } else if (hsb) {
        // An inactive bar is hidden, not removed, so it can be reused later.
        hsb->setVisible(false);
    }

    if (verticalActive) {
        CRect rect(width - scrollbarWidth, 0, width, height);
        if (horizontalActive)
            rect.bottom = height - scrollbarWidth + 1;
        placeScrollbar(vsb, rect, kVerticalScrollbarTag, CScrollbar::kVertical, kVerticalScrollbarAutosize);
        if (!overlay)
            viewport.right = rect.left;
    } else if (vsb) {
        vsb->setVisible(false);
    }

    if (!sc) {
        sc = new CScrollContainer(viewport, containerSize);
        sc->setAutosizeFlags(kAutosizeAll);
        CViewContainer::addView(sc);
    } else {
        sc->setViewSize(viewport, true);
        sc->setMouseArea(viewport);
    }
    // Reapplied on every rebuild, since placeScrollbar may just have added a bar after the
    // viewport.
    if (overlay)
        CViewContainer::changeViewZOrder(sc, 0);
    sc->setAutoDragScroll((style & kAutoDragScrolling) != 0);
}

// ---------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------
bool CScrollView::addView(CView* view)
{
    // Content calls go to the viewport, while the scroll view's own children are added through
    // CViewContainer directly; without sc they fail.
    return sc && sc->addView(view);
}

bool CScrollView::addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled)
{
    return sc && sc->addViewWithMouseArea(view, mouseArea, mouseEnabled);
}

bool CScrollView::addViewBefore(CView* view, CView* before)
{
    return sc && sc->addViewBefore(view, before);
}

bool CScrollView::removeView(CView* view, bool withRelease)
{
    return sc && sc->removeView(view, withRelease);
}

bool CScrollView::removeAll(bool)
{
    // Content belongs to the viewport; nobody may take it back without its release.
    return !sc || sc->removeAll(true);
}

int32 CScrollView::childCount() const
{
    // Counts content only, never the scrollbars or the viewport itself.
    return sc ? sc->childCount() : 0;
}

CView* CScrollView::childAt(int32 index) const
{
    return sc ? sc->childAt(index) : nullptr;
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------
void CScrollView::setContainerSize(const CRect& rect, bool keepVisibleArea)
{
    containerSize = rect;
    if (sc) {
        sc->setContainerSize(rect);
        // Reapplying the current offset clamps it to the new content bounds.
        sc->setScrollOffset(sc->getScrollOffset());
    }
    // Auto-hide may show or hide bars for the new size, which changes the viewport, so the
    // viewport is read afterwards.
    if (style & kAutoHideScrollbars)
        rebuildSubviews();

    const CRect viewport = sc ? sc->viewSize() : CRect();
    if (vsb)
        fitScrollbar(vsb, rect, keepVisibleArea, size.getHeight(), viewport.getHeight());
    if (hsb)
        fitScrollbar(hsb, rect, keepVisibleArea, size.getWidth(), viewport.getWidth());
}

void CScrollView::fitScrollbar(CScrollbar* scrollbar, const CRect& content, bool keepVisibleArea, CCoord ownExtent,
                               CCoord visibleExtent)
{
    const bool vertical = scrollbar->getDirection() == CScrollbar::kVertical;
    const CCoord oldExtent = vertical ? scrollbar->getScrollSize().getHeight() : scrollbar->getScrollSize().getWidth();
    const CCoord newExtent = vertical ? content.getHeight() : content.getWidth();
    const float oldValue = scrollbar->getValue();
    scrollbar->setScrollSize(content);
    // Content that fits within the view scrolls back to the start.
    if (ownExtent >= newExtent) {
        scrollbar->setValue(0.f);
    } else if (keepVisibleArea && oldExtent != newExtent) {
        // The same content stays at the viewport's edge.
        const float visible = float(visibleExtent);
        // Example: value 0.5, old content 400, new 600, visible 100: 0.5 * 300 / 500 = 0.3,
        // keeping 150 units scrolled past the start.
        scrollbar->setValue(clamped01(oldValue * (float(oldExtent) - visible) / (float(newExtent) - visible)));
    }
    // The offset is always derived again, since the content size may have changed even when the
    // value did not.
    valueChanged(scrollbar);
}

void CScrollView::valueChanged(CControl* control)
{
    if (!sc || !control)
        return;
    const CCoord scrollValue = CCoord(control->getValue());
    CPoint offset = sc->getScrollOffset();
    const CRect& content = sc->getContainerSize();
    const CCoord width = sc->viewSize().getWidth();
    const CCoord height = sc->viewSize().getHeight();
    switch (control->getTag()) {
        case kVerticalScrollbarTag:
            // The 0..1 value maps onto content.top plus the scrollable height. Example: content
            // height 500, viewport 100, value 0.25 gives top + 100. Content that fits resets a
            // positive y to 0.
            if (content.getHeight() > height)
                offset.y = std::trunc(content.top + scrollValue * (content.getHeight() - height));
            else if (offset.y > 0)
                offset.y = 0;
            break;
        case kHorizontalScrollbarTag:
            if (content.getWidth() > width)
                offset.x = std::trunc(content.left - scrollValue * (content.getWidth() - width));
            else if (offset.x < 0)
                offset.x = 0;
            break;
        default:
            // Other tags do not belong to this view's scrollbars; the offset is left alone.
            return;
    }
    sc->setScrollOffset(offset);
}

void CScrollView::scrollThrough(CScrollbar* scrollbar, float newValue)
{
    scrollbar->setValue(newValue);
    // Clamping after setValue keeps values computed by makeRectVisible inside the bar's range.
    scrollbar->clampValue();
    scrollbar->scheduleFadeOut();
    scrollbar->invalidate();
    valueChanged(scrollbar);
}

void CScrollView::makeRectVisible(const CRect& rect)
{
    if (!sc)
        return;
    const CRect viewport = sc->viewSize();
    const CPoint offset = sc->getScrollOffset();
    const CCoord visibleHeight = viewport.getHeight();
    CCoord left = viewport.left;
    CCoord visibleWidth = viewport.getWidth();
    // With a frame, the visible width includes the inset on both sides.
    if (drawsFrame()) {
        left -= kFrameInset;
        visibleWidth += 2 * kFrameInset;
    }
    // The rect is in viewport terms; one that already lies inside needs no scrolling.
    if (rect.top >= 0 && rect.bottom <= visibleHeight && rect.left >= 0 && rect.right <= visibleWidth)
        return;

    CCoord newY = offset.y;
    // Scrolls by the overhang. Example: visible height 100, rect from 90 to 130: newY = offset.y +
    // 30.
    if (rect.top < 0)
        newY = offset.y + rect.top;
    else if (rect.bottom > visibleHeight)
        newY = offset.y + (rect.bottom - visibleHeight);
    CCoord newX = offset.x;
    if (rect.left < 0)
        newX = offset.x - rect.left;
    else if (rect.right > visibleWidth && rect.left != 0)
        newX = offset.x + (visibleWidth - rect.right);

    // A content no larger than the viewport has no scroll range: the value is 0.
    if (vsb && newY != offset.y) {
        const float range = float(containerSize.getHeight() - visibleHeight);
        // newY becomes a 0..1 value against the scrollable height; the offset itself then changes
        // through scrollThrough and valueChanged.
        scrollThrough(vsb, range > 0.f ? float(newY - viewport.top) / range : 0.f);
    }
    if (hsb && newX != offset.x) {
        const float range = float(containerSize.getWidth() - visibleWidth);
        // The horizontal value takes the sign opposite to x, matching valueChanged.
        scrollThrough(hsb, range > 0.f ? -float(newX - left) / range : 0.f);
    }
}

CMessageResult CScrollView::notify(CBaseObject* sender, IdStringPtr message)
{
    if ((style & kFollowFocusView) && message == kMsgNewFocusView && sc) {
        CView* const view = dynamic_cast<CView*>(sender);
        // Only focus changes inside the viewport's subtree count; the focused view's position is
        // converted from frame into this view's coordinates before scrolling.
        if (view && sc->isChildDeep(view, true)) {
            CPoint origin(0, 0);
            view->convertToFrame(origin);
            convertFromFrame(origin);
            CRect target = view->viewSize();
            target.offset(origin.x, origin.y);
            makeRectVisible(target);
        }
    }
    // The base notify still runs for every message.
    return CViewContainer::notify(sender, message);
}

bool CScrollView::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                const CButtonState& buttons)
{
    // Children get the wheel first; the bar for that axis scrolls only when no child handled it.
    if (CViewContainer::onWheelOnAxis(where, axis, distance, buttons))
        return true;
    CScrollbar* const scrollbar = axis == kMouseWheelAxisY ? vsb : hsb;
    if (!scrollbar)
        return false;
    // The scrollbar tests the mouse against its area in this view's inner system.
    return scrollbar->onWheelOnAxis(toInner(where), axis, distance, buttons);
}

// ---------------------------------------------------------------------------
// Drawing and size
// ---------------------------------------------------------------------------
void CScrollView::drawBackgroundRect(CDrawContext* context, const CRect&)
{
    const CRect whole(0, 0, size.getWidth(), size.getHeight());
    const CColor background = backgroundColor();
    if (!(isTransparent() && background.alpha == 255)) {
        context->setDrawMode(kAliasing);
        context->setFillColor(background);
        context->drawRect(whole, kDrawFilled);
    }
    if (drawsFrame()) {
        context->setDrawMode(kAliasing);
        context->setFrameColor(background);
        context->setLineWidth(1);
        context->drawRect(whole, kDrawStroked);
    }
}

void CScrollView::setBackgroundColor(const CColor& color)
{
    CViewContainer::setBackgroundColor(color);
}

void CScrollView::setTransparent(bool state)
{
    CViewContainer::setTransparent(state);
}

void CScrollView::setViewSize(const CRect& rect, bool invalidateView)
{
    CViewContainer::setViewSize(rect, invalidateView);
    // Reapplying the same content size clamps the offset again and refits the bars to the new
    // viewport, keeping the visible area.
    setContainerSize(containerSize, true);
}

void CScrollView::setAutosizeFlags(int32 flags)
{
    CViewContainer::setAutosizeFlags(flags);
    // The viewport takes the same autosize flags as the scroll view.
    if (sc)
        sc->setAutosizeFlags(flags);
}

} // namespace Lattice
