/*
 * Holds a push button that reports a press at once and again while it is held, and a radio strip
 * drawn from one bitmap. The push button draws its face as a bevel box, and a label of "+" or "-"
 * as short strokes instead of text. The radio strip takes its plain look from the bitmap's top
 * half and the chosen button's image from the bottom half. Its value is the chosen index over the
 * number of buttons less one. Both controls wait in an idle loop for the button to be released.
 */
#include "extension-controls/CPushButton.h"

#include "extension-controls/BevelBox.h"
#include "extension-controls/BoundedText.h"
#include "extension-controls/TickClock.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"

#include <cstring>

namespace Lattice {

CPushButton::CPushButton(const CRect& size, CControlListener* listener, int64_t tag, const char* text)
    : CControl(size, listener, tag, nullptr)
{
    copyBoundedText(label, sizeof label, text);
}

void CPushButton::draw(CDrawContext* context)
{
    if (context) {
        const CCoord cx = size.left + size.width() / 2;
        const CCoord cy = size.top + size.height() / 2;
        drawBevelBox(context, size, pressed, &faceColour);
        // A lone "+" or "-" is drawn as 5-pixel strokes around the centre.
        const bool plus = std::strcmp(label, "+") == 0;
        if (plus || std::strcmp(label, "-") == 0) {
            context->setFrameColor(textColour);
            context->moveTo(CPoint(cx - 2, cy));
            context->lineTo(CPoint(cx + 3, cy));
            if (plus) {
                context->moveTo(CPoint(cx, cy - 2));
                context->lineTo(CPoint(cx, cy + 3));
            }
        } else {
            context->setFont(kNormalFont);
            context->setFontColor(textColour);
            context->drawString(label, size, kLeftText, true);
        }
    }
    setDirty(false);
}

CMouseEventResult CPushButton::onMouseDown(CPoint&, const CButtonState&) { return 0; }

void CPushButton::tell()
{
    if (listener)
        listener->valueChanged(this);
}

void CPushButton::trackMouse(CDrawContext* context, CPoint&, CButtonState buttons)
{
    // Reads the live button state when the caller passes only the read-current marker.
    if (buttons == kReadCurrentButtons)
        buttons = pollButtons(context);
    uint32_t t = tickMilliseconds();
    pressed = true;
    beginEdit();
    tell();
    draw(context);
    uint32_t wait = 360;
    auto idleUntil = [&](uint32_t ms) {
        while (millisecondsSince(t) < ms)
            runEditorIdle();
    };
    bool held = (buttons & kLButton) != 0;
    // The first repeat comes about 360 ms after the press; after that, the 140 ms wait dominates,
    // so repeats come about 140 ms apart. Each wait runs the editor's idle loop, and releasing the
    // button ends the loop at the next check.
    while (held) {
        idleUntil(140);
        if (!(pollButtons(context) & kLButton))
            break;
        idleUntil(wait);
        t = tickMilliseconds();
        if (!(pollButtons(context) & kLButton))
            break;
        tell();
        draw(context);
        wait = 40;
    }
    endEdit();
    pressed = false;
    draw(context);
}

CRadioButton::CRadioButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* bitmap,
                           int64_t buttonCount)
    : CControl(size, listener, tag, nullptr), bitmap(bitmap), count(buttonCount)
{
    if (bitmap)
        bitmap->retain();
}

// The copy takes its own reference to the bitmap, which the destructor releases.
CRadioButton::CRadioButton(const CRadioButton& other) : CControl(other), bitmap(other.bitmap), count(other.count)
{
    if (bitmap)
        bitmap->retain();
}

CRadioButton::~CRadioButton()
{
    if (bitmap)
        bitmap->release();
}

void CRadioButton::draw(CDrawContext* context)
{
    // Without buttons there is nothing to show.
    if (bitmap && context && count > 0) {
        const CCoord h = bitmap->getHeight() / 2;
        // With a bitmap 120 high and 3 buttons, each half is 60 and each button 20; a value of 0.5
        // gives index 1, drawn at y 20 from source y 80.
        const CCoord b = h / count;
        const CCoord y = truncateTo32Bits(float(count - 1) * value) * b;
        bitmap->draw(context, CRect(size.left, size.top, size.left + bitmap->getWidth(), size.top + h), CPoint(0, 0));
        bitmap->draw(context, CRect(size.left, size.top + y, size.left + bitmap->getWidth(), size.top + y + b),
                     CPoint(0, h + y));
    }
    setDirty(false);
}

CMouseEventResult CRadioButton::onMouseDown(CPoint&, const CButtonState&) { return 0; }

void CRadioButton::trackMouse(CDrawContext* context, CPoint& where, CButtonState)
{
    const CCoord half = bitmap ? bitmap->getHeight() / 2 : 0;
    if (!bitmap || count < 1 || half <= 0)
        return;
    // The click's height over one half picks the button, held below 1 so the index stays within
    // count - 1.
    float f = float(double(where.y - size.top) / double(half));
    if (f < 0.0f)
        f = 0.0f;
    else if (f > 0.999999f)
        f = 0.999999f;
    // One button has only the value 0.
    value = count > 1 ? float(truncateToInteger(float(count) * f)) / float(count - 1) : 0.0f;
    beginEdit();
    if (listener)
        listener->valueChanged(this);
    setDirty(true);
    endEdit();
    // The wait holds until every mouse button is up.
    while (pollButtons(context) & (kLButton | kRButton | kMButton | kButton4 | kButton5))
        runEditorIdle();
}

} // namespace Lattice
