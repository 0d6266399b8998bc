// Contents
//   construction, copy and destruction
//   window state: idle, ticks, size, position, cursor, modal view
//   focus: setFocusView, advanceNextFocusView, keys
//   mouse: down, moved, exited, wheel, the legacy whole-frame click
//   drawing and invalidation
#include "lattice-compact/CFrame.h"

#include "lattice-compact/AEffGUIEditor.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/LatticeEditorInterface.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"

#include <Carbon/Carbon.h>

#include <cstring>

namespace Lattice {

int64_t gKnobDragStyle = 0;

namespace {

// One focus change at a time in the whole process: views reacting to the
// notifications cannot start another.
bool focusChangeInProgress = false;

} // namespace

// ---------------------------------------------------------------------------
// Construction, copy and destruction
// ---------------------------------------------------------------------------
CFrame::CFrame(const CRect& size, void* systemWindow, LatticeEditorInterface* editor)
    : CViewContainer(size, nullptr, nullptr), editorInterface(editor), systemWindow(systemWindow)
{
    // The frame is its own frame and counts as attached, so views that ask their root for its
    // frame, or whether they are in a tree, get an answer at the top.
    frame = this;
    isAttached = true;
    // Only a frame given a host view gets a native view. Without one, nativeView stays null, so
    // cursor, mouse-location and invalidation calls do nothing or return false.
    if (systemWindow) {
        nativeView = createFrameView(this, size);
        // The frame's own rectangle starts at its top-left corner, whatever rectangle the host
        // passed.
        this->size.moveTo(0, 0);
        setMenuActive(true);
    }
}

CFrame::CFrame(const CFrame& other)
    : CViewContainer(other), editorInterface(other.editorInterface), observer(other.observer),
      systemWindow(other.systemWindow), openFlag(other.openFlag), menuActive(other.menuActive),
      nativeView(other.nativeView), windowContext(other.windowContext), ownsNative(false)
{
    // The copy's children are clones, so the original's modal, focus and
    // mouse-over views are not among them.
    frame = this;
    // Like the original, the copy is its own root, because the base copy does not know about
    // frames.
    isAttached = true;
    // The original's tooltip belongs to it alone.
    removeAttribute(kTooltipWindowAttribute);
    // The children come from the container copy, and each is pointed at this copy as its frame.
    for (ChildNode* node = firstChild; node; node = node->next)
        node->view->attached(this);
}

// The teardown runs in this order: release the held press, hide the tooltip, remove the modal
// view, reset the cursor, and drop the window context. Then the children go, and the native view
// is released last. Only the frame that owns the native view touches the cursor, context and view.
CFrame::~CFrame()
{
    // A press still held ends as the platform ends a tracking gesture whose
    // view leaves the window: the view that took it hears the release where
    // the pointer is, so a control ends the edit it began.
    if (mouseDownChild) {
        // For a copy, or a frame without a native view, the release is reported at a
        // default-constructed point.
        CPoint where;
        if (nativeView && ownsNative)
            frameViewMouseLocation(nativeView, where);
        CViewContainer::onMouseUp(where, 0);
    }
    // A fading tooltip would tick into a freed frame.
    hideTooltip(this, true);
    // The modal view is cleared before it is removed. It is detached without release, so whoever
    // installed it still owns it.
    if (modal) {
        CView* view = modal;
        modal = nullptr;
        CViewContainer::removeView(view, false);
    }
    if (nativeView && ownsNative)
        setMouseCursor(0);
    menuActive = false;
    // A copy only drops its pointer. The release belongs to the frame that owns the native view.
    if (windowContext && ownsNative)
        windowContext->release();
    windowContext = nullptr;
    frame = nullptr;
    focus = nullptr;
    mouseOverView = nullptr;
    // The override clears the modal, focus and hover pointers and releases every child.
    removeAll(true);
    if (nativeView && ownsNative)
        releaseFrameView(nativeView);
    nativeView = nullptr;
}

// A null name matches nothing. Otherwise the name matches "CFrame" or any name the container
// matches.
bool CFrame::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CFrame") == 0 || CViewContainer::matchesClassName(name));
}

