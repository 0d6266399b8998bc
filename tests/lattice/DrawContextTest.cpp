/*
 * These tests cover CDrawContext's state handling through RecordingDrawContext, which records each
 * primitive together with the offset, clip, style, text and points in force at that moment. They
 * check the defaults after construction, how the clip interacts with the offset, nested save and
 * restore, font reference counts, and where drawStringInRect puts its text. FakePlatformScope
 * supplies the font metrics that text placement uses. The last test covers an offscreen context
 * whose surface comes from a bitmap.
 */
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

using namespace Lattice;
using LatticeTest::DrawCall;
using LatticeTest::FakePlatformScope;
using LatticeTest::RecordingDrawContext;

TEST(DrawContext, InitSetsTheStandardDefaults)
{
    RecordingDrawContext context(CRect(0, 0, 50, 30));
    EXPECT_EQ(context.getFrameColor(), kWhiteCColor);
    EXPECT_EQ(context.getFillColor(), kBlackCColor);
    EXPECT_EQ(context.getFontColor(), kWhiteCColor);
    EXPECT_EQ(context.getLineWidth(), 1);
    EXPECT_EQ(context.getLineStyle(), kLineSolid);
    EXPECT_EQ(context.getDrawMode(), kAliasing);
    EXPECT_EQ(context.getFont(), kSystemFont);
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 50, 30));
    EXPECT_EQ(context.getGlobalAlpha(), 1.f);
    EXPECT_TRUE(context.matchesClassName("CDrawContext"));
    EXPECT_EQ(context.clone(), nullptr);
}

// The clip is kept in the coordinates of the offset in force when it was set. (0,0,5,5) set at
// offset (10,20) reads back as (10,20,15,25) once the offset is 0 again.
TEST(DrawContext, ClipIsStoredWithTheOffsetThatWasCurrent)
{
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    context.setOffset(CPoint(10, 20));
    context.setClipRect(CRect(0, 0, 5, 5));
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 5, 5));
    context.setOffset(CPoint(0, 0));
    EXPECT_EQ(context.getClipRect(), CRect(10, 20, 15, 25));
    context.resetClipRect();
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 100, 100));

    // Primitives see the offset and the clip of their moment.
    context.setOffset(CPoint(3, 4));
    context.drawRect(CRect(1, 1, 2, 2), kDrawFilled);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].offset, CPoint(3, 4));
    // The full clip 0..100, seen from offset (3,4), becomes -3..97 horizontally and -4..96
    // vertically.
    EXPECT_EQ(context.calls[0].clip, CRect(-3, -4, 97, 96));
    EXPECT_EQ(context.calls[0].style, kDrawFilled);
}

// Each saveGlobalState pushes a copy of the whole state and each restore pops one, covering
// colours, line, clip and alpha. A restore with nothing saved leaves the state as it is.
TEST(DrawContext, SaveAndRestoreBracketTheState)
{
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    context.saveGlobalState();
    context.setFrameColor(kRedCColor);
    context.setLineStyle(kLineOnOffDash);
    context.setLineWidth(3);
    context.setClipRect(CRect(5, 5, 10, 10));
    context.setGlobalAlpha(0.5f);
    context.saveGlobalState();
    context.setFillColor(kGreenCColor);
    EXPECT_EQ(context.savedStateCount(), 2u);

    context.restoreGlobalState();
    EXPECT_EQ(context.getFillColor(), kBlackCColor);
    EXPECT_EQ(context.getFrameColor(), kRedCColor);
    context.restoreGlobalState();
    EXPECT_EQ(context.getFrameColor(), kWhiteCColor);
    EXPECT_EQ(context.getLineStyle(), kLineSolid);
    EXPECT_EQ(context.getLineWidth(), 1);
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 100, 100));
    EXPECT_EQ(context.getGlobalAlpha(), 1.f);
    EXPECT_EQ(context.savedStateCount(), 0u);

    context.restoreGlobalState();   // nothing saved: nothing happens
    EXPECT_EQ(context.getFrameColor(), kWhiteCColor);
    EXPECT_EQ(context.getFont(), kSystemFont);
}

// The caller's reference makes 1 and the context's makes 2. Setting the same font with size 0 and
// style -1 keeps the font's own size and style, so nothing changes. Saving the state adds a
// reference, making 3. A different size or style makes a copy, and the context drops its hold on
// the original.
TEST(DrawContext, FontReferencesStayBalanced)
{
    CFontDesc* const font = new CFontDesc("Arial", 12, 0);
    {
        RecordingDrawContext context(CRect(0, 0, 10, 10));
        context.setFont(font);
        EXPECT_EQ(font->referenceCount(), 2);
        context.setFont(font, 0, -1);   // the same font again
        EXPECT_EQ(context.getFont(), font);
        EXPECT_EQ(font->referenceCount(), 2);
        context.saveGlobalState();
        EXPECT_EQ(font->referenceCount(), 3);

        context.setFont(font, 14, -1);   // another size: a copy
        CFontDesc* const copy = context.getFont();
        EXPECT_NE(copy, font);
        EXPECT_STREQ(copy->getName(), "Arial");
        EXPECT_EQ(copy->getSize(), 14);
        EXPECT_EQ(copy->getStyle(), 0);
        EXPECT_EQ(font->referenceCount(), 2);   // the saved state still holds one

        context.setFont(font, 0, CFontDesc::kItalicFace);
        EXPECT_EQ(context.getFont()->getStyle(), CFontDesc::kItalicFace);
        EXPECT_EQ(context.getFont()->getSize(), 12);

        // Setting a null font leaves the current font in place.
        context.setFont(nullptr);   // ignored
        EXPECT_NE(context.getFont(), nullptr);
        context.restoreGlobalState();
        EXPECT_EQ(context.getFont(), font);
        EXPECT_EQ(font->referenceCount(), 2);
    }
    // Destroying the context gives back every reference it held, including its default system
    // font, which is back to 1.
    EXPECT_EQ(font->referenceCount(), 1);
    EXPECT_EQ(kSystemFont->referenceCount(), 1);
    font->release();
}

