// Contents
//   CParamDisplay: construction, setters, drawing of background, border, text
//   CTextLabel: text ownership and drawing
#include "lattice-compact/CParamDisplay.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lattice {

// ---------------------------------------------------------------------------
// CParamDisplay
// ---------------------------------------------------------------------------
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int64_t style)
    : CControl(size, nullptr, 0, background), style(style), font(kNormalFont)
{
    // The font starts as kNormalFont; this retain pairs with the release in the destructor or in
    // setFont, so the display holds exactly one reference.
    if (font)
        font->retain();
    // With kNoDrawStyle nothing is ever painted, so the display starts clean and copies value into
    // oldValue.
    if (style & kNoDrawStyle) {
        dirty = false;
        oldValue = value;
    }
}

// The copy shares the font pointer, converter functions and userData with the original; the font
// is retained again below so that each copy releases it once.
CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other), simpleValueToString(other.simpleValueToString), valueToString(other.valueToString),
      stringToValue(other.stringToValue), userData(other.userData), alignment(other.alignment), style(other.style),
      font(other.font), fontColor(other.fontColor), backColor(other.backColor), frameColor(other.frameColor),
      shadowColor(other.shadowColor), spareFlag(other.spareFlag), antialias(other.antialias)
{
    if (font)
        font->retain();
}

CParamDisplay::~CParamDisplay()
{
    // Drops the reference taken by a constructor or by setFont.
    if (font)
        font->release();
}

bool CParamDisplay::matchesClassName(const char* name) const
{
    // A null name never matches; otherwise the name matches this class or any name CControl
    // accepts, so a query walks up the hierarchy.
    return name && (std::strcmp(name, "CParamDisplay") == 0 || CControl::matchesClassName(name));
}

void CParamDisplay::setFont(CFontDesc* newFont)
{
    // Drawing needs a font, so a missing one keeps the current font.
    if (!newFont)
        return;
    // Marks the display dirty even when the same font is passed again.
    setDirty(true);
    // The new font is retained before the old one is released, so passing the current font never
    // drops its last reference in between.
    newFont->retain();
    if (font)
        font->release();
    font = newFont;
}

void CParamDisplay::setFontColor(const CColor& color)
{
    // Each colour setter redraws only on a real change, but stores the value either way.
    if (fontColor != color)
        setDirty(true);
    fontColor = color;
}

void CParamDisplay::setBackColor(const CColor& color)
{
    if (backColor != color)
        setDirty(true);
    backColor = color;
}

void CParamDisplay::setFrameColor(const CColor& color)
{
    if (frameColor != color)
        setDirty(true);
    frameColor = color;
}

void CParamDisplay::setShadowColor(const CColor& color)
{
    if (shadowColor != color)
        setDirty(true);
    shadowColor = color;
}

void CParamDisplay::setAlignment(int32_t newAlignment)
{
    if (alignment != newAlignment)
        setDirty(true);
    alignment = newAlignment;
}

void CParamDisplay::setValueToStringFunction(ValueToString function, void* data)
{
    // Does not mark the display dirty, so the new text shows on the next redraw; draw prefers this
    // function over simpleValueToString.
    valueToString = function;
    userData = data;
}

void CParamDisplay::setStyle(int64_t newStyle)
{
    // Setting the same bits again returns without a redraw.
    if (style == newStyle)
        return;
    style = newStyle;
    setDirty(true);
}