// ---------------------------------------------------------------------------
// Window state
// ---------------------------------------------------------------------------
void CFrame::idle()
{
    // A closed frame repaints nothing on idle.
    if (getOpenFlag())
        invalidateDirtyViews();
}

// Runs the window context's synchronize, then the editor's idle work. trackMouse calls this on
// every pass of its loop, so the editor keeps working during a drag.
void CFrame::pumpEditorIdle()
{
    if (windowContext)
        windowContext->synchronize();
    if (editorInterface)
        editorInterface->pumpIdle();
}

uint32_t CFrame::ticks() const { return editorMilliseconds(); }

// With no editor attached, the style is zero.
int64_t CFrame::knobDragStyle() const { return editorInterface ? editorInterface->getKnobDragStyle() : 0; }

// The frame cannot be moved from here, so the call always fails.
bool CFrame::setPosition(CCoord, CCoord) { return false; }

// Only an open frame without a native view reports a position, namely its rectangle's top-left
// corner.
bool CFrame::getPosition(CCoord& x, CCoord& y) const
{
    if (!openFlag || nativeView)
        return false;
    x = size.left;
    y = size.top;
    return true;
}

// Refuses when closed or when the size is unchanged. The top-left corner stays put: for example,
// (0,0,400,300) with setSize(500,300) becomes (0,0,500,300). The native view is resized before the
// container lays out and redraws.
bool CFrame::setSize(CCoord width, CCoord height)
{
    if (!openFlag || (width == size.width() && height == size.height()))
        return false;
    const CRect rect(size.left, size.top, size.left + width, size.top + height);
    if (nativeView)
        setFrameViewSize(nativeView, rect);
    CViewContainer::setViewSize(rect, true);
    return true;
}

// With a native view, the rectangle comes from that view. Without one, the caller's rect is left
// as it was, but the call still succeeds while the frame is open.
bool CFrame::getSize(CRect& rect) const
{
    if (!openFlag)
        return false;
    if (nativeView)
        frameViewRect(nativeView, rect);
    return true;
}

// A null pointer yields false.
bool CFrame::getSizeByPointer(CRect* rect) const { return rect && getSize(*rect); }

void CFrame::setViewSize(const CRect& rect, bool redraw) { CViewContainer::setViewSize(rect, redraw); }

// A null view clears the modal view. A second modal view, or a view already in a tree, is refused.
// The modal view becomes a child, so it is drawn and hit like any other view, and it takes every
// key, press, move and wheel event.
bool CFrame::setModalView(CView* view)
{
    if (!view) {
        // Removal without release means the modal view is not freed here.
        if (modal)
            removeView(modal, false);
        modal = nullptr;
        return true;
    }
    if (modal || view->isAttachedView())
        return false;
    modal = view;
    return addView(view);
}

// Edit begin and end go to the editor. Without an editor they are ignored.
void CFrame::beginEdit(int64_t tag)
{
    if (editorInterface)
        editorInterface->beginEdit(tag);
}

void CFrame::endEdit(int64_t tag)
{
    if (editorInterface)
        editorInterface->endEdit(tag);
}

// Without a native view, where is left untouched.
bool CFrame::currentMouseLocation(CPoint& where) const
{
    if (!nativeView)
        return false;
    frameViewMouseLocation(nativeView, where);
    return true;
}

bool CFrame::mouseLocationByPointer(CPoint* where) const { return where && currentMouseLocation(*where); }

// Reads the system's buttons even when the frame has no native view.
CButtonState CFrame::currentMouseButtons() const { return currentSystemButtons(); }

void CFrame::setCursor(int32_t type)
{
    if (nativeView)
        setMouseCursor(type);
}

// Always reports success.
bool CFrame::setMenuActive(bool state)
{
    menuActive = state;
    return true;
}

// Only direct children that overlap rect are marked dirty.
void CFrame::setDirtyInRect(const CRect& rect)
{
    for (ChildNode* node = firstChild; node; node = node->next)
        if (node->view->intersectsRect(rect))
            node->view->setDirty(true);
}

