// Contents
//   interpolateUp
//   CAnimKnobHandle: the frame with the handle, inactive at frame 0
//   CKnobAnimValueView: the rounded number and its in-place field
#include "extension-controls/CAnimKnobHandle.h"

#include "extension-controls/BoundedText.h"
#include "extension-controls/CValueViewField.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CViewContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lattice {

namespace {

// Height of one image in the strip: the strip's height divided by the image count, or 0 for a null
// strip or a count below 1, so the base knob never divides by zero. A 300-pixel strip with 30
// images gives 10.
CCoord imageHeight(CBitmap* strip, int64_t count)
{
    return strip && count >= 1 ? strip->getHeight() / count : 0;
}

} // namespace

int64_t interpolateUp(int64_t a, int64_t b, float t)
{
    if (t >= 1.0f)
        return b;
    // Rounds up by adding 0.99999 before the floor, so a whole step stays as it is: a=0, b=10,
    // t=0.25 gives 2.5 + 0.99999 = 3.49999, floor 3; t=0.2 gives 2.0 + 0.99999, floor 2. Returning
    // b for t at or past 1 means b is never overshot.
    return a + int64_t(std::floor(double(float(b - a) * t) + 0.99999));
}

// ---------------------------------------------------------------------------
// CAnimKnobHandle
// ---------------------------------------------------------------------------
CAnimKnobHandle::CAnimKnobHandle(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                                 CBitmap* background, CBitmap* handle, const CPoint& offset)
    : CAnimKnob(size, listener, tag, subPixmaps, imageHeight(background, subPixmaps), background, offset),
      imageCount(subPixmaps)
{
    setHandleBitmap(handle);
}

void CAnimKnobHandle::draw(CDrawContext* context)
{
    // With no images the knob draws nothing and only clears its dirty flag.
    if (!hasImages()) {
        setDirty(false);
        return;
    }
    if (active) {
        CAnimKnob::draw(context);
        if (!handleHidden)
            drawHandle(context);
    } else {
        // An inactive knob shows frame 0. The value is set to 0 just for the base draw and then
        // put back, so the value the listener sees is unchanged.
        const float kept = value;
        value = 0.0f;
        CAnimKnob::draw(context);
        value = kept;
    }
    setDirty(false);
}

CMouseEventResult CAnimKnobHandle::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Without images a press is left unhandled, so it passes on to whatever else takes it.
    if (!hasImages())
        return kMouseEventNotHandled;
    return CAnimKnob::onMouseDown(where, buttons);
}

void CAnimKnobHandle::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (hasImages())
        CAnimKnob::trackMouse(context, where, buttons);
}

// ---------------------------------------------------------------------------
// CKnobAnimValueView
// ---------------------------------------------------------------------------
CKnobAnimValueView::CKnobAnimValueView(const CRect& size, CControlListener* listener, int64_t tag,
                                       CBitmap* background, CBitmap* handle, int64_t subPixmaps,
                                       const CPoint& offset, int64_t maximumNumber, int64_t textHeight,
                                       int64_t sideInset, const CPoint& textOffset)
    : CAnimKnobHandle(CRect(size.left + sideInset, size.top, size.right - sideInset, size.bottom - textHeight),
                      listener, tag, subPixmaps, background, handle, offset),
      textRect(size.left + textOffset.x, size.top + textOffset.y, size.right - textOffset.x,
               size.top + textOffset.y + 12),
      font(kNormalFontSmaller),
      maximumNumber(maximumNumber),
      textHeight(textHeight)
{
}

// editField is not copied and keeps its null default, so a clone never holds the original's open
// field; otherwise both destructors would detach it.
CKnobAnimValueView::CKnobAnimValueView(const CKnobAnimValueView& other)
    : CAnimKnobHandle(other),
      valueToTextFunction(other.valueToTextFunction),
      textToValueFunction(other.textToValueFunction),
      textRect(other.textRect),
      font(other.font),
      textColor(other.textColor),
      backColor(other.backColor),
      maximumNumber(other.maximumNumber),
      textHeight(other.textHeight),
      style(other.style),
      leftAligned(other.leftAligned),
      fixedText(other.fixedText)
{
    // An array cannot be copied in the initializer list, so the text buffer is copied here, the
    // terminator included.
    std::memcpy(text, other.text, sizeof text);
}

CKnobAnimValueView::~CKnobAnimValueView()
{
    // The parent keeps an open field and releases it; its later focus loss
    // must not reach this view.
    if (editField)
        editField->detachView();
}

CTextEdit* CKnobAnimValueView::getEditField() const { return editField; }

void CKnobAnimValueView::setFixedText(const char* newText)
{
    // A null text changes neither the text nor the fixed state, but the view still repaints. A
    // non-null text is cut to 69 characters, and from then on draw no longer replaces it with the
    // number. Nothing here turns fixedText off again.
    if (newText) {
        copyBoundedText(text, sizeof text, newText);
        fixedText = true;
    }
    setDirty(true);
}

