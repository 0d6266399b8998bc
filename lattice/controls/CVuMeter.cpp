/*
 * Draws a level meter by splitting two bitmaps at one position: the lit bitmap, held as the
 * control's background, covers the level and the unlit one the rest, both drawn from matching
 * source offsets. draw lowers the shown level, kept as the control's old value, by at most the
 * decrease step per call, and onIdle invalidates until that level has caught up with the value.
 * The unlit bitmap is retained here and released on replacement or destruction.
 */
#include "lattice/controls/CVuMeter.h"

#include "lattice/core/CBitmap.h"

#include <algorithm>
#include <cmath>

namespace Lattice {

namespace {
CRect ordered(const CRect& rect)
{
    return CRect::fromCorners(CPoint(rect.left, rect.top), CPoint(rect.right, rect.bottom));
}
} // namespace

CVuMeter::CVuMeter(const CRect& rect, CBitmap* onBitmap, CBitmap* unlitBitmap, int32 ledCount, int32 meterStyle)
: CControl(rect, nullptr, 0, nullptr), offBitmap(unlitBitmap), nbLed(ledCount), style(meterStyle)
{
    setBackgroundBitmap(onBitmap);
    if (offBitmap)
        offBitmap->retain();
    rectOn = ordered(rect);
    rectOff = rectOn;
    setWantsIdle(true);
}

CVuMeter::CVuMeter(const CVuMeter& other)
: CControl(other),
  offBitmap(other.offBitmap),
  nbLed(other.nbLed),
  style(other.style),
  decreaseValue(other.decreaseValue),
  rectOn(other.rectOn),
  rectOff(other.rectOff)
{
    if (offBitmap)
        offBitmap->retain();
    setWantsIdle(true);
}

CVuMeter::~CVuMeter()
{
    setBackgroundBitmap(nullptr);
    if (offBitmap)
        offBitmap->release();
}

void CVuMeter::setOffBitmap(CBitmap* bitmap)
{
    // The new bitmap is retained before the old one is released, so passing the current bitmap
    // again keeps it alive.
    if (bitmap)
        bitmap->retain();
    if (offBitmap)
        offBitmap->release();
    offBitmap = bitmap;
}

void CVuMeter::setDirty(bool state)
{
    CView::setDirty(state);
}

void CVuMeter::setViewSize(const CRect& rect, bool invalidateView)
{
    CControl::setViewSize(rect, invalidateView);
    // Both split rects start again from the full new size.
    rectOn = size;
    rectOff = size;
}

bool CVuMeter::sizeToFit()
{
    return fitToBackground();
}

void CVuMeter::onIdle()
{
    if (getOldValue() != value)
        invalidate();
}

float CVuMeter::quantisedFraction(float shownLevel) const
{
    const float distance = (style & kHorizontal) ? shownLevel - getMin() : getMax() - shownLevel;
    // Without LEDs there is nothing to quantise to.
    if (nbLed <= 0)
        return distance;
    // Rounded to the nearest LED: with 10 LEDs a distance of 0.34 gives trunc(3.9) = 3, so 0.3;
    // 0.35 gives trunc(4.0) = 4, so 0.4.
    const double steps = std::trunc(double(float(nbLed) * distance) + 0.5);
    return float(steps) / float(nbLed);
}

void CVuMeter::draw(CDrawContext* context)
{
    if (!background)
        return;
    clampValue();
    // E.g. old 0.8, step 0.1, value 0.2: 0.7 is shown and stored, so idle keeps invalidating until
    // it reaches 0.2; a rising value shows at once.
    const float shown = std::max(value, getOldValue() - decreaseValue);
    setOldValue(shown);
    const float fraction = quantisedFraction(shown);

    CRect litPart = rectOn;
    CRect unlitPart = rectOff;
    CPoint litSource(0, 0);
    CPoint unlitSource(0, 0);
    if (style & kHorizontal) {
        const CCoord x = fraction * float(background->getWidth());   // in float, as the fraction
        litPart.right = litPart.left + x;
        unlitPart.left += x;
        unlitSource = CPoint(x, 0);
    } else {
        const CCoord y = fraction * float(background->getHeight());
        unlitPart.bottom = unlitPart.top + y;
        litPart.top += y;
        litSource = CPoint(0, y);
    }
    if (offBitmap)
        offBitmap->draw(context, unlitPart, unlitSource, 1.f);
    background->draw(context, litPart, litSource, 1.f);
    setDirty(false);
}

} // namespace Lattice
