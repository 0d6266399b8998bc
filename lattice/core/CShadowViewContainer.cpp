// CShadowViewContainer
//   settings and children ... setShadowOffset/Intensity/BlurSize, setViewSize, add/remove/z-order, notify
//   drawing ................. drawRect, rebuildAndDraw, drawBackgroundRect
//   blur .................... boxBlur
#include "lattice/core/CShadowViewContainer.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/IPlatformFrame.h"

#include <algorithm>
#include <vector>

namespace Lattice {

namespace {

// Outside the image. Black, not white: the pixels are premultiplied, and a
// white transparent pad would average into a light fringe at the edges.
constexpr CColor kBlurPad(0, 0, 0, 0);

} // namespace

CShadowViewContainer::CShadowViewContainer(const CRect& rect) : CViewContainer(rect, nullptr)
{
}

// The dirty flag is copied along with the settings, so a copy of a clean container reuses the
// cached background instead of rebuilding it.
CShadowViewContainer::CShadowViewContainer(const CShadowViewContainer& other)
: CViewContainer(other),
  shadowDirty(other.shadowDirty),
  shadowIntensity(other.shadowIntensity),
  shadowBlurSize(other.shadowBlurSize)
{
}

// ---------------------------------------------------------------------------
// Settings and children
// ---------------------------------------------------------------------------
void CShadowViewContainer::setShadowOffset(const CPoint& offset)
{
    // An equal value returns before invalidate, so repeating a call costs no redraw.
    if (offset == shadowOffset)
        return;
    shadowOffset = offset;
    // The offset only changes where the cached bitmap is drawn, through the background offset, so
    // the shadow stays clean and is not rebuilt.
    setBackgroundOffset(offset);
    invalidate();
}

void CShadowViewContainer::setShadowIntensity(float intensity)
{
    if (intensity == shadowIntensity)
        return;
    // Intensity is applied as global alpha at draw time in drawBackgroundRect, so the cached
    // bitmap stays valid.
    shadowIntensity = intensity;
    invalidate();
}

void CShadowViewContainer::setShadowBlurSize(int32 blurSize)
{
    if (blurSize == shadowBlurSize)
        return;
    shadowBlurSize = blurSize;
    // The blur is baked into the cached bitmap, so a new length needs a rebuild on the next
    // drawRect.
    shadowDirty = true;
    invalidate();
}

void CShadowViewContainer::setViewSize(const CRect& rect, bool invalidateView)
{
    if (rect == size)
        return;
    // This is taken before the base call replaces size. Moving a 100 x 50 container keeps
    // sameExtent true and the shadow clean, while a 100 x 60 one marks it dirty.
    const bool sameExtent = rect.getWidth() == size.getWidth() && rect.getHeight() == size.getHeight();
    CViewContainer::setViewSize(rect, invalidateView);
    if (!sameExtent)
        shadowDirty = true;
}

CMessageResult CShadowViewContainer::notify(CBaseObject* sender, IdStringPtr message)
{
    // The flag is set before forwarding, whatever the base answers.
    if (message == kMsgViewSizeChanged)
        shadowDirty = true;
    return CViewContainer::notify(sender, message);
}

bool CShadowViewContainer::addView(CView* view)
{
    if (!CViewContainer::addView(view))
        return false;
    shadowDirty = true;
    return true;
}

bool CShadowViewContainer::addViewWithMouseArea(CView* view, const CRect& mouseArea, bool mouseEnabled)
{
    // This goes through addView so the dirty flag is set the same way, and a null view is refused
    // before it reaches the base.
    if (!view || !addView(view))
        return false;
    view->setMouseEnabled(mouseEnabled);
    view->setMouseArea(mouseArea);
    shadowDirty = true;
    return true;
}

bool CShadowViewContainer::addViewBefore(CView* view, CView* before)
{
    if (!CViewContainer::addViewBefore(view, before))
        return false;
    shadowDirty = true;
    return true;
}

bool CShadowViewContainer::removeView(CView* view, bool withRelease)
{
    if (!CViewContainer::removeView(view, withRelease))
        return false;
    shadowDirty = true;
    return true;
}

bool CShadowViewContainer::changeViewZOrder(CView* view, int32 index)
{
    if (!CViewContainer::changeViewZOrder(view, index))
        return false;
    shadowDirty = true;
    return true;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void CShadowViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    // While dirty nothing is drawn, so the offscreen pass in rebuildAndDraw captures only the
    // children and not the old shadow. rebuildAndDraw clears the flag before calling this to draw
    // the new shadow.
    if (shadowDirty)
        return;
    const float globalAlpha = context->getGlobalAlpha();
    // This scales the alpha already in effect and restores it afterwards, so the children drawn
    // later are not dimmed. For example, 0.8 with the default 0.3 draws the shadow at 0.24.
    context->setGlobalAlpha(globalAlpha * shadowIntensity);
    CViewContainer::drawBackgroundRect(context, rect);
    context->setGlobalAlpha(globalAlpha);
}

void CShadowViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const CCoord width = size.getWidth();
    const CCoord height = size.getHeight();
    // A clean shadow draws normally. So does a zero, negative or NaN size, which the negated
    // comparisons also catch.
    if (!shadowDirty || !(width > 0) || !(height > 0)) {
        CViewContainer::drawRect(context, updateRect);
        return;
    }
    // Less than a pixel has no image to take a shadow from.
    if (width < 1 || height < 1)
        return;
    // The rebuild covers the whole container, whatever updateRect asks for.
    rebuildAndDraw(context);
}

