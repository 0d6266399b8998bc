// CViewContainer
//   construction and children ........ addView, removeView, removeAll, z-order
//   lookup by point .................. viewAt, containerAt, viewsAt, hitTestChildren
//   redrawing ........................ invalidateRect, isDirty, invalidateDirtyViews, visibleSize
//   drawing .......................... drawRect, drawBackgroundRect, focus ring
//   mouse, wheel and drag ............ onMouseDown/Moved/Up, onWheelOnAxis, drag enter/move/leave/drop
//   focus, notifications, attaching .. advanceNextFocusView, notify, attached, removed
//   size ............................. setViewSize, sizeToFit
#include "lattice/core/CViewContainer.h"

#include "lattice/controls/CControl.h"
#include "lattice/controls/CControlListener.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/CGraphicsPath.h"
#include "lattice/core/ScopedRetain.h"


#include <algorithm>

namespace Lattice {

namespace {

// Inverted start bounds for sizeToFit, so the first counted child sets all four edges.
constexpr CCoord kSizeToFitStartMin = 50000;
constexpr CCoord kSizeToFitStartMax = -50000;

CViewContainer* asContainer(CView* view)
{
    return dynamic_cast<CViewContainer*>(view);
}

// A shift, command, option or control click on a control goes to its listener first.
// The class-name test stands for the type check, so the core needs no type
// information of the controls library (which links after it).
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
bool listenerTakesModifierClick(CView* child, const CButtonState& buttons)
{
    // A click reaches a listener only with a modifier in kModifierMask; a non-zero answer from
    // modifierClicked consumes it, and the control never sees the mouse down.
    if (!(buttons & CViewContainer::kModifierMask) || !child->matchesClassName("CControl"))
        return false;
    // The class-name match above is the only check that makes this cast valid.
    CControl* const control = static_cast<CControl*>(child);
    CControlListener* const listener = control->getListener();
    return listener && listener->modifierClicked(control, buttons) != 0;
}

CRect grown(const CRect& rect, CCoord amount)
{
    // Every side moves outward by amount: a 10x10 rectangle grown by 2 becomes 14x14.
    return {rect.left - amount, rect.top - amount, rect.right + amount, rect.bottom + amount};
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and children
// ---------------------------------------------------------------------------
CViewContainer::CViewContainer(const CRect& rect, CBitmap* backgroundBitmap) : CView(rect)
{
    // The reference taken here is given back by CView's destructor.
    background = backgroundBitmap;
    if (background)
        background->retain();
    // A new container starts dirty and autosizes its children.
    setDirty(true);
    setViewFlag(kAutosizeSubviews, true);
}

// The pointer argument is ignored.
CViewContainer::CViewContainer(const CRect& rect, void*, CBitmap* backgroundBitmap)
: CViewContainer(rect, backgroundBitmap)
{
}

CViewContainer::CViewContainer(const CViewContainer& other)
: CView(other), bgColor(other.bgColor), bgOffset(other.bgOffset)
{
    for (CView* child : other.children) {
        // The clone's own reference stands for the creator's reference of a child.
        CView* const copy = static_cast<CView*>(child->clone());
        // A clone that addView refuses is released here; otherwise its creator reference would
        // never be given back.
        if (copy && !addView(copy))
            copy->release();
    }
}

CViewContainer::~CViewContainer()
{
    // With true, each child loses two references: the caller's creator reference and the one
    // insertView took.
    removeAll(true);
}

bool CViewContainer::insertView(CView* view, size_t position)
{
    // Null is refused, and so is a view that is already attached to a tree.
    if (!view || view->isAttached())
        return false;
    // A position past the end appends: position 7 with 3 children inserts at index 3.
    children.insert(children.begin() + std::ptrdiff_t(std::min(position, children.size())), view);
    // The container holds its own reference; the caller's is dropped only through withRelease.
    view->retain();
    // A detached container attaches its children later, when attached walks them all.
    if (isAttached()) {
        view->attached(this);
        view->invalidate();
    }
    return true;
}

bool CViewContainer::addView(CView* view)
{
    return insertView(view, children.size());
}

bool CViewContainer::addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled)
{
    if (!addView(view))
        return false;
    view->setMouseEnabled(mouseEnabled);
    view->setMouseArea(mouseArea);
    return true;
}

bool CViewContainer::addViewBefore(CView* view, CView* before)
{
    const int32 beforeIndex = indexOf(before);
    // An unknown or null `before` appends at the end, which is the top of the z-order.
    return insertView(view, beforeIndex < 0 ? children.size() : size_t(beforeIndex));
}

bool CViewContainer::removeView(CView* view, bool withRelease)
{
    // The event pointers are cleared before the membership check, so no later mouse or drag event
    // can reach the view.
    if (view == mouseDownChild)
        mouseDownChild = nullptr;
    if (view == dragOverChild)
        dragOverChild = nullptr;
    const int32 index = indexOf(view);
    if (index < 0)
        return false;
    // Invalidated while still attached and listed, since invalidation sends nothing once the view
    // is detached.
    view->invalidate();
    if (isAttached())
        view->removed(this);
    // The removal handlers may have changed the list; unlink wherever the view is now.
    const int32 current = indexOf(view);
    if (current >= 0)
        children.erase(children.begin() + current);
    // withRelease also drops the caller's reference; the last release balances insertView's
    // retain.
    if (withRelease)
        view->release();
    view->release();
    return true;
}

bool CViewContainer::removeAll(bool withRelease)
{
    mouseDownChild = nullptr;
    dragOverChild = nullptr;
    // The front is taken on every pass instead of iterating, because removed() may change the
    // list; the view is then erased wherever it still is.
    while (!children.empty()) {
        CView* const view = children.front();
        if (isAttached())
            view->removed(this);
        if (!children.empty() && children.front() == view)
            children.erase(children.begin());
        else
            children.erase(std::remove(children.begin(), children.end(), view), children.end());
        if (withRelease)
            view->release();
        view->release();
    }
    return true;
}

int32 CViewContainer::indexOf(const CView* view) const
{
    if (!view)
        return -1;
    const auto found = std::find(children.begin(), children.end(), view);
    return found == children.end() ? -1 : int32(found - children.begin());
}

// With deep, child containers are searched depth-first.
bool CViewContainer::isChildDeep(CView* view, bool deep) const
{
    for (CView* child : children) {
        if (child == view)
            return true;
        if (!deep)
            continue;
        const CViewContainer* const container = dynamic_cast<const CViewContainer*>(child);
        if (container && container->isChildDeep(view, true))
            return true;
    }
    return false;
}

CView* CViewContainer::childAt(int32 index) const
{
    if (index < 0 || size_t(index) >= children.size())
        return nullptr;
    return children[size_t(index)];
}

bool CViewContainer::changeViewZOrder(CView* view, int32 index)
{
    // With fewer than two children there is nothing to reorder.
    if (children.size() < 2)
        return false;
    const int32 current = indexOf(view);
    if (current < 0)
        return false;
    children.erase(children.begin() + current);
    // A negative index moves the view to the bottom, drawn first. An index past the end moves it
    // to the top: with 3 children and index 5, the view lands at 2.
    const size_t position = index < 0 ? 0 : std::min(size_t(index), children.size());
    children.insert(children.begin() + std::ptrdiff_t(position), view);
    return true;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    bgColor = color;
    setDirty(true);
}

void CViewContainer::looseFocus()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->looseFocus();
}

void CViewContainer::takeFocus()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->takeFocus();
}

