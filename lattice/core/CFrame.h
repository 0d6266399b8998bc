// The root of a view tree and its only link to the platform and to the
// plug-in editor: owns the platform frame, takes the platform's events and
// passes them into the tree, keeps the keyboard focus, an optional modal
// view and the chain of views under the mouse, draws when the platform asks,
// turns dirty views into redraw requests on idle and forwards edit gestures
// and size requests to the editor.
//
// Life: closed -> open (platform frame made, frame attached to itself) ->
// close(), which also gives up the creator's reference. Every platform
// callback except drawing and activation keeps the frame retained, so a
// handler may close the frame and still return into it.
#pragma once

#include "lattice/core/CViewContainer.h"
#include "lattice/core/IPlatformFrame.h"

#include <vector>

namespace Lattice {

class CFrame;
class LatticeEditorInterface;
class TooltipTracker;
namespace Animation {
class Animator;
}

// Sees every key before the views; an answer above 0 consumes it.
class IFrameKeyHook
{
public:
    virtual ~IFrameKeyHook() = default;
    virtual int32 onKeyDown(const AxoKeyCode& code, CFrame* frame) = 0;
    virtual int32 onKeyUp(const AxoKeyCode& code, CFrame* frame) = 0;
};

// Told of the views under the mouse; may take presses and moves first (answer 1).
class IFrameMouseWatcher
{
public:
    virtual ~IFrameMouseWatcher() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    virtual CMouseEventResult onMouseMoved(CFrame* frame, const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult onMouseDown(CFrame* frame, const CPoint& where, const CButtonState& buttons) = 0;
};

// Told of every view attached under the frame or removed from it.
class IViewTreeWatcher
{
public:
    virtual ~IViewTreeWatcher() = default;
    virtual void onViewAdded(CFrame* frame, CView* view) = 0;
    virtual void onViewRemoved(CFrame* frame, CView* view) = 0;
};

class CFrame : public CViewContainer, public IPlatformFrameCallback
{
public:
    // Opens at once when `parentView` (the host's native view) is given.
    CFrame(const CRect& size, void* parentView, LatticeEditorInterface* editor = nullptr);
    // A closed copy of the view tree; editor, platform frame, focus, modal
    // view, mouse chain, hooks, watchers, tracker and animator start empty.
    CFrame(const CFrame& other);
    ~CFrame() override;

    LATTICE_CLASS_NAME(CFrame, CViewContainer)
    CBaseObject* clone() const override { return new CFrame(*this); }

    // --- life -----------------------------------------------------------------
    // False for a null parent, an open frame, or when no platform frame is made.
    virtual bool open(void* parentView);
    // Empties the tree, releases the platform frame, then the creator's reference.
    virtual void close();
    // Turns dirty views into redraw requests.
    virtual void idle();
    virtual void pumpEditorIdle();
    // Milliseconds of the host's monotonic clock (wrapping at 32 bits); all ones when closed.
    virtual uint32 ticks() const;
    virtual int32 knobDragStyle() const;

    // --- geometry and platform --------------------------------------------------
    virtual bool setPosition(CCoord x, CCoord y);
    virtual bool getPosition(CCoord& x, CCoord& y) const;
    // False when unchanged or when the editor or the platform refuses.
    virtual bool setSize(CCoord width, CCoord height);
    virtual bool getSize(CRect& rect) const;
    virtual bool getSizeByPointer(CRect* rect) const;
    virtual bool currentMouseLocation(CPoint& where) const;
    virtual CButtonState currentMouseButtons() const;
    virtual void setCursor(int32 cursorKind);
    // The frame draws from its platform view; it hands out no context.
    CDrawContext* createDrawContext() const { return nullptr; }

    // --- modal view, editor, focus -----------------------------------------------
    // False while another modal view is set or for an attached view; null ends it.
    virtual bool setModalView(CView* view);
    virtual CView* modalView() const { return modal; }
    virtual void beginEdit(int32 tag);
    virtual void endEdit(int32 tag);
    virtual void setFocusView(CView* view);
    virtual CView* focusView() const { return focus; }
    void onViewAdded(CView* view) override;
    void onViewRemoved(CView* view) override;
    virtual void onActivate(bool state);
    // Marks every direct child touching `rect` dirty.
    virtual void setDirtyInRect(const CRect& rect);
    virtual IViewTreeWatcher* viewObserver() const { return observer; }
    virtual void setViewObserver(IViewTreeWatcher* watcher) { observer = watcher; }
    virtual void setFocusDrawingEnabled(bool state);
    virtual bool focusDrawingEnabled() const;
    virtual void setFocusColor(const CColor& color);
    // Red unless set.
    virtual CColor focusColor() const;
    virtual void setFocusWidth(CCoord width);
    // 2 unless set.
    virtual CCoord focusWidth() const;

