// Contents
//   construction and the child list
//   searches: viewAt, containerAt, viewUnderMouse, hit tests
//   drawing: drawRect, background, dirty views, visible size
//   events: mouse, wheel, keys, drag and drop, legacy click
//   focus walk, sizing and attachment
#include "lattice-compact/CViewContainer.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CControl.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <cstring>
#include <initializer_list>

namespace Lattice {

// ---------------------------------------------------------------------------
// Construction and the child list
// ---------------------------------------------------------------------------
CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background) : CView(size)
{
    // The frame is stored directly rather than through setParentFrame. The background goes through
    // setBackgroundBitmap, which retains it.
    this->frame = frame;
    setBackgroundBitmap(background);
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColorValue(other.backgroundColorValue),
      backgroundOffsetValue(other.backgroundOffsetValue), offscreenDrawing(other.offscreenDrawing)
{
    // Each child is cloned and appended in the same order, so the copy has its own child views
    // with the same stacking.
    for (ChildNode* node = other.firstChild; node; node = node->next)
        addView(node->view->clone());
}

CViewContainer::~CViewContainer()
{
    // removeAll(true) drops two references per child: the container's own and one more. The
    // offscreen buffer is released afterwards.
    removeAll(true);
    if (offscreen)
        offscreen->release();
    offscreen = nullptr;
}

// Linear search of the child list; null when the view is not a child.
CViewContainer::ChildNode* CViewContainer::findNode(CView* view) const
{
    for (ChildNode* node = firstChild; node; node = node->next)
        if (node->view == view)
            return node;
    return nullptr;
}

// Relinks the neighbours, moving firstChild or lastChild when the node sits at an end. Only the
// node is freed; the view's references are left to the caller.
void CViewContainer::unlink(ChildNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        firstChild = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        lastChild = node->previous;
    delete node;
}

// Clears the mouse and drag trackers, so no later event is routed to a view that has left the
// list.
void CViewContainer::forgetChild(CView* view)
{
    if (mouseDownChild == view)
        mouseDownChild = nullptr;
    if (dragChild == view)
        dragChild = nullptr;
}

// Appends at the end of the list, which is drawn last and searched first, so a new view sits on
// top. A null view, or one already attached, is refused. The container takes one reference. The
// view is attached and invalidated now only if the container is attached; otherwise this happens
// later through attached.
bool CViewContainer::addView(CView* view)
{
    if (!view || view->isAttachedView())
        return false;
    auto* node = new ChildNode{view, nullptr, lastChild};
    if (lastChild)
        lastChild->next = node;
    else
        firstChild = node;
    lastChild = node;
    view->retain();
    if (isAttached) {
        view->attached(this);
        view->invalidate();
    }
    return true;
}

// The mouse settings are applied only after the add succeeds, so a refused view is left untouched.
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
    if (!view || view->isAttachedView())
        return false;
    // An unknown or null before inserts ahead of the last child instead of appending. With
    // children A, B, C and an unknown before, X lands between B and C.
    ChildNode* next = findNode(before);
    if (!next)
        next = lastChild;
    // Empty list: falls back to a plain append.
    if (!next)
        return addView(view);
    auto* node = new ChildNode{view, next, next->previous};
    if (next->previous)
        next->previous->next = node;
    else
        firstChild = node;
    next->previous = node;
    view->retain();
    if (isAttached) {
        view->attached(this);
        view->invalidate();
    }
    return true;
}

bool CViewContainer::removeView(CView* view, const bool& withRelease)
{
    ChildNode* node = findNode(view);
    if (!node)
        return false;
    // The child's area is invalidated before it is detached, so the region it leaves is redrawn.
    view->invalidate();
    forgetChild(view);
    if (frame)
        frame->onViewRemoved(view);
    if (isAttached)
        view->removed(this);
    // The unconditional release below balances the retain taken when the view was added;
    // withRelease drops one more reference on top of that.
    if (withRelease)
        view->release();
    view->release();
    // unlink comes last and frees only the node.
    unlink(node);
    return true;
}

