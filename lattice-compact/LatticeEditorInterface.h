// How a compact frame reaches its editor: idle while a control tracks the
// mouse, the host's knob mode, and the begin and end of an edit gesture.
#pragma once

#include <cstdint>

namespace Lattice {

class LatticeEditorInterface
{
public:
    virtual void pumpIdle() {}
    virtual int64_t getKnobDragStyle() { return 0; }
    virtual void beginEdit(int64_t) {}
    virtual void endEdit(int64_t) {}
    virtual ~LatticeEditorInterface() = default;
};

// The host's knob mode for every editor of the bundle; 2 is linear.
extern int64_t gKnobDragStyle;

} // namespace Lattice