// Walks up the parent chain from view. A null view is inside nothing.
bool CFrame::isInside(CView* view, CView* target)
{
    for (CView* current = view; current; current = current->getParentView())
        if (current == target)
            return true;
    return false;
}

void CFrame::onViewRemoved(CView* view)
{
    // The views kept here may lie anywhere inside the one leaving the tree.
    if (isInside(mouseOverView, view))
        mouseOverView = nullptr;
    if (isInside(focus, view))
        focus = nullptr;
    if (isInside(modal, view))
        modal = nullptr;
}

bool CFrame::removeView(CView* view, const bool& withRelease)
{
    if (view && modal == view)
        modal = nullptr;
    return CViewContainer::removeView(view, withRelease);
}

// The kept pointers are cleared before the children go, so none of them outlives its view.
bool CFrame::removeAll(const bool& withRelease)
{
    modal = nullptr;
    focus = nullptr;
    mouseOverView = nullptr;
    return CViewContainer::removeAll(withRelease);
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------
void CFrame::setFocusView(CView* view)
{
    // Setting the current focus again does nothing. So does a call made while another change is
    // still running, even one from another frame.
    if (view == focus || focusChangeInProgress)
        return;
    focusChangeInProgress = true;
    // Focus moves before anyone is notified, so ancestors reacting to the message already see the
    // new focus. A view that does not want focus still becomes the focus view, but it is neither
    // redrawn nor announced. Notices stop below the frame.
    CView* old = focus;
    focus = view;
    if (view && view->wantsFocus()) {
        view->setDirty(true);
        for (CView* ancestor = view->getParentView(); ancestor && ancestor != this; ancestor = ancestor->getParentView())
            ancestor->notify(view, kMsgNewFocusView);
    }
    if (old) {
        if (old->wantsFocus()) {
            old->setDirty(true);
            for (CView* ancestor = old->getParentView(); ancestor && ancestor != this;
                 ancestor = ancestor->getParentView())
                ancestor->notify(old, kMsgOldFocusView);
        }
        // The old view is told it lost focus last, whether or not it wanted focus.
        old->looseFocus();
    }
    focusChangeInProgress = false;
}

// Moves focus to the next view, or the previous one when reverse is set. While a modal view
// exists, focus stays inside it: a plain modal view takes focus unless it already had it, and a
// modal container cycles its own views. Otherwise the search starts at oldFocus, or else at the
// current focus.
bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    if (modal) {
        if (!modal->matchesClassName("CViewContainer")) {
            if (modal == oldFocus)
                return false;
            setFocusView(modal);
            return true;
        }
        return static_cast<CViewContainer*>(modal)->advanceNextFocusView(oldFocus, reverse);
    }
    CView* from = oldFocus ? oldFocus : focus;
    if (!from)
        return CViewContainer::advanceNextFocusView(nullptr, reverse);
    // A top-level view that is last in the order loses focus, and false is returned so the caller
    // knows focus left the frame.
    if (isChild(from)) {
        if (CViewContainer::advanceNextFocusView(from, reverse))
            return true;
        setFocusView(nullptr);
        return false;
    }
    // For a nested focus, each enclosing container tries from its child. For example, when the
    // last view in group G fails, G becomes current, the frame is reached, and the recursive call
    // treats G as a top-level child and moves to G's next sibling.
    CView* current = from;
    for (CView* ancestor = from->getParentView(); ancestor && ancestor->matchesClassName("CViewContainer");
         ancestor = ancestor->getParentView()) {
        if (ancestor == this)
            return advanceNextFocusView(current, reverse);
        if (static_cast<CViewContainer*>(ancestor)->advanceNextFocusView(current, reverse))
            return true;
        current = ancestor;
    }
    return CViewContainer::advanceNextFocusView(from, reverse);
}