bool CViewContainer::removeAll(const bool& withRelease)
{
    // Always takes the first child, since unlink advances firstChild. The steps match removeView,
    // except that children are not invalidated one by one.
    while (firstChild) {
        CView* view = firstChild->view;
        forgetChild(view);
        if (frame)
            frame->onViewRemoved(view);
        if (isAttached)
            view->removed(this);
        if (withRelease)
            view->release();
        view->release();
        unlink(firstChild);
    }
    return true;
}

bool CViewContainer::isChild(CView* view) const { return view && findNode(view); }

// Counts by walking the list, so the cost grows with the number of children.
int64_t CViewContainer::childCount() const
{
    int64_t count = 0;
    for (ChildNode* node = firstChild; node; node = node->next)
        ++count;
    return count;
}

// Zero-based from the bottom of the stack; a negative or too-large index yields null.
CView* CViewContainer::childAt(int64_t index) const
{
    if (index < 0)
        return nullptr;
    for (ChildNode* node = firstChild; node; node = node->next)
        if (index-- == 0)
            return node->view;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------
CView* CViewContainer::viewAt(const CPoint& where, bool deep) const
{
    // Children are tried from last to first, so the topmost visible child whose mouse area
    // contains the point wins.
    if (!frame || !visible)
        return nullptr;
    const CPoint local = toLocal(where);
    for (ChildNode* node = lastChild; node; node = node->previous) {
        CView* child = node->view;
        if (!child->isVisible() || !child->mouseArea().pointInsideClosed(local))
            continue;
        // When deep, a hit on a nested container returns whatever that container finds, null
        // included; children below it are not tried.
        if (deep && child->matchesClassName("CViewContainer"))
            return static_cast<CViewContainer*>(child)->viewAt(local, true);
        return child;
    }
    return nullptr;
}

// When deep, returns the innermost container whose child covers the point. It returns this when
// the point hits a plain child or nothing, and null only when this container has no frame.
CViewContainer* CViewContainer::containerAt(const CPoint& where, bool deep)
{
    if (!frame)
        return nullptr;
    const CPoint local = toLocal(where);
    for (ChildNode* node = lastChild; node; node = node->previous) {
        CView* child = node->view;
        if (!child->isVisible() || !child->mouseArea().pointInsideClosed(local))
            continue;
        if (!deep || !child->matchesClassName("CViewContainer"))
            return this;
        return static_cast<CViewContainer*>(child)->containerAt(local, true);
    }
    return this;
}

// Reads the pointer position from the frame and maps it into this container's coordinates through
// convertFromFrame. Unlike viewAt, it checks neither visibility nor nesting.
CView* CViewContainer::viewUnderMouse()
{
    if (!frame)
        return nullptr;
    CPoint where;
    frame->currentMouseLocation(where);
    where = convertFromFrame(where);
    for (ChildNode* node = lastChild; node; node = node->previous)
        if (node->view->mouseArea().pointInsideClosed(where))
            return node->view;
    return nullptr;
}

// Null-safe; the overlap is judged by the child's own intersectsRect.
bool CViewContainer::isChildVisibleInRect(CView* child, const CRect& rect) const
{
    return child && child->intersectsRect(rect) && child->isVisible();
}

// True as soon as any mouse-enabled child, topmost first, accepts the point.
bool CViewContainer::hitTestChildren(const CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    for (ChildNode* node = lastChild; node; node = node->previous)
        if (node->view->isMouseEnabled() && node->view->hitTest(local, buttons))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
int64_t CViewContainer::notify(CBaseObject*, const char* message)
{
    // Answers 1 only for kMsgCheckIfViewContainer, so callers can ask whether an object is a
    // container; any other message gets 0.
    return message == kMsgCheckIfViewContainer ? 1 : 0;
}

// Draws the whole container by passing its own rectangle as the update area.
void CViewContainer::draw(CDrawContext* context) { drawRect(context, size); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!context)
        return;
    CDrawContext* target = context;
    const CPoint savedScreenOffset = context->screenOffset;
    const CPoint savedOffset = context->offset;
    // In offscreen mode, children draw into a buffer the size of the container, created on first
    // use. Otherwise the context's offsets are moved by the container's origin so children draw in
    // its coordinates, and they are restored afterwards.
    if (offscreenDrawing) {
        if (!offscreen)
            offscreen = new COffscreenContext(frame, size.width(), size.height(), kBlackCColor);
        target = offscreen;
    } else {
        context->screenOffset.offset(size.left, size.top);
        context->offset.offset(size.left, size.top);
    }

    // Example: with size (100, 100, 300, 200) and update (50, 150, 150, 250), clipped becomes
    // (100, 150, 150, 200) and local becomes (0, 50, 50, 100).
    CRect clipped = updateRect;
    clipped.bound(size);
    CRect local = clipped;
    local.offset(-size.left, -size.top);

    CRect remembered;
    context->getClipRect(remembered);
    // The buffer starts at its own origin, so for a container other than the frame only the size
    // of the current clip is kept, rebased to (0, 0).
    if (offscreenDrawing && static_cast<CView*>(frame) != this)
        remembered = CRect(0, 0, remembered.width(), remembered.height());

    drawContents(target, local, remembered, true);

    // In offscreen mode the buffer is copied into the real context for the clipped area.
    if (offscreenDrawing)
        offscreen->copyTo(context, clipped, local.topLeft());
    else {
        context->screenOffset = savedScreenOffset;
        context->offset = savedOffset;
    }
    // Drawing through here clears the container's own dirty flag.
    setDirty(false);
}

// Like drawRect, but it always draws straight into context and never through the buffer. It draws
// intersecting children even when they are hidden, and leaves the dirty flag as it was.
void CViewContainer::drawRectDirect(CDrawContext* context, const CRect& updateRect)
{
    if (!context)
        return;
    const CPoint savedScreenOffset = context->screenOffset;
    const CPoint savedOffset = context->offset;
    context->screenOffset.offset(size.left, size.top);
    context->offset.offset(size.left, size.top);
    CRect clipped = updateRect;
    clipped.bound(size);
    CRect local = clipped;
    local.offset(-size.left, -size.top);
    CRect remembered;
    context->getClipRect(remembered);
    drawContents(context, local, remembered, false);
    context->screenOffset = savedScreenOffset;
    context->offset = savedOffset;
}

void CViewContainer::drawContents(CDrawContext* target, const CRect& local, const CRect& remembered, bool skipHidden)
{
    // The drawing clip is the caller's clip narrowed to the update area, so neither the background
    // nor the children paint outside it.
    CRect drawClip = remembered;
    drawClip.bound(local);
    target->setClipRect(drawClip);
    drawBackgroundRect(target, local);
    // Children are drawn first to last, so later ones paint over earlier ones, matching the
    // topmost-first order of the searches.
    for (ChildNode* node = firstChild; node; node = node->next) {
        CView* child = node->view;
        if (skipHidden ? !isChildVisibleInRect(child, local) : !child->intersectsRect(local))
            continue;
        // Each child is clipped to its own rectangle within the drawing clip; a child whose
        // overlap is empty is skipped without a call.
        CRect childClip = child->getViewSizeRef();
        childClip.bound(drawClip);
        if (childClip.width() == 0 || childClip.height() == 0)
            continue;
        target->setClipRect(childClip);
        child->drawRect(target, local);
    }
    // The caller's clip is put back, so siblings drawn after this container are unaffected.
    target->setClipRect(remembered);
}

// saved must hold four values: screen offset x and y, then offset x and y. The caller restores the
// offsets from them.
void CViewContainer::shiftContextOffsets(CCoord saved[4], CDrawContext* context) const
{
    saved[0] = context->screenOffset.x;
    saved[1] = context->screenOffset.y;
    saved[2] = context->offset.x;
    saved[3] = context->offset.y;
    context->screenOffset.offset(size.left, size.top);
    context->offset.offset(size.left, size.top);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    // Without a bitmap, the container's whole local area is filled and outlined in the background
    // color, and the clip limits what actually changes.
    if (!background) {
        if (transparent && backgroundColorValue.alpha == 255)
            return;
        context->setFillColor(backgroundColorValue);
        context->setFrameColor(backgroundColorValue);
        context->drawRect(CRect(0, 0, size.width(), size.height()), kDrawFilledAndStroked);
        return;
    }
    // With a bitmap, the clip is narrowed to rect for the duration. The whole bitmap is drawn at
    // backgroundOffsetValue, transparently when the container is transparent, and then the
    // previous clip is restored.
    CRect savedClip;
    context->getClipRect(savedClip);
    CRect narrowed = savedClip;
    narrowed.bound(rect);
    context->setClipRect(narrowed);
    const CRect whole(0, 0, background->getWidth(), background->getHeight());
    if (transparent)
        background->drawTransparent(context, whole, backgroundOffsetValue);
    else
        background->draw(context, whole, backgroundOffsetValue);
    context->setClipRect(savedClip);
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColorValue = color;
    // Marks the container dirty so the next invalidateDirtyViews repaints it.
    setDirty(true);
}

void CViewContainer::setOffscreenDrawing(bool state)
{
    offscreenDrawing = state;
    // Turning the mode off frees the buffer. Turning it on allocates nothing until the next
    // drawRect or attached.
    if (!state && offscreen) {
        offscreen->release();
        offscreen = nullptr;
    }
}

// A dirty child counts only when its rectangle, in this container's coordinates, overlaps (0, 0,
// width, height). A dirty child wholly outside, say at (-50, -50, -10, -10), leaves the container
// clean.
bool CViewContainer::isDirty() const
{
    if (dirty)
        return true;
    const CRect bounds(0, 0, size.width(), size.height());
    for (ChildNode* node = firstChild; node; node = node->next) {
        if (!node->view->isDirty())
            continue;
        CRect area = node->view->getViewSizeRef();
        area.bound(bounds);
        if (area.width() > 0 && area.height() > 0)
            return true;
    }
    return false;
}

void CViewContainer::invalidateRect(const CRect& rect)
{
    // A hidden container requests nothing.
    if (!visible)
        return;
    // rect is in this container's coordinates; it is moved into the parent's and cut to the
    // container. Example: size (100, 100, 200, 200) and rect (90, 0, 120, 20) give (190, 100, 220,
    // 120), bounded to (190, 100, 200, 120).
    CRect moved = rect;
    moved.offset(size.left, size.top);
    moved.bound(size);
    if (moved.width() <= 0 || moved.height() <= 0)
        return;
    // The request goes to the parent view if there is one, otherwise straight to the frame.
    if (parent)
        parent->invalidateRect(moved);
    else if (frame)
        frame->invalidateRect(moved);
}

// Requests the whole rectangle, which is already in the parent's coordinates.
void CViewContainer::invalidate()
{
    if (!visible)
        return;
    if (parent)
        parent->invalidateRect(size);
    else if (frame)
        frame->invalidateRect(size);
}

bool CViewContainer::invalidateDirtyViews()
{
    // Returns true in every case; a hidden container does nothing.
    if (!visible)
        return true;
    // A dirty container repaints all of itself, so its children need no separate requests.
    if (dirty) {
        if (parent)
            parent->invalidateRect(size);
        else if (frame)
            frame->invalidateRect(size);
        return true;
    }
    for (ChildNode* node = firstChild; node; node = node->next) {
        CView* child = node->view;
        if (!child->isDirty() || !child->isVisible())
            continue;
        // Nested containers recurse so that only their dirty parts are requested; plain children
        // invalidate themselves.
        if (child->matchesClassName("CViewContainer"))
            static_cast<CViewContainer*>(child)->invalidateDirtyViews();
        else
            child->invalidate();
    }
    return true;
}

// rect is in local coordinates. It is cut to this container, then passed up through the parent
// containers, or the frame, each cutting it further, and finally brought back to local
// coordinates. The climb stops at the frame itself.
CRect CViewContainer::visibleSize(const CRect& rect) const
{
    CRect result = rect;
    result.offset(size.left, size.top);
    result.bound(size);
    if (static_cast<const CView*>(frame) != this) {
        if (parent && parent->matchesClassName("CViewContainer"))
            result = static_cast<CViewContainer*>(parent)->visibleSize(result);
        else if (frame)
            result = frame->visibleSize(result);
    }
    result.offset(-size.left, -size.top);
    return result;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------
CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A press while an earlier one is still tracked (a right press during a
    // left drag) first closes the pending chain, so that every gesture the
    // earlier press began is ended.
    if (mouseDownChild)
        onMouseUp(where, buttons);

    // The topmost child that is visible, mouse enabled and accepts the point receives the press.
    CPoint local = toLocal(where);
    CView* target = nullptr;
    for (ChildNode* node = lastChild; node; node = node->previous) {
        CView* child = node->view;
        if (child->isVisible() && child->isMouseEnabled() && child->hitTest(local, buttons)) {
            target = child;
            break;
        }
    }
    if (!target)
        return kMouseEventNotHandled;

    // A press with modifier bits on a control is first offered to its listener. A nonzero answer
    // consumes the press, and the control never sees it.
    if ((buttons & kModifierClickBits) && target->matchesClassName("CControl")) {
        auto* control = static_cast<CControl*>(target);
        if (CControlListener* listener = control->getListener())
            if (listener->modifierClicked(control, buttons) != 0)
                return kMouseEventHandled;
    }

    const CMouseEventResult result = target->onMouseDown(local, buttons);
    // Only a handled press is tracked, so later moves and the release go to this child.
    if (result == kMouseEventHandled)
        mouseDownChild = target;
    if (result != kMouseEventNotImplemented)
        return result;
    // A container that answers 0 has already run its child's legacy click.
    if (target->matchesClassName("CViewContainer") || !frame)
        return kMouseEventNotImplemented;
    // For a plain view that does not implement the event methods, the legacy trackMouse runs with
    // a temporary draw context from the frame, released afterwards.
    if (CDrawContext* context = frame->createDrawContext()) {
        target->trackMouse(context, local, buttons);
        context->release();
    }
    return kMouseEventNotImplemented;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // The release goes only to the child that took the press, and tracking ends even if the child
    // ignores it.
    if (!mouseDownChild)
        return kMouseEventNotHandled;
    CView* child = mouseDownChild;
    CPoint local = toLocal(where);
    child->onMouseUp(local, buttons);
    mouseDownChild = nullptr;
    return kMouseEventHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!mouseDownChild)
        return kMouseEventNotHandled;
    CPoint local = toLocal(where);
    // Tracking continues only while the child answers handled. Any other answer drops it, so the
    // release will not reach that child.
    if (mouseDownChild->onMouseMoved(local, buttons) == kMouseEventHandled)
        return kMouseEventHandled;
    mouseDownChild = nullptr;
    return kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    // A plain wheel event is treated as the vertical axis.
    return onWheelOnAxis(where, kMouseWheelAxisY, distance, buttons);
}

bool CViewContainer::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                   const CButtonState& buttons)
{
    // The wheel goes to the topmost visible child whose mouse area holds the point, without a hit
    // test. With no frame, or when this container is hidden, viewAt returns null and the wheel is
    // unhandled.
    CView* child = viewAt(where, false);
    if (!child)
        return false;
    const CPoint local = toLocal(where);
    return child->onWheelOnAxis(local, axis, distance, buttons);
}

