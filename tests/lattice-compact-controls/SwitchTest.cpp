/*
 * Tests the multi-position switches, the rocker switch and the movie bitmap over coded film
 * strips. The fixture owns four strips through Held pointers, which call release instead of delete
 * when the fixture ends. The tests map mouse positions to values and values to sub-images. They
 * follow gestures on the event and polling paths, trace the rocker's spring back to its middle,
 * and check that the movie bitmap only displays.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CSwitch.h"
#include "tests/lattice-compact-controls/ControlFixture.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace CompactControlTest;
namespace standin = axo::standin;

namespace {

struct Released
{
    // Lets unique_ptr end a reference-counted object by dropping a reference rather than deleting
    // it.
    void operator()(CBaseObject* object) const { object->release(); }
};
template <typename T>
using Held = std::unique_ptr<T, Released>;

class CompactSwitch : public ControlTest
{
protected:
    // Two coded images of 20 rows; five of 50; four of 50 rows, 200 wide; three of 10.
    Held<CBitmap> two{makeCodedBitmap(20, 20, 2, 1)};
    Held<CBitmap> five{makeCodedBitmap(20, 50, 5, 1)};
    Held<CBitmap> wide{makeCodedBitmap(200, 50, 4, 1)};
    Held<CBitmap> three{makeCodedBitmap(20, 10, 3, 1)};
};

TEST_F(CompactSwitch, TheMousePositionPicksThePosition)
{
    // All at (0, 0) in the frame.
    auto* vertical2 = new CVerticalSwitch(CRect(0, 0, 20, 20), &listener, 1, two.get());
    auto* vertical5 = new CVerticalSwitch(CRect(0, 0, 20, 50), &listener, 1, 5, 50, 5, five.get());
    auto* horizontal4 = new CHorizontalSwitch(CRect(0, 0, 50, 30), &listener, 1, wide.get());
    EXPECT_EQ(vertical2->getNumPositions(), 2);
    EXPECT_EQ(horizontal4->getNumPositions(), 4);
    EXPECT_EQ(horizontal4->getHeightOfOneImage(), 50);  // the view's width
    struct Case
    {
        const char* what;
        CMultiPositionSwitch* control;
        CPoint down;
        CPoint to;
        float expected;
    };
    const Case cases[] = {
        {"2: upper half", vertical2, {5, 5}, {5, 5}, 0.0f},
        {"2: lower half", vertical2, {5, 15}, {5, 15}, 1.0f},
        {"2: the bottom edge", vertical2, {5, 20}, {5, 20}, 1.0f},
        {"2: dragged above", vertical2, {5, 15}, {5, -30}, 0.0f},
        {"2: dragged below", vertical2, {5, 5}, {5, 90}, 1.0f},
        {"5: second", vertical5, {5, 15}, {5, 15}, 0.25f},
        {"5: last", vertical5, {5, 45}, {5, 45}, 1.0f},
        {"4 across: second", horizontal4, {60, 5}, {60, 5}, 1.0f / 3},
        {"4 across: last", horizontal4, {199, 5}, {199, 5}, 1.0f},
        {"4 across: dragged left", horizontal4, {199, 5}, {-5, 5}, 0.0f},
    };
    // By the expected values, the two-position switch splits at y 10, the five-position one has
    // bands every 10 rows, and the horizontal one every 50 pixels. So x 60 is the second of four,
    // 1/3, even though it lies past the view's 50-pixel width, and drags past either end clamp.
    for (const Case& c : cases) {
        // The extra reference keeps each control alive across removeView so later cases can reuse
        // it; the loop at the end drops it.
        c.control->retain();
        add(c.control);
        CPoint down = c.down, to = c.to;
        EXPECT_EQ(c.control->onMouseDown(down, kLButton), kMouseEventHandled) << c.what;
        c.control->onMouseMoved(to, kLButton);
        c.control->onMouseUp(to, kLButton);
        EXPECT_FLOAT_EQ(c.control->getValue(), c.expected) << c.what;
        frame->removeView(c.control);
    }
    for (CControl* control : {static_cast<CControl*>(vertical2), static_cast<CControl*>(vertical5),
                              static_cast<CControl*>(horizontal4)})
        control->release();
}

TEST_F(CompactSwitch, EachPositionShowsItsSubImage)
{
    CVerticalSwitch vertical(CRect(0, 0, 20, 50), nullptr, 0, 5, 50, 5, five.get());
    const struct
    {
        float value;
        int image;
    } cases[] = {{0.0f, 1}, {0.25f, 2}, {0.5f, 3}, {0.75f, 4}, {1.0f, 5}, {0.6f, 3}, {0.63f, 4},
                 {std::nanf(""), 1}, {std::numeric_limits<float>::infinity(), 5}, {-3.0f, 1}};
    for (const auto& c : cases) {
        vertical.setValue(c.value);
        // Value maps to a sub-image by rounding value times four: 0.6 gives 2.4, image 3, and 0.63
        // gives 2.52, image 4. NaN and -3 fall to the first image and infinity to the last.
        EXPECT_EQ(imageAt(drawnAlone(vertical, 20, 50), 10, 25), c.image) << c.value;
    }
    // The horizontal switch's images lie one view width apart, down the strip.
    CHorizontalSwitch horizontal(CRect(0, 0, 50, 30), nullptr, 0, wide.get());
    for (int position = 0; position < 4; ++position) {
        horizontal.setValue(position / 3.0f);
        const SourcePoint drawn = sourceAt(drawnAlone(horizontal, 50, 30), 10, 10);
        EXPECT_EQ(drawn.k, position + 1);
        // Source row 10 is offset by 50 per position, the view's width.
        EXPECT_EQ(drawn.y, position * 50 + 10);
    }
}

TEST_F(CompactSwitch, GesturesOnBothPathsAndTheOrderOfTheirTests)
{
    auto* vertical = add(new CVerticalSwitch(CRect(0, 0, 20, 20), &listener, 9, two.get()));
    click(CPoint(5, 15), kLButton);
    move(CPoint(5, 3), kLButton);
    release(CPoint(5, 3));
    // The down at y 15 picks 1 and the drag up to y 3 picks 0, both inside one gesture for tag 9.
    EXPECT_EQ(log.all(), gesture(9, {changed(1.0f), changed(0.0f)}));

    log.clear();
    editor.onPump = [vertical](int) { vertical->setDirty(false); };
    track(vertical, CPoint(5, 15));
    EXPECT_EQ(log.all(), gesture(9, {changed(1.0f)}));

    // A shift press without the left button: the horizontal switch offers it
    // to the listener before testing the button, the vertical one never.
    auto* horizontal = add(new CHorizontalSwitch(CRect(30, 0, 80, 30), &listener, 3, wide.get()));
    log.clear();
    trackLoaded(vertical, CPoint(5, 5), kShift);
    EXPECT_TRUE(log.all().empty());
    trackLoaded(horizontal, CPoint(35, 5), kShift);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"modifierClicked"}));

    // Without a background the horizontal switch has nothing to click.
    log.clear();
    auto* bare = add(new CHorizontalSwitch(CRect(100, 0, 150, 30), &listener, 4, 4, 30, 4, nullptr));
    CPoint inside(110, 5);
    // With no background the switch refuses the click on both paths, so nothing reaches the log.
    EXPECT_EQ(bare->onMouseDown(inside, kLButton), kMouseEventNotHandled);
    track(bare, inside, 3);
    EXPECT_TRUE(log.all().empty());
}

TEST_F(CompactSwitch, TheRockerSpringsBackToTheMiddle)
{
    auto* rocker = add(new CRockerSwitch(CRect(10, 0, 50, 10), &listener, 2, three.get(), CPoint(), kHorizontal));
    EXPECT_EQ(rocker->getHeightOfOneImage(), 10);
    click(CPoint(15, 5), kLButton);
    // x 15 lies in the left half of the view spanning 10 to 50, giving -1 and the first sub-image.
    EXPECT_EQ(rocker->getValue(), -1.0f);
    EXPECT_EQ(imageAt(drawnAlone(*rocker, 60, 10), 20, 5), 1);
    move(CPoint(15, 30), kLButton);  // outside: the value it started from
    EXPECT_EQ(rocker->getValue(), 0.0f);
    move(CPoint(50, 10), kLButton);  // the right half, corner included
    EXPECT_EQ(rocker->getValue(), 1.0f);
    EXPECT_EQ(imageAt(drawnAlone(*rocker, 60, 10), 20, 5), 3);
    release(CPoint(50, 10));
    // Release springs back to 0 and the middle image, but on the event path the listener is not
    // told.
    EXPECT_EQ(rocker->getValue(), 0.0f);
    EXPECT_EQ(imageAt(drawnAlone(*rocker, 60, 10), 20, 5), 2);
    EXPECT_EQ(listener.values, (std::vector<float>{-1.0f, 0.0f, 1.0f}));  // not the release

    listener.values.clear();
    EXPECT_TRUE(rocker->onWheel(CPoint(), 1.0f, 0));
    // A wheel step pushes to -1 and springs back to 0 in one call.
    EXPECT_EQ(listener.values, (std::vector<float>{-1.0f, 0.0f}));

    // Upper and lower halves; the polling path tells the release as well.
    auto* upright = add(new CRockerSwitch(CRect(100, 0, 110, 40), &listener, 2, 10, three.get(), CPoint(), kVertical));
    listener.values.clear();
    editor.onPump = [upright](int) { upright->setDirty(false); };
    // The upright rocker spans y 0 to 40 with its split at 20: y 21 is in the lower half and gives
    // 1, while y 20 still counts as the upper half and gives -1.
    track(upright, CPoint(105, 21));
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));
    listener.values.clear();
    track(upright, CPoint(105, 20));
    EXPECT_EQ(listener.values, (std::vector<float>{-1.0f, 0.0f}));
}

TEST_F(CompactSwitch, TheMovieBitmapShowsTheFrameOfItsValue)
{
    CMovieBitmap movie(CRect(0, 0, 20, 50), nullptr, 0, five.get());
    EXPECT_EQ(movie.getNumSubPixmaps(), 5);
    const struct
    {
        float value;
        int image;
        float stored;
    } cases[] = {{0.0f, 1, 0.0f},  {0.49f, 3, 0.49f}, {1.0f, 5, 1.0f},
                 {1.5f, 5, 1.0f},  {-1.0f, 1, -1.0f}, {std::numeric_limits<float>::infinity(), 5, 1.0f}};
    // Drawing rounds value times four to a frame: 0.49 gives 1.96, frame 3. Values above 1,
    // infinity included, are stored as 1, but -1 is stored as given and drawn as the first frame.
    for (const auto& c : cases) {
        movie.setValue(c.value);
        EXPECT_EQ(imageAt(drawnAlone(movie, 20, 50), 10, 25), c.image) << c.value;
        EXPECT_EQ(movie.getValue(), c.stored);
    }
    movie.setValue(std::nanf(""));
    EXPECT_EQ(imageAt(drawnAlone(movie, 20, 50), 10, 25), 1);
    CPoint where(5, 5);
    EXPECT_EQ(movie.onMouseDown(where, kLButton), kMouseEventNotImplemented);  // displays only
}

} // namespace