// The focus view answers first, then the modal view, with -1 meaning not handled. An unhandled Tab
// moves focus, backwards with Shift, and returns 1 when focus moved.
int64_t CFrame::onKeyDown(KeyCodeRecord& key)
{
    int64_t answer = -1;
    if (focus)
        answer = focus->onKeyDown(key);
    if (answer == -1 && modal)
        answer = modal->onKeyDown(key);
    if (answer != -1)
        return answer;
    if (key.virtualKey == kVirtualKeyTab)
        return advanceNextFocusView(focus, (key.modifiers & kKeyModifierShift) != 0) ? 1 : -1;
    return -1;
}

// Key releases get no Tab handling.
int64_t CFrame::onKeyUp(KeyCodeRecord& key)
{
    int64_t answer = -1;
    if (focus)
        answer = focus->onKeyUp(key);
    if (answer == -1 && modal)
        answer = modal->onKeyUp(key);
    return answer;
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------
CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A press during another press's drag ends the earlier gesture first.
    if (mouseDownChild)
        CViewContainer::onMouseUp(where, buttons);
    // Every press clears focus, and the hovered view is told of the exit before the press is
    // dispatched.
    mouseDownChild = nullptr;
    setFocusView(nullptr);
    if (mouseOverView) {
        CView* view = mouseOverView;
        mouseOverView = nullptr;
        view->onMouseExited(where, buttons);
        if (observer)
            observer->onMouseExited(view, this);
    }
    if (observer)
        observer->onMouseDown(this, where);
    if (!modal)
        return CViewContainer::onMouseDown(where, buttons);
    // A press outside the modal view is not handled, so views behind it never see it.
    if (!modal->hitTest(where, buttons))
        return kMouseEventNotHandled;
    const CMouseEventResult result = modal->onMouseDown(where, buttons);
    // The modal view is recorded as the pressed view.
    if (result == kMouseEventHandled) {
        mouseDownChild = modal;
        return kMouseEventHandled;
    }
    // A modal view that does not implement presses is tracked the old way, with a new draw context
    // released right after. It counts as handled even when it is a container, which gets no
    // tracking.
    if (result == kMouseEventNotImplemented) {
        if (!modal->matchesClassName("CViewContainer")) {
            CDrawContext* context = createDrawContext();
            modal->trackMouse(context, where, buttons);
            context->release();
        }
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return CViewContainer::onMouseUp(where, buttons);
}

// The observer sees every move first. A modal view takes all moves. Otherwise the container gets
// the move first, and hover tracking only runs when the container did not handle it.
CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (observer)
        observer->onMouseMoved(this, where);
    if (modal)
        return modal->onMouseMoved(where, buttons);
    const CMouseEventResult tracked = CViewContainer::onMouseMoved(where, buttons);
    if (tracked != kMouseEventNotHandled)
        return tracked;
    // The deepest view under the point is found. On a change, the old view exits and the new one
    // enters, each in its own coordinates, and the move itself is not forwarded. A move within the
    // same view is forwarded with no buttons.
    CView* view = viewAt(where, true);
    if (view != mouseOverView) {
        if (CView* old = mouseOverView) {
            CPoint local = old->convertFromFrame(where);
            old->onMouseExited(local, buttons);
            if (observer)
                observer->onMouseExited(old, this);
            mouseOverView = nullptr;
        }
        if (view) {
            CPoint local = view->convertFromFrame(where);
            view->onMouseEntered(local, buttons);
            mouseOverView = view;
            if (observer)
                observer->onMouseEntered(view, this);
        }
        return kMouseEventHandled;
    }
    if (view) {
        CPoint local = view->convertFromFrame(where);
        const CButtonState none = 0;
        return view->onMouseMoved(local, none);
    }
    return kMouseEventNotHandled;
}

// Always reports handled, even when nothing was hovered.
CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (CView* view = mouseOverView) {
        CPoint local = view->convertFromFrame(where);
        view->onMouseExited(local, buttons);
        if (observer)
            observer->onMouseExited(view, this);
        mouseOverView = nullptr;
    }
    return kMouseEventHandled;
}