int64_t CViewContainer::onKeyDown(KeyCodeRecord& key)
{
    // -1 means unhandled. Children are asked topmost first, and the first other answer is
    // returned.
    for (ChildNode* node = lastChild; node; node = node->previous) {
        const int64_t answer = node->view->onKeyDown(key);
        if (answer != -1)
            return answer;
    }
    return -1;
}

int64_t CViewContainer::onKeyUp(KeyCodeRecord& key)
{
    for (ChildNode* node = lastChild; node; node = node->previous) {
        const int64_t answer = node->view->onKeyUp(key);
        if (answer != -1)
            return answer;
    }
    return -1;
}

// A drop landing on a different child than the tracked one first sends a leave to the old child.
// The target then gets the drop followed by a leave, and tracking is cleared whatever the result.
bool CViewContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!frame)
        return false;
    const CPoint local = toLocal(where);
    CView* child = viewAt(where, false);
    if (child != dragChild) {
        if (dragChild)
            dragChild->onDragLeave(drag, local);
        dragChild = child;
    }
    bool result = false;
    if (dragChild) {
        result = dragChild->onDrop(drag, local);
        if (dragChild)
            dragChild->onDragLeave(drag, local);
    }
    dragChild = nullptr;
    return result;
}

// Starts tracking the child under the pointer, closing any earlier one with a leave first.
void CViewContainer::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    if (!frame)
        return;
    const CPoint local = toLocal(where);
    if (dragChild)
        dragChild->onDragLeave(drag, local);
    dragChild = viewAt(where, false);
    if (dragChild)
        dragChild->onDragEnter(drag, local);
}