void CShadowViewContainer::rebuildAndDraw(CDrawContext* context)
{
    CFrame* const myFrame = frame();
    IPlatformFrame* const platform = myFrame ? myFrame->platformFrame() : nullptr;
    // With no frame or platform nothing is drawn and shadowDirty stays set, so the next drawRect
    // tries again.
    if (!platform)
        return;
    const CCoord width = size.getWidth();
    const CCoord height = size.getHeight();
    COffscreenContext* const offscreen = platform->createOffscreenContext(width, height);
    if (!offscreen)
        return;

    // Only the children: the background is skipped while the shadow is dirty.
    offscreen->beginDraw();
    // Shifting by the negated origin puts the container's rect at the offscreen bitmap's (0, 0).
    offscreen->setOffset(CPoint(-size.left, -size.top));
    CViewContainer::drawRect(offscreen, size);
    offscreen->endDraw();

    CBitmap* const rendered = offscreen->getBitmap();
    CBitmap* const shadow = new CBitmap(width, height);
    CBitmapPixelAccess* const source = rendered ? CBitmapPixelAccess::create(rendered, true) : nullptr;
    CBitmapPixelAccess* const silhouette = CBitmapPixelAccess::create(shadow, true);
    const bool built = source && silhouette;
    if (built) {
        // Both accesses advance together, and the loop stops when either runs out. Zeroing red,
        // green and blue while keeping alpha gives a black silhouette, which stays valid for
        // premultiplied pixels at any alpha.
        do {
            CColor color;
            source->getColor(color);
            color.red = color.green = color.blue = 0;
            silhouette->setColor(color);
        } while (source->advance() && silhouette->advance());
        // The blur runs only after the whole silhouette is written, in place in the shadow bitmap.
        boxBlur(*silhouette, shadowBlurSize);
    }
    // Releasing the accesses hands their pixels back to the bitmaps.
    if (source)
        source->release();
    if (silhouette)
        silhouette->release();

    // When either access could not be made, nothing is drawn this time and the shadow stays dirty
    // for another try.
    if (built) {
        setBackgroundBitmap(shadow);
        // The flag is cleared before drawBackgroundRect below, which draws nothing while it is
        // set.
        shadowDirty = false;

        const CPoint savedOffset = context->getOffset();
        // This moves the context to the container's origin so the (0, 0, width, height) rect below
        // covers the container. The saved offset is put back before the children are drawn.
        context->setOffset(CPoint(savedOffset.x + size.left, savedOffset.y + size.top));
        drawBackgroundRect(context, CRect(0, 0, width, height));
        context->setOffset(savedOffset);
        // The children come from the same offscreen image and go on top of the shadow at full
        // alpha, so they are not rendered a second time.
        rendered->draw(context, size, CPoint(0, 0), 1.f);
        setDirty(false);
    }
    // This drops the reference taken by new here and releases the offscreen context, on success
    // and failure alike.
    shadow->release();
    offscreen->release();
}

