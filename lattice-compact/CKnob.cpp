// Contents
//   CKnob: construction, angles and geometry, drawing, mouse and polling drag
//   CAnimKnob: sub-image count, drawing, dirty test
#include "lattice-compact/CKnob.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <cmath>
#include <cstring>

namespace Lattice {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr double kTwoPiExact = 6.283185307179586;

CCoord insetForHandle(const CBitmap* handle) { return CCoord(truncateToInteger(handle->getWidth() * 0.5 + 2.5)); }

} // namespace

// ---------------------------------------------------------------------------
// CKnob
// ---------------------------------------------------------------------------
CKnob::CKnob(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), handleBitmap(handle)
{
    if (handleBitmap) {
        handleBitmap->retain();
        inset = insetForHandle(handleBitmap);
    }
    radius = float(size.right - size.left) * 0.5f;
    // The first setter runs computeFactors while rangeAngle is still 0, so slope stays 0 until
    // setRangeAngle recomputes with both angles. Because pointForValue flips y, a negative range
    // moves the handle clockwise as the value rises.
    setStartAngle(3.9269907f);
    setRangeAngle(-4.712389f);
    setWantsFocus(true);
}

// Copies the geometry and colours; the drag-tracking fields take their in-class defaults, and the
// shared handle bitmap gets its own reference below.
CKnob::CKnob(const CKnob& other)
    : CControl(other), offset(other.offset), handleColor(other.handleColor), shadowColor(other.shadowColor),
      handleBitmap(other.handleBitmap), inset(other.inset), startAngle(other.startAngle), rangeAngle(other.rangeAngle),
      halfDeadAngle(other.halfDeadAngle), slope(other.slope), intercept(other.intercept), radius(other.radius),
      zoomFactor(other.zoomFactor)
{
    if (handleBitmap)
        handleBitmap->retain();
}

CKnob::~CKnob()
{
    if (handleBitmap)
        handleBitmap->release();
}

bool CKnob::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CKnob") == 0 || CControl::matchesClassName(name));
}

// Fits value = slope * angle + intercept so that startAngle gives minimum and startAngle +
// rangeAngle gives maximum. For example, minimum 0, maximum 1, start 2 and range -2 give slope
// -0.5 and intercept 1, so angle 0 yields 1. Minimum and maximum are read only here, and only the
// two angle setters call this.
void CKnob::computeFactors()
{
    // A zero sweep has no slope: every value sits at the start angle.
    slope = rangeAngle != 0 ? (maximum - minimum) / rangeAngle : 0.0f;
    intercept = minimum - slope * startAngle;
    // halfDeadAngle is half the arc outside the sweep; valueForPoint gives one half to each end.
    halfDeadAngle = (kTwoPi - std::fabs(rangeAngle)) * 0.5f;
    setDirty(true);
}

void CKnob::setStartAngle(float angle)
{
    startAngle = angle;
    computeFactors();
}

void CKnob::setRangeAngle(float angle)
{
    rangeAngle = angle;
    computeFactors();
}

void CKnob::setHandleShadowColor(const CColor& color)
{
    shadowColor = color;
    setDirty(true);
}

void CKnob::setHandleColor(const CColor& color)
{
    handleColor = color;
    setDirty(true);
}

// Passing null leaves the previous inset in place.
void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    if (handleBitmap)
        handleBitmap->release();
    handleBitmap = bitmap;
    if (handleBitmap) {
        handleBitmap->retain();
        inset = insetForHandle(handleBitmap);
    }
}

// Inverts the value line to an angle and places the point at radius - inset from the centre, with
// y flipped for screen coordinates. The added 0.5 makes truncateToInteger round: radius 20, inset
// 3 and angle 0 give x from 37.5 and y from 20.5.
void CKnob::pointForValue(CPoint& point) const
{
    const float angle = slope != 0 ? (value - intercept) / slope : startAngle;
    const float reach = radius - float(inset);
    point.x = truncateToInteger(radius + reach * std::cos(angle) + 0.5f);
    point.y = truncateToInteger(radius - reach * std::sin(angle) + 0.5f);
}

