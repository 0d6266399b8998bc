// CSlider
//   construction and settings ... travel from positions or from the size
//   drawing ..................... background, frame, value bar, handle
//   input ....................... drag with free click and fine adjust, wheel, keys
#include "lattice/controls/CSlider.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"

#include <cmath>

namespace Lattice {

namespace {
constexpr CColor kDefaultSliderColor(255, 255, 255, 255);

// Used by the bar drawn from the centre: with a bar 100 wide starting at 0 and a value of 0.2,
// `from` is 50 and `to` is 20, and swapping them gives a rectangle from 20 to 50.
void orderEdges(CCoord& low, CCoord& high)
{
    if (low > high) {
        const CCoord swapped = low;
        low = high;
        high = swapped;
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Construction and settings
// ---------------------------------------------------------------------------
CSlider::CSlider(const CRect& rect, CControlListener* controlListener, int32 controlTag, int32 handleStartPosition,
                 int32 handleEndPosition, CBitmap* handle, CBitmap* backgroundBitmap, const CPoint& offset,
                 int32 sliderStyle)
: CControl(rect, controlListener, controlTag, backgroundBitmap),
  bitmapOffset(offset),
  handleBitmap(handle),
  style(sliderStyle),
  frameColor(kDefaultSliderColor),
  backColor(kDefaultSliderColor),
  valueColor(kDefaultSliderColor)
{
    // Without a bitmap, the handle keeps its 1 × 1 default size.
    if (handleBitmap) {
        handleBitmap->retain();
        handleWidth = handleBitmap->getWidth();
        handleHeight = handleBitmap->getHeight();
    }
    // The background is drawn at this size, which stays fixed until setViewSize updates it.
    controlWidth = rect.getWidth();
    controlHeight = rect.getHeight();
    // For example, a start of 30 and an end of 110 give a travel of 80 pixels for the handle's
    // leading edge.
    handleTravel = handleEndPosition - handleStartPosition;
    // Makes the start relative to the view: a start of 30 in a view whose left edge is 20 gives a
    // minPos of 10.
    minPos = handleStartPosition - (isHorizontal() ? rect.left : rect.top);
    // This must run after minPos, handleTravel and the handle size are set, because the travel
    // ends are computed from them.
    computeTravelEnds();
    setWantsFocus(true);
}

CSlider::CSlider(const CSlider& other)
: CControl(other),
  bitmapOffset(other.bitmapOffset),
  handleOffset(other.handleOffset),
  handleBitmap(other.handleBitmap),
  style(other.style),
  handleWidth(other.handleWidth),
  handleHeight(other.handleHeight),
  handleTravel(other.handleTravel),
  travelStart(other.travelStart),
  travelEnd(other.travelEnd),
  minPos(other.minPos),
  controlWidth(other.controlWidth),
  controlHeight(other.controlHeight),
  zoomFactor(other.zoomFactor),
  transparentHandle(other.transparentHandle),
  freeClick(other.freeClick),
  drawStyle(other.drawStyle),
  frameColor(other.frameColor),
  backColor(other.backColor),
  valueColor(other.valueColor)
{
    // The copy takes its own reference to the shared handle bitmap, matching the release in the
    // destructor.
    if (handleBitmap)
        handleBitmap->retain();
}

CSlider::~CSlider()
{
    if (handleBitmap)
        handleBitmap->release();
}

void CSlider::computeTravelEnds()
{
    if (isHorizontal()) {
        // With an x offset of 0, a minPos of 10, a travel of 80 and a handle 20 wide, the handle
        // is kept between 10 and 110.
        travelStart = handleOffset.x + minPos;
        travelEnd = travelStart + handleTravel + handleWidth;
    } else {
        travelStart = handleOffset.y + minPos;
        travelEnd = travelStart + handleTravel + handleHeight;
    }
}

void CSlider::setHandleOffset(const CPoint& offset)
{
    handleOffset = offset;
    computeTravelEnds();
}

void CSlider::setViewSize(const CRect& rect, bool invalidateView)
{
    CControl::setViewSize(rect, invalidateView);
    // From here on the travel comes from the view size, with handleOffset as the margin at both
    // ends. For example, a view 200 wide with an x offset of 5 and a handle 20 wide gives a travel
    // of 200 − (10 + 20) = 170.
    minPos = 0;
    if (isHorizontal())
        handleTravel = size.getWidth() - (2 * handleOffset.x + handleWidth);
    else
        handleTravel = size.getHeight() - (2 * handleOffset.y + handleHeight);
    controlWidth = size.getWidth();
    controlHeight = size.getHeight();
    // Called to recompute travelStart and travelEnd from the new travel.
    setHandleOffset(handleOffset);
}

void CSlider::setHandleBitmap(CBitmap* bitmap)
{
    // The new bitmap is retained before the old one is released, so passing the current bitmap
    // again does not free it.
    if (bitmap)
        bitmap->retain();
    if (handleBitmap)
        handleBitmap->release();
    handleBitmap = bitmap;
    // Null releases the old bitmap but keeps the handle size and travel it set.
    if (!handleBitmap)
        return;
    handleWidth = handleBitmap->getWidth();
    handleHeight = handleBitmap->getHeight();
    // Recomputes the travel for the new handle size from the current size, and redraws the view.
    setViewSize(size, true);
}

void CSlider::setDrawStyle(int32 newDrawStyle)
{
    // These setters skip unchanged values and otherwise invalidate the view, so the change shows
    // at the next redraw.
    if (newDrawStyle == drawStyle)
        return;
    drawStyle = newDrawStyle;
    invalidate();
}

void CSlider::setFrameColor(const CColor& color)
{
    if (color == frameColor)
        return;
    frameColor = color;
    invalidate();
}

void CSlider::setBackColor(const CColor& color)
{
    if (color == backColor)
        return;
    backColor = color;
    invalidate();
}

void CSlider::setValueColor(const CColor& color)
{
    if (color == valueColor)
        return;
    valueColor = color;
    invalidate();
}

bool CSlider::sizeToFit()
{
    return fitToBackground();
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
float CSlider::handlePosition() const
{
    const float normalized = getValueNormalized();
    // With kRight or kBottom the position is mirrored, so value 1 puts the handle at the left or
    // top end.
    return runsBackwards() ? 1.f - normalized : normalized;
}

CRect CSlider::handleRect() const
{
    // The offset is rounded down to whole pixels: a value of 0.5 on a travel of 170 gives 85.
    const CCoord along = std::floor(handlePosition() * handleTravel);
    CRect handle;
    if (isHorizontal()) {
        handle.left = along + handleOffset.x;
        // The handle is clamped to travelStart and travelEnd; the far edge is clipped, not moved,
        // so it can shorten the handle.
        if (handle.left < travelStart)
            handle.left = travelStart;
        handle.right = handle.left + handleWidth;
        if (handle.right > travelEnd)
            handle.right = travelEnd;
        handle.top = handleOffset.y;
        handle.bottom = handle.top + handleHeight;
    } else {
        handle.top = along + handleOffset.y;
        if (handle.top < travelStart)
            handle.top = travelStart;
        handle.bottom = handle.top + handleHeight;
        if (handle.bottom > travelEnd)
            handle.bottom = travelEnd;
        handle.left = handleOffset.x;
        handle.right = handle.left + handleWidth;
    }
    // The rectangle is built relative to the view, then moved by the view's origin into parent
    // coordinates.
    handle.offset(size.left, size.top);
    return handle;
}

void CSlider::draw(CDrawContext* context)
{
    if (background) {
        // The background is drawn at the stored control size, not at the current `size`.
        background->draw(context, CRect(size.left, size.top, size.left + controlWidth, size.top + controlHeight),
                         bitmapOffset, 1.f);
    }
    if (drawStyle != 0) {
        context->setDrawMode(kAliasing);
        const bool drawFrame = (drawStyle & kDrawFrame) != 0;
        const bool drawBack = (drawStyle & kDrawBack) != 0;
        if (drawFrame || drawBack) {
            context->setFrameColor(frameColor);
            context->setFillColor(backColor);
            // Picks the shape from the bits: both bits give a filled and stroked rectangle, and
            // kDrawBack alone gives a filled one.
            const CDrawStyle shape = drawFrame && drawBack ? kDrawFilledAndStroked : drawBack ? kDrawFilled : kDrawStroked;
            context->drawRect(size, shape);
        }
        context->setDrawMode(kAntiAliasing);
        if (drawStyle & kDrawValue) {
            CRect bar = size;
            // Inside a frame, the value bar is inset by a pixel so it does not paint over the
            // frame.
            if (drawFrame)
                bar = CRect(bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1);
            float normalized = getValueNormalized();
            // The bar runs from the midpoint to the value; kDrawInverted mirrors the value first,
            // so 0.8 is drawn as 0.2.
            if (drawStyle & kDrawValueFromCenter) {
                if (drawStyle & kDrawInverted)
                    normalized = 1.f - normalized;
                if (isHorizontal()) {
                    CCoord from = bar.left + bar.getWidth() * 0.5;
                    CCoord to = bar.left + normalized * bar.getWidth();
                    orderEdges(from, to);
                    bar.left = from;
                    bar.right = to;
                } else {
                    CCoord from = bar.top + bar.getHeight() * 0.5;
                    CCoord to = bar.top + normalized * bar.getHeight();
                    orderEdges(from, to);
                    bar.top = from;
                    bar.bottom = to;
                }
            } else if (isHorizontal()) {
                if (drawStyle & kDrawInverted)
                    bar.left = bar.right - bar.getWidth() * normalized;
                else
                    bar.right = bar.left + bar.getWidth() * normalized;
            } else {
                // By default a vertical bar grows up from the bottom, so with a height of 100 and
                // a value of 0.3 the top is 30 above the bottom. Inverted, it grows down from the
                // top.
                if (drawStyle & kDrawInverted)
                    bar.bottom = bar.top + bar.getHeight() * normalized;
                else
                    bar.top = bar.bottom - bar.getHeight() * normalized;
            }
            context->setFillColor(valueColor);
            context->drawRect(bar, kDrawFilled);
        }
    }
    // The handle is drawn last, over the background and the bar.
    if (handleBitmap)
        handleBitmap->draw(context, handleRect(), CPoint(0, 0), 1.f);
    setDirty(false);
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------
CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    const bool horizontal = isHorizontal();
    // dragDelta starts at the beginning of the travel in parent coordinates; the branches below
    // add the grab point.
    dragDelta = horizontal ? size.left + handleOffset.x : size.top + handleOffset.y;
    // Without free click, only a press on the handle at its current position starts a drag; any
    // other press is left to other views.
    if (!freeClick) {
        const CCoord leadingEdge = dragDelta + CCoord(int32(handlePosition() * handleTravel));
        const CCoord along = horizontal ? where.x : where.y;
        const CCoord across = horizontal ? where.y - size.top : where.x - size.left;
        const CCoord acrossStart = horizontal ? handleOffset.y : handleOffset.x;
        const CCoord alongLength = horizontal ? handleWidth : handleHeight;
        const CCoord acrossLength = horizontal ? handleHeight : handleWidth;
        const bool hit = along >= leadingEdge && along <= leadingEdge + alongLength && across >= acrossStart &&
                         across <= acrossStart + acrossLength;
        if (!hit)
            return kMouseEventNotHandled;
        // Keeps the grab offset: a press 7 pixels into the handle keeps the handle 7 pixels behind
        // the mouse instead of jumping.
        dragDelta += along - leadingEdge;
    } else {
        // With free click, the middle of the handle follows the mouse: a handle 20 wide adds 9.
        dragDelta += (horizontal ? handleWidth : handleHeight) * 0.5 - 1;
    }

    // Clearing the flag makes the first move read the current value as the fine-adjust anchor.
    anchorTaken = false;
    dragButtons = buttons;
    beginEdit();
    // If a click applies the default value, the edit gesture ends at once and no move or up events
    // are requested.
    if (applyDefaultOnClick(buttons)) {
        dragButtons = 0;
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // With fine adjust held, the press does not change the value; only later moves do, measured
    // from the anchor.
    if (buttons & kFineAdjustModifier)
        return kMouseEventHandled;
    // Otherwise the press is handled as a move, so the value jumps to the pressed point.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // A move counts only during a drag, with the left button down.
    if (dragButtons == 0 || !(buttons & kLButton))
        return kMouseEventNotHandled;
    // No travel, no position to follow (and no division by zero).
    if (handleTravel == 0)
        return kMouseEventHandled;
    const bool fine = (buttons & kFineAdjustModifier) != 0;
    if (!anchorTaken) {
        dragAnchor = getValueNormalized();
        anchorTaken = true;
    }
    // While fine adjust is held, changing the modifiers moves the anchor to the current value, so
    // the value carries on from where it is. Without fine adjust, the anchor simply follows the
    // value on every move.
    if (buttons != dragButtons && fine) {
        dragAnchor = getValueNormalized();
        dragButtons = buttons;
    } else if (!fine) {
        dragAnchor = getValueNormalized();
    }

    const CCoord along = isHorizontal() ? where.x : where.y;
    // For example, a dragDelta of 30, the mouse at 115 and a travel of 170 give (115 − 30) / 170 =
    // 0.5.
    float normalized = float((along - dragDelta) / handleTravel);
    if (runsBackwards())
        normalized = 1.f - normalized;
    if (fine)
        normalized = dragAnchor + (normalized - dragAnchor) / fineAdjustZoom(zoomFactor);
    setValueNormalized(normalized);
    // The listener is told and the view redrawn only if setting the value marked the control
    // dirty.
    if (isDirty()) {
        valueChanged();
        invalidate();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&)
{
    dragButtons = 0;
    // Closes the edit gesture that onMouseDown opened with beginEdit.
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    // A control with the mouse disabled reports the wheel as not handled.
    if (!isMouseEnabled())
        return false;
    // isReversed flips the wheel direction for a horizontal slider with kRight or a vertical one
    // with kTop.
    stepNormalized(isReversed() ? -distance : distance, buttons);
    return true;
}

int32 CSlider::onKeyDown(AxoKeyCode& keyCode)
{
    const float direction = arrowKeyDirection(keyCode);
    // A key with no arrow direction returns -1, reporting it as not handled; a step returns 1.
    if (direction == 0)
        return -1;
    stepNormalized(isReversed() ? -direction : direction, buttonStateFromKeyModifiers(keyCode.modifiers));
    return 1;
}

} // namespace Lattice
