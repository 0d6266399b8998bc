// Core Text: name resolution, traits, metrics, line widths and drawn text.
#include <gtest/gtest.h>

#include <AxoStandin/CGProbe.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreText/CoreText.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Canvas.h"

namespace axotest {
namespace {

// Takes ownership of `s` and releases it, so callers pass the result of a Copy call. A null string
// gives "(null)", and text that fails to convert within 256 bytes gives "(unconvertible)".
std::string text(CFStringRef s) {
  if (!s) return "(null)";
  char buffer[256];
  const bool ok = CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
  CFRelease(s);
  return ok ? buffer : "(unconvertible)";
}

// The temporary name string is released once the font is made. The font is returned owned, so the
// caller releases it.
CTFontRef font(const char* name, CGFloat size) {
  CFStringRef cfName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
  CTFontRef f = CTFontCreateWithName(cfName, size, nullptr);
  CFRelease(cfName);
  return f;
}

// A line of `utf8` in `f`, optionally coloured and underlined.
CTLineRef makeLine(const char* utf8, CTFontRef f, CGColorRef colour = nullptr, int32_t underline = 0) {
  // All four temporaries are released after the line is built, so the test relies on the
  // dictionary and the attributed string holding their own references.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
  CFNumberRef underlineNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &underline);
  // The colour pair comes last, so passing a count of 2 drops just the colour when it is null. An
  // underline of 0 is always present.
  const void* keys[3] = {kCTFontAttributeName, kCTUnderlineStyleAttributeName, kCTForegroundColorAttributeName};
  const void* values[3] = {f, underlineNumber, colour};
  CFDictionaryRef attributes = CFDictionaryCreate(kCFAllocatorDefault, keys, values, colour ? 3 : 2,
                                                  &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFAttributedStringRef attributed = CFAttributedStringCreate(kCFAllocatorDefault, string, attributes);
  CTLineRef line = CTLineCreateWithAttributedString(attributed);
  CFRelease(attributed);
  CFRelease(attributes);
  CFRelease(underlineNumber);
  CFRelease(string);
  return line;
}

// One lookup case. `traits` defaults to 0, so plain names expect no symbolic traits.
struct Resolution {
  const char* requested;
  const char* family;
  CTFontSymbolicTraits traits = 0;
};

TEST(CoreTextFonts, NamesResolveToPinnedFamilies) {
  // Lookup ignores case, and unknown or empty names fall back to DejaVu Sans. A face suffix such
  // as -Bold sets traits only when the family resolves; "No Such-Bold" falls back with traits 0.
  const Resolution cases[] = {{"Helvetica", "Liberation Sans"},  {"Arial", "Liberation Sans"},
                              {"helvetica", "Liberation Sans"},  {"Lucida Grande", "DejaVu Sans"},
                              {"Symbol", "DejaVu Sans"},         {"Times", "Liberation Serif"},
                              {"DejaVu Serif", "DejaVu Serif"},  {"Liberation Mono", "Liberation Mono"},
                              {"No Such Family", "DejaVu Sans"}, {"", "DejaVu Sans"},
                              {"Helvetica-Bold", "Liberation Sans", kCTFontBoldTrait},
                              {"Lucida Grande-BoldOblique", "DejaVu Sans", kCTFontBoldTrait | kCTFontItalicTrait},
                              {"LiberationSerif-Italic", "Liberation Serif", kCTFontItalicTrait},
                              {"No Such-Bold", "DejaVu Sans"}};
  for (const Resolution& c : cases) {
    CTFontRef f = font(c.requested, 12);
    ASSERT_NE(f, nullptr) << c.requested;
    EXPECT_EQ(text(CTFontCopyFamilyName(f)), c.family) << c.requested;
    EXPECT_EQ(CTFontGetSymbolicTraits(f), c.traits) << c.requested;
    CFRelease(f);
  }
  // A null name yields no font rather than the fallback.
  EXPECT_EQ(CTFontCreateWithName(nullptr, 12, nullptr), nullptr);
}

TEST(CoreTextFonts, SizeZeroMeansTwelvePoints) {
  CTFontRef f = font("Helvetica", 0);
  // Size 0 becomes 12 points.
  EXPECT_EQ(CTFontGetSize(f), 12);
  EXPECT_EQ(CFGetTypeID(f), CTFontGetTypeID());
  CTLineRef line = makeLine("x", f);
  EXPECT_EQ(CFGetTypeID(line), CTLineGetTypeID());
  // Fonts and lines report distinct type IDs, so CFGetTypeID can tell them apart.
  EXPECT_NE(CTLineGetTypeID(), CTFontGetTypeID());
  CFRelease(line);
  CFRelease(f);
}

struct TraitCase {
  const char* family;
  CTFontSymbolicTraits traits;
  // The PostScript name expected from the styled copy.
  const char* postScriptName;  // nullptr: the family has no such face
};

TEST(CoreTextFonts, TraitCopiesAnswerTheFamilysFaceOrNull) {
  const TraitCase cases[] = {
      {"Helvetica", kCTFontBoldTrait, "LiberationSans-Bold"},
      {"Helvetica", kCTFontItalicTrait, "LiberationSans-Italic"},
      {"Helvetica", kCTFontBoldTrait | kCTFontItalicTrait, "LiberationSans-BoldItalic"},
      {"Lucida Grande", kCTFontBoldTrait, "DejaVuSans-Bold"},
      {"Lucida Grande", kCTFontItalicTrait, "DejaVuSans-Oblique"},
      {"DejaVu Math TeX Gyre", kCTFontBoldTrait, nullptr},
      {"DejaVu Math TeX Gyre", kCTFontItalicTrait, nullptr},
  };
  for (const TraitCase& c : cases) {
    CTFontRef plain = font(c.family, 14);
    ASSERT_NE(plain, nullptr);
    // Size 0 keeps the size of `plain`. The same bits are passed as value and mask, so only the
    // requested traits are set.
    CTFontRef styled = CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, c.traits, c.traits);
    if (!c.postScriptName) {
      EXPECT_EQ(styled, nullptr) << c.family << " has no face with traits " << c.traits;
    } else {
      ASSERT_NE(styled, nullptr) << c.family;
      EXPECT_EQ(text(CTFontCopyPostScriptName(styled)), c.postScriptName);
      // `text` releases what it is given, so each CTFontCopyPostScriptName call hands it a fresh
      // copy.
      EXPECT_NE(text(CTFontCopyPostScriptName(styled)), text(CTFontCopyPostScriptName(plain)));
      EXPECT_EQ(CTFontGetSymbolicTraits(styled), c.traits);
      EXPECT_EQ(CTFontGetSize(styled), 14) << "size 0 keeps the size";
      CFRelease(styled);
    }
    CFRelease(plain);
  }
}

TEST(CoreTextFonts, MaskLimitsWhichTraitsChange) {
  CTFontRef boldItalic = nullptr;
  {
    CTFontRef plain = font("Helvetica", 12);
    // 3 sets both the italic and bold bits; the later check, which clears bold and expects italic
    // alone, relies on that.
    boldItalic = CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, 3, 3);
    CFRelease(plain);
  }
  ASSERT_NE(boldItalic, nullptr);
  // Clearing bold only keeps italic.
  CTFontRef italic = CTFontCreateCopyWithSymbolicTraits(boldItalic, 0, nullptr, 0, kCTFontBoldTrait);
  ASSERT_NE(italic, nullptr);
  EXPECT_EQ(CTFontGetSymbolicTraits(italic), kCTFontItalicTrait);
  CFRelease(italic);
  CFRelease(boldItalic);
}

