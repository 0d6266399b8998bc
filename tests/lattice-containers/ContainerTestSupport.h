// A frame fixture for the container tests: a 400 x 300 frame on the
// recording platform frame with the fake platform, under the virtual clock;
// a listener that logs control values; rectangles printed for messages.
#pragma once

#include "lattice/controls/CControl.h"
#include "lattice/core/CFrame.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingPlatformFrame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace Lattice {
inline std::ostream& operator<<(std::ostream& out, const CRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& out, const CPoint& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}
} // namespace Lattice

namespace LatticeTest {

using namespace Lattice;

// Every value a control reports, in order.
class ValueLog : public CControlListener
{
public:
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

// Counts its destruction; optionally takes the focus.
class CountedView : public CView
{
public:
    CountedView(const CRect& size, int* destroyed = nullptr) : CView(size), destroyed(destroyed) {}
    ~CountedView() override
    {
        if (destroyed)
            ++*destroyed;
    }

private:
    int* destroyed;
};

class ContainerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 400, 300), parentView(), nullptr);
        platform = RecordingPlatformFrame::last();
        ASSERT_NE(platform, nullptr);
        // Far from every view, so no fade sees the mouse over its scrollbar.
        platform->mousePosition = CPoint(-1000, -1000);
    }
    void TearDown() override
    {
        if (frame)
            frame->close();
        frame = nullptr;
    }

    static void* parentView()
    {
        static int nativeParent = 1;
        return &nativeParent;
    }

    ManualClock clock;
    FakePlatformScope fakePlatform;
    RecordingPlatformFrameScope frameSeam;
    CFrame* frame = nullptr;
    RecordingPlatformFrame* platform = nullptr;
};

} // namespace LatticeTest
