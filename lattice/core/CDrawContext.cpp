/*
 * Keeps the drawing state of an abstract canvas and places text on it, while concrete back ends
 * supply the drawing primitives. Each setter writes into currentState. saveGlobalState pushes a
 * heap copy onto stateStack and restoreGlobalState pops it back, with each state holding its own
 * font reference. Clip rectangles are stored in surface coordinates, so setClipRect adds the
 * current offset and getClipRect subtracts it again. Text calls share one reusable CString and ask
 * the current font's painter to draw. COffscreenContext adds a retained bitmap whose pixel size
 * becomes the surface.
 */
#include "lattice/core/CDrawContext.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CString.h"
#include "lattice/core/IPlatformFont.h"
#include "lattice/core/LatticeGlobals.h"

namespace Lattice {

CDrawContext::CDrawContext(const CRect& surface) : surfaceRect(surface)
{
}

CDrawContext::~CDrawContext()
{
    // Saved states still on the stack each hold a font reference, released here along with the
    // current state's one.
    while (!stateStack.empty()) {
        State* const saved = stateStack.back();
        stateStack.pop_back();
        if (saved->font)
            saved->font->release();
        delete saved;
    }
    if (currentState.font)
        currentState.font->release();
    if (textString)
        textString->release();
}

void CDrawContext::init()
{
    // Resets colours, line and font settings, then clips to the whole surface; since setClipRect
    // adds the offset, a non-zero offset at this point would shift that clip.
    initToolkitGlobals(1);
    setFrameColor(kWhiteCColor);
    setLineStyle(kLineSolid);
    setLineWidth(1);
    setFillColor(kBlackCColor);
    setFontColor(kWhiteCColor);
    setFont(kSystemFont);
    setDrawMode(kAliasing);
    setClipRect(surfaceRect);
}

void CDrawContext::moveTo(const CPoint& point)
{
    currentState.penLoc = point;
}

void CDrawContext::setLineStyle(const CLineStyle& style)
{
    currentState.lineStyle = style;
}

void CDrawContext::setLineWidth(CCoord width)
{
    currentState.frameWidth = width;
}

void CDrawContext::setDrawMode(CDrawMode mode)
{
    currentState.drawMode = mode;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // Example: offset (10, 5) and clip (0, 0, 50, 50) store (10, 5, 60, 55); getClipRect turns
    // that back into (0, 0, 50, 50) as long as the offset is unchanged.
    CRect stored = clip;
    stored.offset(currentState.offset.x, currentState.offset.y);
    currentState.clipRect = stored;
}

void CDrawContext::resetClipRect()
{
    // The surface rectangle is already in surface coordinates, so no offset is added.
    currentState.clipRect = surfaceRect;
}

CRect CDrawContext::getClipRect() const
{
    CRect clip = currentState.clipRect;
    clip.offset(-currentState.offset.x, -currentState.offset.y);
    return clip;
}

void CDrawContext::setFillColor(const CColor& color)
{
    currentState.fillColor = color;
}

void CDrawContext::setFrameColor(const CColor& color)
{
    currentState.frameColor = color;
}

void CDrawContext::setFontColor(const CColor& color)
{
    currentState.fontColor = color;
}

void CDrawContext::setFont(CFontDesc* font, const CCoord& size, const int32& style)
{
    if (!font)
        return;
    // Example: for a 12-point font, size 14 makes a 14-point clone, while size 0 or 12 with style
    // -1 uses the given font itself.
    const bool otherSize = size > 0 && size != font->getSize();
    const bool otherStyle = style != -1 && style != font->getStyle();
    CFontDesc* newFont = font;
    // Either way the state ends up holding one reference: the clone is taken without an extra
    // retain, and the given font is retained.
    if (otherSize || otherStyle) {
        newFont = static_cast<CFontDesc*>(font->clone());
        if (size > 0)
            newFont->setSize(size);
        if (style != -1)
            newFont->setStyle(style);
    } else {
        newFont->retain();
    }
    // Released only after the new font is retained, so setting the font that is already current
    // does not drop its last reference first.
    if (currentState.font)
        currentState.font->release();
    currentState.font = newFont;
}

void CDrawContext::setGlobalAlpha(float alpha)
{
    currentState.globalAlpha = alpha;
}

void CDrawContext::setOffset(const CPoint& offset)
{
    currentState.offset = offset;
}

void CDrawContext::saveGlobalState()
{
    // The copy shares the font pointer, so it takes its own reference.
    State* const saved = new State(currentState);
    if (saved->font)
        saved->font->retain();
    stateStack.push_back(saved);
}

void CDrawContext::restoreGlobalState()
{
    if (stateStack.empty())
        return;
    State* const saved = stateStack.back();
    stateStack.pop_back();
    if (currentState.font)
        currentState.font->release();
    currentState = *saved;   // the saved font reference passes to the current state
    delete saved;
}

CString& CDrawContext::textStringFor(UTF8StringPtr text)
{
    // Created on first use and then reused, only re-pointed at each new text.
    if (!textString)
        textString = new CString(text);
    else
        textString->setText(text);
    return *textString;
}

void CDrawContext::drawStringAt(UTF8StringPtr text, const CPoint& point, bool antialias)
{
    if (!text || !currentState.font)
        return;
    IFontPainter* const painter = currentState.font->fontPainter();
    if (!painter)
        return;
    painter->drawString(this, textStringFor(text), point, antialias);
    // Cleared after drawing so the string keeps no pointer to the caller's text.
    textString->setText(nullptr);
}

void CDrawContext::drawStringInRect(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign alignment, bool antialias)
{
    if (!text || !currentState.font)
        return;
    CFontDesc* const font = currentState.font;
    IFontPainter* const painter = font->fontPainter();
    if (!painter)
        return;
    CString& string = textStringFor(text);
    const IPlatformFont* const platformFont = font->platformFont();
    // Without a platform font the cap height is 0, and the font size is used instead.
    const double capHeight = platformFont ? platformFont->capHeight() : 0;
    const CCoord halfHeight = (rect.bottom - rect.top) * 0.5;
    // Example: rect top 0 and bottom 20 with cap height 8 give baseline 20 - (10 - 4) = 14; with
    // no cap height and size 12 it is 20 - (10 - 6 + 1) = 15.
    const CCoord baseline = capHeight > 0 ? rect.bottom - (halfHeight - capHeight * 0.5)
                                          : rect.bottom - (halfHeight - font->getSize() * 0.5 + 1);
    CCoord x = rect.left;
    if (alignment != kLeftText) {
        const CCoord width = painter->stringWidth(this, string, antialias);
        // Example: rect left 0, right 100 and text width 40: right alignment starts at 60, centred
        // text at 0 + 50 - 20 = 30.
        x = alignment == kRightText ? rect.right - width : rect.left + (rect.right - rect.left) * 0.5 - width * 0.5;
    }

    // Both rectangles are in caller coordinates, so the narrowed clip goes back through
    // setClipRect, and the caller's clip is put back after drawing.
    const CRect savedClip = getClipRect();
    CRect textClip = rect;
    textClip.bound(savedClip);
    setClipRect(textClip);
    painter->drawString(this, string, CPoint(x, baseline), antialias);
    setClipRect(savedClip);
    textString->setText(nullptr);
}

// ---------------------------------------------------------------------------
// COffscreenContext
// ---------------------------------------------------------------------------
namespace {
CRect surfaceOf(CBitmap* bitmap)
{
    // A null bitmap, or one without a platform bitmap, gives an empty surface.
    IPlatformBitmap* const platform = bitmap ? bitmap->getPlatformBitmap() : nullptr;
    if (!platform)
        return CRect();
    const CPoint size = platform->size();
    return CRect(0, 0, size.x, size.y);
}
} // namespace

COffscreenContext::COffscreenContext(CBitmap* surfaceBitmap)
: CDrawContext(surfaceOf(surfaceBitmap)), bitmap(surfaceBitmap)
{
    // Released in the destructor.
    if (bitmap)
        bitmap->retain();
}

// bitmap stays null, so getBitmap returns null.
COffscreenContext::COffscreenContext(const CRect& surface) : CDrawContext(surface)
{
}

COffscreenContext::~COffscreenContext()
{
    if (bitmap)
        bitmap->release();
}

} // namespace Lattice