void CViewContainer::onParentSizeChanged()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->onParentSizeChanged();
}

// ---------------------------------------------------------------------------
// Lookup by point
// ---------------------------------------------------------------------------
CView* CViewContainer::viewAt(const CPoint& where, bool deep) const
{
    // Topmost children are tested first, in inner coordinates. The first shown child whose mouse
    // area holds the point wins. With deep, a hit container answers for itself, and its answer is
    // null when none of its own children is under the point.
    const CPoint local = toInner(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* const child = *it;
        if (!isShown(child) || !child->mouseArea().pointInside(local))
            continue;
        if (deep) {
            if (const CViewContainer* const container = dynamic_cast<const CViewContainer*>(child))
                return container->viewAt(local, true);
        }
        return child;
    }
    return nullptr;
}

CViewContainer* CViewContainer::containerAt(const CPoint& where, bool deep)
{
    // Without deep the container answers itself; with deep it descends through the containers
    // under the point to the innermost one.
    if (!deep)
        return this;
    const CPoint local = toInner(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* const child = *it;
        if (!isShown(child) || !child->mouseArea().pointInside(local))
            continue;
        if (CViewContainer* const container = asContainer(child))
            return container->containerAt(local, true);
        // A plain view on top hides anything beneath it, so this container answers.
        return this;
    }
    return this;
}

