/*
 * Exercises the switch family of controls: vertical and horizontal switches, the rocker switch,
 * the movie bitmap and the movie button. Each test hands a strip of stacked sub-images to a
 * control, attaches the control to the fixture's frame and releases its own reference to the
 * strip. It then drives the control through press, move and release, key codes, wheel events or
 * setValue. Results are read back as the value, as the source offset that drawnOffset reports for
 * the drawn sub-image, and as the journal of edit notifications.
 */
#include "ControlTestSupport.h"

#include "lattice/controls/CMovieBitmap.h"
#include "lattice/controls/CSwitch.h"
#include "lattice/core/CBitmap.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDrawContext.h"

#include <algorithm>
#include <limits>

using namespace Lattice;
using namespace LatticeTest;

namespace {

// Fixture over ControlFrameTest that only adds a builder for sub-image strips stacked top to
// bottom.
class SwitchTest : public ControlFrameTest
{
protected:
    // A strip of `count` sub-images of `width` x `height`; the caller releases it.
    static CBitmap* strip(CCoord width, CCoord height, int count) { return new CBitmap(width, height * count); }
};

} // namespace

TEST_F(SwitchTest, VerticalSwitchPositionsByMouse)
{
    // Three 20 x 30 images make a 20 x 90 strip for a view 30 high, so each of the three positions
    // owns 10 units of height.
    CBitmap* const pictures = strip(20, 30, 3);
    CVerticalSwitch* const sw = attach(new CVerticalSwitch(CRect(10, 100, 30, 130), nullptr, 5, pictures));
    pictures->release();
    EXPECT_EQ(sw->getNumSubPixmaps(), 3);
    EXPECT_EQ(press(sw, 15, 125), kMouseEventHandled);   // step size 10: position 2
    // The value is position / (count - 1): 2 / 2 = 1.
    EXPECT_EQ(sw->getValue(), 1.f);
    // (112 - 100) / 10 = 1.2 falls to position 1, which gives the value 1 / 2.
    move(sw, 15, 112);
    EXPECT_EQ(sw->getValue(), 0.5f);
    move(sw, 15, 85);   // 15 above the top: position -1, limited to the minimum
    EXPECT_EQ(sw->getValue(), 0.f);
    // An infinite coordinate is clamped to the last position as well.
    move(sw, 15, std::numeric_limits<double>::infinity());
    EXPECT_EQ(sw->getValue(), 1.f);
    // The whole drag from press to release forms a single edit gesture, with one begin and one
    // end.
    release(sw);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("end"), 1);
    EXPECT_EQ(move(sw, 15, 125, 0), kMouseEventHandled);   // a vertical switch takes moves without a button
}

TEST_F(SwitchTest, SubImageOfTheValue)
{
    CBitmap* const pictures = strip(20, 30, 3);
    CVerticalSwitch* const sw = attach(new CVerticalSwitch(CRect(0, 0, 20, 30), nullptr, 5, pictures));
    pictures->release();
    struct Case
    {
        float value;
        CCoord sourceY;
    };
    // The drawn sub-image is value x (count - 1) rounded to nearest, halves up. 0.24 gives 0.48 ->
    // 0, 0.3 gives 0.6 -> 1 (source y 30), 0.74 gives 1.48 -> 1, and 0.75 gives 1.5 -> 2 (source y
    // 60).
    for (const Case& c : {Case{0.f, 0}, Case{0.24f, 0}, Case{0.3f, 30}, Case{0.74f, 30}, Case{0.75f, 60}, Case{1.f, 60}}) {
        sw->setValue(c.value);
        EXPECT_EQ(drawnOffset(sw), CPoint(0, c.sourceY)) << c.value;
    }
}

TEST_F(SwitchTest, SwitchesWithoutPositionsTakeNoInput)
{
    // There are three degenerate switches: one has a single sub-image, bare has no bitmap at all,
    // and flat has a view of zero height.
    CBitmap* const single = strip(20, 30, 1);
    CVerticalSwitch* const one = attach(new CVerticalSwitch(CRect(0, 0, 20, 30), nullptr, 5, single));
    CHorizontalSwitch* const bare = attach(new CHorizontalSwitch(CRect(0, 40, 30, 70), nullptr, 5));
    CVerticalSwitch* const flat = attach(new CVerticalSwitch(CRect(0, 80, 20, 80), nullptr, 5, single));
    single->release();
    bare->setNumSubPixmaps(4);   // positions but no bitmap to measure them on
    one->setValue(0.7f);
    // The journal is cleared so that the checks below see only what the rejected inputs produce.
    journal.clear();
    // Each press lands inside its view, five units below the top, and is still not handled.
    for (CControl* sw : {static_cast<CControl*>(one), static_cast<CControl*>(bare), static_cast<CControl*>(flat)})
        EXPECT_EQ(press(sw, 5, sw->viewSize().top + 5), kMouseEventNotHandled);
    for (CControl* sw : {static_cast<CControl*>(one), static_cast<CControl*>(flat)}) {
        AxoKeyCode down = key(kVirtualKeyDown);
        EXPECT_EQ(sw->onKeyDown(down), -1);
    }
    // Rejected input must not open an edit gesture or change the value.
    EXPECT_TRUE(journal.empty());
    // The value 0.7 set earlier still draws the only sub-image, at offset 0.
    EXPECT_EQ(drawnOffset(one), CPoint(0, 0));
}

