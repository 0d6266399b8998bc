/*
 * CLabel shows a fixed text held in its own buffer. CTextEditValue keeps a float value clamped to
 * its minimum and maximum and shows it as text. Typing sets the value through setValueFromText.
 * The wheel, clicks and vertical drags go through updateValue, which calls setValue and tells the
 * listener whenever the control is then dirty.
 */
#include "extension-controls/CTextEditValue.h"

#include "extension-controls/BoundedText.h"
#include "extension-controls/TickClock.h"
#include "lattice-compact/CFrame.h"

#include <cstdio>
#include <cstring>

namespace Lattice {

CLabel::CLabel(const CRect& size, CBitmap* background, int64_t style) : CParamDisplay(size, background, style)
{
    setText(nullptr);
}

void CLabel::draw(CDrawContext* context)
{
    drawText(context, label, nullptr);
    setDirty(false);
}

void CLabel::setText(const char* text)
{
    copyBoundedText(label, sizeof label, text);
    setDirty(true);
}

char* CLabel::getText(char* buffer) const
{
    if (!buffer)
        return nullptr;
    // The buffer must hold the text and its terminator, which is at most kTextCapacity bytes.
    std::memcpy(buffer, label, std::strlen(label) + 1);
    return buffer;
}

CTextEditValue::CTextEditValue(const CRect& size, CControlListener* listener, int64_t tag, const char* text,
                               CBitmap* background, int64_t style)
    : CTextEdit(size, listener, tag, text, background, style)
{
    minimum = 0.0f;
    maximum = 1000000.0f;
    value = 0.0f;
}

void CTextEditValue::setValue(float newValue)
{
    // The value is clamped first; without a formatter it is written with "%3d", so 42 shows as "
    // 42".
    value = newValue > maximum ? maximum : (newValue < minimum ? minimum : newValue);
    char shown[256];
    if (simpleValueToString)
        simpleValueToString(value, shown);
    else
        std::snprintf(shown, sizeof shown, "%3d", int(truncateTo32Bits(value)));
    CTextEdit::setText(shown);
}

void CTextEditValue::updateValue(float newValue)
{
    setValue(newValue);
    if (isDirty() && listener)
        listener->valueChanged(this);
}

void CTextEditValue::setValueFromText(const char* newText)
{
    if (stringToValue) {
        // The converter's result is stored as it comes. Without a converter, a leading integer is
        // read, so "12abc" gives 12, and text with no leading integer leaves the value unchanged.
        stringToValue(newText, &value);
    } else {
        int number = 0;
        if (newText && std::sscanf(newText, "%d", &number) == 1)
            value = float(number);
    }
    CTextEdit::setText(newText);
    setDirty(true);
}

CMouseEventResult CTextEditValue::onMouseDown(CPoint&, const CButtonState&) { return 0; }

bool CTextEditValue::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!isMouseEnabled())
        return false;
    looseFocus();
    // Example: value 10, coarse step 1 and distance 2 give 12 before clamping.
    const float step = (buttons & kShift) ? fineStep : coarseStep;
    updateValue(limited(value + step * distance));
    return true;
}

bool CTextEditValue::decideDrag(CButtonState buttons, bool& opened)
{
    opened = false;
    if (style & kDoubleClickStyle) {
        if ((buttons & kDoubleClick) && frame && frame->focusView() != this) {
            frame->setFocusView(this);
            takeFocus();
            opened = true;
            return false;
        }
        return (buttons & kLButton) != 0;
    }
    // Left with the control key is the platform's right click.
    return (buttons & kRButton) || buttons == (kLButton | kApple);
}

void CTextEditValue::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!isMouseEnabled())
        return;
    bool opened = false;
    bool drags = decideDrag(buttons, opened);
    if (opened)
        return;
    if (buttons & kControl) {
        updateValue(getDefaultValue());
        return;
    }
    if (!drags) {
        CTextEdit::trackMouse(context, where, buttons);
        return;
    }
    // A click in the upper half steps up by the fine step and a click in the lower half steps
    // down, but only when the step stays within range.
    if (!(style & kDoubleClickStyle)) {
        const CCoord middle = size.top + (size.bottom - size.top) / 2;
        if (where.y < middle) {
            if (value + fineStep <= maximum)
                updateValue(value + fineStep);
        } else if (value - fineStep >= minimum) {
            updateValue(value - fineStep);
        }
    }
    // The pause keeps that single step from running straight into a drag.
    const uint32_t start = tickMilliseconds();
    while (millisecondsSince(start) < 200)
        runEditorIdle();

    float startValue = value;
    CPoint pointer = where;
    pointerInViewCoordinates(*this, pointer);
    CCoord startY = pointer.y;
    CButtonState current = buttons;
    while (drags) {
        pointerInViewCoordinates(*this, pointer);
        const float step = (current & kShift) ? fineStep : coarseStep;
        // Moving up raises the value: starting at 10, four pixels up at coarse step 1 gives 14.
        updateValue(limited(float(startY - pointer.y) * step + startValue));
        runEditorIdle();
        const CButtonState polled = frame ? frame->currentMouseButtons() : pollButtons(context);
        // When the buttons change, the drag starts anew from the current value and height;
        // releasing all buttons makes decideDrag end it.
        if (polled != current) {
            current = polled;
            startValue = value;
            startY = pointer.y;
            drags = decideDrag(current, opened);
        }
    }
}

} // namespace Lattice
