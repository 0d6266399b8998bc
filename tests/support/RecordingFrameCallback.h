// A frame callback that records every call with its arguments, in order, and
// gives the answers the test sets: the other side of a platform frame under
// test (a real NSViewFrame in a window of the headless display).
#pragma once

#include "lattice/core/IPlatformFrame.h"

#include <functional>
#include <string>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

class RecordingFrameCallback : public IPlatformFrameCallback
{
public:
    enum class Kind { DrawRect, MouseDown, MouseMoved, MouseUp, MouseExited, MouseWheel,
                      Drop, DragEnter, DragLeave, DragMove, KeyDown, KeyUp, Activate };

    struct Call
    {
        explicit Call(Kind kind) : kind(kind) {}
        Kind kind;
        CRect rect;             // DrawRect
        CPoint where;           // mouse, wheel and drag calls
        CButtonState buttons = 0;
        CMouseWheelAxis axis = kMouseWheelAxisX;
        float distance = 0;
        CDragContainer* drag = nullptr;
        AxoKeyCode key{};
        bool state = false;     // Activate
    };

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

    // The calls of one kind, in order.
    std::vector<Call> callsOf(Kind kind) const;
    // Forgets what was recorded (the answers stay).
    void clear() { calls.clear(); }

    std::vector<Call> calls;

    // Answers.
    CMouseEventResult mouseResult = kMouseEventHandled;
    bool wheelResult = true;
    bool dropResult = true;
    bool keyResult = false;
    bool drawResult = true;
    // Paints each drawing call, when set.
    std::function<void(CDrawContext*, const CRect&)> onDraw;
    // Runs inside each call after it is recorded (for calls made mid-event).
    std::function<void(const Call&)> onCall;

private:
    void record(const Call& call);
};

} // namespace LatticeTest
