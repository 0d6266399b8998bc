/*
 * Draws a control's value as text over a background and keeps the look settings. The constructor
 * and the copy constructor each take one reference to the font, which the destructor releases. The
 * color, alignment, style, inset and radius setters store a value and call drawStyleChanged only
 * when it differs; setFont always calls it. draw turns the value into text with formatValue,
 * paints the background and frame with drawBack, then paints the text over it with drawTextInRect.
 * With kNoDrawStyle set, draw paints nothing, and the view starts out clean.
 */
#include "lattice/controls/CParamDisplay.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CGraphicsPath.h"
#include "lattice/core/LatticeGlobals.h"

#include <cstdio>

namespace Lattice {

namespace {
// Any of these bits turns off the plain one-pixel frame around the filled shape; the 3-D bits draw
// their own edge at the end of drawBack instead.
constexpr int32 kNoPlainFrame = CParamDisplay::kNoFrame | CParamDisplay::k3DIn | CParamDisplay::k3DOut;
// A rounded rectangle inset by half a pixel on each side puts the centre of the 1-pixel stroke on
// the outer pixel row, so the frame stays within `size`.
constexpr CCoord kRoundRectShrink = 0.5;
} // namespace

CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* backgroundBitmap, int32 displayStyle)
: CControl(rect, nullptr, -1, backgroundBitmap),
  style(displayStyle),
  fontID(kNormalFont),
  fontColor(kWhiteCColor),
  backColor(kBlackCColor),
  frameColor(kBlackCColor),
  shadowColor(kRedCColor)
{
    // This is the reference that the destructor and setFont release.
    if (fontID)
        fontID->retain();
    // Such a view never paints, so it starts clean rather than waiting for a draw call that would
    // clear the dirty flag.
    if (style & kNoDrawStyle)
        CControl::setDirty(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
: CControl(other),
  valueToString(other.valueToString),
  valueToStringUserData(other.valueToStringUserData),
  horiTxtAlign(other.horiTxtAlign),
  style(other.style),
  fontID(other.fontID),
  fontColor(other.fontColor),
  backColor(other.backColor),
  frameColor(other.frameColor),
  shadowColor(other.shadowColor),
  textInset(other.textInset),
  roundRectRadius(other.roundRectRadius),
  antialias(other.antialias)
{
    // The copy shares the font object and holds its own reference, so either display can be
    // destroyed first.
    if (fontID)
        fontID->retain();
}

CParamDisplay::~CParamDisplay()
{
    if (fontID)
        fontID->release();
}

void CParamDisplay::setFont(CFontDesc* font)
{
    // Ignoring null keeps fontID non-null, and drawTextInRect hands fontID to the context without
    // checking it.
    if (!font)
        return;
    // Retaining before releasing matters when the same font is set again: releasing first could
    // drop its last reference before the retain.
    font->retain();
    if (fontID)
        fontID->release();
    fontID = font;
    drawStyleChanged();
}

// Each generated setter returns early on an equal color, so setting the same color again causes no
// redraw.
#define LATTICE_DISPLAY_COLOR_SETTER(Name, field) \
    void CParamDisplay::Name(const CColor& color)  \
    {                                              \
        if (color == field)                        \
            return;                                \
        field = color;                             \
        drawStyleChanged();                        \
    }
LATTICE_DISPLAY_COLOR_SETTER(setFontColor, fontColor)
LATTICE_DISPLAY_COLOR_SETTER(setBackColor, backColor)
LATTICE_DISPLAY_COLOR_SETTER(setFrameColor, frameColor)
LATTICE_DISPLAY_COLOR_SETTER(setShadowColor, shadowColor)
#undef LATTICE_DISPLAY_COLOR_SETTER

void CParamDisplay::setAlignment(CHoriTxtAlign alignment)
{
    // This setter and the ones below follow the same rule: an unchanged value returns without
    // marking the view dirty.
    if (alignment == horiTxtAlign)
        return;
    horiTxtAlign = alignment;
    drawStyleChanged();
}

void CParamDisplay::setStyle(int32 newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    drawStyleChanged();
}

void CParamDisplay::setTextInset(const CPoint& inset)
{
    if (inset == textInset)
        return;
    textInset = inset;
    drawStyleChanged();
}

void CParamDisplay::setRoundRectRadius(const CCoord& radius)
{
    if (radius == roundRectRadius)
        return;
    roundRectRadius = radius;
    drawStyleChanged();
}

void CParamDisplay::setValueToStringFunction(ValueToStringFunction function, void* userData)
{
    // Neither setting marks the view dirty; the new text shows at the next draw.
    valueToString = function;
    valueToStringUserData = userData;
}

void CParamDisplay::drawStyleChanged()
{
    // Every look-changing setter ends here; in this class it only asks for a redraw.
    setDirty(true);
}

void CParamDisplay::formatValue(float displayValue, char text[kTextBufferSize]) const
{
    // Starting from an empty string means a conversion function that returns true without writing
    // anything yields empty text, which drawTextInRect skips.
    text[0] = 0;
    bool converted = false;
    if (valueToString)
        converted = valueToString(displayValue, text, valueToStringUserData);
    // The fallback prints two decimals: 3.14159 becomes "3.14" and 0.5 becomes "0.50".
    if (!converted)
        std::snprintf(text, kTextBufferSize, "%2.2f", double(displayValue));
    // A conversion that forgets the terminator must not make us read past the buffer.
    text[kTextBufferSize - 1] = 0;
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (style & kNoDrawStyle)
        return;
    char text[kTextBufferSize];
    formatValue(value, text);
    // The background is painted first so the text lands on top of it; the dirty flag is cleared
    // only after both are drawn.
    drawBack(context, nullptr);
    drawText(context, text);
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* context, CBitmap* bitmap)
{
    context->setDrawMode(kAliasing);
    // A bitmap passed in takes precedence over the view's own background for this one draw.
    CBitmap* const picture = bitmap ? bitmap : background;
    if (picture) {
        picture->draw(context, size, getBackgroundOffset(), 1.f);
    } else if (!isTransparent()) {
        context->setFillColor(backColor);
        if (style & kRoundRectStyle) {
            // If the context cannot create a path, the rounded background is skipped entirely.
            if (CGraphicsPath* const path = context->createGraphicsPath()) {
                path->addRoundRect(CRect(size.left + kRoundRectShrink, size.top + kRoundRectShrink,
                                         size.right - kRoundRectShrink, size.bottom - kRoundRectShrink),
                                   roundRectRadius);
                // The curves are antialiased, while the square-cornered branch keeps aliased
                // drawing so its edges stay on whole pixels.
                context->setDrawMode(kAntiAliasing);
                context->drawGraphicsPath(path, kPathFilled);
                if (!(style & kNoPlainFrame)) {
                    context->setLineStyle(kLineSolid);
                    context->setLineWidth(1.0);
                    context->setFrameColor(frameColor);
                    context->drawGraphicsPath(path, kPathStroked);
                }
                path->release();
            }
        } else {
            context->setDrawMode(kAliasing);
            context->drawRect(size, kDrawFilled);
            if (!(style & kNoPlainFrame)) {
                context->setLineStyle(kLineSolid);
                context->setLineWidth(1.0);
                context->setFrameColor(frameColor);
                context->drawRect(size, kDrawStroked);
            }
        }
    }

    // The 3-D edge is drawn over whichever background was painted, bitmap included.
    if (!(style & (k3DIn | k3DOut)))
        return;
    context->setLineWidth(1.0);
    context->setLineStyle(kLineSolid);
    // For k3DIn the top-left edge takes backColor and the bottom-right edge takes frameColor, so
    // the box looks sunken; k3DOut swaps the two, so it looks raised. If both bits are set, the
    // sunken look wins.
    const bool sunken = (style & k3DIn) != 0;
    context->setFrameColor(sunken ? backColor : frameColor);
    context->moveTo(CPoint(size.left, size.bottom));
    context->lineTo(CPoint(size.left, size.top + 1));
    context->lineTo(CPoint(size.right - 1, size.top + 1));
    context->setFrameColor(sunken ? frameColor : backColor);
    context->moveTo(CPoint(size.right - 1, size.top + 1));
    context->lineTo(CPoint(size.right - 1, size.bottom));
    context->lineTo(CPoint(size.left, size.bottom));
}

void CParamDisplay::drawText(CDrawContext* context, UTF8StringPtr text)
{
    drawTextInRect(context, text, size);
}

void CParamDisplay::drawTextInRect(CDrawContext* context, UTF8StringPtr text, const CRect& rect)
{
    // Nothing is drawn for kNoTextStyle, null or empty text, and the clip is then left untouched.
    if ((style & kNoTextStyle) || !text || !text[0])
        return;
    // The inset shrinks both sides: a rectangle 100 wide with an inset x of 4 gives text 92 wide.
    CRect textRect(rect.left + textInset.x, rect.top + textInset.y, rect.right - textInset.x,
                   rect.bottom - textInset.y);
    const CRect savedClip = context->getClipRect();
    CRect clip = textRect;
    // The clip becomes the intersection of the text area and the caller's clip, so the text cannot
    // spill into the inset or outside the region being redrawn. The saved clip is restored at the
    // end.
    clip.bound(savedClip);
    context->setClipRect(clip);
    context->setFont(fontID);
    // The shadow is drawn first, one pixel right and down, so the main text painted afterwards
    // covers all of it except that offset.
    if (style & kShadowText) {
        CRect shadowRect = textRect;
        shadowRect.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawStringInRect(text, shadowRect, horiTxtAlign, antialias);
    }
    context->setFontColor(fontColor);
    context->drawStringInRect(text, textRect, horiTxtAlign, antialias);
    context->setClipRect(savedClip);
}

bool CParamDisplay::makeFocusPath(CGraphicsPath& focusPath)
{
    if (!(style & kRoundRectStyle))
        return CControl::makeFocusPath(focusPath);
    // Adds the outer rounded rectangle, grown by the focus width, and the view's own rounded
    // rectangle; the ring between them follows the rounded shape. It returns true even when the
    // view does not want focus and nothing was added.
    if (wantsFocus()) {
        const CCoord width = frameFocusWidth();
        focusPath.addRoundRect(CRect(size.left - width, size.top - width, size.right + width, size.bottom + width),
                               roundRectRadius);
        focusPath.closeSubpath();
        focusPath.addRoundRect(size, roundRectRadius);
    }
    return true;
}

} // namespace Lattice
