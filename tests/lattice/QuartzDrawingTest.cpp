/*
 * Draws through Quartz-backed contexts into small canvases and reads the pixels back to check what
 * lands where: points, rectangles under offset and clip, bitmaps with source offsets and opacity,
 * pixel access, text and fonts, paths and gradients. Each test runs in the Quartz fixture, whose
 * MacPlatformScope installs the Mac platform for the test's lifetime. Bitmap loading is checked
 * against bundles built in the temp folder and installed as the global pluginBundle, which each
 * such test releases and clears at its end. Names must resolve to regular files inside the
 * bundle's resources, within bounds per image and shared across one bundle.
 */
#include "common/BitmapBounds.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CString.h"
#include "lattice/core/LatticeGlobals.h"
#include "lattice/platform/mac/CoreTextFont.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/platform/mac/QuartzGraphicsPath.h"
#include "tests/support/BlackPNG.h"
#include "tests/support/BundleLookups.h"
#include "tests/support/QuartzCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace Lattice;
using LatticeTest::MacPlatformScope;
using LatticeTest::pixelIs;
using LatticeTest::QuartzCanvas;
using LatticeTest::RGBAImage;

namespace {

struct Quartz : ::testing::Test
{
    MacPlatformScope platform;
};

// Canvases start fully transparent, so alpha zero marks a pixel nothing touched.
bool isClear(const RGBAImage& image, int x, int y)
{
    return image.at(x, y)[3] == 0;
}

// A bitmap filled with one colour through pixel access.
CBitmap* solidBitmap(int width, int height, const CColor& color)
{
    // The do-while colours the current pixel before each advance, so the first pixel is not
    // skipped; advance answering false ends the loop after the last.
    CBitmap* const bitmap = new CBitmap(width, height);
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, false);
    do
        access->setColor(color);
    while (access->advance());
    access->release();
    return bitmap;
}

RGBAImage whitePicture(int width, int height)
{
    RGBAImage picture;
    picture.width = width;
    picture.height = height;
    // Four bytes per pixel, all 255, give opaque white; multiplying as size_t keeps width times
    // height out of int range.
    picture.pixels.assign(size_t(width) * size_t(height) * 4, 255);
    return picture;
}

// Makes the bundle folder at the path the plug-in's bundle.
void openPluginBundle(const std::string& path)
{
    // The path goes in as bytes with its length, and the final true marks it as a directory.
    CFURLRef const url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), true);
    // The bundle becomes the global pluginBundle; the caller must CFRelease it and set it back to
    // null when done.
    pluginBundle = CFBundleCreate(kCFAllocatorDefault, url);
    // The URL is only needed to create the bundle, so its reference is released at once.
    CFRelease(url);
}

} // namespace

TEST_F(Quartz, PointColoursThePixelAtThePoint)
{
    QuartzCanvas canvas(10, 10);
    canvas.context().drawPoint(CPoint(3, 4), kRedCColor);
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(pixelIs(image, 3, 4, kRedCColor, 0));
    // The four neighbours stay clear, so the point covers exactly one pixel.
    for (const auto& neighbour : {std::pair{3, 3}, {3, 5}, {2, 4}, {4, 4}})
        EXPECT_TRUE(isClear(image, neighbour.first, neighbour.second)) << neighbour.first << "," << neighbour.second;
    EXPECT_EQ(canvas.context().getFrameColor(), kWhiteCColor);   // state unchanged
}

TEST_F(Quartz, StrokesStartWhiteAndFillsBlackAsTheResetSays)
{
    QuartzCanvas canvas(20, 20);
    // No colours were set, so fill and frame are the defaults the context starts with: black
    // inside, white edges.
    canvas.context().drawRect(CRect(2, 2, 18, 18), kDrawFilledAndStroked);
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(pixelIs(image, 10, 10, kBlackCColor, 2));
    EXPECT_TRUE(pixelIs(image, 10, 2, kWhiteCColor, 2));   // the top edge, on the row below the line
    EXPECT_TRUE(pixelIs(image, 2, 10, kWhiteCColor, 2));
    EXPECT_TRUE(isClear(image, 0, 0));
}

