/*
 * Shows an integer as a row of digit pictures and lets a vertical drag change it. integerValue
 * maps the normalized value onto the integer range, digits splits that integer into decimal
 * places, and draw copies one cell of the strip for each place. Both the event path (onMouseDown,
 * onMouseMoved, onMouseUp) and the polling loop in trackMouse use startDrag to fix the start point
 * and step size, then stepTo to turn vertical distance into a new integer. Only stepTo and
 * resetToDefault change the value, and each tells the listener only on a real change.
 */
#include "extension-controls/CDigit.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <cmath>
#include <cstring>

namespace Lattice {

CDigit::CDigit(const CRect& size, CControlListener* listener, int64_t tag, int64_t integerMinimum,
               int64_t integerMaximum, int64_t digitCount, int64_t digitSpacing, int64_t digitWidth,
               int64_t digitHeight, CBitmap* background)
    : CControl(size, listener, tag, background),
      integerMinimum(integerMinimum),
      integerMaximum(integerMaximum),
      digitCount(digitCount),
      digitSpacing(digitSpacing),
      digitWidth(digitWidth),
      digitHeight(digitHeight)
{
}

bool CDigit::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CDigit") == 0 || CControl::matchesClassName(name));
}

void CDigit::setMin(float newMin)
{
    CControl::setMin(newMin);
    // Keeps the integer range in step with the float bounds, truncated.
    integerMinimum = truncateToInteger(newMin);
}

void CDigit::setMax(float newMax)
{
    CControl::setMax(newMax);
    integerMaximum = truncateToInteger(newMax);
}

int64_t CDigit::integerValue() const
{
    // A full value shows the maximum exactly, whatever float rounding would give.
    if (value >= 1.0f)
        return integerMaximum;
    const float product = value * float(integerMaximum - integerMinimum);
    // Rounds up unless the product is within about 1e-5 above an integer. With range 0..10, a
    // value of 0.42 gives 4.2, floor(5.19999) is 5, and the result is 5.
    return int64_t(std::floor(double(product) + 0.99999)) + integerMinimum;
}

void CDigit::digits(int64_t* out) const
{
    int64_t n = integerValue();
    int64_t divisor = 1;
    // The divisor starts at 10^(digitCount-1). The out array must hold digitCount entries.
    for (int64_t i = 1; i < digitCount; ++i)
        divisor *= 10;
    for (int64_t i = 0; i < digitCount; ++i) {
        int64_t digit = n / divisor;
        n %= divisor;
        divisor = divisor > 1 ? divisor / 10 : 1;
        // Clamping means a number too large for the row shows 9 in front: 1234 in three digits
        // gives 9, 3, 4. Negative places show 0.
        out[i] = digit < 0 ? 0 : (digit > 9 ? 9 : digit);
    }
}

void CDigit::draw(CDrawContext* context)
{
    // Beyond 18 digits the divisor would overflow; nothing shows that many.
    if (background && digitCount >= 1 && digitCount <= 18) {
        int64_t shown[18];
        digits(shown);
        for (int64_t i = 0; i < digitCount; ++i) {
            const CCoord left = size.left + i * digitSpacing;
            background->draw(context, CRect(left, size.top, left + digitWidth, size.top + digitHeight),
                             CPoint(shown[i] * digitWidth, 0));
        }
    }
    // The view is marked clean even when nothing could be drawn.
    CControl::setDirty(false);
}

void CDigit::tell()
{
    if (listener)
        listener->valueChanged(this);
}

void CDigit::resetToDefault()
{
    const float old = value;
    value = getDefaultValue();
    // A reset that keeps the same value stays silent.
    if (value != old)
        tell();
}

void CDigit::startDrag(const CPoint& where, CButtonState buttons)
{
    startButtons = buttons;
    startInteger = currentInteger = integerValue();
    startY = where.y;
    // One step is half the view's height of vertical movement.
    dragStep = size.height() / 2;
    dragMultiplier = 1;
    if (digitSpacing <= 0)
        return;
    // Multiplies by ten for each digit slot, counted from the right edge, that starts at or to the
    // right of the click. With left 0, right 30 and spacing 10, a click at x 5 gives 100 and a
    // click at x 25 gives 1. A spacing of zero or less keeps 1.
    for (CCoord x = size.right - digitSpacing; x >= size.left && x >= where.x; x -= digitSpacing)
        dragMultiplier *= 10;
}

void CDigit::stepTo(const CPoint& where)
{
    const int64_t dy = startY - where.y;
    // Moving up gives a positive dy. Nothing happens until the mouse has moved at least one full
    // step from where the drag started.
    if (dragStep <= 0 || (dy > -dragStep && dy < dragStep))
        return;
    // Division truncates toward zero: with a step of 10, a dy of 25 and a multiplier of 10, the
    // result is startInteger + 20.
    int64_t n = (dy / dragStep) * dragMultiplier + startInteger;
    if (n < integerMinimum)
        n = integerMinimum;
    if (n > integerMaximum)
        n = integerMaximum;
    if (n == currentInteger)
        return;
    currentInteger = n;
    const float old = value;
    const int64_t range = integerMaximum - integerMinimum;
    // An empty range maps to value 0.
    value = range != 0 ? float(n - integerMinimum) * (1.0f / float(range)) : 0.0f;
    clampValue();
    if (value != old)
        tell();
}

CMouseEventResult CDigit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isMouseEnabled())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (notifyOnly) {
        tell();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons == (kLButton | kAlt)) {
        resetToDefault();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons != kLButton && buttons != (kLButton | kShift))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    startDrag(where, buttons);
    beginEdit();
    // With a dy of zero this first step changes nothing; it only runs the move path once.
    onMouseMoved(where, buttons);
    // A drag needs the moves, and the release ends the edit it began.
    return kMouseEventHandled;
}

CMouseEventResult CDigit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    stepTo(where);
    // If Shift is pressed during the drag, it is taken into the recorded buttons.
    if (buttons != startButtons && (buttons & kShift))
        startButtons = buttons;
    return kMouseEventHandled;
}

CMouseEventResult CDigit::onMouseUp(CPoint&, const CButtonState&)
{
    // Ends the edit that onMouseDown began.
    endEdit();
    return kMouseEventHandled;
}

void CDigit::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!isMouseEnabled())
        return;
    CFrame* owner = context && context->getFrame() ? context->getFrame() : getFrame();
    if (notifyOnly) {
        tell();
        return;
    }
    const CButtonState polled = owner ? owner->currentMouseButtons() : 0;
    // The caller can ask for the buttons to be read now instead of passing them in.
    if (buttons == kReadCurrentButtons)
        buttons = polled;
    // The Alt reset is tested on the polled buttons, not on the ones passed in.
    if (polled == (kLButton | kAlt)) {
        resetToDefault();
        return;
    }
    if (buttons != kLButton && buttons != (kLButton | kShift))
        return;
    startDrag(where, buttons);
    CPoint mouse = where;
    // Keeps stepping until the buttons are no longer a plain or Shift left press.
    for (;;) {
        stepTo(mouse);
        // The frame answers in its own coordinates, the size rectangle lies
        // in the parent's.
        CPoint frameMouse;
        if (owner && owner->currentMouseLocation(frameMouse))
            mouse = convertFromFrame(frameMouse);
        runEditorIdle();
        const CButtonState now = owner ? owner->currentMouseButtons() : 0;
        if (now != kLButton && now != (kLButton | kShift))
            break;
    }
}

} // namespace Lattice
