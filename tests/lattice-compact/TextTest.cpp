/*
 * Checks how text is measured and drawn with the standard fonts and with custom font descriptors.
 * A fixture creates the standard fonts before each test and destroys them after it. Drawn strings
 * are judged by rendering them offscreen and locating their ink with inkOf. Font traits and sizes
 * are read from the platform font that a descriptor builds and caches. The last test counts
 * draw-text calls on the offscreen context to show that broken fonts or strings draw nothing.
 */
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "tests/compact-support/Canvas.h"

#include <AxoStandin/CGProbe.h>
#include <gtest/gtest.h>

using namespace Lattice;
using namespace CompactTest;

namespace {

class CompactText : public ::testing::Test
{
protected:
    void SetUp() override { createStandardFonts(); }
    void TearDown() override { destroyStandardFonts(); }
};

// Where a text's first lit column and its lowest lit row lie.
struct Ink
{
    int left = -1;
    int bottom = -1;
};

// Ink is any pixel with alpha above 128. The first loop stops at the leftmost column holding one
// and the second at the lowest row. A field stays -1 when the image has no ink at all.
Ink inkOf(const LatticeTest::RGBAImage& image)
{
    Ink ink;
    for (int x = 0; x < image.width && ink.left < 0; ++x)
        for (int y = 0; y < image.height; ++y)
            if (image.at(x, y)[3] > 128) {
                ink.left = x;
                break;
            }
    for (int y = image.height - 1; y >= 0 && ink.bottom < 0; --y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] > 128) {
                ink.bottom = y;
                break;
            }
    return ink;
}

TEST_F(CompactText, TheStandardFontsAreMadeInTheTablesOrder)
{
    const CFontDesc* fonts[] = {kSystemFont, kNormalFontVeryBig, kNormalFontBig, kNormalFont,
                                kNormalFontSmall, kNormalFontSmaller, kNormalFontVerySmall, kSymbolFont};
    // Point sizes in the same order as the fonts above. Only the first font, the system font, uses
    // a different face name.
    const int64_t sizes[] = {12, 18, 14, 12, 11, 10, 9, 12};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(fonts[i], nullptr);
        EXPECT_EQ(fonts[i]->getSize(), sizes[i]);
        EXPECT_STREQ(fonts[i]->getName(), i == 0 ? "Lucida Grande" : "Helvetica");
        EXPECT_EQ(fonts[i]->getStyle(), 0);
    }
    // A context made without any surface starts on the system font.
    CDrawContext context(nullptr, nullptr, nullptr);
    EXPECT_EQ(context.getFont(), kSystemFont);
}

TEST_F(CompactText, AlignmentAndBaselineFollowTheirFormulas)
{
    CFontDesc font("Helvetica", 12, 0);
    COffscreenContext offscreen(nullptr, 100, 20, CColor(0, 0, 0, 0));
    offscreen.setFont(&font);
    const int64_t width = offscreen.getStringWidth("MMMM");
    ASSERT_GT(width, 0);
    struct Case
    {
        int32_t alignment;
        int64_t left;
    };
    // Expected first ink column: 0 when left aligned, the truncated 50 - width / 2 when centred (a
    // width of 41 gives 29), and 100 - width when right aligned.
    const Case cases[] = {{kLeftText, 0}, {kCenterText, int64_t(50.0f - float(width) * 0.5f)}, {kRightText, 100 - width}};
    for (const Case& c : cases) {
        COffscreenContext surface(nullptr, 100, 20, CColor(0, 0, 0, 0));
        surface.setFont(&font);
        surface.setFontColor(kWhiteCColor);
        surface.drawString("MMMM", CRect(0, 0, 100, 20), c.alignment, false);
        const Ink ink = inkOf(snapshot(surface));
        // The left edge may miss by up to two pixels, while the lowest row must match exactly for
        // every alignment.
        EXPECT_NEAR(ink.left, c.left, 2) << c.alignment;
        EXPECT_EQ(ink.bottom, 15 - 1) << c.alignment;  // baseline 19 + 6 - 10; glyphs end above it
    }
}