    // --- platform callbacks --------------------------------------------------------
    bool platformDrawRect(CDrawContext* context, const CRect& rect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons) override;
    bool platformOnDrop(CDragContainer* drag, const CPoint& where) override;
    void platformOnDragEnter(CDragContainer* drag, const CPoint& where) override;
    void platformOnDragLeave(CDragContainer* drag, const CPoint& where) override;
    void platformOnDragMove(CDragContainer* drag, const CPoint& where) override;
    bool platformOnKeyDown(AxoKeyCode& keyCode) override;
    bool platformOnKeyUp(AxoKeyCode& keyCode) override;
    void platformOnActivate(bool state) override;

    // --- overrides -----------------------------------------------------------------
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
    int32 doDrag(IDataPackage* source, const CPoint& offset = CPoint(), CBitmap* dragBitmap = nullptr) override;
    // 1 handled, -1 not.
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    int32 onKeyUp(AxoKeyCode& keyCode) override;
    bool attached(CView* parent) override;
    LatticeEditorInterface* editor() const override { return editorInterface; }
    bool removeView(CView* view, bool withRelease = true) override;
    bool removeAll(bool withRelease = true) override;
    CView* viewAt(const CPoint& where, bool deep = false) const override;
    CViewContainer* containerAt(const CPoint& where, bool deep = true) override;
    bool advanceNextFocusView(CView* current, bool reverse = false) override;
    CFrame* asFrame() override { return this; }

    // --- non-virtual -----------------------------------------------------------------
    // Made on first use, owned by the frame.
    Animation::Animator* animator();
    IPlatformFrame* platformFrame() const { return platform; }
    TooltipTracker* tooltipTracker() const { return tooltips; }
    bool isActive() const { return active; }
    // The views under the mouse, outermost first.
    const std::vector<CView*>& mouseViews() const { return mouseViewList; }
    // Hooks and watchers are not owned; each is registered once.
    void registerKeyboardHook(IFrameKeyHook* hook);
    void unregisterKeyboardHook(IFrameKeyHook* hook);
    void registerMouseWatcher(IFrameMouseWatcher* watcher);
    void unregisterMouseWatcher(IFrameMouseWatcher* watcher);

    // The tooltip wait the frame gives its tracker when it opens.
    static constexpr uint32 kTooltipDelayMs = 1000;
    static constexpr int32 kDefaultCursor = 0;
    static constexpr CCoord kDefaultFocusWidth = 2.0;

private:
    enum class ExitCalls
    {
        kWithout,
        kWith,
    };
    enum class KeyEvent
    {
        kDown,
        kUp,
    };

    // Hooks, then the focus view and its ancestors, then the modal view.
    int32 dispatchKey(AxoKeyCode& keyCode, KeyEvent event);
    void clearMouseViews(const CPoint& where, const CButtonState& buttons, ExitCalls calls);
    void updateMouseViews(const CPoint& where, const CButtonState& buttons);
    // Exit call (optional), tracker and watchers told, reference given up.
    void mouseViewLeft(CView* view, const CPoint& where, const CButtonState& buttons, ExitCalls calls);
    void removeFromMouseViews(CView* view);
    void sendFocusMessage(CView* view, IdStringPtr message);
    bool advanceAlongPath(CView* current, CView* stopAt, bool reverse, CView*& lastOnPath);
    void resetTooltips();
    void endPressInProgress();
    void releaseOwnedParts();
    void dropModalView();

    LatticeEditorInterface* editorInterface = nullptr;   // not owned
    IViewTreeWatcher* observer = nullptr;                // not owned
    TooltipTracker* tooltips = nullptr;                  // owned
    Animation::Animator* frameAnimator = nullptr;        // owned
    CView* modal = nullptr;                              // also a child
    CView* focus = nullptr;                              // not retained
    CView* parkedFocus = nullptr;                        // while inactive; not retained
    std::vector<CView*> mouseViewList;                   // outermost first; each retained
    bool active = true;
    std::vector<IFrameKeyHook*> keyHooks;                // not owned
    std::vector<IFrameMouseWatcher*> mouseWatchers;      // not owned
    IPlatformFrame* platform = nullptr;                  // owned; null while closed
};

} // namespace Lattice
