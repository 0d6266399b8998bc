// Contents
//   CKnobExt: colour steps and the ring of marks in an offscreen
//   CAnimKnobExt: backdrop, strip frame and overlay
//   COnOffButton2: the click bracketed for the host
//   CAboutSplashScreenView, CAbout: the about box and its pop-up
#include "extension-controls/CCustomKnobs.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"

#include <cmath>
#include <cstring>

namespace Lattice {

// ---------------------------------------------------------------------------
// CKnobExt
// ---------------------------------------------------------------------------
CKnobExt::CKnobExt(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                   CBitmap* handle, const CPoint& offset, const CColor& startColor, const CColor& endColor,
                   int32_t stepCount)
    : CKnob(size, listener, tag, background, handle, offset),
      knobWidth(size.width()),
      knobHeight(size.height()),
      startColor(startColor),
      endColor(endColor),
      stepCount(stepCount)
{
    // Opaque, with an inset of 10, and the colour steps are ready before the first draw.
    setTransparent(false);
    setInsetValue(10);
    updateColorSteps();
}

void CKnobExt::updateColorSteps()
{
    const int32_t count = effectiveStepCount();
    // Each channel steps by its integer difference divided by the effective step count, truncated
    // toward zero: 0 to 255 over 10 steps gives 25.
    redStepValue = (int32_t(endColor.red) - int32_t(startColor.red)) / count;
    greenStepValue = (int32_t(endColor.green) - int32_t(startColor.green)) / count;
    blueStepValue = (int32_t(endColor.blue) - int32_t(startColor.blue)) / count;
}

void CKnobExt::setStartColor(const CColor& color)
{
    startColor = color;
    updateColorSteps();
}

void CKnobExt::setEndColor(const CColor& color)
{
    endColor = color;
    updateColorSteps();
}

void CKnobExt::setStepCount(int32_t count)
{
    stepCount = count;
    updateColorSteps();
}

CColor CKnobExt::markColor(int32_t i) const
{
    // Adds i steps and wraps the result into 0..255; the double modulo also wraps negatives. Start
    // 200, step 25 and i = 3 give 275, which becomes 19.
    auto byte = [i](uint8_t start, int32_t step) { return uint8_t(((int32_t(start) + i * step) % 256 + 256) % 256); };
    return CColor(byte(startColor.red, redStepValue), byte(startColor.green, greenStepValue),
                  byte(startColor.blue, blueStepValue), 255);
}

int32_t CKnobExt::markCount() const
{
    // An empty or inverted range, or a non-finite value, shows no marks.
    if (!(maximum > minimum) || !std::isfinite(value))
        return 0;
    const int32_t count = effectiveStepCount();
    int32_t marks = 0;
    // Counts the thresholds from minimum in count equal parts that do not exceed value, at most
    // count + 1: range 0..1, count 4 and value 0.6 pass 0, 0.25 and 0.5, so 3 marks.
    while (marks <= count && minimum + (maximum - minimum) * float(marks) / float(count) <= value)
        ++marks;
    return marks;
}

void CKnobExt::draw(CDrawContext* context)
{
    // Without a frame or a size there is nothing to draw into; the dirty flag is still cleared.
    if (!getFrame() || knobWidth <= 0 || knobHeight <= 0) {
        setDirty(false);
        return;
    }
    // Everything is composed offscreen and then copied in one go; the offscreen is released after
    // the copy.
    auto* offscreen = new COffscreenContext(getFrame(), knobWidth, knobHeight, CColor(0, 0, 0, 255));
    // The source is the view's own position, so the background is taken from an editor-wide
    // bitmap.
    if (background)
        background->draw(offscreen, CRect(0, 0, knobWidth, knobHeight), CPoint(size.left, size.top));
    CPoint p;
    pointForValue(p);
    // Shifts the handle 3 pixels up and left of the point for the value.
    p.offset(-3, -3);
    if (handleBitmap)
        handleBitmap->drawTransparent(
            offscreen, CRect(p.x, p.y, p.x + handleBitmap->getWidth(), p.y + handleBitmap->getHeight()), CPoint(0, 0));

    const int32_t count = effectiveStepCount();
    const int32_t marks = markCount();
    // The radius stops 3 pixels inside the edge to leave room for the marks.
    const float r = float(knobWidth) * 0.5f - 3.0f;
    for (int32_t i = 0; i < marks; ++i) {
        const CColor colour = markColor(i);
        offscreen->setFillColor(colour);
        const float v = minimum + (maximum - minimum) * float(i) / float(count);
        // Sweeps 3π/2 starting at 5π/4; with x from sine and y from minus cosine, the minimum sits
        // at the lower left and the maximum at the lower right, running clockwise.
        const float angle = (4.712389f / (maximum - minimum)) * (v - minimum) + 3.9269907f;
        const CCoord x = CCoord(std::sin(angle) * r + r + 3.0f + 0.5f);
        const CCoord y = CCoord(r - std::cos(angle) * r + 3.0f + 0.5f);
        // A 4 by 4 square plus four single points that round it into a dot.
        offscreen->drawRect(CRect(x - 3, y - 3, x + 1, y + 1), kDrawFilled);
        offscreen->drawPoint(CPoint(x - 1, y - 3), colour);
        offscreen->drawPoint(CPoint(x - 3, y - 1), colour);
        offscreen->drawPoint(CPoint(x + 1, y - 1), colour);
        offscreen->drawPoint(CPoint(x - 1, y + 1), colour);
    }
    offscreen->copyTo(context, size, CPoint(0, 0));
    offscreen->release();
    setDirty(false);
}

// ---------------------------------------------------------------------------
// CAnimKnobExt
// ---------------------------------------------------------------------------
CAnimKnobExt::CAnimKnobExt(const CRect& size, CControlListener* listener, int32_t tag, int64_t subPixmaps,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset, CBitmap* backdrop)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, background, offset), backdrop(backdrop)
{
    // The backdrop is retained here and released in the destructor.
    if (backdrop)
        backdrop->retain();
    setTransparent(true);
}

