// The base of everything shown in a compact window: a rectangle in its
// parent's coordinates with a background bitmap, flags, a mouse area, an
// autosize rule and a store of tagged attributes; do-nothing event defaults.
#pragma once

#include "lattice-compact/CBaseObject.h"
#include "lattice-compact/LatticeTypes.h"

namespace Lattice {

class CBitmap;
class CDrawContext;
class CFrame;
class CDragContainer;
class LatticeEditorInterface;

using CViewAttributeID = uint32_t;

// Bits are or-ed into one int64_t. A container's setViewSize reads Left, Right, Top and Bottom
// from each child's own flags, but Column and Row from the container's flags.
enum : int64_t {
    kAutosizeLeft = 1,
    kAutosizeTop = 2,
    kAutosizeRight = 4,
    kAutosizeBottom = 8,
    kAutosizeColumn = 16,  // share the width change among the children
    kAutosizeRow = 32,     // share the height change
};

// Reference counted through CBaseObject: a container retains each view it adds and releases it
// when the view is removed.
class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    // Virtual operations in slot order.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool intersectsRect(const CRect& rect) const;
    // A container overrides this to also report dirty children that overlap it.
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool state = true) { dirty = state; }
    virtual void invalidateRect(const CRect& rect);
    virtual void invalidate();
    virtual void setVisible(bool state);
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    virtual bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                               const CButtonState& buttons);
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    virtual bool isMouseEnabled() const { return mouseEnabled; }
    virtual void setMouseArea(const CRect& rect) { mouseAreaRect = rect; }
    // Copies the mouse area into the caller's rect and returns that same rect, so the call can sit
    // inside an expression.
    virtual CRect& getMouseArea(CRect& rect) const
    {
        rect = mouseAreaRect;
        return rect;
    }
    // Returns a reference to the member itself, so it reflects any later setMouseArea call.
    virtual const CRect& mouseArea() const { return mouseAreaRect; }
    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);
    virtual int64_t onKeyDown(KeyCodeRecord& key);
    virtual int64_t onKeyUp(KeyCodeRecord& key);
    virtual void setViewSize(const CRect& rect, bool redraw = true);
    virtual CRect& getViewSize(CRect& rect) const
    {
        rect = size;
        return rect;
    }
    virtual const CRect& getViewSizeRef() const { return size; }
    virtual CRect visibleViewSize() const;
    virtual void onParentSizeChanged() {}
    virtual CPoint convertFromFrame(const CPoint& point) const;
    virtual CPoint convertToFrame(const CPoint& point) const;
    virtual void setAutosizeFlags(int64_t bits) { autosize = bits; }
    virtual int64_t autosizeFlags() const { return autosize; }
    virtual void looseFocus() {}
    virtual void takeFocus() {}
    // A container's focus walk hands focus to the first child, in walk direction, that answers
    // true here.
    virtual bool wantsFocus() const { return wantsFocusFlag; }
    virtual void setWantsFocus(bool state) { wantsFocusFlag = state; }
    virtual void setBackgroundBitmap(CBitmap* bitmap);
    virtual CBitmap* backgroundBitmap() const { return background; }
    virtual void setTransparent(bool state) { transparent = state; }
    virtual bool isTransparent() const { return transparent; }
    // A container calls this on a child that leaves while the container is attached. It also
    // forwards the call to all of its children when it is itself removed.
    virtual bool removed(CView* parent);
    virtual bool attached(CView* parent);
    virtual LatticeEditorInterface* editor() const;
    virtual bool matchesClassName(const char* name) const;
    // A container's copy constructor clones every child through this, so a subclass without its
    // own override is copied as a plain CView.
    virtual CView* clone() const { return new CView(*this); }
    // The legacy click: controls override it with a loop that polls the
    // mouse until the release.
    virtual void trackMouse(CDrawContext*, CPoint&, CButtonState) {}
    virtual void contextPointToLocal(CDrawContext* context, CPoint& point);
    // Stores the pointer only; no reference is taken here.
    virtual void setParentView(CView* view) { parent = view; }
    virtual void setParentFrame(CFrame* newFrame) { frame = newFrame; }
    virtual void accumulateFrameOffset(CPoint& point) const;

    // Attributes: tagged byte blocks, ids unique within a view.
    bool setAttribute(CViewAttributeID id, int64_t size, const void* data);
    bool getAttributeSize(CViewAttributeID id, int64_t& size) const;
    bool getAttribute(CViewAttributeID id, int64_t bufferSize, void* buffer, int64_t& size) const;
    bool removeAttribute(CViewAttributeID id);

    CView* getParentView() const { return parent; }
    CFrame* getFrame() const { return frame; }
    bool isAttachedView() const { return isAttached; }
    // A container's viewAt, containerAt and onMouseDown skip children for which this is false.
    bool isVisible() const { return visible; }

protected:
    struct ViewAttributeRecord
    {
        // Records form a singly linked list whose head is attributes.
        ViewAttributeRecord* next;
        uint8_t* data;  // heap block, null for a size below 1
        int64_t size;   // bytes
        CViewAttributeID id;
    };

    CRect size;           // in the parent's coordinates
    CRect mouseAreaRect;  // what hitTest accepts, same coordinates
    // A container assigns this directly in its constructor and in attached, and clears it in
    // removed.
    CFrame* frame = nullptr;
    CView* parent = nullptr;
    bool dirty = false;
    bool mouseEnabled = true;
    bool transparent = false;
    bool wantsFocusFlag = false;
    // A container's addView and addViewBefore refuse a view that has this set. A container
    // attaches and invalidates a new child only when the container itself has this set.
    bool isAttached = false;
    bool visible = true;
    // Holds the kAutosize bits. Zero keeps the rectangle when the container resizes, unless the
    // container shares its change by column or row.
    int64_t autosize = 0;
    CBitmap* background = nullptr;  // retained
    // Head of the attribute list; null when the view has none.
    ViewAttributeRecord* attributes = nullptr;
};

} // namespace Lattice
