/*
 * Tests a horizontal slider that draws only its handle bitmap, with no background, and limits its
 * mouse area to the drawn handle. A coded handle bitmap lets each test find which picture pixels
 * came from the handle and locate its left edge. The first test traces value and style to the
 * handle's position and mouse area. The second puts the slider in a frame over a view that logs
 * presses, to show which presses the slider takes before and after its first draw, and that a drag
 * moves the handle under the pointer.
 */
#include "extension-controls/CTransparentHorizontalSlider.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"
#include "tests/compact-support/RecordingListener.h"
#include "tests/compact-support/RecordingView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lattice;
using namespace CompactTest;

namespace {

// The handle size in pixels; the travel below ends 11 short of the 280 right edge.
constexpr int kHandleWidth = 11;
constexpr int kHandleHeight = 12;

// The left edge of the coded handle along row y, -1 where none landed.
int handleLeft(const LatticeTest::RGBAImage& image, int y)
{
    // Takes the first pixel that came from the handle's leftmost source column; k 3 matches the
    // handle made below.
    for (int x = 0; x < image.width; ++x) {
        const SourcePoint source = sourceAt(image, x, y);
        if (source.coded && source.k == 3 && source.x == 0)
            return x;
    }
    return -1;
}

TEST(TransparentSlider, DrawsOnlyItsHandleWhereTheValueAndBitEightSay)
{
    CBitmap* handle = makeCodedBitmap(kHandleWidth, kHandleHeight, 1, 3);
    // The bass editor's form: minimum the left edge, maximum the right edge
    // minus the handle: a travel of 169 pixels.
    const CRect size(100, 35, 280, 47);
    struct Case
    {
        int64_t style;
        float value;
        int left;  // -1: past the picture
    };
    // Traced on a travel of 100..269: 0.5 gives 100 + 0.5 × 169 = 184.5, drawn at 184. 1.5 goes
    // past the maximum to 353. Style 0, and kTop alone, run the travel backwards, with 0 at 269.
    // NaN lands at the minimum.
    const Case cases[] = {
        {kLeft, 0.0f, 100},  {kLeft, 1.0f, 269},  {kLeft, 0.5f, 184},  {kLeft, 1.5f, 353},
        {0, 0.0f, 269},      {0, 1.0f, 100},      {kTop, 0.0f, 269},  // bit 32 alone stays inverted
        {kLeft, std::nanf(""), 100},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh slider on the shared handle, with minimum 100 and maximum 269.
        CTransparentHorizontalSlider slider(size, nullptr, 1, 100, 280 - kHandleWidth, handle, CPoint(), c.style);
        slider.setValue(c.value);
        // The background is black, so any pixel the slider painted off the handle would show.
        COffscreenContext surface(nullptr, 400, 60, kBlackCColor);
        slider.draw(&surface);
        const auto image = snapshot(surface);
        EXPECT_EQ(handleLeft(image, 40), c.left) << c.style << " " << c.value;
        // After drawing, the mouse area is exactly the handle's rectangle at the drawn position.
        EXPECT_EQ(slider.mouseArea(),
                  CRect(c.left, 35, c.left + kHandleWidth, 35 + kHandleHeight)) << c.style << " " << c.value;
        const int clear = c.left >= 100 && c.left < 200 ? 250 : 120;  // in the rectangle, off the handle
        EXPECT_EQ(pixelOf(image, clear, 40), (std::array<int, 4>{0, 0, 0, 255})) << "no background";
        // Only finite values are expected to leave the slider clean after drawing.
        if (!std::isnan(c.value)) {
            EXPECT_FALSE(slider.isDirty());
        }
    }
    handle->release();

    // With no handle and a maximum of 270 the travel is 170, so 0.5 gives 185 and the mouse area
    // shrinks to one pixel there.
    CTransparentHorizontalSlider bare(size, nullptr, 1, 100, 270, nullptr, CPoint(), kLeft);
    bare.setValue(0.5f);
    COffscreenContext surface(nullptr, 400, 60);
    bare.draw(&surface);
    EXPECT_EQ(bare.mouseArea(), CRect(185, 35, 186, 36));
}

TEST(TransparentSlider, OnceDrawnOnlyTheHandleTakesThePress)
{
    CallLog log;
    RecordingListener listener;
    auto* frame = new CFrame(CRect(0, 0, 420, 260), nullptr, nullptr);
    auto* strip = new CViewContainer(CRect(0, 0, 420, 160), frame);
    frame->addView(strip);
    // The logging view fills the strip behind the slider and catches any press the slider does not
    // take.
    auto* behind = new RecordingView(CRect(0, 0, 420, 160), "behind", &log);
    strip->addView(behind);
    CBitmap* handle = makeCodedBitmap(kHandleWidth, kHandleHeight, 1, 3);
    auto* slider = new CTransparentHorizontalSlider(CRect(100, 35, 280, 47), &listener, 1, 100, 280 - kHandleWidth,
                                                    handle, CPoint(), kLeft);
    handle->release();
    // The slider is added with its full rectangle as its mouse area, then told its container.
    strip->addViewWithMouseArea(slider, slider->getViewSizeRef(), true);
    slider->setContainerView(strip);
    EXPECT_EQ(slider->containerView(), strip);
    slider->setValue(0.5f);

    // Before the first draw the whole rectangle hits.
    CPoint far(110, 40);
    // At x 110 the press lands well left of where the handle will be drawn (184), yet the slider
    // still takes it.
    frame->onMouseDown(far, kLButton);
    frame->onMouseUp(far, kLButton);
    EXPECT_TRUE(log.matching("behind.down").empty());

    COffscreenContext surface(frame, 420, 260);
    frame->drawRect(&surface, CRect(0, 0, 420, 260));
    const CRect area = slider->mouseArea();
    ASSERT_EQ(area.width(), kHandleWidth);
    struct Probe
    {
        CPoint where;
        bool slider;
    };
    // The probes sit one pixel left of the handle, on its right edge, on its bottom edge and one
    // pixel below; the right and bottom edges count as inside.
    const Probe probes[] = {{{area.left - 1, 40}, false},
                            {{area.right, 40}, true},
                            {{area.left + 3, area.bottom}, true},
                            {{area.left + 3, area.bottom + 1}, false}};
    for (const Probe& p : probes) {
        log.clear();
        const float before = slider->getValue();
        CPoint where = p.where;
        frame->onMouseDown(where, kLButton);
        frame->onMouseUp(where, kLButton);
        EXPECT_EQ(log.matching("behind.down").empty(), p.slider) << where.x << "," << where.y;
        // A probe that hit the slider may change the value; restoring it keeps the handle in place
        // for the next probe.
        slider->setValue(before);
    }

    // A drag on the handle moves the value along the travel so that the
    // next draw puts the handle under the mouse.
    frame->drawRect(&surface, CRect(0, 0, 420, 260));
    // The grip is taken at the handle's centre, then moved 40 pixels right.
    CPoint grip(slider->mouseArea().left + kHandleWidth / 2, 40);
    frame->onMouseDown(grip, kLButton);
    CPoint dragged(grip.x + 40, 40);
    frame->onMouseMoved(dragged, kLButton);
    frame->onMouseUp(dragged, kLButton);
    frame->drawRect(&surface, CRect(0, 0, 420, 260));
    // The centre of the redrawn handle must lie within a pixel of the release point, and the
    // listener must have heard the change.
    EXPECT_NEAR(double(slider->mouseArea().left + kHandleWidth / 2), double(dragged.x), 1.0);
    EXPECT_FALSE(listener.changes.empty());
    frame->release();
}

} // namespace
