/*
 * Tests a pad control that picks one frame of a 16-frame coded strip from its puck position. While
 * the left button is held, it moves an X channel, or with shift a fine X channel, on each polling
 * pass by the pointer's distance from the pad's centre. PlacedJoyPad sets the puck without any
 * input, and PassListener copies the channels and the puck on every valueChanged. The JoyPad
 * fixture holds the button at a frame point for a count of polls and reads the drawn frame back
 * from the strip's codes.
 */
#include "extension-controls/CAnimatedJoyPad.h"
#include "lattice-compact/CBitmap.h"
#include "tests/extension-controls/HostedFrameFixture.h"

using namespace ExtensionTest;

namespace {

// Places the puck where a test wants it, without a drag.
class PlacedJoyPad : public CAnimatedJoyPad
{
public:
    using CAnimatedJoyPad::CAnimatedJoyPad;
    // Writes the puck fields directly; the new cell shows only when the test next draws the pad,
    // and no listener hears of it.
    void place(double x, double y)
    {
        puckX = x;
        puckY = y;
    }
};

// What the pad shows its listener on every pass.
class PassListener : public CControlListener
{
public:
    struct Pass
    {
        double x;
        double fineX;
        double puckX;
        double puckY;
    };
    void valueChanged(CControl* control) override
    {
        // The cast assumes this listener is attached only to CAnimatedJoyPad controls, as every
        // test here does.
        auto* pad = static_cast<CAnimatedJoyPad*>(control);
        passes.push_back({pad->getXChannel(), pad->getFineXChannel(), pad->getPuckX(), pad->getPuckY()});
    }
    std::vector<Pass> passes;
};

class JoyPad : public HostedFrameTest
{
protected:
    JoyPad() : frames(makeCodedBitmap(64, 64, 16, 1)) {}
    ~JoyPad() override { frames->release(); }

    // The frame drawn, as the k of the coded strip (frame + 1).
    static int shownFrame(CAnimatedJoyPad& pad, CCoord left, CCoord top)
    {
        // The image spans the pad's own rect from the given corner, and the sample three pixels in
        // lies inside the frame drawn; an uncoded pixel yields -1.
        const auto image = drawnAlone(pad, int(left) + 64, int(top) + 64);
        const SourcePoint source = sourceAt(image, int(left) + 3, int(top) + 3);
        return source.coded ? source.k - 1 : -1;
    }

    // Holds the left button (and modifiers) for some polls at a frame point.
    void holdAt(CPoint at, uint64_t polls, uint32_t modifiers = 0)
    {
        standin::InputTimeline timeline;
        // The pad's tracking loop keeps polling until the timeline releases the button after this
        // many polls.
        timeline.afterPolls(polls).release(standin::kButtonLeft);
        pressWith(at, std::move(timeline), kLButton, modifiers);
    }

