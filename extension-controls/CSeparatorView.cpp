/*
 * Keeps a thin view between two neighbouring views and lets a drag move both of their facing edges
 * together. The separator's own rectangle comes from those facing edges: the first view's edge
 * less its margin, the second's plus its margin. Every resize goes through apply, which sets both
 * view sizes and then calls layout, so the separator follows the new edges. A right or control
 * click instead throws the first view to its largest or smallest extent. The handle bitmap is
 * retained once and released in the destructor. The two views are only pointed to, so they must
 * outlive the separator or be replaced through setViews.
 */
#include "extension-controls/CSeparatorView.h"

#include "extension-controls/TickClock.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <algorithm>
#include <cstdlib>

namespace Lattice {

CSeparatorView::CSeparatorView(CView* first, CView* second, CBitmap* handle, const CPoint& handlePosition,
                               int64_t orientation)
    : CView(CRect()), orientation(orientation), firstView(first), secondView(second), handle(handle)
{
    if (handle) {
        handle->retain();
        // The handle area is the bitmap's size placed at handlePosition, measured from the
        // separator's own top-left corner, because draw shifts it by the separator's position.
        handleArea = CRect(0, 0, handle->getWidth(), handle->getHeight());
        handleArea.offset(handlePosition.x, handlePosition.y);
    }
    // The kept sizes are what restoreSizes later puts back; setViews records them again.
    layout();
    if (first)
        firstKept = first->getViewSizeRef();
    if (second)
        secondKept = second->getViewSizeRef();
}

CSeparatorView::CSeparatorView(const CSeparatorView& other)
    : CView(other), orientation(other.orientation), firstView(other.firstView), secondView(other.secondView),
      handle(other.handle), handleArea(other.handleArea), firstKept(other.firstKept), secondKept(other.secondKept),
      firstMaximum(other.firstMaximum), secondMaximum(other.secondMaximum), firstMinimum(other.firstMinimum),
      secondMinimum(other.secondMinimum), firstMargin(other.firstMargin), secondMargin(other.secondMargin)
{
    // The copy shares the handle bitmap, so it takes its own reference to match the release in its
    // destructor.
    if (handle)
        handle->retain();
}

CSeparatorView::~CSeparatorView()
{
    if (handle)
        handle->release();
}

void CSeparatorView::setMargins(int64_t first, int64_t second)
{
    firstMargin = first;
    secondMargin = second;
}

void CSeparatorView::setLimits(int64_t firstMin, int64_t firstMax, int64_t secondMin, int64_t secondMax)
{
    firstMinimum = firstMin;
    firstMaximum = firstMax;
    secondMinimum = secondMin;
    secondMaximum = secondMax;
}

void CSeparatorView::layout()
{
    if (firstView && secondView) {
        const CRect& r1 = firstView->getViewSizeRef();
        const CRect& r2 = secondView->getViewSizeRef();
        const auto nearS = nearSide();
        const auto farS = farSide();
        // Across the drag: the extent the two views share.
        const auto acrossNear = orientation ? &CRect::top : &CRect::left;
        const auto acrossFar = orientation ? &CRect::bottom : &CRect::right;
        // Example, side by side with margins of 2: a first view whose right edge is at 100 and a
        // second view whose left edge is at 104 give a separator from 98 to 106 along the drag.
        size.*nearS = r1.*farS - firstMargin;
        size.*farS = r2.*nearS + secondMargin;
        // Across the drag, the separator covers only the stretch where both views overlap.
        size.*acrossNear = std::max(r1.*acrossNear, r2.*acrossNear);
        size.*acrossFar = std::min(r1.*acrossFar, r2.*acrossFar);
        // Clicks find the separator where it now sits.
        setMouseArea(size);
    }
    setDirty(true);
}

void CSeparatorView::setViews(CView* first, CView* second)
{
    firstView = first;
    secondView = second;
    if (first)
        firstKept = first->getViewSizeRef();
    if (second)
        secondKept = second->getViewSizeRef();
    layout();
}

void CSeparatorView::restoreSizes()
{
    if (firstView)
        firstView->setViewSize(firstKept, true);
    if (secondView)
        secondView->setViewSize(secondKept, true);
    layout();
}

void CSeparatorView::draw(CDrawContext* context)
{
    if (handle && context) {
        CRect where = handleArea;
        where.offset(size.left, size.top);
        handle->draw(context, where, CPoint(0, 0));
    }
    setDirty(false);
}

CMouseEventResult CSeparatorView::onMouseDown(CPoint&, const CButtonState&) { return 0; }

void CSeparatorView::apply(const CRect& r1, const CRect& r2)
{
    firstView->setViewSize(r1, true);
    secondView->setViewSize(r2, true);
    layout();
}

void CSeparatorView::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!isMouseEnabled() || !firstView || !secondView)
        return;
    // A caller may pass the sentinel to have the buttons read now, from the context when there is
    // one.
    if (buttons == kReadCurrentButtons)
        buttons = context ? context->readCurrentButtons() : currentSystemButtons();
    if (!(buttons & (kLButton | kRButton)))
        return;
    const auto nearS = nearSide();
    const auto farS = farSide();
    auto pump = [this] {
        if (frame)
            frame->pumpEditorIdle();
    };
    dragging = true;
    setDirty(true);
    pump();
    CRect r1 = firstView->getViewSizeRef();
    CRect r2 = secondView->getViewSizeRef();

    // Throw: if the first view is shorter than halfway between its limits, it goes to its maximum
    // and the second view to its minimum; otherwise the reverse. The second view keeps its far
    // edge. Example: with limits 0 and 200, a first extent of 50 is below 100, so the first view
    // becomes 200 long.
    if (buttons & (kRButton | kControl)) {
        if (r1.*farS < r1.*nearS + (firstMinimum + firstMaximum) / 2) {
            r1.*farS = r1.*nearS + firstMaximum;
            r2.*nearS = r2.*farS - secondMinimum;
        } else {
            r1.*farS = r1.*nearS + firstMinimum;
            r2.*nearS = r2.*farS - secondMaximum;
        }
        apply(r1, r2);
        dragging = false;
        setDirty(true);
        pump();
        return;
    }

    // Drag: both edges move by the pointer's distance from the press, and then each view is held
    // within its limits. Example: press at 150 with the first edge at 100; a pointer at 170 moves
    // the first edge to 120 and the second edge by 20 as well.
    const CCoord start = along(where);
    const CCoord firstStart = r1.*farS;
    const CCoord secondStart = r2.*nearS;
    CCoord last = start;
    CPoint pointer = where;
    for (;;) {
        const CCoord now = along(pointer);
        if (now != last) {
            last = now;
            const CCoord dx = now - start;
            r1.*farS = firstStart + dx;
            r2.*nearS = secondStart + dx;
            const CCoord firstExtent = std::llabs(r1.*farS - r1.*nearS);
            if (firstExtent > firstMaximum)
                r1.*farS = r1.*nearS + firstMaximum;
            else if (firstExtent < firstMinimum)
                r1.*farS = r1.*nearS + firstMinimum;
            const CCoord secondExtent = r2.*farS - r2.*nearS;
            if (secondExtent > secondMaximum)
                r2.*nearS = r2.*farS - secondMaximum;
            else if (secondExtent < secondMinimum)
                r2.*nearS = r2.*farS - secondMinimum;
            apply(r1, r2);
        }
        // The pointer is read after apply, so the first pass changes nothing and each later pass
        // follows the newest position.
        pointerInViewCoordinates(*this, pointer);
        pump();
        const CButtonState polled = frame ? frame->currentMouseButtons() : currentSystemButtons();
        // Any change of buttons ends the drag, whether a release or a modifier pressed or let go.
        if (polled != buttons)
            break;
    }
    dragging = false;
    setDirty(true);
}

} // namespace Lattice
