// Contents
//   CAutoAnimation: stepping, drawing, opening and closing by click
//   CSpecialDigit: positions, the digits of the value, drawing
//   CVuMeter: the falling level
#include "lattice-compact/CIndicators.h"

#include "lattice-compact/CBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lattice {

namespace {

// An exact, case-sensitive match. A null name matches nothing.
bool named(const char* name, const char* own) { return name && std::strcmp(name, own) == 0; }

// Swaps inverted edges: for example, (10,50,0,20) becomes (0,20,10,50).
CRect normalized(const CRect& rect)
{
    return CRect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                 std::max(rect.top, rect.bottom));
}

} // namespace

// ---------------------------------------------------------------------------
// CAutoAnimation
// ---------------------------------------------------------------------------
CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                               CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), subPixmaps(std::max<int64_t>(1, subPixmaps))
{
    // The strip is one image high per frame. For example, four 30-pixel frames give 120.
    this->heightOfOneImage = heightOfOneImage;
    totalHeight = this->subPixmaps * heightOfOneImage;
}

// The frame count comes from the bitmap's height against the control's height. With no bitmap,
// that height is zero.
CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                               const CPoint& offset)
    : CAutoAnimation(size, listener, tag, subImageCount(background ? background->getHeight() : 0, size.height()),
                     size.height(), background, offset)
{
}

CAutoAnimation::CAutoAnimation(const CAutoAnimation& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset), subPixmaps(other.subPixmaps),
      totalHeight(other.totalHeight), windowOpened(other.windowOpened)
{
}

bool CAutoAnimation::matchesClassName(const char* name) const
{
    return named(name, "CAutoAnimation") || CControl::matchesClassName(name);
}

void CAutoAnimation::draw(CDrawContext* context)
{
    // A closed animation draws nothing, yet its dirty flag is still cleared.
    if (windowOpened)
        drawBackgroundFrom(context, CPoint(offset.x, offset.y + truncateTo32Bits(value)));
    setDirty(false);
}

void CAutoAnimation::nextPixmap()
{
    // With four 30-pixel frames, the value goes 0, 30, 60, and wraps to 0 on reaching 90.
    value += float(heightOfOneImage);
    if (value >= float(totalHeight - heightOfOneImage))
        value = 0;
}

void CAutoAnimation::previousPixmap()
{
    // Going below zero wraps to totalHeight - heightOfOneImage - 1. For example, four 30-pixel
    // frames give 89.
    value -= float(heightOfOneImage);
    if (value < 0)
        value = float(totalHeight - heightOfOneImage - 1);
}

// Only the left button acts. Each click returns to the first frame and toggles the window, and the
// listener hears both opening and closing. No move or release follows.
CMouseEventResult CAutoAnimation::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    value = 0;
    if (windowOpened) {
        invalidate();
        closeWindow();
    } else {
        openWindow();
        invalidate();
    }
    if (listener)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CAutoAnimation::trackMouse(CDrawContext* context, CPoint&, CButtonState buttons)
{
    // Also gives up when the tracking setup fails or a modifier click is claimed.
    if (!openTracking(context, buttons) || modifierClickTaken(buttons) || !(buttons & kLButton))
        return;
    value = 0;
    if (windowOpened) {
        setDirty(true);
        closeWindow();
        return;  // the listener hears only of the opening here
    }
    openWindow();
    setDirty(true);
    if (listener)
        listener->valueChanged(this);
}

// ---------------------------------------------------------------------------
// CSpecialDigit
// ---------------------------------------------------------------------------
CSpecialDigit::CSpecialDigit(const CRect& size, CControlListener* listener, int64_t tag, int64_t value, int64_t digits,
                             const CCoord* xPositions, const CCoord* yPositions, CCoord digitWidth,
                             CCoord digitHeight, CBitmap* background)
    : CControl(size, listener, tag, background), digits(std::clamp<int64_t>(digits, 0, kMaxDigits)),
      digitWidth(digitWidth), digitHeight(digitHeight)
{
    this->value = float(value);
    // Only the first `digits` entries are filled.
    for (int64_t k = 0; k < this->digits; ++k) {
        if (xPositions) {
            x[k] = xPositions[k];
            y[k] = yPositions ? yPositions[k] : size.top;
        } else {
            x[k] = size.left + k * (background ? background->getWidth() : 0);
            y[k] = size.top;
        }
    }
    // The range is 0 to 10^digits - 1. For example, three digits give 999, and zero digits give 0.
    maximum = std::pow(10.0f, float(this->digits)) - 1.0f;
    minimum = 0;
}

bool CSpecialDigit::matchesClassName(const char* name) const
{
    return named(name, "CSpecialDigit") || CControl::matchesClassName(name);
}

float CSpecialDigit::getNormValue() const
{
    // A zero maximum with a positive value gives infinity, which is capped to 1.
    const float normal = value / getMax();
    if (!(normal > 0))  // also a NaN
        return 0;
    return std::min(normal, 1.0f);
}

