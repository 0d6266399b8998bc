/*
 * Implements the base view: flags, rectangle and mouse area, a shared background bitmap,
 * invalidation that climbs the parent chain to the frame, attach and detach bookkeeping, and a map
 * of tagged byte values. Most event handlers decline by default, so containers and the frame can
 * route events past a plain view. Attaching copies the parent's frame pointer and registers with
 * the idle updater when the view wants idle; removal undoes both in reverse. The destructor frees
 * every attribute's bytes and the controller whose raw pointer is stored under 'ictr'.
 */
#include "lattice/core/CView.h"

#include "lattice/controls/CControlListener.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CLatticeTimer.h"

#include <cstring>

namespace Lattice {

// Read by setDirty; while it is true the dirty flag is never kept set.
bool CView::kDirtyCallAlwaysInvalidates = false;

namespace {
// An 'ictr' value holds the pointer's own bytes, so only a value of exactly this size is read as a
// controller.
constexpr int32 kPointerSize = int32(sizeof(void*));
}

CView::CView(const CRect& rect) : size(rect), mouseRect(rect)
{
}

CView::CView(const CView& other)
: CBaseObject(other),
  size(other.size),
  mouseRect(other.mouseRect),
  viewFlags(other.viewFlags & ~kIsAttached),
  autosize(other.autosize),
  alpha(other.alpha),
  background(other.background)
{
    // The bitmap is shared, so the copy takes its own reference, which the destructor gives back.
    if (background)
        background->retain();
}

CView::~CView()
{
    // A view released while still registered must not be called after it is gone.
    if (isAttached() && wantsIdle())
        IdleViewUpdater::removeView(this);
    if (background)
        background->release();
    int32 controllerSize = 0;
    // Only a pointer-sized value can be a controller that this view owns.
    if (getAttributeSize(kCViewControllerAttribute, controllerSize) && controllerSize == kPointerSize) {
        // Only this view's own value is read; an ancestor's controller is not freed here.
        IController* const controller = controllerOf(false);
        if (controller) {
            // A reference-counted controller is released, and any other is deleted.
            if (CBaseObject* const object = dynamic_cast<CBaseObject*>(controller))
                object->release();
            else
                delete controller;
        }
    }
    // Each value was allocated with new[] by setAttribute.
    for (auto& entry : attributes)
        delete[] entry.second.data;
}

CMessageResult CView::notify(CBaseObject*, IdStringPtr)
{
    return kMessageUnknown;
}

void CView::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, CPoint(0, 0), 1.f);
    // Drawing clears the dirty flag.
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

bool CView::intersectsRect(const CRect& rect) const
{
    // Both bounds are inclusive: views spanning x 0..10 and 10..20 overlap.
    return size.left <= rect.right && rect.left <= size.right && size.top <= rect.bottom && rect.top <= size.bottom;
}

void CView::setDirty(bool state)
{
    // With the switch on, marking dirty invalidates the whole view at once and the flag stays
    // clear; clearing does nothing more.
    if (kDirtyCallAlwaysInvalidates) {
        setViewFlag(kDirty, false);
        if (state)
            invalidateRect(size);
        return;
    }
    setViewFlag(kDirty, state);
}

void CView::invalidateRect(const CRect& rect)
{
    // The request climbs through the parents; a view without a parent sends it to the frame, but
    // never to itself when it is the frame.
    if (!isAttached() || !isVisible())
        return;
    if (parent)
        parent->invalidateRect(rect);
    else if (frameView && frameView != this)
        frameView->invalidateRect(rect);
}

void CView::invalidate()
{
    // The full repaint covers any pending dirty state, so the flag is cleared first.
    setDirty(false);
    invalidateRect(size);
}

void CView::setVisible(bool state)
{
    // invalidateRect sends nothing while hidden, so showing invalidates after setting the flag,
    // and hiding invalidates before clearing it.
    if (state) {
        setViewFlag(kVisible, true);
        invalidate();
        return;
    }
    if (!isVisible())
        return;
    invalidate();
    setViewFlag(kVisible, false);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return mouseRect.pointInside(where);
}

bool CView::onWheel(const CPoint&, const float&, const CButtonState&)
{
    return false;
}

bool CView::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons)
{
    // Horizontal wheels turn the other way round unless shift says otherwise.
    if (axis == kMouseWheelAxisX && !(buttons & kShift)) {
        const float reversed = -distance;
        return onWheel(where, reversed, buttons);
    }
    return onWheel(where, distance, buttons);
}

void CView::setMouseEnabled(bool state)
{
    setViewFlag(kMouseEnabled, state);
}

int32 CView::doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap)
{
    // A detached view or the frame itself has nobody to forward the drag to.
    if (!frameView || frameView == this)
        return -1;
    return frameView->doDrag(source, offset, dragBitmap);
}

bool CView::onDrop(CDragContainer*, const CPoint&) { return false; }
void CView::onDragEnter(CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDragContainer*, const CPoint&) {}

int32 CView::onKeyDown(AxoKeyCode&) { return -1; }
int32 CView::onKeyUp(AxoKeyCode&) { return -1; }

void CView::setViewSize(const CRect& rect, bool invalidateView)
{
    // An equal rectangle changes nothing and notifies nobody.
    if (rect == size)
        return;
    size = rect;
    if (invalidateView)
        setDirty(true);
    // The parent is told after the new size is stored.
    if (parent)
        parent->notify(this, kMsgViewSizeChanged);
}

