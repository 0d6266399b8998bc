// A frame with a host view for the extension controls: the recording Cocoa
// double answers its pointer and opens fake fields, the recording editor
// hears edits, and the timeline drives polling loops under a virtual clock.
#pragma once

#include "lattice-compact/CControl.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CViewContainer.h"
#include "tests/compact-support/CallLog.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"
#include "tests/compact-support/RecordingCocoa.h"
#include "tests/compact-support/RecordingEditor.h"
#include "tests/lattice-compact-controls/ControlFixture.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ExtensionTest {

using namespace Lattice;
using namespace CompactTest;
namespace standin = axo::standin;

class LoggingListener : public CControlListener
{
public:
    explicit LoggingListener(CallLog* log) : log(log) {}
    void valueChanged(CControl* control) override
    {
        ++changes;
        log->add("valueChanged " + std::to_string(control->getTag()));
    }
    void beginEdit(CControl*) override { log->add("listener.beginEdit"); }
    void endEdit(CControl*) override { log->add("listener.endEdit"); }

    CallLog* log;
    int changes = 0;
};

class HostedFrameTest : public ::testing::Test
{
protected:
    HostedFrameTest() : listener(&log), editor(&log)
    {
        cocoa().reset();
        createStandardFonts();
        frame = new CFrame(CRect(0, 0, 400, 300), &hostView, &editor);
    }
    ~HostedFrameTest() override
    {
        frame->release();
        cocoa().reset();
        standin::resetInput();
        destroyStandardFonts();
    }

    // A container at (50, 40) on the frame, where frame and parent
    // coordinates part.
    CViewContainer* movedContainer()
    {
        auto* container = new CViewContainer(CRect(50, 40, 350, 290), frame);
        frame->addView(container);
        return container;
    }

    // Presses the left button (with Carbon modifiers) at a frame point, runs
    // the timeline through the frame's onMouseDown and answers its result.
    CMouseEventResult pressWith(CPoint at, standin::InputTimeline timeline, CButtonState buttons = kLButton,
                                uint32_t carbonModifiers = 0)
    {
        standin::VirtualClockScope clock;
        cocoa().mouseLocation = at;
        standin::setButtons(standin::kButtonLeft);
        standin::setModifiers(carbonModifiers);
        standin::loadInputTimeline(std::move(timeline));
        const CMouseEventResult result = frame->onMouseDown(at, buttons);
        EXPECT_TRUE(standin::takeWatchdogRecords().empty());
        standin::setModifiers(0);
        return result;
    }

    // A timeline step that moves the double's pointer to a frame point.
    static std::function<void()> pointerTo(CPoint at)
    {
        return [at] { cocoa().mouseLocation = at; };
    }

    int hostView = 0;
    CallLog log;
    LoggingListener listener;
    RecordingEditor editor;
    CFrame* frame;
};

using CompactControlTest::drawnAlone;

inline std::array<int, 4> rgba(int r, int g, int b, int a = 255) { return {r, g, b, a}; }

} // namespace ExtensionTest
