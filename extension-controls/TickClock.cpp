#include "extension-controls/TickClock.h"

#include "lattice-compact/AEffGUIEditor.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CView.h"

#include <Carbon/Carbon.h>

namespace Lattice {

// The toolkit's one millisecond formula, so the loops and the frame agree.
uint32_t tickMilliseconds() { return editorMilliseconds(); }

uint32_t millisecondsBetween(uint32_t start, uint32_t now)
{
    // The counter's last value before it restarts at 0.
    constexpr uint32_t kLast = 0xffffffffu / 60u;
    if (now >= start)
        return now - start;
    return start <= kLast ? (kLast - start) + now + 1 : now;
}

bool pointerInViewCoordinates(const CView& view, CPoint& where)
{
    CFrame* frame = view.getFrame();
    CPoint point;
    if (!frame || !frame->currentMouseLocation(point))
        return false;
    where = view.convertFromFrame(point);
    return true;
}

} // namespace Lattice
