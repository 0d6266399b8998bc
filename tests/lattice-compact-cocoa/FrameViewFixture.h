// A compact frame with its real Lattice_NSView in a host window of the
// headless display. The frame records what its view hands it before
// dispatching as usual, so a test reads the conversions at the frame.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CDragContainer.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaFrameView.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace CompactCocoaTest {

using namespace Lattice;
using axo::objc::sel;
using axo::objc::send;
namespace sa = axo::standin;

// One record per frame callback. `what` names the callback ("down", "up", "moved", "exited",
// "wheel", "keyDown", "keyUp" or a drag name), and only the fields that callback supplies are
// filled in. The rest keep their defaults, so an axis of -1 marks a call that was not a wheel
// call.
struct FrameCall
{
    std::string what;
    CPoint where{};
    CButtonState buttons = 0;
    KeyCodeRecord key{};
    int32_t axis = -1;
    float distance = 0;
};

// Each overridden hook appends a FrameCall before it answers. The answer comes from the public
// answer fields, so a test can set them first and decide how the view treats the frame's reply.
class RecordingFrame : public CFrame
{
public:
    using CFrame::CFrame;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        calls.push_back({"down", where, buttons});
        return downAnswer;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override
    {
        calls.push_back({"up", where, buttons});
        return upAnswer;
    }
    // Moves reply with upAnswer, so a test that changes upAnswer changes the reply to moves as
    // well.
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        calls.push_back({"moved", where, buttons});
        return upAnswer;
    }
    // Exits and wheel calls are always reported as handled, whatever the answer fields say.
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override
    {
        calls.push_back({"exited", where, buttons});
        return kMouseEventHandled;
    }
    bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons) override
    {
        FrameCall call{"wheel", where, buttons};
        call.axis = axis;
        call.distance = distance;
        calls.push_back(call);
        return true;
    }
    int64_t onKeyDown(KeyCodeRecord& key) override
    {
        FrameCall call{"keyDown"};
        call.key = key;
        calls.push_back(call);
        return keyAnswer;
    }
    int64_t onKeyUp(KeyCodeRecord& key) override
    {
        FrameCall call{"keyUp"};
        call.key = key;
        calls.push_back(call);
        return keyAnswer;
    }

    // Drags: every container seen is retained here, so a test can check that
    // the view gave up its own reference.
    void onDragEnter(CDragContainer* drag, const CPoint& where) override { recordDrag("dragEnter", drag, where); }
    void onDragMove(CDragContainer* drag, const CPoint& where) override { recordDrag("dragMove", drag, where); }
    void onDragLeave(CDragContainer* drag, const CPoint& where) override { recordDrag("dragLeave", drag, where); }
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        recordDrag("drop", drag, where);
        return dropAnswer;
    }
    // The cursor is sampled at every drag call, even one with a null container. The find keeps
    // each container in the list once, so it is retained once however many drag calls pass it, and
    // the destructor's single release per entry balances that.
    void recordDrag(const char* what, CDragContainer* drag, const CPoint& where)
    {
        calls.push_back({what, where});
        cursors.push_back(sa::currentCursorName());
        if (!drag)
            return;
        if (std::find(containers.begin(), containers.end(), drag) == containers.end()) {
            drag->retain();
            containers.push_back(drag);
        }
    }
    ~RecordingFrame() override
    {
        for (CDragContainer* drag : containers)
            drag->release();
    }

    // Returns copies of the matching calls in the order they arrived. An empty result means the
    // frame never got that callback.
    std::vector<FrameCall> callsOf(const std::string& what) const
    {
        std::vector<FrameCall> found;
        for (const FrameCall& call : calls)
            if (call.what == what)
                found.push_back(call);
        return found;
    }

    std::vector<FrameCall> calls;
    CMouseEventResult downAnswer = kMouseEventHandled;
    CMouseEventResult upAnswer = kMouseEventHandled;
    int64_t keyAnswer = 1;
    bool dropAnswer = true;
    std::vector<CDragContainer*> containers;
    std::vector<std::string> cursors;  // the cursor at each drag call
};

// SetUp registers the Cocoa classes before any frame can make its view. TearDown releases the
// frame before disposing of them, so the view is gone before its class is.
class FrameViewFixture : public ::testing::Test
{
protected:
    // A 400 x 300 window whose flipped content view puts frame coordinates
    // where the harness's window points are.
    static sa::HostWindowOptions flippedHost()
    {
        sa::HostWindowOptions options;
        options.flippedContent = true;
        return options;
    }

    void SetUp() override { createCocoaClasses(); }

    void TearDown() override
    {
        closeFrame();
        disposeCocoaClasses();
    }

    // The host comes from the standin with flipped content, and the window is read back from it.
    // The frame is built inside that host, and its native view is kept in `view` so tests can send
    // it messages directly. The default frame is 200 x 100 at the host's origin, so window points
    // equal frame points.
    template <class Frame = RecordingFrame>
    Frame* openFrame(const CRect& size = CRect(0, 0, 200, 100))
    {
        host = standin.hostView(flippedHost());
        window = send<id>(host, sel("window"));
        Frame* made = new Frame(size, host, nullptr);
        frame = made;
        view = static_cast<id>(made->getNativeView());
        return made;
    }

    // Releases the fixture's reference once and clears both fields. A second call, such as
    // TearDown after a test closed the frame itself, therefore does nothing.
    void closeFrame()
    {
        if (frame)
            frame->release();
        frame = nullptr;
        view = nil;
    }

    // The cast is unchecked, so call this only after openFrame made the default RecordingFrame.
    RecordingFrame* recording() const { return static_cast<RecordingFrame*>(frame); }

    AxoTest::StandinScope standin;
    id host = nil;
    id window = nil;
    id view = nil;
    CFrame* frame = nullptr;
};

} // namespace CompactCocoaTest
