/*
 * Implements the value-carrying base: clamped float-to-integer conversion, sub-image counting,
 * dirty tracking against the last drawn value, and the edit gesture. A user change is wrapped as
 * beginEdit, listener->valueChanged, endEdit. beginEdit tells the listener first and then focuses
 * the view and opens the edit by tag on the frame, and endEdit closes them in the reverse order.
 * Wheel and arrow-key steps share one rule: scale, add wheelInc, clamp, then notify. Polling loops
 * open with openTracking and convert the click once with clickInContext, then back on every pass
 * with pollPoint.
 */
#include "lattice-compact/CControl.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lattice {

// Truncates toward zero, so -2.7 gives -2 and 2.9 gives 2; 1e19 gives INT64_MAX.
int64_t truncateToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double and INT64_MAX is not, so testing against it keeps the final cast
    // within range.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

int64_t truncateTo32Bits(double value)
{
    // For example, 3e9 becomes 2147483647 and -3e9 becomes INT32_MIN.
    return std::clamp<int64_t>(truncateToInteger(value), INT32_MIN, INT32_MAX);
}

int64_t subImageCount(int64_t stripExtent, CCoord heightOfOneImage)
{
    // Extent 90 with height 30 gives 3, and extent 20 gives 0, which is raised to 1; a height of 0
    // or less returns 1 without dividing.
    return heightOfOneImage > 0 ? std::max<int64_t>(1, stripExtent / heightOfOneImage) : 1;
}

void IMultiBitmapControl::setHeightFromView()
{
    // The cast succeeds only when the concrete object is also a CView; otherwise the height stays
    // unchanged.
    if (const CView* view = dynamic_cast<const CView*>(this))
        setHeightOfOneImage(view->getViewSizeRef().height());
}

CControl::CControl(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    setMouseEnabled(true);
    setTransparent(false);
    setBackgroundBitmap(background);
}

// backOffset is not copied, so the clone starts with a default one.
CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), oldValue(other.oldValue),
      defaultValue(other.defaultValue), value(other.value), minimum(other.minimum), maximum(other.maximum),
      wheelInc(other.wheelInc), lastClickTime(other.lastClickTime), doubleClickInterval(other.doubleClickInterval)
{
}

bool CControl::isDirty() const
{
    if (value != oldValue)  // also true when either is NaN
        return true;
    return dirty;
}

void CControl::setDirty(bool state)
{
    dirty = state;
    // Forces oldValue away from value, so isDirty reports true: value 0.3 gives oldValue -1, and
    // value -1 gives 0.
    if (state)
        oldValue = value == -1.0f ? 0.0f : -1.0f;
    else
        oldValue = value;
}

bool CControl::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CControl") == 0 || CView::matchesClassName(name));
}

void CControl::runEditorIdle()
{
    if (frame)
        frame->pumpEditorIdle();
}

void CControl::clampValue()
{
    // With range 0..1, 1.2 becomes 1 and -0.1 becomes 0; a NaN fails both tests and stays NaN.
    if (value > maximum)
        value = maximum;
    else if (value < minimum)
        value = minimum;
}

bool CControl::resetToDefaultOnClick(CButtonState buttons)
{
    // Only exactly the left button plus kControl qualifies; an extra bit such as shift returns
    // false.
    if (buttons != (kLButton | kControl))
        return false;
    beginEdit();
    value = getDefaultValue();
    // The edit is opened and closed even when the default equals the drawn value and the listener
    // hears nothing.
    if (isDirty() && listener)
        listener->valueChanged(this);
    endEdit();
    return true;
}

void CControl::beginEdit()
{
    if (listener)
        listener->beginEdit(this);
    if (frame) {
        frame->setFocusView(this);
        frame->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (frame)
        frame->endEdit(tag);
    if (listener)
        listener->endEdit(this);
}

CPoint CControl::clickInContext(CDrawContext* context, const CPoint& where) const
{
    CPoint point = where;
    // The parent's frame offset is added only when the parent answers 1 to
    // kMsgCheckIfViewContainer.
    if (parent && parent->notify(const_cast<CControl*>(this), kMsgCheckIfViewContainer) == 1)
        parent->accumulateFrameOffset(point);
    if (context)
        point.offset(context->screenOffset.x, context->screenOffset.y);
    return point;
}

CPoint CControl::pollPoint(CDrawContext* context, const CPoint& contextPoint)
{
    CPoint point = contextPoint;
    if (context)
        contextPointToLocal(context, point);
    return point;
}

void CControl::drawBackgroundFrom(CDrawContext* context, const CPoint& source)
{
    if (background)
        drawBitmapFrom(context, background, size, source);
}

void CControl::drawBitmapFrom(CDrawContext* context, CBitmap* bitmap, const CRect& rect, const CPoint& source)
{
    // The bitmap must not be null here; drawBackgroundFrom checks before calling.
    if (transparent)
        bitmap->drawTransparent(context, rect, source);
    else
        bitmap->draw(context, rect, source);
}

void CControl::notifyIfChanged()
{
    if (isDirty() && listener) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
}

bool CControl::openTracking(CDrawContext* context, CButtonState& buttons) const
{
    if (!isMouseEnabled())
        return false;
    if (buttons == kReadCurrentButtons)
        buttons = pollButtons(context);
    return true;
}

CButtonState CControl::pollButtons(CDrawContext* context) const
{
    return context ? context->readCurrentButtons() : currentSystemButtons();
}

bool CControl::modifierClickTaken(CButtonState buttons)
{
    // Only a click with a bit in the mask 240 reaches the listener; a zero reply leaves the click
    // untaken.
    return listener && (buttons & 240) && listener->modifierClicked(this, buttons) != 0;
}

void CControl::tellAndInvalidateIfDirty()
{
    if (isDirty() && listener)
        listener->valueChanged(this);
    // isDirty is checked a second time because valueChanged may change the value.
    if (isDirty())
        invalidate();
}

bool CControl::stepValueByWheel(const float& distance, const CButtonState& buttons)
{
    if (!isMouseEnabled())
        return false;
    float step = distance;
    if (buttons & kShift)
        step *= 0.1f;
    value += step * wheelInc;
    clampValue();
    notifyIfChanged();
    return true;
}

int64_t CControl::stepValueByKey(const KeyCodeRecord& key)
{
    float direction;
    switch (key.virtualKey) {
    case 11:  // left
    case 14:  // down
        direction = -1.0f;
        break;
    case 12:  // up
    case 13:  // right
        direction = 1.0f;
        break;
    default:
        // Any other key leaves the value untouched and returns -1; a step returns 1.
        return -1;
    }
    if (key.modifiers & kKeyModifierShift)
        direction *= 0.1f;
    value += direction * wheelInc;
    clampValue();
    notifyIfChanged();
    return 1;
}

} // namespace Lattice
