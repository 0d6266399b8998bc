/*
 * Four value controls share this code: a horizontal fader, the same fader with a label on its
 * handle, a film-strip slider and a vertical switch drawn transparently over a backdrop. Each
 * bitmap the fader and the switch hold is retained in the constructor and the copy constructor and
 * released in the destructor, so every clone holds its own reference. The fader draws its track in
 * two parts split at the handle's position and records the handle's rectangle, which the text
 * slider then uses to place its label. Dragging loops, polling the buttons until the left one is
 * released, updating the value and telling the listener on each pass.
 */
#include "extension-controls/CAnimatedFader.h"

#include "extension-controls/BoundedText.h"
#include "extension-controls/TickClock.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"

#include <cstdio>
#include <cstring>

namespace Lattice {

namespace {
// Null bitmaps are allowed and skipped.
void retainIf(CBitmap* bitmap)
{
    if (bitmap)
        bitmap->retain();
}
void releaseIf(CBitmap* bitmap)
{
    if (bitmap)
        bitmap->release();
}
} // namespace

CAnimatedFader::CAnimatedFader(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* track,
                               CBitmap* handle, CBitmap* inactive)
    : CControl(size, listener, tag, nullptr), track(track), handle(handle), inactive(inactive)
{
    retainIf(track);
    retainIf(handle);
    retainIf(inactive);
}

CAnimatedFader::CAnimatedFader(const CAnimatedFader& other)
    : CControl(other), track(other.track), handle(other.handle), inactive(other.inactive),
      handleArea(other.handleArea), active(other.active)
{
    retainIf(track);
    retainIf(handle);
    retainIf(inactive);
}

CAnimatedFader::~CAnimatedFader()
{
    releaseIf(track);
    releaseIf(handle);
    releaseIf(inactive);
}

bool CAnimatedFader::matchesClassName(const char* name) const
{
    // A null name never matches; otherwise this class's own name or any name the base matches
    // does.
    return name && (std::strcmp(name, "CAnimatedFader") == 0 || CControl::matchesClassName(name));
}

void CAnimatedFader::setActive(bool state)
{
    active = state;
    setDirty(true);
}

void CAnimatedFader::drawPart(CDrawContext* context, CBitmap* bitmap, const CRect& rect, const CPoint& source)
{
    drawBitmapFrom(context, bitmap, rect, source);
}

void CAnimatedFader::draw(CDrawContext* context)
{
    // The dirty flag is cleared first, even when there is no context to draw into.
    setDirty(false);
    if (!context)
        return;
    if (!active) {
        if (inactive) {
            drawPart(context, inactive, size, CPoint(0, 0));
        } else {
            context->setFillColor(CColor(0, 0, 0, 255));
            context->drawRect(size, kDrawFilled);
        }
        return;
    }
    // Only a track wider than it is tall is drawn.
    if (!track || size.width() <= size.height())
        return;
    // The track holds two rows, each half its height: the empty part on top and the filled part
    // below.
    const CCoord h = track->getHeight() / 2;
    const CCoord hw = handle ? handle->getWidth() : 0;
    // The handle's left edge, as a fraction of the width left over once the handle is taken out:
    // width 200, handle 20 and value 0.5 give 90.
    const CCoord x = truncateTo32Bits(float(size.width() - hw) * value);
    // At x = 0 the filled part has no width and is skipped. The empty part is taken from source x
    // so that it lines up with its place on the track.
    if (x != 0)
        drawPart(context, track, CRect(size.left, size.top, size.left + x, size.top + h), CPoint(0, h));
    drawPart(context, track, CRect(size.left + x, size.top, size.right, size.top + h), CPoint(x, 0));
    if (handle) {
        // Updated only while drawing an active fader that has a handle; the text slider places its
        // label in it.
        handleArea = CRect(size.left + x, size.top, size.left + x + hw, size.top + h);
        handle->draw(context, handleArea, CPoint(0, 0));
    }
}

CMouseEventResult CAnimatedFader::onMouseDown(CPoint&, const CButtonState&) { return 0; }

bool CAnimatedFader::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!isMouseEnabled() || !active)
        return false;
    // Shift turns the wheel step down to a tenth.
    const float d = (buttons & kShift) ? distance * 0.1f : distance;
    value += d * wheelInc;
    clampValue();
    // The listener is told only when the control is dirty after the change.
    if (isDirty()) {
        beginEdit();
        if (listener)
            listener->valueChanged(this);
        endEdit();
    }
    return true;
}

