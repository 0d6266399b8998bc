/*
 * Checks that CGraphicsPath records each append as one element holding its values, through a
 * recording subclass whose changeCount the tests expect to rise per change report. A rounded
 * rectangle becomes a begin on the top edge, four clockwise quarter arcs in the corner squares and
 * a close, whichever way round the rectangle's corners are given. addPath copies another path's
 * elements through an optional transform, moving points and arc rectangles but not angles, and
 * reports one change for the whole batch.
 */
#include "lattice/core/CGraphicsPath.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

using namespace Lattice;
using Element = CGraphicsPath::Element;
using LatticeTest::RecordingGraphicsPath;

namespace {
// An arc's expected bounding square with its start and end angles in degrees.
struct ExpectedArc
{
    CRect rect;
    double start, end;
};

// Asserts the six elements a 100 by 40 rectangle with radius 5 must give; both round-rect checks
// feed it that same rectangle.
void expectRoundRect(const CGraphicsPath& path)
{
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].type, Element::kBeginSubpath);
    // The subpath begins at x 95, where the top-right arc starts: right edge 100 minus radius 5.
    EXPECT_EQ(e[0].point(), CPoint(95, 0));
    // Each corner square is twice the radius, 10 wide, taken clockwise from top right; each arc
    // sweeps the 90 degrees facing its corner, from 270 to 360 at top right.
    const ExpectedArc arcs[] = {
        {{90, 0, 100, 10}, 270, 360},
        {{90, 30, 100, 40}, 0, 90},
        {{0, 30, 10, 40}, 90, 180},
        {{0, 0, 10, 10}, 180, 270},
    };
    for (int i = 0; i < 4; ++i) {
        // Elements 1 to 4 are the arcs, between the begin at 0 and the close at 5.
        const Element& arc = e[size_t(i) + 1];
        EXPECT_EQ(arc.type, Element::kArc);
        EXPECT_EQ(arc.rect(), arcs[i].rect) << i;
        EXPECT_EQ(arc.startAngle(), arcs[i].start);
        EXPECT_EQ(arc.endAngle(), arcs[i].end);
        EXPECT_TRUE(arc.clockwise);
    }
    EXPECT_EQ(e[5].type, Element::kCloseSubpath);
}
} // namespace

TEST(GraphicsPath, RoundRectIsFourClockwiseCornerArcsOfTheNormalisedRect)
{
    RecordingGraphicsPath path;
    path.addRoundRect(CRect(0, 0, 100, 40), 5);
    expectRoundRect(path);
    // Six elements and six change reports: the round rect reports each append on its own, not as
    // one batch.
    EXPECT_EQ(path.changeCount, 6);

    RecordingGraphicsPath inverted;
    // Left past right and top past bottom: the path normalises the rectangle, so the elements
    // match exactly.
    inverted.addRoundRect(CRect(100, 40, 0, 0), 5);
    expectRoundRect(inverted);
}

TEST(GraphicsPath, EachAppendRecordsItsValuesAndReportsTheChange)
{
    RecordingGraphicsPath path;
    path.beginSubpath(CPoint(1, 2));
    path.addLine(CPoint(3, 4));
    path.addBezierCurve(CPoint(5, 6), CPoint(7, 8), CPoint(9, 10));
    path.addEllipse(CRect(0, 0, 4, 4));
    path.addRect(CRect(1, 1, 2, 2));
    // false asks for a counter-clockwise arc, kept on the element as clockwise being false.
    path.addArc(CRect(0, 0, 10, 10), 0, 90, false);
    path.closeSubpath();
    const auto& e = path.elements();
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(path.changeCount, 7);
    const Element::Type kinds[] = {Element::kBeginSubpath, Element::kLine, Element::kBezierCurve, Element::kEllipse,
                                   Element::kRect, Element::kArc, Element::kCloseSubpath};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(e[i].type, kinds[i]);
    // A curve's two control points and its end point are points 0, 1 and 2 in the order passed.
    EXPECT_EQ(e[2].point(0), CPoint(5, 6));
    EXPECT_EQ(e[2].point(1), CPoint(7, 8));
    EXPECT_EQ(e[2].point(2), CPoint(9, 10));
    EXPECT_FALSE(e[5].clockwise);
}

TEST(GraphicsPath, AddPathTransformsPointsKeepsAnglesAndLeavesTheSourceAlone)
{
    RecordingGraphicsPath source;
    // The source mixes an arc with a subpath so both a rectangle and plain points pass through the
    // transform.
    source.addArc(CRect(0, 0, 10, 10), 45, 135, true);
    source.beginSubpath(CPoint(1, 1));
    source.addBezierCurve(CPoint(1, 2), CPoint(3, 4), CPoint(5, 6));
    source.closeSubpath();

    RecordingGraphicsPath target;
    const CGraphicsTransform move = CGraphicsTransform::translation(10, 20);
    // Four elements arrive, yet only one change is reported.
    target.addPath(source, &move);
    EXPECT_EQ(target.changeCount, 1);
    const auto& e = target.elements();
    ASSERT_EQ(e.size(), 4u);
    // Translation by (10, 20) moves the arc rectangle (0, 0, 10, 10) to (10, 20, 20, 30) while its
    // angles stay 45 and 135.
    EXPECT_EQ(e[0].rect(), CRect(10, 20, 20, 30));
    EXPECT_EQ(e[0].startAngle(), 45);
    EXPECT_EQ(e[0].endAngle(), 135);
    EXPECT_TRUE(e[0].clockwise);
    EXPECT_EQ(e[1].point(), CPoint(11, 21));
    // The curve's end (5, 6) plus (10, 20) gives (15, 26).
    EXPECT_EQ(e[2].point(2), CPoint(15, 26));
    EXPECT_EQ(source.elements()[0].rect(), CRect(0, 0, 10, 10));

    RecordingGraphicsPath plain;
    // Without a transform the points are copied unchanged.
    plain.addPath(source);
    EXPECT_EQ(plain.elements()[1].point(), CPoint(1, 1));
    plain.addPath(plain);   // into itself: the elements once more
    // Four elements become eight: appending a path to itself copies what was there and does not
    // also pick up what it is adding.
    EXPECT_EQ(plain.elements().size(), 8u);
}

TEST(GraphicsPath, EmptyPathAnswersOrigin)
{
    RecordingGraphicsPath path;
    // An empty path answers the origin and an empty rectangle rather than failing.
    EXPECT_EQ(path.currentPosition(), CPoint(0, 0));
    EXPECT_EQ(path.boundingBox(), CRect());
    EXPECT_TRUE(path.matchesClassName("CGraphicsPath"));
}

TEST(Gradient, OffsetsAreLimitedToTheUnitRange)
{
    RecordingGraphicsPath path;
    // The offsets -0.5 and 1.5 are clamped to 0 and 1.
    CGradient* const gradient = path.createGradient(-0.5, 1.5, kRedCColor, kBlueCColor);
    EXPECT_EQ(gradient->getStartOffset(), 0);
    EXPECT_EQ(gradient->getEndOffset(), 1);
    EXPECT_EQ(gradient->getStartColor(), kRedCColor);
    EXPECT_EQ(gradient->getEndColor(), kBlueCColor);
    EXPECT_TRUE(gradient->matchesClassName("CGradient"));
    // The caller holds the gradient's single reference and must release it.
    EXPECT_EQ(gradient->referenceCount(), 1);
    gradient->release();
}
