// Contents
//   strip helpers
//   CMultiPositionSwitch, CVerticalSwitch, CHorizontalSwitch
//   CRockerSwitch
//   CMovieBitmap
#include "lattice-compact/CSwitch.h"

#include "lattice-compact/CBitmap.h"

#include <algorithm>
#include <cstring>

namespace Lattice {

namespace {

// True only for a non-null name equal to own; each matchesClassName below tests its own class name
// first and then falls back to CControl's.
bool named(const char* name, const char* own) { return name && std::strcmp(name, own) == 0; }

// The top of sub-image index, held inside a strip of count images so that no
// value, however far out, points the drawing outside it.
CCoord subImageTop(int64_t index, int64_t count, CCoord heightOfOneImage)
{
    // The index is held to 0..count-1 before scaling, so an index of 7 in a strip of 5 images 30
    // high gives 4 * 30 = 120, a negative index gives 0, and a count of 0 gives max(0, -1) = 0, so
    // the drawing starts at the strip's top.
    return std::clamp<int64_t>(index, 0, std::max<int64_t>(0, count - 1)) * heightOfOneImage;
}

} // namespace

// ---------------------------------------------------------------------------
// Multi-position switches
// ---------------------------------------------------------------------------
CMultiPositionSwitch::CMultiPositionSwitch(const CRect& size, CControlListener* listener, int64_t tag,
                                           int64_t subPixmaps, CCoord heightOfOneImage, int64_t positions,
                                           CBitmap* background, const CPoint& offset, bool horizontal)
    : CControl(size, listener, tag, background), offset(offset), subPixmaps(std::max<int64_t>(1, subPixmaps)),
      positions(std::max<int64_t>(1, positions)), horizontal(horizontal)
{
    // heightOfOneImage is inherited, so it is assigned here and not in the initializer list;
    // subPixmaps and positions were raised to at least 1 above, which keeps positions - 1 from
    // going negative in draw.
    this->heightOfOneImage = heightOfOneImage;
    // The default value is 0, the first position.
    defaultValue = 0;
}

// The copy takes IMultiBitmapControl's state as well; coefficient is not copied and stays 0 until
// the copy's first click computes it.
CMultiPositionSwitch::CMultiPositionSwitch(const CMultiPositionSwitch& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset), subPixmaps(other.subPixmaps),
      positions(other.positions), horizontal(other.horizontal)
{
}

void CMultiPositionSwitch::draw(CDrawContext* context)
{
    // Adding 0.5 before truncating rounds to the nearest position: with 4 positions, value 0.5
    // gives 1.5 + 0.5 = 2.0, so image 2, and value 0.4 gives 1.7, so image 1. The index is then
    // held inside the positions, and the drawing starts at x 0.
    const int64_t index = truncateToInteger(value * float(positions - 1) + 0.5f);
    drawBackgroundFrom(context, CPoint(0, subImageTop(index, positions, heightOfOneImage)));
    setDirty(false);
}

bool CMultiPositionSwitch::computeCoefficient()
{
    // The horizontal switch spans its background's width: without one there
    // is nothing to click.
    if (horizontal && !background)
        return false;
    // Each position gets an equal share of the span: a horizontal background 120 wide with 4
    // positions gives a coefficient of 30 pixels.
    const CCoord span = horizontal ? background->getWidth() : heightOfOneImage;
    coefficient = double(span) / double(positions);
    return true;
}

float CMultiPositionSwitch::valueAt(const CPoint& where) const
{
    // Fewer than 2 positions would divide by zero below, and a coefficient of 0 or NaN fails the
    // test, so both give the first position.
    if (positions < 2 || !(coefficient > 0))
        return 0.0f;
    const CCoord along = horizontal ? where.x - size.left : where.y - size.top;
    // With size.left 10, coefficient 30 and 4 positions, a click at x 75 gives 65 / 30 = 2.17,
    // truncated to 2, over 3 = 0.667; a click at x 200 gives 6 / 3 = 2, which the clamp brings
    // back to 1.
    const float v = float(truncateToInteger(double(along) / coefficient)) / float(positions - 1);
    return std::clamp(v, 0.0f, 1.0f);
}

CMouseEventResult CMultiPositionSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The coefficient is checked before beginEdit, so a click that cannot be placed leaves no edit
    // open.
    if (!(buttons & kLButton) || !computeCoefficient())
        return kMouseEventNotHandled;
    beginEdit();
    // A reset click ends its edit at once and asks for no moves or release, so onMouseUp will not
    // call endEdit a second time.
    if (resetToDefaultOnClick(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // The click's own position is placed through onMouseMoved, so clicking and dragging set the
    // value the same way.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMultiPositionSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    value = valueAt(where);
    tellAndInvalidateIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CMultiPositionSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

void CMultiPositionSwitch::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!openTracking(context, buttons))
        return;
    // The vertical switch tests the button first, the horizontal the modifier.
    if (horizontal ? modifierClickTaken(buttons) || !(buttons & kLButton)
                   : !(buttons & kLButton) || modifierClickTaken(buttons))
        return;
    // Both refusals come before beginEdit, so no edit is left without its endEdit.
    if (resetToDefaultOnClick(buttons) || !computeCoefficient())
        return;
    beginEdit();
    // The passes go on only while the polled buttons equal those of the click; a release or a
    // changed modifier ends them.
    const CButtonState initial = buttons;
    runTrackingPasses(
        context, where, false, [initial](CButtonState polled) { return polled == initial; },
        [this](const CPoint& point, CButtonState) {
            value = valueAt(point);
            // The listener hears of a pass only while the control is dirty.
            if (isDirty() && listener)
                listener->valueChanged(this);
        });
    // Closes the edit opened before the passes, whatever ended them.
    endEdit();
}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                                 CCoord heightOfOneImage, int64_t positions, CBitmap* background, const CPoint& offset)
    : CMultiPositionSwitch(size, listener, tag, subPixmaps, heightOfOneImage, positions, background, offset, false)
{
}

