// The compact frame's native view, Lattice_NSView: its class step, the drag
// over it, and the event conversions its methods use.
#pragma once

#include "lattice-compact/LatticeTypes.h"

#include <objc/runtime.h>

namespace Lattice {

class CocoaDragContainer;

// Builds and registers gNSViewClass; nothing when it exists.
void registerViewClass();

// The drag over a frame view now, or null: one drag at a time.
extern CocoaDragContainer* currentDragContainer;

// A key event as the frame takes it: named keys and keypad keys become
// virtual keys with character 0, anything else its UTF-16 character.
// Modifiers: 1 shift, 2 option, 4 command, 8 control.
KeyCodeRecord keyCodeFromEvent(id event);
// The event's button and its modifier bits (shift, command, option, control).
CButtonState mouseButtonsFromEvent(id event);

} // namespace Lattice
