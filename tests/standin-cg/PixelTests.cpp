// Pixels in the caller's memory after small scenes, read in A, R, G, B order.
#include <gtest/gtest.h>

#include <AxoStandin/CGProbe.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>

#include "Canvas.h"

namespace axotest {
namespace {

// One pixel to check. `x` and `y` index memory rows from the top whatever space the scene draws
// in. `tolerance` bounds the absolute difference allowed in each of the four channels, so the
// default 0 demands an exact match.
struct Probe {
  int x, y;  // from the top-left of memory
  Pixel expected;
  int tolerance = 0;
};

// A named drawing and the pixels it must leave. `flipped` picks the canvas's coordinate space, and
// `draw` runs on a fresh 40 x 40 canvas in each test, so no scene sees another's state.
struct Scene {
  const char* name;
  bool flipped;
  std::function<void(CGContextRef)> draw;
  std::vector<Probe> probes;
};

// Strokes one segment with whatever stroke colour, width, dash and transform the context holds.
// BeginPath drops any pending path first, so only this segment is stroked.
void strokeLine(CGContextRef c, CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1) {
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, x0, y0);
  CGContextAddLineToPoint(c, x1, y1);
  CGContextStrokePath(c);
}

// The toolkits' odd-width shift and their rectangle path.
void toolkitRect(CGContextRef c, CGFloat left, CGFloat top, CGFloat right, CGFloat bottom, CGPathDrawingMode mode) {
  // The save and restore keep the half-pixel shift out of later drawing. Worked example for (0, 0,
  // 10, 10): the path runs (0,1), (9,1), (9,10), (0,10), and the shift moves it to (0.5,0.5),
  // (9.5,0.5), (9.5,9.5), (0.5,9.5). A one-wide stroke then centres on pixel rows and columns 0
  // and 9, which the outline scene probes.
  CGContextSaveGState(c);
  CGContextTranslateCTM(c, 0.5, -0.5);
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, left, top + 1);
  CGContextAddLineToPoint(c, right - 1, top + 1);
  CGContextAddLineToPoint(c, right - 1, bottom);
  CGContextAddLineToPoint(c, left, bottom);
  CGContextClosePath(c);
  CGContextDrawPath(c, mode);
  CGContextRestoreGState(c);
}

// Red at x 10 shades to blue at x 30, clipped to a 40 x 10 strip so nothing lands at row 10 or
// below. `options` decides whether the end colours carry on past x 10 and x 30. The gradient is
// released only after the state is restored.
void drawRedGradient(CGContextRef c, CGGradientDrawingOptions options) {
  const CGFloat components[8] = {1, 0, 0, 1, 0, 0, 1, 1};
  const CGFloat locations[2] = {0, 1};
  CGGradientRef gradient = CGGradientCreateWithColorComponents(nullptr, components, locations, 2);
  CGContextSaveGState(c);
  CGContextClipToRect(c, CGRectMake(0, 0, 40, 10));
  CGContextDrawLinearGradient(c, gradient, CGPointMake(10, 0), CGPointMake(30, 0), options);
  CGContextRestoreGState(c);
  CGGradientRelease(gradient);
}