TEST_F(Quartz, OffsetMovesAndClipLimitsEveryPrimitive)
{
    QuartzCanvas canvas(20, 20);
    CGDrawContext& context = canvas.context();
    context.setFillColor(kBlueCColor);
    context.setOffset(CPoint(5, 6));
    // The clip is given in offset coordinates: (0, 0, 4, 4) plus the offset (5, 6) covers surface
    // pixels 5 to 8 across and 6 to 9 down.
    context.setClipRect(CRect(0, 0, 4, 4));   // (5, 6, 9, 10) on the surface
    // A rectangle far larger than the canvas leaves the clip alone to decide what is filled.
    context.drawRect(CRect(-100, -100, 100, 100), kDrawFilled);
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(pixelIs(image, 5, 6, kBlueCColor, 2));
    EXPECT_TRUE(pixelIs(image, 8, 9, kBlueCColor, 2));
    // One pixel past each clip edge stays clear: left at x 4, right at x 9, bottom at y 10.
    EXPECT_TRUE(isClear(image, 4, 6));
    EXPECT_TRUE(isClear(image, 9, 6));
    EXPECT_TRUE(isClear(image, 5, 10));
}

TEST_F(Quartz, BitmapSourceOffsetLandsOnTheDestinationCorner)
{
    CBitmap* const bitmap = solidBitmap(4, 4, kGreenCColor);
    {
        // Source pixel (1, 2) is made red so the drawn offset can be told apart from the green.
        CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, false);
        access->setPosition(1, 2);
        access->setColor(kRedCColor);
        access->release();
    }
    QuartzCanvas canvas(20, 20);
    // Source (1, 2) is pinned to destination (10, 10): source row 2 lands on row 10 and row 3 on
    // row 11, so only two of the three destination rows get pixels, and the red pixel's right
    // neighbour is source (2, 2), green.
    canvas.context().drawBitmap(bitmap, CRect(10, 10, 13, 13), CPoint(1, 2));
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(pixelIs(image, 10, 10, kRedCColor, 2));
    EXPECT_TRUE(pixelIs(image, 11, 10, kGreenCColor, 2));
    EXPECT_TRUE(pixelIs(image, 9, 9, kTransparentCColor, 255) && isClear(image, 9, 9));
    EXPECT_TRUE(isClear(image, 10, 12));   // below the source's last row, inside the destination
    EXPECT_TRUE(isClear(image, 13, 10));   // the destination clips
    bitmap->release();
}

TEST_F(Quartz, BitmapOpacityIsAlphaTimesGlobalAlpha)
{
    CBitmap* const bitmap = solidBitmap(2, 2, kRedCColor);
    QuartzCanvas canvas(10, 10);
    canvas.context().setGlobalAlpha(0.5f);
    // Bitmap alpha 0.5 times global alpha 0.5 gives 0.25, about 64 of 255, while the red channel
    // reads back as 255, so the snapshot gives unpremultiplied values.
    canvas.context().drawBitmap(bitmap, CRect(0, 0, 2, 2), CPoint(), 0.5f);
    canvas.context().drawBitmap(bitmap, CRect(4, 4, 6, 6), CPoint(), 0.f);   // draws nothing
    const RGBAImage image = canvas.snapshot();
    EXPECT_NEAR(image.at(0, 0)[3], 64, 2);
    EXPECT_EQ(image.at(0, 0)[0], 255);
    EXPECT_TRUE(isClear(image, 4, 4));
    bitmap->release();
}

TEST_F(Quartz, BitmapRowsArePaddedToSixteenBytes)
{
    struct Case
    {
        CCoord width;
        int32 rowBytes;
    };
    // Rows hold 4 bytes per pixel rounded up to a multiple of 16: width 10 needs 40 and gets 48,
    // width 5 needs 20 and gets 32, width 1 needs 4 and gets 16.
    const Case cases[] = {{10, 48}, {16, 64}, {1, 16}, {4, 16}, {5, 32}};
    for (const Case& c : cases) {
        CGBitmap bitmap(CPoint(c.width, 2));
        EXPECT_EQ(bitmap.getBytesPerRow(), c.rowBytes) << c.width;
        ASSERT_NE(bitmap.getPixels(), nullptr);
        // The last byte of the second row is in the buffer and starts at zero.
        EXPECT_EQ(bitmap.getPixels()[size_t(c.rowBytes) * 2 - 1], 0);
    }
}

