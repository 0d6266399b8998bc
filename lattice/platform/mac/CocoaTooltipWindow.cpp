/*
 * Shows a tooltip as a small borderless window holding a read-only text field, created on the
 * first showTooltip and reused afterwards. show fills in and sizes the text, places the window
 * under the given rectangle and brings it to the front at its starting alpha. hideTooltip starts a
 * CLatticeTimer whose firing reaches notify, and each call lowers the alpha by one step until the
 * window is ordered out. A new show releases any running fade timer, so a tooltip shown again
 * stays visible.
 */
#include "lattice/platform/mac/CocoaTooltipWindow.h"

#include "lattice/core/CLatticeTimer.h"
#include "lattice/platform/mac/CocoaStrings.h"
#include "lattice/platform/mac/NSViewFrame.h"

#include <CoreGraphics/CoreGraphics.h>

namespace Lattice {

using axo::objc::classNamed;
using axo::objc::send;

namespace {

// The selectors this file sends, looked up once on the first call of sels().
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL release = axo::objc::sel("release");
    SEL autorelease = axo::objc::sel("autorelease");
    SEL initWindow = axo::objc::sel("initWithContentRect:styleMask:backing:defer:");
    SEL setReleasedWhenClosed = axo::objc::sel("setReleasedWhenClosed:");
    SEL setOpaque = axo::objc::sel("setOpaque:");
    SEL setHasShadow = axo::objc::sel("setHasShadow:");
    SEL setLevel = axo::objc::sel("setLevel:");
    SEL setHidesOnDeactivate = axo::objc::sel("setHidesOnDeactivate:");
    SEL setIgnoresMouseEvents = axo::objc::sel("setIgnoresMouseEvents:");
    SEL setBackgroundColor = axo::objc::sel("setBackgroundColor:");
    SEL colorWithDeviceRGBA = axo::objc::sel("colorWithDeviceRed:green:blue:alpha:");
    SEL contentView = axo::objc::sel("contentView");
    SEL setContentView = axo::objc::sel("setContentView:");
    SEL frame = axo::objc::sel("frame");
    SEL initWithFrame = axo::objc::sel("initWithFrame:");
    SEL setEditable = axo::objc::sel("setEditable:");
    SEL setSelectable = axo::objc::sel("setSelectable:");
    SEL setBezeled = axo::objc::sel("setBezeled:");
    SEL setBordered = axo::objc::sel("setBordered:");
    SEL setDrawsBackground = axo::objc::sel("setDrawsBackground:");
    SEL controlContentFontOfSize = axo::objc::sel("controlContentFontOfSize:");
    SEL dictionaryWithObject = axo::objc::sel("dictionaryWithObject:forKey:");
    SEL initWithStringAttributes = axo::objc::sel("initWithString:attributes:");
    SEL setAttributedStringValue = axo::objc::sel("setAttributedStringValue:");
    SEL sizeToFit = axo::objc::sel("sizeToFit");
    SEL bounds = axo::objc::sel("bounds");
    SEL convertPointToView = axo::objc::sel("convertPoint:toView:");
    SEL convertBaseToScreen = axo::objc::sel("convertBaseToScreen:");
    SEL setFrameDisplay = axo::objc::sel("setFrame:display:");
    SEL alphaValue = axo::objc::sel("alphaValue");
    SEL setAlphaValue = axo::objc::sel("setAlphaValue:");
    SEL orderFront = axo::objc::sel("orderFront:");
    SEL orderOut = axo::objc::sel("orderOut:");
};

const Selectors& sels()
{
    static const Selectors selectors;
    return selectors;
}

} // namespace

CocoaTooltipWindow::~CocoaTooltipWindow()
{
    if (fadeTimer)
        fadeTimer->release();
    if (window)
    {
        // setReleasedWhenClosed: NO in show leaves the window's lifetime to this release; orderOut
        // hides it first.
        send<void>(window, sels().orderOut, nil);
        send<void>(window, sels().release);
    }
}

