#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "tests/compact-support/Canvas.h"
#include "tests/support/GoldenImage.h"

#include <AxoStandin/CGProbe.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace Lattice;
using namespace CompactTest;

namespace {

using Pixel = std::array<int, 4>;
// Channels are red, green, blue and alpha; kNone is what an untouched pixel of a transparent
// offscreen reads back as.
const Pixel kRed{255, 0, 0, 255};
const Pixel kWhite{255, 255, 255, 255};
const Pixel kNone{0, 0, 0, 0};

// Rows or columns of a snapshot that hold anything.
std::vector<int> litRows(const LatticeTest::RGBAImage& image, int x)
{
    // Scans column x from the top, so the rows come out in ascending order; only alpha is tested,
    // so a pixel of any colour counts as lit.
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y)
        if (image.at(x, y)[3] != 0)
            rows.push_back(y);
    return rows;
}

TEST(CompactDrawContext, ARectangleAtWidthOneLandsOnTheShiftedPath)
{
    COffscreenContext offscreen(nullptr, 40, 40, CColor(0, 0, 0, 0));
    offscreen.setFrameColor(CColor(255, 0, 0));
    offscreen.drawRect(CRect(10, 10, 20, 20), kDrawStroked);
    const LatticeTest::RGBAImage image = snapshot(offscreen);
    // (10, 11) - (19, 11) - (19, 20) - (10, 20), half a pixel right and up.
    EXPECT_EQ(pixelOf(image, 10, 10), kRed);
    EXPECT_EQ(pixelOf(image, 19, 10), kRed);
    EXPECT_EQ(pixelOf(image, 19, 19), kRed);
    EXPECT_EQ(pixelOf(image, 10, 19), kRed);
    // The interior and the column and row at 20 stay empty, because the right and bottom edges
    // land on 19, not 20.
    EXPECT_EQ(pixelOf(image, 15, 15), kNone);
    EXPECT_EQ(pixelOf(image, 20, 15), kNone);
    EXPECT_EQ(pixelOf(image, 15, 20), kNone);
    // Column 15 crosses only the top and bottom edges, so exactly two rows are lit.
    EXPECT_EQ(litRows(image, 15), (std::vector<int>{10, 19}));
}

TEST(CompactDrawContext, OddWidthsShiftHalfAPixelAndEvenWidthsDoNot)
{
    struct Case
    {
        int64_t width;
        std::vector<int> rows;  // of a horizontal line at y 20
    };
    // A line at y 20 of width w covers w rows around its centre. Width 1, shifted half a pixel, is
    // centred at 19.5 and covers 19 to 20, so row 19. Width 2 is not shifted and covers 19 to 21,
    // so rows 19 and 20. Width 3, shifted, covers 18 to 21, so rows 18 to 20.
    const Case cases[] = {{1, {19}}, {2, {19, 20}}, {3, {18, 19, 20}}};
    for (const Case& c : cases) {
        COffscreenContext offscreen(nullptr, 40, 40, CColor(0, 0, 0, 0));
        offscreen.setFrameColor(kWhiteCColor);
        offscreen.setLineWidth(c.width);
        offscreen.moveTo(CPoint(5, 20));
        offscreen.lineTo(CPoint(30, 20));
        // The pen ends at the requested point; the half-pixel shift only moves what is drawn.
        EXPECT_EQ(offscreen.getPenPosition(), CPoint(30, 20));
        EXPECT_EQ(litRows(snapshot(offscreen), 15), c.rows) << c.width;
    }
    // A point lies on the row of a line drawn through it.
    COffscreenContext offscreen(nullptr, 40, 40, CColor(0, 0, 0, 0));
    offscreen.setFrameColor(kWhiteCColor);
    offscreen.setLineWidth(3);
    // drawPoint takes its own colour and, as the checks show, lights one pixel despite the width
    // of 3, then leaves the width and frame colour as they were.
    offscreen.drawPoint(CPoint(7, 20), CColor(255, 0, 0));
    EXPECT_EQ(offscreen.getLineWidth(), 3);
    EXPECT_EQ(offscreen.getFrameColor(), kWhiteCColor);
    const LatticeTest::RGBAImage image = snapshot(offscreen);
    EXPECT_EQ(litRows(image, 7), (std::vector<int>{19}));
    // An empty column 8 confirms the point is one pixel wide, not three.
    EXPECT_EQ(pixelOf(image, 8, 19), kNone);
}

