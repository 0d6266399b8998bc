/*
 * A view keeps its rect, a mouse area, display flags, a retained background bitmap and a singly
 * linked list of attribute records it owns. It is attached to and removed from a parent once each,
 * taking its frame from that parent. Redraw requests climb to the parent or else the frame, and
 * point conversions pass through the parent only when it is a CViewContainer. Every event handler
 * defaults to not implemented, false or -1, so subclasses override only what they handle.
 */
#include "lattice-compact/CView.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CViewContainer.h"

#include <cstdlib>
#include <cstring>

namespace Lattice {

// The mouse area starts equal to the view's rect.
CView::CView(const CRect& size) : size(size), mouseAreaRect(size) {}

CView::CView(const CView& other)
    : CBaseObject(), size(other.size), mouseAreaRect(other.mouseAreaRect), mouseEnabled(other.mouseEnabled),
      transparent(other.transparent), wantsFocusFlag(other.wantsFocusFlag), autosize(other.autosize),
      background(other.background)
{
    // The copy shares the bitmap and takes one more reference; parent, frame and the attached
    // state are not copied.
    if (background)
        background->retain();
    for (const ViewAttributeRecord* record = other.attributes; record; record = record->next)
        setAttribute(record->id, record->size, record->data);
}

CView::~CView()
{
    if (background)
        background->release();
    while (attributes) {
        ViewAttributeRecord* next = attributes->next;
        // The data came from malloc and the record from new, so each is freed its own way.
        std::free(attributes->data);
        delete attributes;
        attributes = next;
    }
}

void CView::draw(CDrawContext* context)
{
    if (background) {
        if (transparent)
            background->drawTransparent(context, size, CPoint(0, 0));
        else
            background->draw(context, size, CPoint(0, 0));
    }
    // A view without a background draws nothing but still counts as clean.
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

bool CView::intersectsRect(const CRect& rect) const
{
    // The comparison is closed: rects that only share an edge, such as rect.right == size.left,
    // count as intersecting.
    return rect.right >= size.left && rect.left <= size.right && rect.bottom >= size.top && rect.top <= size.bottom;
}

void CView::invalidateRect(const CRect& rect)
{
    // A detached or hidden view asks for no redraw.
    if (!isAttached || !visible)
        return;
    if (parent)
        parent->invalidateRect(rect);
    else if (frame)
        frame->invalidateRect(rect);
}

void CView::invalidate()
{
    // Clears the flag and asks for the whole rect to be redrawn.
    setDirty(false);
    invalidateRect(size);
}

void CView::setVisible(bool state)
{
    // Setting the same state again leaves the dirty flag alone.
    if (visible == state)
        return;
    visible = state;
    setDirty(true);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

// The edge of the mouse area counts as inside.
bool CView::hitTest(const CPoint& where, const CButtonState&) { return mouseAreaRect.pointInsideClosed(where); }

bool CView::onWheel(const CPoint&, const float&, const CButtonState&) { return false; }

bool CView::onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                          const CButtonState& buttons)
{
    // A horizontal turn without shift reverses its sign, so 2 becomes -2; with shift it passes
    // through unchanged.
    if (axis == kMouseWheelAxisX && !(buttons & kShift)) {
        const float negated = -distance;
        return onWheel(where, negated, buttons);
    }
    return onWheel(where, distance, buttons);
}

bool CView::onDrop(CDragContainer*, const CPoint&) { return false; }
void CView::onDragEnter(CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDragContainer*, const CPoint&) {}

int64_t CView::onKeyDown(KeyCodeRecord&) { return -1; }
int64_t CView::onKeyUp(KeyCodeRecord&) { return -1; }

void CView::setViewSize(const CRect& rect, bool redraw)
{
    size = rect;
    if (redraw)
        setDirty(true);
}

CRect CView::visibleViewSize() const
{
    if (parent && parent->matchesClassName("CViewContainer"))
        return static_cast<CViewContainer*>(parent)->visibleSize(size);
    if (frame)
        return frame->visibleSize(size);
    // A view with neither a container parent nor a frame reports an empty rect.
    return CRect(0, 0, 0, 0);
}

CPoint CView::convertFromFrame(const CPoint& point) const
{
    if (parent && parent->matchesClassName("CViewContainer"))
        return parent->convertFromFrame(point);
    return point;
}

CPoint CView::convertToFrame(const CPoint& point) const
{
    if (parent && parent->matchesClassName("CViewContainer"))
        return parent->convertToFrame(point);
    return point;
}

void CView::setBackgroundBitmap(CBitmap* bitmap)
{
    if (background)
        background->release();
    background = bitmap;
    if (background)
        background->retain();
    setDirty(true);
}

bool CView::removed(CView*)
{
    // Removing a detached view does nothing and returns false.
    if (!isAttached)
        return false;
    parent = nullptr;
    frame = nullptr;
    isAttached = false;
    return true;
}

bool CView::attached(CView* newParent)
{
    // Attaching twice is refused, so parent and frame are set only once until removed.
    if (isAttached)
        return false;
    parent = newParent;
    frame = newParent ? newParent->getFrame() : nullptr;
    isAttached = true;
    return true;
}

LatticeEditorInterface* CView::editor() const { return frame ? frame->editor() : nullptr; }

bool CView::matchesClassName(const char* name) const { return name && std::strcmp(name, "CView") == 0; }

void CView::contextPointToLocal(CDrawContext* context, CPoint& point)
{
    if (!context)
        return;
    // The parent's origin is added to both context offsets only while the parent converts, and
    // both are restored afterwards, so the context is unchanged on return.
    if (parent && parent->notify(this, kMsgCheckIfViewContainer) == 1) {
        const CPoint savedScreen = context->screenOffset;
        const CPoint savedOffset = context->offset;
        const CRect& parentSize = parent->getViewSizeRef();
        context->screenOffset.offset(parentSize.left, parentSize.top);
        context->offset.offset(parentSize.left, parentSize.top);
        parent->contextPointToLocal(context, point);
        context->screenOffset = savedScreen;
        context->offset = savedOffset;
        return;
    }
    // Only the outermost view subtracts the screen offset.
    point.offset(-context->screenOffset.x, -context->screenOffset.y);
}

void CView::accumulateFrameOffset(CPoint& point) const
{
    point.offset(size.left, size.top);
    // The view's origin and that of each container above it are added to point.
    if (parent && parent->notify(const_cast<CView*>(this), kMsgCheckIfViewContainer) == 1)
        parent->accumulateFrameOffset(point);
}

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------
bool CView::setAttribute(CViewAttributeID id, int64_t newSize, const void* data)
{
    // Data is needed for a non-zero size; a size of 0 with no data is accepted.
    if (newSize > 0 && !data)
        return false;
    ViewAttributeRecord* last = nullptr;
    for (ViewAttributeRecord* record = attributes; record; record = record->next) {
        last = record;
        if (record->id != id)
            continue;
        // The buffer is replaced only when the new data is larger.
        if (record->size < newSize) {
            std::free(record->data);
            record->data = static_cast<uint8_t*>(std::malloc(size_t(newSize)));
            record->size = newSize;
        }
        if (newSize > 0 && record->data)
            std::memcpy(record->data, data, size_t(newSize));
        return true;
    }
    // A new id is appended at the tail, keeping the order in which ids were first set.
    auto* record = new ViewAttributeRecord{nullptr, nullptr, newSize, id};
    if (newSize > 0) {
        record->data = static_cast<uint8_t*>(std::malloc(size_t(newSize)));
        std::memcpy(record->data, data, size_t(newSize));
    }
    if (last)
        last->next = record;
    else
        attributes = record;
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, int64_t& outSize) const
{
    for (const ViewAttributeRecord* record = attributes; record; record = record->next) {
        if (record->id == id) {
            outSize = record->size;
            return true;
        }
    }
    return false;
}

bool CView::getAttribute(CViewAttributeID id, int64_t bufferSize, void* buffer, int64_t& outSize) const
{
    for (const ViewAttributeRecord* record = attributes; record; record = record->next) {
        if (record->id != id)
            continue;
        // A buffer too small is refused and leaves outSize untouched.
        if (record->size > bufferSize)
            return false;
        if (record->size > 0 && buffer && record->data)
            std::memcpy(buffer, record->data, size_t(record->size));
        outSize = record->size;
        return true;
    }
    return false;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    // Walking the links themselves lets removing the head and removing a later record take the
    // same path.
    for (ViewAttributeRecord** link = &attributes; *link; link = &(*link)->next) {
        ViewAttributeRecord* record = *link;
        if (record->id != id)
            continue;
        *link = record->next;
        std::free(record->data);
        delete record;
        return true;
    }
    return false;
}

} // namespace Lattice
