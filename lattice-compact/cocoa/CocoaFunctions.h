// The free functions through which the compact toolkit reaches Cocoa. Native
// objects travel as opaque pointers, so callers need no Objective-C types.
// The bodies are message sends and live in the Cocoa layer's own library;
// tests link a recording double instead.
#pragma once

#include "lattice-compact/LatticeTypes.h"

namespace Lattice {

class CFrame;

// The frame's Lattice_NSView.
void* createFrameView(CFrame* frame, const CRect& size);
void releaseFrameView(void* view);
// The window's current mouse position in the view, truncated; answers 1.
int32_t frameViewMouseLocation(void* view, CPoint& where);
void frameViewRect(void* view, CRect& rect);
void setFrameViewSize(void* view, const CRect& rect);
void scrollFrameViewRect(void* view, const CRect& rect, const CPoint& distance);
void invalidateFrameViewRect(void* view, const CRect& rect);
void setMouseCursor(int32_t type);

} // namespace Lattice
