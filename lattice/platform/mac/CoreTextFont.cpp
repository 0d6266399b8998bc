/*
 * Builds a Core Text font from a UTF-8 name, a size and style bits, and swaps in bold or italic
 * faces where the family has them. When no font could be made, every metric returns 0. Drawing and
 * measuring both go through createLine, which wraps the string's CFString in an attributed string.
 * That string carries the font and, for drawing only, the colour. Underline and strike-through are
 * stroked by hand after the line is drawn.
 */
#include "lattice/platform/mac/CoreTextFont.h"

#include "lattice/core/CFontDesc.h"
#include "lattice/core/CString.h"
#include "lattice/platform/mac/CGDrawContext.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/platform/mac/MacString.h"

namespace Lattice {

namespace {
CFStringRef platformText(const CString& string)
{
    // Only a string whose platform string is a MacString carries a CFString; any other kind gives
    // null, and the callers then draw or measure nothing.
    const MacString* const macString = dynamic_cast<const MacString*>(string.getPlatformString());
    return macString ? macString->getCFString() : nullptr;
}

// Returns a copy with `trait` set in both value and mask and releases the font passed in, so the
// caller must replace its pointer with the result, as the constructor does.
CTFontRef withTrait(CTFontRef font, CTFontSymbolicTraits trait)
{
    CTFontRef const variant = CTFontCreateCopyWithSymbolicTraits(font, CTFontGetSize(font), nullptr, trait, trait);
    if (!variant)
        return font;   // the family has no such face: keep the one we have
    CFRelease(font);
    return variant;
}
} // namespace

CoreTextFont::CoreTextFont(UTF8StringPtr name, const CCoord& size, const int32& fontStyle) : style(fontStyle)
{
    // With no name, ctFont stays null and every metric returns 0.
    if (!name)
        return;
    CFStringRef const fontName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    if (!fontName)
        return;
    ctFont = CTFontCreateWithName(fontName, size, nullptr);
    CFRelease(fontName);
    if (!ctFont)
        return;
    // Bold is applied first and italic to its result, so both bits together give a bold italic
    // face; if the bold face is missing, italic is still tried on the plain one.
    if (style & CFontDesc::kBoldFace)
        ctFont = withTrait(ctFont, kCTFontBoldTrait);
    if (style & CFontDesc::kItalicFace)
        ctFont = withTrait(ctFont, kCTFontItalicTrait);
}

CoreTextFont::~CoreTextFont()
{
    if (ctFont)
        CFRelease(ctFont);
}

double CoreTextFont::ascent() const
{
    return ctFont ? CTFontGetAscent(ctFont) : 0;
}

double CoreTextFont::descent() const
{
    return ctFont ? CTFontGetDescent(ctFont) : 0;
}

double CoreTextFont::leading() const
{
    return ctFont ? CTFontGetLeading(ctFont) : 0;
}

double CoreTextFont::capHeight() const
{
    return ctFont ? CTFontGetCapHeight(ctFont) : 0;
}

CTLineRef CoreTextFont::createLine(CFStringRef text, CGColorRef color) const
{
    const void* keys[2] = {kCTFontAttributeName, kCTForegroundColorAttributeName};
    const void* values[2] = {ctFont, color};
    // With a null color the count is 1, so only the font entry goes into the dictionary and no
    // null value is stored; stringWidth relies on this.
    CFDictionaryRef const attributes = CFDictionaryCreate(kCFAllocatorDefault, keys, values, color ? 2 : 1,
                                                          &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
    CFAttributedStringRef const attributed = CFAttributedStringCreate(kCFAllocatorDefault, text, attributes);
    CFRelease(attributes);
    if (!attributed)
        return nullptr;
    CTLineRef const line = CTLineCreateWithAttributedString(attributed);
    CFRelease(attributed);
    return line;
}

void CoreTextFont::drawString(CDrawContext* context, const CString& string, const CPoint& point, bool antialias)
{
    CFStringRef const text = platformText(string);
    CGDrawContext* const quartzContext = dynamic_cast<CGDrawContext*>(context);
    if (!text || !ctFont || !quartzContext || !quartzContext->getCGContext())
        return;
    CGColorRef const color = createCGColor(context->getFontColor());
    CTLineRef const line = createLine(text, color);
    // beginDrawCall is made only when a line exists, and endDrawCall only when it gave a context,
    // so the two calls always pair.
    CGContextRef const cgContext = line ? quartzContext->beginDrawCall() : nullptr;
    if (cgContext) {
        CGContextSetShouldAntialias(cgContext, antialias);
        CGContextSetShouldSmoothFonts(cgContext, true);
        CGContextSetTextPosition(cgContext, point.x, point.y);
        CTLineDraw(line, cgContext);
        // The pen position after CTLineDraw marks the right end of the drawn text, and it bounds
        // both hand-drawn strokes.
        const CGFloat endX = CGContextGetTextPosition(cgContext).x;
        const CGFloat thickness = CTFontGetUnderlineThickness(ctFont);
        auto strokeAcross = [&](CGFloat y) {
            CGContextSetStrokeColorWithColor(cgContext, color);
            CGContextSetLineWidth(cgContext, thickness);
            CGContextBeginPath(cgContext);
            CGContextMoveToPoint(cgContext, point.x, y);
            CGContextAddLineToPoint(cgContext, endX, y);
            CGContextStrokePath(cgContext);
        };
        // With an underline position of -2 the stroke lies at point.y + 3, one unit further from
        // the baseline than the font's own position.
        if (style & CFontDesc::kUnderlineFace)
            strokeAcross(point.y - (CTFontGetUnderlinePosition(ctFont) - 1));
        if (style & CFontDesc::kStrikethroughFace)
            strokeAcross(point.y - CTFontGetXHeight(ctFont) / 2);
        quartzContext->endDrawCall();
    }
    // The line and the colour are released on every path past the early return, also when no
    // context was obtained.
    if (line)
        CFRelease(line);
    CGColorRelease(color);
}

CCoord CoreTextFont::stringWidth(CDrawContext*, const CString& string, bool)
{
    CFStringRef const text = platformText(string);
    if (!text || !ctFont)
        return 0;
    CTLineRef const line = createLine(text, nullptr);
    if (!line)
        return 0;
    // Only the typographic advance is taken; ascent, descent and leading are not asked for.
    const double width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
    CFRelease(line);
    return width;
}

} // namespace Lattice