// Built anew on each call. Each scene's name doubles as its test name, so names must be unique and
// usable as identifiers.
std::vector<Scene> scenes() {
  return {
      {"FilledRectInYUpSpaceSitsAtTheBottom", false,
       [](CGContextRef c) {
         CGContextSetRGBFillColor(c, 1, 0, 0, 1);
         CGContextFillRect(c, CGRectMake(2, 3, 4, 5));
       },
       // y 3..7 from the bottom of 40 rows: rows 36 down to 32.
       {{2, 36, kRed}, {5, 32, kRed}, {6, 32, kClear}, {2, 31, kClear}, {1, 36, kClear}, {2, 37, kClear}}},
      {"FilledRectInFlippedSpaceAtExactPixels", true,
       [](CGContextRef c) {
         // In flipped space the rectangle's origin is its top-left in memory, covering columns
         // 2..5 and rows 3..7. So (6,7), (5,8), (1,3) and (2,2) sit just outside it.
         CGContextSetRGBFillColor(c, 0, 0, 1, 1);
         CGContextFillRect(c, CGRectMake(2, 3, 4, 5));
       },
       {{2, 3, kBlue}, {5, 7, kBlue}, {6, 7, kClear}, {5, 8, kClear}, {1, 3, kClear}, {2, 2, kClear}}},
      {"ToolkitOutlineOfTenByTenCoversItsBorderPixels", true,
       [](CGContextRef c) { toolkitRect(c, 0, 0, 10, 10, kCGPathStroke); },
       {{0, 0, kBlack}, {9, 0, kBlack}, {0, 9, kBlack}, {9, 9, kBlack}, {5, 0, kBlack}, {0, 5, kBlack},
        {5, 5, kClear}, {1, 1, kClear}, {10, 5, kClear}, {5, 10, kClear}}},
      {"ToolkitFillAndStrokeFillsInsideTheBorder", true,
       [](CGContextRef c) {
         // With kCGPathFillStroke the path is filled and then stroked, so the border pixels at 10
         // and 19 end up blue over the red fill. Column 20 stays clear because the shifted path
         // ends at x 19.5.
         CGContextSetRGBFillColor(c, 1, 0, 0, 1);
         CGContextSetRGBStrokeColor(c, 0, 0, 1, 1);
         toolkitRect(c, 10, 10, 20, 20, kCGPathFillStroke);
       },
       {{10, 10, kBlue}, {19, 19, kBlue}, {15, 15, kRed}, {11, 11, kRed}, {20, 15, kClear}}},
      {"OneWideLineAtYLandsOnTheRowAbove", true,
       [](CGContextRef c) {
         // The shift moves the line at y 5 to y 4.5, so a one-wide stroke covers exactly row 4. It
         // also moves the ends to x 2.5 and 12.5, so the probes at columns 3 and 11 lie well
         // inside.
         CGContextTranslateCTM(c, 0.5, -0.5);
         strokeLine(c, 2, 5, 12, 5);
       },
       {{3, 4, kBlack}, {11, 4, kBlack}, {7, 3, kClear}, {7, 5, kClear}}},
      {"ThreeWideLineCoversThreeRows", true,
       [](CGContextRef c) {
         // After the shift the centre is y 9.5, and width 3 spans y 8..11, which is rows 8, 9 and
         // 10. Rows 7 and 11 stay clear.
         CGContextSetLineWidth(c, 3);
         CGContextTranslateCTM(c, 0.5, -0.5);
         strokeLine(c, 5, 10, 15, 10);
       },
       {{10, 8, kBlack}, {10, 9, kBlack}, {10, 10, kBlack}, {10, 7, kClear}, {10, 11, kClear}}},
      {"TwoWideLineUnshiftedCoversTheRowsBesideIt", true,
       [](CGContextRef c) {
         // With no shift the centre stays at y 10, and width 2 spans y 9..11, which fills rows 9
         // and 10 exactly.
         CGContextSetLineWidth(c, 2);
         strokeLine(c, 5, 10, 15, 10);
       },
       {{10, 9, kBlack}, {10, 10, kBlack}, {10, 8, kClear}, {10, 11, kClear}}},
      {"ZeroWidthStrokesOneDevicePixel", true,
       [](CGContextRef c) {
         // Under the 4x scale, y 5.125 maps to device y 20.5, the middle of row 20, and x 1..8
         // maps to 4..32. Width 0 must still mark one device pixel, not four, so rows 19 and 21
         // stay clear.
         CGContextSetLineWidth(c, 0);
         CGContextScaleCTM(c, 4, 4);
         strokeLine(c, 1, 5.125, 8, 5.125);  // device row 20
       },
       {{10, 20, kBlack}, {10, 19, kClear}, {10, 21, kClear}}},
      {"DashesAlternateByTheirLengths", true,
       [](CGContextRef c) {
         // The line at y 20.5 fills row 20. The pattern of 2 on and 2 off gives ink at x 0..2 and
         // 4..6 and a gap at 2..4.
         const CGFloat dashes[2] = {2, 2};
         CGContextSetLineDash(c, 0, dashes, 2);
         strokeLine(c, 0, 20.5, 20, 20.5);
       },
       {{0, 20, kBlack}, {1, 20, kBlack}, {2, 20, kClear}, {3, 20, kClear}, {4, 20, kBlack}, {5, 20, kBlack}}},
      {"DashPhaseShiftsThePattern", true,
       [](CGContextRef c) {
         // Phase 1 starts the pattern one unit in: on for x 0..1, off for 1..3, on again for 3..5.
         const CGFloat dashes[2] = {2, 2};
         CGContextSetLineDash(c, 1, dashes, 2);
         strokeLine(c, 0, 20.5, 20, 20.5);
       },
       {{0, 20, kBlack}, {1, 20, kClear}, {2, 20, kClear}, {3, 20, kBlack}, {4, 20, kBlack}}},
      {"ClipsIntersectAndRestoreUndoesThem", true,
       [](CGContextRef c) {
         // The two clips intersect to the square 10..20, so the red fill only reaches pixels
         // 10..19. Restoring the state drops both clips, which lets the blue square at 30..35 land
         // even though it lies outside them.
         CGContextSaveGState(c);
         CGContextClipToRect(c, CGRectMake(0, 0, 20, 20));
         CGContextClipToRect(c, CGRectMake(10, 10, 20, 20));
         CGContextSetRGBFillColor(c, 1, 0, 0, 1);
         CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
         CGContextRestoreGState(c);
         CGContextSetRGBFillColor(c, 0, 0, 1, 1);
         CGContextFillRect(c, CGRectMake(30, 30, 5, 5));
       },
       {{5, 5, kClear}, {15, 15, kRed}, {19, 19, kRed}, {20, 20, kClear}, {12, 25, kClear}, {32, 32, kBlue}}},
      {"EvenOddClipLeavesAHole", true,
       [](CGContextRef c) {
         // Under the even-odd rule the inner square is crossed twice and so is excluded from the
         // clip. The full-canvas fill then inks the ring and leaves the hole at 10..20 and
         // everything past 30.
         CGContextAddRect(c, CGRectMake(0, 0, 30, 30));
         CGContextAddRect(c, CGRectMake(10, 10, 10, 10));
         CGContextEOClip(c);
         CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
       },
       {{5, 5, kBlack}, {15, 15, kClear}, {25, 25, kBlack}, {35, 35, kClear}}},
      {"EvenOddAndWindingFills", true,
       [](CGContextRef c) {
         // Each DrawPath consumes the path, so the second pass starts empty. Both squares are
         // added by AddRect. The even-odd fill at x 0 leaves the inner square empty, while the
         // nonzero fill at x 20 fills it; the probe at (29,9) relies on that.
         for (int i = 0; i < 2; ++i) {
           const CGFloat x = i * 20;
           CGContextAddRect(c, CGRectMake(x, 0, 18, 18));
           CGContextAddRect(c, CGRectMake(x + 6, 6, 6, 6));
           CGContextDrawPath(c, i == 0 ? kCGPathEOFill : kCGPathFill);
         }
       },
       {{2, 2, kBlack}, {9, 9, kClear}, {22, 2, kBlack}, {29, 9, kBlack}}},
      {"GradientEndColoursWithoutExtension", true,
       [](CGContextRef c) { drawRedGradient(c, 0); },
       {{5, 5, kClear}, {35, 5, kClear}, {10, 5, kRed, 8}, {29, 5, kBlue, 8},
        {20, 5, Pixel{255, 121, 0, 134}, 3}, {20, 15, kClear}}},
      {"GradientExtendedBeyondBothEnds", true,
       [](CGContextRef c) {
         // With both extension flags the end colours carry on to the clip's edges: red at x 2,
         // blue at x 37.
         drawRedGradient(c, kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
       },
       {{2, 5, kRed}, {37, 5, kBlue}}},
      {"ImageIsUprightAndScaledInYUpSpace", false,
       [](CGContextRef c) {
         // The destination rectangle covers columns 0..19 and rows 20..39 of memory. The probes
         // expect red top-left, green top-right, blue bottom-left and white bottom-right.
         QuadImage quad;
         CGContextDrawImage(c, CGRectMake(0, 0, 20, 20), quad.image);
       },
       // The rectangle is the bottom-left 20 x 20; the image's first row on top.
       {{1, 21, kRed}, {18, 21, kGreen}, {1, 38, kBlue}, {18, 38, kWhite}, {1, 19, kClear}, {21, 21, kClear}}},
      {"ImageIsUprightThroughTheToolkitsExtraFlip", true,
       [](CGContextRef c) {
         // The extra flip turns the flipped canvas back to y-up. There the rectangle spans y
         // -12..-10, and mapping y to -y puts it at device rows 10..11, columns 10..11, one pixel
         // per quadrant.
         QuadImage quad;
         // The bitmap bracket: flipped once more, the image placed at (L, -T - h).
         CGContextScaleCTM(c, 1, -1);
         CGContextDrawImage(c, CGRectMake(10, -10 - 2, 2, 2), quad.image);
       },
       {{10, 10, kRed}, {11, 10, kGreen}, {10, 11, kBlue}, {11, 11, kWhite}, {12, 10, kClear}, {10, 9, kClear}}},
      {"ImageHonoursTheClip", true,
       [](CGContextRef c) {
         QuadImage quad;
         // The clip is set before the flip, so it covers device columns 0..9. The image lands on
         // device rows 0..19. Column 9 is still inside the clip and expects a value interpolated
         // toward green, within 2 per channel. Column 10 must stay clear.
         CGContextClipToRect(c, CGRectMake(0, 0, 10, 40));
         CGContextScaleCTM(c, 1, -1);
         CGContextDrawImage(c, CGRectMake(0, -20, 20, 20), quad.image);
       },
       {{1, 1, kRed}, {4, 1, kRed}, {9, 1, Pixel{255, 141, 113, 0}, 2}, {10, 1, kClear}, {15, 1, kClear}, {1, 18, kBlue}}},
      {"GlobalAlphaMultipliesFills", true,
       [](CGContextRef c) {
         // Global alpha 0.5 times opaque white gives 128 in every premultiplied channel, within 1.
         CGContextSetAlpha(c, 0.5);
         CGContextSetRGBFillColor(c, 1, 1, 1, 1);
         CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
       },
       {{5, 5, Pixel{128, 128, 128, 128}, 1}}},
      {"GlobalAlphaMultipliesImagesAndColourAlpha", true,
       [](CGContextRef c) {
         QuadImage quad;
         // The image's red corner lands at device (0,0) at half alpha: a and r 128. The fill's own
         // alpha 0.5 times the global 0.5 is 0.25, about 64 in a and b. Its rectangle at y
         // -20..-10 maps to device rows 10..19.
         CGContextSetAlpha(c, 0.5);
         CGContextScaleCTM(c, 1, -1);
         CGContextDrawImage(c, CGRectMake(0, -2, 2, 2), quad.image);
         CGContextSetRGBFillColor(c, 0, 0, 1, 0.5);
         CGContextFillRect(c, CGRectMake(10, -20, 10, 10));
       },
       {{0, 0, Pixel{128, 128, 0, 0}, 1}, {15, 15, Pixel{64, 0, 0, 64}, 1}}},
      {"ClearMakesTransparentBlack", true,
       [](CGContextRef c) {
         // Clearing sets device pixels 5..14 to transparent black, not to a blend, so (14,14) is
         // clear while (15,15) keeps the red.
         CGContextSetRGBFillColor(c, 1, 0, 0, 1);
         CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
         CGContextClearRect(c, CGRectMake(5, 5, 10, 10));
       },
       {{7, 7, kClear}, {14, 14, kClear}, {4, 4, kRed}, {15, 15, kRed}}},
      {"CircleOfASquareRectangle", true,
       [](CGContextRef c) {
         // The circle is centred at (10,10) with radius 10. (18,18) is about 11.3 from the centre,
         // so it stays clear, while (10,1) and (18,10) lie inside.
         CGContextAddArc(c, 10, 10, 10, 0, 2 * 3.141592653589793, 0);
         CGContextClosePath(c);
         CGContextFillPath(c);
       },
       {{10, 10, kBlack}, {1, 1, kClear}, {10, 1, kBlack}, {18, 10, kBlack}, {18, 18, kClear}}},
      {"EllipseScaledIntoAWideRectangle", true,
       [](CGContextRef c) { CGContextFillEllipseInRect(c, CGRectMake(0, 0, 20, 10)); },
       {{10, 5, kBlack}, {1, 5, kBlack}, {18, 5, kBlack}, {10, 1, kBlack}, {10, 12, kClear}, {1, 1, kClear}}},
      {"EllipseInThePathFilledAndStrokedWithColourObjects", true,
       [](CGContextRef c) {
         // Both colour objects are released before the path is drawn. The scene relies on the
         // context needing no further reference from the caller once the set calls return.
         CGColorRef red = CGColorCreateGenericRGB(1, 0, 0, 1);
         CGColorRef blue = CGColorCreateGenericRGB(0, 0, 1, 1);
         CGContextSetFillColorWithColor(c, red);
         CGContextSetStrokeColorWithColor(c, blue);
         CGColorRelease(red);
         CGColorRelease(blue);
         CGContextSetLineWidth(c, 2);
         // The ellipse spans x 4..34 and y 4..24. The stroke of width 2 straddles that edge, so
         // (19,4), (19,23), (4,14) and (33,14) are blue. (5,5) lies outside the curved corner, and
         // (19,26) lies past the stroke's outer edge at 25.
         CGContextAddEllipseInRect(c, CGRectMake(4, 4, 30, 20));  // centre (19, 14)
         CGContextDrawPath(c, kCGPathFillStroke);
       },
       {{19, 14, kRed}, {8, 14, kRed}, {19, 4, kBlue}, {19, 23, kBlue}, {4, 14, kBlue}, {33, 14, kBlue},
        {5, 5, kClear}, {19, 26, kClear}}},
      {"QuadraticAndCubicCurvesFill", true,
       [](CGContextRef c) {
         // For the quadratic, y at t = 0.5 is 0.25 x 0 + 0.5 x 40 + 0.25 x 0 = 20. For the cubic,
         // y at t = 0.5 is 0.125 x 30 + 0.375 x 40 + 0.375 x 40 + 0.125 x 30 = 37.5. Both shapes
         // are closed and filled in one even-odd pass.
         CGContextMoveToPoint(c, 0, 0);
         CGContextAddQuadCurveToPoint(c, 20, 40, 40, 0);  // its peak is at y 20
         CGContextClosePath(c);
         CGContextMoveToPoint(c, 0, 30);
         CGContextAddCurveToPoint(c, 0, 40, 40, 40, 40, 30);  // its bulge reaches y 37.5
         CGContextClosePath(c);
         CGContextEOFillPath(c);
       },
       {{20, 10, kBlack}, {20, 22, kClear}, {2, 12, kClear}, {20, 35, kBlack}, {20, 39, kClear}}},
      {"StrokedRectAndEllipseHelpers", true,
       [](CGContextRef c) {
         // The half-pixel origins centre the one-wide edges on pixels. The square's edges fall on
         // rows and columns 5 and 15. The ellipse's top, centred at x 25.5, falls on row 20.
         CGContextStrokeRect(c, CGRectMake(5.5, 5.5, 10, 10));
         CGContextStrokeEllipseInRect(c, CGRectMake(20.5, 20.5, 10, 10));
       },
       {{5, 5, kBlack}, {15, 10, kBlack}, {10, 10, kClear}, {25, 20, kBlack}, {25, 25, kClear}}},
      {"MiterLimitBevelsSharpCorners", true,
       [](CGContextRef c) {
         // Each segment rises 20 for a run of 10, so the corner's half-angle has a sine of about
         // 0.447. The miter is then 1 / 0.447, about 2.24 times the line width. That is below
         // limit 10, so the first corner is mitered, but above limit 1, so the second is bevelled.
         CGContextSetLineWidth(c, 6);
         for (const CGFloat limit : {10.0, 1.0}) {
           const CGFloat x = limit == 10.0 ? 0 : 20;
           CGContextSetMiterLimit(c, limit);
           CGContextMoveToPoint(c, x + 0, 30);
           CGContextAddLineToPoint(c, x + 10, 10);
           CGContextAddLineToPoint(c, x + 20, 30);
           CGContextStrokePath(c);
         }
       },
       // The miter's tip reaches y 3.3 above the joint at y 10; a bevel stops at 7.3.
       {{10, 5, kBlack}, {30, 5, kClear}, {30, 9, kBlack}}},
      {"ScaledImageWithoutInterpolationKeepsHardEdges", false,
       [](CGContextRef c) {
         // Without interpolation each quadrant of the image stays a solid block, so the colour
         // switches between columns 9 and 10 and between the upper and lower halves of rows
         // 20..39.
         QuadImage quad;
         CGContextSetInterpolationQuality(c, kCGInterpolationNone);
         CGContextDrawImage(c, CGRectMake(0, 0, 20, 20), quad.image);
       },
       {{9, 21, kRed}, {10, 21, kGreen}, {9, 30, kBlue}, {10, 30, kWhite}}},
      {"StrokesInYUpAndScaledSpaces", false,
       [](CGContextRef c) {
         // In y-up space, y 30.5 becomes memory row 40 - 30.5 = 9.5, the middle of row 9. After
         // the 2x scale, y 5 becomes device y 10 and width 1 becomes 2. That spans device y 9..11,
         // memory rows 29 and 30, at x 20..30.
         CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
         strokeLine(c, 2, 30.5, 12, 30.5);  // row 9 from the top
         CGContextScaleCTM(c, 2, 2);
         // Green, not blue: blue's bytes read the same in either order.
         CGContextSetRGBStrokeColor(c, 0, 1, 0, 1);
         strokeLine(c, 10, 5, 15, 5);  // two pixels wide, rows 29 and 30 from the top
       },
       {{5, 9, kRed}, {5, 8, kClear}, {5, 10, kClear}, {25, 29, kGreen}, {25, 30, kGreen}, {25, 31, kClear},
        {25, 28, kClear}}},
      {"RotatedArcPieShape", true,
       [](CGContextRef c) {
         // A quarter pie from 12 o'clock to 3 o'clock on screen.
         CGContextTranslateCTM(c, 20, 20);
         // In flipped space an angle of -pi/2 points up on screen, and the arc runs to angle 0 on
         // the right. The filled wedge therefore covers only the quadrant above and right of
         // (20,20).
         CGContextMoveToPoint(c, 0, 0);
         CGContextAddArc(c, 0, 0, 15, -3.141592653589793 / 2, 0, 0);
         CGContextClosePath(c);
         CGContextFillPath(c);
       },
       {{25, 15, kBlack}, {15, 15, kClear}, {25, 25, kClear}, {15, 25, kClear}}},
  };
}

// gtest calls this to name a Scene in messages, in place of dumping its bytes.
void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

class SceneTest : public ::testing::TestWithParam<Scene> {};

TEST_P(SceneTest, PixelsMatch) {
  // The Scene lives in gtest's parameter storage, so a reference is enough for the whole test.
  const Scene& scene = GetParam();
  Canvas canvas(40, 40, scene.flipped);
  scene.draw(canvas.context());
  for (const Probe& probe : scene.probes) {
    const Pixel got = canvas.at(size_t(probe.x), size_t(probe.y));
    // Each channel is compared on its own against the probe's tolerance, so a pixel passes only
    // when all four are near.
    const bool near = std::abs(got.a - probe.expected.a) <= probe.tolerance &&
                      std::abs(got.r - probe.expected.r) <= probe.tolerance &&
                      std::abs(got.g - probe.expected.g) <= probe.tolerance &&
                      std::abs(got.b - probe.expected.b) <= probe.tolerance;
    EXPECT_TRUE(near) << "at (" << probe.x << ", " << probe.y << "): " << got << ", expected " << probe.expected;
  }
}

// The generator turns each scene's name into the test's suffix, so failures read by scene.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneTest, ::testing::ValuesIn(scenes()),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

// No antialiasing is requested here, so the filled ellipse and the three-wide diagonal stroke must
// leave every pixel fully opaque or fully clear.
TEST(PixelMemory, AliasedDrawingLeavesOnlyOpaqueOrClearPixels) {
  Canvas canvas;
  CGContextFillEllipseInRect(canvas.context(), CGRectMake(3, 3, 31, 27));
  CGContextSetLineWidth(canvas.context(), 3);
  strokeLine(canvas.context(), 0, 0, 39, 17);
  for (size_t y = 0; y < canvas.height(); ++y)
    for (size_t x = 0; x < canvas.width(); ++x) {
      const int a = canvas.at(x, y).a;
      ASSERT_TRUE(a == 0 || a == 255) << "alpha " << a << " at (" << x << ", " << y << ")";
    }
}

// With antialiasing requested, at least one edge pixel of the ellipse must have an alpha strictly
// between 0 and 255.
TEST(PixelMemory, AntialiasingOnGivesPartialEdges) {
  Canvas canvas;
  CGContextSetShouldAntialias(canvas.context(), true);
  CGContextFillEllipseInRect(canvas.context(), CGRectMake(3, 3, 31, 27));
  bool partial = false;
  for (size_t y = 0; y < canvas.height(); ++y)
    for (size_t x = 0; x < canvas.width(); ++x) partial |= canvas.at(x, y).a > 0 && canvas.at(x, y).a < 255;
  EXPECT_TRUE(partial);
}

// Pixels left in cairo's order would show as colour above alpha.
TEST(PixelMemory, EveryPrimitiveUnderAnyTransformLeavesValidPremultipliedPixels) {
  // The four spaces: identity, a non-uniform scale, a rotation about a shifted origin, and a flip
  // that maps y to 60 - y.
  const std::function<void(CGContextRef)> transforms[] = {
      [](CGContextRef) {},
      [](CGContextRef c) { CGContextScaleCTM(c, 2.5, 1.5); },
      [](CGContextRef c) {
        CGContextTranslateCTM(c, 30, 10);
        CGContextRotateCTM(c, 0.7);
      },
      [](CGContextRef c) {
        CGContextTranslateCTM(c, 0, 60);
        CGContextScaleCTM(c, 1, -1);
      },
  };
  // One image serves all eight canvases. It is created before the loops, so it outlives every
  // draw.
  QuadImage quad;
  for (size_t t = 0; t < std::size(transforms); ++t) {
    for (const bool antialias : {false, true}) {
      Canvas canvas(60, 60, false);
      CGContextRef c = canvas.context();
      CGContextSetShouldAntialias(c, antialias);
      // The transform is applied before any drawing, so every primitive below goes through it,
      // gradient and clear included.
      transforms[t](c);
      CGContextSetRGBFillColor(c, 0.9, 0.3, 0.1, 0.8);
      CGContextSetRGBStrokeColor(c, 0.1, 0.8, 0.3, 0.9);
      CGContextSetLineWidth(c, 5);
      CGContextMoveToPoint(c, 2, 2);
      CGContextAddLineToPoint(c, 20, 25);
      CGContextAddLineToPoint(c, 3, 24);
      CGContextDrawPath(c, kCGPathFillStroke);
      CGContextFillEllipseInRect(c, CGRectMake(15, 5, 12, 7));
      CGContextDrawImage(c, CGRectMake(5, 12, 9, 5), quad.image);
      drawRedGradient(c, 0);
      CGContextClearRect(c, CGRectMake(8, 8, 3, 3));
      for (size_t y = 0; y < canvas.height(); ++y)
        for (size_t x = 0; x < canvas.width(); ++x) {
          const Pixel p = canvas.at(x, y);
          // In premultiplied storage no colour channel can exceed alpha. A pixel breaking this
          // means the colour was not multiplied, or its channels landed in the wrong bytes.
          ASSERT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a)
              << p << " at (" << x << ", " << y << ") under transform " << t << ", antialias " << antialias;
        }
    }
  }
}

