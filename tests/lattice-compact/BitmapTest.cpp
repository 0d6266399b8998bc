/*
 * Tests that CBitmap loads images from a bundle, refuses ones it must not load, and draws them
 * with alpha, key colour and offsets. Each test builds its images in the fixture's TestBundle,
 * constructs CBitmaps from a numeric identifier or a file name, and checks the loaded state and
 * size. Drawing tests render into a COffscreenContext and read pixels back through snapshot and
 * pixelOf. Two stand-alone tests cover the key-colour byte copier and sizes that cannot be
 * allocated.
 */
#include "common/BitmapBounds.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/TestBundle.h"
#include "tests/support/BlackPNG.h"

#include <AxoStandin/CGProbe.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace Lattice;
using namespace CompactTest;

namespace {

using Pixel = std::array<int, 4>;

// Every one of the four channels must lie within the tolerance, so with the default of 3 a
// measured 125 against an expected 127 passes and 123 fails; blending rounds differently from one
// renderer to another.
bool near(const Pixel& actual, const Pixel& expected, int tolerance = 3)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(actual[i] - expected[i]) > tolerance)
            return false;
    return true;
}

class CompactBitmap : public ::testing::Test
{
protected:
    TestBundle bundle;
};

// Identifier 229 resolves to the name bmp00229 with the .png tried first, so the 4×3 green image
// wins over the 6×5 red BMP.
TEST_F(CompactBitmap, AnIdentifierFindsThePngBeforeTheBmp)
{
    ASSERT_TRUE(bundle.addImage("bmp00229.png", solidImage(4, 3, 0, 255, 0)));
    ASSERT_TRUE(bundle.addImage("bmp00229.bmp", solidImage(6, 5, 255, 0, 0)));
    CBitmap bitmap(ResourceDescription(229));
    ASSERT_TRUE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 4);
    EXPECT_EQ(bitmap.getHeight(), 3);

    // An explicit name skips the PNG-first lookup and loads the BMP.
    EXPECT_TRUE(bitmap.loadFromResource(ResourceDescription("bmp00229.bmp")));
    EXPECT_EQ(bitmap.getWidth(), 6);
    // A failed load leaves the bitmap unloaded with width 0 instead of keeping the previous image.
    EXPECT_FALSE(bitmap.loadFromResource(ResourceDescription(230)));
    EXPECT_FALSE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 0);
    // A name of 1100 characters and a path that climbs out of the bundle are both refused.
    const std::string longName(1100, 'a');
    EXPECT_FALSE(bitmap.loadFromResource(ResourceDescription(longName.c_str())));
    EXPECT_FALSE(bitmap.loadFromResource(ResourceDescription("../outside.png")));
}

// An image past 16,384 a side or 64 Mpixel (a few kilobytes of PNG can claim
// gigabytes) and a pipe in a bitmap's place load as a missing bitmap does.
TEST_F(CompactBitmap, ImagesPastTheSizeBoundsAndPipesStayUnloaded)
{
    // 16384 wide sits exactly on the side bound and must load; 8192×8193 is one row past an
    // 8192-square image and must not.
    const std::vector<uint8_t> wide = AxoTest::blackPNG(16384, 2);
    const std::vector<uint8_t> bomb = AxoTest::blackPNG(8192, 8193);
    ASSERT_TRUE(bundle.addFile("wide.png", std::string(wide.begin(), wide.end())));
    ASSERT_TRUE(bundle.addFile("bomb.png", std::string(bomb.begin(), bomb.end())));
    // A named pipe stands where identifier 231 resolves, so the loader meets a file that is not a
    // regular image.
    ASSERT_EQ(mkfifo((bundle.folder() + "/Contents/Resources/bmp00231.png").c_str(), 0644), 0);
    const struct
    {
        ResourceDescription description;
        bool loads;
    } cases[] = {
        {ResourceDescription("wide.png"), true},
        {ResourceDescription("bomb.png"), false},
        {ResourceDescription(231), false},
    };
    // SIGALRM's default action ends the process, so a load that blocks on the pipe fails the run
    // instead of hanging it; alarm(0) cancels the timer once every case returns.
    alarm(60);   // a pipe opened for reading would wait for ever
    for (const auto& c : cases) {
        CBitmap bitmap(c.description);
        EXPECT_EQ(bitmap.isLoaded(), c.loads);
        EXPECT_EQ(bitmap.getWidth(), c.loads ? 16384 : 0);
    }
    alarm(0);
}