TEST_F(Quartz, EmptyOrOversizedBitmapsGiveNoBufferAndNoPixelAccess)
{
    // Zero and negative sides, and sizes past the bounds such as 1e9 square or 600000000 by 1, all
    // get no buffer.
    for (const CPoint size : {CPoint(0, 10), CPoint(10, 0), CPoint(-4, 4), CPoint(1e9, 1e9), CPoint(600000000, 1)}) {
        CGBitmap* const platform = new CGBitmap(size);
        EXPECT_EQ(platform->getPixels(), nullptr) << size.x << "x" << size.y;
        EXPECT_EQ(platform->createPixelAccess(true), nullptr);
        CGContextRef const context = platform->bitmapContext();
        EXPECT_EQ(context, nullptr);
        // Even wrapped in a CBitmap, the bufferless platform bitmap yields no pixel access.
        CBitmap bitmap(static_cast<IPlatformBitmap*>(platform));
        platform->release();
        EXPECT_EQ(CBitmapPixelAccess::create(&bitmap), nullptr);
    }
}

TEST_F(Quartz, PixelAccessReadsWhatQuartzDrewAndShowsWhatItWrote)
{
    CBitmap* const bitmap = new CBitmap(8, 8);
    CGBitmap* const platform = static_cast<CGBitmap*>(bitmap->getPlatformBitmap());
    {
        // A context over the bitmap draws straight into its pixels; endDraw finishes the drawing
        // before pixel access reads it.
        CGDrawContext context(platform);
        context.setFillColor(CColor(200, 100, 50, 128));
        // The rectangle overhangs the 8 by 8 bitmap, so every pixel is filled.
        context.drawRect(CRect(0, 0, 9, 9), kDrawFilled);
        context.endDraw();
    }
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, false);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->getPlatformBitmapPixelAccess()->pixelFormat(), IPlatformBitmapPixelAccess::kARGB);
    access->setPosition(4, 4);
    CColor read;
    // Reading back gives a colour close to what was filled, so the half alpha does not scale down
    // the channels.
    access->getColor(read);
    EXPECT_NEAR(read.red, 200, 2);
    EXPECT_NEAR(read.green, 100, 2);
    EXPECT_NEAR(read.blue, 50, 2);
    EXPECT_NEAR(read.alpha, 128, 1);
    access->setPosition(0, 0);
    // This write must show when the bitmap is drawn afterwards.
    access->setColor(kCyanCColor);
    access->release();

    QuartzCanvas canvas(8, 8);
    canvas.context().drawBitmap(bitmap, CRect(0, 0, 8, 8));
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(pixelIs(image, 0, 0, kCyanCColor, 2));
    EXPECT_NEAR(image.at(4, 4)[0], 200, 3);
    bitmap->release();
}