bool CViewContainer::viewsAt(const CPoint& where, std::vector<CView*>& views, bool deep) const
{
    // Each shown child under the point is collected, topmost first, with a child container's hits
    // added before the container itself. The result is true whenever this level added anything.
    const CPoint local = toInner(where);
    bool found = false;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* const child = *it;
        if (!isShown(child) || !child->mouseArea().pointInside(local))
            continue;
        if (deep) {
            if (const CViewContainer* const container = dynamic_cast<const CViewContainer*>(child))
                container->viewsAt(local, views, true);
        }
        views.push_back(child);
        found = true;
    }
    return found;
}

bool CViewContainer::hitTestChildren(const CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toInner(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* const child = *it;
        // Unlike viewAt, this uses each child's own hitTest and skips children that do not take
        // the mouse.
        if (isShown(child) && child->isMouseEnabled() && child->hitTest(local, buttons))
            return true;
    }
    return false;
}

bool CViewContainer::hitTest(const CPoint& where, const CButtonState&)
{
    return mouseArea().pointInside(where);
}

bool CViewContainer::isChildVisibleInRect(CView* child, const CRect& rect) const
{
    return child->intersectsRect(rect) && isShown(child);
}

// ---------------------------------------------------------------------------
// Redrawing
// ---------------------------------------------------------------------------
CRect CViewContainer::toOuterClipped(const CRect& rect) const
{
    // Moves an inner rectangle to the parent's system and clips it to the container: (-5,0,20,10)
    // in a container at (100,50,115,70) becomes (95,50,120,60), then (100,50,115,60).
    CRect outer = rect;
    outer.offset(size.left, size.top);
    outer.bound(size);
    return outer;
}

void CViewContainer::invalidateOuter(const CRect& rect)
{
    // The frame hands its own requests to the platform.
    if (parent)
        parent->invalidateRect(rect);
    else if (frameView)
        frameView->invalidateRect(rect);
}

void CViewContainer::invalidateRect(const CRect& rect)
{
    // A container that isShown rejects sends nothing, and neither does a rectangle that falls
    // entirely outside after clipping.
    if (!isShown(this))
        return;
    const CRect outer = toOuterClipped(rect);
    if (outer.isEmpty())
        return;
    invalidateOuter(outer);
}

void CViewContainer::invalidate()
{
    if (!isShown(this))
        return;
    // The whole container, in the parent's system.
    invalidateOuter(size);
}

bool CViewContainer::isDirty() const
{
    // A child makes the container dirty only if it is dirty, shown and overlaps the inner area.
    if (viewFlags & kDirty)
        return true;
    const CRect inner(0, 0, size.getWidth(), size.getHeight());
    for (CView* child : children) {
        if (child->isDirty() && isShown(child) && child->viewSize().overlaps(inner))
            return true;
    }
    return false;
}