TEST(CoreTextFonts, MetricsArePositiveAndScaleWithSize) {
  for (const char* name : {"Lucida Grande", "Helvetica", "DejaVu Serif", "Liberation Mono"}) {
    CTFontRef small = font(name, 12);
    CTFontRef large = font(name, 24);
    // The underline position is negated because it sits below the baseline. That makes all six
    // values positive to compare.
    const CGFloat smallValues[] = {CTFontGetAscent(small), CTFontGetDescent(small), CTFontGetCapHeight(small),
                                   CTFontGetXHeight(small), CTFontGetUnderlineThickness(small),
                                   -CTFontGetUnderlinePosition(small)};
    const CGFloat largeValues[] = {CTFontGetAscent(large), CTFontGetDescent(large), CTFontGetCapHeight(large),
                                   CTFontGetXHeight(large), CTFontGetUnderlineThickness(large),
                                   -CTFontGetUnderlinePosition(large)};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_GT(smallValues[i], 0) << name << " metric " << i;
      // Every metric must scale linearly with point size, to within 1e-9.
      EXPECT_NEAR(largeValues[i], 2 * smallValues[i], 1e-9) << name << " metric " << i;
    }
    EXPECT_GE(CTFontGetLeading(small), 0) << name;
    EXPECT_LT(CTFontGetXHeight(small), CTFontGetCapHeight(small)) << name;
    EXPECT_LT(CTFontGetCapHeight(small), CTFontGetAscent(small)) << name;
    // The ordering checks hold at 12 points: x-height below cap height, cap height below ascent,
    // and ascent below the size itself.
    EXPECT_LT(CTFontGetAscent(small), 12) << name;
    CFRelease(small);
    CFRelease(large);
  }
}