void CKnobAnimValueView::setTextColor(const CColor& color)
{
    // An unchanged colour causes no repaint.
    if (color == textColor)
        return;
    textColor = color;
    setDirty(true);
}

void CKnobAnimValueView::setTextStyle(CFontDesc* newFont, const CColor& newTextColor, const CColor& newBackColor,
                                      int64_t newStyle)
{
    // Unlike setTextColor, this marks nothing dirty. The font is not retained, so the caller must
    // keep it alive while the view uses it.
    font = newFont;
    textColor = newTextColor;
    backColor = newBackColor;
    style = newStyle;
}

bool CKnobAnimValueView::hitTest(const CPoint& where, const CButtonState&)
{
    // Both areas count, edges included, so a click on the number under the knob reaches
    // trackMouse, which opens the field there.
    return mouseAreaRect.pointInsideClosed(where) || textRect.pointInsideClosed(where);
}

bool CKnobAnimValueView::intersectsViewOrText(const CRect& rect) const
{
    auto touches = [&rect](const CRect& other) {
        // Rectangles that only share an edge count as touching: a right edge at 10 against a left
        // edge at 10 gives true.
        return rect.left <= other.right && rect.right >= other.left && rect.top <= other.bottom &&
               rect.bottom >= other.top;
    };
    return touches(size) || touches(textRect);
}

CMouseEventResult CKnobAnimValueView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

void CKnobAnimValueView::draw(CDrawContext* context)
{
    // The clip is widened to cover both the knob and the text rectangle, which lies outside size,
    // so the number is not clipped away.
    CRect whole = size;
    whole.left = std::min(size.left, textRect.left);
    whole.right = std::max(size.right, textRect.right);
    whole.bottom = std::max(size.bottom, textRect.bottom);
    const WidenedClip clip(context, whole);
    CAnimKnobHandle::draw(context);
    if (!fixedText) {
        const float number = float(maximumNumber) * value;
        if (!valueToTextFunction) {
            // Rounds half up before truncating: a maximumNumber of 127 at value 0.5 gives 63.5 +
            // 0.5, shown as 64.
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(truncateToInteger(number + 0.5f)));
        } else {
            char buffer[256] = {0};
            // The custom function writes into a 256-byte buffer, which is then cut to the 69
            // characters the text holds.
            valueToTextFunction(number, buffer);
            copyBoundedText(text, sizeof text, buffer);
        }
    }
    context->setFillColor(backColor);
    context->drawRect(textRect, kDrawFilled);
    context->setFont(font, 0, 1);
    const int32_t alignment = leftAligned ? kLeftText : kCenterText;
    // Style bit 0x4 becomes drawKnobText's last argument; the default style of 4 sets it.
    drawKnobText(context, text, textRect, alignment, textColor, (style & 0x4) != 0);
    setDirty(false);
}

void CKnobAnimValueView::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    // A field opens only when the mouse is enabled, the press lies in the text rectangle, no field
    // is open yet and a container to hold it exists. Every other press drags the knob.
    if (!mouseEnabled || !textRect.pointInsideClosed(where) || editField || !CValueViewField::containerOf(this)) {
        CAnimKnobHandle::trackMouse(context, where, buttons);
        return;
    }
    editField = CValueViewField::open(this, textRect, nullptr, text, font, textColor, backColor,
                                      [](void* view, CView* sender, const char* message) {
                                          return static_cast<CKnobAnimValueView*>(view)->onEditLooseFocus(sender,
                                                                                                           message);
                                      });
}

int64_t CKnobAnimValueView::onEditLooseFocus(CView* sender, const char* message)
{
    // Messages that are not this view's field losing focus are ignored, and 0 is returned.
    if (!editField || !editField->isLooseFocusFrom(sender, message))
        return 0;
    CValueViewField* field = editField;
    char typed[256] = {0};
    field->getText(typed);
    if (field->returnPressed) {
        float v = value;
        char* end = nullptr;
        // The text is read in base 10. textToValueFunction, when set, decides alone. Otherwise a
        // number is used only if some digits were read and maximumNumber is not 0: typing 64 with
        // a maximum of 127 gives 0.504. Text typed without Return is dropped.
        const long long number = std::strtoll(typed, &end, 10);
        if (textToValueFunction)
            v = textToValueFunction(typed, this);
        else if (end != typed && maximumNumber != 0)
            v = float(number) / float(maximumNumber);
        // Any result is clamped to 0..1, and the listener hears of it only when the value really
        // changes, wrapped in beginEdit and endEdit.
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        if (v != value) {
            value = v;
            if (listener) {
                beginEdit();
                listener->valueChanged(this);
                endEdit();
            }
        }
    }
    // The field is cleared before it is closed, so a later call finds no field and returns 0 at
    // the check above.
    editField = nullptr;
    field->close(this);
    if (getFrame())
        getFrame()->setDirty(true);
    setDirty(true);
    return 1;
}

} // namespace Lattice
