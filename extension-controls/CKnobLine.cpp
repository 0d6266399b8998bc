// Contents
//   CKnobLine: the two lines from the centre and the optional handle
//   CKnobValueView: the number strip and its in-place field
//   CKnobLabelView: label above, number below
#include "extension-controls/CKnobLine.h"

#include "extension-controls/CValueViewField.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CViewContainer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lattice {

namespace {

bool readInteger(const char* text, long long& number)
{
    if (!text)
        return false;
    char* end = nullptr;
    // Leading spaces and trailing text are ignored, so "12abc" reads as 12. Out-of-range input
    // gives strtoll's limits.
    number = std::strtoll(text, &end, 10);
    // False for null or for text with no number at its start.
    return end != text;
}

} // namespace

// ---------------------------------------------------------------------------
// CKnobLine
// ---------------------------------------------------------------------------
CKnobLine::CKnobLine(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                     CBitmap* handle, const CPoint& offset)
    : CKnob(size, listener, tag, background, handle, offset)
{
}

void CKnobLine::setLineStyle(bool shown, int64_t width1, const CColor& color1, int64_t width2, const CColor& color2)
{
    // The first line is always drawn; the second is drawn over the same path, so a narrower second
    // line sits inside the first.
    secondShown = shown;
    firstWidth = width1;
    firstColor = color1;
    secondWidth = width2;
    secondColor = color2;
}

CPoint CKnobLine::lineEnd() const
{
    CPoint p;
    pointForValue(p);
    // The point comes relative to the knob and is moved into parent coordinates.
    p.offset(size.left, size.top);
    if (value >= 0.49f && value <= 0.51f)
        p.x = size.left + size.width() / 2;
    return p;
}

void CKnobLine::draw(CDrawContext* context)
{
    // Only marks the view clean while drawing is switched off.
    if (!drawEnabled) {
        setDirty(false);
        return;
    }
    if (background)
        background->draw(context, size, offset);
    const CPoint centre(size.left + size.width() / 2, size.top + size.height() / 2);
    const CPoint end = lineEnd();
    // Lines are antialiased; copy mode is restored at the end.
    context->setDrawMode(kAntialias);
    context->setFrameColor(firstColor);
    context->setLineWidth(firstWidth);
    context->moveTo(centre);
    context->lineTo(end);
    if (secondShown) {
        context->setFrameColor(secondColor);
        context->setLineWidth(secondWidth);
        context->moveTo(centre);
        context->lineTo(end);
    }
    if (handleBitmap) {
        CPoint q;
        pointForValue(q);
        // The handle's corner sits at the value point, moved up and to the left by the inset.
        q.offset(size.left - inset, size.top - inset);
        handleBitmap->drawTransparent(
            context, CRect(q.x, q.y, q.x + handleBitmap->getWidth(), q.y + handleBitmap->getHeight()), CPoint(0, 0));
    }
    context->setDrawMode(kCopyMode);
    setDirty(false);
}

// ---------------------------------------------------------------------------
// CKnobValueView
// ---------------------------------------------------------------------------
CKnobValueView::CKnobValueView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                               const CPoint& offset, int64_t maximumNumber, int64_t textHeight)
    : CKnobLine(CRect(size.left, size.top, size.right, size.bottom - textHeight), listener, tag, background, nullptr,
                offset),
      wholeRect(size),
      font(kNormalFontSmaller),
      maximumNumber(maximumNumber),
      textHeight(textHeight)
{
}

// editField is left out of the list, so a copy does not take over the original's open field.
CKnobValueView::CKnobValueView(const CKnobValueView& other)
    : CKnobLine(other),
      CControlListener(other),
      wholeRect(other.wholeRect),
      font(other.font),
      textColor(other.textColor),
      backColor(other.backColor),
      maximumNumber(other.maximumNumber),
      textHeight(other.textHeight),
      style(other.style),
      valueToTextFunction(other.valueToTextFunction)
{
}

CKnobValueView::~CKnobValueView()
{
    // The parent still holds an open field; a later end of its edit must
    // reach nobody. Removing it here could run inside the parent's release
    // of its children.
    if (editField)
        editField->detachView();
}

CTextEdit* CKnobValueView::getEditField() const { return editField; }

CRect CKnobValueView::stripRect() const
{
    // The strip is the bottom textHeight of the whole rect, and the knob keeps the rest: a rect 60
    // high with a textHeight of 12 gives the knob 0..48 and the strip 48..60.
    return CRect(wholeRect.left, wholeRect.bottom - textHeight, wholeRect.right, wholeRect.bottom);
}

void CKnobValueView::valueToText(char* text) const
{
    if (valueToTextFunction) {
        valueToTextFunction(value, text);
        return;
    }
    // Without a conversion function, the text is maximumNumber × value truncated: 127 × 0.5 shows
    // 63. The buffer must hold 64 bytes.
    std::snprintf(text, 64, "%lld", static_cast<long long>(truncateToInteger(float(maximumNumber) * value)));
}