void CViewContainer::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (!frame)
        return;
    const CPoint local = toLocal(where);
    if (dragChild)
        dragChild->onDragLeave(drag, local);
    dragChild = nullptr;
}

// Moving onto another child sends a leave to the old one and an enter to the new one; staying on
// the same child sends it a move. A newly entered child gets no move on that step.
void CViewContainer::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (!frame)
        return;
    const CPoint local = toLocal(where);
    CView* child = viewAt(where, false);
    if (child != dragChild) {
        if (dragChild)
            dragChild->onDragLeave(drag, local);
        if (child)
            child->onDragEnter(drag, local);
        dragChild = child;
    } else if (dragChild) {
        dragChild->onDragMove(drag, local);
    }
}

void CViewContainer::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    CPoint local = toLocal(where);
    // kReadCurrentButtons asks for the live button state, which is read from the context.
    if (buttons == kReadCurrentButtons && context)
        buttons = context->readCurrentButtons();
    // The click goes to the topmost mouse-enabled child that accepts the point; nested containers
    // repeat this.
    for (ChildNode* node = lastChild; node; node = node->previous) {
        CView* child = node->view;
        if (child->isMouseEnabled() && child->hitTest(local, buttons)) {
            child->trackMouse(context, local, buttons);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Focus walk, sizing and attachment
// ---------------------------------------------------------------------------
bool CViewContainer::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    // With no old focus, every child qualifies from the start. Otherwise only children after
    // oldFocus, in walk direction, qualify; if oldFocus is not a direct child, none do and the
    // result is false.
    bool passed = oldFocus == nullptr;
    for (ChildNode* node = reverse ? lastChild : firstChild; node; node = reverse ? node->previous : node->next) {
        CView* child = node->view;
        if (!passed) {
            if (child == oldFocus)
                passed = true;
            continue;
        }
        if (child->wantsFocus()) {
            if (frame)
                frame->setFocusView(child);
            child->takeFocus();
            return true;
        }
        // A nested container is searched from its own start, so focus moves into it before
        // reaching later siblings.
        if (child->matchesClassName("CViewContainer") &&
            static_cast<CViewContainer*>(child)->advanceNextFocusView(nullptr, reverse))
            return true;
    }
    return false;
}

void CViewContainer::setViewSize(const CRect& rect, bool redraw)
{
    // An identical rectangle changes nothing, and onParentSizeChanged is not called.
    if (rect == size)
        return;
    const CRect oldSize = size;
    CView::setViewSize(rect, redraw);
    // Only a change of width or height moves children; a pure move keeps them in place, since
    // their coordinates are relative to this container.
    const CCoord dw = size.width() - oldSize.width();
    const CCoord dh = size.height() - oldSize.height();
    if (dw != 0 || dh != 0) {
        const int64_t n = childCount();
        int64_t i = 0;
        for (ChildNode* node = firstChild; node; node = node->next, ++i) {
            CView* child = node->view;
            const int64_t bits = child->autosizeFlags();
            CRect newSize = child->getViewSizeRef();
            CRect newArea = child->mouseArea();
            auto adjust = [&](CCoord CRect::*nearEdge, CCoord CRect::*farEdge, CCoord change, int64_t shareBit,
                              int64_t farBit, int64_t nearBit) {
                // With the container's column or row flag, each child gets an equal share by list
                // position. Example: width grows by 30 with 3 children, so the share is 10. Child
                // 0 widens by 10, child 1 shifts by 10 and widens by 10, and child 2 shifts by 20
                // and widens by 10.
                if (autosize & shareBit) {
                    // n is at least 1 here, because the loop runs only when there are children.
                    const CCoord share = change / n;
                    for (CRect* r : {&newSize, &newArea}) {
                        r->*nearEdge += share * i;
                        r->*farEdge += share * i + share;
                    }
                } else if (change != 0 && (bits & farBit)) {
                    for (CRect* r : {&newSize, &newArea}) {
                        r->*farEdge += change;
                        if (!(bits & nearBit))
                            r->*nearEdge += change;
                    }
                }
            };
            adjust(&CRect::left, &CRect::right, dw, kAutosizeColumn, kAutosizeRight, kAutosizeLeft);
            adjust(&CRect::top, &CRect::bottom, dh, kAutosizeRow, kAutosizeBottom, kAutosizeTop);
            // The child is updated only when its rectangle actually changed; its mouse area moves
            // by the same amounts.
            if (newSize != child->getViewSizeRef()) {
                child->setViewSize(newSize, true);
                child->setMouseArea(newArea);
            }
        }
    }
    onParentSizeChanged();
    // An existing buffer is replaced by one that matches the new size.
    if (offscreen && offscreenDrawing) {
        offscreen->release();
        offscreen = new COffscreenContext(frame, size.width(), size.height(), kBlackCColor);
    }
}

void CViewContainer::onParentSizeChanged()
{
    for (ChildNode* node = firstChild; node; node = node->next)
        node->view->onParentSizeChanged();
}

CPoint CViewContainer::convertFromFrame(const CPoint& point) const
{
    // Removes this container's origin, then lets each enclosing container remove its own. Example:
    // a point (150, 120) in a container at (100, 100, ...) inside one at (20, 30, ...) becomes
    // (50, 20), then (30, -10).
    CPoint result(point.x - size.left, point.y - size.top);
    if (parent && parent->matchesClassName("CViewContainer"))
        return parent->convertFromFrame(result);
    return result;
}

CPoint CViewContainer::convertToFrame(const CPoint& point) const
{
    // The inverse walk adds the origins; the climb stops at the first parent that is not a
    // container.
    CPoint result(point.x + size.left, point.y + size.top);
    if (parent && parent->matchesClassName("CViewContainer"))
        return parent->convertToFrame(result);
    return result;
}

// Focus changes are passed to every child.
void CViewContainer::looseFocus()
{
    for (ChildNode* node = firstChild; node; node = node->next)
        node->view->looseFocus();
}

void CViewContainer::takeFocus()
{
    for (ChildNode* node = firstChild; node; node = node->next)
        node->view->takeFocus();
}

bool CViewContainer::removed(CView* oldParent)
{
    // The buffer was made with the old frame, so it is dropped along with the frame pointer before
    // the children are told.
    if (offscreen)
        offscreen->release();
    offscreen = nullptr;
    frame = nullptr;
    for (ChildNode* node = firstChild; node; node = node->next)
        node->view->removed(this);
    return CView::removed(oldParent);
}

bool CViewContainer::attached(CView* newParent)
{
    // The buffer is created with the new parent's frame. frame is set before the children are
    // attached, so a nested container can read it through getFrame.
    CFrame* newFrame = newParent ? newParent->getFrame() : nullptr;
    if (offscreenDrawing && !offscreen)
        offscreen = new COffscreenContext(newFrame, size.width(), size.height(), kBlackCColor);
    frame = newFrame;
    for (ChildNode* node = firstChild; node; node = node->next)
        node->view->attached(this);
    return CView::attached(newParent);
}

bool CViewContainer::matchesClassName(const char* name) const
{
    // A null name matches nothing; otherwise the base class is also consulted for the names it
    // accepts.
    return name && (std::strcmp(name, "CViewContainer") == 0 || CView::matchesClassName(name));
}

} // namespace Lattice
