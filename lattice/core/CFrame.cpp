// CFrame
//   life ........................ constructors, open, attached, close, destructor
//   geometry and platform ....... setSize, setPosition, queries, cursor, drag, ticks
//   editor ...................... pumpEditorIdle, knobDragStyle, beginEdit, endEdit
//   focus ....................... setFocusView, advanceNextFocusView, onActivate, focus ring settings
//   modal view and tree ......... setModalView, removeView, removeAll, viewAt, containerAt, onViewAdded/Removed
//   drawing and idle ............ draw, drawRect, invalidateRect, invalidate, idle, setDirtyInRect
//   keys ........................ onKeyDown, onKeyUp, hooks
//   mouse ....................... onMouseDown/Moved/Up/Exited, wheel, watchers, the mouse-view list
//   platform callbacks .......... platform*
#include "lattice/core/CFrame.h"

#include "lattice/core/Animation.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CTooltipSupport.h"
#include "lattice/core/ScopedRetain.h"
#include "lattice/plugin-binding/LatticeEditorInterface.h"

#include <algorithm>
#include <cstring>

namespace Lattice {

namespace {

// A focus change made from inside a focus change only goes through when nothing held the focus.
bool gInFocusChange = false;

// Returned by ticks() while no platform frame exists.
constexpr uint32 kNoTicks = 0xFFFFFFFFu;
// The single byte stored for focus drawing; focusDrawingEnabled checks only that the attribute is
// present.
constexpr uint8_t kFocusDrawingOn = 1;

CViewContainer* asContainer(CView* view)
{
    // Null for a view that is not a container.
    return dynamic_cast<CViewContainer*>(view);
}

// A stored value of 1 to sizeof(T) bytes replaces the leading bytes of `value`.
template <typename T>
T attributeOverDefault(const CView& view, ViewAttributeTag tag, T value)
{
    // Example: for a four-byte CColor and a stored attribute of 2 bytes, the first two bytes come
    // from the attribute and the last two from the default; a missing, empty or too-large
    // attribute returns the default untouched.
    int32 stored = 0;
    if (!view.getAttributeSize(tag, stored) || stored < 1 || stored > int32(sizeof(T)))
        return value;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    int32 copied = 0;
    view.getAttribute(tag, int32(sizeof(T)), bytes, copied);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------
CFrame::CFrame(const CRect& rect, void* parentView, LatticeEditorInterface* editor)
: CViewContainer(rect, nullptr), editorInterface(editor)
{
    // The frame is its own frame; without a parent view it stays closed until open is called.
    setFrameView(this);
    if (parentView)
        open(parentView);
}

CFrame::CFrame(const CFrame& other) : CViewContainer(other)
{
    // Everything the frame owns or points at belongs to the original.
    setFrameView(this);
}

CFrame::~CFrame()
{
    // The press is ended first, while the pressed view is still in the tree, so that view hears
    // its release.
    endPressInProgress();
    // Hovered views are let go without exit calls.
    clearMouseViews(CPoint(), 0, ExitCalls::kWithout);
    dropModalView();
    if (platform)
        platform->setMouseCursor(kDefaultCursor);
    setFrameView(nullptr);
    // Cleared directly, so removeAll's setFocusView(nullptr) finds nothing to change and no view
    // gets looseFocus.
    focus = nullptr;
    parkedFocus = nullptr;
    removeAll(true);
    // Kept until after removeAll, since removing each view also removes its animations from
    // frameAnimator.
    releaseOwnedParts();
    if (platform) {
        platform->release();
        platform = nullptr;
    }
    setViewFlag(kIsAttached, false);
}

void CFrame::releaseOwnedParts()
{
    if (tooltips) {
        tooltips->release();
        tooltips = nullptr;
    }
    if (frameAnimator) {
        frameAnimator->release();
        frameAnimator = nullptr;
    }
    // Hooks and watchers are only forgotten; the frame never took references to them.
    keyHooks.clear();
    mouseWatchers.clear();
}

bool CFrame::open(void* parentView)
{
    // Fails for a null parent, for a frame that is already attached, or when the platform frame
    // cannot be made.
    if (!parentView || isAttached())
        return false;
    platform = IPlatformFrame::createPlatformFrame(this, size, parentView);
    if (!platform)
        return false;
    // Made only if none exists; close releases it, so reopening makes a new one.
    if (!tooltips)
        tooltips = new TooltipTracker(this, kTooltipDelayMs);
    attached(this);
    setParentView(nullptr);
    return true;
}

bool CFrame::attached(CView*)
{
    // The frame is the frame of its own tree and has no parent.
    const bool result = CViewContainer::attached(this);
    setParentView(nullptr);
    return result;
}

void CFrame::close()
{
    // Same teardown order as the destructor: the press ends and hovered views go before the tree
    // is emptied.
    endPressInProgress();
    clearMouseViews(CPoint(), 0, ExitCalls::kWithout);
    dropModalView();
    setCursor(kDefaultCursor);
    // From here on activation is ignored.
    setFrameView(nullptr);
    removeAll(true);
    // Both timers end with the close, not with the frame's last holder: the
    // code they call may be unloaded right after it.
    if (frameAnimator) {
        frameAnimator->removeAnimations(this);
        frameAnimator->release();
        frameAnimator = nullptr;
    }
    if (tooltips) {
        tooltips->reset();
        tooltips->release();
        tooltips = nullptr;
    }
    if (platform) {
        platform->release();
        platform = nullptr;
    }
    // Last step: the frame drops a reference to itself, so no member may be used after it.
    release();
}

// ---------------------------------------------------------------------------
// Geometry and platform
// ---------------------------------------------------------------------------
bool CFrame::setSize(CCoord width, CCoord height)
{
    // An unchanged size changes nothing and reports false.
    if (width == size.getWidth() && height == size.getHeight())
        return false;
    // Keeps the top-left corner; example: size (10, 20, 110, 220) with 300 x 200 gives (10, 20,
    // 310, 220).
    const CRect newSize(size.left, size.top, size.left + width, size.top + height);
    // The editor is asked before the platform window, and either can refuse the size, leaving the
    // views unchanged.
    if (editorInterface && !editorInterface->setEditorSize(newSize))
        return false;
    if (platform && !platform->setSize(newSize))
        return false;
    CViewContainer::setViewSize(newSize, true);
    return true;
}

bool CFrame::setPosition(CCoord x, CCoord y)
{
    if (!platform)
        return false;
    // The stored rectangle moves before the platform is asked and stays moved whatever the
    // platform answers.
    CRect moved = size;
    moved.moveTo(CPoint(x, y));
    size = moved;
    return platform->setSize(moved);
}

bool CFrame::getPosition(CCoord& x, CCoord& y) const
{
    CPoint position;
    // x and y are written only on success.
    if (!platform || !platform->getGlobalPosition(position))
        return false;
    x = position.x;
    y = position.y;
    return true;
}

bool CFrame::getSize(CRect& rect) const
{
    return platform && platform->getSize(rect);
}

bool CFrame::getSizeByPointer(CRect* rect) const
{
    // A null pointer gives false.
    return rect && getSize(*rect);
}

bool CFrame::currentMouseLocation(CPoint& where) const
{
    return platform && platform->getCurrentMousePosition(where);
}

CButtonState CFrame::currentMouseButtons() const
{
    // 0 when there is no platform frame.
    CButtonState buttons = 0;
    if (platform)
        platform->getCurrentMouseButtons(buttons);
    return buttons;
}

void CFrame::setCursor(int32 cursorKind)
{
    if (platform)
        platform->setMouseCursor(cursorKind);
}

int32 CFrame::doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap)
{
    // -1 without a platform frame.
    if (!platform)
        return -1;
    return platform->doDrag(source, offset, dragBitmap);
}

uint32 CFrame::ticks() const
{
    if (!platform)
        return kNoTicks;
    return Animation::currentTimeMilliseconds();
}

Animation::Animator* CFrame::animator()
{
    // Made on first use; close and the destructor release it.
    if (!frameAnimator)
        frameAnimator = new Animation::Animator();
    return frameAnimator;
}

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------
void CFrame::pumpEditorIdle()
{
    if (editorInterface)
        editorInterface->pumpIdle();
}

int32 CFrame::knobDragStyle() const
{
    // 0 without an editor interface.
    return editorInterface ? editorInterface->getKnobDragStyle() : 0;
}

void CFrame::beginEdit(int32 tag)
{
    if (editorInterface)
        editorInterface->beginEdit(tag);
}

void CFrame::endEdit(int32 tag)
{
    if (editorInterface)
        editorInterface->endEdit(tag);
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------
void CFrame::sendFocusMessage(CView* view, IdStringPtr message)
{
    // Ancestors from the parent upward, stopping before the frame, which is notified once after
    // them, also when the view is its direct child.
    for (CView* ancestor = view->parentView(); ancestor && ancestor != this; ancestor = ancestor->parentView())
        ancestor->notify(view, message);
    notify(view, message);
}

void CFrame::setFocusView(CView* view)
{
    // A call made while another focus change runs, for example from looseFocus or a focus message,
    // is ignored unless no view holds the focus.
    if (view == focus || (gInFocusChange && focus))
        return;
    // While inactive the request is only remembered; onActivate applies it.
    if (!active) {
        parkedFocus = view;
        return;
    }
    gInFocusChange = true;
    CView* const oldFocus = focus;
    // A detached or null view clears the focus.
    if (view && view->isAttached()) {
        // focus changes before the old view's looseFocus runs, so code there already sees the new
        // focus.
        focus = view;
        // Only views that want focus are redrawn, announced and told takeFocus; the old view gets
        // looseFocus either way.
        if (view->wantsFocus()) {
            view->invalidate();
            sendFocusMessage(view, kMsgNewFocusView);
        }
    } else {
        focus = nullptr;
    }
    if (oldFocus) {
        if (oldFocus->wantsFocus()) {
            oldFocus->invalidate();
            sendFocusMessage(oldFocus, kMsgOldFocusView);
        }
        oldFocus->looseFocus();
    }
    if (focus && focus->wantsFocus())
        focus->takeFocus();
    gInFocusChange = false;
}

bool CFrame::advanceAlongPath(CView* current, CView* stopAt, bool reverse, CView*& lastOnPath)
{
    // Each ancestor below `stopAt` is asked for the next focus after the child on the path.
    CView* child = current;
    // Example: focus C inside B inside A, a child of the frame: B is asked to move on from C, then
    // A from B; if neither can, lastOnPath is A.
    for (CView* ancestor = current->parentView(); ancestor && ancestor != stopAt; ancestor = ancestor->parentView()) {
        if (CViewContainer* const container = asContainer(ancestor)) {
            if (container->advanceNextFocusView(child, reverse))
                return true;
        }
        child = ancestor;
    }
    lastOnPath = child;
    return false;
}

bool CFrame::advanceNextFocusView(CView* current, bool reverse)
{
    if (!modal) {
        // With no view given, the current focus is the starting point.
        if (!current)
            current = focus;
        if (!current)
            return CViewContainer::advanceNextFocusView(nullptr, reverse);
        // A direct child with no next view in the frame's order loses the focus rather than
        // wrapping.
        if (isChild(current)) {
            if (CViewContainer::advanceNextFocusView(current, reverse))
                return true;
            setFocusView(nullptr);
            return false;
        }
        CView* topChild = nullptr;
        if (advanceAlongPath(current, this, reverse, topChild))
            return true;
        // The frame itself then moves on from the top child on the path.
        if (topChild && topChild->parentView() == this && CViewContainer::advanceNextFocusView(topChild, reverse))
            return true;
        return CViewContainer::advanceNextFocusView(current, reverse);
    }

    CViewContainer* const modalContainer = asContainer(modal);
    if (!modalContainer) {
        // A modal view that is not a container is the only focus target.
        if (current == modal)
            return false;
        setFocusView(modal);
        return true;
    }
    // A focus outside the modal view starts over at its first view.
    if (!current || !modalContainer->isChildDeep(current, true))
        return modalContainer->advanceNextFocusView(nullptr, reverse);
    CView* lastOnPath = nullptr;
    if (advanceAlongPath(current, modal, reverse, lastOnPath))
        return true;
    if (modalContainer->advanceNextFocusView(lastOnPath, reverse))
        return true;
    // The focus wraps around inside a modal view.
    return modalContainer->advanceNextFocusView(nullptr, reverse);
}

void CFrame::onActivate(bool state)
{
    // A repeated state does nothing.
    if (state == active)
        return;
    if (state) {
        active = true;
        // A focus parked while inactive wins over picking the first focusable view.
        if (parkedFocus) {
            CView* const restored = parkedFocus;
            parkedFocus = nullptr;
            setFocusView(restored);
        } else {
            advanceNextFocusView(nullptr, false);
        }
        return;
    }
    resetTooltips();
    parkedFocus = focus;
    // Runs while active is still true: otherwise setFocusView would only park null, overwriting
    // the focus just parked, and the old view would get no looseFocus.
    setFocusView(nullptr);
    active = false;
}

void CFrame::setFocusDrawingEnabled(bool state)
{
    if (state)
        setAttribute(kCViewFocusDrawingAttribute, 1, &kFocusDrawingOn);
    else
        removeAttribute(kCViewFocusDrawingAttribute);
}

bool CFrame::focusDrawingEnabled() const
{
    int32 stored = 0;
    return getAttributeSize(kCViewFocusDrawingAttribute, stored);
}

// The colour is stored as raw bytes, so its four-byte size is checked at compile time.
static_assert(sizeof(CColor) == 4, "the focus colour attribute holds four bytes");

void CFrame::setFocusColor(const CColor& color)
{
    // Red, green, blue, alpha: the colour's own byte order.
    setAttribute(kCViewFocusColorAttribute, int32(sizeof(CColor)), &color);
}

CColor CFrame::focusColor() const
{
    // Red when no colour is stored.
    return attributeOverDefault<CColor>(*this, kCViewFocusColorAttribute, kRedCColor);
}

void CFrame::setFocusWidth(CCoord width)
{
    setAttribute(kCViewFocusWidthAttribute, int32(sizeof(CCoord)), &width);
}

CCoord CFrame::focusWidth() const
{
    return attributeOverDefault<CCoord>(*this, kCViewFocusWidthAttribute, kDefaultFocusWidth);
}

// ---------------------------------------------------------------------------
// Modal view and tree
// ---------------------------------------------------------------------------
bool CFrame::setModalView(CView* view)
{
    // A new modal view is refused while one is set or when it already sits in a tree; null ends
    // the current one.
    if (view && (modal || view->isAttached()))
        return false;
    dropModalView();
    modal = view;
    // Ending modality rebuilds the hovered views from the current pointer position.
    if (!view) {
        CPoint where;
        currentMouseLocation(where);
        updateMouseViews(where, currentMouseButtons());
        return true;
    }
    const bool added = addView(view);
    // The views hovered before the modal view appeared hear an exit.
    clearMouseViews(CPoint(0, 0), 0, ExitCalls::kWith);
    // The focus moves into the modal view: to its first focusable child, to itself, or nowhere.
    if (CViewContainer* const container = asContainer(view))
        container->advanceNextFocusView(nullptr, false);
    else if (view->wantsFocus())
        setFocusView(view);
    else
        setFocusView(nullptr);
    // Reports whether addView took the view; modal is set either way.
    return added;
}

// The reference to a modal view stays with whoever set it.
void CFrame::dropModalView()
{
    if (!modal)
        return;
    CView* const oldModal = modal;
    // Cleared before removal so the removal callbacks see no modal view.
    modal = nullptr;
    CViewContainer::removeView(oldModal, false);
}

bool CFrame::removeView(CView* view, bool withRelease)
{
    // Clears modal without the pointer-based refresh of hovered views that setModalView(nullptr)
    // performs.
    if (view && view == modal)
        modal = nullptr;
    return CViewContainer::removeView(view, withRelease);
}

bool CFrame::removeAll(bool withRelease)
{
    // Only a modal view needs ending; rebuilding the mouse chain for a tree
    // about to be emptied would greet views that are on their way out.
    if (modal)
        setModalView(nullptr);
    setFocusView(nullptr);
    // Set directly as well, since setFocusView may return early inside a focus change or only park
    // null while inactive.
    focus = nullptr;
    parkedFocus = nullptr;
    clearMouseViews(CPoint(), 0, ExitCalls::kWithout);
    return CViewContainer::removeAll(withRelease);
}

CView* CFrame::viewAt(const CPoint& where, bool deep) const
{
    if (!modal)
        return CViewContainer::viewAt(where, deep);
    // With a modal view, only points inside it find anything.
    if (!modal->viewSize().pointInside(where))
        return nullptr;
    // A deep search descends only into a container modal view; otherwise the modal view itself is
    // the hit.
    if (deep) {
        if (const CViewContainer* const container = dynamic_cast<const CViewContainer*>(modal))
            return container->viewAt(where, true);
    }
    return modal;
}

CViewContainer* CFrame::containerAt(const CPoint& where, bool deep)
{
    if (!modal)
        return CViewContainer::containerAt(where, deep);
    if (!modal->viewSize().pointInside(where))
        return nullptr;
    CViewContainer* const container = asContainer(modal);
    if (container && deep)
        return container->containerAt(where, true);
    // A modal view that is not a container gives null.
    return container;
}

void CFrame::onViewAdded(CView* view)
{
    if (observer)
        observer->onViewAdded(this, view);
}

void CFrame::onViewRemoved(CView* view)
{
    // The removed view and every hovered entry inside it leave the hover list without exit calls.
    removeFromMouseViews(view);
    if (parkedFocus == view)
        parkedFocus = nullptr;
    if (focus) {
        CViewContainer* const container = asContainer(view);
        // This also applies when the focus sits anywhere inside a removed container.
        if (focus == view || (container && container->isChildDeep(focus, true)))
            setFocusView(nullptr);
    }
    if (observer)
        observer->onViewRemoved(this, view);
    if (frameAnimator)
        frameAnimator->removeAnimations(view);
}

void CFrame::setDirtyInRect(const CRect& rect)
{
    // Only direct children are marked.
    for (CView* child : getChildren()) {
        if (child->intersectsRect(rect))
            child->setDirty(true);
    }
}

// ---------------------------------------------------------------------------
// Drawing and idle
// ---------------------------------------------------------------------------
void CFrame::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!context || updateRect.getWidth() <= 0 || updateRect.getHeight() <= 0)
        return;
    // Keeps the context alive while the children draw.
    ScopedRetain keep(context);
    const CRect savedClip = context->getClipRect();
    CRect clip = updateRect;
    // Example: update (0, 0, 100, 100) and a caller clip (50, 50, 200, 200) draw inside (50, 50,
    // 100, 100); the caller's clip returns afterwards.
    clip.bound(savedClip);
    context->setClipRect(clip);
    CViewContainer::drawRect(context, updateRect);
    context->setClipRect(savedClip);
}

void CFrame::invalidateRect(const CRect& rect)
{
    // Nothing happens for a hidden or closed frame.
    if (isShown(this) && platform)
        platform->invalidRect(rect);
}

void CFrame::invalidate()
{
    invalidateRect(size);
    // The whole frame is queued for redraw, so the frame's own dirty flag is cleared.
    setDirty(false);
}

void CFrame::idle()
{
    // With immediate redraws the dirty views were redrawn already.
    if (!CView::kDirtyCallAlwaysInvalidates)
        invalidateDirtyViews();
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
void CFrame::registerKeyboardHook(IFrameKeyHook* hook)
{
    // Null and repeated hooks are ignored; hooks are not retained.
    if (hook && std::find(keyHooks.begin(), keyHooks.end(), hook) == keyHooks.end())
        keyHooks.push_back(hook);
}

void CFrame::unregisterKeyboardHook(IFrameKeyHook* hook)
{
    keyHooks.erase(std::remove(keyHooks.begin(), keyHooks.end(), hook), keyHooks.end());
}

int32 CFrame::dispatchKey(AxoKeyCode& keyCode, KeyEvent event)
{
    // Hooks from the last registered to the first; a copy, since a hook may unregister itself.
    const std::vector<IFrameKeyHook*> hooks = keyHooks;
    for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) {
        const int32 answer =
            event == KeyEvent::kDown ? (*hook)->onKeyDown(keyCode, this) : (*hook)->onKeyUp(keyCode, this);
        // Only a positive answer stops the search; 0 or -1 goes on to the next hook.
        if (answer > 0)
            return answer;
    }
    const auto send = [&keyCode, event](CView* view) {
        return event == KeyEvent::kDown ? view->onKeyDown(keyCode) : view->onKeyUp(keyCode);
    };

    // -1 means not handled; the focused view, then its ancestors below the frame, then the modal
    // view get the key until one answers otherwise.
    int32 result = -1;
    if (CView* const focused = focus) {
        // Every view on the way is held: a handler may remove it from the tree.
        ScopedRetain keepFocus(focused);
        // A view that is not mouse enabled is skipped, but its ancestors are still asked.
        if (focused->isMouseEnabled())
            result = send(focused);
        CView* ancestor = focused->parentView();
        while (result == -1 && ancestor && ancestor != this) {
            ScopedRetain keepAncestor(ancestor);
            if (ancestor->isMouseEnabled())
                result = send(ancestor);
            ancestor = ancestor->parentView();
        }
    }
    if (result == -1 && modal) {
        ScopedRetain keepModal(modal);
        result = send(modal);
    }
    return result;
}

int32 CFrame::onKeyDown(AxoKeyCode& keyCode)
{
    int32 result = dispatchKey(keyCode, KeyEvent::kDown);
    // An unhandled Tab moves the focus, with Shift going backwards; the key counts as handled only
    // when the focus moved.
    if (result == -1 && keyCode.virtualKey == kAxoKeyTab) {
        const bool reverse = (keyCode.modifiers & kAxoModifierShift) != 0;
        result = advanceNextFocusView(focus, reverse) ? 1 : -1;
    }
    return result;
}

int32 CFrame::onKeyUp(AxoKeyCode& keyCode)
{
    return dispatchKey(keyCode, KeyEvent::kUp);
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------
void CFrame::registerMouseWatcher(IFrameMouseWatcher* watcher)
{
    // Same rules as key hooks: null and duplicates are ignored, and there is no retain.
    if (watcher && std::find(mouseWatchers.begin(), mouseWatchers.end(), watcher) == mouseWatchers.end())
        mouseWatchers.push_back(watcher);
}

void CFrame::unregisterMouseWatcher(IFrameMouseWatcher* watcher)
{
    mouseWatchers.erase(std::remove(mouseWatchers.begin(), mouseWatchers.end(), watcher), mouseWatchers.end());
}

// A press the frame lets go of (at a new press, a close or the frame's end)
// ends as the platform ends a tracking gesture whose view leaves the window:
// the view that took it hears the release where the pointer is, so a control
// ends the edit it began.
void CFrame::endPressInProgress()
{
    // Nothing to do when no view holds a press.
    if (!mouseDownView())
        return;
    CPoint where;
    currentMouseLocation(where);
    // Buttons 0: the release carries no buttons or modifiers.
    CViewContainer::onMouseUp(where, 0);
}

void CFrame::resetTooltips()
{
    if (tooltips)
        tooltips->reset();
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A press during another one ends the first: its view hears the release.
    endPressInProgress();
    // A click anywhere ends text editing before it is dispatched.
    if (focus && focus->matchesClassName("CTextEdit"))
        setFocusView(nullptr);
    // A showing tooltip is dismissed by the press.
    if (tooltips && tooltips->state() != TooltipTracker::kHidden)
        tooltips->reset();

    // A copy, since a watcher may unregister while being called; the first watcher that handles
    // the press stops it.
    const std::vector<IFrameMouseWatcher*> watchers = mouseWatchers;
    for (IFrameMouseWatcher* watcher : watchers) {
        if (watcher->onMouseDown(this, where, buttons) == kMouseEventHandled)
            return kMouseEventHandled;
    }

    if (CView* const modalView = modal) {
        ScopedRetain keep(modalView);
        // With a modal view, a press it does not take is not handled at all, and views under it
        // never see it.
        if (isShown(modalView) && modalView->isMouseEnabled() && modalView->hitTest(where, buttons)) {
            // A copy, so whatever the modal view does to its point leaves the caller's point
            // unchanged.
            CPoint modalWhere = where;
            if (modalView->onMouseDown(modalWhere, buttons) == kMouseEventHandled) {
                // A modal view that ended itself in its handler takes no moves or release.
                if (modal == modalView)
                    setMouseDownView(modalView);
                return kMouseEventHandled;
            }
        }
        return kMouseEventNotHandled;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Tooltips and the hover list follow the pointer before any watcher can take the move.
    if (tooltips)
        tooltips->onMouseMoved(where);
    updateMouseViews(where, buttons);

    const std::vector<IFrameMouseWatcher*> watchers = mouseWatchers;
    for (IFrameMouseWatcher* watcher : watchers) {
        if (watcher->onMouseMoved(this, where, buttons) == kMouseEventHandled)
            return kMouseEventHandled;
    }

    if (CView* const modalView = modal) {
        ScopedRetain keep(modalView);
        CPoint modalWhere = where;
        // The modal view gets every move, inside it or not.
        return modalView->onMouseMoved(modalWhere, buttons);
    }

    // A view holding a press gets the move first; any answer other than not handled ends here.
    const CMouseEventResult pressResult = CViewContainer::onMouseMoved(where, buttons);
    if (pressResult != kMouseEventNotHandled)
        return pressResult;

    // A move without a press goes to the views under the mouse, innermost first.
    CMouseEventResult result = kMouseEventNotHandled;
    // Hover moves pass modifiers only, without mouse buttons.
    const CButtonState modifiers = buttons & kModifierMask;
    // From the innermost hovered view outward; the size is checked again because a handler may
    // shrink the list.
    for (size_t i = mouseViewList.size(); i-- > 0;) {
        if (i >= mouseViewList.size())
            continue;
        CView* const view = mouseViewList[i];
        ScopedRetain keep(view);
        CPoint local = where;
        if (CView* const parentOfView = view->parentView())
            parentOfView->convertFromFrame(local);
        result = view->onMouseMoved(local, modifiers);
        if (result == kMouseEventHandled)
            break;
    }
    return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
    // Runs after the release so the hover list, frozen during the press, catches up with the
    // pointer.
    updateMouseViews(where, buttons & kModifierMask);
    return result;
}

CMouseEventResult CFrame::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // During a press the hover list and tooltips stay as they are.
    if (mouseDownView())
        return kMouseEventHandled;
    clearMouseViews(where, buttons, ExitCalls::kWith);
    resetTooltips();
    return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    return onWheelOnAxis(where, kMouseWheelAxisY, distance, buttons);
}

bool CFrame::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                           const CButtonState& buttons)
{
    // No wheel events while a view holds a press.
    if (mouseDownView())
        return false;
    // A shallow search: the top-level view, or the modal view, under the pointer gets the wheel
    // with the point unconverted.
    CView* const target = viewAt(where, false);
    if (!target)
        return false;
    ScopedRetain keep(target);
    const bool handled = target->onWheelOnAxis(where, axis, distance, buttons);
    // Hover is refreshed after the handler whatever it answered, since the content under the
    // pointer may have moved.
    updateMouseViews(where, buttons);
    return handled;
}

void CFrame::mouseViewLeft(CView* view, const CPoint& where, const CButtonState& buttons, ExitCalls calls)
{
    if (calls == ExitCalls::kWith) {
        CPoint local = where;
        view->convertFromFrame(local);
        // Exit calls get the point in the view's own coordinates.
        view->onMouseExited(local, buttons);
    }
    if (tooltips)
        tooltips->onMouseExited(view);
    const std::vector<IFrameMouseWatcher*> watchers = mouseWatchers;
    for (IFrameMouseWatcher* watcher : watchers)
        watcher->onMouseExited(view, this);
    // Drops the reference taken when the view joined the list.
    view->release();
}

void CFrame::clearMouseViews(const CPoint& where, const CButtonState& buttons, ExitCalls calls)
{
    // Innermost first, since the list runs from outer to inner.
    while (!mouseViewList.empty()) {
        CView* const view = mouseViewList.back();
        mouseViewList.pop_back();
        mouseViewLeft(view, where, buttons, calls);
    }
}

void CFrame::removeFromMouseViews(CView* view)
{
    // Example: in list [A, B, C], removing B makes B and C leave while A stays.
    const auto found = std::find(mouseViewList.begin(), mouseViewList.end(), view);
    if (found == mouseViewList.end())
        return;
    // The view and every entry below it leave; they get no exit call.
    std::vector<CView*> leaving(found, mouseViewList.end());
    mouseViewList.erase(found, mouseViewList.end());
    for (CView* entry : leaving)
        mouseViewLeft(entry, CPoint(), 0, ExitCalls::kWithout);
}

void CFrame::updateMouseViews(const CPoint& where, const CButtonState& buttons)
{
    // Frozen while a view holds a press.
    if (mouseDownView())
        return;
    CView* target = viewAt(where, true);
    // Where no view is hit, the innermost container under the pointer is the target.
    if (!target)
        target = containerAt(where, true);
    if (!mouseViewList.empty() && mouseViewList.back() == target)
        return;

    if (tooltips && !mouseViewList.empty())
        tooltips->onMouseExited(mouseViewList.back());
    // The frame itself, or nothing under the pointer, empties the list.
    if (!target || target == this) {
        clearMouseViews(where, buttons, ExitCalls::kWith);
        return;
    }
    if (tooltips)
        tooltips->onMouseEntered(target);

    ScopedRetain keepTarget(target);
    // A plain view cannot contain the new target, so the innermost entry leaves when it is not a
    // container.
    if (!mouseViewList.empty() && !asContainer(mouseViewList.back())) {
        CView* const last = mouseViewList.back();
        mouseViewList.erase(std::remove(mouseViewList.begin(), mouseViewList.end(), last), mouseViewList.end());
        mouseViewLeft(last, where, buttons, ExitCalls::kWith);
    }
    while (!mouseViewList.empty()) {
        CView* const last = mouseViewList.back();
        if (last == target)
            return;
        CViewContainer* const container = asContainer(last);
        // Stops at the first container holding the target; entries that do not lead to the target
        // have left by then.
        if (container && container->isChildDeep(target, true))
            break;
        mouseViewList.pop_back();
        mouseViewLeft(last, where, buttons, ExitCalls::kWith);
    }

    // The chain from the last remaining entry (or the frame) down to the target.
    CView* const stopAt = mouseViewList.empty() ? static_cast<CView*>(this) : mouseViewList.back();
    std::vector<CView*> chain;
    // Example: list [A, B], where A contains plain view B and container C, and target D is inside
    // C: B leaves, A stays, the chain is D, C, and the list becomes [A, C, D], with C entered
    // before D.
    for (CView* view = target; view && view != stopAt && view != this; view = view->parentView())
        chain.push_back(view);
    const size_t firstNew = mouseViewList.size();
    // Outer views go first, and each is retained for as long as it stays in the list.
    for (auto view = chain.rbegin(); view != chain.rend(); ++view) {
        (*view)->retain();
        mouseViewList.push_back(*view);
    }
    for (size_t i = firstNew; i < mouseViewList.size(); ++i) {
        CView* const view = mouseViewList[i];
        CPoint local = where;
        view->convertFromFrame(local);
        // Entered calls run outer to inner, each followed by the watchers.
        view->onMouseEntered(local, buttons);
        const std::vector<IFrameMouseWatcher*> watchers = mouseWatchers;
        for (IFrameMouseWatcher* watcher : watchers)
            watcher->onMouseEntered(view, this);
    }
}

// ---------------------------------------------------------------------------
// Platform callbacks
// ---------------------------------------------------------------------------
bool CFrame::platformDrawRect(CDrawContext* context, const CRect& rect)
{
    drawRect(context, rect);
    // Always reports drawn.
    return true;
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Holds the frame through the handler, so a handler that closes the frame does not end it
    // mid-call.
    ScopedRetain keep(this);
    return onMouseDown(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    ScopedRetain keep(this);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    ScopedRetain keep(this);
    return onMouseUp(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseExited(CPoint& where, const CButtonState& buttons)
{
    ScopedRetain keep(this);
    return onMouseExited(where, buttons);
}

bool CFrame::platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                  const CButtonState& buttons)
{
    ScopedRetain keep(this);
    return onWheelOnAxis(where, axis, distance, buttons);
}

bool CFrame::platformOnDrop(CDragContainer* drag, const CPoint& where)
{
    ScopedRetain keep(this);
    return onDrop(drag, where);
}

void CFrame::platformOnDragEnter(CDragContainer* drag, const CPoint& where)
{
    ScopedRetain keep(this);
    onDragEnter(drag, where);
}

void CFrame::platformOnDragLeave(CDragContainer* drag, const CPoint& where)
{
    ScopedRetain keep(this);
    onDragLeave(drag, where);
}

void CFrame::platformOnDragMove(CDragContainer* drag, const CPoint& where)
{
    ScopedRetain keep(this);
    onDragMove(drag, where);
}

bool CFrame::platformOnKeyDown(AxoKeyCode& keyCode)
{
    ScopedRetain keep(this);
    // Only 1 counts as handled for the platform; other positive hook answers do not.
    return onKeyDown(keyCode) == 1;
}

bool CFrame::platformOnKeyUp(AxoKeyCode& keyCode)
{
    ScopedRetain keep(this);
    return onKeyUp(keyCode) == 1;
}

void CFrame::platformOnActivate(bool state)
{
    // frame() is null after close or during destruction, so activation is then ignored.
    if (frame())
        onActivate(state);
}

} // namespace Lattice
