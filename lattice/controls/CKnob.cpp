// CKnob
//   construction and settings ... constructors, setters, setMin/setMax, sizing
//   geometry .................... pointForValue, valueForPoint
//   drawing ..................... draw, drawHandleAndCorona
//   input ....................... mouse (circular and linear), wheel, keys
// CAnimKnob ..................... sub-image choice, sub-image counting
#include "lattice/controls/CKnob.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/CGraphicsPath.h"
#include "lattice/core/LatticeGlobals.h"

#include <cmath>

namespace Lattice {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
// In radians with y growing downward: the arc starts at lower left (135°) and sweeps 270° over the
// top to lower right.
constexpr float kDefaultStartAngle = float(3 * kPi / 4);
constexpr float kDefaultRangeAngle = float(3 * kPi / 2);
constexpr CCoord kInsetWithoutHandle = 3;
constexpr float kHandleInsetMargin = 2.5f;
// Pixels of linear drag that cover the whole range.
constexpr float kDragRangePixels = 200.f;
// Straight up in these y-down coordinates; it is the centre of a from-centre corona.
constexpr double kTopAngleDegrees = 270;

double degrees(double radians)
{
    return radians / kPi * 180;
}

// Left alone among the five mouse buttons; modifiers do not matter.
bool isLeftAlone(const CButtonState& buttons)
{
    return (buttons & kMouseButtonMask) == kLButton;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and settings
// ---------------------------------------------------------------------------
CKnob::CKnob(const CRect& rect, CControlListener* controlListener, int32 controlTag, CBitmap* backgroundBitmap,
             CBitmap* handle, const CPoint& sourceOffset, int32 style)
: CControl(rect, controlListener, controlTag, backgroundBitmap),
  offset(sourceOffset),
  drawStyle(style),
  handleColor(kWhiteCColor),
  handleShadowColor(kGreyCColor),
  coronaColor(255, 255, 255, 255),
  handleBitmap(handle)
{
    if (handleBitmap)
        handleBitmap->retain();
    setInsetFromHandle();
    setStartAngle(kDefaultStartAngle);
    setRangeAngle(kDefaultRangeAngle);
    setWantsFocus(true);
}

CKnob::CKnob(const CKnob& other)
: CControl(other),
  offset(other.offset),
  drawStyle(other.drawStyle),
  handleColor(other.handleColor),
  handleShadowColor(other.handleShadowColor),
  coronaColor(other.coronaColor),
  handleLineWidth(other.handleLineWidth),
  inset(other.inset),
  coronaInset(other.coronaInset),
  handleBitmap(other.handleBitmap),
  startAngle(other.startAngle),
  rangeAngle(other.rangeAngle),
  zoomFactor(other.zoomFactor)
{
    // The copy shares the handle bitmap but holds its own reference, which its own destructor
    // releases.
    if (handleBitmap)
        handleBitmap->retain();
}

CKnob::~CKnob()
{
    if (handleBitmap)
        handleBitmap->release();
}

void CKnob::setInsetFromHandle()
{
    if (!handleBitmap) {
        inset = kInsetWithoutHandle;
        return;
    }
    // Keeps the handle inside the view: a handle 20 pixels wide gives an inset of 10 + 2.5 = 12.5.
    inset = float(handleBitmap->getWidth()) * 0.5f + kHandleInsetMargin;
}

void CKnob::setStartAngle(float radians)
{
    startAngle = radians;
    setDirty(true);
}

void CKnob::setRangeAngle(float radians)
{
    rangeAngle = radians;
    setDirty(true);
}

void CKnob::setDrawStyle(int32 style)
{
    if (style == drawStyle)
        return;
    drawStyle = style;
    setDirty(true);
}

void CKnob::setCoronaColor(const CColor& color)
{
    if (color == coronaColor)
        return;
    coronaColor = color;
    setDirty(true);
}

void CKnob::setHandleShadowColor(const CColor& color)
{
    if (color == handleShadowColor)
        return;
    handleShadowColor = color;
    setDirty(true);
}

void CKnob::setHandleColor(const CColor& color)
{
    if (color == handleColor)
        return;
    handleColor = color;
    setDirty(true);
}

void CKnob::setCoronaInset(CCoord value)
{
    if (value == coronaInset)
        return;
    coronaInset = value;
    setDirty(true);
}

void CKnob::setHandleLineWidth(CCoord width)
{
    if (width == handleLineWidth)
        return;
    handleLineWidth = width;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    // The new bitmap is retained before the old one is released, so setting the same bitmap again
    // never drops its count to zero in between. Clearing the handle keeps the previous inset.
    if (bitmap)
        bitmap->retain();
    if (handleBitmap)
        handleBitmap->release();
    handleBitmap = bitmap;
    if (handleBitmap)
        setInsetFromHandle();
    setDirty(true);
}

void CKnob::setMin(float minimum)
{
    vmin = minimum;
    // setValue clamps against the new minimum and notifies the dependents.
    if (vmin > value)
        setValue(vmin);
    setDirty(true);
}

void CKnob::setMax(float maximum)
{
    vmax = maximum;
    if (value > vmax)
        setValue(vmax);
    setDirty(true);
}

void CKnob::setViewSize(const CRect& rect, bool invalidateView)
{
    CControl::setViewSize(rect, invalidateView);
    // Drawing depends on the size, so a resize forces a redraw.
    setDirty(true);
}

bool CKnob::sizeToFit()
{
    return fitToBackground();
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------
void CKnob::pointForValue(CPoint& point) const
{
    // The angle runs from startAngle by the normalised share of the range. The point lies on an
    // ellipse inset from the edges and is relative to the top-left corner. In a 100×100 view with
    // inset 3 and the default angles, 0.5 gives 3π/2 and the point (50.5, 3.5), which is top
    // centre.
    const float normalized = getValueNormalized();
    const float alpha = normalized * rangeAngle + startAngle;
    const CCoord halfWidth = size.getWidth() * 0.5;
    const CCoord halfHeight = size.getHeight() * 0.5;
    point.x = (halfWidth - inset) * double(std::cos(alpha)) + halfWidth + 0.5;
    point.y = (halfHeight - inset) * double(std::sin(alpha)) + halfHeight + 0.5;
}

float CKnob::valueForPoint(const CPoint& point) const
{
    // Dividing by the semi-axes turns the ellipse into a unit circle, and the angle is then
    // measured from the middle of the range. Tracing (50.5, 3.5) back gives dx 0, dy -1 and theta
    // -π/2; subtracting 3π/2 gives -2π, which wraps to 0, so t = 0.5.
    const CCoord halfWidth = size.getWidth() * 0.5;
    const CCoord halfHeight = size.getHeight() * 0.5;
    // The half unit that pointForValue adds is taken off again, so the two are exact inverses.
    const double dx = (point.x - 0.5 - halfWidth) / (halfWidth - inset);
    const double dy = (point.y - 0.5 - halfHeight) / (halfHeight - inset);
    const double theta = std::atan2(dy, dx);
    const double halfRange = double(rangeAngle) * 0.5;
    double angle = theta - (double(startAngle) + halfRange);
    // A non-finite angle, such as one from NaN coordinates, leaves the value unchanged.
    if (!std::isfinite(angle))
        return value;
    // Into [-pi, pi) without looping (an absurd start angle would loop for ever).
    angle -= kTwoPi * std::floor((angle + kPi) / kTwoPi);
    // A negative range runs the other way, so the angle is mirrored.
    if (rangeAngle < 0)
        angle = -angle;
    const double absRange = std::fabs(double(rangeAngle));
    const double absHalf = absRange * 0.5;
    // The gap outside the range is split at its middle: the half past the far end gives the
    // maximum, and the half before the start gives the minimum.
    if (angle > absHalf)
        return getMax();
    if (angle < -absHalf || absRange == 0)
        return getMin();
    // Linear inside the range: an angle of a quarter of the range past the middle gives t = 0.75.
    const double t = 0.5 + angle / absRange;
    return float(getMin() + t * (getMax() - getMin()));
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void CKnob::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, offset, 1.f);
    drawHandleAndCorona(context);
    // Records the value as drawn, so isDirty turns false until the value changes.
    setDirty(false);
}

void CKnob::drawHandleAndCorona(CDrawContext* context)
{
    CPoint handlePoint;
    pointForValue(handlePoint);

    // A handle bitmap replaces all vector drawing, so no corona, outline or line is drawn.
    if (handleBitmap) {
        const CCoord width = handleBitmap->getWidth();
        const CCoord height = handleBitmap->getHeight();
        // Centred on the handle point and floored to whole pixels: a point x of 50.5 with left 10
        // and width 20 gives 50.
        const CCoord x = std::floor(handlePoint.x + size.left - width * 0.5);
        const CCoord y = std::floor(handlePoint.y + size.top - height * 0.5);
        handleBitmap->draw(context, CRect(x, y, x + width, y + height), CPoint(0, 0), 1.f);
        return;
    }

    context->setDrawMode(kAntiAliasing);
    const CRect coronaRect(size.left + coronaInset, size.top + coronaInset, size.right - coronaInset,
                           size.bottom - coronaInset);
    const double start = degrees(startAngle);
    const double range = degrees(rangeAngle);

    // Draws the whole range in the shadow colour, 2 wider than the corona line, so the corona
    // drawn over it keeps a 1-pixel border on each side.
    if (drawStyle & kCoronaOutline) {
        if (CGraphicsPath* const path = context->createGraphicsPath()) {
            path->addArc(coronaRect, start, start + range, range > 0);
            context->setFrameColor(handleShadowColor);
            context->setLineStyle(kLineSolid);
            context->setLineWidth(handleLineWidth + 2);
            context->drawGraphicsPath(path, kPathStroked);
            path->release();
        }
    }
    if (drawStyle & kCoronaDrawing) {
        if (CGraphicsPath* const path = context->createGraphicsPath()) {
            double normalized = getValueNormalized();
            // Inverted flips the share shown, so 0.25 is drawn as 0.75.
            if (drawStyle & kCoronaInverted)
                normalized = 1 - normalized;
            if (drawStyle & kCoronaFromCenter) {
                // Sweeps from the top by (n - 0.5) × range: n 0.75 with a 270° range sweeps
                // +67.5°, and n 0.25 sweeps -67.5°.
                const double sweep = (normalized - 0.5) * range;
                path->addArc(coronaRect, kTopAngleDegrees, kTopAngleDegrees + sweep, sweep > 0);
            } else if (drawStyle & kCoronaInverted) {
                // Draws back from the end of the range by n × range, so the filled part grows from
                // the far end.
                const double sweep = normalized * range;
                path->addArc(coronaRect, start + range, start + range - sweep, sweep <= 0);
            } else {
                const double sweep = normalized * range;
                path->addArc(coronaRect, start, start + sweep, sweep >= 0);
            }
            context->setFrameColor(coronaColor);
            context->setLineStyle((drawStyle & kCoronaLineDashDot) ? kLineOnOffDash : kLineSolid);
            context->setLineWidth(handleLineWidth);
            context->drawGraphicsPath(path, kPathStroked);
            path->release();
        }
    }

    if (drawStyle & kHandleCircleDrawing) {
        const CPoint centre(handlePoint.x + size.left, handlePoint.y + size.top);
        // Draws a dot with radius 0.5 plus the line width, filled in the handle colour and
        // outlined in the shadow colour. The return skips the line handle.
        const CCoord radius = 0.5 + handleLineWidth;
        context->setDrawMode(kAntiAliasing);
        context->setFrameColor(handleShadowColor);
        context->setFillColor(handleColor);
        context->setLineWidth(0.5);
        context->setLineStyle(kLineSolid);
        context->drawEllipse(CRect(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius),
                             kDrawFilledAndStroked);
        return;
    }

    // The shadow line runs from one pixel left of the handle point to the centre. The
    // handle-coloured line is the same line shifted right 1 and up 1, drawn over it.
    CPoint tip(handlePoint.x + size.left - 1, handlePoint.y + size.top);
    CPoint middle(size.left - 1 + size.getWidth() * 0.5, size.top + size.getHeight() * 0.5);
    context->setFrameColor(handleShadowColor);
    context->setLineWidth(handleLineWidth);
    context->setLineStyle(CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinMiter));
    context->moveTo(tip);
    context->lineTo(middle);
    tip.offset(1, -1);
    middle.offset(1, -1);
    context->setFrameColor(handleColor);
    context->moveTo(tip);
    context->lineTo(middle);
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------
CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isLeftAlone(buttons))
        return kMouseEventNotHandled;
    // A default-value click nests applyDefaultOnClick's own beginEdit/endEdit inside this gesture,
    // then closes it at once; no move or up events follow.
    beginEdit();
    if (applyDefaultOnClick(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    firstPoint = where;
    lastPoint = CPoint(-1, -1);
    startValue = getOldValue();
    linearMode = false;
    entryState = value;
    dragRange = kDragRangePixels;
    // The value change per pixel: a range of 0..1 over 200 pixels gives 0.005.
    coefficient = (getMax() - getMin()) / dragRange;
    oldButtons = buttons;

    const CFrame* const myFrame = frame();
    const int32 mode = myFrame ? myFrame->knobDragStyle() : 0;
    const bool optionHeld = (buttons & kOption) != 0;
    // Option inverts the frame's style. The knob drags linearly when the frame is linear and
    // option is not held, or when the frame is circular and option is held. Without a frame the
    // mode is 0.
    const bool linear = (mode == kLinearMode) != optionHeld;
    if (linear) {
        if (buttons & kFineAdjustModifier)
            dragRange *= fineAdjustZoom(zoomFactor);
        lastPoint = where;
        linearMode = true;
        coefficient = (getMax() - getMin()) / dragRange;
    } else {
        // startValue is the value under the pointer and is the base of the first move's jump
        // check.
        startValue = valueForPoint(where - size.topLeft());
        lastPoint = where;
    }
    // lastPoint already equals where, so this returns kMouseEventHandled at once; the value first
    // changes on a real move.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isLeftAlone(buttons))
        return kMouseEventNotHandled;
    if (where == lastPoint)
        return kMouseEventHandled;
    lastPoint = where;

    const float range = getMax() - getMin();
    if (linearMode) {
        // Right and up count as positive: 30 right and 10 down give 20.
        const float diff = float((where.x - firstPoint.x) + (firstPoint.y - where.y));
        if (buttons != oldButtons) {
            // A change of modifier keeps the value and changes only the rate.
            dragRange = kDragRangePixels;
            if (buttons & kFineAdjustModifier)
                dragRange *= fineAdjustZoom(zoomFactor);
            const float newCoefficient = range / dragRange;
            // Keeps the value continuous: entry + c × diff = entry' + c' × diff. With c 0.005, c'
            // 0.0005 and diff 100, entryState grows by 0.45 and the value stays put.
            entryState += (coefficient - newCoefficient) * diff;
            coefficient = newCoefficient;
            oldButtons = buttons;
        }
        // Written directly rather than through setValue, so clampValue keeps the range and
        // valueChanged below does the reporting.
        value = entryState + coefficient * diff;
        clampValue();
    } else {
        // startValue holds the last accepted value. In a range of 0..1, a move from 0.95 to 0.02
        // jumps 0.93, more than half the range, so the knob stays at the maximum until the pointer
        // comes back near.
        value = valueForPoint(where - size.topLeft());
        // Crossing the gap outside the range pins the knob at the end it came from.
        if (startValue - value > range * 0.5f)
            value = getMax();
        else if (value - startValue > range * 0.5f)
            value = getMin();
        else
            startValue = value;
    }
    // Compared with the value last drawn, so a move that returns to that value reports nothing.
    if (value != getOldValue())
        valueChanged();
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
    // false when the mouse is disabled; otherwise one wheel unit is one stepNormalized unit.
    if (!isMouseEnabled())
        return false;
    stepNormalized(distance, buttons);
    return true;
}

int32 CKnob::onKeyDown(AxoKeyCode& keyCode)
{
    const float direction = arrowKeyDirection(keyCode);
    // -1 leaves other keys unhandled. Modifiers are translated so that shift gives the fine step.
    if (direction == 0)
        return -1;
    stepNormalized(direction, buttonStateFromKeyModifiers(keyCode.modifiers));
    return 1;
}

// ---------------------------------------------------------------------------
// CAnimKnob
// ---------------------------------------------------------------------------
CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                     CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CKnob(rect, controlListener, controlTag, backgroundBitmap, nullptr, sourceOffset, 0)
{
    // One image is as tall as the view. A 1600-pixel strip of 40-pixel images gives 40, with the
    // division truncating.
    heightOfOneImage = rect.getHeight();
    subPixmaps = 0;
    if (background && heightOfOneImage > 0)
        subPixmaps = int32(background->getHeight() / heightOfOneImage);
    invalidate();
    inset = 0;
}

CAnimKnob::CAnimKnob(const CAnimKnob& other) : CKnob(other), inverse(other.inverse)
{
    subPixmaps = other.subPixmaps;
    heightOfOneImage = other.heightOfOneImage;
    recountSubPixmaps();
}

void CAnimKnob::recountSubPixmaps()
{
    // Skipped at height 0, which would divide by zero.
    if (background && heightOfOneImage != 0)
        setNumSubPixmaps(int32(background->getHeight() / heightOfOneImage));
}

void CAnimKnob::setHeightOfOneImage(const CCoord& height)
{
    IMultiBitmapControl::setHeightOfOneImage(height);
    recountSubPixmaps();
}

void CAnimKnob::setNumSubPixmaps(const int32& count)
{
    IMultiBitmapControl::setNumSubPixmaps(count);
    invalidate();
}

void CAnimKnob::setBackgroundBitmap(CBitmap* bitmap)
{
    CKnob::setBackgroundBitmap(bitmap);
    setDirty(true);
    // The height defaults to the view's height when unset, before recounting.
    if (heightOfOneImage == 0)
        heightOfOneImage = size.getHeight();
    recountSubPixmaps();
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (background) {
        CPoint source(0, 0);
        const int32 imageStep = int32(heightOfOneImage);
        // Otherwise (a negative value, a height below one pixel, or fewer than two images) the top
        // image is drawn.
        if (value >= 0 && heightOfOneImage > 0 && imageStep > 0 && subPixmaps > 1) {
            const CCoord fullHeight = heightOfOneImage * (subPixmaps - 1);
            float shown = inverse ? 1.f - value : value;
            // The value is taken to lie in 0..1; beyond it the strip would be overrun.
            shown = shown < 0.f ? 0.f : shown > 1.f ? 1.f : shown;
            const CCoord y = std::floor(shown * fullHeight);
            // Snapped down to an image boundary. With 40 images of 40 pixels, fullHeight is 1560:
            // value 0.5 gives y 780, snapped to 760 (image 19), and value 1 gives 1560 (image 39).
            source.y = y - (int32(y) % imageStep);
        }
        background->draw(context, size, source, 1.f);
    }
    setDirty(false);
}

bool CAnimKnob::sizeToFit()
{
    return fitToBackground(heightOfOneImage);
}

} // namespace Lattice