bool CViewContainer::invalidateDirtyViews()
{
    if (!isShown(this))
        return true;
    // A dirty container repaints itself whole instead of visiting its children; otherwise each
    // dirty shown child is repainted, nested containers recursively. The answer is always true.
    if (viewFlags & kDirty) {
        invalidateOuter(size);
        return true;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        CView* const child = children[i];
        if (!child->isDirty() || !isShown(child))
            continue;
        if (CViewContainer* const container = asContainer(child))
            container->invalidateDirtyViews();
        else
            child->invalidate();
    }
    return true;
}

CRect CViewContainer::visibleSize(const CRect& rect) const
{
    // The rectangle goes outward clipped, is clipped further by each ancestor up to the frame, and
    // comes back in inner coordinates; the frame stops the climb at itself.
    CRect result = toOuterClipped(rect);
    if (frameView != this) {
        if (parent)
            result = parent->visibleSize(result);
        else if (frameView)
            result = frameView->visibleSize(result);
    }
    result.offset(-size.left, -size.top);
    return result;
}

CPoint& CViewContainer::convertFromFrame(CPoint& point) const
{
    // Each container on the way subtracts its own origin: frame point (130,60) through a container
    // at (100,50) that sits at (20,0) in its parent becomes (10,10).
    point.offset(-size.left, -size.top);
    if (parent)
        return parent->convertFromFrame(point);
    return point;
}