CAnimKnobExt::CAnimKnobExt(const CAnimKnobExt& other)
    : CAnimKnob(other), backdrop(other.backdrop), overlay(other.overlay), overlayShown(other.overlayShown)
{
    // A copy shares the backdrop and overlay bitmaps and retains each again.
    if (backdrop)
        backdrop->retain();
    if (overlay)
        overlay->retain();
}

CAnimKnobExt::~CAnimKnobExt()
{
    if (backdrop)
        backdrop->release();
    if (overlay)
        overlay->release();
}

void CAnimKnobExt::setOverlayBitmap(CBitmap* bitmap)
{
    // Retains before releasing, so passing the current overlay again cannot free it.
    if (bitmap)
        bitmap->retain();
    if (overlay)
        overlay->release();
    overlay = bitmap;
}

void CAnimKnobExt::setOverlayShown(bool shown)
{
    overlayShown = shown;
    // While the overlay shows, the knob ignores the mouse.
    setMouseEnabled(!shown);
    setDirty(true);
}

CCoord CAnimKnobExt::frameOffset() const
{
    // A negative or NaN value shows the first frame.
    if (!(value >= 0.0f))
        return 0;
    // Spans every frame but the last: 5 frames of height 40 give 160, so value 0.6 gives 96, which
    // snaps down to 80, the third frame.
    const CCoord total = (subPixmaps - 1) * heightOfOneImage;
    CCoord y = truncateToInteger((inverseBitmap ? 1.0f - value : value) * float(total));
    // Snaps down to the top of a frame.
    if (total > 0 && heightOfOneImage > 0 && y <= total)
        y -= y % heightOfOneImage;
    return y;
}

