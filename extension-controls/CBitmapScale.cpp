/*
 * Draws a horizontal bar that shows the scale bitmap from the left edge up to the column given by
 * the value and the background bitmap after it, with the value printed over both as a whole
 * percentage unless the kNoText style bit is set. A press is not handled in onMouseDown; the drag
 * lives in trackMouse, which polls the frame's buttons and pointer until the left button is
 * released. The wheel changes the value by wheelInc, or by a tenth of it with shift held. The
 * scale bitmap is retained by each instance and released in its destructor.
 */
#include "extension-controls/CBitmapScale.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"

#include <algorithm>
#include <cstdio>

namespace Lattice {

CBitmapScale::CBitmapScale(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                           CBitmap* scale, int64_t style)
    : CControl(size, listener, tag, background), style(style), scale(scale), font(kNormalFontVerySmall)
{
    // Each instance takes its own reference on the scale bitmap; the font is stored without a
    // reference.
    if (scale)
        scale->retain();
}

// A copy shares the same scale bitmap and retains it again, so each destructor releases exactly
// one reference.
CBitmapScale::CBitmapScale(const CBitmapScale& other)
    : CControl(other), style(other.style), scale(other.scale), textColor(other.textColor), font(other.font)
{
    if (scale)
        scale->retain();
}

CBitmapScale::~CBitmapScale()
{
    if (scale)
        scale->release();
}

// Rounds width times value half up before truncating, e.g. width 100 and value 0.456 give 45.6 +
// 0.5 = 46.1, so column 46.
CCoord CBitmapScale::split() const { return truncateToInteger(float(size.width()) * value + 0.5f); }

void CBitmapScale::draw(CDrawContext* context)
{
    if (background && scale) {
        const CCoord w = size.width();
        const CCoord at = split();
        const CRect filled(size.left, size.top, size.left + at, size.top + size.height());
        if (!filled.isEmpty())
            scale->draw(context, filled, CPoint(0, 0));
        // min and max keep left no greater than right; normally this spans from the split column
        // to the right edge.
        const CRect rest(std::min(size.left + at, size.left + w), size.top, std::max(size.left + at, size.left + w),
                         size.top + size.height());
        if (!rest.isEmpty())
            background->draw(context, rest, CPoint(at, 0));
        if (!(style & kNoText)) {
            char text[50];
            // Prints the value with no decimals, e.g. 0.456 becomes "46%".
            std::snprintf(text, sizeof text, "%.0f%%", double(value) * 100.0);
            context->setFont(font);
            context->setFontColor(textColor);
            context->drawString(text, size, kCenterText, true);
        }
    }
    CControl::setDirty(false);
}

CMouseEventResult CBitmapScale::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CBitmapScale::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    if (!isMouseEnabled())
        return false;
    // With shift the step is a tenth: distance 1 and wheelInc 0.1 give 0.01 instead of 0.1.
    value += (buttons & kShift) ? distance * 0.1f * wheelInc : distance * wheelInc;
    clampValue();
    // The listener hears only when the control reports itself dirty after the clamp.
    if (isDirty() && listener)
        listener->valueChanged(this);
    return true;
}

void CBitmapScale::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    // Takes the frame from the draw context when it has one, otherwise the view's own frame.
    CFrame* owner = context && context->getFrame() ? context->getFrame() : getFrame();
    // The kReadCurrentButtons marker is swapped for the live button state.
    if (buttons == kReadCurrentButtons && owner)
        buttons = owner->currentMouseButtons();
    if (!isMouseEnabled() || resetToDefaultOnClick(buttons))
        return;
    // Only a plain left drag or a shift plus left drag is tracked.
    if (buttons != kLButton && buttons != (kLButton | kShift))
        return;
    const float w = float(size.width());
    float anchor = value;
    CButtonState remembered = buttons;
    CCoord x = where.x;
    beginEdit();
    for (;;) {
        const CButtonState polled = owner ? owner->currentMouseButtons() : 0;
        if (!(polled & kLButton))
            break;
        // When shift newly appears, the anchor moves to the current value, so fine mode starts
        // from where the bar is.
        if (polled != remembered && (polled & kShift)) {
            anchor = value;
            remembered = polled;
        }
        // A zero-width bar maps every pointer position to 0 rather than dividing by zero.
        const float fraction = w > 0.0f ? float(x - size.left) / w : 0.0f;
        if (polled & kShift) {
            // Fine mode moves a tenth of the way from the anchor toward the pointer: anchor 0.5
            // and pointer at 0.9 give 0.54.
            value = anchor + (fraction - anchor) / 10.0f;
        } else {
            anchor = value;
            value = fraction;
        }
        clampValue();
        if (listener && isDirty())
            listener->valueChanged(this);
        // The frame answers in its own coordinates, the size rectangle lies
        // in the parent's.
        CPoint mouse;
        // Converts the frame's pointer position into the view's coordinates before the next pass.
        if (owner && owner->currentMouseLocation(mouse))
            x = convertFromFrame(mouse).x;
        runEditorIdle();
        // Any extra button or modifier ends the drag.
        if (polled != kLButton && polled != (kLButton | kShift))
            break;
    }
    // Closes the edit opened before the loop, on every exit path.
    endEdit();
}

} // namespace Lattice