void CKnobValueView::setValueFromText(const char* text)
{
    long long number = 0;
    // Only whole numbers from 0 to maximumNumber are taken: with a maximum of 127, "64" gives
    // about 0.504. Anything else, or a maximum of zero or less, leaves the value as it was.
    // Nothing is told to the listener here.
    if (readInteger(text, number) && number >= 0 && number <= maximumNumber && maximumNumber > 0)
        value = float(number) / float(maximumNumber);
}

void CKnobValueView::valueChanged(CControl* control)
{
    // Only the open field's changes are handled; all other controls are ignored.
    if (control && control == editField) {
        char text[256];
        editField->getText(text);
        setValueFromText(text);
    }
}

void CKnobValueView::setTextColor(const CColor& color)
{
    if (color == textColor)
        return;
    textColor = color;
    setDirty(true);
}

bool CKnobValueView::intersectsFullRect(const CRect& rect) const
{
    // Edges count as closed, so rects that only touch still intersect.
    return rect.left <= wholeRect.right && rect.right >= wholeRect.left && rect.top <= wholeRect.bottom &&
           rect.bottom >= wholeRect.top;
}

// Tests the whole rect, so clicks on the strip below the knob reach this view too.
bool CKnobValueView::hitTest(const CPoint& where, const CButtonState&) { return wholeRect.pointInsideClosed(where); }

CMouseEventResult CKnobValueView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

void CKnobValueView::draw(CDrawContext* context)
{
    // Held for the whole draw so that the strip below the knob's size can be drawn.
    const WidenedClip clip(context, wholeRect);
    CKnobLine::draw(context);
    char text[256] = {0};
    valueToText(text);
    const CRect strip = stripRect();
    context->setFont(font);
    context->setFontColor(textColor);
    if (!background) {
        context->setFillColor(backColor);
        context->drawRect(strip, kDrawFilled);
    } else {
        // The background covers the whole rect, so the strip's part of it starts textHeight above
        // its bottom.
        background->draw(context, strip, CPoint(offset.x, offset.y + wholeRect.height() - textHeight));
    }
    drawKnobText(context, text, strip, kLeftText, textColor, (style & 0x4) != 0);
    setDirty(false);
}

void CKnobValueView::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    const CRect strip = stripRect();
    // Clicks outside the strip, clicks while a field is open and clicks when there is no container
    // to hold a field all fall back to the knob's drag.
    if (!strip.pointInside(where) || editField || !CValueViewField::containerOf(this)) {
        CKnob::trackMouse(context, where, buttons);
        return;
    }
    char text[256] = {0};
    valueToText(text);
    editField = CValueViewField::open(this, strip, this, text, font, textColor, backColor,
                                      [](void* view, CView* sender, const char* message) {
                                          // Routes the field's loss of focus back to this view.
                                          return static_cast<CKnobValueView*>(view)->onEditLooseFocus(sender, message);
                                      });
}

int64_t CKnobValueView::onEditLooseFocus(CView* sender, const char* message)
{
    if (!editField || !editField->isLooseFocusFrom(sender, message))
        return 0;
    CValueViewField* field = editField;
    // The field is cleared before close, so any call made during closing finds no field. The
    // return value is 1 when the message was handled and 0 otherwise.
    editField = nullptr;
    field->close(this);
    setDirty(true);
    return 1;
}

// ---------------------------------------------------------------------------
// CKnobLabelView
// ---------------------------------------------------------------------------
CKnobLabelView::CKnobLabelView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                               const char* text, int64_t maximumNumber)
    : CKnobLine(CRect(size.left, size.top + size.height() / 4, size.right, size.bottom - size.height() / 4), listener,
                tag, background, nullptr, CPoint(0, 0)),
      wholeRect(size),
      maximumNumber(maximumNumber),
      font(kNormalFontSmaller)
{
    if (text) {
        // The copy is cut at a UTF-8 character boundary, and one byte is kept back for the
        // terminator.
        const size_t length = utf8PrefixLength(text, sizeof label - 1);
        std::memcpy(label, text, length);
        label[length] = 0;
    }
}

void CKnobLabelView::draw(CDrawContext* context)
{
    const WidenedClip clip(context, wholeRect);
    CKnobLine::draw(context);
    // The label takes the top quarter and the number the bottom quarter; the knob fills the middle
    // half, so a height of 80 gives the knob 20..60.
    const CCoord quarter = wholeRect.height() / 4;
    context->setFont(font);
    context->setFontColor(textColor);
    context->drawString(label, CRect(wholeRect.left, wholeRect.top, wholeRect.right, wholeRect.top + quarter),
                        kLeftText, true);
    char number[64];
    std::snprintf(number, sizeof number, "%lld",
                  static_cast<long long>(truncateToInteger(float(maximumNumber) * value)));
    context->drawString(number, CRect(wholeRect.left, wholeRect.bottom - quarter, wholeRect.right, wholeRect.bottom),
                        kLeftText, true);
    setDirty(false);
}

} // namespace Lattice
