/*
 * Tests CParamDisplay and CTextLabel: how the value becomes text through the default format or a
 * set function, and how style bits and transparency pick fill, outline, border and text, checked
 * at chosen pixels. It also covers shadow text, a bitmap background with an offset, which setters
 * mark the display dirty, font references and clones, and label text. CapturingDisplay records
 * every text handed to drawText before drawing it normally. The fixture creates the standard fonts
 * before each test and destroys them after, and drawn renders a display alone onto a 60 x 24
 * surface.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CParamDisplay.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace Lattice;
using namespace CompactTest;

namespace {

const CColor kBack(20, 40, 60);
const CColor kFrameLine(200, 200, 0);
const CColor kSurface(0, 0, 255);

// Keeps the texts the display hands to drawing.
class CapturingDisplay : public CParamDisplay
{
public:
    using CParamDisplay::CParamDisplay;
    // A null text is recorded as "(null)", so the string vector can still hold it.
    void drawText(CDrawContext* context, const char* text, CBitmap* bitmap) override
    {
        texts.push_back(text ? text : "(null)");
        CParamDisplay::drawText(context, text, bitmap);
    }
    std::vector<std::string> texts;
};

class CompactParamDisplay : public ::testing::Test
{
protected:
    void SetUp() override { createStandardFonts(); }
    void TearDown() override { destroyStandardFonts(); }

    static LatticeTest::RGBAImage drawn(CParamDisplay& display)
    {
        // The surface is prefilled with kSurface, so any pixel the display leaves alone reads as
        // kSurface.
        COffscreenContext surface(nullptr, 60, 24, kSurface);
        display.draw(&surface);
        return snapshot(surface);
    }
    static bool is(const std::array<int, 4>& pixel, const CColor& color)
    {
        // Alpha is not compared.
        return pixel[0] == color.red && pixel[1] == color.green && pixel[2] == color.blue;
    }
    // Pixels inside the display that are neither back colour nor surface.
    static int inkPixels(const LatticeTest::RGBAImage& image, const CColor& ink)
    {
        // Rows 3 to 19 and columns 3 to 56 skip the edges; a pixel counts when its summed channel
        // distance from the ink is under 90, so grey (200, 200, 200) against white, at 165, does
        // not count.
        int count = 0;
        for (int y = 3; y < 20; ++y)
            for (int x = 3; x < 57; ++x) {
                const auto p = pixelOf(image, x, y);
                if (std::abs(p[0] - ink.red) + std::abs(p[1] - ink.green) + std::abs(p[2] - ink.blue) < 90)
                    ++count;
            }
        return count;
    }
};

// For 12.345, adding 1 gives 13.345, which "%.1f" prints as "13.3"; the buffer is taken to hold
// 256 characters.
void twoDecimalsPlusOne(float value, char* text) { std::snprintf(text, 256, "%.1f", double(value) + 1); }
void withData(float, char* text, void* data) { std::strcpy(text, static_cast<const char*>(data)); }
// Writes nothing, so no ink is drawn.
void nothing(float, char*) {}

TEST_F(CompactParamDisplay, TheValueBecomesTextByTheFunctionThatIsSet)
{
    CapturingDisplay display(CRect(0, 0, 60, 24));
    display.setValue(0.5f);
    // Drawing without a context still produces the text: by default 0.5 becomes "0.50" and 12.345
    // becomes "12.35".
    display.draw(nullptr);
    display.setValue(12.345f);
    display.draw(nullptr);
    display.setSimpleValueToStringFunction(twoDecimalsPlusOne);
    display.draw(nullptr);
    char data[] = "with data";
    display.setValueToStringFunction(withData, data);  // wins over the simple one
    display.draw(nullptr);
    EXPECT_EQ(display.texts, (std::vector<std::string>{"0.50", "12.35", "13.3", "with data"}));
    // Drawing leaves the display clean.
    EXPECT_FALSE(display.isDirty());
}

TEST_F(CompactParamDisplay, StyleBitsChooseFillOutlineBorderAndText)
{
    struct Case
    {
        const char* name;
        int64_t style;
        bool transparent;
        CColor left;    // pixel (0, 12)
        CColor right;   // pixel (59, 12)
        CColor inside;  // pixel (30, 2), clear of the text
        bool text;
    };
    // With both 3-D bits set, the pixels match k3DIn. Transparency skips the fill, so the inside
    // pixel stays kSurface, while the border of k3DOut is still drawn.
    const Case cases[] = {
        {"plain", 0, false, kFrameLine, kFrameLine, kBack, true},
        {"no outline", kNoFrame, false, kBack, kSurface, kBack, true},  // the fill ends before the last column
        {"3-D in", k3DIn, false, kBack, kFrameLine, kBack, true},
        {"3-D out", k3DOut, false, kFrameLine, kBack, kBack, true},
        {"in wins over out", k3DIn | k3DOut, false, kBack, kFrameLine, kBack, true},
        {"no text", kNoTextStyle, false, kFrameLine, kFrameLine, kBack, false},
        {"no draw", kNoDrawStyle, false, kSurface, kSurface, kSurface, false},
        {"transparent", 0, true, kSurface, kSurface, kSurface, true},
        {"transparent keeps the border", k3DOut, true, kFrameLine, kBack, kSurface, true},
    };
    for (const Case& c : cases) {
        CParamDisplay display(CRect(0, 0, 60, 24), nullptr, c.style);
        display.setBackColor(kBack);
        display.setFrameColor(kFrameLine);
        display.setTransparent(c.transparent);
        display.setValue(88.88f);
        const auto image = drawn(display);
        EXPECT_TRUE(is(pixelOf(image, 0, 12), c.left)) << c.name;
        EXPECT_TRUE(is(pixelOf(image, 59, 12), c.right)) << c.name;
        EXPECT_TRUE(is(pixelOf(image, 30, 2), c.inside)) << c.name;
        // Text counts as present when more than 10 pixels inside are near white.
        EXPECT_EQ(inkPixels(image, kWhiteCColor) > 10, c.text) << c.name;
    }
}

TEST_F(CompactParamDisplay, ShadowTextAndAnEmptyTextAndABitmapBackground)
{
    CParamDisplay shadowed(CRect(0, 0, 60, 24), nullptr, kShadowText);
    shadowed.setValue(88.88f);
    // The shadow shows as near-red pixels.
    EXPECT_GT(inkPixels(drawn(shadowed), CColor(255, 0, 0)), 5);

    CParamDisplay silent(CRect(0, 0, 60, 24));
    silent.setBackColor(kBack);
    silent.setSimpleValueToStringFunction(nothing);
    const auto image = drawn(silent);
    EXPECT_EQ(inkPixels(image, kWhiteCColor), 0);
    // With nothing written as text, the centre keeps the back colour.
    EXPECT_TRUE(is(pixelOf(image, 30, 12), kBack));

    CBitmap* coded = makeCodedBitmap(80, 40, 1, 7);
    CParamDisplay pictured(CRect(0, 0, 60, 24), coded, kNoTextStyle);
    coded->release();
    pictured.setBackOffset(CPoint(10, 5));
    // The top-left pixel comes from the bitmap at the back offset (10, 5).
    const SourcePoint source = sourceAt(drawn(pictured), 0, 0);
    EXPECT_TRUE(source.coded);
    EXPECT_EQ(source.x, 10);
    EXPECT_EQ(source.y, 5);
}

TEST_F(CompactParamDisplay, SettersMarkDirtyOnlyOnChangeExceptTheFont)
{
    // Setting values already in effect leaves the display clean; only the new shadow colour
    // dirties it.
    CParamDisplay display(CRect(0, 0, 60, 24), nullptr, kNoDrawStyle);
    EXPECT_FALSE(display.isDirty());  // created clean
    display.setFontColor(kWhiteCColor);
    display.setBackColor(kBlackCColor);
    display.setAlignment(kCenterText);
    display.setStyle(kNoDrawStyle);
    EXPECT_FALSE(display.isDirty());
    display.setShadowColor(CColor(1, 2, 3));
    EXPECT_TRUE(display.isDirty());

    display.setDirty(false);
    CFontDesc* font = display.getFont();
    const int64_t references = font->getNbReference();
    // Setting the same font dirties the display yet leaves its reference count unchanged.
    display.setFont(font);  // the same font: dirty, and still alive
    EXPECT_TRUE(display.isDirty());
    EXPECT_EQ(font->getNbReference(), references);
    display.setDirty(false);
    // A null font is ignored: the old font stays and nothing is dirtied.
    display.setFont(nullptr);
    EXPECT_EQ(display.getFont(), font);
    EXPECT_FALSE(display.isDirty());

    // The clone takes one more reference to the font and matches both its own class name and its
    // base's.
    CParamDisplay* copy = static_cast<CParamDisplay*>(display.clone());
    EXPECT_EQ(font->getNbReference(), references + 1);
    EXPECT_TRUE(copy->matchesClassName("CParamDisplay"));
    EXPECT_TRUE(copy->matchesClassName("CControl"));
    copy->release();
}

TEST_F(CompactParamDisplay, ALabelOwnsItsTextAndDrawsIt)
{
    CTextLabel label(CRect(0, 0, 60, 24), "Pick");
    ASSERT_STREQ(label.getText(), "Pick");
    EXPECT_GT(inkPixels(drawn(label), kWhiteCColor), 10);
    EXPECT_FALSE(label.isDirty());

    // Setting the same text leaves the label clean; null clears the text and dirties it once, and
    // a second null changes nothing.
    label.setText("Pick");
    EXPECT_FALSE(label.isDirty());
    label.setText(nullptr);
    EXPECT_EQ(label.getText(), nullptr);
    EXPECT_TRUE(label.isDirty());
    label.setDirty(false);
    label.setText(nullptr);
    EXPECT_FALSE(label.isDirty());

    label.setText("Shape");
    // The clone holds its own copy of the text, at a different address.
    CTextLabel* copy = static_cast<CTextLabel*>(label.clone());
    EXPECT_STREQ(copy->getText(), "Shape");
    EXPECT_NE(copy->getText(), label.getText());
    EXPECT_TRUE(copy->matchesClassName("CTextLabel"));
    EXPECT_TRUE(copy->matchesClassName("CParamDisplay"));
    copy->release();
}

} // namespace