TEST(CompactDrawContext, TheDottedStyleDashesByTheLineWidth)
{
    COffscreenContext offscreen(nullptr, 40, 10, CColor(0, 0, 0, 0));
    offscreen.setFrameColor(kWhiteCColor);
    offscreen.setLineStyle(kLineOnOffDash);
    offscreen.moveTo(CPoint(0, 5));
    offscreen.lineTo(CPoint(20, 5));
    AxoCGStrokeRecord stroke;
    // The probe keeps the last stroke's parameters, so the dash pattern can be read directly
    // instead of being inferred from pixels.
    ASSERT_TRUE(AxoCGContextGetLastStroke(offscreen.getCGContext(), &stroke));
    EXPECT_EQ(stroke.dashCount, 2u);
    // At the default width of 1 the pattern is one on and one off.
    EXPECT_EQ(stroke.dashes[0], 1.0);
    EXPECT_EQ(stroke.dashes[1], 1.0);
    const LatticeTest::RGBAImage image = snapshot(offscreen);
    // Columns 0 and 1 of the lit row must differ, one lit and one empty, which is what a one-pixel
    // on/off dash gives.
    EXPECT_NE(pixelOf(image, 0, 4)[3] == 0, pixelOf(image, 1, 4)[3] == 0);
}

TEST(CompactDrawContext, EllipsesPolygonsClipAndOffset)
{
    COffscreenContext offscreen(nullptr, 60, 60, CColor(0, 0, 0, 0));
    offscreen.setFillColor(CColor(255, 0, 0));
    offscreen.fillEllipse(CRect(10, 10, 30, 30));
    const CPoint triangle[] = {{40, 40}, {59, 40}, {40, 59}};
    offscreen.fillPolygon(triangle, 3);
    LatticeTest::RGBAImage image = snapshot(offscreen);
    // The circle has centre (20, 20) and radius 10; (11, 11) lies about 12.7 from the centre,
    // outside it.
    EXPECT_EQ(pixelOf(image, 20, 20), kRed);
    EXPECT_EQ(pixelOf(image, 11, 11), kNone);  // corner outside the circle
    EXPECT_EQ(pixelOf(image, 43, 43), kRed);
    // The triangle's long edge runs from (59, 40) to (40, 59), and (57, 57) lies beyond it.
    EXPECT_EQ(pixelOf(image, 57, 57), kNone);

    // The offset is added to every drawing coordinate, including the clip rectangle, while
    // getClipRect still answers in the context's own coordinates.
    offscreen.offset = CPoint(5, 5);
    offscreen.setClipRect(CRect(0, 0, 10, 10));  // (5, 5, 15, 15) on the surface
    CRect clip;
    EXPECT_EQ(offscreen.getClipRect(clip), CRect(0, 0, 10, 10));
    offscreen.setFillColor(CColor(255, 255, 255));
    // The rectangle covers the whole surface, so only the clip decides what turns white: surface
    // pixels 5 to 14 in both directions.
    offscreen.drawRect(CRect(-5, -5, 50, 50), kDrawFilled);
    image = snapshot(offscreen);
    EXPECT_EQ(pixelOf(image, 6, 6), kWhite);
    EXPECT_EQ(pixelOf(image, 14, 14), kWhite);
    EXPECT_EQ(pixelOf(image, 15, 15), kRed);  // inside the circle, outside the clip
    // (4, 4) lies left of and above the clip and held nothing before.
    EXPECT_EQ(pixelOf(image, 4, 4), kNone);
}

