// The coordinate-encoded bitmap that the extension-control tests draw with:
// a drawn pixel tells which source point and sub-image landed on it.
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"

#include <gtest/gtest.h>

using namespace Lattice;
using CompactTest::sourceAt;

TEST(CodedBitmap, DrawnPixelsNameTheirSourcePointAndSubImage)
{
    CBitmap* strip = CompactTest::makeCodedBitmap(40, 30, 2, 7);
    ASSERT_TRUE(strip->isLoaded());
    EXPECT_EQ(strip->getHeight(), 60);

    COffscreenContext offscreen(nullptr, 50, 40);
    strip->draw(&offscreen, CRect(5, 5, 25, 20), CPoint(10, 32));
    const LatticeTest::RGBAImage image = CompactTest::snapshot(offscreen);
    ASSERT_EQ(image.width, 50);

    const struct
    {
        int x, y;
        bool coded;
        int sourceX, sourceY, k;
    } probes[] = {
        {5, 5, true, 10, 32, 8},     // the rectangle's corner shows the offset, in the second image
        {24, 19, true, 29, 46, 8},   // its last pixel
        {4, 5, false, 0, 0, 0},      // left of the rectangle: the black background
        {25, 19, false, 0, 0, 0},    // right of it
        {5, 20, false, 0, 0, 0},     // below it
    };
    for (const auto& probe : probes) {
        const CompactTest::SourcePoint point = sourceAt(image, probe.x, probe.y);
        EXPECT_EQ(point.coded, probe.coded) << probe.x << "," << probe.y;
        if (!probe.coded)
            continue;
        EXPECT_EQ(point.x, probe.sourceX) << probe.x << "," << probe.y;
        EXPECT_EQ(point.y, probe.sourceY) << probe.x << "," << probe.y;
        EXPECT_EQ(point.k, probe.k) << probe.x << "," << probe.y;
    }
    EXPECT_FALSE(sourceAt(image, -1, 0).coded);
    EXPECT_FALSE(sourceAt(image, 50, 0).coded);
    strip->release();
}
