// A frame's tooltip: a small borderless window centred under a view, faded
// out on a run-loop timer when hidden. The frame keeps it in its 'cttw'
// attribute; showTooltip and hideTooltip (CocoaFunctions.h) make and end it.
#pragma once

#include "lattice-compact/CBaseObject.h"

#include <objc/runtime.h>

namespace Lattice {

class CFrame;
class CLatticeTimer;
class CView;

class CocoaTooltipWindow : public CBaseObject
{
public:
    CocoaTooltipWindow() = default;
    ~CocoaTooltipWindow() override;

    // Cancels a fade, makes the window on the first show, fills it with the
    // text and places it centred 4 pixels under the view at alpha 0.95.
    void show(CView* view, const char* text);
    // A fade already running goes on alone.
    void startFade();
    // Each "timer fired" lowers the alpha by 0.05; where it would reach 0
    // the tooltip releases itself.
    int64_t notify(CBaseObject* sender, const char* message) override;

    CLatticeTimer* getFadeTimer() const { return fadeTimer; }
    id getWindow() const { return window; }

private:
    CLatticeTimer* fadeTimer = nullptr;  // owned while fading
    CFrame* frame = nullptr;             // of the view last shown for
    id window = nil;                     // owned
    id textField = nil;                  // the window's content view
};

} // namespace Lattice
