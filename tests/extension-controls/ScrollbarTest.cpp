/*
 * Tests the bevel-box helper and the vertical scrollbar. The geometry cases trace how the size,
 * maximum and page decide the arrows, the track, the thumb length and position, and how values are
 * clamped to maximum minus page. Drawing checks read pixels at the thumb, the track and an arrow.
 * Tracking goes through the polling fixture, scripting presses on the arrows, the track and the
 * thumb, then checking the stepped values, report times, the editor's begin/end bracket and its
 * pumping during waits.
 */
#include "extension-controls/BevelBox.h"
#include "extension-controls/CVerticalScrollbar.h"
#include "tests/extension-controls/PollingFixture.h"

#include <array>

using namespace ExtensionTest;

namespace {

using Pixel = std::array<int, 4>;
// The grey levels the bevel and scrollbar drawing use for face, light edge, dark edge and shade.
const Pixel kFace{192, 192, 192, 255};
const Pixel kLight{224, 224, 224, 255};
const Pixel kBlack{0, 0, 0, 255};
const Pixel kShade{128, 128, 128, 255};

TEST(BevelBox, RaisedPressedAndFaceColours)
{
    const CRect r(10, 10, 30, 24);
    struct Case
    {
        bool pressed;
        bool ownFace;
        Pixel outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight, middle;
    };
    const Pixel red{200, 30, 30, 255};
    // Pressing swaps the outer light and black edges, while the inner edges stay the same. A given
    // face colour replaces both the inner top-left and the middle.
    const Case cases[] = {
        {false, false, kLight, kBlack, kFace, kShade, kFace},
        {true, false, kBlack, kLight, kFace, kShade, kFace},
        {false, true, kLight, kBlack, red, kShade, red},
    };
    for (const Case& c : cases) {
        COffscreenContext surface(nullptr, 40, 40, kWhiteCColor);
        const CColor face(200, 30, 30, 255);
        drawBevelBox(&surface, r, c.pressed, c.ownFace ? &face : nullptr);
        const auto image = snapshot(surface);
        // The context puts a horizontal line at y on the pixel row above y.
        EXPECT_EQ(pixelOf(image, 10, 15), c.outerTopLeft) << c.pressed;    // left edge
        EXPECT_EQ(pixelOf(image, 20, 9), c.outerTopLeft) << c.pressed;    // top edge
        EXPECT_EQ(pixelOf(image, 30, 15), c.outerBottomRight) << c.pressed;  // right edge
        // The bottom edge at y 24 lands on row 23, by the rule stated above.
        EXPECT_EQ(pixelOf(image, 20, 23), c.outerBottomRight) << c.pressed;  // bottom edge
        EXPECT_EQ(pixelOf(image, 11, 15), c.innerTopLeft) << c.pressed;
        EXPECT_EQ(pixelOf(image, 29, 15), c.innerBottomRight) << c.pressed;
        EXPECT_EQ(pixelOf(image, 20, 22), c.innerBottomRight) << c.pressed;
        EXPECT_EQ(pixelOf(image, 20, 17), c.middle) << c.pressed;
    }
}

TEST(Scrollbar, GeometryOfTwelveByHundredTwelve)
{
    const CCoord L = 10, T = 20;
    CVerticalScrollbar bar(CRect(L, T, L + 12, T + 112), nullptr, 1, nullptr, CPoint());
    // Each arrow is a 12-pixel square at one end, leaving 112 − 24 = 88 pixels of track.
    EXPECT_EQ(bar.upArrowRect(), CRect(L, T, L + 12, T + 12));
    EXPECT_EQ(bar.downArrowRect(), CRect(L, T + 100, L + 12, T + 112));
    EXPECT_EQ(bar.trackLength(), 88);

    struct Case
    {
        float maximum;
        int64_t page;
        float value;
        int64_t thumbLength;
        float pixelsPerUnit;
        float centre;
        float held;  // the value after clamping
        CCoord thumbTop, thumbBottom;
    };
    // For maximum 20 and page 5 the thumb is 88 × 5 / 20 = 22. At 0 it starts at T + 13, and at 15
    // it starts at 13 + 15 × 4.4 = 79. A page that covers the whole range gives a thumb the length
    // of the track.
    const Case cases[] = {
        {20, 5, 0, 22, 4.4f, 11, 0, T + 13, T + 35},
        {20, 5, 17, 22, 4.4f, 11, 15, T + 79, T + 99},  // clamped to 15; the thumb stops above the down arrow
        {20, 5, -3, 22, 4.4f, 11, 0, T + 13, T + 35},
        {20, 20, 0, 88, 1.0f, 44, 0, T + 13, T + 99},  // the page covers the range
        {400, 1, 0, 5, 88.0f / 399.0f, 0, 0, T + 11, T + 15},  // thumb held at 5 pixels after the offset
    };
    for (const Case& c : cases) {
        bar.setMax(c.maximum);
        bar.setPageSize(c.page);
        bar.setValue(c.value);
        EXPECT_EQ(bar.thumbLength(), c.thumbLength) << c.maximum << "/" << c.page;
        EXPECT_FLOAT_EQ(bar.pixelsPerUnit(), c.pixelsPerUnit) << c.maximum << "/" << c.page;
        EXPECT_FLOAT_EQ(bar.centreOffset(), c.centre) << c.maximum << "/" << c.page;
        EXPECT_EQ(bar.getValue(), c.held) << c.value;
        EXPECT_EQ(bar.thumbRect().top, c.thumbTop) << c.maximum << "/" << c.page << " at " << c.value;
        EXPECT_EQ(bar.thumbRect().bottom, c.thumbBottom) << c.maximum << "/" << c.page << " at " << c.value;
    }
}

TEST(Scrollbar, DrawsThumbOnlyWhenThereIsSomethingToScroll)
{
    CVerticalScrollbar bar(CRect(0, 0, 12, 112), nullptr, 1, nullptr, CPoint());
    bar.setMax(20);
    bar.setPageSize(5);
    // 13 + 5 × 4.4 = 35 and 35 + 22 = 57.
    bar.setValue(5);  // thumb from 35 to 57, clear of the up arrow
    struct Case
    {
        int64_t page;
        Pixel atThumb;
    };
    const Pixel track{220, 220, 220, 255};
    // With a page of 20 there is nothing to scroll, so no thumb is drawn and the pixel shows the
    // track colour.
    for (const Case& c : {Case{5, kFace}, Case{20, track}}) {
        bar.setPageSize(c.page);
        if (c.page == 5)
            bar.setValue(5);
        COffscreenContext surface(nullptr, 20, 120, kWhiteCColor);
        bar.draw(&surface);
        const auto image = snapshot(surface);
        EXPECT_EQ(pixelOf(image, 6, 40), c.atThumb) << c.page;
        EXPECT_EQ(pixelOf(image, 6, 70), track) << "the track beside the thumb is the scrollbar's own colour";
        EXPECT_EQ(pixelOf(image, 6, 6), kBlack) << "the up arrow's mark";
        EXPECT_EQ(pixelOf(image, 2, 3), kFace) << "the arrow's face";
        EXPECT_FALSE(bar.isDirty());
    }
}

class ScrollbarTracking : public PollingTest
{
protected:
    ScrollbarTracking()
    {
        // The bar sits at (10, 20) in the box, so T is 20 here, and the thumb runs from 55 to 77
        // in box coordinates.
        bar = add(new CVerticalScrollbar(CRect(10, 20, 22, 132), &listener, 7, nullptr, CPoint()));
        bar->setMax(20);
        bar->setPageSize(5);
        bar->setValue(5);  // thumb from T + 35 to T + 57
        bar->setDirty(false);
    }
    CVerticalScrollbar* bar;
};

TEST_F(ScrollbarTracking, HeldArrowStepsAtThePressAt360MillisecondsThenEveryPass)
{
    standin::InputTimeline timeline;
    timeline.atMilliseconds(600).release(standin::kButtonLeft);
    // y 130 lies in the down arrow, 120..132. The release comes after 600 ms.
    press(15, 130, standin::kButtonLeft, timeline, kLButton);  // the down arrow
    ASSERT_GE(listener.times.size(), 4u);
    // The first step comes at the press itself (5 to 6), and the second after the 360 ms wait.
    EXPECT_NEAR(listener.times[0], 0.0, 5.0);
    EXPECT_NEAR(listener.times[1], 360.0, 17.0);
    // From then on one step per pass: a few polls apart, not another wait.
    EXPECT_LT(listener.times[2] - listener.times[1], 10.0);
    EXPECT_EQ(listener.values[0], 6.0f);
    EXPECT_EQ(listener.values[1], 7.0f);
    // After the release neither arrow is drawn pressed, and the edit was bracketed once for tag 7.
    EXPECT_EQ(bar->getValue(), 15.0f) << "held within maximum minus page";
    EXPECT_FALSE(bar->upPressed());
    EXPECT_FALSE(bar->downPressed());
    EXPECT_EQ(editor.begins, std::vector<int64_t>{7});
    EXPECT_EQ(editor.ends, std::vector<int64_t>{7});
    EXPECT_GT(editor.pumps, 10) << "the waits pump the editor";
}

TEST_F(ScrollbarTracking, ReleasedBeforeTheRepeatStepsOnce)
{
    standin::InputTimeline timeline;
    // The release at 300 ms falls before the 360 ms repeat.
    timeline.atMilliseconds(300).release(standin::kButtonLeft);
    press(15, 22, standin::kButtonLeft, timeline, kLButton);  // the up arrow
    EXPECT_EQ(bar->getValue(), 4.0f);
    // The step, and the closing report.
    EXPECT_EQ(listener.values, (std::vector<float>{4.0f, 4.0f}));
}

TEST_F(ScrollbarTracking, TrackClicksStepAPageLessOneRow)
{
    struct Case
    {
        float from;
        CCoord y;
        float to;
    };
    // Each step is a page less one row, 5 − 1 = 4. From 5, a click below the thumb gives 9, and
    // from 9, a click above it gives 5. 13 + 4 is clamped to 15, and 2 − 4 to 0.
    for (const Case& c : {Case{5, 100, 9}, Case{9, 35, 5}, Case{13, 117, 15}, Case{2, 33, 0}}) {
        bar->setValue(c.from);
        bar->setDirty(false);
        standin::InputTimeline timeline;
        timeline.afterPolls(1).release();
        press(15, c.y, standin::kButtonLeft, timeline, kLButton);
        EXPECT_EQ(bar->getValue(), c.to) << c.from << " at y " << c.y;
    }
}

TEST_F(ScrollbarTracking, NinePixelThumbDragMovesTwoRows)
{
    // 10 pixels into the thumb, whose top is at 20 + 35.
    const CCoord grip = 20 + 35 + 10;
    standin::InputTimeline timeline;
    timeline.afterPolls(3);
    pointerTo(timeline, 15, grip + 9);
    timeline.afterPolls(5).release();
    press(15, grip, standin::kButtonLeft, timeline, kLButton);
    // 9 pixels at 4.4 per unit is 2.05, so two rows: 5 to 7, with a single report.
    EXPECT_EQ(bar->getValue(), 7.0f);
    EXPECT_EQ(listener.values, std::vector<float>{7.0f});
}

TEST_F(ScrollbarTracking, RightOrCommandPressDoesNothing)
{
    struct Case
    {
        uint32_t held;
        CButtonState sent;
    };
    for (const Case& c : {Case{standin::kButtonRight, kRButton}, Case{standin::kButtonLeft, kLButton | kControl}}) {
        standin::InputTimeline timeline;
        timeline.afterPolls(20).release();
        press(15, 130, c.held, timeline, c.sent);
        // Clears the timeline and held buttons before the next case.
        standin::clearInputTimeline();
        standin::setButtons(0);
        EXPECT_EQ(bar->getValue(), 5.0f) << c.sent;
    }
    EXPECT_TRUE(listener.values.empty());
}

TEST_F(ScrollbarTracking, CurrentButtonsAreReadWhenAskedTo)
{
    standin::setButtons(standin::kButtonLeft);
    CDrawContext* context = frame->createDrawContext();
    CPoint where(15, 100);
    // kReadCurrentButtons makes the bar read the held left button itself. The press at y 100 is
    // below the thumb, so it steps 5 to 9.
    bar->trackMouse(context, where, kReadCurrentButtons);
    if (context)
        context->release();
    standin::setButtons(0);
    EXPECT_EQ(bar->getValue(), 9.0f);
}

} // namespace