TEST(CompactDrawContext, ArcDirectionsCountSixtyFourthsOfADegreeCounterClockwise)
{
    const CRect box(0, 0, 40, 40);  // centre (20, 20)
    struct Case
    {
        CPoint point;
        int32_t direction;
    };
    // Each point sits 10 from the centre. The four axis points give multiples of 5760, a quarter
    // of the full turn of 23040 sixty-fourths, and up on screen (smaller y) counts as positive.
    const Case cases[] = {
        {{30, 20}, 0},     {{20, 10}, 5760},  {{10, 20}, 11520}, {{20, 30}, 17280},
        // 45 degrees by atan x 3666.9298 is 2879.9999, truncated.
        {{30, 10}, 2879},  {{10, 10}, 8641},  {{10, 30}, 14399}, {{30, 30}, 20161},
        {{20, 20}, 0},     // the centre itself
        {{10000, 21}, 23040},  // a hair below the right: the truncation leaves the full turn
    };
    for (const Case& c : cases)
        EXPECT_EQ(arcDirection(box, c.point), c.direction) << c.point.x << "," << c.point.y;
    // The centre is (120, 60), and (120, 40) lies straight above it, a quarter turn.
    EXPECT_EQ(arcDirection(CRect(100, 50, 140, 70), CPoint(120, 40)), 5760) << "from the rectangle's own centre";
}