// Widths are 6 per character, so "abcd" is 24 wide: right gives 110 - 24 = 86 and centre gives 10
// + 50 - 12 = 48. The long text is 29 characters, 174 wide, and centred at 60 - 87 = -27, left of
// the box.
TEST(DrawContext, StringInRectPlacesTheBaselineAndAlignsByWidth)
{
    FakePlatformScope platform;   // cap height 0.7 x size, 6 units per character
    CFontDesc* const font = new CFontDesc("Arial", 10, 0);
    RecordingDrawContext context(CRect(0, 0, 200, 100));
    context.setFont(font);
    font->release();
    struct Case
    {
        CHoriTxtAlign alignment;
        const char* text;
        CCoord x;
    };
    const CRect rect(10, 20, 110, 40);   // baseline 40 - (10 - 3.5) = 33.5
    const Case cases[] = {
        {kLeftText, "abcd", 10},
        {kRightText, "abcd", 110 - 24},
        {kCenterText, "abcd", 10 + 50 - 12},
        {7, "abcd", 10 + 50 - 12},                           // any other value centres
        {kCenterText, "a text far wider than its box", 10 + 50 - 87},   // left of the box
    };
    for (const Case& c : cases) {
        context.clear();
        context.drawStringInRect(c.text, rect, c.alignment, true);
        ASSERT_EQ(context.calls.size(), 1u);
        const DrawCall& call = context.calls[0];
        EXPECT_EQ(call.text, c.text);
        EXPECT_DOUBLE_EQ(call.points[0].x, c.x) << c.text << " " << c.alignment;
        EXPECT_DOUBLE_EQ(call.points[0].y, 33.5);
        EXPECT_EQ(call.clip, rect);   // drawn inside the box
    }
    // The clip is the caller's again afterwards.
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 200, 100));
}

// With no cap height, the baseline is bottom - (half the box height - half the font size + 1): 20
// - (10 - 6 + 1) = 15. The text is clipped to the box intersected with the clip that was set.
TEST(DrawContext, StringInRectWithoutCapHeightUsesTheFontSize)
{
    FakePlatformScope platform;
    FakePlatformScope::settings().capHeightPerPoint = 0;
    CFontDesc* const font = new CFontDesc("Arial", 12, 0);
    RecordingDrawContext context(CRect(0, 0, 200, 100));
    context.setFont(font);
    font->release();
    context.setClipRect(CRect(0, 0, 50, 50));
    context.drawStringInRect("x", CRect(0, 0, 100, 20), kLeftText);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(context.calls[0].points[0].y, 20 - (10 - 6 + 1));
    EXPECT_EQ(context.calls[0].clip, CRect(0, 0, 50, 20));   // the box bounded by the clip
}

TEST(DrawContext, TextWithoutTextFontOrPainterDrawsNothing)
{
    FakePlatformScope platform;
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    CFontDesc* const nameless = new CFontDesc(nullptr, 12, 0);
    context.setFont(nameless);
    nameless->release();
    context.drawStringInRect("abc", CRect(0, 0, 50, 20));
    context.drawStringAt("abc", CPoint(1, 2));
    // This font cannot be made while failFonts is set. Once the flag is cleared, the same font
    // draws, so the failure is not remembered.
    FakePlatformScope::settings().failFonts = true;
    CFontDesc* const unmakeable = new CFontDesc("Arial", 12, 0);
    context.setFont(unmakeable);
    unmakeable->release();
    context.drawStringInRect("abc", CRect(0, 0, 50, 20));
    context.drawStringInRect(nullptr, CRect(0, 0, 50, 20));
    EXPECT_TRUE(context.calls.empty());

    FakePlatformScope::settings().failFonts = false;
    // With offset 0 the point is recorded as given, and the antialias flag is passed through as
    // false.
    context.drawStringAt("abc", CPoint(1, 2), false);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].points[0], CPoint(1, 2));
    EXPECT_FALSE(context.calls[0].antialias);
}

// The surface and the starting clip both take the bitmap's size, and the context holds a reference
// to the bitmap only while it lives. A null bitmap gives an empty surface.
TEST(OffscreenContext, SurfaceIsTheBitmapSize)
{
    FakePlatformScope platform;
    CBitmap* const bitmap = new CBitmap(100, 40);
    {
        RecordingDrawContext context(bitmap);
        EXPECT_EQ(context.getSurfaceRect(), CRect(0, 0, 100, 40));
        EXPECT_EQ(context.getClipRect(), CRect(0, 0, 100, 40));
        EXPECT_EQ(context.getBitmap(), bitmap);
        EXPECT_EQ(bitmap->referenceCount(), 2);
    }
    EXPECT_EQ(bitmap->referenceCount(), 1);
    bitmap->release();

    RecordingDrawContext withoutPixels(static_cast<CBitmap*>(nullptr));
    EXPECT_EQ(withoutPixels.getSurfaceRect(), CRect());
}