void CAnimatedFader::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!openTracking(context, buttons) || !active)
        return;
    if (resetToDefaultOnClick(buttons) || !(buttons & kLButton))
        return;
    float anchor = value;
    CButtonState remembered = buttons;
    const float width = float(size.right - size.left);
    CPoint point = where;
    beginEdit();
    for (;;) {
        const CButtonState b = pollButtons(context);
        if (!(b & kLButton))
            break;
        // The pointer's position as a fraction of the width. The first pass uses where; later
        // passes use the pointer read at the end of the loop.
        const float at = float(point.x - size.left) / width;
        // Shift gives fine control: the value moves a tenth of the distance from an anchor. With
        // the anchor at 0.5 and the pointer at 0.8, the value becomes 0.53. When the button state
        // changes with Shift held, the anchor resets to the current value, so the value does not
        // jump. Without Shift the anchor follows the value and the value jumps to the pointer.
        if (b != remembered && (b & kShift)) {
            anchor = value;
            remembered = b;
            value = (at - anchor) / 10.0f + anchor;
        } else if (b == remembered && (b & kShift)) {
            value = (at - anchor) / 10.0f + anchor;
        } else {
            anchor = value;
            value = at;
        }
        clampValue();
        if (listener && isDirty())
            listener->valueChanged(this);
        pointerInViewCoordinates(*this, point);
        runEditorIdle();
    }
    endEdit();
}

CHorizontalTextSlider::CHorizontalTextSlider(const CRect& size, CControlListener* listener, int64_t tag,
                                             CBitmap* track, CBitmap* handle)
    : CAnimatedFader(size, listener, tag, track, handle, nullptr), textFont(kNormalFont)
{
}

// Texts longer than 63 characters are cut.
void CHorizontalTextSlider::setText(const char* text) { copyBoundedText(label, sizeof label, text); }

void CHorizontalTextSlider::draw(CDrawContext* context)
{
    CAnimatedFader::draw(context);
    if (context) {
        context->setFont(textFont);
        context->setFontColor(textColour);
        char formatted[32];
        const char* shown = label;
        // An empty label shows the value with three decimals, so 0.25 appears as 0.250.
        if (!label[0]) {
            std::snprintf(formatted, sizeof formatted, "%1.3f", double(value));
            shown = formatted;
        }
        // The label is drawn in the handle's rectangle, one pixel shorter at the bottom.
        CRect line = handleArea;
        line.bottom -= 1;
        context->drawString(shown, line, kLeftText, true);
    }
    setDirty(false);
}

CMovieSlider::CMovieSlider(const CRect& size, CControlListener* listener, int64_t tag, int64_t frameHeight,
                           int64_t frameCount, CBitmap* background, const CPoint& offset, int64_t orientation,
                           bool inverse, bool throughOffscreen)
    : CControl(size, listener, tag, background), offset(offset), frameHeight(frameHeight), frameCount(frameCount),
      orientation(orientation), inverse(inverse), throughOffscreen(throughOffscreen)
{
}

bool CMovieSlider::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CMovieSlider") == 0 || CControl::matchesClassName(name));
}

