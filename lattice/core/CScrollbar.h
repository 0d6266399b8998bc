// The scrollbar of the scroll view: a control whose value (0..1) is the
// scroll position and whose scroller length shows how much of the content
// is visible. Dragged by its scroller, paged while the mouse is held in the
// track beside it (a repeating timer), turned by the wheel on its own axis;
// in the overlay style it fades in on entering and out after leaving.
#pragma once

#include "lattice/controls/CControl.h"
#include "lattice/core/LatticeGlobals.h"

namespace Lattice {

class CLatticeTimer;
class CScrollbar;
namespace Animation {
class ITimingFunction;
}

// Draws a scrollbar in place of its own drawing; no class of the toolkit implements it.
class IScrollbarDrawDelegate
{
public:
    virtual ~IScrollbarDrawDelegate() = default;
    virtual void drawScrollbarBackground(CDrawContext* context, const CRect& size, int32 direction,
                                         CScrollbar* scrollbar) = 0;
    virtual void drawScrollbarScroller(CDrawContext* context, const CRect& scrollerRect, int32 direction,
                                       CScrollbar* scrollbar) = 0;
};

class CScrollbar : public CControl
{
public:
    enum ScrollbarDirection : int32
    {
        kHorizontal = 0,
        kVertical = 1,
    };

    // `scrollSize` is the content; only its extent along `direction` counts.
    CScrollbar(const CRect& size, CControlListener* listener, int32 tag, int32 direction, const CRect& scrollSize);
    // Listener, colours, overlay style and delegate copied; no press and no timer.
    CScrollbar(const CScrollbar& other);
    // Releases a page timer that still runs.
    ~CScrollbar() override;

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    LATTICE_CLASS_NAME(CScrollbar, CControl)
    CBaseObject* clone() const override { return new CScrollbar(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    // --- own --------------------------------------------------------------------
    virtual void setDrawer(IScrollbarDrawDelegate* delegate) { drawer = delegate; }
    virtual void setScrollSize(const CRect& rect);
    virtual void setStepValue(float value) { stepValue = value; }
    virtual void setFrameColor(const CColor& color) { frameColor = color; }
    virtual void setScrollerColor(const CColor& color) { scrollerColor = color; }
    virtual void setBackgroundColor(const CColor& color) { backgroundColor = color; }
    // Nearly invisible at once when on, fully visible when off.
    virtual void setOverlayStyle(bool state);
    // Overlay style: fully visible now, fading out after a second unless the mouse is over it.
    virtual void scheduleFadeOut();

    // --- non-virtual --------------------------------------------------------------
    int32 getDirection() const { return direction; }
    const CRect& getScrollSize() const { return scrollSize; }
    const CRect& getScrollerArea() const { return scrollerArea; }
    float getStepValue() const { return stepValue; }
    CCoord getScrollerLength() const { return scrollerLength; }
    const CColor& getFrameColor() const { return frameColor; }
    const CColor& getScrollerColor() const { return scrollerColor; }
    const CColor& getBackgroundColor() const { return backgroundColor; }
    bool getOverlayStyle() const { return overlayStyle; }
    IScrollbarDrawDelegate* getDrawer() const { return drawer; }
    bool isPaging() const { return pageTimer != nullptr; }
    // The scroller at the current value (parent coordinates).
    CRect getScrollerRect() const;

    // Names the fades in the frame's animator.
    static constexpr IdStringPtr kFadeAnimationName = "AlphaValueAnimation";
    static constexpr float kHiddenAlpha = 0.001f;
    static constexpr int32 kFirstRepeatMs = 250;
    static constexpr int32 kRepeatMs = 80;
    static constexpr CCoord kScrollerInset = 2;

protected:
    void drawBackground(CDrawContext* context);
    void drawScroller(CDrawContext* context, const CRect& rect);
    // One page towards the press point.
    void doStepping();
    // Stores a changed length and marks the scrollbar dirty.
    void updateScrollerLength();
    CCoord computeScrollerLength() const;
    // Sets the value, tells the listener and redraws, when it changed.
    void applyUserValue(float newValue);
    void startFade(float endAlpha, Animation::ITimingFunction* timing);
    // Half-open, as the wheel and the fade test the mouse area.
    bool insideMouseArea(const CPoint& where) const;

    int32 direction;
    CRect scrollSize;
    CRect scrollerArea;                        // the track: the size inset by 2
    float stepValue = 0.1f;
    CCoord scrollerLength = 0;                 // 0: the content fits, no scroller
    CColor frameColor = kBlackCColor;
    CColor scrollerColor = kBlueCColor;
    CColor backgroundColor = CColor(255, 255, 255, 200);
    bool overlayStyle = false;
    IScrollbarDrawDelegate* drawer = nullptr;  // not owned
    CLatticeTimer* pageTimer = nullptr;        // owned; only during a page press
    CPoint pressPoint;                         // the press, later the last mouse point of a page press
    CRect pressScrollerRect;                   // the scroller at the press
    bool draggingScroller = false;

private:
    CScrollbar& operator=(const CScrollbar&) = delete;
};

} // namespace Lattice