TEST_F(SwitchTest, ArrowKeysStepOnePosition)
{
    CBitmap* const pictures = strip(20, 30, 3);
    CVerticalSwitch* const sw = attach(new CVerticalSwitch(CRect(0, 0, 20, 30), nullptr, 5, pictures));
    pictures->release();
    AxoKeyCode up = key(kVirtualKeyUp);
    AxoKeyCode shiftUp = key(kVirtualKeyUp, 1);
    AxoKeyCode down = key(kVirtualKeyDown);
    EXPECT_EQ(sw->onKeyDown(up), -1);   // already at position 0
    // A shifted arrow is rejected as well.
    EXPECT_EQ(sw->onKeyDown(shiftUp), -1);
    EXPECT_TRUE(journal.empty());
    // Down steps from position 0 to 1 of three, giving the value 1 / 2. The single key press runs
    // a whole gesture of begin, change and end, as the journal below shows.
    EXPECT_EQ(sw->onKeyDown(down), 1);
    EXPECT_EQ(sw->getValue(), 0.5f);
    EXPECT_EQ(journal, (Journal{"begin", "msg kMessageBeginEdit", "editor begin 5", "changed 0.5",
                                "msg kMessageValueChanged", "editor end 5", "end", "msg kMessageEndEdit"}));
    // The second step reaches position 2. A third finds no further position and is refused, so the
    // value stays at 1.
    sw->onKeyDown(down);
    EXPECT_EQ(sw->onKeyDown(down), -1);
    EXPECT_EQ(sw->getValue(), 1.f);
}

TEST_F(SwitchTest, RockerMouse)
{
    // Three 40 x 20 images: value -1 draws the top one, 0 the middle one (source y 20) and 1 the
    // bottom one (source y 40).
    CBitmap* const pictures = strip(40, 20, 3);
    CRockerSwitch* const rocker = attach(new CRockerSwitch(CRect(100, 100, 140, 120), nullptr, 5, pictures));
    pictures->release();
    EXPECT_EQ(rocker->getValue(), 0.f);
    EXPECT_EQ(drawnOffset(rocker), CPoint(0, 20));
    // The view spans x 100 to 140 with its middle at 120. A press at 130, in the right half,
    // pushes the value to 1 and opens a gesture that stays open until release.
    press(rocker, 130, 110);
    EXPECT_EQ(rocker->getValue(), 1.f);
    EXPECT_EQ(drawnOffset(rocker), CPoint(0, 40));
    EXPECT_EQ(journal, (Journal{"begin", "msg kMessageBeginEdit", "editor begin 5", "changed 1",
                                "msg kMessageValueChanged"}));
    move(rocker, 120, 110);   // the dividing line belongs to the first half
    EXPECT_EQ(rocker->getValue(), -1.f);
    EXPECT_EQ(drawnOffset(rocker), CPoint(0, 0));
    move(rocker, 200, 110);   // outside: the value at the press
    EXPECT_EQ(rocker->getValue(), 0.f);
    journal.clear();
    // Release returns the rocker to 0. The value is already 0, so no change is logged, only the
    // end of the gesture.
    release(rocker);
    EXPECT_EQ(rocker->getValue(), 0.f);
    EXPECT_EQ(journal, (Journal{"editor end 5", "end", "msg kMessageEndEdit"}));
}

TEST_F(SwitchTest, RockerKeysRepeatInsideOneGesture)
{
    // A vertical rocker without a bitmap, so only the up and down keys act on it.
    CRockerSwitch* const rocker =
        attach(new CRockerSwitch(CRect(0, 0, 20, 40), nullptr, 5, nullptr, CPoint(), CRockerSwitch::kVertical));
    AxoKeyCode down = key(kVirtualKeyDown);
    AxoKeyCode left = key(kVirtualKeyLeft);
    AxoKeyCode shiftDown = key(kVirtualKeyDown, 1);
    // A horizontal arrow and a shifted down arrow are refused without starting a gesture.
    EXPECT_EQ(rocker->onKeyDown(left), -1);
    EXPECT_EQ(rocker->onKeyDown(shiftDown), -1);
    // The first press of down opens the gesture and sets 1. The repeated press joins that gesture
    // instead of opening another.
    EXPECT_EQ(rocker->onKeyDown(down), 1);
    EXPECT_EQ(rocker->onKeyDown(down), 1);   // key repeat
    EXPECT_EQ(rocker->getValue(), 1.f);
    // Key up drops the rocker back to 0 and closes the gesture.
    EXPECT_EQ(rocker->onKeyUp(down), 1);
    EXPECT_EQ(rocker->getValue(), 0.f);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("end"), 1);
    EXPECT_EQ(journal.back(), "msg kMessageEndEdit");
}