// The single-axis wheel is the vertical axis.
bool CFrame::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    return onWheelOnAxis(where, kMouseWheelAxisY, distance, buttons);
}

bool CFrame::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                           const CButtonState& buttons)
{
    // The wheel is ignored while a press is held. A modal view takes every wheel event.
    if (mouseDownChild)
        return false;
    CView* target = modal ? modal : viewAt(where, false);
    if (!target)
        return false;
    return target->onWheelOnAxis(where, axis, distance, buttons);
}

CView* CFrame::viewUnderMouse() { return modal ? modal : CViewContainer::viewUnderMouse(); }

// A legacy loop that stands in for the event-driven press, drag and release. It needs a context,
// either passed in or the window's. The kReadCurrentButtons sentinel is replaced by the real
// buttons, and nothing happens unless the press is handled.
void CFrame::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    CDrawContext* drawContext = context ? context : windowContext;
    if (!drawContext)
        return;
    if (buttons == kReadCurrentButtons)
        buttons = drawContext->readCurrentButtons();
    const CPoint start = where;
    CPoint point = start;
    if (onMouseDown(point, buttons) != kMouseEventHandled)
        return;
    // The loop ends once any button held at the start is released. For example, starting with left
    // and right held, letting go of right ends it.
    const CButtonState heldAtStart = buttons & (kLButton | kRButton | kMButton);
    // Without a button held there is no release to wait for.
    while (heldAtStart) {
        pumpEditorIdle();
        buttons = drawContext->readCurrentButtons();
        // If the context writes no location, the point stays at the start and no move is sent. A
        // pointer that comes back to the start also sends no move.
        point = start;
        drawContext->getMouseLocation(point);
        if (heldAtStart & ~buttons)
            break;
        if (point != start)
            onMouseMoved(point, buttons);
    }
    // The release is always sent, with the last point read.
    onMouseUp(point, buttons);
}

// ---------------------------------------------------------------------------
// Drawing and invalidation
// ---------------------------------------------------------------------------
CDrawContext* CFrame::createDrawContext()
{
    // Each call retains the shared window context, so every caller releases whichever context it
    // got.
    if (windowContext) {
        windowContext->retain();
        return windowContext;
    }
    return new CDrawContext(this, nullptr, systemWindow);
}

void CFrame::draw(CDrawContext* context) { drawRect(context, size); }

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // A passed context is retained, so the single release at the end balances both paths.
    CDrawContext* drawContext = context;
    if (drawContext)
        drawContext->retain();
    else
        drawContext = createDrawContext();
    CRect remembered;
    // Drawing is clipped to where the old clip and the update rect overlap. The old clip is put
    // back afterwards, even when an empty update rect draws nothing.
    drawContext->getClipRect(remembered);
    CRect narrowed = remembered;
    narrowed.bound(updateRect);
    drawContext->setClipRect(narrowed);
    if (updateRect.width() > 0 && updateRect.height() > 0)
        CViewContainer::drawRect(drawContext, updateRect);
    drawContext->setClipRect(remembered);
    drawContext->release();
}

void CFrame::drawViewNow(CView* view)
{
    CDrawContext* context = createDrawContext();
    // Only a direct child is drawn alone. A null view or a deeper view redraws the whole frame.
    if (view && isChild(view))
        view->drawRect(context, view->getViewSizeRef());
    else
        drawRect(context, size);
    context->release();
}

void CFrame::invalidateRect(const CRect& rect)
{
    // A hidden frame, or one without a native view, invalidates nothing.
    if (visible && nativeView)
        invalidateFrameViewRect(nativeView, rect);
}

void CFrame::invalidate()
{
    invalidateRect(size);
    // The whole frame was just marked for the platform, so the frame's own dirty flag is cleared.
    dirty = false;
}

// With a native view, the platform shifts the pixels in rect by distance.
void CFrame::scrollRect(const CRect& rect, const CPoint& distance)
{
    if (!nativeView)
        invalidateRect(rect);
    else
        scrollFrameViewRect(nativeView, rect, distance);
}

} // namespace Lattice
