// One combined scene, compared with the reference picture in golden/.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreText/CoreText.h>
#include <unistd.h>

#include "Canvas.h"
#include "GoldenImage.h"

namespace axotest {
namespace {

// Draws one line of UTF-8 text at (x, y) with the named family, size, optional symbolic traits,
// colour and underline style, then releases every object it made. The font is swapped for a styled
// copy only when one exists, so a family without the trait still draws in its plain face.
void drawText(CGContextRef c, const char* utf8, const char* family, CGFloat size, CTFontSymbolicTraits traits,
              CGColorRef colour, int32_t underline, CGFloat x, CGFloat y, bool antialias) {
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, family, kCFStringEncodingUTF8);
  CTFontRef font = CTFontCreateWithName(name, size, nullptr);
  CFRelease(name);
  if (traits) {
    CTFontRef styled = CTFontCreateCopyWithSymbolicTraits(font, 0, nullptr, traits, traits);
    if (styled) {
      CFRelease(font);
      font = styled;
    }
  }
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
  // The underline style goes in as a CFNumber because dictionary values here must be CF objects; 0
  // means no underline.
  CFNumberRef underlineNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &underline);
  const void* keys[3] = {kCTFontAttributeName, kCTForegroundColorAttributeName, kCTUnderlineStyleAttributeName};
  const void* values[3] = {font, colour, underlineNumber};
  CFDictionaryRef attributes = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3,
                                                  &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFAttributedStringRef attributed = CFAttributedStringCreate(kCFAllocatorDefault, string, attributes);
  CTLineRef line = CTLineCreateWithAttributedString(attributed);
  // Antialiasing is set inside a saved state so that the caller's own setting comes back after the
  // line is drawn.
  CGContextSaveGState(c);
  CGContextSetShouldAntialias(c, antialias);
  CGContextSetTextPosition(c, x, y);
  CTLineDraw(line, c);
  CGContextRestoreGState(c);
  CFRelease(line);
  CFRelease(attributed);
  CFRelease(attributes);
  CFRelease(underlineNumber);
  CFRelease(string);
  CFRelease(font);
}