CPoint& CViewContainer::convertToFrame(CPoint& point) const
{
    point.offset(size.left, size.top);
    if (parent)
        return parent->convertToFrame(point);
    return point;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void CViewContainer::draw(CDrawContext* context)
{
    // size is in the parent's system, the same system drawRect expects for its update rectangle.
    drawRect(context, size);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The children draw in inner coordinates under the moved offset; the saved offset is restored
    // at the end.
    const CPoint savedOffset = context->getOffset();
    context->setOffset(CPoint(savedOffset.x + size.left, savedOffset.y + size.top));

    // The update rectangle arrives in the parent's system; it is clipped to the container and then
    // made inner.
    CRect localUpdate = updateRect;
    localUpdate.bound(size);
    localUpdate.offset(-size.left, -size.top);

    const CRect savedClip = context->getClipRect();
    CRect newClip = localUpdate;
    newClip.bound(savedClip);
    context->setClipRect(newClip);

    drawBackgroundRect(context, localUpdate);

    // A focus ring is drawn only when the frame has focus drawing on and its focus view is a shown
    // child of this container that wants focus.
    CFrame* const myFrame = frame();
    CView* focusChild = nullptr;
    IFocusDrawing* focusDrawing = nullptr;
    if (myFrame && myFrame->focusDrawingEnabled()) {
        CView* const focus = myFrame->focusView();
        if (focus && isChild(focus) && isShown(focus) && focus->wantsFocus()) {
            focusChild = focus;
            focusDrawing = dynamic_cast<IFocusDrawing*>(focus);
        }
    }

    for (size_t i = 0; i < children.size(); ++i) {
        CView* const child = children[i];
        if (!isShown(child))
            continue;
        // A view whose focus path goes underneath it gets the path before it draws. focusChild is
        // then cleared, so no second ring follows after the loop.
        if (child == focusChild && focusDrawing && !focusDrawing->isFocusDrawnOnTop()) {
            // Drawn under the child, so the child paints over the inner part.
            CGraphicsPath* const path = context->createGraphicsPath();
            if (path) {
                if (focusDrawing->makeFocusPath(*path)) {
                    lastDrawnFocus = path->boundingBox();
                    if (!lastDrawnFocus.isEmpty()) {
                        // The ring is clipped only by the caller's clip, not by the update
                        // rectangle.
                        context->setClipRect(savedClip);
                        context->setDrawMode(kAntiAliasing);
                        context->setFillColor(myFrame->focusColor());
                        context->drawGraphicsPath(path, kPathFilledEvenOdd, nullptr);
                    }
                    focusChild = nullptr;
                }
                path->release();
            }
        }
        if (!isChildVisibleInRect(child, localUpdate))
            continue;
        CRect childClip = child->viewSize();
        childClip.bound(newClip);
        // A child with no area inside the clip is skipped.
        if (childClip.getWidth() <= 0 || childClip.getHeight() <= 0)
            continue;
        context->setClipRect(childClip);
        // Alpha multiplies: a child at 0.5 inside a context at 0.5 draws at 0.25, and the old
        // value returns after each child.
        const float savedAlpha = context->getGlobalAlpha();
        context->setGlobalAlpha(savedAlpha * child->alphaValue());
        child->drawRect(context, localUpdate);
        context->setGlobalAlpha(savedAlpha);
    }

    context->setClipRect(savedClip);
    // A ring that is still pending is drawn last, over all children.
    if (focusChild)
        drawFocusRing(context, focusChild);

    context->setOffset(savedOffset);
    // The dirty flag is cleared after the full pass.
    setDirty(false);
}

void CViewContainer::drawFocusRing(CDrawContext* context, CView* focusChild)
{
    CFrame* const myFrame = frame();
    CGraphicsPath* const path = context->createGraphicsPath();
    // Without a path or a frame nothing is drawn, and any created path is still released.
    if (!path || !myFrame) {
        if (path)
            path->release();
        return;
    }
    // The view's own focus path sets the shape; an empty bounding box just skips the fill.
    if (IFocusDrawing* const focusDrawing = dynamic_cast<IFocusDrawing*>(focusChild)) {
        focusDrawing->makeFocusPath(*path);
    } else {
        // visibleViewSize comes back in this container's inner system, the system in which its
        // children draw.
        const CRect visible = focusChild->visibleViewSize();
        if (!visible.isEmpty()) {
            // Two rectangles under even-odd filling make a ring.
            path->addRect(visible);
            // Visible (10,10,30,20) with width 2 adds (8,8,32,22), so the filled band is 2 wide.
            path->addRect(grown(visible, myFrame->focusWidth()));
        }
    }
    // The ring's box is kept so that kMsgOldFocusView can repaint exactly that area.
    lastDrawnFocus = path->boundingBox();
    if (!lastDrawnFocus.isEmpty()) {
        context->setDrawMode(kAntiAliasing);
        context->setFillColor(myFrame->focusColor());
        context->drawGraphicsPath(path, kPathFilledEvenOdd, nullptr);
    }
    path->release();
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    const CRect inner(0, 0, size.getWidth(), size.getHeight());
    // A bitmap takes precedence over the color; it is clipped to the update rectangle and drawn at
    // bgOffset over the inner area.
    if (background) {
        const CRect savedClip = context->getClipRect();
        CRect clip = rect;
        clip.bound(savedClip);
        context->setClipRect(clip);
        background->draw(context, inner, bgOffset, 1.f);
        context->setClipRect(savedClip);
        return;
    }
    if (isTransparent() && bgColor.alpha == 255)
        return;
    // The color is both filled and stroked 1 wide over the inner area.
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFillColor(bgColor);
    context->setFrameColor(bgColor);
    context->setLineStyle(kLineSolid);
    context->drawRect(inner, kDrawFilledAndStroked);
}

// ---------------------------------------------------------------------------
// Mouse, wheel and drag
// ---------------------------------------------------------------------------
template <typename Visit>
void CViewContainer::walkTopmostFirst(Visit visit)
{
    // Visits from the top child down, holding each child with ScopedRetain during its visit.
    // Afterwards the walk goes on just below the child's current index; a child no longer listed
    // ends the walk. An index past a list that has shrunk is pulled back to the last child.
    for (int32 i = int32(children.size()) - 1; i >= 0; --i) {
        if (size_t(i) >= children.size())
            i = int32(children.size()) - 1;
        if (i < 0)
            return;
        CView* const child = children[size_t(i)];
        ScopedRetain keep(child);
        if (visit(child) == WalkStep::kStop)
            return;
        // The visit may have changed the list; go on from wherever the child is now.
        const int32 current = indexOf(child);
        if (current < 0)
            return;
        i = current;
    }
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Children are tested in inner coordinates, topmost first.
    const CPoint local = toInner(where);
    CMouseEventResult result = kMouseEventNotHandled;
    walkTopmostFirst([&](CView* child) {
        if (!isShown(child) || !child->isMouseEnabled() || !child->hitTest(local, buttons))
            return WalkStep::kContinue;
        if (listenerTakesModifierClick(child, buttons)) {
            result = kMouseEventHandled;
            return WalkStep::kStop;
        }
        // Focus moves to the clicked child before it sees the mouse down.
        if (child->wantsFocus()) {
            if (CFrame* const myFrame = frame())
                myFrame->setFocusView(child);
        }
        // Each child gets its own copy of the point, since a handler may change it.
        CPoint childWhere = local;
        result = child->onMouseDown(childWhere, buttons);
        // Any result other than not implemented or not handled ends the walk.
        if (result != kMouseEventNotImplemented && result != kMouseEventNotHandled) {
            // Only a child that is still held elsewhere (beside the walk) may take the moves and the release.
            if (result == kMouseEventHandled && child->referenceCount() >= 2 && indexOf(child) >= 0)
                mouseDownChild = child;
            return WalkStep::kStop;
        }
        // An opaque child that did not take the click still blocks the children below it; a
        // transparent one lets the click through, with the result reset.
        if (!child->isTransparent())
            return WalkStep::kStop;
        result = kMouseEventNotHandled;
        return WalkStep::kContinue;
    });
    return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Moves go only to the child that took the mouse down; without one the container declines.
    CView* const child = mouseDownChild;
    if (!child)
        return kMouseEventNotHandled;
    // Held for the call, because the handler may remove the child from the container.
    ScopedRetain keep(child);
    CPoint local = toInner(where);
    const CMouseEventResult result = child->onMouseMoved(local, buttons);
    if (result == kMouseEventHandled)
        return kMouseEventHandled;
    // A child that declines the moves is forgotten, but first hears the
    // release it will not get otherwise, so the edit it began ends.
    if (mouseDownChild == child)
        CViewContainer::onMouseUp(where, buttons);
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* const child = mouseDownChild;
    if (!child)
        return kMouseEventNotHandled;
    ScopedRetain keep(child);
    CPoint local = toInner(where);
    child->onMouseUp(local, buttons);
    // The capture ends after the call whatever the child answered, and the container reports the
    // release as handled.
    mouseDownChild = nullptr;
    return kMouseEventHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    // A plain wheel event is taken as the vertical axis.
    return onWheelOnAxis(where, kMouseWheelAxisY, distance, buttons);
}

bool CViewContainer::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                   const CButtonState& buttons)
{
    const CPoint local = toInner(where);
    bool handled = false;
    walkTopmostFirst([&](CView* child) {
        // Routed by mouse area rather than hitTest, and regardless of whether the child is
        // mouse-enabled.
        if (!isShown(child) || !child->mouseArea().pointInside(local))
            return WalkStep::kContinue;
        handled = child->onWheelOnAxis(local, axis, distance, buttons);
        // Stops at the first child that handles the wheel or is opaque.
        return handled || !child->isTransparent() ? WalkStep::kStop : WalkStep::kContinue;
    });
    return handled;
}

