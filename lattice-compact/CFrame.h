// The root container of a compact editor window: owns its Cocoa view, keeps
// the window-wide state (editor, modal view, focus, view under the mouse)
// and dispatches the view's events.
#pragma once

#include "lattice-compact/CViewContainer.h"

namespace Lattice {

class LatticeEditorInterface;

// Told of the frame's mouse traffic; nothing in the toolkit installs one.
class IMouseObserver
{
public:
    virtual ~IMouseObserver() = default;
    // Called after the view's own entry handler runs and it becomes the hovered view.
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    // Called after the view's own exit handler, on a move to another view, on a press, or when the
    // pointer leaves the frame.
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    // Called for each move before any view sees it, with where in frame coordinates.
    virtual void onMouseMoved(CFrame* frame, const CPoint& where) = 0;
    // Called for each press, after the hovered view has exited and before dispatch.
    virtual void onMouseDown(CFrame* frame, const CPoint& where) = 0;
};

// The modal, focus and hover pointers do not own their views. onViewRemoved, removeView and
// removeAll clear them when their views leave.
class CFrame : public CViewContainer
{
public:
    // A null systemWindow gives a frame with no native view.
    CFrame(const CRect& size, void* systemWindow, LatticeEditorInterface* editor);
    // Holds the editor, native view and window context without owning them.
    CFrame(const CFrame& other);
    ~CFrame() override;

    // Operations the frame adds, in slot order.
    virtual bool isOpenFlag() const { return openFlag; }
    virtual void idle();
    virtual void pumpEditorIdle();
    virtual uint32_t ticks() const;
    virtual int64_t knobDragStyle() const;
    virtual bool setPosition(CCoord x, CCoord y);
    virtual bool getPosition(CCoord& x, CCoord& y) const;
    virtual bool setSize(CCoord width, CCoord height);
    virtual bool getSize(CRect& rect) const;
    virtual bool getSizeByPointer(CRect* rect) const;
    // Fails while another modal view is set, or when the view already has a parent.
    virtual bool setModalView(CView* view);
    virtual CView* modalView() const { return modal; }
    virtual void beginEdit(int64_t tag);
    virtual void endEdit(int64_t tag);
    virtual bool currentMouseLocation(CPoint& where) const;
    virtual CButtonState currentMouseButtons() const;
    virtual void setCursor(int32_t type);
    // Reentrant calls are dropped for the whole process, not only for this frame.
    virtual void setFocusView(CView* view);
    virtual CView* focusView() const { return focus; }
    virtual void onViewRemoved(CView* view);
    virtual bool setMenuActive(bool state);
    virtual bool isMenuActive() const { return menuActive; }
    // A closed frame skips idle repaints and refuses size queries and changes.
    virtual void setOpenFlag(bool state) { openFlag = state; }
    virtual bool getOpenFlag() const { return openFlag; }
    virtual void setDirtyInRect(const CRect& rect);
    virtual IMouseObserver* mouseObserver() const { return observer; }
    virtual void setMouseObserver(IMouseObserver* newObserver) { observer = newObserver; }
    virtual bool mouseLocationByPointer(CPoint* where) const;

    // Overrides.
    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void invalidateRect(const CRect& rect) override;
    void invalidate() override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons) override;
    int64_t onKeyDown(KeyCodeRecord& key) override;
    int64_t onKeyUp(KeyCodeRecord& key) override;
    void setViewSize(const CRect& rect, bool redraw = true) override;
    LatticeEditorInterface* editor() const override { return editorInterface; }
    bool matchesClassName(const char* name) const override;
    // The clone shares the native view and does not own it.
    CView* clone() const override { return new CFrame(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    bool removeView(CView* view, const bool& withRelease = true) override;
    bool removeAll(const bool& withRelease = true) override;
    // Returns false when focus leaves the last view, after clearing it.
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false) override;
    CView* viewUnderMouse() override;

    void* getSystemWindow() const { return systemWindow; }
    void* getNativeView() const { return nativeView; }
    CView* getMouseOverView() const { return mouseOverView; }
    // The caller releases it.
    CDrawContext* createDrawContext();
    // Draws at once rather than waiting for invalidation.
    void drawViewNow(CView* view);
    void scrollRect(const CRect& rect, const CPoint& distance);

private:
    // view is target or lies inside it.
    static bool isInside(CView* view, CView* target);

    LatticeEditorInterface* editorInterface;
    IMouseObserver* observer = nullptr;
    void* systemWindow;  // the host's parent view
    // The modal view is removed without release.
    CView* modal = nullptr;
    // It may be a view that does not want focus.
    CView* focus = nullptr;
    // The deepest view under the pointer at the last move.
    CView* mouseOverView = nullptr;
    // Starts open.
    bool openFlag = true;
    bool menuActive = false;
    void* nativeView = nullptr;  // the Lattice_NSView
    // When set, createDrawContext hands it out retained.
    CDrawContext* windowContext = nullptr;
    bool ownsNative = true;  // false in a copy
};

} // namespace Lattice
