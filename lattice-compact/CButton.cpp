// Contents
//   COnOffButton: the toggle
//   CKickButton: the momentary button
//   CMovieButton: the toggle that follows the mouse
#include "lattice-compact/CButton.h"

#include "lattice-compact/CBitmap.h"

#include <cstring>

namespace Lattice {

namespace {

// A null name matches nothing.
bool named(const char* name, const char* own) { return name && std::strcmp(name, own) == 0; }

} // namespace

// ---------------------------------------------------------------------------
// COnOffButton
// ---------------------------------------------------------------------------
COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                           int64_t style)
    : CControl(size, listener, tag, background), style(style)
{
}

COnOffButton::COnOffButton(const COnOffButton& other) : CControl(other), style(other.style) {}

bool COnOffButton::matchesClassName(const char* name) const
{
    return named(name, "COnOffButton") || CControl::matchesClassName(name);
}

void COnOffButton::draw(CDrawContext* context)
{
    // The off image sits above the on image, so any nonzero value draws from half the bitmap's
    // height: from row 20 of a 40-pixel bitmap.
    if (background)
        drawBackgroundFrom(context, CPoint(0, value == 0 ? 0 : background->getHeight() / 2));
    setDirty(false);
}

void COnOffButton::toggleAndNotify(bool redraw)
{
    // truncateToInteger decides the current state, so 0.7 counts as off and becomes 1, while 1.0
    // becomes 0.
    value = truncateToInteger(value) != 0 ? 0.0f : 1.0f;
    if (redraw)
        invalidate();
    // Style 1 tells the listener before the editor's idle pass and style 0 tells it after; any
    // other style toggles without telling the listener. Each notice is wrapped in beginEdit and
    // endEdit.
    if (listener && style == 1) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    runEditorIdle();
    if (listener && style == 0) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    toggleAndNotify(true);
    // The toggle is complete on the press, so no moves or release are requested.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COnOffButton::trackMouse(CDrawContext* context, CPoint&, CButtonState buttons)
{
    // Nothing happens unless tracking opens, the left button is down and no modifier click claims
    // the event.
    if (!openTracking(context, buttons) || !(buttons & kLButton) || modifierClickTaken(buttons))
        return;
    toggleAndNotify(false);  // the frame's idle pass redraws
}

// ---------------------------------------------------------------------------
// CKickButton
// ---------------------------------------------------------------------------
CKickButton::CKickButton(const CRect& size, CControlListener* listener, int64_t tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    this->heightOfOneImage = heightOfOneImage;
}

// One image is as tall as the control.
CKickButton::CKickButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                         const CPoint& offset)
    : CKickButton(size, listener, tag, size.height(), background, offset)
{
}

CKickButton::CKickButton(const CKickButton& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset)
{
}

bool CKickButton::matchesClassName(const char* name) const
{
    return named(name, "CKickButton") || CControl::matchesClassName(name);
}

void CKickButton::draw(CDrawContext* context)
{
    clampValue();
    CPoint source = offset;
    // When pressed, the image one height below offset is drawn: with offset y 0 and height 20,
    // drawing starts at row 20.
    if (value != 0)
        source.y += heightOfOneImage;
    drawBackgroundFrom(context, source);
    setDirty(false);
}

float CKickButton::valueAt(const CPoint& where) const
{
    // The closed test counts the edges as inside; outside the control the value returns to
    // entryValue.
    if (!size.pointInsideClosed(where))
        return entryValue;
    return entryValue == 0 ? 1.0f : 0.0f;
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // entryValue keeps the value at the press; the beginEdit here is closed by the endEdit in
    // onMouseUp.
    entryValue = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Moves without the left button are accepted but change nothing.
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    value = valueAt(where);
    if (isDirty())
        invalidate();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    // A release inside the control tells the listener twice, pressed and then 0; a release outside
    // tells it once, with 0.
    if (value != 0 && listener)
        listener->valueChanged(this);  // the press
    value = 0;
    if (listener)
        listener->valueChanged(this);  // the release
    if (isDirty())
        invalidate();
    endEdit();
    return kMouseEventHandled;
}

void CKickButton::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!openTracking(context, buttons) || modifierClickTaken(buttons) || !(buttons & kLButton))
        return;
    entryValue = value;
    beginEdit();
    // Passes continue while the polled state is exactly kLButton. Each pass sets the value from
    // the pointer and notifies only when that change made the control dirty.
    const TrackingPasses held = runTrackingPasses(
        context, where, true, [](CButtonState polled) { return polled == kLButton; },
        [this](const CPoint& point, CButtonState) {
            value = valueAt(point);
            if (isDirty() && listener)
                listener->valueChanged(this);
        });
    if (held.passes == 0) {
        // The click was over before the first poll: a press of its own.
        value = value == 0 ? 1.0f : 0.0f;
        if (listener)
            listener->valueChanged(this);
    }
    // The end always reports 0, so a kick button never stays pressed after tracking.
    value = 0;
    if (listener)
        listener->valueChanged(this);
    endEdit();
}

// ---------------------------------------------------------------------------
// CMovieButton
// ---------------------------------------------------------------------------
CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int64_t tag, CCoord heightOfOneImage,
                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), buttonState(value)
{
    this->heightOfOneImage = heightOfOneImage;
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieButton(size, listener, tag, size.height(), background, offset)
{
}

CMovieButton::CMovieButton(const CMovieButton& other)
    : CControl(other), IMultiBitmapControl(other), offset(other.offset), buttonState(other.buttonState)
{
}

bool CMovieButton::matchesClassName(const char* name) const
{
    return named(name, "CMovieButton") || CControl::matchesClassName(name);
}

void CMovieButton::draw(CDrawContext* context)
{
    clampValue();
    drawBackgroundFrom(context, CPoint(0, value == 0 ? 0 : heightOfOneImage));
    // buttonState records the value that was last drawn.
    buttonState = value;
    setDirty(false);
}

void CMovieButton::followMouse(const CPoint& where)
{
    // This is the same rule as CKickButton::valueAt: inside the control the value is the inverse
    // of the entry value, and outside it the entry value.
    if (!size.pointInsideClosed(where))
        value = entryValue;
    else
        value = entryValue == 0 ? 1.0f : 0.0f;
}

CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    entryValue = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    followMouse(where);
    // The listener and the redraw act only when the move changed the value.
    tellAndInvalidateIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(CPoint&, const CButtonState&)
{
    // The value reached by the last move stays, so unlike CKickButton the toggle persists after
    // release.
    endEdit();
    return kMouseEventHandled;
}

void CMovieButton::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!openTracking(context, buttons) || modifierClickTaken(buttons) || !(buttons & kLButton))
        return;
    entryValue = value;
    beginEdit();
    const CButtonState initial = buttons;
    // Passes run while the polled buttons equal those of the click, and a pass without the left
    // button changes nothing.
    const TrackingPasses held = runTrackingPasses(
        context, where, false, [initial](CButtonState polled) { return polled == initial; },
        [this](const CPoint& point, CButtonState polled) {
            if (!(polled & kLButton))
                return;
            followMouse(point);
            if (isDirty() && listener)
                listener->valueChanged(this);
        });
    if (held.firstPolled == 0) {
        // Released before the first poll: a click toggles.
        value = entryValue == 0 ? 1.0f : 0.0f;
        if (listener)
            listener->valueChanged(this);
    }
    endEdit();
    // Keeps buttonState in step with a value that changed without a draw.
    buttonState = value;
}

} // namespace Lattice
