/*
 * Shows one text tooltip per frame in a borderless, click-through window centred below a view, and
 * fades it out or drops it at once. showTooltip finds the frame's CocoaTooltipWindow through the
 * pointer kept in the 'cttw' attribute and creates one on first use; show builds the window
 * lazily, fits it to the text and places it in screen coordinates. hideTooltip either releases the
 * object or starts a fade, in which a CLatticeTimer calls notify to lower the window's alpha until
 * the object releases itself. The destructor stops the timer, removes the attribute and closes the
 * window.
 */
#include "lattice-compact/cocoa/CocoaTooltipWindow.h"

#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CLatticeTimer.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"
#include "lattice-compact/cocoa/CocoaTextField.h"

#include "common/objc/Cocoa.h"

#include <CoreGraphics/CGWindowLevel.h>

namespace Lattice {

using axo::objc::send;

namespace {

// Every selector this file sends, interned once.
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL release = axo::objc::sel("release");
    SEL initWindow = axo::objc::sel("initWithContentRect:styleMask:backing:defer:");
    SEL initWithFrame = axo::objc::sel("initWithFrame:");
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
    SEL bounds = axo::objc::sel("bounds");
    SEL setEditable = axo::objc::sel("setEditable:");
    SEL setSelectable = axo::objc::sel("setSelectable:");
    SEL setBezeled = axo::objc::sel("setBezeled:");
    SEL setBordered = axo::objc::sel("setBordered:");
    SEL setDrawsBackground = axo::objc::sel("setDrawsBackground:");
    SEL setStringValue = axo::objc::sel("setStringValue:");
    SEL sizeToFit = axo::objc::sel("sizeToFit");
    SEL window = axo::objc::sel("window");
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

// A fade lowers alpha by 0.05 every 10 ms from 0.95, so about 19 ticks, roughly 190 ms, pass
// before the tooltip is released.
constexpr CGFloat kShownAlpha = 0.95;
constexpr CGFloat kFadeStep = 0.05;
constexpr int32_t kFadeIntervalMs = 10;
constexpr CGFloat kGapBelowView = 4;

// The attribute holds the raw pointer bytes; a missing attribute, or one of another size, reads as
// no tooltip.
CocoaTooltipWindow* tooltipOf(const CFrame* frame)
{
    CocoaTooltipWindow* tooltip = nullptr;
    int64_t size = 0;
    if (!frame->getAttribute(kTooltipWindowAttribute, sizeof tooltip, &tooltip, size) || size != sizeof tooltip)
        return nullptr;
    return tooltip;
}

// The borderless, click-through window of a tooltip, its text field the
// content view. Count 1 for the caller.
id makeWindow(id& textField)
{
    // The 10 by 10 rectangle is only a starting size, which show replaces.
    const id window = send<id>(send<id>(objc_getClass("NSWindow"), sels().alloc), sels().initWindow,
                               CGRectMake(0, 0, 10, 10), NSBorderlessWindowMask, NSBackingStoreBuffered, BOOL(NO));
    if (!window)
        return nil;
    // Closing does not release the window; the destructor's single release ends it.
    send<void>(window, sels().setReleasedWhenClosed, BOOL(NO));
    send<void>(window, sels().setOpaque, BOOL(NO));
    send<void>(window, sels().setHasShadow, BOOL(YES));
    send<void>(window, sels().setLevel, NSInteger(CGWindowLevelForKey(kCGStatusWindowLevelKey)));
    send<void>(window, sels().setHidesOnDeactivate, BOOL(YES));
    // Mouse events pass through the window to whatever lies below, and the window hides when the
    // application deactivates.
    send<void>(window, sels().setIgnoresMouseEvents, BOOL(YES));
    send<void>(window, sels().setBackgroundColor,
               send<id>(objc_getClass("NSColor"), sels().colorWithDeviceRGBA, CGFloat(1.0), CGFloat(0.96),
                        CGFloat(0.76), CGFloat(1.0)));
    const NSRect contentFrame = send<NSRect>(send<id>(window, sels().contentView), sels().frame);
    textField = send<id>(send<id>(objc_getClass("NSTextField"), sels().alloc), sels().initWithFrame, contentFrame);
    // The text field cannot be edited or selected and draws no background, so the window's own
    // colour shows behind the text.
    send<void>(textField, sels().setEditable, BOOL(NO));
    send<void>(textField, sels().setSelectable, BOOL(NO));
    send<void>(textField, sels().setBezeled, BOOL(NO));
    send<void>(textField, sels().setBordered, BOOL(NO));
    send<void>(textField, sels().setDrawsBackground, BOOL(NO));
    send<void>(window, sels().setContentView, textField);
    send<void>(textField, sels().release);  // the window holds it
    return window;
}

} // namespace

// ---------------------------------------------------------------------------
// The free functions
// ---------------------------------------------------------------------------
void showTooltip(CView* view, const char* text)
{
    CFrame* const frame = view ? view->getFrame() : nullptr;
    if (!frame)
        return;
    CocoaTooltipWindow* tooltip = tooltipOf(frame);
    if (!tooltip) {
        // The pointer itself is copied into the attribute, and tooltipOf reads it back with its
        // size.
        tooltip = new CocoaTooltipWindow();
        frame->setAttribute(kTooltipWindowAttribute, sizeof tooltip, &tooltip);
    }
    tooltip->show(view, text);
}

void hideTooltip(CFrame* frame, bool immediately)
{
    CocoaTooltipWindow* const tooltip = frame ? tooltipOf(frame) : nullptr;
    if (!tooltip)
        return;
    // An immediate hide destroys the object and its window now; otherwise the fade ends with the
    // same release.
    if (immediately)
        tooltip->release();
    else
        tooltip->startFade();
}

// ---------------------------------------------------------------------------
// CocoaTooltipWindow
// ---------------------------------------------------------------------------
CocoaTooltipWindow::~CocoaTooltipWindow()
{
    // The timer is released first, so no further tick reaches this object.
    if (fadeTimer)
        fadeTimer->release();
    if (frame)
        frame->removeAttribute(kTooltipWindowAttribute);
    if (window) {
        // The window is ordered out before its release, so it leaves the screen even if something
        // else still holds it.
        send<void>(window, sels().orderOut, nil);
        send<void>(window, sels().release);
    }
}

void CocoaTooltipWindow::show(CView* view, const char* text)
{
    // A fade in progress is cancelled, so a tooltip shown again stays visible.
    if (fadeTimer) {
        fadeTimer->release();
        fadeTimer = nullptr;
    }
    // The frame is remembered so the destructor can remove its attribute.
    frame = view->getFrame();
    const id nativeView = static_cast<id>(frame->getNativeView());
    if (!window)
        window = makeWindow(textField);
    if (!window)
        return;

    send<void>(textField, sels().setStringValue, stringOfUTF8(text));
    send<void>(textField, sels().sizeToFit);
    const NSRect textBounds = send<NSRect>(textField, sels().bounds);
    const CGFloat width = textBounds.size.width;
    const CGFloat height = textBounds.size.height;

    const CRect& viewSize = view->getViewSizeRef();
    // The view's left-bottom corner goes to frame coordinates, then to window coordinates through
    // the native view, then to screen coordinates.
    const CPoint corner = view->convertToFrame(CPoint(viewSize.left, viewSize.bottom));
    const NSPoint inWindow = send<NSPoint>(nativeView, sels().convertPointToView, CGPointMake(corner.x, corner.y), nil);
    const NSPoint onScreen = send<NSPoint>(send<id>(nativeView, sels().window), sels().convertBaseToScreen, inWindow);

    // Example: a view 100 wide with text 60 wide starts 20 right of the corner. The window's top
    // lies kGapBelowView below the view's bottom, since screen y grows upward.
    const NSRect placed = CGRectMake(onScreen.x + (viewSize.width() - width) * 0.5, onScreen.y - (height + kGapBelowView),
                                     width, height);
    send<void>(window, sels().setFrameDisplay, placed, BOOL(NO));
    send<void>(window, sels().setAlphaValue, kShownAlpha);
    send<void>(window, sels().orderFront, nil);
}

void CocoaTooltipWindow::startFade()
{
    // A fade already running is left alone, so a second hide does not start a second timer.
    if (fadeTimer)
        return;
    fadeTimer = new CLatticeTimer(this, kFadeIntervalMs);
    fadeTimer->start();
}

int64_t CocoaTooltipWindow::notify(CBaseObject*, const char* message)
{
    // The message is compared by address, so only the kMsgTimerFired constant itself counts as a
    // tick.
    if (message != kMsgTimerFired)
        return 0;
    const CGFloat alpha = send<CGFloat>(window, sels().alphaValue) - kFadeStep;
    // Example: from 0.95 a tick gives 0.90. A step that reaches zero or below releases the object
    // instead of setting alpha.
    if (alpha > 0)
        send<void>(window, sels().setAlphaValue, alpha);
    else
        release();  // the timer, the attribute and the window go with it
    return 1;
}

} // namespace Lattice
