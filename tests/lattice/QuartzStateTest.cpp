/*
 * Checks how CGDrawContext turns its own state into Quartz calls. The AxoStandin probe functions
 * read back what the underlying CGContext received: the last stroke, per-call counts, colours and
 * the graphics-state stack depth. The fixture builds a fresh 20 by 20 canvas for each test.
 * strokeLine sets a width, draws one horizontal segment and returns the recorded stroke. The last
 * test hands an existing window context to a CGDrawContext, then checks that the context is
 * retained and that its state depth is returned unchanged.
 */
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/QuartzCanvas.h"

#include <AxoStandin/CGProbe.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Lattice;
using LatticeTest::MacPlatformScope;
using LatticeTest::QuartzCanvas;

namespace {

struct QuartzState : ::testing::Test
{
    MacPlatformScope platform;
    QuartzCanvas canvas{20, 20};
    CGContextRef cg() { return canvas.context().getCGContext(); }

    AxoCGStrokeRecord strokeLine(CCoord width)
    {
        canvas.context().setLineWidth(width);
        canvas.context().moveTo(CPoint(2, 2));
        canvas.context().lineTo(CPoint(10, 2));
        AxoCGStrokeRecord record = {};
        // The stroke is read right after lineTo, so lineTo must issue the stroke itself. If the
        // read fails, the zeroed record is returned and the expectation fails.
        EXPECT_TRUE(AxoCGContextGetLastStroke(cg(), &record));
        return record;
    }
};

} // namespace

