// Shows a view's tooltip (its 'cvtt' text) through the platform frame once
// the mouse has rested over it for the delay, and hides it again shortly
// after the mouse leaves; moving on to another view with a tooltip while one
// shows switches over quickly.
#pragma once

#include "lattice/core/CBaseObject.h"

namespace Lattice {

class CFrame;
class CLatticeTimer;
class CView;

class TooltipTracker : public CBaseObject
{
public:
    enum State : int32
    {
        kHidden = 0,
        kVisible = 1,
        kHideAfterDelay = 2,
        kShowAfterDelay = 3,
        kShowing = 4,   // only while the timer shows the text
    };

    TooltipTracker(CFrame* frame, uint32 delayMs);
    ~TooltipTracker() override;

    void onMouseEntered(CView* view);
    void onMouseExited(CView* view);
    void onMouseMoved(const CPoint& where);
    // Back to hidden: timer stopped, tooltip hidden, the wait back at the delay.
    void reset();
    // The timer's tick.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    State state() const { return currentState; }
    CView* currentView() const { return view; }
    uint32 delay() const { return delayMs; }
    const CLatticeTimer* timer() const { return waitTimer; }

    static bool hasTooltip(const CView* view);

    static constexpr uint32 kSwitchDelayMs = 50;   // from one tooltip to the next
    static constexpr uint32 kHideDelayMs = 200;
    static constexpr double kMoveTolerance = 2;    // half the side of the still square

private:
    TooltipTracker(const TooltipTracker&) = delete;
    TooltipTracker& operator=(const TooltipTracker&) = delete;

    void startTimer(uint32 fireTimeMs);
    void hide();
    void show();

    CLatticeTimer* waitTimer = nullptr;   // owned; its listener is the tracker
    CFrame* frame;                        // not retained
    CView* view = nullptr;                // not retained; pending or shown
    uint32 delayMs;
    State currentState = kHidden;
    CPoint lastPoint;
};

} // namespace Lattice