TEST(CoreTextFonts, DescriptorRecreatesTheFace) {
  CTFontRef plain = font("Helvetica", 13);
  CTFontRef bold = CTFontCreateCopyWithSymbolicTraits(plain, 0, nullptr, kCTFontBoldTrait, kCTFontBoldTrait);
  CTFontDescriptorRef descriptor = CTFontCopyFontDescriptor(bold);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(CFGetTypeID(descriptor), CTFontDescriptorGetTypeID());
  // The name attribute is the PostScript name, not the family.
  EXPECT_EQ(text(static_cast<CFStringRef>(CTFontDescriptorCopyAttribute(descriptor, kCTFontNameAttribute))),
            "LiberationSans-Bold");
  EXPECT_EQ(text(static_cast<CFStringRef>(CTFontDescriptorCopyAttribute(descriptor, kCTFontFamilyNameAttribute))),
            "Liberation Sans");
  CFNumberRef size = static_cast<CFNumberRef>(CTFontDescriptorCopyAttribute(descriptor, kCTFontSizeAttribute));
  double points = 0;
  // The size comes back as a CFNumber read as a double.
  CFNumberGetValue(size, kCFNumberFloat64Type, &points);
  EXPECT_EQ(points, 13);
  CFRelease(size);
  // kCTFontAttributeName is not a descriptor attribute, so the lookup returns null.
  EXPECT_EQ(CTFontDescriptorCopyAttribute(descriptor, kCTFontAttributeName), nullptr);

  // Size 0 keeps the descriptor's 13 points.
  CTFontRef again = CTFontCreateWithFontDescriptor(descriptor, 0, nullptr);
  EXPECT_EQ(text(CTFontCopyPostScriptName(again)), "LiberationSans-Bold");
  EXPECT_EQ(CTFontGetSize(again), 13);
  CFRelease(again);

  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, "DejaVuSans-Oblique", kCFStringEncodingUTF8);
  CTFontDescriptorRef byName = CTFontDescriptorCreateWithNameAndSize(name, 9);
  // A descriptor built from a PostScript name alone must still recover the face's traits and its
  // size of 9.
  CTFontRef oblique = CTFontCreateWithFontDescriptor(byName, 0, nullptr);
  EXPECT_EQ(CTFontGetSymbolicTraits(oblique), kCTFontItalicTrait);
  EXPECT_EQ(CTFontGetSize(oblique), 9);
  CFRelease(oblique);
  CFRelease(byName);
  CFRelease(name);
  CFRelease(descriptor);
  CFRelease(bold);
  CFRelease(plain);
}

