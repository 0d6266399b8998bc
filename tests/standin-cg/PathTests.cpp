// Standalone paths and the context's current path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Canvas.h"

namespace axotest {
namespace {

// Tests the CoreGraphics-style path API in two groups. The first builds standalone mutable paths,
// walks them with elementsOf and checks their points, current point and bounding box. The second
// draws through a Canvas context and reads single pixels back as kBlack or kClear. Each standalone
// test creates and releases its own paths. Points are compared within 1e-9 through expectPoint,
// whose label names the failing check.
constexpr CGFloat kPi = 3.141592653589793;

// One walked path element, keeping only the points its type actually uses, so tests can index them
// after the walk ends.
struct Element {
  CGPathElementType type;
  std::vector<CGPoint> points;
};

std::vector<Element> elementsOf(CGPathRef path) {
  std::vector<Element> out;
  // The lambda captures nothing, so it converts to the plain callback CGPathApply takes; the
  // output vector travels through the info pointer instead.
  CGPathApply(path, &out, [](void* info, const CGPathElement* e) {
    // Point counts indexed by the element type in enum order: move, line, quad, cubic, close. A
    // quad carries control and end, a cubic two controls and end, close none.
    const int counts[] = {1, 1, 2, 3, 0};
    static_cast<std::vector<Element>*>(info)->push_back(
        {e->type, std::vector<CGPoint>(e->points, e->points + counts[e->type])});
  });
  return out;
}

void expectPoint(CGPoint p, CGFloat x, CGFloat y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

TEST(StandalonePath, EmptyPathHasNoPointAndNullBounds) {
  CGMutablePathRef path = CGPathCreateMutable();
  EXPECT_TRUE(CGPathIsEmpty(path));
  // An empty path reports the origin as its current point, and its bounding box is the null rect,
  // not a zero-sized one.
  expectPoint(CGPathGetCurrentPoint(path), 0, 0, "current point");
  EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(path)));
  CGPathRelease(path);
  // A null path is also reported as empty.
  EXPECT_TRUE(CGPathIsEmpty(nullptr));
}

TEST(StandalonePath, TransformsApplyAsElementsAreAdded) {
  CGMutablePathRef path = CGPathCreateMutable();
  const CGAffineTransform shift = CGAffineTransformMakeTranslation(10, 20);
  // A transform applies only to the element it is passed with: (1,2) shifted by (10,20) becomes
  // (11,22), while the following line with nullptr stays at (5,5).
  CGPathMoveToPoint(path, &shift, 1, 2);
  CGPathAddLineToPoint(path, nullptr, 5, 5);
  const std::vector<Element> elements = elementsOf(path);
  ASSERT_EQ(elements.size(), 2u);
  expectPoint(elements[0].points[0], 11, 22, "moved through the transform");
  expectPoint(elements[1].points[0], 5, 5, "line without a transform");
  expectPoint(CGPathGetCurrentPoint(path), 5, 5, "current point");
  CGPathRelease(path);
}

TEST(StandalonePath, BoundingBoxIncludesControlPoints) {
  CGMutablePathRef path = CGPathCreateMutable();
  CGPathMoveToPoint(path, nullptr, 0, 0);
  // The box spans control points, not just the drawn curve: y runs from -30 (second control) to 40
  // (first control), giving height 70, and x from 0 to 20.
  CGPathAddCurveToPoint(path, nullptr, 5, 40, 10, -30, 20, 0);
  const CGRect box = CGPathGetBoundingBox(path);
  EXPECT_EQ(box.origin.x, 0);
  EXPECT_EQ(box.origin.y, -30);
  EXPECT_EQ(box.size.width, 20);
  EXPECT_EQ(box.size.height, 70);
  CGPathRelease(path);
}

TEST(StandalonePath, QuadCurveAndCloseReturnToTheSubpathStart) {
  CGMutablePathRef path = CGPathCreateMutable();
  const CGAffineTransform shift = CGAffineTransformMakeTranslation(100, 0);
  CGPathMoveToPoint(path, nullptr, 0, 0);
  CGPathAddLineToPoint(path, nullptr, 4, 0);
  // The second subpath starts at (100,0) through the shift, so closing must return here rather
  // than to the first move at (0,0).
  CGPathMoveToPoint(path, &shift, 0, 0);
  CGPathAddQuadCurveToPoint(path, &shift, 10, 30, 20, 0);
  expectPoint(CGPathGetCurrentPoint(path), 120, 0, "after the curve");
  CGPathCloseSubpath(path);
  expectPoint(CGPathGetCurrentPoint(path), 100, 0, "closing returns to the last move, not the first");
  const std::vector<Element> elements = elementsOf(path);
  // Five elements: move, line, move, quad, close.
  ASSERT_EQ(elements.size(), 5u);
  EXPECT_EQ(elements[3].type, kCGPathElementAddQuadCurveToPoint);
  expectPoint(elements[3].points[0], 110, 30, "control point through the transform");
  expectPoint(elements[3].points[1], 120, 0, "end point through the transform");
  EXPECT_EQ(elements[4].type, kCGPathElementCloseSubpath);
  const CGRect box = CGPathGetBoundingBox(path);
  // Height 30 comes only from the control point's y; the curve itself never reaches it.
  EXPECT_TRUE(CGRectEqualToRect(box, CGRectMake(0, 0, 120, 30))) << "the control point counts";
  CGPathRelease(path);
}

TEST(StandalonePath, ArcStartsWithAMoveOrJoinsWithALine) {
  // The toolkit's arc element: a unit arc under centre-and-radius scaling.
  const CGAffineTransform m = CGAffineTransformScale(CGAffineTransformMakeTranslation(50, 40), 10, 10);
  CGMutablePathRef first = CGPathCreateMutable();
  // The unit arc maps to centre (50,40) with radius 10. Angle 0 gives (60,40), and a
  // counter-clockwise quarter turn raises y to end at (50,50).
  CGPathAddArc(first, &m, 0, 0, 1, 0, kPi / 2, false);
  std::vector<Element> elements = elementsOf(first);
  ASSERT_GE(elements.size(), 2u);
  EXPECT_EQ(elements[0].type, kCGPathElementMoveToPoint);
  expectPoint(elements[0].points[0], 60, 40, "start of the arc");
  EXPECT_EQ(elements[1].type, kCGPathElementAddCurveToPoint);
  expectPoint(CGPathGetCurrentPoint(first), 50, 50, "end of a counter-clockwise quarter");
  CGPathRelease(first);

  CGMutablePathRef joined = CGPathCreateMutable();
  CGPathMoveToPoint(joined, nullptr, 0, 0);
  // With a current point already set, the arc joins its start with a line instead of beginning
  // with a move.
  CGPathAddArc(joined, &m, 0, 0, 1, 0, kPi / 2, false);
  elements = elementsOf(joined);
  ASSERT_GE(elements.size(), 3u);
  EXPECT_EQ(elements[1].type, kCGPathElementAddLineToPoint);
  expectPoint(elements[1].points[0], 60, 40, "joined by a line");
  CGPathRelease(joined);
}

// curves counts the cubic elements after the arc's leading move, so a case expects 1 + curves
// elements.
struct SweepCase {
  CGFloat start, end;
  bool clockwise;
  CGFloat endX, endY;  // on the unit circle
  size_t curves;       // at most a quarter turn each
};

TEST(StandalonePath, ArcDirectionAndSweep) {
  // Clockwise from 0 to pi/2 goes three quarters round, needing three curves. 5 pi is limited to
  // one turn of four curves ending back at (1,0). Equal angles give only the move, at (-1,0).
  const SweepCase cases[] = {
      {0, kPi / 2, false, 0, 1, 1},       // a quarter, counter-clockwise
      {0, kPi / 2, true, 0, 1, 3},        // the long way round
      {0, -kPi / 2, false, 0, -1, 3},     // counter-clockwise to an earlier angle
      {0, 2 * kPi, false, 1, 0, 4},       // a full circle
      {0, 5 * kPi, false, 1, 0, 4},       // never more than one turn
      {kPi, kPi, false, -1, 0, 0},        // nothing to sweep
  };
  for (const SweepCase& c : cases) {
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddArc(path, nullptr, 0, 0, 1, c.start, c.end, c.clockwise);
    const std::vector<Element> elements = elementsOf(path);
    EXPECT_EQ(elements.size(), 1 + c.curves) << c.start << " to " << c.end << " clockwise " << c.clockwise;
    const CGPoint end = CGPathGetCurrentPoint(path);
    EXPECT_NEAR(end.x, c.endX, 1e-9);
    EXPECT_NEAR(end.y, c.endY, 1e-9);
    CGPathRelease(path);
  }
}

TEST(StandalonePath, EllipseAndRectShapes) {
  CGMutablePathRef path = CGPathCreateMutable();
  // Centre (10,5) with radii 10 and 5: a move to (20,5), four quarter curves, then close. The
  // second curve ends at the left end (0,5).
  CGPathAddEllipseInRect(path, nullptr, CGRectMake(0, 0, 20, 10));
  const std::vector<Element> ellipse = elementsOf(path);
  ASSERT_EQ(ellipse.size(), 6u);
  expectPoint(ellipse[0].points[0], 20, 5, "starts at the right-hand end");
  expectPoint(ellipse[2].points[2], 0, 5, "half way round at the left");
  EXPECT_EQ(ellipse[5].type, kCGPathElementCloseSubpath);
  const CGRect box = CGPathGetBoundingBox(path);
  EXPECT_NEAR(box.size.width, 20, 1e-9);
  EXPECT_NEAR(box.size.height, 10, 1e-9);

  CGMutablePathRef rect = CGPathCreateMutable();
  // A move, three lines and a close. r[2] is the second line, reaching the opposite corner (1+3,
  // 2+4) = (4,6).
  CGPathAddRect(rect, nullptr, CGRectMake(1, 2, 3, 4));
  const std::vector<Element> r = elementsOf(rect);
  ASSERT_EQ(r.size(), 5u);
  expectPoint(r[2].points[0], 4, 6, "opposite corner");
  expectPoint(CGPathGetCurrentPoint(rect), 1, 2, "closing returns to the start");

  CGMutablePathRef copy = CGPathCreateMutableCopy(rect);
  EXPECT_TRUE(CGPathEqualToPath(copy, rect));
  // Appending a path to itself yields exactly twice its five elements, so the source is read as it
  // stood before the append.
  CGPathAddPath(copy, nullptr, copy);
  EXPECT_EQ(elementsOf(copy).size(), 10u) << "adding a path to itself doubles it";
  EXPECT_FALSE(CGPathEqualToPath(copy, rect));
  CGPathRelease(copy);
  CGPathRelease(rect);
  CGPathRelease(path);
}

TEST(ContextPath, PathStaysWhereItWasBuiltAcrossRestore) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  CGContextSaveGState(c);
  CGContextTranslateCTM(c, 20, 20);
  // The rect is fixed in device space as it is added, so it stays at 20..25 after the restore and
  // reports current point (20,20) in the restored user space.
  CGContextAddRect(c, CGRectMake(0, 0, 5, 5));
  CGContextRestoreGState(c);
  EXPECT_FALSE(CGContextIsPathEmpty(c));
  const CGPoint current = CGContextGetPathCurrentPoint(c);
  EXPECT_NEAR(current.x, 20, 1e-9) << "in today's user space";
  EXPECT_NEAR(current.y, 20, 1e-9);
  CGContextFillPath(c);
  // Filling consumes the current path.
  EXPECT_TRUE(CGContextIsPathEmpty(c));
  EXPECT_EQ(canvas.at(22, 22), kBlack);
  EXPECT_EQ(canvas.at(2, 2), kClear);
}