// Both the sub-image count and the position count come from the strip's height over the view's;
// without a background the height passed is 0, and whatever count results, the base constructor
// raises it to at least 1.
CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                                 const CPoint& offset)
    : CMultiPositionSwitch(size, listener, tag, subImageCount(background ? background->getHeight() : 0, size.height()),
                           size.height(), subImageCount(background ? background->getHeight() : 0, size.height()),
                           background, offset, false)
{
}

bool CVerticalSwitch::matchesClassName(const char* name) const
{
    return named(name, "CVerticalSwitch") || CControl::matchesClassName(name);
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                                     CCoord heightOfOneImage, int64_t positions, CBitmap* background,
                                     const CPoint& offset)
    : CMultiPositionSwitch(size, listener, tag, subPixmaps, heightOfOneImage, positions, background, offset, true)
{
}

// Without a background the width passed is 0; the base constructor raises the resulting counts to
// at least 1, though computeCoefficient then refuses every click.
CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                                     const CPoint& offset)
    : CMultiPositionSwitch(size, listener, tag, subImageCount(background ? background->getWidth() : 0, size.width()),
                           size.width(), subImageCount(background ? background->getWidth() : 0, size.width()), background,
                           offset, true)
{
}

bool CHorizontalSwitch::matchesClassName(const char* name) const
{
    return named(name, "CHorizontalSwitch") || CControl::matchesClassName(name);
}

// ---------------------------------------------------------------------------
// CRockerSwitch
// ---------------------------------------------------------------------------
CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int64_t tag, CCoord heightOfOneImage,
                             CBitmap* background, const CPoint& offset, int64_t style)
    : CControl(size, listener, tag, background), offset(offset), style(style)
{
    // heightOfOneImage is inherited, so it is set in the body.
    this->heightOfOneImage = heightOfOneImage;
}

// One sub-image is taken to be as high as the view.
CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                             const CPoint& offset, int64_t style)
    : CRockerSwitch(size, listener, tag, size.height(), background, offset, style)
{
}

CRockerSwitch::CRockerSwitch(const CRockerSwitch& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset), style(other.style)
{
}

bool CRockerSwitch::matchesClassName(const char* name) const
{
    return named(name, "CRockerSwitch") || CControl::matchesClassName(name);
}

void CRockerSwitch::draw(CDrawContext* context)
{
    CPoint source = offset;
    // The strip holds three images: exactly 1 draws the third (with height 20, offset.y + 40),
    // exactly 0 the second (offset.y + 20), and any other value, such as -1, the first at the
    // offset itself.
    if (value == 1.0f)
        source.y += 2 * heightOfOneImage;
    else if (value == 0.0f)
        source.y += heightOfOneImage;
    drawBackgroundFrom(context, source);
    setDirty(false);
}