TEST(CoreTextFonts, FamilyListHasInstalledAndPinnedNames) {
  CFArrayRef names = CTFontManagerCopyAvailableFontFamilyNames();
  std::vector<std::string> list;
  for (CFIndex i = 0; i < CFArrayGetCount(names); ++i)
    list.push_back(text(static_cast<CFStringRef>(CFRetain(CFArrayGetValueAtIndex(names, i)))));
  CFRelease(names);
  for (const char* expected : {"DejaVu Sans", "Liberation Sans", "Helvetica", "Lucida Grande"})
    EXPECT_NE(std::find(list.begin(), list.end(), expected), list.end()) << expected;
  // The list must come back sorted, aliases included.
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

TEST(CoreTextLines, WidthIsTheSumOfAdvances) {
  CTFontRef f = font("Helvetica", 12);
  const char* sample = "Hello, World";
  CTLineRef line = makeLine(sample, f);
  // Each byte of the ASCII sample widens to one UniChar, which holds only because the sample is
  // plain ASCII.
  std::vector<UniChar> characters(sample, sample + std::strlen(sample));
  std::vector<CGGlyph> glyphs(characters.size());
  ASSERT_TRUE(CTFontGetGlyphsForCharacters(f, characters.data(), glyphs.data(), CFIndex(glyphs.size())));
  // With a null advances array the call returns only the total advance, the width the line must
  // match.
  const double sum = CTFontGetAdvancesForGlyphs(f, kCTFontOrientationHorizontal, glyphs.data(), nullptr,
                                                CFIndex(glyphs.size()));
  // `leading` starts at -1 so the test can tell that the bounds call wrote it.
  CGFloat ascent = 0, descent = 0, leading = -1;
  EXPECT_DOUBLE_EQ(CTLineGetTypographicBounds(line, &ascent, &descent, &leading), sum);
  EXPECT_GT(sum, 50);
  EXPECT_EQ(ascent, CTFontGetAscent(f));
  EXPECT_EQ(descent, CTFontGetDescent(f));
  EXPECT_EQ(leading, CTFontGetLeading(f));
  EXPECT_EQ(CTLineGetGlyphCount(line), CFIndex(characters.size()));
  CFRelease(line);

  // An empty line reports width 0 and writes an ascent of 0. Null descent and leading pointers are
  // allowed.
  CTLineRef empty = makeLine("", f);
  EXPECT_EQ(CTLineGetTypographicBounds(empty, &ascent, nullptr, nullptr), 0);
  EXPECT_EQ(ascent, 0);
  CFRelease(empty);
  CFRelease(f);
}

TEST(CoreTextLines, MissingCharactersComeFromTheFallbackFace) {
  CTFontRef f = font("Helvetica", 12);
  UniChar snowman = 0x2603;
  CGGlyph glyph = 1;
  // `glyph` starts at 1, and the false return shows the face lacks the character.
  EXPECT_FALSE(CTFontGetGlyphsForCharacters(f, &snowman, &glyph, 1)) << "not in Liberation Sans";
  // Going by the test's name, the line must still yield one glyph with positive width, taken from
  // another face.
  CTLineRef line = makeLine("\xE2\x98\x83", f);
  EXPECT_EQ(CTLineGetGlyphCount(line), 1);
  EXPECT_GT(CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr), 0);
  CFRelease(line);
  CFRelease(f);
}

// Ink (any alpha) bounds of a canvas.
struct Ink {
  // The sentinels let any inked pixel lower `left` and `top` and raise `right` and `bottom`. A
  // blank canvas leaves `right` at -1, which the tests check first.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  // Counts from the first to the last inked pixel in row `y`, gaps included. An empty row gives 0.
  int widthOfRow(const Canvas& canvas, int y) const {
    int first = -1, last = -1;
    for (size_t x = 0; x < canvas.width(); ++x)
      if (canvas.at(x, size_t(y)).a > 0) {
        if (first < 0) first = int(x);
        last = int(x);
      }
    return first < 0 ? 0 : last - first + 1;
  }
};

Ink inkOf(const Canvas& canvas) {
  Ink ink;
  for (size_t y = 0; y < canvas.height(); ++y)
    for (size_t x = 0; x < canvas.width(); ++x)
      if (canvas.at(x, y).a > 0) {
        ink.left = std::min(ink.left, int(x));
        ink.right = std::max(ink.right, int(x));
        ink.top = std::min(ink.top, int(y));
        ink.bottom = std::max(ink.bottom, int(y));
      }
  return ink;
}

