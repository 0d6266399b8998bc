// What the polling-control tests share: a frame with a host view and the
// recording editor, a container at (50, 40) to hold the control under test,
// the virtual clock, a listener that logs with the time of each change, and
// presses sent through the frame with a timeline loaded first.
#pragma once

#include "lattice-compact/CControl.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"
#include "tests/compact-support/RecordingCocoa.h"
#include "tests/compact-support/RecordingEditor.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ExtensionTest {

using namespace Lattice;
using namespace CompactTest;
namespace standin = axo::standin;

inline double clockMilliseconds() { return double(standin::clockNanoseconds()) / 1e6; }

class TimedListener : public CControlListener
{
public:
    explicit TimedListener(CallLog* log) : log(log) {}
    void valueChanged(CControl* control) override
    {
        values.push_back(control->getValue());
        times.push_back(clockMilliseconds() - origin);
        tags.push_back(control->getTag());
        log->add("valueChanged " + std::to_string(control->getTag()) + " " + std::to_string(control->getValue()));
    }
    void beginEdit(CControl*) override { log->add("listener.beginEdit"); }
    void endEdit(CControl*) override { log->add("listener.endEdit"); }

    CallLog* log;
    std::vector<float> values;
    std::vector<double> times;  // milliseconds since origin
    std::vector<int64_t> tags;
    double origin = 0;
};

class PollingTest : public ::testing::Test
{
protected:
    static constexpr CCoord kBoxX = 50;
    static constexpr CCoord kBoxY = 40;

    PollingTest() : listener(&log), editor(&log)
    {
        cocoa().reset();
        // Start on a tick boundary, so tick-counted waits are as near their
        // millisecond figures as the 60 Hz count allows.
        standin::setVirtualClockNanoseconds(1000000000ull);
        frame = new CFrame(CRect(0, 0, 400, 300), &hostView, &editor);
        box = new CViewContainer(CRect(kBoxX, kBoxY, 390, 290), frame);
        frame->addView(box);
    }
    ~PollingTest() override
    {
        frame->release();
        cocoa().reset();
        standin::resetInput();
    }

    template <typename View>
    View* add(View* view)
    {
        box->addView(view);
        view->setDirty(false);
        return view;
    }

    // A point in the box's coordinates as the frame (and the pointer) sees it.
    static CGPoint inFrame(CCoord x, CCoord y) { return CGPoint{double(x + kBoxX), double(y + kBoxY)}; }
    static standin::InputTimeline& pointerTo(standin::InputTimeline& timeline, CCoord x, CCoord y)
    {
        return timeline.action([x, y] { cocoa().mouseLocation = CPoint(x + kBoxX, y + kBoxY); });
    }

    // A press at a point of the box with the buttons held as the timeline says.
    void press(CCoord x, CCoord y, uint32_t buttons, standin::InputTimeline timeline, CButtonState sent,
               uint32_t carbonModifiers = 0)
    {
        cocoa().mouseLocation = CPoint(x + kBoxX, y + kBoxY);
        standin::setButtons(buttons);
        standin::setModifiers(carbonModifiers);
        standin::loadInputTimeline(std::move(timeline));
        listener.origin = clockMilliseconds();
        CPoint where(x + kBoxX, y + kBoxY);
        frame->onMouseDown(where, sent);
        frame->onMouseUp(where, sent);
        EXPECT_TRUE(standin::takeWatchdogRecords().empty());
    }

    standin::VirtualClockScope clock;
    CallLog log;
    TimedListener listener;
    RecordingEditor editor;
    int hostView = 0;
    CFrame* frame;
    CViewContainer* box;
};

} // namespace ExtensionTest
