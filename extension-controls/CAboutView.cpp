/*
 * Shows the about picture with a version line and a scrolling ticker. It is shown either as the
 * frame's modal view through open or, failing that, in the splash screen's own way. Open saves the
 * view's size and mouse area, and closeSplash restores them before giving the modal slot back.
 * When tick is polled it raises tickDue every 150 ms; the next draw then repaints only the ticker
 * band, and any other draw paints the picture and the version.
 */
#include "extension-controls/CAboutView.h"

#include "extension-controls/TickClock.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Lattice {

// The ticker band lies 50 px in from each side of the picture, 12 px high, and ends 10 px above
// its bottom; draw moves it by the picture's corner.
CAboutView::CAboutView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                       const CRect& splashRect, const CPoint& offset, const CPoint& versionPosition,
                       int64_t version, int64_t build)
    : CSplashScreen(size, listener, tag, background, splashRect, offset), version(version), build(build),
      versionPosition(versionPosition),
      tickerArea(50, splashRect.height() - 22, splashRect.width() - 50, splashRect.height() - 10)
{
}

CAboutView::CAboutView(const CAboutView& other)
    : CSplashScreen(other), keptMouseArea(other.keptMouseArea), tickerIndex(other.tickerIndex),
      lastTick(other.lastTick), version(other.version), build(other.build), versionPosition(other.versionPosition),
      tickerArea(other.tickerArea), tickerColour(other.tickerColour), textColour(other.textColour),
      tickDue(other.tickDue)
{
    // The copy gets its own ticker buffer, since each view deletes its own in the destructor.
    setTickerText(other.tickerText);
}

CAboutView::~CAboutView() { delete[] tickerText; }

// Keeps a private copy that includes the terminator; null leaves no ticker, and ticker steps then
// draw nothing.
void CAboutView::setTickerText(const char* text)
{
    delete[] tickerText;
    tickerText = nullptr;
    if (text) {
        const size_t length = std::strlen(text);
        tickerText = new char[length + 1];
        std::memcpy(tickerText, text, length + 1);
    }
}

void CAboutView::open()
{
    value = 1.0f;
    // Size and mouse area are saved only when the frame accepts the view as modal; otherwise the
    // view is just redrawn.
    if (frame && frame->setModalView(this)) {
        keptSize = size;
        getMouseArea(keptMouseArea);
        size = splashRect;
        // The frame gives a modal view only the presses its mouse area holds.
        setMouseArea(splashRect);
        // A pending step would make the first draw paint only the ticker instead of the picture.
        tickDue = false;
    }
    setDirty(true);
}

bool CAboutView::isShownByOpen() const { return frame && frame->modalView() == this; }

void CAboutView::closeSplash()
{
    if (!isShownByOpen()) {
        CSplashScreen::closeSplash();
        return;
    }
    CFrame* shownIn = frame;
    // Leaving the frame may take the frame's reference, the last one when
    // the owner gave this view to it.
    retain();
    value = 0;
    invalidate();  // where the picture was
    size = keptSize;
    setMouseArea(keptMouseArea);
    shownIn->setModalView(nullptr);
    // Leaving cleared the frame; open finds it again.
    setParentFrame(shownIn);
    release();
}

void CAboutView::closeByClick()
{
    retain();
    closeSplash();
    if (listener)
        listener->valueChanged(this);
    release();
}

// Meant for polling: with lastTick 1000, a now of 1151 asks for a step but 1150 does not.
void CAboutView::tick()
{
    const uint32_t now = tickMilliseconds();
    // Across the counter's wrap as well: measured from the last step.
    if (millisecondsBetween(uint32_t(lastTick), now) > 150) {
        tickDue = true;
        setDirty(true);
        lastTick = now;
    }
}

CMouseEventResult CAboutView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!isShownByOpen())
        return kMouseEventNotImplemented;  // opens through the polling handler
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    closeByClick();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CAboutView::trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons)
{
    if (!isShownByOpen()) {
        CSplashScreen::trackMouse(context, where, buttons);
        return;
    }
    if (openTracking(context, buttons) && (buttons & kLButton))
        closeByClick();
}

