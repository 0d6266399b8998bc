/*
 * Draws an integer as a row of cells cut from a digit strip, and edits it by dragging up or down.
 * The control's value (0 to 1) maps to a whole number between minNumber and maxNumber through
 * numberForValue, and draw uses that number to pick each cell. A left press records the start
 * number, the pixels per step and the step size of the column under the pointer. onMouseMoved then
 * turns the vertical distance into whole steps, clamps the number, writes it back as a value and
 * reports it. onMouseUp ends the edit that the press began.
 */
#include "synth/editor/CDigit.h"

#include "lattice/core/CBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Lattice {

namespace {

// Added before flooring, so a product just above a whole number rounds up, while one within
// 0.00001 above it stays.
constexpr double kRoundUp = 0.99999;
constexpr int32 kMaxDigits = 9;
// Columns left of the ninth step no further: 10^9 still fits the arithmetic.
constexpr int32 kMaxMultiplier = 1000000000;
constexpr CButtonState kOptionClick = kLButton | kOption;

} // namespace

CDigit::CDigit(const CRect& rect, CControlListener* controlListener, int32 controlTag, CBitmap* digitStrip,
               int32 digits)
: CControl(rect, controlListener, controlTag, digitStrip), digitCount(std::clamp(digits, 1, kMaxDigits))
{
}

CDigit::CDigit(const CDigit& other)
: CControl(other),
  minNumber(other.minNumber),
  maxNumber(other.maxNumber),
  digitCount(other.digitCount),
  digitSpacing(other.digitSpacing),
  cellWidth(other.cellWidth),
  cellHeight(other.cellHeight),
  clickNotifies(other.clickNotifies),
  startNumber(other.startNumber),
  currentNumber(other.currentNumber),
  startY(other.startY),
  stepDistance(other.stepDistance),
  stepMultiplier(other.stepMultiplier)
{
}

void CDigit::setMin(float minimum)
{
    minNumber = int32(std::trunc(minimum));
}

void CDigit::setMax(float maximum)
{
    maxNumber = int32(std::trunc(maximum));
}

int32 CDigit::numberForValue(float v, int32 minimum, int32 maximum)
{
    if (v >= 1.f)
        return maximum;
    if (std::isnan(v))
        return minimum;
    const float product = float(maximum - minimum) * v;
    // Example: with a range of 1 to 100 and v of 0.5, 99 × 0.5 = 49.5, and adding 0.99999 floors
    // to 50, giving 51; v of 0 gives 1.
    return int32(double(minimum) + std::floor(double(product) + kRoundUp));
}

void CDigit::draw(CDrawContext* context)
{
    if (background) {
        const int32 n = numberForValue(value);
        int64_t divisor = 1;
        // divisor starts at 10 to the power digitCount − 1, for example 100 for three digits.
        for (int32 k = 1; k < digitCount; ++k)
            divisor *= 10;
        int64_t rest = n;
        for (int32 k = 0; k < digitCount; ++k) {
            // The first digit takes all higher places; drawn clamped to 0-9.
            const int64_t digit = std::clamp<int64_t>(rest / divisor, 0, 9);
            rest %= divisor;
            divisor = std::max<int64_t>(divisor / 10, 1);
            const CCoord left = size.left + k * digitSpacing;
            const CRect cell(left, size.top, left + cellWidth, size.top + cellHeight);
            // Digit d sits d cell widths into the strip; for example, 128 in three digits draws
            // cells 1, 2 and 8.
            background->draw(context, cell, CPoint(CCoord(digit * cellWidth), 0), 1.f);
        }
    }
    setDirty(false);
}

int32 CDigit::multiplierAt(CCoord x) const
{
    int32 multiplier = 1;
    CCoord column = CCoord(int32(size.right - digitSpacing));
    // Example: with left 0, right 39 and spacing 13, column starts at 26, so x 30 gives 1, x 20
    // gives 10 and x 5 gives 100.
    while (column >= size.left && column >= x && multiplier < kMaxMultiplier) {
        multiplier *= 10;
        column -= digitSpacing;
    }
    return multiplier;
}

void CDigit::reportToListener()
{
    if (listener)
        listener->valueChanged(this);
}

CMouseEventResult CDigit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isMouseEnabled())
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (clickNotifies) {
        reportToListener();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons == kLButton || buttons == (kLButton | kShift)) {
        startNumber = currentNumber = numberForValue(value);
        startY = int32(where.y);
        // A view under two pixels high still needs a pixel per step.
        stepDistance = std::max(int32((size.bottom - size.top) * 0.5), 1);
        stepMultiplier = multiplierAt(where.x);
        beginEdit();
        // At the press point diff is 0, so nothing changes until the pointer moves.
        return onMouseMoved(where, buttons);
    }
    // Option-click returns to the default value and reports only if that changed the value.
    if (buttons == kOptionClick) {
        setValue(getDefaultValue());
        if (value != oldValue)
            reportToListener();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CDigit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    const int32 diff = int32(startY - where.y);
    // Up is positive, and steps are whole, truncated toward zero: with a stepDistance of 10, 25
    // pixels up gives 2 steps, which is +20 in the tens column.
    if (diff <= -stepDistance || diff >= stepDistance) {
        // Done in 64 bits, so steps times multiplier cannot overflow before the clamp.
        const int64_t moved = int64_t(diff / stepDistance) * stepMultiplier + startNumber;
        // The bounds are ordered either way, so a minimum set above the maximum still clamps.
        const int32 n = int32(std::clamp<int64_t>(moved, std::min(minNumber, maxNumber), std::max(minNumber, maxNumber)));
        if (n != currentNumber) {
            currentNumber = n;
            // An empty range has one number only, shown for value 0.
            value = maxNumber == minNumber ? 0.f : float((n - minNumber) * (1.0 / (maxNumber - minNumber)));
            clampValue();
            if (value != oldValue)
                reportToListener();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CDigit::onMouseUp(CPoint&, const CButtonState&)
{
    // Pairs with the beginEdit in onMouseDown.
    endEdit();
    return kMouseEventHandled;
}

} // namespace Lattice
