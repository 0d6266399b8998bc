// The control tests' fixture with a second frame that has a host view, so
// text fields and pop-ups open through the recording Cocoa double, whose
// calls go into the shared log.
#pragma once

#include "tests/compact-support/RecordingCocoa.h"
#include "tests/lattice-compact-controls/ControlFixture.h"

namespace CompactControlTest {

class NativeFrameTest : public ControlTest
{
protected:
    NativeFrameTest() : native(new CFrame(CRect(0, 0, 400, 300), &hostView, &editor))
    {
        cocoa().reset();
        cocoa().log = &log;
    }
    ~NativeFrameTest() override
    {
        native->release();
        cocoa().reset();
    }

    int hostView = 0;
    CFrame* native;
};

} // namespace CompactControlTest
