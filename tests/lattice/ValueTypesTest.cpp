/*
 * Unit checks for the value types: CRect intersection, overlap, size and corner helpers, and
 * CColor defaults, equality and lookup by description name. It also covers CLineStyle ownership of
 * its dash array, the standard fonts made by initToolkitGlobals, CGraphicsTransform point mapping
 * and fourCharCode. Most tests are tables of cases run through one loop, printing the case on
 * failure where a name is available.
 */
#include "lattice/core/CFontDesc.h"
#include "lattice/core/LatticeGlobals.h"
#include "lattice/core/LatticeTypes.h"

#include <gtest/gtest.h>

using namespace Lattice;

TEST(Rect, BoundNeverInverts)
{
    struct Case
    {
        CRect a, b, expected;
    };
    // bound keeps the overlap of both rectangles, and when there is none it holds right and bottom
    // at left and top. For the disjoint-in-x case, left becomes 20 and right becomes min(10, 30) =
    // 10, which is raised to 20, giving zero width at the second rectangle's edge.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},     // overlap
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},         // inside
        {{0, 0, 10, 10}, {20, 0, 30, 10}, {20, 0, 20, 10}},   // disjoint in x: zero width
        {{0, 0, 10, 10}, {0, 20, 10, 30}, {0, 20, 10, 20}},   // disjoint in y: zero height
        {{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}}, // touching corner
    };
    for (const Case& c : cases) {
        CRect r = c.a;
        r.bound(c.b);
        EXPECT_EQ(r, c.expected);
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
    }
}

TEST(Rect, OverlapRejectsTouchingEdges)
{
    struct Case
    {
        CRect a, b;
        bool overlaps;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false},   // shares the right edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false},   // shares the bottom edge
        {{0, 0, 10, 10}, {-5, -5, 0.5, 0.5}, true},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, false},      // zero width
    };
    // Each pair is checked both ways, so overlaps must be symmetric. Touching edges do not count,
    // and a zero-width rectangle overlaps nothing, even inside the other.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.overlaps(c.b), c.overlaps);
        EXPECT_EQ(c.b.overlaps(c.a), c.overlaps);
    }
}

TEST(Rect, SizeOffsetAndCorners)
{
    CRect r(10, 20, 40, 60);
    EXPECT_EQ(r.topLeft(), CPoint(10, 20));
    // size gives width and height as a point: 40 - 10 = 30 and 60 - 20 = 40.
    EXPECT_EQ(r.size(), CPoint(30, 40));
    // setSize keeps the top-left corner and moves the right and bottom edges.
    r.setSize(CPoint(5, 6));
    EXPECT_EQ(r, CRect(10, 20, 15, 26));
    r.offset(-10, 4);
    EXPECT_EQ(r, CRect(0, 24, 5, 30));
    // fromCorners sorts each coordinate, so the order of the two corners does not matter.
    EXPECT_EQ(CRect::fromCorners(CPoint(8, 1), CPoint(4, 9)), CRect(4, 1, 8, 9));
    EXPECT_EQ(CRect::fromCorners(CPoint(4, 9), CPoint(8, 1)), CRect(4, 1, 8, 9));
    CPoint p;
    p.assign(CPoint(3, 4));
    EXPECT_EQ(p, CPoint(3, 4));
}

TEST(Color, DefaultIsOpaqueWhiteAndEqualityTakesAllFourComponents)
{
    EXPECT_EQ(CColor(), CColor(255, 255, 255, 255));
    EXPECT_NE(CColor(1, 2, 3, 4), CColor(1, 2, 3, 5));
    EXPECT_NE(CColor(1, 2, 3, 4), CColor(0, 2, 3, 4));
}