TEST_F(CompactText, StyleBitsAskForTraitsAndTheUnderline)
{
    CFontDesc bold("DejaVu Sans", 12, kBoldFace);
    CFontDesc italic("DejaVu Sans", 12, kItalicFace);
    CFontDesc both("DejaVu Sans", 12, kBoldFace | kItalicFace);
    // Masking with 3 keeps only the italic and bold trait bits of the created font, so no other
    // trait can fail the comparison.
    EXPECT_EQ(CTFontGetSymbolicTraits(bold.platformFont()) & 3u, kCTFontBoldTrait);
    EXPECT_EQ(CTFontGetSymbolicTraits(italic.platformFont()) & 3u, kCTFontItalicTrait);
    EXPECT_EQ(CTFontGetSymbolicTraits(both.platformFont()) & 3u, kCTFontBoldTrait | kCTFontItalicTrait);

    CFontDesc plain("DejaVu Sans", 12, 0);
    CFontDesc underlined("DejaVu Sans", 12, kUnderlineFace);
    int lowest[2];
    CFontDesc* fonts[2] = {&plain, &underlined};
    for (int i = 0; i < 2; ++i) {
        COffscreenContext surface(nullptr, 60, 20, CColor(0, 0, 0, 0));
        surface.setFont(fonts[i]);
        // Neither a nor c reaches below the baseline, so only an underline can put ink lower in
        // the second image.
        surface.drawStringAt("ac", CPoint(2, 12), false);
        lowest[i] = inkOf(snapshot(surface)).bottom;
    }
    EXPECT_GT(lowest[1], lowest[0]);
}

TEST_F(CompactText, TheCachedFontIsKeptForTheSameNameAndMissingResourcesGiveMinusOne)
{
    CFontDesc font("Helvetica", 12, 0);
    CTFontRef first = font.platformFont();
    // Setting the same name again must keep the cached platform font, while changing the size must
    // build one at the new size.
    font.setName("Helvetica");
    EXPECT_EQ(font.platformFont(), first);
    font.setSize(14);
    EXPECT_EQ(CTFontGetSize(font.platformFont()), 14.0);

    CDrawContext noQuartz(nullptr, nullptr, nullptr);
    // Without a graphics context nothing can be measured, so the width is -1. A null string also
    // gives -1.
    EXPECT_EQ(noQuartz.getStringWidth("text"), -1);
    COffscreenContext surface(nullptr, 10, 10);
    EXPECT_EQ(surface.getStringWidth(nullptr), -1);
    CFontDesc unnamed(nullptr, 12, 0);
    CFontDesc invalid("\xff\xfe", 12, 0);
    // A null name and a name that is not valid text both leave the descriptor without a usable
    // font: measuring returns -1 and drawing makes no text call.
    for (CFontDesc* broken : {&unnamed, &invalid}) {
        surface.setFont(broken);
        EXPECT_EQ(surface.getStringWidth("text"), -1);
        // Counts are reset before each draw so that only that call's work is counted.
        AxoCGContextResetCallCounts(surface.getCGContext());
        surface.drawString("text", CRect(0, 0, 10, 10), kCenterText, true);
        EXPECT_EQ(AxoCGContextGetCallCount(surface.getCGContext(), kAxoCGCallDrawText), 0u);
    }
    surface.setFont(&font);
    AxoCGContextResetCallCounts(surface.getCGContext());
    surface.drawStringAt("\xc3(", CPoint(0, 8));  // not UTF-8
    EXPECT_EQ(AxoCGContextGetCallCount(surface.getCGContext(), kAxoCGCallDrawText), 0u);
    // The size change shows in the descriptor itself, not only in its platform font.
    EXPECT_TRUE(font.equals(CFontDesc("Helvetica", 14, 0)));
}

} // namespace