float CRockerSwitch::valueAt(const CPoint& where) const
{
    const bool acrossHeight = where.y >= size.top && where.y <= size.bottom;
    const bool acrossWidth = where.x >= size.left && where.x <= size.right;
    if (style & kHorizontal) {
        // In the horizontal style the middle column belongs to the left half, since it passes the
        // first test: with left 0 and width 40, x 20 gives -1.
        const CCoord middle = size.left + size.width() / 2;
        if (acrossHeight && where.x >= size.left && where.x <= middle)
            return -1.0f;
        if (acrossHeight && where.x >= middle && where.x <= size.right)
            return 1.0f;
        // A point outside the view keeps the value the press began with.
        return entryValue;
    }
    const CCoord middle = size.top + size.height() / 2;
    if (acrossWidth && where.y >= size.top && where.y <= middle)
        return -1.0f;
    // The strict > gives the middle row to the upper half, so the vertical style splits the same
    // way as the horizontal.
    if (acrossWidth && where.y > middle && where.y <= size.bottom)
        return 1.0f;
    return entryValue;
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Kept so that dragging out of the view returns to the value at the press.
    entryValue = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CRockerSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    value = valueAt(where);
    tellAndInvalidateIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, const CButtonState&)
{
    value = 0;  // springs back; the listener does not hear of it here
    // Only a dirty control asks to be redrawn.
    if (isDirty())
        invalidate();
    endEdit();
    return kMouseEventHandled;
}

bool CRockerSwitch::onWheel(const CPoint&, const float& distance, const CButtonState&)
{
    if (!isMouseEnabled())
        return false;
    // A wheel turn is a push and its release: positive distance pushes to -1, anything else to +1.
    value = distance > 0 ? -1.0f : 1.0f;
    beginEdit();
    // The push is reported only if it changed the value.
    if (isDirty() && listener)
        listener->valueChanged(this);
    value = 0;
    // The spring back to 0 is reported every time, changed or not.
    if (listener)
        listener->valueChanged(this);
    endEdit();
    return true;
}

void CRockerSwitch::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    // The rocker takes no modifier click and needs the left button.
    if (!openTracking(context, buttons) || modifierClickTaken(buttons) || !(buttons & kLButton))
        return;
    entryValue = value;
    beginEdit();
    runTrackingPasses(
        context, where, false, [](CButtonState polled) { return polled != 0; },
        [this](const CPoint& point, CButtonState) {
            value = valueAt(point);
            if (isDirty() && listener)
                listener->valueChanged(this);
        });
    // Unlike onMouseUp, the end of tracking tells the listener of the spring back even when the
    // value did not change.
    value = 0;
    if (listener)
        listener->valueChanged(this);
    endEdit();
}

// ---------------------------------------------------------------------------
// CMovieBitmap
// ---------------------------------------------------------------------------
CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), subPixmaps(std::max<int64_t>(1, subPixmaps))
{
    // heightOfOneImage is inherited, so it is set in the body; subPixmaps was raised to at least 1
    // above.
    this->heightOfOneImage = heightOfOneImage;
}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieBitmap(size, listener, tag, subImageCount(background ? background->getHeight() : 0, size.height()),
                   size.height(), background, offset)
{
}

CMovieBitmap::CMovieBitmap(const CMovieBitmap& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset), subPixmaps(other.subPixmaps)
{
}

bool CMovieBitmap::matchesClassName(const char* name) const
{
    return named(name, "CMovieBitmap") || CControl::matchesClassName(name);
}

void CMovieBitmap::draw(CDrawContext* context)
{
    // A value above 1 is cut back in the control itself, not just for drawing.
    if (value > 1.0f)
        value = 1.0f;
    CPoint source = offset;
    // A value of 0 or below draws the first frame at the offset.
    if (value > 0.0f) {
        // Rounds to the nearest frame: with 10 frames, value 0.5 gives 4.5 + 0.5 = 5.0, so frame
        // 5, drawn at offset.y + 5 * heightOfOneImage.
        const int64_t index = truncateToInteger(double(value * float(subPixmaps - 1)) + 0.5);
        source.y += subImageTop(index, subPixmaps, heightOfOneImage);
    }
    drawBackgroundFrom(context, source);
    setDirty(false);
}

} // namespace Lattice
