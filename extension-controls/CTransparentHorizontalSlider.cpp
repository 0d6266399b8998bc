/*
 * Draws only the handle bitmap, shifted along its travel by the value, and makes the handle
 * rectangle the mouse area.
 */
#include "extension-controls/CTransparentHorizontalSlider.h"

#include "lattice-compact/CBitmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Lattice {

CTransparentHorizontalSlider::CTransparentHorizontalSlider(const CRect& size, CControlListener* listener, int64_t tag,
                                                           int64_t minPosition, int64_t maxPosition, CBitmap* handle,
                                                           const CPoint& bitmapOffset, int64_t style)
    : CHorizontalSlider(size, listener, tag, minPosition, maxPosition, handle, nullptr, bitmapOffset, style),
      handleTravel(float(maxPosition - minPosition))
{
}

void CTransparentHorizontalSlider::draw(CDrawContext* context)
{
    // Only bit 8 decides the direction here.
    const float v = (style & kLeft) ? value : 1.0f - value;
    // Example: with a travel of 100 pixels and value 0.25, the handle sits 25 pixels in when kLeft
    // is set and 75 pixels in without it. The shift is kept within the 32-bit range.
    const int64_t shift = std::clamp<int64_t>(truncateToInteger(v * handleTravel),
                                              std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // Not clamped to the travel: a value outside 0..1 puts the handle past it.
    CRect handle;
    handle.left = size.left + handleOffset.x + shift;
    handle.top = size.top + handleOffset.y;
    handle.right = handle.left + handleWidth;
    handle.bottom = handle.top + handleHeight;
    if (handleBitmap && context) {
        // transparentHandle chooses between the bitmap's transparent and plain drawing.
        if (transparentHandle)
            handleBitmap->drawTransparent(context, handle, CPoint(0, 0));
        else
            handleBitmap->draw(context, handle, CPoint(0, 0));
    }
    // The mouse area follows the handle each time it is drawn.
    setMouseArea(handle);
    setDirty(false);
}

} // namespace Lattice