float CKnob::valueForPoint(const CPoint& point) const
{
    if (rangeAngle == 0)
        return minimum;
    // Angle of the point around the centre (radius, radius), with y flipped so angles grow
    // counterclockwise as in pointForValue, then moved into one positive turn.
    float a = std::atan2(radius - float(point.y), float(point.x) - radius);
    if (a < 0)
        a += kTwoPi;
    const float r = rangeAngle;
    // For a positive range, d is the angle counterclockwise from the minimum end; for a negative
    // one it is measured from the maximum end, startAngle + r. n is d wrapped once into a single
    // turn.
    float d = r >= 0 ? a - startAngle : a - startAngle - r;
    float n = d;
    if (d < 0)
        n += kTwoPi;
    else if (d > kTwoPiExact)
        n -= kTwoPi;
    // Points in the dead arc snap to the nearer end. For example, start 0, range π, minimum 0 and
    // maximum 1 give halfDeadAngle π/2: angle π/2 yields 0.5, angle 4 lies within π/2 past the end
    // and yields maximum, and angle 5.5 lies further and yields minimum.
    if (r >= 0) {
        if (n > r + halfDeadAngle)
            return minimum;
        if (n > r)
            return maximum;
        if (d > r + halfDeadAngle)
            d -= kTwoPi;
        else if (d < -halfDeadAngle)
            d += kTwoPi;
        return d * slope + minimum;
    }
    // Mirror case for a negative sweep: slope is negative, so the value falls from maximum as d
    // grows toward -r.
    if (n > halfDeadAngle - r)
        return maximum;
    if (n > -r)
        return minimum;
    if (d > halfDeadAngle - r)
        d -= kTwoPi;
    else if (d < -halfDeadAngle)
        d += kTwoPi;
    return d * slope + maximum;
}

void CKnob::draw(CDrawContext* context)
{
    drawBackgroundFrom(context, offset);
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint p;
    pointForValue(p);
    if (handleBitmap) {
        const CCoord w = handleBitmap->getWidth();
        const CCoord h = handleBitmap->getHeight();
        const CRect rect(size.left + p.x - w / 2, size.top + p.y - h / 2, size.left + p.x - w / 2 + w,
                         size.top + p.y - h / 2 + h);
        handleBitmap->drawTransparent(context, rect, CPoint(0, 0));
        return;
    }
    // Without a bitmap the handle is two lines to the centre: the shadow first, then the handle
    // colour one pixel right and up, so the shadow shows below and to the left.
    CPoint centre(size.left - 1 + size.width() / 2, size.top + size.height() / 2);
    CPoint start(size.left + p.x - 1, size.top + p.y);
    context->setFrameColor(shadowColor);
    context->moveTo(start);
    context->lineTo(centre);
    start.offset(1, -1);
    centre.offset(1, -1);
    context->setFrameColor(handleColor);
    context->moveTo(start);
    context->lineTo(centre);
}

// The drag is linear when exactly one of these holds: the frame's drag style is 2, or Alt is down.
// Alt therefore inverts the frame's choice.
bool CKnob::linearApplies(const CButtonState& buttons) const
{
    const bool linearMode = frame && frame->knobDragStyle() == 2;
    const bool option = (buttons & kAlt) != 0;
    return linearMode != option;
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    beginEdit();
    // A reset-to-default click ends the edit at once and asks for no further events, so onMouseUp
    // never runs for it.
    if (resetToDefaultOnClick(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint = where;
    // (-1, -1) lets the forced onMouseMoved below act in circular mode; linear mode sets lastPoint
    // to where, so that first call does nothing.
    lastPoint = CPoint(-1, -1);
    startValue = oldValue;
    linear = false;
    entryValue = value;
    linearRange = 200;
    // The coefficient is value per pixel over 200 pixels; Shift multiplies the pixels by
    // zoomFactor, so with the default 1.5 the full range needs 300 pixels.
    coefficient = (maximum - minimum) / linearRange;
    rangeButtons = buttons;
    if (linearApplies(buttons) && (buttons & kLButton)) {
        if (buttons & kShift)
            linearRange *= zoomFactor;
        lastPoint = where;
        linear = true;
        coefficient = (maximum - minimum) / linearRange;
    } else {
        // Circular mode starts from the value under the click, so the knob jumps there on the
        // immediate onMouseMoved call.
        startValue = valueForPoint(CPoint(where.x - size.left, where.y - size.top));
    }
    return onMouseMoved(where, buttons);
}

void CKnob::dragTo(CPoint point, const CButtonState& buttons)
{
    lastPoint = point;
    if (linear) {
        // The linear distance is the rightward plus upward pixels since the press.
        const float delta = float((point.x - firstPoint.x) + (firstPoint.y - point.y));
        // When the modifiers change mid-drag, entryValue is rebased so the value does not jump.
        // With range 0..1, delta 100 and coefficient 1/200, the value is 0.5 above entryValue;
        // pressing Shift makes the coefficient 1/300 and adds 100/600 to entryValue, which keeps
        // the sum.
        if (buttons != rangeButtons) {
            float range = 200;
            if (buttons & kShift)
                range *= zoomFactor;
            const float newCoefficient = (maximum - minimum) / range;
            entryValue += (coefficient - newCoefficient) * delta;
            coefficient = newCoefficient;
            rangeButtons = buttons;
        }
        value = entryValue + delta * coefficient;
        clampValue();
        return;
    }
    point.offset(-size.left, -size.top);
    const float v = valueForPoint(point);
    value = v;
    // A step of more than half the range means the pointer crossed the dead arc, so the value pins
    // to the end it came from and startValue is kept. For example, with range 0..1, last 0.9 and a
    // new reading of 0.05, the value stays at maximum until the pointer comes back near 0.9.
    const float half = (maximum - minimum) * 0.5f;
    if (startValue - v > half)
        value = maximum;
    else if (v - startValue > half)
        value = minimum;
    else
        startValue = v;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || where == lastPoint)
        return kMouseEventHandled;
    dragTo(where, buttons);
    // The listener hears only of a value that differs from oldValue, which is set outside this
    // file.
    if (value != oldValue && listener)
        listener->valueChanged(this);
    if (isDirty())
        invalidate();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    return stepValueByWheel(distance, buttons);
}

int64_t CKnob::onKeyDown(KeyCodeRecord& key) { return stepValueByKey(key); }

void CKnob::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    // beginEdit runs only after these early returns, so a rejected or reset click leaves no open
    // edit.
    if (!openTracking(context, buttons) || !(buttons & kLButton) || modifierClickTaken(buttons) ||
        resetToDefaultOnClick(buttons))
        return;
    firstPoint = where;
    startValue = oldValue;
    entryValue = value;
    rangeButtons = buttons;
    linear = linearApplies(buttons);
    linearRange = 200;
    if (linear && (buttons & kShift))
        linearRange *= zoomFactor;
    coefficient = (maximum - minimum) / linearRange;
    if (!linear)
        startValue = valueForPoint(CPoint(where.x - size.left, where.y - size.top));
    lastPoint = CPoint(-1, -1);
    beginEdit();
    // Polls until the left button is released. Each pass skips an unchanged point, because dragTo
    // stores the last one, and notifies the listener whenever the control reads dirty.
    runTrackingPasses(
        context, where, false, [](CButtonState polled) { return (polled & kLButton) != 0; },
        [this](const CPoint& point, CButtonState polled) {
            if (point == lastPoint)
                return;
            dragTo(point, polled);
            if (isDirty() && listener)
                listener->valueChanged(this);
        });
    endEdit();
}