// Every kind of primitive the toolkits use, in their flipped set-up.
void drawScene(CGContextRef c) {
  // The text matrix flips y once more because the canvas transform is already flipped; without it
  // glyphs would come out upside down.
  CGContextSetTextMatrix(c, CGAffineTransformMake(1, 0, 0, -1, 0, 0));

  // Background: a vertical gradient clipped to a rounded-off panel.
  const CGFloat components[8] = {0.15, 0.2, 0.3, 1, 0.45, 0.55, 0.7, 1};
  CGGradientRef gradient = CGGradientCreateWithColorComponents(nullptr, components, nullptr, 2);
  CGContextSaveGState(c);
  CGMutablePathRef panel = CGPathCreateMutable();
  CGPathAddRect(panel, nullptr, CGRectMake(2, 2, 156, 96));
  CGContextAddPath(c, panel);
  CGContextClip(c);
  // The gradient runs from y 2 to y 98, the panel's top and bottom, so the clip shows its whole
  // range of colour.
  CGContextDrawLinearGradient(c, gradient, CGPointMake(0, 2), CGPointMake(0, 98), 0);
  CGContextRestoreGState(c);
  CGPathRelease(panel);
  CGGradientRelease(gradient);

  // A filled and outlined box, the toolkits' way (odd width shifted).
  CGContextSetRGBFillColor(c, 0.9, 0.6, 0.1, 1);
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
  CGContextSaveGState(c);
  // The half-pixel shift centres the one-pixel outline on pixel rows and columns instead of
  // letting it straddle two of each.
  CGContextTranslateCTM(c, 0.5, -0.5);
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, 8, 9);
  CGContextAddLineToPoint(c, 39, 9);
  CGContextAddLineToPoint(c, 39, 32);
  CGContextAddLineToPoint(c, 8, 32);
  CGContextClosePath(c);
  CGContextDrawPath(c, kCGPathFillStroke);
  CGContextRestoreGState(c);

  // A dotted line and a thick one.
  CGContextSaveGState(c);
  const CGFloat dots[2] = {2, 2};
  CGContextSetLineDash(c, 0, dots, 2);
  CGContextSetRGBStrokeColor(c, 1, 1, 0.6, 1);
  const CGPoint segments[4] = {CGPointMake(48, 10.5), CGPointMake(100, 10.5), CGPointMake(48, 14.5),
                               CGPointMake(70, 30.5)};
  // Four points make two separate segments, (48, 10.5) to (100, 10.5) and (48, 14.5) to (70,
  // 30.5), each drawn with the 2-on, 2-off dash.
  CGContextStrokeLineSegments(c, segments, 4);
  CGContextRestoreGState(c);
  CGContextSaveGState(c);
  CGContextSetLineWidth(c, 4);
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextSetRGBStrokeColor(c, 0.2, 0.9, 0.4, 1);
  CGContextMoveToPoint(c, 80, 30);
  CGContextAddLineToPoint(c, 100, 18);
  CGContextStrokePath(c);
  CGContextRestoreGState(c);

  // A circle and a pie, antialiased as the toolkits' draw mode asks.
  CGContextSaveGState(c);
  CGContextSetShouldAntialias(c, true);
  CGContextSetRGBFillColor(c, 0.8, 0.2, 0.3, 1);
  // A full turn from 0 to 2π gives a circle of radius 12 around (125, 22).
  CGContextAddArc(c, 125, 22, 12, 0, 2 * 3.141592653589793, 0);
  CGContextClosePath(c);
  CGContextFillPath(c);
  CGContextSetRGBFillColor(c, 1, 1, 1, 0.8);
  // The pie is drawn in a space centred on the circle, scaled by 8 and turned a quarter turn, so
  // its arc of radius 1 lands at radius 8 on the circle.
  CGContextTranslateCTM(c, 125, 22);
  CGContextScaleCTM(c, 8, 8);
  CGContextRotateCTM(c, -3.141592653589793 / 2);
  CGContextMoveToPoint(c, 0, 0);
  CGContextAddArc(c, 0, 0, 1, 0, -3.141592653589793 / 2, 1);
  CGContextClosePath(c);
  CGContextFillPath(c);
  CGContextRestoreGState(c);

  // An image, upright through the bitmap bracket's extra flip, and scaled.
  QuadImage quad;
  CGContextSaveGState(c);
  CGContextClipToRect(c, CGRectMake(8, 40, 24, 24));
  // The extra y flip undoes the canvas flip, so the rectangle's y from -64 to -40 maps onto the
  // clip's 40 to 64.
  CGContextScaleCTM(c, 1, -1);
  CGContextDrawImage(c, CGRectMake(8, -64, 24, 24), quad.image);
  CGContextRestoreGState(c);

  // Half-transparent overlay and a cleared hole.
  CGContextSaveGState(c);
  // Global alpha 0.5 halves the black fill, so the overlay darkens what lies under it instead of
  // covering it.
  CGContextSetAlpha(c, 0.5);
  CGContextSetRGBFillColor(c, 0, 0, 0, 1);
  CGContextFillRect(c, CGRectMake(26, 56, 20, 12));
  CGContextRestoreGState(c);
  // Clearing sets the 10 by 10 bottom-right corner to transparent zero bytes, over the gradient
  // already drawn there.
  CGContextClearRect(c, CGRectMake(150, 90, 10, 10));

  // Text: aliased and antialiased, coloured, bold and underlined.
  CGColorRef white = CGColorCreateGenericRGB(1, 1, 1, 1);
  CGColorRef yellow = CGColorCreateGenericRGB(1, 0.9, 0.3, 1);
  drawText(c, "Corvina 16", "Lucida Grande", 12, 0, white, 0, 50, 52, false);
  drawText(c, "RQ-7 bass", "Helvetica", 13, kCTFontBoldTrait, yellow, kCTUnderlineStyleSingle, 50, 70, true);
  drawText(c, "Ag\xC3\xA9", "Arial", 18, kCTFontItalicTrait, white, 0, 50, 92, true);
  CGColorRelease(yellow);
  CGColorRelease(white);
}

TEST(GoldenScene, CombinedSceneMatchesTheReference) {
  Canvas canvas(160, 100, true);
  drawScene(canvas.context());
  // Default tolerance 2 lets each straight channel differ by up to 2 from the reference.
  const GoldenResult result = compareWithGolden(canvas.context(), "tests/standin-cg/golden/combined-scene.png");
  EXPECT_TRUE(result.ok) << result.message;
}

TEST(GoldenScene, ComparisonNoticesAChange) {
  // While references are being rewritten the comparison would write instead of compare, so this
  // test can't detect anything.
  if (std::getenv("AXO_UPDATE_GOLDEN")) GTEST_SKIP() << "references are being rewritten";
  Canvas canvas(160, 100, true);
  drawScene(canvas.context());
  // One pixel set to opaque magenta, which the message must report by its coordinates.
  canvas.set(80, 50, Pixel{255, 255, 0, 255});
  const bool leftBefore = access("combined-scene.actual.png", F_OK) == 0;  // by a failure of the test above
  const GoldenResult result =
      compareWithGolden(canvas.context(), "tests/standin-cg/golden/combined-scene.png", 2, false);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("at 80,50"), std::string::npos) << result.message;
  EXPECT_TRUE(leftBefore || access("combined-scene.actual.png", F_OK) != 0)
      << "a mismatch meant to be found leaves no picture";
}

}  // namespace
}  // namespace axotest