TEST(Color, StandardColoursAndTheirDescriptionNames)
{
    struct Case
    {
        const char* name;
        CColor color;
    };
    const Case cases[] = {
        {"~ TransparentCColor", {255, 255, 255, 0}}, {"~ BlackCColor", {0, 0, 0, 255}},
        {"~ WhiteCColor", {255, 255, 255, 255}},     {"~ GreyCColor", {127, 127, 127, 255}},
        {"~ RedCColor", {255, 0, 0, 255}},           {"~ GreenCColor", {0, 255, 0, 255}},
        {"~ BlueCColor", {0, 0, 255, 255}},          {"~ YellowCColor", {255, 255, 0, 255}},
        {"~ MagentaCColor", {255, 0, 255, 255}},     {"~ CyanCColor", {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // found starts at a value no standard colour has, so a lookup that fails to write it would
        // show.
        CColor found(1, 1, 1, 1);
        ASSERT_TRUE(standardColorByName(c.name, found)) << c.name;
        EXPECT_EQ(found, c.color) << c.name;
    }
    // A failed lookup, whether the name is unknown or null, must leave the colour untouched.
    CColor unchanged(1, 1, 1, 1);
    EXPECT_FALSE(standardColorByName("~ PurpleCColor", unchanged));
    EXPECT_FALSE(standardColorByName(nullptr, unchanged));
    EXPECT_EQ(unchanged, CColor(1, 1, 1, 1));
    // Grey is 127, not 128.
    EXPECT_EQ(kGreyCColor, CColor(127, 127, 127, 255));
}

TEST(LineStyle, CopiesOwnTheirDashArray)
{
    const CCoord lengths[] = {2, 3};
    CLineStyle* source = new CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinBevel, 1.5, 2, lengths);
    // Copy construction duplicates the dash array: the pointers differ, and changing and then
    // deleting the source must leave the copy's two lengths intact.
    CLineStyle copy(*source);
    EXPECT_NE(copy.getDashLengths(), source->getDashLengths());
    source->setDashLengths(1, lengths);
    delete source;
    ASSERT_EQ(copy.getDashCount(), 2);
    EXPECT_EQ(copy.getDashLengths()[0], 2);
    EXPECT_EQ(copy.getDashLengths()[1], 3);
    EXPECT_EQ(copy.getLineCap(), CLineStyle::kLineCapRound);
    EXPECT_EQ(copy.getLineJoin(), CLineStyle::kLineJoinBevel);
    EXPECT_EQ(copy.getDashPhase(), 1.5);

    // Assigning over a style replaces its array.
    copy = kLineSolid;
    EXPECT_EQ(copy.getDashCount(), 0);
    EXPECT_EQ(copy.getDashLengths(), nullptr);
    EXPECT_EQ(copy, kLineSolid);
}

TEST(LineStyle, CountWithoutArrayIsSolid)
{
    // A count of 3 with no lengths collapses to a solid style with count 0, and copying keeps it
    // that way.
    const CLineStyle style(0, 0, 0, 3, nullptr);
    const CLineStyle copy(style);
    EXPECT_EQ(copy.getDashCount(), 0);
    EXPECT_EQ(copy.getDashLengths(), nullptr);
}

TEST(LineStyle, StandardStyles)
{
    EXPECT_EQ(kLineSolid.getDashCount(), 0);
    ASSERT_EQ(kLineOnOffDash.getDashCount(), 2);
    EXPECT_EQ(kLineOnOffDash.getDashLengths()[0], 1);
    EXPECT_EQ(kLineOnOffDash.getDashLengths()[1], 1);
    EXPECT_NE(kLineSolid, kLineOnOffDash);
}

TEST(StandardFonts, NamesSizesAndNoPlatformFontUntilAsked)
{
    struct Case
    {
        CFontDesc* font;
        const char* descriptionName;
        const char* fontName;
        CCoord size;
    };
    // Creates the standard fonts. Each is held once (reference count 1), and no platform font
    // exists until something asks for one.
    initToolkitGlobals(1);
    const Case cases[] = {
        {kSystemFont, "~ SystemFont", "Lucida Grande", 12},
        {kNormalFontVeryBig, "~ NormalFontVeryBig", "Arial", 18},
        {kNormalFontBig, "~ NormalFontBig", "Arial", 14},
        {kNormalFont, "~ NormalFont", "Arial", 12},
        {kNormalFontSmall, "~ NormalFontSmall", "Arial", 11},
        {kNormalFontSmaller, "~ NormalFontSmaller", "Arial", 10},
        {kNormalFontVerySmall, "~ NormalFontVerySmall", "Arial", 9},
        {kSymbolFont, "~ SymbolFont", "Symbol", 12},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.font, nullptr) << c.descriptionName;
        EXPECT_EQ(standardFontByName(c.descriptionName), c.font);
        EXPECT_STREQ(c.font->getName(), c.fontName);
        EXPECT_EQ(c.font->getSize(), c.size);
        EXPECT_EQ(c.font->getStyle(), 0);
        EXPECT_EQ(c.font->referenceCount(), 1);
        EXPECT_EQ(c.font->existingPlatformFont(), nullptr);
    }
    EXPECT_EQ(standardFontByName("~ NoSuchFont"), nullptr);
    // Asking again does not make a second set.
    CFontDesc* const system = kSystemFont;
    // Calling again, first with 1 and then with 0, keeps the same objects in the globals.
    initToolkitGlobals(1);
    initToolkitGlobals(0);
    EXPECT_EQ(kSystemFont, system);
}

TEST(Transform, MapsPointsAsTheMatrixSays)
{
    // The six values are laid out so that x' = 2x + 1y + 10 and y' = 0.5x + 3y + 20; (1, 2) maps
    // to (14, 26.5).
    const CGraphicsTransform t(2, 1, 0.5, 3, 10, 20);
    EXPECT_EQ(t.transform(CPoint(1, 2)), CPoint(2 * 1 + 1 * 2 + 10, 0.5 * 1 + 3 * 2 + 20));
    // The first character goes to the highest byte: 'i' is 0x69 and 'r' is 0x72.
    EXPECT_EQ(fourCharCode("ictr"), 0x69637472u);
}