class DrawnText : public ::testing::Test {
 protected:
  // The text matrix flips y so glyphs stand upright on the flipped canvas. The baseline starts at
  // (10,30).
  DrawnText() : canvas(100, 40, true) {
    CGContextSetTextMatrix(canvas.context(), CGAffineTransformMake(1, 0, 0, -1, 0, 0));
    CGContextSetTextPosition(canvas.context(), 10, 30);
  }
  Canvas canvas;
};

TEST_F(DrawnText, LandsUprightOnItsBaselineAndAdvancesThePosition) {
  CTFontRef f = font("Helvetica", 20);
  CTLineRef line = makeLine("L", f);
  const double width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
  CTLineDraw(line, canvas.context());
  const Ink ink = inkOf(canvas);
  ASSERT_GE(ink.right, 0) << "something was drawn";
  // Ink ends in row 29, the last row above the baseline at y 30.
  EXPECT_EQ(ink.bottom, 29) << "the baseline is at y 30";
  EXPECT_NEAR(ink.top, 30 - CTFontGetCapHeight(f), 1);
  EXPECT_NEAR(ink.left, 10, 3);
  // An upright L is wide at its foot and narrow at its top.
  EXPECT_GT(ink.widthOfRow(canvas, ink.bottom), 2 * ink.widthOfRow(canvas, ink.top));
  const CGPoint after = CGContextGetTextPosition(canvas.context());
  // Drawing advances the text position by the line's typographic width and leaves y alone.
  EXPECT_DOUBLE_EQ(after.x, 10 + width);
  EXPECT_EQ(after.y, 30);
  CFRelease(line);
  CFRelease(f);
}

TEST_F(DrawnText, UsesTheRunsColourNotTheFillColour) {
  CGContextSetRGBFillColor(canvas.context(), 1, 0, 0, 1);
  CTFontRef f = font("Helvetica", 20);
  CGColorRef blue = CGColorCreateGenericRGB(0, 0, 1, 1);
  CTLineRef line = makeLine("H", f, blue);
  CTLineDraw(line, canvas.context());
  const Ink ink = inkOf(canvas);
  ASSERT_GE(ink.right, 0);
  for (int y = ink.top; y <= ink.bottom; ++y)
    for (int x = ink.left; x <= ink.right; ++x) {
      const Pixel p = canvas.at(size_t(x), size_t(y));
      if (p.a == 0) continue;
      // Every inked pixel is exactly blue: no red from the fill colour and no partial coverage.
      ASSERT_EQ(p, kBlue) << "aliased text in the run's colour at (" << x << ", " << y << ")";
    }
  CFRelease(line);
  CGColorRelease(blue);
  CFRelease(f);
}

TEST_F(DrawnText, HonoursTheClipAndTheGlobalAlpha) {
  CGContextClipToRect(canvas.context(), CGRectMake(0, 0, 30, 40));
  CGContextSetAlpha(canvas.context(), 0.5);
  CTFontRef f = font("Helvetica", 20);
  CTLineRef line = makeLine("HHHH", f);
  CTLineDraw(line, canvas.context());
  const Ink ink = inkOf(canvas);
  ASSERT_GE(ink.right, 0);
  // Four H glyphs at 20 points run well past x 30, so the ink stops at the clip's last column, 29.
  EXPECT_LE(ink.right, 29) << "nothing right of the clip";
  int strongest = 0;
  for (size_t y = 0; y < canvas.height(); ++y)
    for (size_t x = 0; x < canvas.width(); ++x) strongest = std::max(strongest, canvas.at(x, y).a);
  // The strongest alpha is half of opaque, so the global alpha applies to text.
  EXPECT_NEAR(strongest, 128, 1) << "aliased glyphs at half alpha";
  CFRelease(line);
  CFRelease(f);
}

