// Views and helpers for the frame tests: a view that logs every event it
// gets into a shared journal and answers as told, and a frame fixture on the
// recording platform frame under the virtual clock.
#pragma once

#include "lattice/core/CFrame.h"
#include "lattice/core/CViewContainer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/RecordingPlatformFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

using Journal = std::vector<std::string>;

// Truncates each coordinate to int before joining, so CPoint(225, 25) becomes "225,25" and a
// fractional 20.7 would read "20"; every journal entry that carries a point uses this form.
inline std::string pointText(const CPoint& p)
{
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

// Logs "<name> <event> x,y" and answers with the configured results.
class LoggingView : public CView
{
public:
    // The journal and destroyed pointers are not owned and may be null: a null journal turns
    // logging off, and a null destroyed skips the destruction count.
    LoggingView(const std::string& name, const CRect& size, Journal* journal, int* destroyed = nullptr)
    : CView(size), name(name), journal(journal), destroyed(destroyed) {}
    ~LoggingView() override
    {
        // Ownership checks count destructions through this shared integer, so they need no pointer
        // to a view that may already be gone.
        if (destroyed)
            ++*destroyed;
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        // The press is logged before the onDown hook runs, so the entry is there even when the
        // hook removes this view from its parent.
        log("down", where);
        if (onDown)
            onDown(this);
        return downResult;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        log("moved", where);
        // Keeps the buttons of the latest move so a check can tell a move that belongs to a press,
        // which keeps kLButton, from a hover move, which carries only modifiers.
        lastMoveButtons = buttons;
        return movedResult;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override
    {
        log("up", where);
        return upResult;
    }
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState&) override
    {
        log("entered", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState&) override
    {
        log("exited", where);
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const float& distance, const CButtonState&) override
    {
        // The distance is cast to int, so 3.f logs "wheel 3" and a turned-round -3.f logs "wheel
        // -3", giving entries such as "leftView wheel 1 20,20".
        log("wheel " + std::to_string(int(distance)), where);
        return wheelResult;
    }
    void onDragEnter(CDragContainer*, const CPoint& where) override { log("dragEnter", where); }
    void onDragLeave(CDragContainer*, const CPoint& where) override { log("dragLeave", where); }
    void onDragMove(CDragContainer*, const CPoint& where) override { log("dragMove", where); }
    bool onDrop(CDragContainer*, const CPoint& where) override
    {
        log("drop", where);
        return dropResult;
    }
    int32 onKeyDown(AxoKeyCode&) override
    {
        log("keyDown");
        // The onKey hook is shared by key-down and key-up, and both return the same keyResult.
        if (onKey)
            onKey(this);
        return keyResult;
    }
    int32 onKeyUp(AxoKeyCode&) override
    {
        log("keyUp");
        if (onKey)
            onKey(this);
        return keyResult;
    }
    void takeFocus() override { log("takeFocus"); }
    void looseFocus() override { log("looseFocus"); }
    void drawRect(CDrawContext* context, const CRect& update) override
    {
        // Logs, then defers to CView::drawRect, so the view's own drawing, such as a background
        // bitmap, still reaches the draw context.
        log("draw");
        CView::drawRect(context, update);
    }

    // Both log overloads write nothing when journal is null, which lets views made without a
    // journal serve as plain children.
    void log(const std::string& event, const CPoint& where)
    {
        if (journal)
            journal->push_back(name + " " + event + " " + pointText(where));
    }
    void log(const std::string& event)
    {
        if (journal)
            journal->push_back(name + " " + event);
    }

    std::string name;
    Journal* journal;
    int* destroyed;
    // Every answer starts as the accepting value, so a view takes each event unless a case sets
    // the field to something else first.
    CMouseEventResult downResult = kMouseEventHandled;
    CMouseEventResult movedResult = kMouseEventHandled;
    CMouseEventResult upResult = kMouseEventHandled;
    bool wheelResult = true;
    bool dropResult = true;
    int32 keyResult = -1;
    // Starts at -1 rather than 0, so a view that never got a move cannot be mistaken for one that
    // got a move with no buttons.
    CButtonState lastMoveButtons = -1;
    // Called with this view from inside onMouseDown when set; it lets a case act in the middle of
    // press dispatch.
    std::function<void(LoggingView*)> onDown;
    std::function<void(LoggingView*)> onKey;
};

// A container that logs its own mouse-entered and -exited calls.
class LoggingContainer : public CViewContainer
{
public:
    // Unlike LoggingView, the journal must not be null here, because both handlers push to it
    // without a check.
    LoggingContainer(const std::string& name, const CRect& size, Journal* journal)
    : CViewContainer(size), name(name), journal(journal) {}

    // Only entered and exited are overridden; every other event keeps CViewContainer's own
    // dispatch to the children.
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState&) override
    {
        journal->push_back(name + " entered " + pointText(where));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState&) override
    {
        journal->push_back(name + " exited " + pointText(where));
        return kMouseEventHandled;
    }

    std::string name;
    Journal* journal;
};

// A frame of 400 x 300 opened on the recording platform frame, virtual time running.
class FrameFixture : public ::testing::Test
{
protected:
    static constexpr int kParentViewTag = 1;

    // clock and platformScope are members, so they already exist when SetUp runs;
    // RecordingPlatformFrame::last() returns the platform frame made for this CFrame, and the
    // assert stops the case if none was made.
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 400, 300), parentView(), nullptr);
        platform = RecordingPlatformFrame::last();
        ASSERT_NE(platform, nullptr);
    }
    void TearDown() override
    {
        // A case that has already closed the frame sets frame to null itself, so this does not
        // close it twice.
        if (frame)
            frame->close();
        frame = nullptr;
    }

    static void* parentView()
    {
        // The static int gives a stable, non-null address to pass as the native parent; only its
        // address is used.
        static int nativeParent = kParentViewTag;
        return &nativeParent;
    }

    LoggingView* addLogging(CViewContainer* parent, const std::string& name, const CRect& rect)
    {
        // The fixture keeps no reference of its own: the returned pointer stays valid only while
        // the parent holds the view, and the view logs into the fixture's journal.
        LoggingView* const view = new LoggingView(name, rect, &journal);
        parent->addView(view);
        return view;
    }

    CMouseEventResult mouseDown(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint where(x, y);
        // The mouse helpers enter through the platform callback, the same way the platform would,
        // so the frame's own handling runs first; x and y are in frame coordinates.
        return platform->callback->platformOnMouseDown(where, buttons);
    }
    // Buttons default to 0, which makes this a hover move; pass kLButton to model a drag during a
    // press.
    CMouseEventResult mouseMoved(CCoord x, CCoord y, CButtonState buttons = 0)
    {
        CPoint where(x, y);
        return platform->callback->platformOnMouseMoved(where, buttons);
    }
    CMouseEventResult mouseUp(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint where(x, y);
        return platform->callback->platformOnMouseUp(where, buttons);
    }
    CMouseEventResult mouseExited(CCoord x, CCoord y)
    {
        CPoint where(x, y);
        return platform->callback->platformOnMouseExited(where, 0);
    }
    // One drawing pass over the whole frame, which leaves every view clean.
    void drawAll()
    {
        RecordingDrawContext context(frame->viewSize());
        platform->callback->platformDrawRect(&context, frame->viewSize());
    }
    bool keyDown(uint8_t virtualKey, uint8_t modifiers = 0)
    {
        // Only the virtual key and the modifiers are set; every other field is zero.
        AxoKeyCode key = {0, virtualKey, modifiers, {0, 0}};
        return platform->callback->platformOnKeyDown(key);
    }
    bool keyUp(uint8_t virtualKey, uint8_t modifiers = 0)
    {
        AxoKeyCode key = {0, virtualKey, modifiers, {0, 0}};
        return platform->callback->platformOnKeyUp(key);
    }

    // TearDown runs before the members are destroyed, so the frame is closed while the clock and
    // the platform scope still exist.
    ManualClock clock;
    RecordingPlatformFrameScope platformScope;
    CFrame* frame = nullptr;
    RecordingPlatformFrame* platform = nullptr;
    // One journal is shared by every view made through addLogging and by any LoggingContainer
    // given its address, so it shows the order across views.
    Journal journal;
};

} // namespace LatticeTest