void CAnimKnobExt::draw(CDrawContext* context)
{
    const CPoint kept = context->offset;
    // Shifts the context so that local coordinates start at the view's top-left; the old offset is
    // restored afterwards.
    context->offset.offset(size.left, size.top);
    const CRect local(0, 0, size.width(), size.height());
    if (backdrop)
        backdrop->draw(context, local, CPoint(size.left, size.top));
    if (background) {
        const CPoint source(0, frameOffset());
        if (transparent)
            background->drawTransparent(context, local, source);
        else
            background->draw(context, local, source);
    }
    if (overlayShown && overlay)
        overlay->drawAlpha(context, local, CPoint(0, 0), 190);
    context->offset = kept;
    setDirty(false);
}

// ---------------------------------------------------------------------------
// COnOffButton2
// ---------------------------------------------------------------------------
COnOffButton2::COnOffButton2(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                             int64_t style, int64_t editTag)
    : COnOffButton(size, listener, tag, background, style), editTag(editTag)
{
}

CMouseEventResult COnOffButton2::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Toggles between 0 and 1, treating any value that truncates to nonzero as on.
    value = truncateToInteger(value) != 0 ? 0.0f : 1.0f;
    runEditorIdle();
    // Without a listener the value still flips, but no edit is announced.
    if (!listener)
        return kMouseEventHandled;
    // The listener call is bracketed by beginEdit and endEdit under editTag.
    if (getFrame())
        getFrame()->beginEdit(editTag);
    listener->valueChanged(this);
    if (getFrame())
        getFrame()->endEdit(editTag);
    return kMouseEventHandled;
}

// ---------------------------------------------------------------------------
// CAboutSplashScreenView, CAbout
// ---------------------------------------------------------------------------
namespace {

// Makes a deep copy including the terminator; null stays null.
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

CAboutSplashScreenView::CAboutSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* background,
                                               const CPoint& bitmapOffset, const CPoint& textOffset,
                                               const char* text)
    : CControl(size, listener, 0, nullptr), bitmapOffset(bitmapOffset), textOffset(textOffset), text(copyText(text))
{
    setBackgroundBitmap(background);
}

CAboutSplashScreenView::CAboutSplashScreenView(const CAboutSplashScreenView& other)
    : CControl(other),
      bitmapOffset(other.bitmapOffset),
      textOffset(other.textOffset),
      textColor(other.textColor),
      text(copyText(other.text))
{
}

CAboutSplashScreenView::~CAboutSplashScreenView() { delete[] text; }

bool CAboutSplashScreenView::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CAboutSplashScreenView") == 0 || CControl::matchesClassName(name));
}

CRect CAboutSplashScreenView::textRect() const
{
    const CCoord left = size.left + textOffset.x;
    const CCoord top = size.top + textOffset.y;
    // The text line is 15 pixels high and as wide as the view, starting at textOffset from the
    // view's top-left.
    return CRect(left, top, left + size.width(), top + 15);
}

void CAboutSplashScreenView::draw(CDrawContext* context)
{
    if (background) {
        if (transparent)
            background->drawTransparent(context, size, bitmapOffset);
        else
            background->draw(context, size, bitmapOffset);
    }
    if (text) {
        context->setFont(kNormalFontSmall);
        context->setFontColor(textColor);
        context->drawString(text, textRect(), kLeftText, true);
    }
    setDirty(false);
}

CMouseEventResult CAboutSplashScreenView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    if (listener)
        listener->valueChanged(this);
    // A click only notifies the listener and asks for no further moved or up events.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CAbout::CAbout(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               const CRect& displayArea, const CPoint& offset, const CPoint& textOffset, const char* text)
    : CSplashScreen(size, listener, tag, background, displayArea, offset)
{
    // Replaces the base class's splash view with one that also draws the text, releasing the one
    // it had.
    if (splashView)
        splashView->release();
    splashView = new CAboutSplashScreenView(displayArea, this, background, offset, textOffset, text);
}

void CAbout::setTextColor(const CColor& color)
{
    // The colour is applied only when the splash view is of that type.
    if (auto* view = dynamic_cast<CAboutSplashScreenView*>(splashView))
        view->setTextColor(color);
}

} // namespace Lattice