TEST_F(Quartz, BitmapsLoadFromThePluginBundle)
{
    namespace fs = std::filesystem;
    // The process id in the folder name keeps concurrent runs from sharing a bundle.
    const fs::path bundlePath =
        fs::path(testing::TempDir()) / ("LatticeQuartzTest-" + std::to_string(getpid()) + ".bundle");
    const fs::path resources = bundlePath / "Contents" / "Resources";
    fs::create_directories(resources);
    const RGBAImage picture = whitePicture(3, 2);
    // ResourceDescription(5) is expected to find bmp00005; the 6-wide jpg of the same number
    // written below must lose to this png.
    ASSERT_TRUE(LatticeTest::writePNG((resources / "bmp00005.png").string(), picture));
    ASSERT_TRUE(LatticeTest::writePNG((resources / "face.png").string(), picture));
    // Later extensions are tried when the earlier ones are missing; png wins over jpg.
    ASSERT_TRUE(LatticeTest::writeImageFile((resources / "bmp00007.bmp").string(), picture));
    ASSERT_TRUE(LatticeTest::writeImageFile((resources / "bmp00008.jpg").string(), picture));
    ASSERT_TRUE(LatticeTest::writeImageFile((resources / "bmp00005.jpg").string(), whitePicture(6, 2)));

    EXPECT_EQ(CBitmap(ResourceDescription(5)).getPlatformBitmap(), nullptr);   // no bundle yet

    openPluginBundle(bundlePath.string());
    ASSERT_NE(pluginBundle, nullptr);

    struct Case
    {
        ResourceDescription description;
        bool loads;
    };
    // A 2000-character name must fail rather than load.
    const std::string longName(2000, 'x');
    const Case cases[] = {
        {ResourceDescription(5), true},
        {ResourceDescription("face.png"), true},
        {ResourceDescription(7), true},
        {ResourceDescription(8), true},
        {ResourceDescription(6), false},
        {ResourceDescription("bmp00005"), false},   // a name carries its own extension
        {ResourceDescription(longName.c_str()), false},
    };
    for (const Case& c : cases) {
        CBitmap bitmap(c.description);
        // Each case either loads the 3 by 2 image or yields no platform bitmap; number 6 has no
        // file at all.
        EXPECT_EQ(bitmap.getPlatformBitmap() != nullptr, c.loads);
        if (c.loads) {
            // Width 3 shows that number 5 took the png, not the 6-wide jpg.
            EXPECT_EQ(bitmap.getWidth(), 3);
            EXPECT_EQ(bitmap.getHeight(), 2);
        }
    }
    // A loaded bitmap draws its image, and gives a pixel access over a buffer made from it.
    CBitmap bitmap{ResourceDescription(5)};
    QuartzCanvas canvas(4, 4);
    canvas.context().drawBitmap(&bitmap, CRect(0, 0, 3, 2));
    EXPECT_TRUE(pixelIs(canvas.snapshot(), 2, 1, kWhiteCColor, 2));
    // Pixel access over a loaded image reads its first pixel as the written white.
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(&bitmap);
    ASSERT_NE(access, nullptr);
    CColor read;
    access->getColor(read);
    EXPECT_EQ(read, kWhiteCColor);
    access->release();
    CGBitmap* const loaded = static_cast<CGBitmap*>(bitmap.getPlatformBitmap());
    EXPECT_FALSE(loaded->load(ResourceDescription(5)));   // it has pixels now

    // The global bundle is released and cleared so later tests start without one.
    CFRelease(pluginBundle);
    pluginBundle = nullptr;
    fs::remove_all(bundlePath);
}

