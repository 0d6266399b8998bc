/*
 * Defines the message texts that receivers compare by address, and CRect::bound, which intersects
 * a rectangle with another in place.
 */
#include "lattice-compact/LatticeTypes.h"

namespace Lattice {

const char* const kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";
const char* const kMsgNewFocusView = "kMsgNewFocusView";
const char* const kMsgOldFocusView = "kMsgOldFocusView";

CRect& CRect::bound(const CRect& other)
{
    if (other.left > left)
        left = other.left;
    if (other.top > top)
        top = other.top;
    if (other.right < right)
        right = other.right;
    if (other.bottom < bottom)
        bottom = other.bottom;
    // Disjoint rects collapse rather than invert: (0,0,10,10) bound to (20,0,30,10) gets left 20
    // and right 10, so right is raised to 20.
    if (bottom < top)
        bottom = top;
    if (right < left)
        right = left;
    return *this;
}

} // namespace Lattice