void CViewContainer::changeDragOverChild(CView* under, CDragContainer* drag, const CPoint& local)
{
    // The old child hears leave before the new one hears enter, and each is held during its call.
    if (CView* const left = dragOverChild) {
        ScopedRetain keep(left);
        left->onDragLeave(drag, local);
    }
    // Stored before the call, so a child that leaves from inside its handler is forgotten.
    dragOverChild = under;
    if (under) {
        ScopedRetain keep(under);
        under->onDragEnter(drag, local);
    }
}

void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    // Drag handling needs a frame; without one the events are ignored.
    if (!frame())
        return;
    // Only direct children are tracked; a nested container routes the drag further in its own
    // handlers.
    changeDragOverChild(viewAt(where, false), drag, toInner(where));
}

void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (!frame())
        return;
    const CPoint local = toInner(where);
    CView* const under = viewAt(where, false);
    // A change of child turns the move into a leave and an enter; the new child gets no move this
    // time.
    if (under != dragOverChild) {
        changeDragOverChild(under, drag, local);
        return;
    }
    if (under) {
        ScopedRetain keep(under);
        under->onDragMove(drag, local);
    }
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (!frame())
        return;
    changeDragOverChild(nullptr, drag, toInner(where));
}

bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!frame())
        return false;
    const CPoint local = toInner(where);
    CView* const under = viewAt(where, false);
    // When the drop lands on a child other than the tracked one, the tracked child gets a leave
    // first.
    if (under != dragOverChild)
        changeDragOverChild(nullptr, drag, local);
    if (!under)
        return false;
    ScopedRetain keep(under);
    // The child under the point gets the drop and then a leave, and tracking ends.
    const bool accepted = under->onDrop(drag, local);
    under->onDragLeave(drag, local);
    dragOverChild = nullptr;
    return accepted;
}

