/*
 * Tests the compact slider's value mapping, drawing and gestures on both input paths: the event
 * path of click, move and release calls, and the polling path that tracks the mouse in a loop. The
 * fixture builds sliders over coded bitmaps so the tests can read back which image landed on each
 * pixel. The cases trace free clicks that centre the handle, grabs that keep the offset into the
 * handle, and a shift key that divides motion by ten. They also trace the direction bits, wheel
 * and key steps, reset clicks, clones and resizes, and a range that leaves no travel.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CSlider.h"
#include "lattice-compact/CViewContainer.h"
#include "tests/lattice-compact-controls/ControlFixture.h"

#include <cmath>
#include <limits>

using namespace CompactControlTest;
namespace standin = axo::standin;

namespace {

// A horizontal slider at (20, 10): background 110 x 20 (image 1), handle
// 10 x 20 (image 2) on a range of 110 pixels, so the travel is 100.
class CompactSlider : public ControlTest
{
protected:
    CompactSlider()
        : background(makeCodedBitmap(110, 20, 1, 1)), handle(makeCodedBitmap(10, 20, 1, 2))
    {
    }
    ~CompactSlider() override
    {
        background->release();
        handle->release();
    }
    // Each call creates and adds a fresh slider; a test that makes several removes the previous
    // one from the frame, as the table test does.
    CSlider* horizontal(int64_t style = kHorizontal | kLeft, bool freeClick = true)
    {
        auto* slider = new CSlider(CRect(20, 10, 130, 30), &listener, 5, CPoint(0, 0), 110, handle, background,
                                   CPoint(), style);
        slider->setFreeClick(freeClick);
        return add(slider);
    }

    CBitmap* background;
    CBitmap* handle;
};

TEST_F(CompactSlider, TravelFollowsTheClickTheGrabAndTheDirectionBits)
{
    struct Case
    {
        const char* what;
        int64_t style;
        bool freeClick;
        float start;
        CCoord down, to;  // x in the frame
        CButtonState buttons;
        float expected;
    };
    // The handle's left at value 0.3 is 20 + 30 = 50.
    const Case cases[] = {
        {"grab and drag 20", kHorizontal | kLeft, false, 0.3f, 55, 75, kLButton, 0.5f},
        {"grab with shift", kHorizontal | kLeft, false, 0.3f, 55, 75, kLButton | kShift, 0.32f},
        {"free click centres", kHorizontal | kLeft, true, 0.3f, 90, 90, kLButton, 0.66f},  // (90 - 20 - 4) / 100
        {"free click with shift: a tenth", kHorizontal | kLeft, true, 0.3f, 90, 90, kLButton | kShift, 0.336f},
        {"tracking inverted", kHorizontal | kRight, true, 0.3f, 90, 90, kLButton, 0.34f},
        {"beyond the end", kHorizontal | kLeft, true, 0.3f, 90, 300, kLButton, 1.0f},
        {"before the start", kHorizontal | kLeft, true, 0.3f, 90, 0, kLButton, 0.0f},
    };
    // Traced: grabbing at 55 and dragging to 75 moves the handle 20 of 100 pixels, 0.3 to 0.5, and
    // shift makes that 2, so 0.32. A free click at 90 centres at 0.66, with shift it moves a tenth
    // of the way from 0.3, giving 0.336, and kRight reads the same click as 1 - 0.66. Drags past
    // either end clamp to 1 and 0.
    for (const Case& c : cases) {
        CSlider* slider = horizontal(c.style, c.freeClick);
        slider->setValue(c.start);
        slider->setDirty(false);
        EXPECT_EQ(click(CPoint(c.down, 20), c.buttons), kMouseEventHandled) << c.what;
        move(CPoint(c.to, 20), c.buttons);
        release(CPoint(c.to, 20), c.buttons);
        EXPECT_NEAR(slider->getValue(), c.expected, 1e-5f) << c.what;
        // Removed so that the next case's slider is the only one under the click points.
        frame->removeView(slider);
    }
}

TEST_F(CompactSlider, ShiftInMidDragSlowsDownAndLettingGoJumpsBackUnderTheMouse)
{
    CSlider* slider = horizontal(kHorizontal | kLeft, false);
    slider->setValue(0.3f);
    slider->setDirty(false);
    // 55 is 5 pixels into the handle, whose left is at 50 for 0.3; with free click off the drag
    // keeps that offset.
    click(CPoint(55, 20), kLButton);
    move(CPoint(75, 20), kLButton);
    EXPECT_NEAR(slider->getValue(), 0.5f, 1e-5f);
    move(CPoint(85, 20), kLButton | kShift);  // 10 pixels at a tenth
    EXPECT_NEAR(slider->getValue(), 0.51f, 1e-5f);
    move(CPoint(95, 20), kLButton | kShift);
    EXPECT_NEAR(slider->getValue(), 0.52f, 1e-5f);
    move(CPoint(95, 20), kLButton);
    // Without shift the slowed offset is dropped and the handle returns under the mouse: 95 - 5 -
    // 20 = 70 pixels of 100, so 0.7.
    EXPECT_NEAR(slider->getValue(), 0.7f, 1e-5f);
    release(CPoint(95, 20));
}

TEST_F(CompactSlider, AMissedHandleOpensNoGestureOnEitherPath)
{
    CSlider* slider = horizontal(kHorizontal | kLeft, false);
    slider->setValue(0.3f);
    // At 0.3 the handle covers 50 to 60, so 100 misses it; with free click off, neither path may
    // begin an edit or move the value.
    CPoint beside(100, 20);
    EXPECT_EQ(slider->onMouseDown(beside, kLButton), kMouseEventNotHandled);
    track(slider, CPoint(100, 20));
    EXPECT_TRUE(log.all().empty());
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
}

TEST_F(CompactSlider, GesturesOfDragWheelKeyAndResetOnBothPaths)
{
    CSlider* slider = horizontal();
    // Event path.
    click(CPoint(90, 20), kLButton);
    move(CPoint(80, 20), kLButton);
    release(CPoint(80, 20));
    // The click at 90 centres to 0.66, and dragging 10 pixels left keeps the grab and gives 0.56,
    // both inside one bracket for tag 5.
    EXPECT_EQ(log.all(), gesture(5, {changed(0.66f), changed(0.56f)}));

    // Polling path: the loop reads no pointer, so the value stays where the
    // click put it; shift pressed in the loop keeps it there too.
    log.clear();
    editor.onPump = [slider](int) { slider->setDirty(false); };  // the idle's redraw
    standin::VirtualClockScope clock;
    standin::setButtons(standin::kButtonLeft);
    standin::InputTimeline timeline;
    timeline.afterPolls(5).modifiersDown(shiftKey).afterPolls(5).release(standin::kButtonLeft);
    standin::loadInputTimeline(timeline);
    // A free click at 50 gives (50 - 20 - 4) / 100 = 0.26, the one value the whole loop reports.
    trackLoaded(slider, CPoint(50, 20));
    EXPECT_EQ(log.all(), gesture(5, {changed(0.26f)}));
    // The timeline spans ten polls, and the idle pump must have run on at least four of them.
    EXPECT_GE(editor.pumps, 4);
    standin::setModifiers(0);

    // Wheel and keys: one gesture per step; a step that changes nothing on a
    // drawn slider sends nothing.
    log.clear();
    slider->setDirty(false);
    // From 0.26 the wheel step reaches 0.36 and the key step below returns to 0.26. At 1.0 the
    // second wheel step changes nothing, so in all there are two values and two begin-edits.
    EXPECT_TRUE(slider->onWheel(CPoint(), 1.0f, 0));
    KeyCodeRecord left;
    left.virtualKey = 11;
    slider->setDirty(false);
    EXPECT_EQ(slider->onKeyDown(left), 1);
    slider->setValue(1.0f);
    slider->setDirty(false);
    EXPECT_TRUE(slider->onWheel(CPoint(), 1.0f, 0));
    EXPECT_EQ(log.matching("valueChanged"), (std::vector<std::string>{changed(0.36f), changed(0.26f)}));
    EXPECT_EQ(log.matching("editor.beginEdit").size(), 2u);

    // A reset click: its own bracket inside the click's.
    log.clear();
    slider->setDefaultValue(0.5f);
    // A control-click resets to the default and asks for no move or up events; its reset bracket
    // nests inside the click's, hence two begin and two end edits.
    EXPECT_EQ(click(CPoint(90, 20), kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    EXPECT_EQ(log.matching("editor.beginEdit").size(), 2u);
    EXPECT_EQ(log.matching("editor.endEdit").size(), 2u);
    log.clear();
    slider->setDirty(false);
    // The value is already the default 0.5, so the reset after modifierClicked sends a bracket
    // with no value in it.
    track(slider, CPoint(20, 20), 3, cmdKey);  // offered to the listener first, then a reset
    std::vector<std::string> expected = {"modifierClicked"};
    for (const std::string& entry : gesture(5, {}))
        expected.push_back(entry);
    EXPECT_EQ(log.all(), expected);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
}

TEST_F(CompactSlider, APollingDragInAMovedContainerStaysWhereItWasClicked)
{
    auto* container = new CViewContainer(CRect(50, 40, 250, 140), frame);
    frame->addView(container);
    auto* slider = new CSlider(CRect(0, 0, 110, 20), &listener, 5, CPoint(0, 0), 110, handle, background);
    container->addView(slider);
    editor.onPump = [slider](int) { slider->setDirty(false); };
    // 0.66 is (70 - 0 - 4) / 100, measured from the slider's left edge at 0 inside the container
    // and not shifted by the container's offset of 50; over twenty polls the listener gets that
    // single value.
    track(slider, CPoint(70, 10), 20);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.66f);
    EXPECT_EQ(listener.values, (std::vector<float>{0.66f}));
}

TEST_F(CompactSlider, ThePollingPathTakesTheTravelFractionAsTheValue)
{
    CSlider* slider = horizontal();
    slider->setMax(10.0f);
    track(slider, CPoint(90, 20));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.66f);  // not mapped to the range, as the event path does
}

TEST_F(CompactSlider, TheHandleIsDrawnAtBothEndsOfTheTravel)
{
    struct Case
    {
        int64_t style;
        float value;
        int handleLeft;  // in the view
    };
    const Case cases[] = {
        {kHorizontal | kLeft, 0.0f, 0},
        {kHorizontal | kLeft, 1.0f, 100},
        {kHorizontal, 0.0f, 100},  // neither 8 nor 32: drawn as 1 - value
        {kHorizontal, 1.0f, 0},
        {kHorizontal | kLeft, 2.0f, -100},  // beyond the travel's end: cut away
        {kHorizontal | kLeft, std::nanf(""), 0},
    };
    // Each case draws a fresh slider alone and samples seven columns: columns on the handle expect
    // image 2, the rest image 1. A handleLeft of -100 keeps every sampled column off the handle.
    for (const Case& c : cases) {
        CSlider slider(CRect(0, 0, 110, 20), nullptr, 0, CPoint(0, 0), 110, handle, background, CPoint(), c.style);
        slider.setValue(c.value);
        const auto picture = drawnAlone(slider, 110, 20);
        for (int x : {0, 5, 9, 50, 100, 105, 109}) {
            const bool onHandle = x >= c.handleLeft && x < c.handleLeft + 10;
            EXPECT_EQ(imageAt(picture, x, 10), onHandle ? 2 : 1) << c.style << " " << c.value << " x " << x;
        }
        // Drawing must leave the slider clean for every finite value.
        EXPECT_EQ(slider.isDirty(), std::isnan(c.value));  // NaN never equals the drawn value
    }
}

TEST_F(CompactSlider, AVerticalSliderWithTheBottomAsMinimumRisesUpwards)
{
    // Positions 10 to 90 (absolute) in a view at (0, 10): travel 80.
    CVerticalSlider* slider =
        add(new CVerticalSlider(CRect(0, 10, 10, 110), &listener, 2, 10, 90, handle, nullptr, CPoint(), kBottom));
    // The class adds kVertical to the kBottom it is given.
    EXPECT_EQ(slider->getStyle(), kBottom | kVertical);
    click(CPoint(5, 90), kLButton);
    move(CPoint(5, 50), kLButton);
    release(CPoint(5, 50));
    ASSERT_EQ(listener.values.size(), 2u);
    // Dragging upward from 90 to 50 must raise the value, since the bottom is the minimum.
    EXPECT_LT(listener.values[0], listener.values[1]);
    slider->setValue(0.0f);
    const auto bottom = drawnAlone(*slider, 10, 120);
    EXPECT_EQ(imageAt(bottom, 5, 10 + 80 + 5), 2);  // value 0 at the travel's bottom
    // There is no background bitmap, so pixels off the handle read 0.
    EXPECT_EQ(imageAt(bottom, 5, 10 + 5), 0);
}

TEST_F(CompactSlider, TheOrientationsAreSlidersByTypeAndCopiesShareTheHandle)
{
    auto* slider = new CHorizontalSlider(CRect(0, 0, 110, 20), nullptr, 0, CPoint(0, 0), 110, handle, nullptr);
    // Instances answer to CSlider, not to their own orientation's class name.
    EXPECT_FALSE(slider->matchesClassName("CHorizontalSlider"));
    EXPECT_TRUE(slider->matchesClassName("CSlider"));
    EXPECT_TRUE(slider->matchesClassName("CControl"));
    EXPECT_FALSE(slider->matchesClassName("CKnob"));
    slider->setValue(0.25f);
    // The clone must take its own reference on the shared handle and give it back on release.
    const int64_t before = handle->getNbReference();
    CView* copy = slider->clone();
    EXPECT_EQ(handle->getNbReference(), before + 1);
    auto* copied = static_cast<CSlider*>(copy);
    EXPECT_EQ(copied->getTravel(), 100);
    EXPECT_EQ(copied->getStyle(), kLeft | kHorizontal);
    EXPECT_FLOAT_EQ(copied->getValue(), 0.25f);
    copy->release();
    EXPECT_EQ(handle->getNbReference(), before);

    // Resizing moves the travel with the view, not its ends.
    slider->setViewSize(CRect(10, 0, 140, 20));
    // The new width of 130 less the 10-pixel handle leaves 120 of travel.
    EXPECT_EQ(slider->getTravel(), 120);
    slider->release();
}

TEST_F(CompactSlider, ADegenerateTravelDrawsAndDragsWithoutFaults)
{
    // A handle as long as its range leaves no travel.
    CSlider* slider = add(new CSlider(CRect(0, 0, 10, 20), &listener, 1, CPoint(0, 0), 10, handle, nullptr));
    click(CPoint(5, 5), kLButton);
    release(CPoint(5, 5));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    for (float v : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        slider->setValue(v);
        drawnAlone(*slider, 20, 20);
    }
}

} // namespace