// Names never reach outside the bundle's resources (whatever the platform's
// lookup would answer: the bundle is never asked), a pipe or a folder in a
// bitmap's place is no bitmap, and an image past 16,384 a side or 64 Mpixel
// is refused like a missing one, before it is decoded.
TEST_F(Quartz, BitmapsComeOnlyFromRegularFilesInsideTheBundleAndWithinTheBounds)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("LatticeQuartzResources-" + std::to_string(getpid()));
    const fs::path resources = root / "Test.bundle" / "Contents" / "Resources";
    fs::create_directories(resources);
    const RGBAImage picture = whitePicture(2, 2);
    // outside.png sits beside the bundle, reachable only by climbing out of Resources.
    ASSERT_TRUE(LatticeTest::writePNG((root / "outside.png").string(), picture));
    ASSERT_TRUE(LatticeTest::writePNG((resources / "face.png").string(), picture));
    // Pipes under a plain name and under a number's name, plus a folder with an image extension,
    // stand where bitmaps would be.
    ASSERT_EQ(mkfifo((resources / "pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((resources / "bmp00009.png").c_str(), 0644), 0);
    fs::create_directory(resources / "folder.png");
    auto writeBytes = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream((resources / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // wide.png is exactly 16384 wide and loads; bomb.png at 8192 by 8193 is 67,117,056 pixels, one
    // row past 8192 squared (67,108,864), and must be refused.
    writeBytes("wide.png", AxoTest::blackPNG(16384, 2));
    writeBytes("bomb.png", AxoTest::blackPNG(8192, 8193));

    openPluginBundle((root / "Test.bundle").string());
    ASSERT_NE(pluginBundle, nullptr);

    const std::string absolute = (resources / "face.png").string();
    struct Case
    {
        ResourceDescription description;
        bool loads;
    };
    const Case cases[] = {
        {ResourceDescription("face.png"), true},
        {ResourceDescription("wide.png"), true},
        {ResourceDescription("../../../outside.png"), false},
        {ResourceDescription("folder.png/../face.png"), false},
        {ResourceDescription(".."), false},
        {ResourceDescription(absolute.c_str()), false},
        {ResourceDescription("pipe.png"), false},
        {ResourceDescription(9), false},
        {ResourceDescription("folder.png"), false},
        {ResourceDescription("bomb.png"), false},
    };
    // Only the lookups made by the loop below are kept for the checks after it.
    AxoTest::clearBundleLookups();
    alarm(60);   // a pipe opened for reading would wait for ever
    for (const Case& c : cases) {
        CBitmap bitmap(c.description);
        EXPECT_EQ(bitmap.getPlatformBitmap() != nullptr, c.loads)
            << (c.description.type == ResourceDescription::kStringType ? c.description.u.name : "bmp00009");
    }
    // Cancels the timer once every load has returned.
    alarm(0);
    const std::vector<std::string> asked = AxoTest::bundleLookups();
    // face.png was the first name asked for, so allowed names do reach the bundle.
    EXPECT_EQ(asked.front(), "face.png");
    for (const std::string& name : asked)
        EXPECT_TRUE(name.find("..") == std::string::npos && name[0] != '/') << "asked the bundle for " << name;

    // Bitmaps of a size, such as offscreen drawing makes, within the same bounds.
    CBitmap huge(20000, 20000);
    // 20000 a side is past the 16384 bound, so pixel access is refused, while 16384 by 1 below is
    // allowed.
    EXPECT_EQ(CBitmapPixelAccess::create(&huge), nullptr);
    CBitmap wide(16384, 1);
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(&wide);
    EXPECT_NE(access, nullptr);
    if (access)
        access->release();

    CFRelease(pluginBundle);
    pluginBundle = nullptr;
    fs::remove_all(root);
}

// Nineteen images each within the bounds can still come to gigabytes: the
// images one bundle loads share one bound of pixels, past which a bitmap is
// refused like a missing one before anything is made of it, and a bitmap
// that goes gives its share back.
TEST_F(Quartz, TheBitmapsOfOneBundleShareOneBoundOfPixels)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("LatticeQuartzShare-" + std::to_string(getpid()));
    const fs::path resources = root / "Test.bundle" / "Contents" / "Resources";
    fs::create_directories(resources);
    // Nineteen images of 10 by 10, 100 pixels each.
    constexpr int kImages = 19;
    std::vector<std::string> names;
    for (int i = 0; i < kImages; ++i) {
        names.push_back("picture" + std::to_string(i) + ".png");
        ASSERT_TRUE(LatticeTest::writePNG((resources / names.back()).string(), whitePicture(10, 10)));
    }
    openPluginBundle((root / "Test.bundle").string());
    ASSERT_NE(pluginBundle, nullptr);

    // What the rest of the bundle holds already leaves room for two.
    axo::DecodedPixelShare others;
    // others takes all but 250 pixels of the shared bound, room for two 100-pixel images but not a
    // third.
    ASSERT_TRUE(others.take(axo::kMaxDecodedPixels - 250));
    std::vector<CBitmap*> bitmaps;
    for (const std::string& name : names)
        bitmaps.push_back(new CBitmap(ResourceDescription(name.c_str())));
    const auto loaded = std::count_if(bitmaps.begin(), bitmaps.end(),
                                      [](const CBitmap* bitmap) { return bitmap->getPlatformBitmap() != nullptr; });
    EXPECT_EQ(loaded, 2);
    // The last image in loading order finds no room left.
    EXPECT_EQ(bitmaps.back()->getPlatformBitmap(), nullptr);

    // Releasing the first bitmap, one of the two loaded, gives back its 100 pixels, which lets the
    // last image load.
    bitmaps.front()->release();
    bitmaps.front() = new CBitmap(ResourceDescription(names.back().c_str()));
    EXPECT_NE(bitmaps.front()->getPlatformBitmap(), nullptr);
    bitmaps.front()->getPlatformBitmap()->createPixelAccess(false)->release();   // made into pixels, still one share

    for (CBitmap* bitmap : bitmaps)
        bitmap->release();
    others.giveBack();
    // With every bitmap released and the others' share given back, nothing stays counted, so no
    // image was counted twice.
    EXPECT_EQ(axo::decodedPixelsInUse().load(), 0);
    CFRelease(pluginBundle);
    pluginBundle = nullptr;
    fs::remove_all(root);
}

TEST_F(Quartz, RepeatedStraightAccessKeepsTheColours)
{
    CBitmap* const bitmap = new CBitmap(4, 1);
    // Alphas 128, 255, 1 and 0 all go through storage and back.
    const CColor colors[] = {CColor(200, 100, 50, 128), CColor(10, 20, 30, 255), CColor(255, 0, 0, 1),
                             CColor(0, 0, 0, 0)};
    {
        CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, false);
        for (const CColor& c : colors) {
            access->setColor(c);
            access->advance();
        }
        access->release();
    }
    // Opening and closing access twice without writing must leave the stored colours as they were.
    for (int round = 0; round < 2; ++round) {
        CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, false);
        access->release();
    }
    CBitmapPixelAccess* const straight = CBitmapPixelAccess::create(bitmap, false);
    for (const CColor& c : colors) {
        CColor read;
        straight->getColor(read);
        // Alpha comes back exactly, whatever happens to the colour channels.
        EXPECT_EQ(read.alpha, c.alpha);
        if (c.alpha > 100) {   // faint pixels keep little of their colour through premultiplication
            EXPECT_NEAR(read.red, c.red, 2);
            EXPECT_NEAR(read.green, c.green, 2);
            EXPECT_NEAR(read.blue, c.blue, 2);
        }
        straight->advance();
    }
    straight->release();
    bitmap->release();
}

TEST_F(Quartz, TextIsMeasuredAndDrawnInTheFontColourInsideItsBox)
{
    CFontDesc* const font = new CFontDesc("Arial", 14, 0);
    IFontPainter* const painter = font->fontPainter();
    ASSERT_NE(painter, nullptr);
    ASSERT_NE(font->platformFont(), nullptr);
    // A cap height over 5 and an ascent above it show real metrics came from the font.
    EXPECT_GT(font->platformFont()->capHeight(), 5);
    EXPECT_GT(font->platformFont()->ascent(), font->platformFont()->capHeight());
    CString wide("WWWW"), narrow("iiii"), empty("");
    // stringWidth is given no context here; W measures wider than i, and empty or null text
    // measures zero.
    EXPECT_GT(painter->stringWidth(nullptr, wide), painter->stringWidth(nullptr, narrow));
    EXPECT_GT(painter->stringWidth(nullptr, narrow), 0);
    EXPECT_EQ(painter->stringWidth(nullptr, empty), 0);
    CString none(nullptr);
    EXPECT_EQ(painter->stringWidth(nullptr, none), 0);

    QuartzCanvas canvas(80, 30);
    canvas.context().setFont(font);
    canvas.context().setFontColor(kYellowCColor);
    // Twelve capitals at size 14 run well past the 30-pixel box, so only the box's clip keeps ink
    // inside it.
    canvas.context().drawStringInRect("HHHHHHHHHHHH", CRect(10, 5, 40, 25), kLeftText);
    const RGBAImage image = canvas.snapshot();
    int inked = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (isClear(image, x, y))
                continue;
            EXPECT_TRUE(x >= 10 && x < 40 && y >= 5 && y < 25) << "ink outside the box at " << x << "," << y;
            const uint8_t* const p = image.at(x, y);
            // Yellow is strong red and green, so every inked pixel must have both above 200.
            EXPECT_GT(p[0], 200);
            EXPECT_GT(p[1], 200);
            ++inked;
        }
    }
    EXPECT_GT(inked, 20);
    font->release();
}

