/*
 * Draws controls from a vertical strip of equal sub-images in the background bitmap. CMovieBitmap
 * takes the sub-image height from the view's height at construction, counts the sub-images by
 * dividing the bitmap's height by it, and shows the one its normalised value rounds to.
 * CMovieButton flips its value between minimum and maximum on a click or on Return, and draws the
 * top sub-image for every value except exactly the maximum, which draws the one below it. Both
 * size themselves to one sub-image of the background.
 */
#include "lattice/controls/CMovieBitmap.h"

#include "lattice/core/CBitmap.h"

#include <cmath>

namespace Lattice {

// ---------------------------------------------------------------------------
// CMovieBitmap
// ---------------------------------------------------------------------------
CMovieBitmap::CMovieBitmap(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                           CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CControl(rect, controlListener, controlTag, backgroundBitmap), offset(sourceOffset)
{
    // With a 300-pixel strip and a 30-pixel view the count is 10. A missing background or a zero
    // height leaves the count at 0, and drawing then uses sub-image 0.
    heightOfOneImage = rect.getHeight();
    subPixmaps = 0;
    if (background && heightOfOneImage > 0)
        subPixmaps = int32(background->getHeight() / heightOfOneImage);
    invalidate();
}

CMovieBitmap::CMovieBitmap(const CMovieBitmap& other) : CControl(other), offset(other.offset)
{
    subPixmaps = other.subPixmaps;
    invalidate();
    heightOfOneImage = other.heightOfOneImage;
}

void CMovieBitmap::setNumSubPixmaps(const int32& count)
{
    IMultiBitmapControl::setNumSubPixmaps(count);
    invalidate();
}

CPoint CMovieBitmap::sourceOffset() const
{
    int32 index = 0;
    if (subPixmaps > 1) {
        // Adding 0.5 before truncating rounds to the nearest index: with 10 sub-images a
        // normalised 0.5 gives 4.5 + 0.5 = 5.0, so index 5. Counts of 0 or 1 always use sub-image
        // 0, and positions at or past the count are held at the last sub-image.
        const double position = double(getValueNormalized() * float(subPixmaps - 1)) + 0.5;
        if (position >= double(subPixmaps))
            index = subPixmaps - 1;
        else if (position > 0)
            index = int32(position);
    }
    // Each sub-image lies one sub-image height below the previous one, counted from the offset.
    return CPoint(offset.x, offset.y + index * heightOfOneImage);
}

void CMovieBitmap::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, sourceOffset(), 1.f);
    setDirty(false);
}

bool CMovieBitmap::sizeToFit()
{
    return fitToBackground(heightOfOneImage);
}

// ---------------------------------------------------------------------------
// CMovieButton
// ---------------------------------------------------------------------------
CMovieButton::CMovieButton(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                           CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CControl(rect, controlListener, controlTag, backgroundBitmap), offset(sourceOffset), buttonState(value)
{
    heightOfOneImage = rect.getHeight();
    setWantsFocus(true);
}

CMovieButton::CMovieButton(const CMovieButton& other)
: CControl(other), offset(other.offset), buttonState(other.buttonState)
{
    heightOfOneImage = other.heightOfOneImage;
    setWantsFocus(true);
}

void CMovieButton::setNumSubPixmaps(const int32& count)
{
    IMultiBitmapControl::setNumSubPixmaps(count);
    invalidate();
}

void CMovieButton::draw(CDrawContext* context)
{
    // The source ignores the offset, and the second sub-image is chosen only on exact equality
    // with the maximum.
    const CPoint source(0, value == getMax() ? heightOfOneImage : 0);
    if (background)
        background->draw(context, size, source, 1.f);
    buttonState = value;
    setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Keeping the value from the press lets each move flip relative to it. Passing the press on to
    // onMouseMoved applies the flip at once.
    entryState = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Inside the view the value is the opposite of the press value; outside it goes back, so
    // releasing outside the view leaves the value as it was at the press.
    if (size.pointInside(where))
        value = entryState == getMax() ? getMin() : getMax();
    else
        value = entryState;
    if (isDirty())
        valueChanged();
    if (isDirty())
        invalidate();
    return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

int32 CMovieButton::onKeyDown(AxoKeyCode& keyCode)
{
    // Only an unmodified Return toggles; every other key returns -1, unhandled. The begin and end
    // calls make the key press one complete edit.
    if (keyCode.virtualKey != kVirtualKeyReturn || keyCode.modifiers != 0)
        return -1;
    value = value == getMax() ? getMin() : getMax();
    invalidate();
    beginEdit();
    valueChanged();
    endEdit();
    return 1;
}

bool CMovieButton::sizeToFit()
{
    return fitToBackground(heightOfOneImage);
}

} // namespace Lattice