// ---------------------------------------------------------------------------
// Focus, notifications, attaching
// ---------------------------------------------------------------------------
bool CViewContainer::advanceNextFocusView(CView* current, bool reverse)
{
    const int32 count = int32(children.size());
    // Without current the search starts at the end matching the direction; otherwise it starts
    // next to current, which must be a direct child.
    int32 start = reverse ? count - 1 : 0;
    if (current) {
        const int32 index = indexOf(current);
        if (index < 0)
            return false;
        start = reverse ? index - 1 : index + 1;
    }
    const int32 step = reverse ? -1 : 1;
    // The first shown, mouse-enabled child that wants focus gets it; a child container is searched
    // from its own end first, so nested containers are covered depth-first.
    for (int32 i = start; i >= 0 && i < int32(children.size()); i += step) {
        CView* const child = children[size_t(i)];
        if (child->wantsFocus() && child->isMouseEnabled() && isShown(child)) {
            CFrame* const myFrame = frame();
            // Without a frame no focus can be set, so the search fails.
            if (!myFrame)
                return false;
            myFrame->setFocusView(child);
            return true;
        }
        if (CViewContainer* const container = asContainer(child)) {
            if (container->advanceNextFocusView(nullptr, reverse))
                return true;
        }
    }
    return false;
}

CMessageResult CViewContainer::notify(CBaseObject* sender, IdStringPtr message)
{
    // Answering this message lets a sender tell a container from a plain view.
    if (message == kMsgCheckIfViewContainer)
        return kMessageNotified;
    if (message == kMsgNewFocusView) {
        CView* const view = dynamic_cast<CView*>(sender);
        CFrame* const myFrame = frame();
        // The new focus child's area, grown by the ring width, is repainted so the ring can
        // appear; the message still answers unknown.
        if (view && isChild(view) && myFrame && myFrame->focusDrawingEnabled())
            invalidateRect(grown(view->viewSize(), myFrame->focusWidth()));
        return kMessageUnknown;
    }
    if (message == kMsgOldFocusView) {
        // The last ring drawn is repainted and forgotten, which erases it.
        if (!lastDrawnFocus.isEmpty())
            invalidateRect(lastDrawnFocus);
        lastDrawnFocus = CRect();
        return kMessageUnknown;
    }
    return kMessageUnknown;
}

bool CViewContainer::attached(CView* newParent)
{
    // The container attaches first, so each child copies its frame pointer in CView::attached.
    if (!CView::attached(newParent))
        return false;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->attached(this);
    return true;
}

bool CViewContainer::removed(CView* oldParent)
{
    if (!isAttached())
        return false;
    // Children detach first, while the container's frame pointer is still set.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->removed(this);
    return CView::removed(oldParent);
}

