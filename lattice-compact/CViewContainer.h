// A view that owns an ordered list of children: draws them clipped (through a
// cached offscreen surface when asked), routes mouse, wheel, key and drag
// events, walks them for focus order and resizes them with its own size.
#pragma once

#include "lattice-compact/CView.h"

namespace Lattice {

// A forward declaration is enough here because the container holds only a pointer to the offscreen
// surface.
class COffscreenContext;

// A CView whose children sit in a doubly linked list of ChildNode records from firstChild to
// lastChild; going by the lastChild field comment, list order is drawing order, so the last child
// is drawn over the others and hit first.
class CViewContainer : public CView
{
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    // Operations the container adds, in slot order.
    virtual bool addView(CView* view);
    virtual bool addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled = true);
    virtual bool addViewBefore(CView* view, CView* before);
    virtual bool removeView(CView* view, const bool& withRelease = true);
    virtual bool removeAll(const bool& withRelease = true);
    virtual bool isChild(CView* view) const;
    virtual int64_t childCount() const;
    virtual CView* childAt(int64_t index) const;
    // viewAt defaults to a shallow search and containerAt to a deep one, so a bare call to each
    // searches to different depths.
    virtual CView* viewAt(const CPoint& where, bool deep = false) const;
    virtual CViewContainer* containerAt(const CPoint& where, bool deep = true);
    virtual void setBackgroundColor(const CColor& color);
    virtual CColor backgroundColor() const { return backgroundColorValue; }
    virtual void setBackgroundOffset(const CPoint& point) { backgroundOffsetValue = point; }
    virtual const CPoint& backgroundOffset() const { return backgroundOffsetValue; }
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    virtual void setOffscreenDrawing(bool state);
    virtual bool advanceNextFocusView(CView* oldFocus, bool reverse = false);
    virtual bool invalidateDirtyViews();
    virtual CRect visibleSize(const CRect& rect) const;
    virtual CView* viewUnderMouse();
    virtual bool isChildVisibleInRect(CView* child, const CRect& rect) const;
    virtual bool hitTestChildren(const CPoint& where, const CButtonState& buttons);

    // CView overrides.
    int64_t notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isDirty() const override;
    void invalidateRect(const CRect& rect) override;
    void invalidate() override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    int64_t onKeyDown(KeyCodeRecord& key) override;
    int64_t onKeyUp(KeyCodeRecord& key) override;
    void setViewSize(const CRect& rect, bool redraw = true) override;
    void onParentSizeChanged() override;
    CPoint convertFromFrame(const CPoint& point) const override;
    CPoint convertToFrame(const CPoint& point) const override;
    void looseFocus() override;
    void takeFocus() override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    bool matchesClassName(const char* name) const override;
    // Copies through the copy constructor, so the clone is a plain CViewContainer even when called
    // on a subclass that does not override clone.
    CView* clone() const override { return new CViewContainer(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    void drawRectDirect(CDrawContext* context, const CRect& updateRect);
    // Saved: screen offset x, y, then drawing offset x, y.
    void shiftContextOffsets(CCoord saved[4], CDrawContext* context) const;

    // Plain pointers to the child holding the current mouse press and the child under the current
    // drag; forgetChild clears them when that view leaves the list.
    CView* getMouseDownChild() const { return mouseDownChild; }
    CView* getDragChild() const { return dragChild; }
    COffscreenContext* getOffscreen() const { return offscreen; }
    bool isOffscreenDrawing() const { return offscreenDrawing; }

protected:
    // One record per child: next runs toward lastChild, previous toward firstChild.
    struct ChildNode
    {
        CView* view;
        ChildNode* next;
        ChildNode* previous;
    };

    ChildNode* findNode(CView* view) const;
    // Background and children clipped each to its own rectangle, the clip
    // restored to remembered afterwards.
    void drawContents(CDrawContext* target, const CRect& local, const CRect& remembered, bool skipHidden);
    void unlink(ChildNode* node);
    // Forgets the plain pointers to a view that leaves the list.
    void forgetChild(CView* view);
    // Subtracts only this container's own top-left: with size (10,20,110,70), the point (15,25)
    // becomes (5,5).
    CPoint toLocal(const CPoint& where) const { return CPoint(where.x - size.left, where.y - size.top); }

    // Both are null while the container has no children.
    ChildNode* firstChild = nullptr;
    ChildNode* lastChild = nullptr;  // drawn last, hit first
    COffscreenContext* offscreen = nullptr;
    // Opaque black until setBackgroundColor changes it.
    CColor backgroundColorValue = kBlackCColor;
    CPoint backgroundOffsetValue;
    bool offscreenDrawing = false;
    CView* dragChild = nullptr;
    CView* mouseDownChild = nullptr;
};

} // namespace Lattice