void CocoaTooltipWindow::show(NSViewFrame* frame, const CRect& rect, UTF8StringPtr text)
{
    // Stops a fade started by hideTooltip, so the new text is not faded out.
    if (fadeTimer)
    {
        fadeTimer->release();
        fadeTimer = nullptr;
    }
    if (!window)
    {
        window = send<id>(send<id>(classNamed("NSWindow"), sels().alloc), sels().initWindow,
                          CGRectMake(0, 0, 10, 10), NSBorderlessWindowMask, NSBackingStoreBuffered, NO);
        send<void>(window, sels().setReleasedWhenClosed, NO);
        send<void>(window, sels().setOpaque, NO);
        send<void>(window, sels().setHasShadow, YES);
        // The status level keeps the tooltip above ordinary windows.
        send<void>(window, sels().setLevel, NSInteger(CGWindowLevelForKey(kCGStatusWindowLevelKey)));
        send<void>(window, sels().setHidesOnDeactivate, YES);
        // Mouse events pass through the tooltip to whatever lies beneath it.
        send<void>(window, sels().setIgnoresMouseEvents, YES);
        send<void>(window, sels().setBackgroundColor,
                   send<id>(classNamed("NSColor"), sels().colorWithDeviceRGBA, CGFloat(1.0), CGFloat(0.96),
                            CGFloat(0.76), CGFloat(1.0)));
        const NSRect contentFrame = send<NSRect>(send<id>(window, sels().contentView), sels().frame);
        // Autoreleased: setContentView: below keeps the field, so the window alone holds it.
        textField = send<id>(send<id>(send<id>(classNamed("NSTextField"), sels().alloc), sels().initWithFrame,
                                      contentFrame),
                             sels().autorelease);
        send<void>(textField, sels().setEditable, NO);
        send<void>(textField, sels().setSelectable, NO);
        send<void>(textField, sels().setBezeled, NO);
        send<void>(textField, sels().setBordered, NO);
        send<void>(textField, sels().setDrawsBackground, NO);
        send<void>(window, sels().setContentView, textField);
    }

    // Every line of the text carries the control font; one attribute run over
    // the whole text is the same as one per line joined by line feeds.
    const id font = send<id>(classNamed("NSFont"), sels().controlContentFontOfSize, CGFloat(0));
    // controlContentFontOfSize: with size 0 gives the default size; the dictionary carries only
    // the font attribute.
    const id attributes = send<id>(classNamed("NSDictionary"), sels().dictionaryWithObject, font, NSFontAttributeName);
    const id attributed = send<id>(send<id>(classNamed("NSAttributedString"), sels().alloc),
                                   sels().initWithStringAttributes, nsStringFromUTF8(text), attributes);
    send<void>(textField, sels().setAttributedStringValue, attributed);
    // The field holds the value it was given, so the reference from alloc ends here.
    send<void>(attributed, sels().release);
    send<void>(textField, sels().sizeToFit);
    // sizeToFit shrinks the field to its text, and these bounds set the window's size.
    const NSSize size = send<NSRect>(textField, sels().bounds).size;

    const id view = frame->nsView;
    // The rectangle's bottom-left corner goes to window base coordinates (toView nil), then to the
    // screen.
    const NSPoint inWindow = send<NSPoint>(view, sels().convertPointToView, CGPointMake(rect.left, rect.bottom), nil);
    const NSPoint onScreen = send<NSPoint>(send<id>(view, axo::objc::sel("window")), sels().convertBaseToScreen, inWindow);
    // Example: a rectangle 100 wide and text 60 wide put the window 20 to the right of the corner,
    // centred; its top sits kGapBelow under that point.
    const NSRect placed = CGRectMake(onScreen.x + (rect.getWidth() - size.width) / 2,
                                     onScreen.y - (size.height + kGapBelow), size.width, size.height);
    send<void>(window, sels().setFrameDisplay, placed, NO);
    send<void>(window, sels().setAlphaValue, CGFloat(kStartAlpha));
    send<void>(window, sels().orderFront, nil);
}

CMessageResult CocoaTooltipWindow::notify(CBaseObject*, IdStringPtr message)
{
    // Any other message is answered as unknown.
    if (message != kMsgTimerFired)
        return kMessageUnknown;
    // Example: an alpha of 0.5 with a step of 0.25 gives 0.25 on the first tick and 0 on the
    // second, when the window is ordered out; the timer itself is released by the next show or the
    // destructor.
    const CGFloat alpha = send<CGFloat>(window, sels().alphaValue) - CGFloat(kFadeStep);
    if (alpha <= 0)
        send<void>(window, sels().orderOut, nil);
    else
        send<void>(window, sels().setAlphaValue, alpha);
    return kMessageNotified;
}

// ---------------------------------------------------------------------------
// NSViewFrame: tooltips

bool NSViewFrame::showTooltip(const CRect& rect, UTF8StringPtr utf8Text)
{
    // Created on first use and kept for the frame's later tooltips.
    if (!tooltipWindow)
        tooltipWindow = new CocoaTooltipWindow();
    tooltipWindow->show(this, rect, utf8Text);
    return true;
}

bool NSViewFrame::hideTooltip()
{
    // False only when no tooltip has been shown yet.
    if (!tooltipWindow)
        return false;
    // A fade that is already running is left alone rather than restarted.
    if (tooltipWindow->fadeTimer)
        return true;
    tooltipWindow->fadeTimer = new CLatticeTimer(tooltipWindow, CocoaTooltipWindow::kFadeIntervalMs);
    tooltipWindow->fadeTimer->start();
    // Calling notify at once applies the first fade step now instead of one interval later.
    tooltipWindow->notify(tooltipWindow->fadeTimer, kMsgTimerFired);
    return true;
}

} // namespace Lattice