// A quarter outline, a filled half of a wide ellipse, four slices between the
// four quarter-turn directions and a slice up to a diagonal, drawn through an
// offset, aliased as the toolkit draws by default.
TEST(CompactDrawContext, ArcsMatchTheirGolden)
{
    // The background is opaque black, so untouched pixels read (0, 0, 0, 255) rather than kNone.
    COffscreenContext offscreen(nullptr, 210, 48, CColor(0, 0, 0, 255));
    offscreen.offset = CPoint(4, 4);
    offscreen.setFrameColor(kWhiteCColor);
    // Angles are float degrees. With the offset, the box sits at 4 to 40 on the surface, with
    // centre (22, 22).
    offscreen.drawArc(CRect(0, 0, 36, 36), 0.0f, 90.0f);
    offscreen.setFillColor(CColor(255, 0, 0));
    // On the surface this ellipse spans 44 to 100 by 10 to 34, with centre (72, 22); 0 to 180
    // degrees fills its upper half.
    offscreen.drawArc(CRect(40, 6, 96, 30), 0.0f, 180.0f, kDrawFilled);

    const CRect slices(100, 0, 136, 36);  // centre (118, 18)
    const CPoint right(136, 18), up(118, 0), left(100, 18), down(118, 36);
    // The first direction is repeated at the end so the fourth slice runs from down back to right.
    // Slices go counterclockwise, so they fill upper right, upper left, lower left and lower right
    // in turn, which the colour checks confirm.
    const CPoint turn[] = {right, up, left, down, right};
    const CColor colours[] = {CColor(255, 200, 0), CColor(0, 200, 255), CColor(120, 255, 120), CColor(255, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        offscreen.setFillColor(colours[i]);
        offscreen.fillArc(slices, turn[i], turn[i + 1]);
    }
    const CRect diagonal(140, 0, 176, 36);  // centre (158, 18)
    offscreen.setFillColor(CColor(255, 255, 255));
    // From the right point to the corner point (176, 0) is an eighth of a turn: the wedge between
    // the horizontal and the diagonal.
    offscreen.fillArc(diagonal, CPoint(176, 18), CPoint(176, 0));
    offscreen.setFrameColor(CColor(255, 0, 0));
    // Counterclockwise from the top point to the bottom point passes the left side.
    offscreen.drawArc(CRect(180, 0, 200, 36), CPoint(190, 0), CPoint(190, 36));  // the left half, tall
    const LatticeTest::RGBAImage image = snapshot(offscreen);

    // Where each lands, on the surface (the offset added).
    const Pixel black{0, 0, 0, 255};
    int quarterElsewhere = 0;
    for (int y = 4; y < 40; ++y)
        for (int x = 4; x < 40; ++x)
            if ((x < 21 || y > 23) && pixelOf(image, x, y) != black)
                ++quarterElsewhere;
    EXPECT_EQ(quarterElsewhere, 0) << "the quarter keeps to the upper right";
    EXPECT_EQ(pixelOf(image, 72, 14), kRed) << "inside the upper half";
    EXPECT_EQ(pixelOf(image, 72, 26), black) << "below the centre";
    EXPECT_EQ(pixelOf(image, 128, 17), (Pixel{255, 200, 0, 255}));
    EXPECT_EQ(pixelOf(image, 116, 12), (Pixel{0, 200, 255, 255}));
    EXPECT_EQ(pixelOf(image, 116, 26), (Pixel{120, 255, 120, 255}));
    EXPECT_EQ(pixelOf(image, 128, 26), (Pixel{255, 0, 255, 255}));
    // The surface centre is (162, 22), and (172, 20) sits just above the horizontal and below the
    // 45-degree line.
    EXPECT_EQ(pixelOf(image, 172, 20), kWhite) << "under the diagonal";
    EXPECT_EQ(pixelOf(image, 166, 8), black) << "above it";
    EXPECT_TRUE(
        LatticeTest::matchesGolden(image, std::string(AXO_SOURCE_DIR) + "/tests/lattice-compact/golden/arcs.png"));
}

TEST(CompactDrawContext, AFreshContextStrokesInItsFrameColour)
{
    Canvas canvas(20, 20);
    // Built on the canvas's context with no frame; the constructor alone must set the stroke
    // colour, which is checked before any setFrameColor.
    CDrawContext* context = new CDrawContext(nullptr, canvas.context(), nullptr);
    CGFloat stroke[4];
    AxoCGContextGetStrokeColor(canvas.context(), stroke);
    EXPECT_EQ(stroke[0], 1.0);
    EXPECT_EQ(stroke[3], 1.0);
    context->moveTo(CPoint(0, 10));
    // A width-1 line at y 10 lands on row 9, as in the width tests above.
    context->lineTo(CPoint(20, 10));
    context->release();
    EXPECT_EQ(canvas.pixel(5, 9), kWhite);
    // A depth of 0 after release shows that every graphics state the context pushed was popped
    // again.
    EXPECT_EQ(AxoCGContextGetGStateDepth(canvas.context()), 0u);
}

TEST(CompactDrawContext, EqualValuesMakeNoQuartzCallAndTheLastReleaseSynchronisesOnce)
{
    Canvas canvas(20, 20);
    CDrawContext* context = new CDrawContext(nullptr, canvas.context(), nullptr);
    // Counts start from zero here so the constructor's own calls are not counted.
    AxoCGContextResetCallCounts(canvas.context());
    context->setFillColor(CColor(1, 2, 3));
    context->setFillColor(CColor(1, 2, 3));
    // The second, equal colour is filtered out before it reaches Quartz.
    EXPECT_EQ(AxoCGContextGetCallCount(canvas.context(), kAxoCGCallSetFillColor), 1u);
    context->setDrawMode(kAntialias);
    EXPECT_TRUE(AxoCGContextGetShouldAntialias(canvas.context()));
    // kOrMode switches antialiasing off again, so the draw mode decides it in both directions.
    context->setDrawMode(kOrMode);
    EXPECT_FALSE(AxoCGContextGetShouldAntialias(canvas.context()));
    context->drawRect(CRect(2, 2, 8, 8), kDrawFilled);
    context->retain();
    context->release();  // synchronises what was drawn
    context->release();
    // Two releases after one retain synchronise the context only once in all.
    EXPECT_EQ(AxoCGContextGetCallCount(canvas.context(), kAxoCGCallSynchronize), 1u);
}

TEST(CompactOffscreenContext, ReadsBackItsBackgroundAndCopiesWithASourceOffset)
{
    // The word form reads back as opaque black in every pixel, checked over the whole 30 by 20
    // surface.
    COffscreenContext black(nullptr, 30, 20, CColor::fromWord(0xFF000000));
    const LatticeTest::RGBAImage image = snapshot(black);
    ASSERT_EQ(image.width, 30);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(pixelOf(image, x, y), (Pixel{0, 0, 0, 255})) << x << "," << y;

    COffscreenContext source(nullptr, 20, 20, CColor(0, 0, 255));
    source.setFillColor(CColor(255, 0, 0));
    source.drawRect(CRect(10, 10, 20, 20), kDrawFilled);
    Canvas canvas(40, 40);
    CDrawContext* destination = new CDrawContext(nullptr, canvas.context(), nullptr);
    destination->offset = CPoint(2, 3);
    // The source offset picks source pixels 12 to 17, all inside the red square at 10 to 20. The
    // destination offset moves the 5 by 5 target to canvas pixels 2 to 6 across and 3 to 7 down,
    // so (7, 8) and (1, 3) stay untouched.
    source.copyTo(destination, CRect(0, 0, 5, 5), CPoint(12, 12));
    destination->release();
    EXPECT_EQ(canvas.pixel(2, 3), kRed);
    EXPECT_EQ(canvas.pixel(6, 7), kRed);
    EXPECT_EQ(canvas.pixel(7, 8), kNone);
    EXPECT_EQ(canvas.pixel(1, 3), kNone);
}

TEST(CompactOffscreenContext, ZeroNegativeAndHugeSizesGiveNoContext)
{
    // The last case is 2^40 pixels built from two sizes that each fit easily; like the others, it
    // must give no context.
    const int64_t sizes[][2] = {{0, 10}, {10, 0}, {-5, 10}, {int64_t(1) << 40, int64_t(1) << 40},
                                {std::numeric_limits<int64_t>::max(), 2}, {1 << 20, 1 << 20}};
    for (const auto& size : sizes) {
        COffscreenContext offscreen(nullptr, size[0], size[1]);
        EXPECT_EQ(offscreen.getCGContext(), nullptr) << size[0] << " x " << size[1];
        EXPECT_EQ(offscreen.getPixels(), nullptr);
        // Drawing and measuring without a context must still return: drawRect does nothing visible
        // and getStringWidth answers -1.
        offscreen.drawRect(CRect(0, 0, 5, 5), kDrawFilled);
        EXPECT_EQ(offscreen.getStringWidth("x"), -1);
    }
}

TEST(CompactDrawContext, TheFontIsKeptWhenSizeAndStyleAskForNothingNew)
{
    CFontDesc font("Helvetica", 12, 0);
    CDrawContext context(nullptr, nullptr, nullptr);
    // Size 0 and style -1 ask for nothing new, so the same font object is kept. Setting it twice
    // still leaves one context reference, hence a count of 2 with the test's own.
    context.setFont(&font, 0, -1);
    EXPECT_EQ(context.getFont(), &font);
    context.setFont(&font, 0, -1);
    EXPECT_EQ(context.getFont(), &font);
    EXPECT_EQ(font.getNbReference(), 2);
    // A new size makes a different font of size 14, and the context drops its reference to the
    // original.
    context.setFont(&font, 14, -1);
    ASSERT_NE(context.getFont(), &font);
    EXPECT_EQ(context.getFont()->getSize(), 14);
    EXPECT_EQ(font.getNbReference(), 1);
    // A null font leaves the current one in place.
    context.setFont(nullptr);
    EXPECT_EQ(context.getFont()->getSize(), 14);
    EXPECT_FALSE(context.waitDrag());  // no button down
}

} // namespace
