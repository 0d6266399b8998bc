/*
 * A joypad that shows one frame of a film strip whose frames form a square grid of cells. Dragging
 * measures the pointer's offset from the centre of a square as wide as the strip. Each pass moves
 * a coarse or fine channel per axis and a puck, which wraps or follows the channels. The puck's
 * cell picks the frame, mapped through frameMap when one is given. When the left button is
 * released the puck returns to the centre at 0.5.
 */
#include "extension-controls/CAnimatedJoyPad.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <cmath>

namespace Lattice {

namespace {

double clampUnit(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

// The puck's move along one axis after its channel moved to c.
double drift(double puck, double d, double c)
{
    // With no offset on this axis the puck goes back to the middle, and a channel at 0 or 1 pins
    // it to that end. Otherwise the puck steps a tenth of the offset and wraps to the opposite
    // edge when it leaves 0..1: 0.95 with an offset of 1 gives 1.05, which becomes 0.0.
    if (d == 0.0)
        return 0.5;
    if (c == 0.0)
        return 0.0;
    if (c == 1.0)
        return 1.0;
    const double next = puck + 0.1 * d;
    if (next < 0.0)
        return 1.0;
    if (next > 1.0)
        return 0.0;
    return next;
}

int64_t cellIndex(double side, double puck)
{
    const int64_t n = int64_t(side);
    int64_t i = int64_t(std::floor(double(n) * puck));
    // A puck at 1.0 would index one past the grid, so it is clamped to the last cell: side 4 with
    // puck 0.6 gives cell 2, and 1.0 gives 3.
    return i >= n ? n - 1 : i;
}

} // namespace

CAnimatedJoyPad::CAnimatedJoyPad(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* frames,
                                 int64_t frameCount, const int8_t* frameMap, int64_t mapLength)
    : CControl(size, listener, tag, nullptr),
      gridSide(frameCount > 0 ? std::floor(std::sqrt(double(frameCount))) : 0.0),
      frames(frames),
      frameCount(frameCount),
      frameHeight(frames && frameCount > 0 ? frames->getHeight() / frameCount : 0),
      mapLength(mapLength),
      frameMap(frameMap)
{
    const double width = frames ? double(frames->getWidth()) : 0.0;
    // The grid side starts as the floor of the square root of frameCount: 16 frames give 4, and 20
    // frames also give 4.
    xRate = yRate = fineXRate = fineYRate = width > 0.0 ? 0.005 / width : 0.0;
    // A map whose length is a perfect square k² with k up to 30 sets the grid side to k; any other
    // length keeps the side taken from the square root.
    if (frameMap && mapLength > 0) {
        for (int64_t k = 1; k <= 30; ++k) {
            if (k * k == mapLength) {
                gridSide = double(k);
                break;
            }
        }
    }
}

int64_t CAnimatedJoyPad::currentFrame() const
{
    if (!drawable())
        return -1;
    const int64_t n = int64_t(gridSide);
    // The cell is row × side + column: with side 4, puckX 0.6 and puckY 0.3 it is 1 × 4 + 2 = 6.
    // The map is consulted only for cells within its length; other cells are used as frame numbers
    // directly.
    int64_t cell = cellIndex(gridSide, puckY) * n + cellIndex(gridSide, puckX);
    if (cell < 0)
        cell = 0;
    int64_t frame = cell;
    if (frameMap && mapLength != 0 && cell < mapLength)
        frame = frameMap[cell];
    // A map entry outside the strip would draw from outside the bitmap.
    if (frame >= frameCount)
        frame = frameCount - 1;
    if (frame < 0)
        frame = 0;
    return frame;
}

void CAnimatedJoyPad::draw(CDrawContext* context)
{
    const int64_t frame = currentFrame();
    // A frame of -1 means the pad is not drawable, and nothing is drawn.
    if (frame >= 0)
        frames->draw(context, CRect(size.left, size.top, size.left + frames->getWidth(), size.top + frameHeight),
                     CPoint(0, frame * frameHeight));
    setDirty(false);
}

CMouseEventResult CAnimatedJoyPad::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

void CAnimatedJoyPad::pass(const CPoint& mouse, CButtonState buttons, double centreX, double centreY, double w)
{
    // Shift or the right button picks the fine channels.
    const bool fine = (buttons & (kShift | kRButton)) != 0;
    double dx = (double(mouse.x) - centreX) / w;
    // Offsets are measured in strip widths, and those under 0.075 count as 0, a dead zone around
    // the centre.
    if (dx != 0.0 && std::fabs(dx) < 0.075)
        dx = 0.0;
    double& channelX = fine ? fineXChannel : xChannel;
    channelX = clampUnit(channelX + (fine ? dx * fineXRate : dx * xRate * 10.0));
    const double cx = channelX;
    puckX = drift(puckX, dx, cx);

    double dy = (double(mouse.y) - centreY) / w;
    if (dy != 0.0 && std::fabs(dy) < 0.075)
        dy = 0.0;
    double& channelY = fine ? fineYChannel : yChannel;
    channelY = clampUnit(channelY + dy * (fine ? fineYRate : yRate));
    const double cy = channelY;
    puckY = drift(puckY, dy, cy);

    // When both axes move, the puck snaps to a diagonal. The same sign gives the main diagonal,
    // with the axis whose channel sits at an end kept and the other copied from it. Opposite signs
    // give the anti-diagonal, with one coordinate set to 1 minus the other.
    if (dx != 0.0 && dy != 0.0) {
        if ((dx > 0.0) == (dy > 0.0)) {
            if (cy == 0.0 || cy == 1.0)
                puckY = puckX;
            else
                puckX = puckY;
        } else {
            if (cx == 0.0 || cx == 1.0)
                puckX = 1.0 - puckY;
            else
                puckY = 1.0 - puckX;
        }
    }
    // The listener is told on every pass, whether or not anything changed.
    if (listener)
        listener->valueChanged(this);
    setDirty(true);
    runEditorIdle();
}

void CAnimatedJoyPad::trackMouse(CDrawContext* context, CPoint&, CButtonState buttons)
{
    CFrame* owner = context ? context->getFrame() : getFrame();
    if (!drawable() || !owner || frames->getWidth() <= 0)
        return;
    const double w = double(frames->getWidth());
    // The square's side is the strip's width on both axes, so its centre is w/2 from the left and
    // from the top.
    const double centreX = double(size.left) + w / 2.0;
    const double centreY = double(size.top) + w / 2.0;
    // The frame answers in its own coordinates; the size rectangle lies in
    // the parent's.
    auto mouse = [&] {
        CPoint where;
        owner->currentMouseLocation(where);
        return convertFromFrame(where);
    };
    const CPoint start = mouse();
    // The puck starts at the press's place in the square: a press at the centre gives 0.5, and
    // presses outside the square are clamped to its edges.
    puckX = clampUnit((double(start.x) - centreX) / w + 0.5);
    puckY = clampUnit((double(start.y) - centreY) / w + 0.5);
    if (buttons == kReadCurrentButtons)
        buttons = owner->currentMouseButtons();
    // The buttons are read again before each pass, so the last pass runs with the released state
    // before the loop ends.
    while (buttons & kLButton) {
        buttons = owner->currentMouseButtons();
        pass(mouse(), buttons, centreX, centreY, w);
    }
    puckX = puckY = 0.5;
    setDirty(true);
}

} // namespace Lattice
