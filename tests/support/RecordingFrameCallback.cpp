/*
 * Stands in for the frame's owner. Each platform call becomes a Call that holds its arguments and
 * goes to record, which appends it to calls and then runs onCall, so a test sees the calls in
 * arrival order and can react mid-event. Return values come from the answer fields (mouseResult,
 * wheelResult, dropResult, keyResult, drawResult), not from any handling. A drawing pass also
 * hands the live context to onDraw before it answers.
 */
#include "tests/support/RecordingFrameCallback.h"

namespace LatticeTest {

void RecordingFrameCallback::record(const Call& call)
{
    // The call is appended before onCall runs, so a callback that reads calls already finds this
    // call at the end, and any call made from inside onCall is recorded after it.
    calls.push_back(call);
    if (onCall)
        onCall(call);
}

// Returns a filtered copy that keeps the recorded order, or an empty vector when no call matches.
std::vector<RecordingFrameCallback::Call> RecordingFrameCallback::callsOf(Kind kind) const
{
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

bool RecordingFrameCallback::platformDrawRect(CDrawContext* context, const CRect& rect)
{
    Call call(Kind::DrawRect);
    call.rect = rect;
    record(call);
    // onDraw runs after recording so it can paint into the context the frame supplied; the answer
    // is drawResult whatever onDraw did.
    if (onDraw)
        onDraw(context, rect);
    return drawResult;
}

namespace {
// Shared by the mouse, wheel and drag calls; the drag variants pass 0 for buttons because their
// interface carries none.
RecordingFrameCallback::Call mouseCall(RecordingFrameCallback::Kind kind, const CPoint& where, CButtonState buttons)
{
    RecordingFrameCallback::Call call(kind);
    call.where = where;
    call.buttons = buttons;
    return call;
}
} // namespace

CMouseEventResult RecordingFrameCallback::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    record(mouseCall(Kind::MouseDown, where, buttons));
    return mouseResult;
}

CMouseEventResult RecordingFrameCallback::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    record(mouseCall(Kind::MouseMoved, where, buttons));
    return mouseResult;
}

CMouseEventResult RecordingFrameCallback::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    record(mouseCall(Kind::MouseUp, where, buttons));
    return mouseResult;
}

CMouseEventResult RecordingFrameCallback::platformOnMouseExited(CPoint& where, const CButtonState& buttons)
{
    record(mouseCall(Kind::MouseExited, where, buttons));
    return mouseResult;
}

bool RecordingFrameCallback::platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis,
                                                  const float& distance, const CButtonState& buttons)
{
    Call call = mouseCall(Kind::MouseWheel, where, buttons);
    call.axis = axis;
    call.distance = distance;
    record(call);
    return wheelResult;
}

bool RecordingFrameCallback::platformOnDrop(CDragContainer* drag, const CPoint& where)
{
    Call call = mouseCall(Kind::Drop, where, 0);
    call.drag = drag;
    record(call);
    return dropResult;
}

void RecordingFrameCallback::platformOnDragEnter(CDragContainer* drag, const CPoint& where)
{
    Call call = mouseCall(Kind::DragEnter, where, 0);
    call.drag = drag;
    record(call);
}

void RecordingFrameCallback::platformOnDragLeave(CDragContainer* drag, const CPoint& where)
{
    Call call = mouseCall(Kind::DragLeave, where, 0);
    call.drag = drag;
    record(call);
}

void RecordingFrameCallback::platformOnDragMove(CDragContainer* drag, const CPoint& where)
{
    Call call = mouseCall(Kind::DragMove, where, 0);
    call.drag = drag;
    record(call);
}

bool RecordingFrameCallback::platformOnKeyDown(AxoKeyCode& keyCode)
{
    Call call(Kind::KeyDown);
    call.key = keyCode;
    record(call);
    return keyResult;
}

bool RecordingFrameCallback::platformOnKeyUp(AxoKeyCode& keyCode)
{
    Call call(Kind::KeyUp);
    call.key = keyCode;
    record(call);
    return keyResult;
}

void RecordingFrameCallback::platformOnActivate(bool state)
{
    Call call(Kind::Activate);
    call.state = state;
    record(call);
}

} // namespace LatticeTest
