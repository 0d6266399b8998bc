// What the control tests share: one log that the listener and the editor
// write, a frame at (0, 0) with the recording editor, the polling path's
// timeline, and drawing a control into a picture of its own.
#pragma once

#include "lattice-compact/CControl.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"
#include "tests/compact-support/RecordingEditor.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CompactControlTest {

using namespace Lattice;
using namespace CompactTest;

class LoggingListener : public CControlListener
{
public:
    explicit LoggingListener(CallLog* log) : log(log) {}
    void valueChanged(CControl* control) override
    {
        values.push_back(control->getValue());
        log->add("valueChanged " + std::to_string(control->getValue()));
    }
    int64_t modifierClicked(CControl*, CButtonState) override
    {
        log->add("modifierClicked");
        return modifierAnswer;
    }
    void beginEdit(CControl*) override { log->add("listener.beginEdit"); }
    void endEdit(CControl*) override { log->add("listener.endEdit"); }

    CallLog* log;
    std::vector<float> values;
    int64_t modifierAnswer = 0;
};

class ControlTest : public ::testing::Test
{
protected:
    ControlTest() : listener(&log), editor(&log), frame(new CFrame(CRect(0, 0, 400, 300), nullptr, &editor)) {}
    ~ControlTest() override
    {
        frame->release();
        axo::standin::resetInput();
    }

    // Adds a control to the frame as if it had been drawn once.
    template <typename Control>
    Control* add(Control* control)
    {
        frame->addView(control);
        control->setDirty(false);
        return control;
    }

    // The polling path: the left button (and modifiers) held for some polls,
    // then released; runs trackMouse and answers the log.
    void track(CControl* control, CPoint where, uint64_t polls = 10, uint32_t carbonModifiers = 0)
    {
        axo::standin::VirtualClockScope clock;
        axo::standin::setButtons(axo::standin::kButtonLeft);
        axo::standin::setModifiers(carbonModifiers);
        axo::standin::InputTimeline timeline;
        timeline.afterPolls(polls).release(axo::standin::kButtonLeft);
        axo::standin::loadInputTimeline(timeline);
        trackLoaded(control, where);
    }
    void trackLoaded(CControl* control, CPoint where, CButtonState buttons = kReadCurrentButtons)
    {
        CDrawContext* context = frame->createDrawContext();
        control->trackMouse(context, where, buttons);
        if (context)
            context->release();
        EXPECT_TRUE(axo::standin::takeWatchdogRecords().empty());
    }

    // The event path: a press, moves and a release through the frame.
    CMouseEventResult click(CPoint where, CButtonState buttons) { return frame->onMouseDown(where, buttons); }
    void move(CPoint where, CButtonState buttons) { frame->onMouseMoved(where, buttons); }
    void release(CPoint where, CButtonState buttons = kLButton) { frame->onMouseUp(where, buttons); }

    CallLog log;
    LoggingListener listener;
    RecordingEditor editor;
    CFrame* frame;
};

// The control drawn alone into a picture as large as its right and bottom.
inline LatticeTest::RGBAImage drawnAlone(CView& view, int width, int height)
{
    COffscreenContext surface(nullptr, width, height);
    view.draw(&surface);
    return snapshot(surface);
}

// The sub-image (k) of a coded strip at a pixel of a picture, 0 where none landed.
inline int imageAt(const LatticeTest::RGBAImage& picture, int x, int y)
{
    const SourcePoint source = sourceAt(picture, x, y);
    return source.coded ? source.k : 0;
}

// The bracket of one edit gesture with its changes, as the log holds it.
inline std::vector<std::string> gesture(int64_t tag, const std::vector<std::string>& changes)
{
    std::vector<std::string> entries = {"listener.beginEdit", "editor.beginEdit " + std::to_string(tag)};
    entries.insert(entries.end(), changes.begin(), changes.end());
    entries.push_back("editor.endEdit " + std::to_string(tag));
    entries.push_back("listener.endEdit");
    return entries;
}

inline std::string changed(float value) { return "valueChanged " + std::to_string(value); }

} // namespace CompactControlTest
