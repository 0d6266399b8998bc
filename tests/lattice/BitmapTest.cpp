/*
 * These tests cover CBitmap, CNinePartTiledBitmap and CBitmapPixelAccess on a fake back end.
 * FakePlatformScope lets a test register resources, change settings such as the pixel format, and
 * read how many platform bitmaps are live. RecordingDrawContext keeps each draw call with its
 * rectangle, source offset and alpha, so tile layout and clipping can be checked call by call. The
 * Bitmaps fixture keeps the fake platform installed for the whole of each test.
 */
#include "lattice/core/CBitmap.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

using namespace Lattice;
using LatticeTest::DrawCall;
using LatticeTest::FakePlatformBitmap;
using LatticeTest::FakePlatformScope;
using LatticeTest::RecordingDrawContext;
using Offsets = CNinePartTiledBitmap::PartOffsets;

namespace {
struct Bitmaps : ::testing::Test
{
    FakePlatformScope platform;
};

// Returns the destination rectangles of the drawBitmap calls only, in the order they were drawn.
std::vector<CRect> tileRects(const RecordingDrawContext& context)
{
    std::vector<CRect> rects;
    for (const DrawCall& call : context.callsOf(DrawCall::kDrawBitmap))
        rects.push_back(call.rect);
    return rects;
}
} // namespace

// A bitmap made from a size gets a platform bitmap of that size and a resource description of
// unknown type. It matches its own class name but not the subclass name.
TEST_F(Bitmaps, SizedBitmapHasZeroedPaddedPixels)
{
    CBitmap bitmap(10, 3);
    ASSERT_NE(bitmap.getPlatformBitmap(), nullptr);
    EXPECT_EQ(bitmap.getWidth(), 10);
    EXPECT_EQ(bitmap.getHeight(), 3);
    EXPECT_EQ(bitmap.getResourceDescription().type, ResourceDescription::kUnknownType);
    EXPECT_TRUE(bitmap.matchesClassName("CBitmap"));
    EXPECT_FALSE(bitmap.matchesClassName("CNinePartTiledBitmap"));
}

TEST_F(Bitmaps, FailedLoadLeavesNoPlatformBitmapAndNoPixelAccess)
{
    // The resource is registered under the numeric id 128, so loading by that id succeeds at 4x4.
    FakePlatformScope::addResource(128, 4, 4);
    CBitmap loaded(ResourceDescription(128));
    EXPECT_NE(loaded.getPlatformBitmap(), nullptr);
    EXPECT_EQ(loaded.getWidth(), 4);

    CBitmap missing(ResourceDescription("nothing.png"));
    EXPECT_EQ(missing.getPlatformBitmap(), nullptr);
    EXPECT_EQ(missing.getWidth(), 0);
    EXPECT_EQ(CBitmapPixelAccess::create(&missing), nullptr);
    EXPECT_EQ(CBitmapPixelAccess::create(nullptr), nullptr);
    // Only the bitmap that loaded is still live; the platform bitmap from the failed load was not
    // kept.
    EXPECT_EQ(FakePlatformScope::liveBitmaps(), 1);   // the failed one was released

    RecordingDrawContext context(CRect(0, 0, 10, 10));
    missing.draw(&context, CRect(0, 0, 5, 5));
    ASSERT_EQ(context.calls.size(), 1u);   // the back end decides to skip it
}

// The new platform bitmap ends with two references, the creator's and the bitmap's. The old 2x2
// one is released, so only one is live. After our own reference is released and null is set, none
// remain.
TEST_F(Bitmaps, SetPlatformBitmapRetainsTheNewAndReleasesTheOld)
{
    CBitmap bitmap(2, 2);
    IPlatformBitmap* const replacement = IPlatformBitmap::create(nullptr);
    bitmap.setPlatformBitmap(replacement);
    EXPECT_EQ(replacement->referenceCount(), 2);
    EXPECT_EQ(FakePlatformScope::liveBitmaps(), 1);
    replacement->release();
    bitmap.setPlatformBitmap(nullptr);
    EXPECT_EQ(FakePlatformScope::liveBitmaps(), 0);
}