TEST_F(Quartz, UnderlineAndStrikeThroughSpanTheDrawnText)
{
    struct Case
    {
        int32 style;
        int lines;   // rows inked across the whole text width
    };
    const Case cases[] = {{0, 0}, {CFontDesc::kUnderlineFace, 1}, {CFontDesc::kStrikethroughFace, 1},
                          {CFontDesc::kUnderlineFace | CFontDesc::kStrikethroughFace, 2}};
    for (const Case& c : cases) {
        CFontDesc* const font = new CFontDesc("Arial", 20, c.style);
        QuartzCanvas canvas(120, 40);
        canvas.context().setFont(font);
        CString text("ToT");
        // The measured width gives how far across a decoration line must run.
        const CCoord width = font->fontPainter()->stringWidth(nullptr, text);
        canvas.context().drawStringAt("ToT", CPoint(10, 30));
        const RGBAImage image = canvas.snapshot();
        // Rows with ink from just inside the start to just inside the end of the text.
        int fullRows = 0;
        bool previousFull = false;
        for (int y = 0; y < 40; ++y) {
            bool full = true;
            for (int x = 11; x < int(10 + width) - 1; ++x)
                full = full && !isClear(image, x, y);
            // Counts each band of consecutive full rows once, so a line several pixels thick
            // counts as one.
            if (full && !previousFull)
                ++fullRows;
            previousFull = full;
        }
        EXPECT_EQ(fullRows, c.lines) << "style " << c.style;
        font->release();
    }
}