TEST(PixelMemory, DisallowedAntialiasingWinsOverTheRequest) {
  Canvas canvas;
  CGContextSetShouldAntialias(canvas.context(), true);
  // Disallowing antialiasing must win over the earlier request, so the same ellipse leaves only
  // opaque or clear pixels.
  CGContextSetAllowsAntialiasing(canvas.context(), false);
  CGContextFillEllipseInRect(canvas.context(), CGRectMake(3, 3, 31, 27));
  for (size_t y = 0; y < canvas.height(); ++y)
    for (size_t x = 0; x < canvas.width(); ++x) {
      const int a = canvas.at(x, y).a;
      ASSERT_TRUE(a == 0 || a == 255) << "alpha " << a << " at (" << x << ", " << y << ")";
    }
}

TEST(PixelMemory, PaintBlendsWithWhatTheCallerWroteBetweenCalls) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  CGContextSetRGBFillColor(c, 0, 0, 1, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
  // The caller changes one pixel in memory between two drawing calls. The second fill must blend
  // over that written value, not over a cached copy of the blue.
  canvas.set(5, 5, kGreen);
  CGContextSetRGBFillColor(c, 1, 0, 0, 0.5);
  // Half-transparent red drawn source-over gives r = 255 x 0.5, about 128, and keeps half the
  // colour beneath: 127 of blue, or 127 of green at (5,5).
  CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
  const Pixel blendedOverBlue = canvas.at(2, 2);
  const Pixel blendedOverGreen = canvas.at(5, 5);
  EXPECT_NEAR(blendedOverBlue.r, 128, 1);
  EXPECT_NEAR(blendedOverBlue.b, 127, 1);
  EXPECT_NEAR(blendedOverGreen.r, 128, 1);
  EXPECT_NEAR(blendedOverGreen.g, 127, 1);
  EXPECT_EQ(blendedOverGreen.b, 0);
  EXPECT_EQ(canvas.at(20, 20), kClear) << "memory outside the paint is untouched";
}

