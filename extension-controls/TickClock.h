// The millisecond clock the library's polling loops wait on, and the
// pointer those loops follow.
#pragma once

#include "lattice-compact/LatticeTypes.h"

#include <cstdint>

namespace Lattice {

class CView;

// The system tick count in milliseconds, wrapping in 32 bits.
uint32_t tickMilliseconds();
// Elapsed time from a reading of that clock, across its wrap (the product
// wraps before the division, so the counter restarts about every 19.9
// hours): a wait begun just before the wrap ends on time.
uint32_t millisecondsBetween(uint32_t start, uint32_t now);
inline uint32_t millisecondsSince(uint32_t start) { return millisecondsBetween(start, tickMilliseconds()); }

// The pointer in the coordinates of the view's size rectangle (its
// parent's), read from the view's frame; false without a frame or window.
bool pointerInViewCoordinates(const CView& view, CPoint& where);

} // namespace Lattice