TEST_F(Quartz, FontsThatCannotBeMadeDrawNothing)
{
    // A null name and the byte name below both leave getFontRef null instead of making a font.
    CoreTextFont* const nameless = new CoreTextFont(nullptr, 12, 0);
    EXPECT_EQ(nameless->getFontRef(), nullptr);
    nameless->release();
    CoreTextFont* const invalid = new CoreTextFont("\xFF\xFE", 12, 0);
    EXPECT_EQ(invalid->getFontRef(), nullptr);
    invalid->release();

    CFontDesc* const font = new CFontDesc(nullptr, 12, 0);
    EXPECT_EQ(font->fontPainter(), nullptr);
    QuartzCanvas canvas(40, 20);
    canvas.context().setFont(font);
    canvas.context().drawStringInRect("Hello", CRect(0, 0, 40, 20));
    const RGBAImage image = canvas.snapshot();
    // Every alpha byte, at index 3 of each 4-byte pixel, stays zero: nothing was drawn.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        ASSERT_EQ(image.pixels[i], 0);
    font->release();
}

TEST_F(Quartz, BoldAndItalicAskForTheirFaces)
{
    CoreTextFont plain("Arial", 12, 0);
    CoreTextFont boldItalic("Arial", 12, CFontDesc::kBoldFace | CFontDesc::kItalicFace);
    ASSERT_NE(plain.getFontRef(), nullptr);
    ASSERT_NE(boldItalic.getFontRef(), nullptr);
    const CTFontSymbolicTraits traits = CTFontGetSymbolicTraits(boldItalic.getFontRef());
    EXPECT_TRUE(traits & kCTFontBoldTrait);
    EXPECT_TRUE(traits & kCTFontItalicTrait);
    // getStyle gives back the style bits exactly as passed.
    EXPECT_EQ(boldItalic.getStyle(), CFontDesc::kBoldFace | CFontDesc::kItalicFace);
}

TEST_F(Quartz, PathsFillStrokeAndBoundTheirElements)
{
    QuartzCanvas canvas(40, 40);
    CGraphicsPath* const path = canvas.context().createGraphicsPath();
    // A Quartz context makes Quartz paths.
    ASSERT_NE(dynamic_cast<QuartzGraphicsPath*>(path), nullptr);
    EXPECT_EQ(path->currentPosition(), CPoint(0, 0));
    EXPECT_EQ(path->boundingBox(), CRect());
    path->addRoundRect(CRect(5, 5, 35, 25), 5);
    // The bounds are the rectangle itself; the corner arcs stay within it.
    EXPECT_EQ(path->boundingBox(), CRect(5, 5, 35, 25));
    canvas.context().setFillColor(kMagentaCColor);
    canvas.context().drawGraphicsPath(path, kPathFilled);
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(pixelIs(image, 20, 15, kMagentaCColor, 2));
    EXPECT_TRUE(isClear(image, 5, 5));   // the rounded corner leaves the corner out
    // Below the path's bottom edge at 25 nothing is filled.
    EXPECT_TRUE(isClear(image, 20, 30));

    // A path of another kind is ignored.
    struct Foreign : CGraphicsPath
    {
        // A path of its own kind with empty answers, not made by the Quartz context.
        CGradient* createGradient(double, double, const CColor&, const CColor&) override { return nullptr; }
        CPoint currentPosition() const override { return {}; }
        CRect boundingBox() const override { return {}; }
        void elementsChanged() override {}
    } foreign;
    foreign.addRect(CRect(0, 0, 40, 40));
    // drawGraphicsPath ignores a path Quartz did not make, so even a full-canvas rectangle leaves
    // (0, 0) clear.
    canvas.context().drawGraphicsPath(&foreign);
    EXPECT_TRUE(isClear(canvas.snapshot(), 0, 0));
    path->release();
}

