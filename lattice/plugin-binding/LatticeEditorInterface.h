// What a frame asks of the plug-in editor that shows it: keeping the host
// responsive while a control tracks the mouse, the host's knob mode, the
// start and end of an edit gesture, and window resizing. The defaults are
// those of an editor that needs none of it; the editor binding overrides them.
#pragma once

#include "lattice/core/LatticeTypes.h"

namespace Lattice {

class CFrame;

class LatticeEditorInterface
{
public:
    // Lets the host run its idle while a control loops on the mouse.
    virtual void pumpIdle() {}
    // Circular, relative or linear, as the host set it.
    virtual int32 getKnobDragStyle() { return 0; }
    // `index` is the control's tag, which doubles as the parameter index.
    virtual void beginEdit(int32 index) { (void)index; }
    virtual void endEdit(int32 index) { (void)index; }
    // False when the host refused the new size; true when it agreed or cannot resize.
    virtual bool setEditorSize(const CRect& newSize) { (void)newSize; return true; }
    virtual CFrame* getFrame() const { return frame; }
    virtual ~LatticeEditorInterface() = default;

protected:
    CFrame* frame = nullptr;   // the frame the editor shows; not owned; null while closed
};

} // namespace Lattice