void CMovieSlider::draw(CDrawContext* context)
{
    clampValue();
    // Frame index is floor(frameCount × value), clamped to the strip: 10 frames at 0.35 gives
    // frame 3, drawn from y = 3 × frameHeight. Value 1 would give 10 and is pulled back to 9.
    int64_t i = truncateToInteger(float(frameCount) * value);
    if (i >= frameCount)
        i = frameCount - 1;
    if (i < 0)
        i = 0;
    const CPoint source(0, i * frameHeight);
    if (background && context) {
        if (!throughOffscreen) {
            background->draw(context, size, source);
        } else {
            // Drawn at the offscreen's origin, so the copy is the direct
            // path's picture wherever the slider sits.
            COffscreenContext surface(frame, size.width(), size.height(), CColor(0, 0, 0, 255));
            background->draw(&surface, CRect(0, 0, size.width(), size.height()), source);
            surface.copyTo(context, size, CPoint(0, 0));
        }
    }
    setDirty(false);
}

CMouseEventResult CMovieSlider::onMouseDown(CPoint&, const CButtonState&) { return 0; }

void CMovieSlider::trackMouse(CDrawContext* context, CPoint& where, CButtonState)
{
    // Buttons come from the frame when there is one; otherwise they are polled through the
    // context.
    auto buttonsNow = [&] { return frame ? frame->currentMouseButtons() : pollButtons(context); };
    if (!isMouseEnabled() || buttonsNow() == 0)
        return;
    beginEdit();
    CPoint point = where;
    // A do-while, so the pressed point sets the value at least once before the buttons are read
    // again.
    do {
        if (orientation == 1)
            value = float(double(point.x - size.left) * (1.0 / double(size.right - size.left)));
        else
            value = float(double(point.y - size.top) * (1.0 / double(size.bottom - size.top)));
        clampValue();
        // The inversion comes after clamping, so the result stays in 0..1.
        if (inverse)
            value = 1.0f - value;
        // The listener hears only when the value differs from the old value.
        if (value != getOldValue() && listener)
            listener->valueChanged(this);
        pointerInViewCoordinates(*this, point);
        runEditorIdle();
    } while (buttonsNow() != 0);
    endEdit();
}

CVerticalTransparentSwitch::CVerticalTransparentSwitch(const CRect& size, CControlListener* listener, int64_t tag,
                                                       int64_t subPixmaps, CCoord heightOfOneImage, int64_t positions,
                                                       CBitmap* strip, const CPoint& offset, CBitmap* background)
    : CVerticalSwitch(size, listener, tag, subPixmaps, heightOfOneImage, positions, background, offset), strip(strip)
{
    retainIf(strip);
}

CVerticalTransparentSwitch::CVerticalTransparentSwitch(const CVerticalTransparentSwitch& other)
    : CVerticalSwitch(other), container(other.container), strip(other.strip)
{
    retainIf(strip);
}

CVerticalTransparentSwitch::~CVerticalTransparentSwitch() { releaseIf(strip); }

int64_t CVerticalTransparentSwitch::positionShown() const
{
    const int64_t n = getNumPositions();
    // Returns the first i - 1 where the value lies below i/(n - 1). With 3 positions and value
    // 0.6, 0.6 is not below 0.5 but is below 1.0, so 1 is shown. Value 1.0 falls through to n - 1;
    // a switch with 0 or 1 position shows 0.
    for (int64_t i = 1; i < n; ++i)
        if (double(value) < double(i) * (1.0 / double(n - 1)))
            return i - 1;
    return n > 0 ? n - 1 : 0;
}

void CVerticalTransparentSwitch::draw(CDrawContext* context)
{
    const CCoord s = getHeightOfOneImage();
    const CRect d(size.left, size.top, size.right, size.top + s);
    if (context) {
        // The backdrop spans the editor, so it is drawn from the switch's own position to match
        // what lies around it. The position's image is then drawn transparently over it, one image
        // high.
        if (background)
            background->draw(context, d, CPoint(size.left, size.top));
        if (strip)
            strip->drawTransparent(context, d, CPoint(0, positionShown() * s));
    }
    setDirty(false);
}

} // namespace Lattice