// ---------------------------------------------------------------------------
// CAnimKnob
// ---------------------------------------------------------------------------
CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(subPixmaps)
{
    // countSubImages replaces the given count whenever a background and a positive image height
    // exist.
    this->heightOfOneImage = heightOfOneImage;
    countSubImages();
    // No handle is drawn, so the inset is 0; pointForValue still runs for the dirty test.
    inset = 0;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset)
{
    // Without a given height, each sub-image is as tall as the view.
    heightOfOneImage = size.height();
    countSubImages();
    inset = 0;
}

CAnimKnob::CAnimKnob(const CAnimKnob& other)
    : CKnob(other), IMultiBitmapControl(other), inverseBitmap(other.inverseBitmap), subPixmaps(other.subPixmaps)
{
    countSubImages();
}

void CAnimKnob::countSubImages()
{
    // The image count is the strip height over the image height, stored as int16_t: 600 over 30
    // gives 20.
    if (background && heightOfOneImage > 0)
        subPixmaps = int16_t(background->getHeight() / heightOfOneImage);
    // Without a strip or with a degenerate one there is still one image.
    if (subPixmaps < 1)
        subPixmaps = 1;
}

void CAnimKnob::setSubImageHeightAndCount(const CCoord& height)
{
    heightOfOneImage = height;
    countSubImages();
}

bool CAnimKnob::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CAnimKnob") == 0 || CKnob::matchesClassName(name));
}

void CAnimKnob::draw(CDrawContext* context)
{
    CPoint source(0, 0);
    // Value 0 picks the top image and 1 picks the offset span, the top of the last image: 20
    // images of height 30 give a span of 570. inverseBitmap reverses the order, and a negative
    // value keeps the top image.
    if (value >= 0 && heightOfOneImage > 0) {
        const CCoord span = (subPixmaps - 1) * heightOfOneImage;
        const float v = inverseBitmap ? 1.0f - value : value;
        CCoord y = truncateToInteger(double(v) * double(span));
        if (y < span)
            y = std::max<CCoord>(0, y / heightOfOneImage * heightOfOneImage);
        source.y = y;
    }
    drawBackgroundFrom(context, source);
    pointForValue(lastDrawnHandle);
    setDirty(false);
}

bool CAnimKnob::isDirty() const
{
    // With the dirty flag clear, an unchanged handle point reports clean even if the value moved
    // by less than a pixel of handle travel; otherwise the base class decides.
    if (!dirty) {
        CPoint handle;
        pointForValue(handle);
        if (handle == lastDrawnHandle)
            return false;
    }
    return CKnob::isDirty();
}

} // namespace Lattice