TEST_F(Quartz, ArcsStartWithAMoveOrJoinTheCurrentPoint)
{
    QuartzGraphicsPath path;
    // The square 0 to 20 has centre (10, 10) and radius 10; clockwise from 0 to 90 degrees ends at
    // (10, 20) because y grows downward.
    path.addArc(CRect(0, 0, 20, 20), 0, 90, true);
    const CPoint end = path.currentPosition();
    EXPECT_NEAR(end.x, 10, 1e-9);   // 90 degrees points down
    EXPECT_NEAR(end.y, 20, 1e-9);
    // Alone, the arc starts with a move to (20, 10), so its bounds reach left only to x 10.
    EXPECT_NEAR(path.boundingBox().left, 10, 1e-9);

    QuartzGraphicsPath joined;
    joined.beginSubpath(CPoint(0, 0));
    joined.addArc(CRect(0, 0, 20, 20), 0, 90, true);
    EXPECT_NEAR(joined.boundingBox().left, 0, 1e-9);   // the line from (0, 0) to the arc's start
    EXPECT_NEAR(joined.boundingBox().top, 0, 1e-9);
}

TEST_F(Quartz, GradientsFillThePathFromStartToEndColour)
{
    QuartzCanvas canvas(100, 10);
    CGraphicsPath* const path = canvas.context().createGraphicsPath();
    path->addRect(CRect(0, 0, 100, 10));
    CGradient* const gradient = path->createGradient(-0.5, 1.5, kRedCColor, kBlueCColor);
    EXPECT_EQ(gradient->getStartOffset(), 0);
    EXPECT_EQ(gradient->getEndOffset(), 1);
    // The gradient runs left to right over 100 pixels: red near x 1, blue near x 98, and about
    // half red, 127, at x 50.
    canvas.context().fillLinearGradient(path, *gradient, CPoint(0, 0), CPoint(100, 0));
    const RGBAImage image = canvas.snapshot();
    EXPECT_GT(image.at(1, 5)[0], 240);
    EXPECT_LT(image.at(1, 5)[2], 15);
    EXPECT_GT(image.at(98, 5)[2], 240);
    EXPECT_LT(image.at(98, 5)[0], 15);
    EXPECT_NEAR(image.at(50, 5)[0], 127, 8);
    gradient->release();
    path->release();
}

TEST_F(Quartz, NoQuartzContextDrawsNothingButMovesThePen)
{
    // With no Quartz context nothing can be drawn, but the pen still moves and the clip stays the
    // given rectangle.
    CGDrawContext context(nullptr, CRect(0, 0, 10, 10));
    context.moveTo(CPoint(1, 1));
    context.lineTo(CPoint(5, 6));
    EXPECT_EQ(context.getPenPosition(), CPoint(5, 6));
    context.drawRect(CRect(0, 0, 5, 5), kDrawFilled);
    // A restore with nothing saved leaves the clip alone.
    context.restoreGlobalState();
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 10, 10));
}

TEST_F(Quartz, UnmatchedRestoreLeavesTheSetUpStatesAlone)
{
    QuartzCanvas canvas(10, 10);
    // Two restores with nothing saved must not pop the states the canvas set up, so the later fill
    // still shows.
    canvas.context().restoreGlobalState();
    canvas.context().restoreGlobalState();
    canvas.context().setFillColor(kRedCColor);
    canvas.context().drawRect(CRect(0, 0, 11, 11), kDrawFilled);
    EXPECT_TRUE(pixelIs(canvas.snapshot(), 5, 5, kRedCColor, 2));
}