TEST(PixelMemory, HalfTransparentColourIsStoredPremultiplied) {
  Canvas canvas;
  CGContextSetRGBFillColor(canvas.context(), 1, 0.5, 0, 0.5);
  // Premultiplied storage of (1, 0.5, 0, 0.5): a = 0.5 x 255, about 128; r about 128; g = 0.25 x
  // 255, about 64; b 0.
  CGContextFillRect(canvas.context(), CGRectMake(0, 0, 4, 4));
  const Pixel p = canvas.at(1, 1);
  EXPECT_NEAR(p.a, 128, 1);
  EXPECT_NEAR(p.r, 128, 1);
  EXPECT_NEAR(p.g, 64, 1);
  EXPECT_EQ(p.b, 0);
}

// One bitmap layout to try. `info` is passed to CGBitmapContextCreate as it stands, and
// `opaqueRed` lists the four bytes expected for the first pixel.
struct LayoutCase {
  const char* name;
  uint32_t info;
  uint8_t opaqueRed[4];  // the bytes of opaque red in memory
};

void PrintTo(const LayoutCase& layout, std::ostream* os) { *os << layout.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, BytesFollowTheBitmapInfo) {
  const LayoutCase& layout = GetParam();
  // 4 x 4 pixels at 4 bytes each; the buffer starts zeroed so untouched bytes can be checked.
  std::vector<uint8_t> memory(4 * 4 * 4, 0);
  CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
  // 8 bits per component and 16 bytes per row, so bytes 0..3 hold the first pixel of the first row
  // and bytes 12..15 its fourth pixel.
  CGContextRef c = CGBitmapContextCreate(memory.data(), 4, 4, 8, 16, space, layout.info);
  ASSERT_NE(c, nullptr);
  CGContextSetRGBFillColor(c, 1, 0, 0, 1);
  // The fill covers columns 0 and 1 in every row. Row 0's first pixel must be red, while its
  // fourth pixel, bytes 12..15, keeps its zeros.
  CGContextFillRect(c, CGRectMake(0, 0, 2, 4));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(memory[size_t(i)], layout.opaqueRed[i]) << "byte " << i;
  for (int i = 12; i < 16; ++i) EXPECT_EQ(memory[size_t(i)], 0) << "pixels away from the paint keep their bytes";
  CGContextRelease(c);
  CGColorSpaceRelease(space);
}