TEST_F(QuartzState, OddLineWidthsAreShiftedOntoPixelCentres)
{
    // Width 2 is the reference, so shifts are measured against its translation rather than against
    // zero. The cases fit a width cut down to a whole number before the oddness test: 2.5 counts
    // as 2 and gets no shift, while 3.9 counts as 3 and gets half a pixel.
    const double evenX = strokeLine(2).ctm.tx;
    struct Case
    {
        CCoord width;
        double shift;
    };
    const Case cases[] = {{1, 0.5}, {2.5, 0}, {3, 0.5}, {4, 0}, {3.9, 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(strokeLine(c.width).ctm.tx - evenX, c.shift) << c.width;
}

TEST_F(QuartzState, DashLengthsScaleWithTheLineWidth)
{
    const CCoord lengths[] = {2, 1};
    // The style has phase 0.5 and two dash lengths; at line width 3 the lengths 2 and 1 become 6
    // and 3.
    canvas.context().setLineStyle(CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinBevel, 0.5, 2, lengths));
    const AxoCGStrokeRecord record = strokeLine(3);
    ASSERT_EQ(record.dashCount, 2u);
    EXPECT_EQ(record.dashes[0], 6);
    EXPECT_EQ(record.dashes[1], 3);
    EXPECT_EQ(record.dashPhase, 0.5);   // the phase is not scaled
    EXPECT_EQ(record.cap, kCGLineCapRound);
    EXPECT_EQ(record.join, kCGLineJoinBevel);
    EXPECT_EQ(record.lineWidth, 3);
}

TEST_F(QuartzState, UnchangedSettingsMakeNoQuartzCalls)
{
    CGDrawContext& context = canvas.context();
    // Counts are reset first so that calls made while the canvas was set up are not counted.
    AxoCGContextResetCallCounts(cg());
    context.setFillColor(context.getFillColor());
    context.setFrameColor(context.getFrameColor());
    context.setLineWidth(context.getLineWidth());
    context.setDrawMode(context.getDrawMode());
    context.setGlobalAlpha(context.getGlobalAlpha());
    for (AxoCGCall call : {kAxoCGCallSetFillColor, kAxoCGCallSetStrokeColor, kAxoCGCallSetLineWidth,
                           kAxoCGCallSetShouldAntialias, kAxoCGCallSetAlpha})
        EXPECT_EQ(AxoCGContextGetCallCount(cg(), call), 0u) << call;

    context.setFillColor(kRedCColor);
    context.setDrawMode(kAntiAliasing);
    EXPECT_EQ(AxoCGContextGetCallCount(cg(), kAxoCGCallSetFillColor), 1u);
    EXPECT_TRUE(AxoCGContextGetShouldAntialias(cg()));
    CGFloat fill[4];
    AxoCGContextGetFillColor(cg(), fill);
    // Fill components are read back in the 0 to 1 range, so red's 255 shows as 1.
    EXPECT_EQ(fill[0], 1);
    EXPECT_EQ(fill[1], 0);
}

TEST_F(QuartzState, TheResetReachesQuartz)
{
    CGFloat stroke[4], fill[4];
    // Nothing is drawn first, so this reads the state that a new canvas hands to Quartz.
    AxoCGContextGetStrokeColor(cg(), stroke);
    AxoCGContextGetFillColor(cg(), fill);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(stroke[c], 1) << c;   // white
    EXPECT_EQ(fill[0], 0);
    EXPECT_EQ(fill[3], 1);              // opaque black
    EXPECT_EQ(AxoCGContextGetLineWidth(cg()), 1);
    EXPECT_FALSE(AxoCGContextGetShouldAntialias(cg()));
}

TEST_F(QuartzState, EveryPrimitiveRestoresWhatItSaved)
{
    CGDrawContext& context = canvas.context();
    // Depth is taken relative to the start, because the canvas may already hold saved states.
    const size_t depth = AxoCGContextGetGStateDepth(cg());
    context.saveGlobalState();
    EXPECT_EQ(AxoCGContextGetGStateDepth(cg()), depth + 1);
    context.drawRect(CRect(0, 0, 5, 5), kDrawFilledAndStroked);
    context.drawEllipse(CRect(0, 0, 5, 8));
    context.drawArc(CRect(0, 0, 5, 5), 0, 90, kDrawFilled);
    context.drawPoint(CPoint(1, 1), kRedCColor);
    context.clearRect(CRect(0, 0, 2, 2));
    const CPoint pairs[] = {{0, 0}, {5, 5}, {5, 0}, {0, 5}};
    context.drawLines(pairs, 2);
    context.drawPolygon(pairs, 4, kDrawFilled);
    context.drawStringInRect("text", CRect(0, 0, 20, 20));
    EXPECT_EQ(AxoCGContextGetGStateDepth(cg()), depth + 1);
    // Only the rectangle, the ellipse in its default style and the single stroke covering both
    // line pairs are stroked. The filled arc and polygon, the point, the clear and the text add no
    // strokes.
    EXPECT_EQ(AxoCGContextGetCallCount(cg(), kAxoCGCallStroke), 3u);   // rect, ellipse, the segments
    context.restoreGlobalState();
    EXPECT_EQ(AxoCGContextGetGStateDepth(cg()), depth);
}

TEST(QuartzWindowContext, AGivenContextIsRetainedAndLeftAsItWasFound)
{
    MacPlatformScope platform;
    // 16 by 8 pixels at 4 bytes each gives rows of 64 bytes; all bytes start at zero, so untouched
    // pixels read as transparent.
    std::vector<uint8_t> memory(16 * 8 * 4, 0);
    CGContextRef const window = AxoCGWindowContextCreate(memory.data(), 16, 8, 16 * 4);
    ASSERT_NE(window, nullptr);
    // The frame view's context is flipped, as a flipped view's is.
    CGContextTranslateCTM(window, 0, 8);
    CGContextScaleCTM(window, 1, -1);
    const size_t depth = AxoCGContextGetGStateDepth(window);
    CGDrawContext* const context = new CGDrawContext(window, CRect(0, 0, 16, 8));
    CGContextRelease(window);   // the draw context holds its own reference
    EXPECT_EQ(context->getSurfaceRect(), CRect(0, 0, 16, 8));
    context->saveGlobalState();
    context->drawPoint(CPoint(2, 1), kRedCColor);
    context->restoreGlobalState();
    context->endDraw();
    // The test takes a reference again before the draw context drops its own, so the window stays
    // alive for the depth check.
    CGContextRetain(window);
    context->release();
    EXPECT_EQ(AxoCGContextGetGStateDepth(window), depth);
    CGContextRelease(window);
    // Native word order on this machine: blue, green, red, alpha bytes; row 1 from the top.
    const uint8_t* const pixel = &memory[(1 * 16 + 2) * 4];
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 255);
    // The same column in row 0 keeps alpha 0, so the point did not spill into the row above.
    EXPECT_EQ(memory[(0 * 16 + 2) * 4 + 3], 0);
}