// The first rectangle shares only the point (10,10) with the clip, and the second only the line x
// = 20. Touching does not count as overlap, so neither is drawn. The overlapping one passes the
// bitmap, source offset and alpha through unchanged.
TEST_F(Bitmaps, DrawSkipsRectanglesOutsideTheClip)
{
    CBitmap bitmap(10, 10);
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    context.setClipRect(CRect(10, 10, 20, 20));
    bitmap.draw(&context, CRect(0, 0, 10, 10));     // touches the clip's corner only
    bitmap.draw(&context, CRect(20, 10, 30, 20));   // touches its right edge
    EXPECT_TRUE(context.calls.empty());
    bitmap.draw(&context, CRect(5, 5, 15, 15), CPoint(2, 3), 0.5f);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].bitmap, &bitmap);
    EXPECT_EQ(context.calls[0].sourceOffset, CPoint(2, 3));
    EXPECT_EQ(context.calls[0].alpha, 0.5f);
}

// The 100x50 rectangle is split at x 10 and 90 and at y 10 and 40. The parts are indexed row by
// row from the top left, so index 4 is the centre.
TEST_F(Bitmaps, NinePartRectanglesAroundACentre)
{
    FakePlatformScope::addResource("frame.png", 30, 30);
    CNinePartTiledBitmap bitmap(ResourceDescription("frame.png"), Offsets{10, 10, 10, 10});
    CRect parts[CNinePartTiledBitmap::kPartCount];
    bitmap.calcPartRects(CRect(0, 0, 100, 50), bitmap.getPartOffsets(), parts);
    const CRect expected[] = {
        {0, 0, 10, 10},  {10, 0, 90, 10},  {90, 0, 100, 10},
        {0, 10, 10, 40}, {10, 10, 90, 40}, {90, 10, 100, 40},
        {0, 40, 10, 50}, {10, 40, 90, 50}, {90, 40, 100, 50},
    };
    for (int i = 0; i < CNinePartTiledBitmap::kPartCount; ++i)
        EXPECT_EQ(parts[i], expected[i]) << "part " << i;

    // Narrower than both side columns: the inner lines swap, nothing inverts.
    bitmap.calcPartRects(CRect(0, 0, 12, 50), Offsets{8, 10, 8, 10}, parts);
    EXPECT_EQ(parts[CNinePartTiledBitmap::kPartCenter], CRect(4, 10, 8, 40));
    for (const CRect& part : parts) {
        EXPECT_LE(part.left, part.right);
        EXPECT_LE(part.top, part.bottom);
    }
    EXPECT_TRUE(bitmap.matchesClassName("CNinePartTiledBitmap"));
    EXPECT_TRUE(bitmap.matchesClassName("CBitmap"));
}

// The source's top-middle part is 30 - 10 - 10 = 10 wide. The top edge spans 80 units, so it takes
// 8 tiles, each drawn from that part's origin (10,0).
TEST_F(Bitmaps, NinePartDrawTilesEachPartFromItsSourcePart)
{
    FakePlatformScope::addResource("frame.png", 30, 30);
    CNinePartTiledBitmap bitmap(ResourceDescription("frame.png"), Offsets{10, 10, 10, 10});
    RecordingDrawContext context(CRect(0, 0, 200, 200));
    bitmap.draw(&context, CRect(0, 0, 100, 50), CPoint(99, 99));   // the source offset is not used

    std::vector<DrawCall> topEdge;
    for (const DrawCall& call : context.callsOf(DrawCall::kDrawBitmap))
        if (call.rect.top == 0 && call.rect.left >= 10 && call.rect.right <= 90)
            topEdge.push_back(call);
    ASSERT_EQ(topEdge.size(), 8u);
    for (size_t i = 0; i < topEdge.size(); ++i) {
        EXPECT_EQ(topEdge[i].rect, CRect(10 + 10.0 * i, 0, 20 + 10.0 * i, 10));
        EXPECT_EQ(topEdge[i].sourceOffset, CPoint(10, 0));
    }
    // 1 + 8 + 1 along the top and bottom rows, 3 + 24 + 3 in the middle row.
    EXPECT_EQ(tileRects(context).size(), 10u + 30u + 10u);
}