// The images one bundle loads share one bound of pixels: past what is left
// of it an image is refused like a missing one, before it is decoded, and a
// bitmap disposed of or loaded again gives its share back.
TEST_F(CompactBitmap, TheBitmapsOfOneBundleShareOneBoundOfPixels)
{
    ASSERT_TRUE(bundle.addImage("ten.png", solidImage(10, 10, 255, 0, 0)));
    ASSERT_TRUE(bundle.addImage("five.png", solidImage(5, 5, 255, 0, 0)));

    // What the rest of the bundle holds already.
    axo::DecodedPixelShare others;
    // Only 40 pixels stay free: ten.png needs 100 and is refused, and five.png needs 25 and fits.
    ASSERT_TRUE(others.take(axo::kMaxDecodedPixels - 40));
    CBitmap ten(ResourceDescription("ten.png"));
    EXPECT_FALSE(ten.isLoaded());
    EXPECT_EQ(ten.getWidth(), 0);
    CBitmap five(ResourceDescription("five.png"));
    EXPECT_TRUE(five.isLoaded());
    EXPECT_FALSE(CBitmap(ResourceDescription("five.png")).isLoaded()) << "25 of 40 taken, 15 left";

    // Disposing returns five's 25, so ten can load five.png; loading it again succeeds only
    // because the old share is released first.
    five.dispose();
    EXPECT_TRUE(ten.loadFromResource(ResourceDescription("five.png")));
    EXPECT_TRUE(ten.loadFromResource(ResourceDescription("five.png"))) << "loading again gives the old share back";
    // With the others' share returned, the 100 pixels of ten.png fit, and after disposal nothing
    // is counted as in use.
    others.giveBack();
    EXPECT_TRUE(ten.loadFromResource(ResourceDescription("ten.png")));
    ten.dispose();
    EXPECT_EQ(axo::decodedPixelsInUse().load(), 0);
}

// Red at alpha 128 over white gives about (255, 127, 127); opaque blue drawn at alpha 128 over
// white gives about (127, 127, 255). The empty fourth column stays white.
TEST_F(CompactBitmap, PngAlphaCompositesBmpDrawsOpaqueAndAlphaScales)
{
    ASSERT_TRUE(bundle.addImage("half.png", solidImage(10, 10, 255, 0, 0, 128)));
    ASSERT_TRUE(bundle.addImage("solid.bmp", solidImage(10, 10, 0, 0, 255)));
    CBitmap alpha(ResourceDescription("half.png"));
    CBitmap opaque(ResourceDescription("solid.bmp"));
    EXPECT_FALSE(alpha.hasNoAlpha());
    EXPECT_TRUE(opaque.hasNoAlpha());

    COffscreenContext offscreen(nullptr, 40, 10, CColor(255, 255, 255));
    alpha.drawTransparent(&offscreen, CRect(0, 0, 10, 10));
    opaque.draw(&offscreen, CRect(10, 0, 20, 10));
    opaque.drawAlpha(&offscreen, CRect(20, 0, 30, 10), CPoint(), 128);
    // The context's global alpha is expected back at 1.0 after drawAlpha, so later drawing is not
    // faded.
    EXPECT_EQ(AxoCGContextGetAlpha(offscreen.getCGContext()), 1.0);
    const LatticeTest::RGBAImage image = snapshot(offscreen);
    EXPECT_TRUE(near(pixelOf(image, 5, 5), {255, 127, 127, 255})) << pixelOf(image, 5, 5)[1];
    EXPECT_TRUE(near(pixelOf(image, 15, 5), {0, 0, 255, 255}));
    EXPECT_TRUE(near(pixelOf(image, 25, 5), {127, 127, 255, 255})) << pixelOf(image, 25, 5)[0];
    EXPECT_EQ(pixelOf(image, 35, 5), (Pixel{255, 255, 255, 255}));
}

TEST_F(CompactBitmap, OnlyTheOffsetsPartLandsInsideTheRectangle)
{
    // Bytes are A, R, G, B: the top ten rows are opaque red and the bottom ten opaque blue.
    CBitmap strip(nullptr, 10, 20);
    uint8_t* pixels = strip.getPixels();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t* p = pixels + (y * 10 + x) * 4;
            p[0] = 255;
            p[1] = y < 10 ? 255 : 0;
            p[2] = 0;
            p[3] = y < 10 ? 0 : 255;
        }
    COffscreenContext offscreen(nullptr, 30, 30, CColor(0, 0, 0, 0));
    // Offset (0, 10) starts the source at row 10, so the 10×10 rectangle shows only blue, and
    // pixels just outside it stay transparent.
    strip.draw(&offscreen, CRect(5, 5, 15, 15), CPoint(0, 10));
    const LatticeTest::RGBAImage image = snapshot(offscreen);
    EXPECT_EQ(pixelOf(image, 5, 5), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelOf(image, 14, 14), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelOf(image, 5, 15)[3], 0);
    EXPECT_EQ(pixelOf(image, 4, 5)[3], 0);
}