void CParamDisplay::draw(CDrawContext* context)
{
    // The buffer is zeroed, so a converter that writes nothing yields an empty string, and
    // drawText then paints background and bevel but no text.
    char text[256] = {0};
    // Choice order: valueToString with userData, then simpleValueToString, else two decimals, so
    // 0.5 becomes "0.50".
    if (valueToString)
        valueToString(value, text, userData);
    else if (simpleValueToString)
        simpleValueToString(value, text);
    else
        std::snprintf(text, sizeof text, "%2.2f", double(value));
    // Forces a terminator at the last byte, so drawText reads at most 255 characters even if a
    // converter filled the buffer.
    text[255] = 0;
    drawText(context, text);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* bitmap)
{
    // The dirty flag is cleared before the early return, so a no-draw display or a null context
    // still counts as drawn.
    CControl::setDirty(false);
    if ((style & kNoDrawStyle) || !context)
        return;

    // An explicit bitmap replaces the view's background for this call only.
    CBitmap* picture = bitmap ? bitmap : background;
    // A bitmap replaces both the fill and the flat frame; a transparent view blends it instead of
    // copying it.
    if (picture) {
        if (isTransparent())
            picture->drawTransparent(context, size, backOffset);
        else
            picture->draw(context, size, backOffset);
    } else if (!isTransparent()) {
        // No bitmap and opaque: fill with backColor, then a one-pixel flat frame unless a bevel or
        // kNoFrame is set.
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
        if (!(style & (k3DIn | k3DOut | kNoFrame))) {
            context->setLineWidth(1);
            context->setFrameColor(frameColor);
            context->drawRect(size, kDrawStroked);
        }
    }

    // The bevel goes over the bitmap or fill; k3DIn draws left and top in backColor and right and
    // bottom in frameColor, k3DOut swaps them, and k3DIn wins if both are set. For size
    // (0,0,100,20), the first path runs (0,20) to (0,1) to (99,1), the second (99,1) to (99,20) to
    // (0,20).
    if (style & (k3DIn | k3DOut)) {
        const bool in = (style & k3DIn) != 0;
        context->setLineWidth(1);
        context->setFrameColor(in ? backColor : frameColor);
        context->moveTo(CPoint(size.left, size.bottom));
        context->lineTo(CPoint(size.left, size.top + 1));
        context->lineTo(CPoint(size.right - 1, size.top + 1));
        context->setFrameColor(in ? frameColor : backColor);
        context->moveTo(CPoint(size.right - 1, size.top + 1));
        context->lineTo(CPoint(size.right - 1, size.bottom));
        context->lineTo(CPoint(size.left, size.bottom));
    }

    // Text is skipped for kNoTextStyle, a null or empty string, or no font; the background has
    // already been drawn.
    if ((style & kNoTextStyle) || !text || !text[0] || !font)
        return;

    // Clips to the overlap of the view and the current clip, so text can spill past neither; the
    // old clip is put back at the end.
    CRect oldClip;
    context->getClipRect(oldClip);
    CRect clip = size;
    clip.bound(oldClip);
    context->setClipRect(clip);
    context->setFont(font);
    // The shadow goes first, one pixel right and down, so the main text lands on top of it.
    if (style & kShadowText) {
        CRect shadowRect = size;
        shadowRect.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadowRect, alignment, antialias);
    }
    context->setFontColor(fontColor);
    context->drawString(text, size, alignment, antialias);
    context->setClipRect(oldClip);
}

// ---------------------------------------------------------------------------
// CTextLabel
// ---------------------------------------------------------------------------
CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, int64_t style)
    : CParamDisplay(size, background, style)
{
    // text starts null, so a null argument leaves it null without marking the label dirty.
    setText(text);
}

// The base copy leaves text null; setText then gives the copy its own duplicate, so each label
// frees only its own buffer.
CTextLabel::CTextLabel(const CTextLabel& other) : CParamDisplay(other) { setText(other.text); }

// free ignores a null pointer, so a label without text is destroyed the same way.
CTextLabel::~CTextLabel() { std::free(text); }

bool CTextLabel::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CTextLabel") == 0 || CParamDisplay::matchesClassName(name));
}

void CTextLabel::setText(const char* newText)
{
    // Both null or equal strings mean no change, so no copy is made and no redraw is asked for.
    if (!text && !newText)
        return;
    if (text && newText && std::strcmp(text, newText) == 0)
        return;
    std::free(text);
    // The old buffer is freed first; a null argument clears the text, anything else is duplicated
    // with strdup.
    text = newText ? strdup(newText) : nullptr;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    // Draws the stored text instead of converting value, so a label ignores its value when
    // painting.
    drawText(context, text);
    CControl::setDirty(false);
}

} // namespace Lattice