TEST_F(DrawnText, UnderlineStyleOneDrawsBelowTheBaseline) {
  CTFontRef f = font("Helvetica", 20);
  CTLineRef plain = makeLine("ao", f);
  CTLineDraw(plain, canvas.context());
  const Ink withoutUnderline = inkOf(canvas);
  CFRelease(plain);

  Canvas underlined(100, 40, true);
  // Here the text matrix's translation (10,30) places the baseline in place of a text position,
  // which is left unset.
  CGContextSetTextMatrix(underlined.context(), CGAffineTransformMake(1, 0, 0, -1, 10, 30));
  CTLineRef line = makeLine("ao", f, nullptr, kCTUnderlineStyleSingle);
  const double width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
  CTLineDraw(line, underlined.context());
  const Ink ink = inkOf(underlined);
  EXPECT_EQ(withoutUnderline.bottom, 29) << "a and o stand on the baseline";
  EXPECT_GT(ink.bottom, 29);
  // The lowest inked row is the underline, and its span matches the line's typographic width
  // within 1.5 pixels.
  EXPECT_NEAR(ink.widthOfRow(underlined, ink.bottom), width, 1.5);
  CFRelease(line);
  CFRelease(f);
}

TEST_F(DrawnText, AntialiasFlagDecidesPartialCoverage) {
  CTFontRef f = font("Lucida Grande", 16);
  // One line is drawn on both canvases; each run gets a fresh canvas.
  CTLineRef line = makeLine("Ag", f);
  for (const bool antialias : {false, true}) {
    Canvas c(100, 40, true);
    CGContextSetTextMatrix(c.context(), CGAffineTransformMake(1, 0, 0, -1, 5, 25));
    CGContextSetShouldAntialias(c.context(), antialias);
    // Font smoothing is switched on in both runs, so the result must follow the antialias flag
    // alone.
    CGContextSetShouldSmoothFonts(c.context(), true);  // as the toolkits set it; never overrides aliasing
    CTLineDraw(line, c.context());
    bool partial = false;
    for (size_t y = 0; y < c.height(); ++y)
      for (size_t x = 0; x < c.width(); ++x) partial |= c.at(x, y).a > 0 && c.at(x, y).a < 255;
    EXPECT_EQ(partial, antialias);
  }
  CFRelease(line);
  CFRelease(f);
}

TEST(CoreTextState, TextUnderRotationAndScaleLeavesValidPremultipliedPixels) {
  CTFontRef f = font("Lucida Grande", 14);
  CGColorRef colour = CGColorCreateGenericRGB(0.2, 0.9, 0.4, 0.7);
  // Coloured, partly transparent and underlined, so glyphs and underline both go through the
  // rotated, scaled space.
  CTLineRef line = makeLine("Wide text, rotated", f, colour, kCTUnderlineStyleSingle);
  for (const bool antialias : {false, true}) {
    Canvas canvas(80, 80, false);
    CGContextRef c = canvas.context();
    CGContextSetShouldAntialias(c, antialias);
    CGContextTranslateCTM(c, 10, 10);
    CGContextRotateCTM(c, 0.6);
    CGContextScaleCTM(c, 1.7, 1.2);
    CGContextSetTextPosition(c, 0, 5);
    CTLineDraw(line, c);
    bool inked = false;
    for (size_t y = 0; y < canvas.height(); ++y)
      for (size_t x = 0; x < canvas.width(); ++x) {
        const Pixel p = canvas.at(x, y);
        inked |= p.a > 0;
        // The premultiplied rule holds for text as for shapes: no colour channel above alpha.
        ASSERT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a) << p << " at (" << x << ", " << y << ")";
      }
    EXPECT_TRUE(inked);
  }
  CFRelease(line);
  CGColorRelease(colour);
  CFRelease(f);
}

TEST(CoreTextState, TextPositionIsNotPartOfTheGraphicsState) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  CGContextSaveGState(c);
  CGContextSetTextMatrix(c, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
  CGContextSetTextPosition(c, 7, 9);
  // Restoring the state brings back neither the text position nor the text matrix set after the
  // save.
  CGContextRestoreGState(c);
  EXPECT_EQ(CGContextGetTextPosition(c).x, 7);
  EXPECT_EQ(CGContextGetTextPosition(c).y, 9);
  EXPECT_EQ(CGContextGetTextMatrix(c).d, -1);
}

}  // namespace
}  // namespace axotest