int64_t CSpecialDigit::digitsShown(int64_t out[kMaxDigits]) const
{
    // The value is clamped into the minimum–maximum range first.
    int64_t v = truncateToInteger(value);
    if (float(v) >= getMax())
        v = truncateToInteger(getMax());
    else if (getMin() > float(v))
        v = truncateToInteger(getMin());
    // (maximum + 1) / 10 without overflowing at the top of the range.
    const int64_t top = truncateToInteger(getMax());
    // For a top of 999, this gives 99 + (9 + 1) / 10 = 100. A value of 472 then yields 4, 7, 2.
    int64_t divisor = top / 10 + (top % 10 + 1) / 10;
    for (int64_t i = 0; i < digits; ++i) {
        // A range set below ten leaves no divisor: the rest shows zeros.
        const int64_t digit = divisor > 0 ? v / divisor : 0;
        v -= digit * divisor;
        divisor /= 10;
        out[i] = digit;
    }
    return digits;
}

void CSpecialDigit::draw(CDrawContext* context)
{
    int64_t shown[kMaxDigits];
    const int64_t count = digitsShown(shown);
    if (background) {
        for (int64_t i = 0; i < count; ++i) {
            const CRect rect(x[i], y[i], x[i] + digitWidth, y[i] + digitHeight);
            // The bitmap stacks the glyphs 0 to 9 vertically, one digitHeight apart. Without a
            // bitmap nothing is drawn.
            drawBitmapFrom(context, background, rect, CPoint(0, std::clamp<int64_t>(shown[i], 0, 9) * digitHeight));
        }
    }
    setDirty(false);
}

// ---------------------------------------------------------------------------
// CVuMeter
// ---------------------------------------------------------------------------
CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int64_t leds, int64_t style)
    : CControl(size, nullptr, 0, nullptr), onBitmap(onBitmap), offBitmap(offBitmap),
      leds(std::max<int64_t>(1, leds)), style(style), onRect(normalized(size)), offRect(normalized(size))
{
    // The bitmaps are retained here and released in the destructor. Each copy takes its own
    // reference.
    if (onBitmap)
        onBitmap->retain();
    if (offBitmap)
        offBitmap->retain();
}

CVuMeter::CVuMeter(const CVuMeter& other)
    : CControl(other), onBitmap(other.onBitmap), offBitmap(other.offBitmap), leds(other.leds), style(other.style),
      decreaseStep(other.decreaseStep), onRect(other.onRect), offRect(other.offRect)
{
    if (onBitmap)
        onBitmap->retain();
    if (offBitmap)
        offBitmap->retain();
}

CVuMeter::~CVuMeter()
{
    if (onBitmap)
        onBitmap->release();
    if (offBitmap)
        offBitmap->release();
}

bool CVuMeter::matchesClassName(const char* name) const
{
    return named(name, "CVuMeter") || CControl::matchesClassName(name);
}

bool CVuMeter::attached(CView* parent)
{
    // The rectangles are recomputed from the current size, which may have changed since
    // construction.
    onRect = normalized(size);
    offRect = onRect;
    return CControl::attached(parent);
}

void CVuMeter::draw(CDrawContext* context)
{
    if (!onBitmap)
        return;
    clampValue();
    // The shown level falls at most decreaseStep per redraw but rises at once. For example, an old
    // level of 0.8 and a value of 0.2 with step 0.1 show 0.7.
    const float shown = std::max(value, oldValue - decreaseStep);
    oldValue = shown;
    const float lit = float(leds);
    if (style & kHorizontal) {
        // The level is rounded to whole LEDs. For example, 10 LEDs at 0.46 light 5, and 5/10 of a
        // 200-pixel bitmap gives x = 100. The lit part is on the left and the unlit part on the
        // right.
        const CCoord x =
            truncateTo32Bits(float(truncateToInteger(shown * lit + 0.5f)) / lit * float(onBitmap->getWidth()));
        onRect.right = offRect.left = size.left + x;
        if (offBitmap)
            drawBitmapFrom(context, offBitmap, offRect, CPoint(x, 0));
        if (transparent)
            onBitmap->drawTransparentStub(context, onRect, CPoint(0, 0));
        else
            onBitmap->draw(context, onRect, CPoint(0, 0));
    } else {
        // Counts the unlit LEDs from the maximum down. For example, with a maximum of 1 and 0.46
        // shown on 10 LEDs, (0.54 × 10 + 0.5) truncates to 5, so y is half the bitmap's height.
        // The lit part lies below y.
        const CCoord y = truncateTo32Bits(float(truncateToInteger((maximum - shown) * lit + 0.5f)) / lit *
                                          float(onBitmap->getHeight()));
        offRect.bottom = onRect.top = size.top + y;
        if (offBitmap)
            drawBitmapFrom(context, offBitmap, offRect, CPoint(0, 0));
        if (transparent)
            onBitmap->drawTransparentStub(context, onRect, CPoint(0, y));
        else
            onBitmap->draw(context, onRect, CPoint(0, y));
    }
    setDirty(false);
}

} // namespace Lattice