TEST(ContextPath, ShapeHelpersAndClipsKeepTheCurrentPath) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  CGContextMoveToPoint(c, 1, 1);
  CGContextAddLineToPoint(c, 3, 3);
  // Filling, clearing and clipping with rects leave the path built above untouched, so the current
  // point is still (3,3).
  CGContextFillRect(c, CGRectMake(30, 30, 2, 2));
  CGContextClearRect(c, CGRectMake(30, 30, 1, 1));
  CGContextClipToRect(c, CGRectMake(0, 0, 40, 40));
  const CGPoint current = CGContextGetPathCurrentPoint(c);
  EXPECT_NEAR(current.x, 3, 1e-9);
  EXPECT_NEAR(current.y, 3, 1e-9);
}

TEST(ContextPath, StandalonePathAddedUnderTheTransform) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  CGMutablePathRef path = CGPathCreateMutable();
  CGPathAddRect(path, nullptr, CGRectMake(0, 0, 4, 4));
  CGContextScaleCTM(c, 2, 2);
  // The path is transformed by the CTM as it is added: the 4x4 rect scaled by 2 covers pixels
  // 0..7, so (7,7) is inked and (8,8) is not.
  CGContextAddPath(c, path);
  CGContextFillPath(c);
  EXPECT_EQ(canvas.at(7, 7), kBlack);
  EXPECT_EQ(canvas.at(8, 8), kClear);
  CGPathRelease(path);
}

