/*
 * Fills the rectangle with the face colour and draws a one-pixel outer edge, light on the top and
 * left and black on the bottom and right, with the two swapped when pressed. Inside that edge it
 * adds a grey line on the bottom and right.
 */
#include "extension-controls/BevelBox.h"

#include "lattice-compact/CDrawContext.h"

namespace Lattice {

void drawBevelBox(CDrawContext* context, const CRect& r, bool pressed, const CColor* face)
{
    if (!context)
        return;
    const CColor faceColor = face ? *face : CColor(192, 192, 192, 255);
    const CColor light(224, 224, 224, 255);
    const CColor black(0, 0, 0, 255);
    context->setFillColor(faceColor);
    context->drawRect(r, kDrawFilled);

    context->setFrameColor(pressed ? black : light);
    context->moveTo(CPoint(r.left, r.bottom - 1));
    context->lineTo(CPoint(r.left, r.top));
    context->lineTo(CPoint(r.right, r.top));

    context->setFrameColor(pressed ? light : black);
    context->moveTo(CPoint(r.right, r.top));
    context->lineTo(CPoint(r.right, r.bottom));
    context->lineTo(CPoint(r.left - 1, r.bottom));

    context->setFrameColor(faceColor);
    context->moveTo(CPoint(r.left + 1, r.bottom - 2));
    context->lineTo(CPoint(r.left + 1, r.top + 1));
    context->lineTo(CPoint(r.right - 1, r.top + 1));

    // The grey inner shadow keeps the same place whether or not the box is pressed, one pixel
    // inside the outer edge.
    context->setFrameColor(CColor(128, 128, 128, 255));
    context->moveTo(CPoint(r.right - 1, r.top + 1));
    context->lineTo(CPoint(r.right - 1, r.bottom - 1));
    context->lineTo(CPoint(r.left, r.bottom - 1));
}

} // namespace Lattice