TEST_F(CompactBitmap, APixelBuffersKeyColourIsTransparentAndFollowsTheSetter)
{
    CBitmap bitmap(nullptr, 2, 1);
    uint8_t* pixels = bitmap.getPixels();
    // Changing the key colour must rebuild the mask: first red drops out, then green does.
    const uint8_t data[8] = {255, 255, 0, 0, 255, 0, 255, 0};  // A,R,G,B: red, green
    std::memcpy(pixels, data, 8);
    bitmap.setTransparentColor(CColor(255, 0, 0));
    COffscreenContext first(nullptr, 2, 1, CColor(0, 0, 0, 0));
    bitmap.drawTransparent(&first, CRect(0, 0, 2, 1));
    EXPECT_EQ(pixelOf(snapshot(first), 0, 0)[3], 0);
    EXPECT_EQ(pixelOf(snapshot(first), 1, 0), (Pixel{0, 255, 0, 255}));

    bitmap.setTransparentColor(CColor(0, 255, 0));
    COffscreenContext second(nullptr, 2, 1, CColor(0, 0, 0, 0));
    bitmap.drawTransparent(&second, CRect(0, 0, 2, 1));
    EXPECT_EQ(pixelOf(snapshot(second), 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(snapshot(second), 1, 0)[3], 0);
    // The masked image stays cached for plain drawing too.
    COffscreenContext third(nullptr, 2, 1, CColor(0, 0, 0, 0));
    bitmap.draw(&third, CRect(0, 0, 2, 1));
    EXPECT_EQ(pixelOf(snapshot(third), 1, 0)[3], 0);
}

// Bytes 4 to 7 form the keyed pixel, whose alpha sits at byte 4; bytes 8 and 9 are an incomplete
// pixel that is never keyed. Starting at 2 for 4 bytes puts byte 4 at output index 2, starting at
// 5 misses the alpha byte, and requests at or past byte 10 answer nothing. The 0xAA byte after the
// answered ones shows that nothing was written past them.
TEST(CompactBitmapProvider, KeyedReadsStayInsideTheBufferAndOnPixelBoundaries)
{
    // Two pixels and a partial one: A,R,G,B with the second keyed.
    const uint8_t buffer[10] = {255, 1, 2, 3, 255, 9, 9, 9, 255, 9};
    const CColor key(9, 9, 9);
    struct Case
    {
        size_t position;
        size_t count;
        size_t answered;
        int keyedAt;  // index in the output of the zeroed alpha, -1 for none
    };
    const Case cases[] = {
        {0, 8, 8, 4}, {0, 100, 10, 4}, {2, 4, 4, 2}, {5, 5, 5, -1}, {4, 1, 1, 0}, {8, 2, 2, -1}, {10, 4, 0, -1},
        {20, 4, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position << " +" << c.count);
        uint8_t out[16];
        std::memset(out, 0xAA, sizeof(out));
        const size_t answered = copyColorKeyedBytes(buffer, sizeof(buffer), c.position, key, out, c.count);
        EXPECT_EQ(answered, c.answered);
        for (size_t i = 0; i < answered; ++i)
            EXPECT_EQ(out[i], int(i) == c.keyedAt ? 0 : buffer[c.position + i]) << i;
        EXPECT_EQ(out[answered], 0xAA);
    }
}

// The sizes are a zero width, a negative height, a width that overflows any byte count, and 2^20
// square; drawing each unloaded bitmap must simply return.
TEST(CompactBitmapSizes, ZeroNegativeAndHugeSizesStayUnloaded)
{
    const int64_t sizes[][2] = {{0, 4}, {4, -1}, {std::numeric_limits<int64_t>::max(), 4}, {1 << 20, 1 << 20}};
    for (const auto& size : sizes) {
        CBitmap bitmap(nullptr, size[0], size[1]);
        EXPECT_FALSE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), 0);
        COffscreenContext offscreen(nullptr, 4, 4);
        bitmap.draw(&offscreen, CRect(0, 0, 4, 4));
    }
    // A 3×3 buffer is 36 bytes, all of which must start at zero.
    CBitmap zeroed(nullptr, 3, 3);
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ(zeroed.getPixels()[i], 0);
    // With no plugin bundle, a resource identifier cannot be resolved and the bitmap stays
    // unloaded.
    pluginBundle = nullptr;
    CBitmap withoutBundle(ResourceDescription(1));
    EXPECT_FALSE(withoutBundle.isLoaded());
}

} // namespace