// ---------------------------------------------------------------------------
// Blur
// ---------------------------------------------------------------------------
void CShadowViewContainer::boxBlur(CBitmapPixelAccess& pixels, int32 boxLength)
{
    // The box must hold at least one colour; a shorter one leaves the image as it is.
    if (boxLength < 1)
        return;
    CBitmap* const bitmap = pixels.getBitmap();
    if (!bitmap)
        return;
    const uint32 width = uint32(bitmap->getWidth());
    const uint32 height = uint32(bitmap->getHeight());
    if (width == 0 || height == 0)
        return;
    const uint32 length = uint32(boxLength);
    // These are the taps ahead of the output pixel: length 4 gives readAhead 2, length 3 gives 1,
    // and length 1 gives 0, matching the range in the header.
    const uint32 readAhead = length >= 2 ? length / 2 : 0;
    // A single ring buffer is reused for every row and column and refilled with the pad at the
    // start of each line.
    std::vector<CColor> window(length);

    // One line of the image: `count` pixels at position(i).
    const auto blurLine = [&](uint32 count, auto position) {
        const auto read = [&](uint32 i) {
            CColor color;
            position(i);
            pixels.getColor(color);
            return color;
        };
        std::fill(window.begin(), window.end(), kBlurPad);
        size_t head = 0;
        // Output = the average of the last `length` colours pushed.
        const auto push = [&](const CColor& color) {
            window[head] = color;
            // head wraps round, so each push overwrites the oldest entry.
            head = (head + 1) % window.size();
            // The whole window is summed anew on each push, so each pixel costs length additions.
            // Division truncates: alphas 255, 255, 0, 0 give 510 / 4 = 127.
            uint32 red = 0, green = 0, blue = 0, alpha = 0;
            for (const CColor& entry : window) {
                red += entry.red;
                green += entry.green;
                blue += entry.blue;
                alpha += entry.alpha;
            }
            return CColor(uint8_t(red / length), uint8_t(green / length), uint8_t(blue / length),
                          uint8_t(alpha / length));
        };
        CColor lastRead = kBlurPad;
        // For length 8 on a 2-pixel line, readAhead is 4 and the priming pushes p0, p1, p1, p1.
        for (uint32 i = 0; i < readAhead; ++i) {
            // Priming past the end repeats the pixel read last.
            if (i < count)
                lastRead = read(i);
            push(lastRead);
        }
        // Writing pixel i in place works because every read is at i + readAhead, never behind a
        // written pixel, and older inputs are already held in the window. Traced for length 4,
        // output 0 averages pad, p0, p1 and p2.
        for (uint32 i = 0; i < count; ++i) {
            // Past the end the pad is pushed, so the far edge fades to transparent like the near
            // one.
            const CColor ahead = i + readAhead < count ? read(i + readAhead) : kBlurPad;
            const CColor averaged = push(ahead);
            position(i);
            pixels.setColor(averaged);
        }
    };

    // Rows come first, then the column pass reads the row results, giving a square box of length x
    // length pixels.
    for (uint32 y = 0; y < height; ++y)
        blurLine(width, [&](uint32 x) { pixels.setPosition(x, y); });
    for (uint32 x = 0; x < width; ++x)
        blurLine(height, [&](uint32 y) { pixels.setPosition(x, y); });
}

} // namespace Lattice