    CBitmap* frames;
    PassListener passes;
};

TEST_F(JoyPad, ThePuckPicksACellOfTheFrameGrid)
{
    PlacedJoyPad pad(CRect(0, 0, 64, 64), nullptr, 1, frames, 16, nullptr, 0);
    EXPECT_EQ(pad.getGridSide(), 4);
    struct Case
    {
        double x;
        double y;
        int frame;
    };
    // Expected frames follow row times side plus column, with 1.0 held to the last cell: (0.5,
    // 0.5) gives 2*4+2 = 10, (0.99, 0) gives column 3 of row 0, and (0, 0.3) gives row 1, column
    // 0, so 4.
    for (const Case& c : {Case{0.5, 0.5, 10}, Case{0.99, 0.0, 3}, Case{1.0, 1.0, 15}, Case{0.0, 0.3, 4}}) {
        pad.place(c.x, c.y);
        EXPECT_EQ(shownFrame(pad, 0, 0), c.frame) << c.x << " " << c.y;
    }

    // Maps: 16 entries keep the side 4, 9 make it 3; entries outside the strip
    // are held to it.
    const int8_t reversed[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    PlacedJoyPad mapped(CRect(0, 0, 64, 64), nullptr, 1, frames, 16, reversed, 16);
    EXPECT_EQ(mapped.getGridSide(), 4);
    // With the puck left at the centre the cell is 10, and the reversed map's entry 10 is frame 5.
    EXPECT_EQ(shownFrame(mapped, 0, 0), 5);
    const int8_t nine[9] = {7, 7, 7, 7, 2, -5, 100, 7, 7};
    PlacedJoyPad small(CRect(0, 0, 64, 64), nullptr, 1, frames, 16, nine, 9);
    EXPECT_EQ(small.getGridSide(), 3);
    struct MapCase
    {
        double x;
        double y;
        int frame;
    };
    // On the side-3 grid, (0.5, 0.5) is cell 1*3+1 = 4, mapped to 2; (0.9, 0.5) is cell 5, whose
    // -5 is held to 0; (0.1, 0.9) is cell 6, whose 100 is held to 15.
    for (const MapCase& c : {MapCase{0.5, 0.5, 2}, MapCase{0.9, 0.5, 0}, MapCase{0.1, 0.9, 15}}) {
        small.place(c.x, c.y);
        EXPECT_EQ(shownFrame(small, 0, 0), c.frame) << c.x << " " << c.y;
    }
}

TEST_F(JoyPad, InsideTheDeadZoneNothingMoves)
{
    auto* pad = new CAnimatedJoyPad(CRect(0, 0, 64, 64), &passes, 1, frames, 16, nullptr, 0);
    frame->addView(pad);
    holdAt(CPoint(36, 32), 10);  // dx = 0.0625
    // Passes keep coming while the button is held even when nothing moves, so ten polls must give
    // at least five.
    ASSERT_GE(passes.passes.size(), 5u);
    for (const PassListener::Pass& p : passes.passes) {
        EXPECT_DOUBLE_EQ(p.x, 0.5);
        EXPECT_DOUBLE_EQ(p.puckX, 0.5);
    }
}

TEST_F(JoyPad, ADeflectionMovesTheChannelEachPassAndWrapsThePuck)
{
    // The second run puts the pad in a container at (50, 40), so the press point must be converted
    // to the pad's own coordinates to give the same results.
    for (bool moved : {false, true}) {
        passes.passes.clear();
        CViewContainer* parent = moved ? movedContainer() : nullptr;
        auto* pad = new CAnimatedJoyPad(CRect(0, 0, 64, 64), &passes, 1, frames, 16, nullptr, 0);
        if (parent)
            parent->addView(pad);
        else
            frame->addView(pad);
        const CPoint offset = moved ? CPoint(50, 40) : CPoint(0, 0);
        holdAt(CPoint(64 + offset.x, 32 + offset.y), 12);  // dx = 0.5, dy = 0
        ASSERT_GE(passes.passes.size(), 6u) << moved;
        // Per pass the channel gains dx * 0.005 / 64 * 10, here 0.5 * 0.005 / 64 * 10 =
        // 0.000390625.
        const double step = 0.5 * 0.005 / 64 * 10;
        // The puck starts under the mouse at 1, wraps past it to 0, then
        // climbs by 0.05.
        const double puck[] = {0.0, 0.05, 0.1, 0.15};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(passes.passes[i].x, 0.5 + step * double(i + 1), 1e-12) << moved << " " << i;
            EXPECT_NEAR(passes.passes[i].puckX, puck[i], 1e-12) << moved << " " << i;
            EXPECT_DOUBLE_EQ(passes.passes[i].puckY, 0.5);
            EXPECT_DOUBLE_EQ(passes.passes[i].fineX, 0.5);
        }
        // Released: the centre cell again, the channel kept.
        EXPECT_DOUBLE_EQ(pad->getPuckX(), 0.5);
        EXPECT_DOUBLE_EQ(pad->getXChannel(), passes.passes.back().x);
        EXPECT_EQ(shownFrame(*pad, 0, 0), 10);
        if (parent)
            frame->removeView(parent);
        else
            frame->removeView(pad);
    }
}

TEST_F(JoyPad, ShiftMovesOnlyTheFineChannelAtATenth)
{
    auto* pad = new CAnimatedJoyPad(CRect(0, 0, 64, 64), &passes, 1, frames, 16, nullptr, 0);
    frame->addView(pad);
    holdAt(CPoint(64, 32), 8, shiftKey);
    ASSERT_GE(passes.passes.size(), 3u);
    for (size_t i = 0; i < passes.passes.size(); ++i) {
        EXPECT_DOUBLE_EQ(passes.passes[i].x, 0.5);
        EXPECT_NEAR(passes.passes[i].fineX, 0.5 + 0.5 * 0.005 / 64 * double(i + 1), 1e-12);
    }
}

TEST_F(JoyPad, AChannelAtItsLimitHoldsThePuckThere)
{
    auto* pad = new CAnimatedJoyPad(CRect(0, 0, 64, 64), &passes, 1, frames, 16, nullptr, 0);
    frame->addView(pad);
    // A long push right: once the channel reaches 1 the puck stays at 1.
    standin::InputTimeline timeline;
    // The first pass sees dx = (40 - 32) / 64 = 0.125. The pointer then jumps to x 672, so dx =
    // (672 - 32) / 64 = 10, and 400 polls push the channel to its limit.
    timeline.afterPolls(1).action(pointerTo(CPoint(672, 32))).afterPolls(400).release(standin::kButtonLeft);
    pressWith(CPoint(40, 32), std::move(timeline));  // then dx = 10
    ASSERT_FALSE(passes.passes.empty());
    EXPECT_DOUBLE_EQ(passes.passes.back().x, 1.0);
    EXPECT_DOUBLE_EQ(passes.passes.back().puckX, 1.0);
}

} // namespace
