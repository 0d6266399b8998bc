/*
 * A vertical scrollbar whose value is the first row shown. Arrow squares as wide as the bar sit at
 * both ends, and the thumb moves in the track between them. updateGeometry turns the minimum, the
 * maximum and the page of rows into the thumb's pixel height and the pixels per row, and it must
 * run after any of them changes. updateThumbRect then places the thumb for the current value, and
 * setValueFromPosition inverts that placement. Arrow presses repeat while held, track clicks page,
 * and the thumb can be dragged; each of these reports to the listener.
 */
#include "extension-controls/CVerticalScrollbar.h"

#include "extension-controls/BevelBox.h"
#include "extension-controls/TickClock.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <algorithm>
#include <cstring>

namespace Lattice {

CVerticalScrollbar::CVerticalScrollbar(const CRect& size, CControlListener* listener, int64_t tag,
                                       CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    maximum = 10.0f;
    const CCoord w = size.width();
    // Example: a bar 16 wide and 200 high leaves a 168-pixel track.
    trackPixels = size.height() - 2 * w;
    upRect = CRect(size.left, size.top, size.left + w, size.top + w);
    downRect = CRect(size.left, size.top + size.height() - w, size.left + w, size.top + size.height());
    updateGeometry();
}

bool CVerticalScrollbar::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CVerticalScrollbar") == 0 || CControl::matchesClassName(name));
}

void CVerticalScrollbar::setValue(float newValue)
{
    value = newValue;
    clampValue();
    updateThumbRect();
    setDirty(true);
}

void CVerticalScrollbar::setMin(float newMin)
{
    minimum = newMin;
    updateGeometry();
}

void CVerticalScrollbar::setMax(float newMax)
{
    maximum = newMax;
    updateGeometry();
}

void CVerticalScrollbar::setPageSize(int64_t rows)
{
    pageRows = rows;
    updateGeometry();
}

void CVerticalScrollbar::clampValue()
{
    // When a page holds more rows than the maximum, only the top is capped. Otherwise the value
    // stays between the minimum and the maximum less a page, so a maximum of 100 and a page of 10
    // allow 0 to 90.
    const float page = float(pageRows);
    if (page > maximum) {
        if (value > maximum)
            value = maximum;
        return;
    }
    if (value > maximum - page)
        value = maximum - page;
    else if (value < minimum)
        value = minimum;
}

void CVerticalScrollbar::updateGeometry()
{
    // No rows (an empty list) also fills the track, never divides by them.
    if (float(pageRows) >= maximum || !(maximum > 0.0f))
        thumbPixels = trackPixels;
    else
        thumbPixels = truncateToInteger(float(pageRows * trackPixels) / maximum);
    // Example, with a 168-pixel track, a page of 10 and a range of 0 to 100: a 16-pixel thumb,
    // about 1.69 pixels per row and a centre of 8.
    const float span = maximum - float(pageRows) - minimum;
    unitPixels = span == 0.0f ? 1.0f : float(trackPixels - thumbPixels) / span;
    centre = float(thumbPixels / 2) - unitPixels * minimum;
    // The five-pixel floor comes after unitPixels and centre are computed, so it changes only the
    // drawn size.
    if (thumbPixels < 5)
        thumbPixels = 5;
    updateThumbRect();
    setDirty(true);
}

void CVerticalScrollbar::updateThumbRect()
{
    // The thumb's middle lies below the up arrow by the scaled value plus centre. In the example,
    // value 0 gives a thumb from 17 to 33 below the top, and value 90 puts the middle at 177.
    const CCoord mid = size.top + size.width() + truncateTo32Bits(unitPixels * value + centre) + 1;
    const CCoord half = thumbPixels / 2;
    thumb = CRect(std::min(size.left, size.right), std::min(mid - half, mid + half), std::max(size.left, size.right),
                  std::max(mid - half, mid + half));
    // The thumb never reaches into the down arrow.
    if (thumb.bottom >= downRect.top)
        thumb.bottom = downRect.top - 1;
}

// Inverse of the placement in updateThumbRect, truncated to whole rows.
void CVerticalScrollbar::setValueFromPosition(CCoord y)
{
    // Whole rows only.
    value = float(truncateToInteger((float(y) - (float(size.width() + size.top + 1) + centre)) / unitPixels));
    clampValue();
}

void CVerticalScrollbar::drawArrow(CDrawContext* context, const CRect& r, bool up)
{
    // The arrow is a triangle a third of the square's height, drawn one line per row, each line a
    // pixel narrower at both ends.
    const CCoord t = r.height() / 3;
    const CCoord inset = ((r.right - 1 - r.left) - 2 * t) / 2 + 1;
    context->setFrameColor(CColor(0, 0, 0, 255));
    for (CCoord i = 0; i < t; ++i) {
        const CCoord k = up ? t - 1 - i : i;
        const CCoord y = up ? r.top + 2 * t - k : r.top + t + k + 1;
        context->moveTo(CPoint(r.left + inset + k + 1, y));
        context->lineTo(CPoint(r.right - inset - k, y));
    }
}