void CAboutView::draw(CDrawContext* context)
{
    if (value == 0.0f || !context) {
        setDirty(false);
        return;
    }
    if (!background) {
        // Nothing to lay the lines on.
        tickDue = false;
        setDirty(false);
        return;
    }
    // Centres the picture across the frame and puts it a quarter of the spare height down, never
    // above or left of 0. For example, a 400 x 300 frame and a 200 x 100 picture give (100, 50,
    // 300, 150).
    if (frame) {
        const CCoord bw = background->getWidth();
        const CCoord bh = background->getHeight();
        const CRect& fs = frame->getViewSizeRef();
        splashRect = CRect(0, 0, bw, bh);
        splashRect.offset(std::max<CCoord>(0, (fs.width() - bw) / 2), std::max<CCoord>(0, (fs.height() - bh) / 4));
        size = splashRect;
        if (isShownByOpen())
            setMouseArea(splashRect);  // a click on the picture closes it
    }
    // A ticker step shows up to kTickerWidth characters from tickerIndex. With a width of 8 and 10
    // characters, index 5 shows 5 of them, and the step after index 9 starts again at 0.
    if (tickDue) {
        context->setFont(kNormalFontVerySmall);
        context->setFontColor(textColour);
        if (tickerText) {
            const int64_t length = int64_t(std::strlen(tickerText));
            if (tickerIndex >= length)
                tickerIndex = 0;
            const std::string shown(tickerText + tickerIndex,
                                    size_t(std::min<int64_t>(int64_t(kTickerWidth), length - tickerIndex)));
            CRect line = tickerArea;
            line.offset(splashRect.left, splashRect.top);
            context->setFillColor(tickerColour);
            context->drawRect(line, kDrawFilled);
            context->drawString(shown.c_str(), line, int16_t(0), kLeftText);
            ++tickerIndex;
        }
        tickDue = false;
    } else {
        // The full paint draws the background first, then the version centred in a 15 px band that
        // starts at versionPosition and ends size's width past the picture's left edge.
        CSplashScreen::draw(context);
        const CRect versionRect(splashRect.left + versionPosition.x, splashRect.top + versionPosition.y,
                                splashRect.left + size.width(), splashRect.top + versionPosition.y + 15);
        char line[64];
        formatVersion(line, version, build);
        context->setFont(kNormalFontSmall);
        context->setFontColor(textColour);
        context->drawString(line, versionRect, int16_t(0), kCenterText);
    }
    setDirty(false);
}

void CAboutView::formatVersion(char* buffer, int64_t version, int64_t build)
{
    if (!buffer)
        return;
    const size_t capacity = 64;
    const uint32_t v = uint32_t(version);
    char numbers[48];
    if (build >= 0) {
        static const char* const kStages[8] = {"Release", "Alpha", "Beta", "RC", "PreRelease", "", "", ""};
        const uint32_t stage = (v >> 29) & 7;
        const int major = int((v >> 24) & 31), minor = int((v >> 16) & 255), sub = int((v >> 8) & 255);
        const int b = int(int32_t(build));
        if (stage == 0)
            std::snprintf(numbers, sizeof numbers, "%d.%d.%d.%d", major, minor, sub, b);
        else
            std::snprintf(numbers, sizeof numbers, "%d.%d.%d.%d %s", major, minor, sub, b, kStages[stage]);
        std::snprintf(buffer, capacity, "Version %s", numbers);
        return;
    }
    // A negative build means major sits in the high 16 bits, and minor, sub and a last digit take
    // one nibble each. The first set flag of alpha, beta, RC and PB names the stage; for example,
    // 0x00022105 gives Version 2.1 beta 5.
    const int major = int((v & 0xffff0000u) >> 16), minor = int((v & 0xf00) >> 8), sub = int((v & 0xf0) >> 4);
    const int digit = int(v & 15);
    const char* stage = (v & 0x1000) ? "alpha" : (v & 0x2000) ? "beta" : (v & 0x4000) ? "RC" : (v & 0x8000) ? "PB" : "";
    // A zero sub or digit is left out, and a digit follows the stage word when there is one.
    if (sub == 0 && digit == 0)
        std::snprintf(buffer, capacity, "Version %d.%d %s", major, minor, stage);
    else if (sub == 0)
        std::snprintf(buffer, capacity, "Version %d.%d %s %d", major, minor, stage, digit);
    else if (digit == 0)
        std::snprintf(buffer, capacity, "Version %d.%d.%d %s", major, minor, sub, stage);
    else if (*stage)
        std::snprintf(buffer, capacity, "Version %d.%d.%d %s %d", major, minor, sub, stage, digit);
    else
        std::snprintf(buffer, capacity, "Version %d.%d.%d.%d", major, minor, sub, digit);
}

} // namespace Lattice