TEST(ContextPath, LineWithoutCurrentPointIsDropped) {
  Canvas canvas;
  // A line with no current point is ignored instead of starting a subpath.
  CGContextAddLineToPoint(canvas.context(), 5, 5);
  EXPECT_TRUE(CGContextIsPathEmpty(canvas.context()));
}

TEST(ContextPath, OnePixelLineFromTheToolkitsPointLandsOnOnePixel) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  // The half-unit shift must make this one-unit line ink exactly pixel (5,4) and nothing else.
  CGContextTranslateCTM(c, 0.5, -0.5);
  CGContextMoveToPoint(c, 5, 5);
  CGContextAddLineToPoint(c, 6, 5);
  CGContextStrokePath(c);
  int inked = 0;
  for (size_t y = 0; y < canvas.height(); ++y)
    for (size_t x = 0; x < canvas.width(); ++x) inked += canvas.at(x, y).a > 0;
  EXPECT_EQ(inked, 1);
  EXPECT_EQ(canvas.at(5, 4), kBlack);
}

TEST(ContextPath, SingularTransformDrawsNothingAndRecovers) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  CGContextSaveGState(c);
  // Scaling x by 0 makes the CTM singular; the fill and stroke below must ink nothing.
  CGContextScaleCTM(c, 0, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
  CGContextAddRect(c, CGRectMake(0, 0, 10, 10));
  CGContextStrokePath(c);
  CGContextRestoreGState(c);
  CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
  EXPECT_EQ(canvas.at(1, 1), kBlack) << "the context still draws";
  // (5,5) staying clear shows the 10x10 fill under the singular transform drew nothing, while the
  // 2x2 fill after the restore inks (1,1).
  EXPECT_EQ(canvas.at(5, 5), kClear);
}

}  // namespace
}  // namespace axotest