void CVerticalScrollbar::draw(CDrawContext* context)
{
    if (context) {
        context->setFillColor(colour);
        context->setFrameColor(colour);
        context->drawRect(size, kDrawFilled);
        context->drawRect(size, kDrawStroked);
        drawBevelBox(context, upRect, upHeld);
        drawArrow(context, upRect, true);
        drawBevelBox(context, downRect, downHeld);
        drawArrow(context, downRect, false);
        // The thumb is drawn only when a page does not show every row; above 20 pixels it gets
        // three raised grip lines four pixels apart.
        if (float(pageRows) < maximum) {
            drawBevelBox(context, thumb, false);
            if (thumbPixels > 20) {
                const CCoord y0 = thumb.top + thumbPixels / 2 - 4;
                for (CCoord k = 0; k < 3; ++k) {
                    const CCoord y = y0 + 4 * k;
                    context->setFrameColor(CColor(255, 255, 255, 255));
                    context->moveTo(CPoint(thumb.left + 2, y));
                    context->lineTo(CPoint(thumb.right - 1, y));
                    context->setFrameColor(CColor(0, 0, 0, 255));
                    context->moveTo(CPoint(thumb.left + 2, y + 1));
                    context->lineTo(CPoint(thumb.right - 1, y + 1));
                }
            }
        }
    }
    setDirty(false);
}

CMouseEventResult CVerticalScrollbar::onMouseDown(CPoint&, const CButtonState&) { return 0; }

void CVerticalScrollbar::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!openTracking(context, buttons) || float(pageRows) > maximum)
        return;
    // A command click does not reset to the default: half a row is no
    // first row.
    if (buttons != kLButton && buttons != (kLButton | kShift))
        return;
    if (upRect.pointInsideClosed(where)) {
        upHeld = true;
        trackArrow(context, -1.0f);
    } else if (downRect.pointInsideClosed(where)) {
        downHeld = true;
        trackArrow(context, 1.0f);
    } else if (where.y < thumb.top || where.y > thumb.bottom) {
        // Paging moves one row less than a page, so one row stays in view: a page of 10 moves 9
        // rows.
        value += where.y < thumb.top ? -float(pageRows - 1) : float(pageRows - 1);
        clampValue();
        if (isDirty() && listener) {
            updateThumbRect();
            beginEdit();
            listener->valueChanged(this);
            endEdit();
        }
        upHeld = downHeld = false;
    } else {
        trackThumb(context, where);
    }
}

void CVerticalScrollbar::trackArrow(CDrawContext* context, float step)
{
    const uint32_t t0 = tickMilliseconds();
    beginEdit();
    uint32_t wait = 360;
    auto idleUntil = [&](uint32_t ms) {
        while (millisecondsSince(t0) < ms)
            runEditorIdle();
    };
    // The first step comes at once. Both waits count from the press, so the next step comes after
    // 360 milliseconds, and later steps follow one per pass with one idle call between them.
    while (pollButtons(context) & kLButton) {
        value += step;
        clampValue();
        if (isDirty()) {
            updateThumbRect();
            if (listener)
                listener->valueChanged(this);
        }
        idleUntil(140);
        if (!(pollButtons(context) & kLButton))
            break;
        idleUntil(wait);
        if (!(pollButtons(context) & kLButton))
            break;
        runEditorIdle();
        wait = 10;
    }
    // After release, the arrows draw raised again and the listener hears the final value.
    upHeld = downHeld = false;
    setDirty(true);
    if (listener)
        listener->valueChanged(this);
    endEdit();
}

void CVerticalScrollbar::trackThumb(CDrawContext* context, CPoint where)
{
    const CCoord pressY = where.y;
    const CCoord thumbTop = thumb.top;
    const CCoord thumbHeight = thumb.height();
    CCoord lastY = where.y;
    beginEdit();
    for (;;) {
        const CButtonState polled = pollButtons(context);
        if (!(polled & kLButton))
            break;
        if (where.y != lastY) {
            lastY = where.y;
            // Without travel the thumb fills the track: nothing to drag.
            if (unitPixels != 0.0f) {
                // The value comes from where the thumb's middle would be. Example: a press at 30
                // on a thumb starting at 17 and 16 high, with the pointer now at 40, puts the
                // middle at 35.
                setValueFromPosition(where.y - pressY + thumbTop + thumbHeight / 2);
                updateThumbRect();
                if (isDirty() && listener)
                    listener->valueChanged(this);
            }
        }
        pointerInViewCoordinates(*this, where);
        runEditorIdle();
        // Pressing any modifier other than shift ends the drag.
        if (polled != kLButton && polled != (kLButton | kShift))
            break;
    }
    endEdit();
}

} // namespace Lattice
