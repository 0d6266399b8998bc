/*
 * Shows the background bitmap starting at bitmapOffset, either over the whole view or only over
 * the part inside an update rectangle.
 */
#include "extension-controls/CBitmapView.h"

#include "lattice-compact/CBitmap.h"

#include <cstring>

namespace Lattice {

CBitmapView::CBitmapView(const CRect& size, CBitmap* background, const CPoint& offset)
    : CControl(size, nullptr, 0, background), bitmapOffset(offset)
{
    // The view starts clean, with nothing pending to draw.
    setDirty(false);
}

bool CBitmapView::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CBitmapView") == 0 || CControl::matchesClassName(name));
}

void CBitmapView::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, bitmapOffset);
    setDirty(false);
}

void CBitmapView::drawInUpdateRect(CDrawContext* context, const CRect& update)
{
    CRect part = update;
    part.bound(size);
    if (background && !part.isEmpty()) {
        // Source point is bitmapOffset plus the part's distance from the view's top-left:
        // size.left 10, part.left 30 and offset.x 5 give x 25.
        const CPoint source(part.left + bitmapOffset.x - size.left, part.top + bitmapOffset.y - size.top);
        background->draw(context, part, source);
    }
    setDirty(false);
}

} // namespace Lattice
