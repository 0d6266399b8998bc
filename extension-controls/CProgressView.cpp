/*
 * Draws a progress panel of fixed size into an offscreen surface and copies it into place. The
 * constructor keeps only the top-left of the given rectangle and centres an 80-wide Cancel area
 * near the bottom. The progress is stored as the control's value, and its share of the min..max
 * range gives both the bar's fill and the percentage text. A click in the Cancel area sets the
 * caller's flag, and isCancelled reads that flag.
 */
#include "extension-controls/CProgressView.h"

#include "extension-controls/BevelBox.h"
#include "extension-controls/BoundedText.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Lattice {

CProgressView::CProgressView(const CRect& size, const char* title, bool* cancelFlag)
    : CControl(CRect(size.left, size.top, size.left + kWidth, size.top + kHeight), nullptr, 0, nullptr),
      cancelFlag(cancelFlag)
{
    // (280 - 80) / 2 = 100, so Cancel spans x 100..180 and y 75..95 in view coordinates.
    const CCoord left = (kWidth - 80) / 2;
    cancelArea = CRect(left, kHeight - 30, left + 80, kHeight - 10);
    setTitle(title);
    setStatusText(nullptr);
}

void CProgressView::setStatusText(const char* text)
{
    copyBoundedText(statusText, sizeof statusText, text);
    setDirty(true);
}

void CProgressView::setTitle(const char* text)
{
    copyBoundedText(titleText, sizeof titleText, text);
    setDirty(true);
}

void CProgressView::setMinimum(int64_t newMinimum) { setMin(float(newMinimum)); }
void CProgressView::setMaximum(int64_t newMaximum) { setMax(float(newMaximum)); }
void CProgressView::setProgress(int64_t newProgress) { value = float(newProgress); }
int32_t CProgressView::progress() const { return int32_t(truncateTo32Bits(value)); }

namespace {

// (value - minimum) x scale / (maximum - minimum), 0 for an empty range. In
// double, and scaled before the division, so that a whole share of a whole
// range comes out whole (29 of 100 is 29 %, not 28.999...).
double shareOfRange(float value, float minimum, float maximum, double scale)
{
    const double range = double(maximum) - double(minimum);
    if (range == 0.0 || std::isnan(range))
        return 0.0;
    const double share = (double(value) - double(minimum)) * scale / range;
    return std::isnan(share) ? 0.0 : share;
}

} // namespace

float CProgressView::fraction() const
{
    const float f = float(shareOfRange(value, minimum, maximum, 1.0));
    // Held to 0..1 for the fill: a value of 150 in a 0..100 range fills the whole bar.
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

void CProgressView::percentageText(char* text, size_t capacity) const
{
    const long long percent = truncateToInteger(shareOfRange(value, minimum, maximum, 100.0));
    std::snprintf(text, capacity, "%lld %%", percent);
}

void CProgressView::shortenForDisplay(const char* text, char* shown, size_t capacity)
{
    const size_t length = std::strlen(text);
    // Lines of 44 characters or fewer are copied unchanged.
    if (length < 45) {
        copyBoundedText(shown, capacity, text);
        return;
    }
    // Kept as laid out: the last character itself is dropped.
    std::snprintf(shown, capacity, "%.22s..%.21s", text, text + length - 22);
}

void CProgressView::draw(CDrawContext* context)
{
    if (!context) {
        setDirty(false);
        return;
    }
    const CCoord w = size.width();
    const CCoord h = size.height();
    COffscreenContext surface(context->getFrame(), w, h, kBlackCColor);
    drawBevelBox(&surface, CRect(0, 0, w, h), false);

    // The title row runs from y 10 to 28; the status row is 40 below it and the bar 20 below it.
    CRect textRect(10, 10, w - 10, 28);
    surface.setFont(kNormalFont);
    surface.setFontColor(CColor(0, 0, 0, 255));
    char shown[kTextCapacity];
    shortenForDisplay(titleText, shown, sizeof shown);
    surface.drawString(shown, textRect, int16_t(0), kLeftText);
    if (statusText[0]) {
        shortenForDisplay(statusText, shown, sizeof shown);
        CRect statusRect = textRect;
        statusRect.offset(0, 40);
        surface.drawString(shown, statusRect, int16_t(0), kLeftText);
    }
    if (cancelFlag) {
        drawBevelBox(&surface, cancelArea, *cancelFlag);
        surface.drawString("Cancel", cancelArea, int16_t(0), kCenterText);
    }
    CRect bar = textRect;
    bar.offset(0, 20);
    drawBevelBox(&surface, bar, true);
    const float f = fraction();
    CRect fill = bar;
    // The fill is truncated to whole pixels: a bar 260 wide at 0.5 fills 130.
    fill.right = bar.left + truncateToInteger(double(bar.right - bar.left) * f);
    surface.setFillColor(CColor(0, 0, 255, 255));
    if (fill.right > fill.left)
        surface.drawRect(fill, kDrawFilled);
    char percent[kPercentageCapacity];
    percentageText(percent, sizeof percent);
    surface.setFontColor(CColor(255, 255, 255, 255));
    surface.drawString(percent, bar, int16_t(0), kCenterText);

    surface.copyTo(context, size);
    setDirty(false);
}

CMouseEventResult CProgressView::onMouseDown(CPoint&, const CButtonState&) { return 0; }

void CProgressView::trackMouse(CDrawContext*, CPoint& where, CButtonState)
{
    where.offset(-size.left, -size.top);
    if (cancelFlag && cancelArea.pointInsideClosed(where))
        *cancelFlag = true;
}

} // namespace Lattice