CRect CView::visibleViewSize() const
{
    // size lies in the parent's system, so the parent clips it; a view without a parent asks the
    // frame.
    if (parent)
        return parent->visibleSize(size);
    if (frameView && frameView != this)
        return frameView->visibleSize(size);
    return CRect();
}

CRect CView::visibleSize(const CRect&) const
{
    return CRect();
}

void CView::onViewAdded(CView*) {}
void CView::onViewRemoved(CView*) {}

CPoint& CView::convertFromFrame(CPoint& point) const
{
    // A plain view adds no offset of its own, so the parent does the whole conversion.
    if (parent)
        return parent->convertFromFrame(point);
    return point;
}

CPoint& CView::convertToFrame(CPoint& point) const
{
    if (parent)
        return parent->convertToFrame(point);
    return point;
}

void CView::setWantsFocus(bool state)
{
    setViewFlag(kWantsFocus, state);
}

void CView::setBackgroundBitmap(CBitmap* bitmap)
{
    // Retain before release, so passing the current bitmap again does not free it in between.
    if (bitmap)
        bitmap->retain();
    if (background)
        background->release();
    background = bitmap;
    setDirty(true);
}

void CView::setTransparent(bool state)
{
    setViewFlag(kTransparent, state);
    setDirty(true);
}

void CView::setAlphaValue(float newAlpha)
{
    // An unchanged alpha skips the repaint; the parent repaints size because size is in the
    // parent's system.
    if (newAlpha == alpha)
        return;
    alpha = newAlpha;
    if (parent)
        parent->invalidateRect(size);
}

bool CView::attached(CView* newParent)
{
    // A view that is already attached refuses a second attach, so it belongs to one tree at a
    // time.
    if (isAttached())
        return false;
    parent = newParent;
    // The frame pointer comes from the parent; the frame sets its own through setFrameView.
    frameView = newParent ? newParent->frameView : nullptr;
    setViewFlag(kIsAttached, true);
    if (frameView)
        frameView->onViewAdded(this);
    // Idle registration happens only while the view is both attached and wanting idle.
    if (wantsIdle())
        IdleViewUpdater::addView(this);
    return true;
}

bool CView::removed(CView*)
{
    if (!isAttached())
        return false;
    // Undone in reverse order, so the frame hears of the removal while frameView is still set.
    if (wantsIdle())
        IdleViewUpdater::removeView(this);
    if (frameView)
        frameView->onViewRemoved(this);
    parent = nullptr;
    frameView = nullptr;
    setViewFlag(kIsAttached, false);
    return true;
}

void CView::setWantsIdle(bool state)
{
    // The flag changes while detached too; registration then waits for attached.
    if (wantsIdle() == state)
        return;
    setViewFlag(kWantsIdle, state);
    if (!isAttached())
        return;
    if (state)
        IdleViewUpdater::addView(this);
    else
        IdleViewUpdater::removeView(this);
}

LatticeEditorInterface* CView::editor() const
{
    if (!frameView || frameView == this)
        return nullptr;
    return frameView->editor();
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------
bool CView::getAttributeSize(ViewAttributeTag tag, int32& outSize) const
{
    const auto found = attributes.find(tag);
    if (found == attributes.end())
        return false;
    // outSize is left untouched when the tag is absent.
    outSize = found->second.size;
    return true;
}

bool CView::getAttribute(ViewAttributeTag tag, int32 inSize, void* buffer, int32& outSize) const
{
    const auto found = attributes.find(tag);
    // A larger buffer is fine, and only the stored bytes are copied: a 6-byte value read into a
    // 64-byte buffer gives outSize 6.
    if (found == attributes.end() || inSize < found->second.size || !buffer)
        return false;
    std::memcpy(buffer, found->second.data, size_t(found->second.size));
    outSize = found->second.size;
    return true;
}

bool CView::setAttribute(ViewAttributeTag tag, int32 inSize, const void* buffer)
{
    if (!buffer || inSize <= 0)
        return false;
    // A new tag gets an empty entry with size 0 and no data, which the size check below then
    // fills.
    Attribute& entry = attributes[tag];
    // An equal size reuses the old buffer; any other size frees it and allocates exactly inSize
    // bytes.
    if (entry.size != inSize) {
        delete[] entry.data;
        entry.data = new uint8_t[size_t(inSize)];
        entry.size = inSize;
    }
    std::memcpy(entry.data, buffer, size_t(inSize));
    return true;
}

bool CView::removeAttribute(ViewAttributeTag tag)
{
    const auto found = attributes.find(tag);
    if (found == attributes.end())
        return false;
    delete[] found->second.data;
    attributes.erase(found);
    return true;
}

IController* CView::controllerOf(bool deep) const
{
    const auto found = attributes.find(kCViewControllerAttribute);
    // A value of any other size is not taken as a controller.
    const bool usable = found != attributes.end() && found->second.size == kPointerSize;
    if (usable) {
        IController* controller = nullptr;
        // memcpy reads the pointer bytes with no alignment demand on the stored buffer.
        std::memcpy(&controller, found->second.data, sizeof(controller));
        return controller;
    }
    // With deep, the search climbs until an ancestor holds a usable value.
    if (deep && parent && parent != this)
        return parent->controllerOf(true);
    return nullptr;
}

} // namespace Lattice