// ---------------------------------------------------------------------------
// Size
// ---------------------------------------------------------------------------
void CViewContainer::setViewSize(const CRect& rect, bool invalidateView)
{
    if (rect == size)
        return;
    const CRect oldSize = size;
    CView::setViewSize(rect, invalidateView);

    // Children are autosized only with kAutosizeSubviews set, and only when the width or height
    // changed.
    if (viewFlags & kAutosizeSubviews) {
        const CCoord widthChange = size.getWidth() - oldSize.getWidth();
        const CCoord heightChange = size.getHeight() - oldSize.getHeight();
        if ((widthChange != 0 || heightChange != 0) && !children.empty()) {
            const bool columnMode = (autosize & kAutosizeColumn) != 0;
            const bool rowMode = (autosize & kAutosizeRow) != 0;
            const CCoord count = CCoord(children.size());
            // Column and row modes split the change evenly: widening by 30 with 3 children gives
            // each 10 more, and child i moves right by 10·i, so child 1 grows by 10 and its right
            // edge moves 20.
            const CCoord widthShare = widthChange / count;
            const CCoord heightShare = heightChange / count;
            for (size_t i = 0; i < children.size(); ++i) {
                CView* const child = children[i];
                const int32 childAutosize = child->autosizeFlags();
                CRect newSize = child->viewSize();
                CRect newMouse = child->mouseArea();
                const CCoord position = CCoord(i);
                if (columnMode) {
                    for (CRect* r : {&newSize, &newMouse}) {
                        r->offset(position * widthShare, 0);
                        r->right += widthShare;
                    }
                } else if (widthChange != 0 && (childAutosize & kAutosizeRight)) {
                    // Follows the right edge; with the left edge too it stretches.
                    for (CRect* r : {&newSize, &newMouse}) {
                        // With width +30 and both left and right set, only the right edge moves
                        // and the child stretches; with right alone, both edges move and the child
                        // slides.
                        r->right += widthChange;
                        if (!(childAutosize & kAutosizeLeft))
                            r->left += widthChange;
                    }
                }
                if (rowMode) {
                    for (CRect* r : {&newSize, &newMouse}) {
                        r->offset(0, position * heightShare);
                        r->bottom += heightShare;
                    }
                } else if (heightChange != 0 && (childAutosize & kAutosizeBottom)) {
                    for (CRect* r : {&newSize, &newMouse}) {
                        // The same rule applies vertically, with bottom and top.
                        r->bottom += heightChange;
                        if (!(childAutosize & kAutosizeTop))
                            r->top += heightChange;
                    }
                }
                // The mouse area is set only when the view size changed, and after setViewSize,
                // which leaves it alone.
                if (newSize != child->viewSize()) {
                    child->setViewSize(newSize, true);
                    child->setMouseArea(newMouse);
                }
            }
        }
    }
    // Every child hears of the change, even when nothing was autosized.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->onParentSizeChanged();
}

bool CViewContainer::sizeToFit()
{
    // Column and row containers keep their layout and are not fitted.
    if (autosize & (kAutosizeColumn | kAutosizeRow))
        return false;
    CRect bounds(kSizeToFitStartMin, kSizeToFitStartMin, kSizeToFitStartMax, kSizeToFitStartMax);
    bool counted = false;
    for (CView* child : children) {
        if (!isShown(child))
            continue;
        const CRect& childSize = child->viewSize();
        bounds.left = std::min(bounds.left, childSize.left);
        bounds.top = std::min(bounds.top, childSize.top);
        bounds.right = std::max(bounds.right, childSize.right);
        bounds.bottom = std::max(bounds.bottom, childSize.bottom);
        counted = true;
    }
    CRect fitted = size;
    if (counted) {
        // The margin left of and above the children is repeated right of and below them.
        fitted.right = fitted.left + bounds.right + bounds.left;
        // Children spanning x 10..90 give a width of 90 + 10 = 100, leaving 10 on each side.
        fitted.bottom = fitted.top + bounds.bottom + bounds.top;
    } else {
        // With no shown child the container shrinks to zero size at its origin.
        fitted.right = fitted.left;
        fitted.bottom = fitted.top;
    }
    setViewSize(fitted, true);
    // The mouse area is replaced by the fitted rectangle as well.
    setMouseArea(fitted);
    return true;
}

} // namespace Lattice