TEST_F(SwitchTest, RockerWheelReleasesAfterTheLastEvent)
{
    ManualClock clock;
    CRockerSwitch* const rocker = attach(new CRockerSwitch(CRect(0, 0, 40, 20), nullptr, 5));
    // A positive wheel distance pushes toward -1 and opens a gesture that a timer closes later.
    EXPECT_TRUE(rocker->onWheel(CPoint(), 1.f, 0));
    EXPECT_EQ(rocker->getValue(), -1.f);
    EXPECT_EQ(journal, (Journal{"begin", "msg kMessageBeginEdit", "editor begin 5", "changed -1",
                                "msg kMessageValueChanged"}));
    // Each event within the timer's window keeps the gesture open and restarts the window.
    clock.advance(100);
    rocker->onWheel(CPoint(), 1.f, 0);
    clock.advance(100);
    rocker->onWheel(CPoint(), -1.f, 0);   // the other way round: still the same gesture
    EXPECT_EQ(rocker->getValue(), 1.f);
    // This is 199 ms after the last event: the timer still waits and nothing has ended.
    clock.advance(199);
    EXPECT_TRUE(rocker->hasWheelTimer());
    EXPECT_EQ(count("end"), 0);
    // At 200 ms the timer fires, resets the value to 0 and closes the one gesture.
    clock.advance(1);
    EXPECT_FALSE(rocker->hasWheelTimer());
    EXPECT_EQ(rocker->getValue(), 0.f);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("end"), 1);
    // The last five entries are the change from the reset, followed by the gesture's end.
    const Journal tail(journal.end() - 5, journal.end());
    EXPECT_EQ(tail, (Journal{"changed 0", "msg kMessageValueChanged", "editor end 5", "end", "msg kMessageEndEdit"}));

    // With mouse input disabled the wheel is not handled.
    rocker->setMouseEnabled(false);
    EXPECT_FALSE(rocker->onWheel(CPoint(), 1.f, 0));
}

TEST_F(SwitchTest, MovieBitmapFrames)
{
    // Ten 20 x 20 frames, read from the strip with an offset of (0, 5).
    CBitmap* const frames = strip(20, 20, 10);
    CMovieBitmap* const movie = attach(new CMovieBitmap(CRect(0, 0, 20, 20), nullptr, 5, frames, CPoint(0, 5)));
    frames->release();
    EXPECT_EQ(movie->getNumSubPixmaps(), 10);
    struct Case
    {
        float value;
        CCoord sourceY;
    };
    // Source y is 5 + 20 x round(value x 9), halves up. 0.5 gives 4.5 -> 5 (y 105), 1 gives 9 (y
    // 185), 0.05 gives 0.45 -> 0 (y 5), and 0.06 gives 0.54 -> 1 (y 25).
    for (const Case& c : {Case{0.5f, 105}, Case{0.f, 5}, Case{1.f, 185}, Case{0.05f, 5}, Case{0.06f, 25}}) {
        movie->setValue(c.value);
        EXPECT_EQ(drawnOffset(movie), CPoint(0, c.sourceY)) << c.value;
    }
    // With no sub-images counted, drawing falls back to the bare offset.
    movie->setNumSubPixmaps(0);
    EXPECT_EQ(drawnOffset(movie), CPoint(0, 5));
    EXPECT_TRUE(movie->sizeToFit());
    EXPECT_EQ(movie->viewSize(), CRect(0, 0, 20, 20));
}

TEST_F(SwitchTest, MovieButtonFlipsInsideAndRestoresOutside)
{
    // Two 20 x 20 images: image 0 lies at source y 0 and image 1 at source y 20.
    CBitmap* const pictures = strip(20, 20, 2);
    CMovieButton* const button = attach(new CMovieButton(CRect(0, 0, 20, 20), nullptr, 5, pictures));
    pictures->release();
    // A value of 0.4 draws image 0.
    button->setValue(0.4f);
    EXPECT_EQ(drawnOffset(button), CPoint(0, 0));
    journal.clear();
    // Pressing inside sets 1. Moving out restores the value from before the press, 0.4, and moving
    // back in sets 1 again. Each change is logged within the one gesture.
    press(button, 5, 5);
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_EQ(drawnOffset(button), CPoint(0, 20));
    move(button, 50, 5);
    EXPECT_EQ(button->getValue(), 0.4f);
    move(button, 5, 5);
    // Release inside keeps 1 and closes the gesture.
    release(button);
    EXPECT_EQ(journal, (Journal{"begin", "msg kMessageBeginEdit", "editor begin 5", "changed 1",
                                "msg kMessageValueChanged", "changed 0.4", "msg kMessageValueChanged", "changed 1",
                                "msg kMessageValueChanged", "editor end 5", "end", "msg kMessageEndEdit"}));
    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    AxoKeyCode shiftReturn = key(kVirtualKeyReturn, 1);
    // Shift-Return is refused, while plain Return toggles the value from 1 to 0.
    EXPECT_EQ(button->onKeyDown(shiftReturn), -1);
    EXPECT_EQ(button->onKeyDown(returnKey), 1);
    EXPECT_EQ(button->getValue(), 0.f);
    // A right-button press is not handled.
    EXPECT_EQ(press(button, 5, 5, kRButton), kMouseEventNotHandled);
}