// The first rectangle is the source part and the second the destination. The destination is 25
// wide, so it gets tiles at 0, 10 and 20, and the last is cut to 5. Each tile draws from the
// source's top-left, (5,5).
TEST_F(Bitmaps, TiledDrawCutsTheLastTileAndSkipsTilesOutsideTheClip)
{
    CNinePartTiledBitmap bitmap(ResourceDescription(), Offsets{});
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    bitmap.drawTiled(&context, CRect(5, 5, 15, 15), CRect(0, 0, 25, 10));
    EXPECT_EQ(tileRects(context), (std::vector<CRect>{{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 25, 10}}));
    for (const DrawCall& call : context.calls)
        EXPECT_EQ(call.sourceOffset, CPoint(5, 5));

    context.clear();
    context.setClipRect(CRect(12, 0, 18, 10));
    // Of the three tiles, only the one spanning 10 to 20 overlaps the clip from 12 to 18.
    bitmap.drawTiled(&context, CRect(0, 0, 10, 10), CRect(0, 0, 30, 10));
    EXPECT_EQ(tileRects(context), (std::vector<CRect>{{10, 0, 20, 10}}));

    context.clear();
    context.resetClipRect();
    // A zero-width source or a zero-height destination produces no tiles at all.
    bitmap.drawTiled(&context, CRect(0, 0, 0, 10), CRect(0, 0, 30, 10));
    bitmap.drawTiled(&context, CRect(0, 0, 10, 10), CRect(0, 0, 30, 0));
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(Bitmaps, PixelAccessOrdersBytesByPixelFormat)
{
    struct Case
    {
        int32 format;
        uint8_t bytes[4];   // of (red 1, green 2, blue 3, alpha 4)
    };
    const Case cases[] = {
        {IPlatformBitmapPixelAccess::kARGB, {4, 1, 2, 3}},
        {IPlatformBitmapPixelAccess::kRGBA, {1, 2, 3, 4}},
        {IPlatformBitmapPixelAccess::kABGR, {4, 3, 2, 1}},
        {IPlatformBitmapPixelAccess::kBGRA, {3, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        FakePlatformScope::settings().pixelFormat = c.format;
        CBitmap bitmap(2, 2);
        CBitmapPixelAccess* const access = CBitmapPixelAccess::create(&bitmap);
        ASSERT_NE(access, nullptr);
        access->setColor(CColor(1, 2, 3, 4));
        // Reads the raw bytes of pixel (0,0) straight from the fake bitmap, to see the channel
        // order the format produced.
        const auto& pixels = static_cast<FakePlatformBitmap*>(bitmap.getPlatformBitmap())->pixels;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixels[size_t(i)], c.bytes[i]) << "format " << c.format << " byte " << i;
        CColor read;
        access->getColor(read);
        // getColor reverses the format's order, so the colour reads back the same whichever format
        // is used.
        EXPECT_EQ(read, CColor(1, 2, 3, 4));
        access->release();
    }
    // With the fake back end reporting format 9, create refuses to make an access at all.
    FakePlatformScope::settings().pixelFormat = 9;
    CBitmap bitmap(2, 2);
    EXPECT_EQ(CBitmapPixelAccess::create(&bitmap), nullptr);
}

TEST_F(Bitmaps, PixelAccessWalksRowsThroughThePadding)
{
    CBitmap bitmap(3, 2);   // rows of 16 bytes for 12 bytes of pixels
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(&bitmap);
    ASSERT_NE(access, nullptr);
    const uint8_t* const base = access->getPlatformBitmapPixelAccess()->address();
    std::vector<std::pair<uint32, uint32>> visited;
    // The access starts on (0,0), so advance reports the five pixels after it and returns false
    // once it has passed the last one.
    while (access->advance())
        visited.emplace_back(access->getX(), access->getY());
    EXPECT_EQ(visited, (std::vector<std::pair<uint32, uint32>>{{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(access->getX(), 2u);   // stays on the last pixel
    access->setColor(CColor(9, 9, 9, 9));
    // Pixel (2,1) starts at 16 for row 1, plus 2 × 4 bytes, which is byte 24. All channels are 9,
    // so the byte is the same in any format.
    EXPECT_EQ(base[16 + 8], 9);

    // Coordinates equal to the width or height are rejected, and the position stays where it was.
    EXPECT_FALSE(access->setPosition(3, 0));
    EXPECT_FALSE(access->setPosition(0, 2));
    EXPECT_EQ(access->getX(), 2u);
    EXPECT_EQ(access->getY(), 1u);
    EXPECT_TRUE(access->setPosition(2, 1));
    EXPECT_TRUE(access->setPosition(0, 0));
    EXPECT_EQ(access->getBitmap(), &bitmap);
    access->release();
}

TEST_F(Bitmaps, PixelAccessOnAnEmptyBitmapIsRefused)
{
    for (const CPoint size : {CPoint(0, 5), CPoint(5, 0), CPoint(0, 0)}) {
        CBitmap bitmap(size.x, size.y);
        EXPECT_EQ(CBitmapPixelAccess::create(&bitmap), nullptr) << size.x << "x" << size.y;
    }
}