// Each case's name encodes its flags, and the names become test suffixes.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"PremultipliedFirstBig", kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big,
                                 {255, 255, 0, 0}},
                      LayoutCase{"PremultipliedFirstDefault", kCGImageAlphaPremultipliedFirst, {255, 255, 0, 0}},
                      LayoutCase{"PremultipliedFirstLittle",
                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, {0, 0, 255, 255}},
                      LayoutCase{"PremultipliedLast", kCGImageAlphaPremultipliedLast, {255, 0, 0, 255}},
                      LayoutCase{"PremultipliedLastLittle",
                                 kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Little, {255, 0, 0, 255}},
                      LayoutCase{"NoneSkipFirst", kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Big,
                                 {255, 255, 0, 0}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(PixelMemory, SnapshotDoesNotFollowLaterDrawing) {
  Canvas source(2, 2, true);
  CGContextSetRGBFillColor(source.context(), 1, 0, 0, 1);
  CGContextFillRect(source.context(), CGRectMake(0, 0, 2, 2));
  // The snapshot is taken after the red fill and before the blue one, so it must keep red after
  // the source changes.
  CGImageRef snapshot = CGBitmapContextCreateImage(source.context());
  ASSERT_NE(snapshot, nullptr);
  CGContextSetRGBFillColor(source.context(), 0, 0, 1, 1);
  CGContextFillRect(source.context(), CGRectMake(0, 0, 2, 2));

  Canvas target(2, 2, false);
  // The 2 x 2 snapshot is a single colour, so the target's y-up space does not affect which pixel
  // is probed.
  CGContextDrawImage(target.context(), CGRectMake(0, 0, 2, 2), snapshot);
  EXPECT_EQ(target.at(0, 0), kRed);
  EXPECT_EQ(source.at(0, 0), kBlue);
  CGImageRelease(snapshot);
}

TEST(PixelMemory, ImageOverTheCallersBufferReadsTheBufferWhenFirstDrawn) {
  Canvas canvas(4, 4, false);
  std::vector<uint8_t> pixels = {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0};
  // No release callback is given, so the vector keeps ownership of the bytes and must outlive the
  // image.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels.data(), pixels.size(), nullptr);
  // 2 x 2 pixels, 8 bits per component, 32 bits per pixel, 8 bytes per row, alpha first and not
  // premultiplied.
  CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, canvas.space(), kCGImageAlphaFirst, provider, nullptr, false,
                                   kCGRenderingIntentDefault);
  // The image is used after this release, so the test relies on the image holding its own
  // reference to the provider.
  CGDataProviderRelease(provider);
  pixels[1] = 255;  // written after creation, before drawing: seen
  pixels[2] = 0;
  // In y-up space the rectangle covers memory rows 0 and 1 of the 4 x 4 canvas, with the image's
  // first row on top, at memory row 0.
  CGContextDrawImage(canvas.context(), CGRectMake(0, 2, 2, 2), image);
  // The expected pixel reflects the bytes changed after CGImageCreate. The image must therefore
  // read the provider's memory at draw time.
  EXPECT_EQ(canvas.at(0, 0), Pixel({255, 255, 0, 0}));
  EXPECT_EQ(canvas.at(1, 0), kGreen);
  CGImageRelease(image);
}

}  // namespace
}  // namespace axotest
