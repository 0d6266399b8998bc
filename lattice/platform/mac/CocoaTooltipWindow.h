// The small window below a view that shows its tooltip and fades it out.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/CBaseObject.h"

namespace Lattice {

class CLatticeTimer;
class NSViewFrame;

class CocoaTooltipWindow : public CBaseObject
{
public:
    CocoaTooltipWindow() = default;
    ~CocoaTooltipWindow() override;

    // Shows the UTF-8 text centred 4 points below `rect` (frame coordinates)
    // at full tooltip alpha, ending a fade under way.
    void show(NSViewFrame* frame, const CRect& rect, UTF8StringPtr text);
    // A fade step on each tick of the fade timer.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    static constexpr double kStartAlpha = 0.95;
    static constexpr double kFadeStep = 0.05;
    static constexpr int32 kFadeIntervalMs = 10;
    static constexpr CGFloat kGapBelow = 4;   // points

    CLatticeTimer* fadeTimer = nullptr;   // owned; null when not fading
    id window = nil;                      // owned; made on the first show
    id textField = nil;                   // the window's content view
};

} // namespace Lattice
