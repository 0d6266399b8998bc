/*
 * Checks that a bitmap view draws its bitmap starting at its stored offset, clipped to both its
 * own rectangle and the update rectangle, and clears its dirty flag after every draw, including
 * when it has no bitmap. The coded bitmap makes each drawn pixel report its source column and row,
 * with the column read modulo 256, so each probe names exactly which bitmap point landed there. A
 * clone keeps the offset.
 */
#include "extension-controls/CBitmapView.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"

#include <gtest/gtest.h>

using namespace Lattice;
using namespace CompactTest;

namespace {

// Source row and column drawn at a pixel, or (-1, -1) where nothing landed.
std::pair<int, int> drawnFrom(const LatticeTest::RGBAImage& image, int x, int y)
{
    // Pixels the bitmap never reached read as not coded, and those map to (-1, -1).
    const SourcePoint source = sourceAt(image, x, y);
    return source.coded ? std::make_pair(source.x, source.y) : std::make_pair(-1, -1);
}

TEST(BitmapView, ShowsTheBitmapFromItsOffsetAndOnlyInsideTheUpdate)
{
    CBitmap* panel = makeCodedBitmap(400, 300);
    CBitmapView strip(CRect(0, 0, 400, 160), panel, CPoint(0, 0));
    EXPECT_FALSE(strip.isDirty());
    EXPECT_TRUE(strip.matchesClassName("CBitmapView"));
    EXPECT_TRUE(strip.matchesClassName("CControl"));
    EXPECT_EQ(strip.getTag(), 0);
    EXPECT_EQ(strip.getListener(), nullptr);

    {
        // The surface is taller than the 160-row view, so row 160 exists and can prove that
        // nothing was drawn below the view.
        COffscreenContext surface(nullptr, 400, 300);
        strip.setDirty(true);
        strip.draw(&surface);
        const auto image = snapshot(surface);
        EXPECT_EQ(drawnFrom(image, 10, 0), std::make_pair(10, 0));
        EXPECT_EQ(drawnFrom(image, 399, 159), std::make_pair(399 % 256, 159));
        EXPECT_EQ(drawnFrom(image, 10, 160), std::make_pair(-1, -1));  // the 161st row stays empty
        EXPECT_FALSE(strip.isDirty());
    }

    struct Case
    {
        const char* name;
        CRect update;
        CPoint probe;
        std::pair<int, int> from;
    };
    // Source point = probe - view origin + offset, so the "inside" probe (100, 50) shows (100 - 20
    // + 30, 50 - 10 + 40) = (110, 80). The "partly outside" update (350, 100, 500, 200) is cut to
    // (350, 100, 420, 170), so x 420 and rows from 170 on stay empty, while (369, 169) shows
    // source (379 - 256, 199).
    CBitmapView moved(CRect(20, 10, 420, 170), panel, CPoint(30, 40));
    const Case cases[] = {
        {"inside", CRect(100, 50, 120, 60), CPoint(100, 50), {100 - 20 + 30, 50 - 10 + 40}},
        {"inside, outside the update", CRect(100, 50, 120, 60), CPoint(130, 50), {-1, -1}},
        {"partly outside", CRect(350, 100, 500, 200), CPoint(350, 100), {360 % 256, 130}},
        {"partly outside, cut at the view", CRect(350, 100, 500, 200), CPoint(420, 100), {-1, -1}},
        {"partly outside, last row", CRect(350, 100, 500, 200), CPoint(369, 169), {369 - 20 + 30 - 256, 199}},
        {"wholly outside", CRect(0, 200, 50, 260), CPoint(10, 220), {-1, -1}},
    };
    for (const Case& c : cases) {
        COffscreenContext surface(nullptr, 500, 300);
        // Each case marks the view dirty first, so the check after it shows that drawInUpdateRect
        // clears the flag even when the update misses the view entirely.
        moved.setDirty(true);
        moved.drawInUpdateRect(&surface, c.update);
        EXPECT_EQ(drawnFrom(snapshot(surface), int(c.probe.x), int(c.probe.y)), c.from) << c.name;
        EXPECT_FALSE(moved.isDirty()) << c.name;
    }
    // The bass editor's numbers: a view at the origin.
    {
        COffscreenContext surface(nullptr, 500, 300);
        // Here the update (350, 100, 500, 200) meets the view (0, 0, 400, 160) only in (350, 100,
        // 400, 160), so column 349 and row 160 stay empty.
        strip.drawInUpdateRect(&surface, CRect(350, 100, 500, 200));
        const auto image = snapshot(surface);
        EXPECT_EQ(drawnFrom(image, 350, 100), std::make_pair(350 % 256, 100));
        EXPECT_EQ(drawnFrom(image, 399, 159), std::make_pair(399 % 256, 159));
        EXPECT_EQ(drawnFrom(image, 349, 100), std::make_pair(-1, -1));
        EXPECT_EQ(drawnFrom(image, 350, 160), std::make_pair(-1, -1));
    }

    // clone returns a new object that the test must release; the panel's own reference is released
    // after it.
    CBitmapView* copy = static_cast<CBitmapView*>(moved.clone());
    EXPECT_EQ(copy->getBitmapOffset(), CPoint(30, 40));
    copy->release();
    panel->release();

    // A view built without a bitmap must still run both draw paths, clear its dirty flag and leave
    // the surface blank.
    CBitmapView bare(CRect(0, 0, 40, 40), nullptr);
    bare.setDirty(true);
    COffscreenContext surface(nullptr, 40, 40);
    bare.draw(&surface);
    bare.drawInUpdateRect(&surface, CRect(0, 0, 40, 40));
    EXPECT_FALSE(bare.isDirty());
    EXPECT_EQ(drawnFrom(snapshot(surface), 20, 20), std::make_pair(-1, -1));
}

} // namespace
