/*
 * Builds an NSView subclass at run time, once per process, whose methods are plain C functions,
 * and ties each instance to an NSViewFrame through a pointer ivar. AppKit calls reach those
 * functions, which look up the frame and its callback and turn focus, key-window changes, mouse
 * and key events, drawing and cursor updates into calls on the core's callback. A view whose ivar
 * has been cleared ignores these calls. The NSViewFrame constructor makes the view, and its
 * destructor clears the ivar, removes the observers, takes the view out of its parent and releases
 * it. The frame's own methods drive the view for size, invalidation, scrolling, cursors, pointer
 * queries and offscreen contexts.
 */
#include "lattice/platform/mac/NSViewFrame.h"

#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CGDrawContext.h"
#include "lattice/platform/mac/CocoaTextEdit.h"
#include "lattice/platform/mac/CocoaTooltipWindow.h"
#include "lattice/platform/mac/MacClipboard.h"
#include "lattice/platform/mac/NSViewOptionMenu.h"
#include "lattice/platform/mac/RuntimeClasses.h"

#include <Carbon/CarbonEvents.h>

#include <cstdio>

namespace Lattice {

using axo::objc::send;
using axo::objc::sendSuper;

namespace {

// Every selector this file sends, interned once.
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL release = axo::objc::sel("release");
    SEL autorelease = axo::objc::sel("autorelease");
    SEL initWithFrame = axo::objc::sel("initWithFrame:");
    SEL initWithNSViewFrame = axo::objc::sel("initWithNSViewFrame:parent:andSize:");
    SEL addSubview = axo::objc::sel("addSubview:");
    SEL removeFromSuperview = axo::objc::sel("removeFromSuperview");
    SEL setFocusRingType = axo::objc::sel("setFocusRingType:");
    SEL window = axo::objc::sel("window");
    SEL superview = axo::objc::sel("superview");
    SEL bounds = axo::objc::sel("bounds");
    SEL frame = axo::objc::sel("frame");
    SEL setFrame = axo::objc::sel("setFrame:");
    SEL autoresizingMask = axo::objc::sel("autoresizingMask");
    SEL setAutoresizingMask = axo::objc::sel("setAutoresizingMask:");
    SEL convertPointToView = axo::objc::sel("convertPoint:toView:");
    SEL convertPointFromView = axo::objc::sel("convertPoint:fromView:");
    SEL convertBaseToScreen = axo::objc::sel("convertBaseToScreen:");
    SEL convertScreenToBase = axo::objc::sel("convertScreenToBase:");
    SEL screens = axo::objc::sel("screens");
    SEL objectAtIndex = axo::objc::sel("objectAtIndex:");
    SEL count = axo::objc::sel("count");
    SEL mouseLocationOutsideOfEventStream = axo::objc::sel("mouseLocationOutsideOfEventStream");
    SEL mouseLocation = axo::objc::sel("mouseLocation");
    SEL respondsToSelector = axo::objc::sel("respondsToSelector:");
    SEL performSelector = axo::objc::sel("performSelector:");
    SEL set = axo::objc::sel("set");
    SEL arrowCursor = axo::objc::sel("arrowCursor");
    SEL resizeLeftRightCursor = axo::objc::sel("resizeLeftRightCursor");
    SEL resizeUpDownCursor = axo::objc::sel("resizeUpDownCursor");
    SEL crosshairCursor = axo::objc::sel("crosshairCursor");
    SEL dragCopyCursor = axo::objc::sel("dragCopyCursor");
    SEL copyDragCursor = axo::objc::sel("_copyDragCursor");
    SEL operationNotAllowedCursor = axo::objc::sel("operationNotAllowedCursor");
    SEL openHandCursor = axo::objc::sel("openHandCursor");
    SEL setNeedsDisplayInRect = axo::objc::sel("setNeedsDisplayInRect:");
    SEL scrollRectBy = axo::objc::sel("scrollRect:by:");
    SEL currentContext = axo::objc::sel("currentContext");
    SEL graphicsPort = axo::objc::sel("graphicsPort");
    SEL getRectsBeingDrawn = axo::objc::sel("getRectsBeingDrawn:count:");
    SEL initTrackingArea = axo::objc::sel("initWithRect:options:owner:userInfo:");
    SEL addTrackingArea = axo::objc::sel("addTrackingArea:");
    SEL isKeyWindow = axo::objc::sel("isKeyWindow");
    SEL firstResponder = axo::objc::sel("firstResponder");
    SEL makeFirstResponder = axo::objc::sel("makeFirstResponder:");
    SEL isKindOfClass = axo::objc::sel("isKindOfClass:");
    SEL defaultCenter = axo::objc::sel("defaultCenter");
    SEL removeObserver = axo::objc::sel("removeObserver:");
    SEL addObserver = axo::objc::sel("addObserver:selector:name:object:");
    SEL windowKeyStateChanged = axo::objc::sel("windowKeyStateChanged:");
    SEL name = axo::objc::sel("name");
    SEL isEqualToString = axo::objc::sel("isEqualToString:");
    SEL buttonNumber = axo::objc::sel("buttonNumber");
    SEL type = axo::objc::sel("type");
    SEL modifierFlags = axo::objc::sel("modifierFlags");
    SEL clickCount = axo::objc::sel("clickCount");
    SEL locationInWindow = axo::objc::sel("locationInWindow");
    SEL deltaX = axo::objc::sel("deltaX");
    SEL deltaY = axo::objc::sel("deltaY");
    SEL onMouseDown = axo::objc::sel("onMouseDown:");
    SEL onMouseUp = axo::objc::sel("onMouseUp:");
    SEL onMouseMoved = axo::objc::sel("onMouseMoved:");
    SEL keyDown = axo::objc::sel("keyDown:");
    SEL keyUp = axo::objc::sel("keyUp:");
    SEL nextResponder = axo::objc::sel("nextResponder");
    SEL selectKeyViewPrecedingView = axo::objc::sel("selectKeyViewPrecedingView:");
    SEL selectKeyViewFollowingView = axo::objc::sel("selectKeyViewFollowingView:");
    SEL dealloc = axo::objc::sel("dealloc");
};

// The function-local static is initialised thread-safely on first use, so every later call returns
// the same table.
const Selectors& sels()
{
    static const Selectors selectors;
    return selectors;
}

// Name of the pointer ivar that links a view instance to its NSViewFrame; it is added to the class
// before registration.
constexpr const char* kFrameIvar = "_nsViewFrame";

// Converts an origin and size to left/top/right/bottom; e.g. origin (10,20) with size 30x40 gives
// (10,20,40,60). The view is flipped, so top is the smaller y.
CRect rectOf(const NSRect& r)
{
    return CRect(r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height);
}

// The inverse of rectOf: width is right minus left, height is bottom minus top.
NSRect nsRectOf(const CRect& r)
{
    return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The frame a view belongs to, or null; an object of another class reads as frameless.
NSViewFrame* frameOf(id self) { return static_cast<NSViewFrame*>(runtimeIvarPointer(self, kFrameIvar)); }

void setFrameOf(id self, NSViewFrame* frame) { setRuntimeIvarPointer(self, kFrameIvar, frame); }

// The frame when it can take calls (it and its callback set).
IPlatformFrameCallback* callbackOf(id self, NSViewFrame** frameOut = nullptr)
{
    NSViewFrame* const frame = frameOf(self);
    if (frameOut)
        *frameOut = frame;
    return frame ? frame->getCallback() : nullptr;
}

// A nil view for the conversion means window coordinates, so the point is taken from the window
// into this view.
CPoint viewPoint(id view, NSPoint windowPoint)
{
    const NSPoint p = send<NSPoint>(view, sels().convertPointFromView, windowPoint, nil);
    return CPoint(p.x, p.y);
}

// The pointer now, in the view's coordinates.
CPoint currentPointerInView(id view)
{
    // Reads the pointer's screen location, converts it to window base coordinates and then into
    // the view.
    const id window = send<id>(view, sels().window);
    const NSPoint screen = send<NSPoint>(objc_getClass("NSEvent"), sels().mouseLocation);
    return viewPoint(view, send<NSPoint>(window, sels().convertScreenToBase, screen));
}

// Maps each AppKit modifier flag to its toolkit bit; flags without a toolkit bit are dropped.
CButtonState modifierBits(NSUInteger flags)
{
    CButtonState buttons = 0;
    if (flags & NSShiftKeyMask)
        buttons |= kShift;
    if (flags & NSCommandKeyMask)
        buttons |= kCommand;
    if (flags & NSAlternateKeyMask)
        buttons |= kOption;
    if (flags & NSControlKeyMask)
        buttons |= kControlKey;
    return buttons;
}

CButtonState buttonBits(id event)
{
    // A move reports no buttons, whatever button number the event carries.
    if (send<NSUInteger>(event, sels().type) == NSMouseMoved)
        return 0;
    switch (send<NSInteger>(event, sels().buttonNumber))
    {
        case 0:
            // Control held with the primary button counts as a right press; e.g. a control-click
            // gives kRButton.
            return (send<NSUInteger>(event, sels().modifierFlags) & NSControlKeyMask) ? kRButton : kLButton;
        case 1: return kRButton;
        case 2: return kMButton;
        case 3: return kButton4;
        case 4: return kButton5;
        // Button numbers beyond 4 report no button.
        default: return 0;
    }
}

bool isNSViewOrInside(id responder, id view)
{
    // A responder that is not a view, such as the window itself, or nil, never counts as inside.
    if (!responder || !send<BOOL>(responder, sels().isKindOfClass, objc_getClass("NSView")))
        return false;
    // Walks up the superview chain from the responder; the view itself counts as inside.
    for (id v = responder; v; v = send<id>(v, sels().superview))
        if (v == view)
            return true;
    return false;
}

// The window's first responder is this view or lies inside it.
bool focusInside(id self)
{
    const id window = send<id>(self, sels().window);
    return isNSViewOrInside(send<id>(window, sels().firstResponder), self);
}

// --- Lattice_NSView methods ------------------------------------------------

id viewInit(id self, SEL, NSViewFrame* frame, id parent, const CRect* size)
{
    // Initialised through NSView's own initialiser with the requested rect; the frame and the size
    // arrive as raw pointers.
    self = sendSuper<id>(gViewClass, self, sels().initWithFrame, nsRectOf(*size));
    if (!self)
        return nil;
    // Balanced by the decrement in viewDealloc.
    countRuntimeInstance(kViewSlot, 1);
    // Set before addSubview, so that the calls made as the view joins the window find the frame
    // through the ivar.
    setFrameOf(self, frame);
    // Entering the parent's window already calls into the frame.
    if (!frame->nsView)
        frame->nsView = self;
    // The parent takes the view; the reference from alloc stays with the frame and is released in
    // its destructor.
    send<void>(parent, sels().addSubview, self);
    static const SEL arrayWithObjects = axo::objc::sel("arrayWithObjects:");
    // Accepts drops of text, file names, colours and the toolkit's binary drag type; the list ends
    // with nil for the variadic call.
    send<void>(self, axo::objc::sel("registerForDraggedTypes:"),
               axo::objc::sendVariadic<id>(objc_getClass("NSArray"), arrayWithObjects, NSStringPboardType,
                                           NSFilenamesPboardType, NSColorPboardType, binaryDragType(), nil));
    send<void>(self, sels().setFocusRingType, NSFocusRingTypeNone);
    return self;
}

void viewDealloc(id self, SEL)
{
    // Observers are removed here as well, because a view can outlive its frame and still be
    // registered for window notifications.
    countRuntimeInstance(kViewSlot, -1);
    send<void>(send<id>(objc_getClass("NSNotificationCenter"), sels().defaultCenter), sels().removeObserver, self);
    sendSuper<void>(gViewClass, self, sels().dealloc);
}

// Constant answers: yes for isFlipped, acceptsFirstResponder and canBecomeKeyView, no for
// isOpaque, and yes to first-mouse clicks so that a click in an inactive window reaches the view.
BOOL answerYes(id, SEL) { return YES; }
BOOL answerNo(id, SEL) { return NO; }
BOOL acceptsFirstMouse(id, SEL, id) { return YES; }

BOOL becomeFirstResponder(id self, SEL)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    // A view without a frame refuses focus.
    if (!callback)
        return NO;
    // Activation is reported only when the window is key; otherwise windowKeyStateChanged reports
    // it when the window becomes key.
    if (send<BOOL>(send<id>(self, sels().window), sels().isKeyWindow))
        callback->platformOnActivate(true);
    return YES;
}

BOOL resignFirstResponder(id self, SEL)
{
    NSViewFrame* frame = nullptr;
    IPlatformFrameCallback* const callback = callbackOf(self, &frame);
    // A view whose frame is gone lets the focus go, so it cannot keep it.
    if (!callback)
        return YES;
    const id window = send<id>(self, sels().window);
    const id responder = send<id>(window, sels().firstResponder);
    // When the new responder is not a view, for example the window, the frame is not deactivated.
    if (!responder || !send<BOOL>(responder, sels().isKindOfClass, objc_getClass("NSView")))
        return YES;
    // While makeSubViewFirstResponder moves focus to a view inside this one in a key window, the
    // frame stays active.
    if (frame->subViewFocusSwitch && isNSViewOrInside(responder, self) && send<BOOL>(window, sels().isKeyWindow))
        return YES;
    callback->platformOnActivate(false);
    return YES;
}

void makeSubViewFirstResponder(id self, SEL, id view)
{
    NSViewFrame* frame = nullptr;
    if (!callbackOf(self, &frame))
        return;
    // The flag is raised only for the length of makeFirstResponder, so that resignFirstResponder,
    // called from within it, can tell this switch apart from a real loss of focus.
    frame->subViewFocusSwitch = true;
    send<BOOL>(send<id>(self, sels().window), sels().makeFirstResponder, view);
    frame->subViewFocusSwitch = false;
}

void viewDidMoveToWindow(id self, SEL)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    if (!callback)
        return;
    const id center = send<id>(objc_getClass("NSNotificationCenter"), sels().defaultCenter);
    // Old observers are dropped first, so a move between windows leaves no registration on the old
    // window and a repeated move does not register twice.
    send<void>(center, sels().removeObserver, self);
    const id window = send<id>(self, sels().window);
    // A view taken out of its window observes nothing and reports no activation change.
    if (!window)
        return;
    send<void>(center, sels().addObserver, self, sels().windowKeyStateChanged, NSWindowDidBecomeKeyNotification,
               window);
    send<void>(center, sels().addObserver, self, sels().windowKeyStateChanged, NSWindowDidResignKeyNotification,
               window);
    // The current key state is reported as soon as the view joins a window.
    callback->platformOnActivate(send<BOOL>(window, sels().isKeyWindow) != NO);
}

void windowKeyStateChanged(id self, SEL, id notification)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    // Key-window changes matter only while focus is in this view or a view inside it.
    if (!callback || !focusInside(self))
        return;
    const id name = send<id>(notification, sels().name);
    callback->platformOnActivate(send<BOOL>(name, sels().isEqualToString, NSWindowDidBecomeKeyNotification) != NO);
}

void updateTrackingAreas(id self, SEL selector)
{
    NSViewFrame* frame = nullptr;
    if (!callbackOf(self, &frame))
        return;
    // The frame installs its tracking area only once; the super call still runs on every update.
    frame->updateTrackingArea();
    sendSuper<void>(gViewClass, self, selector);
}

void drawRect(id self, SEL, NSRect rect)
{
    NSViewFrame* frame = nullptr;
    // The rect argument is not used; the frame asks the view for each rect being drawn.
    if (callbackOf(self, &frame))
        frame->drawDirtyRects(rect);
}

BOOL onMouseDown(id self, SEL, id event)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    if (!callback)
        return NO;
    CButtonState buttons = buttonBits(event);
    // Any click count of 2 or more, a triple click included, is reported as a double click.
    if (send<NSInteger>(event, sels().clickCount) >= 2)
        buttons |= kDoubleClick;
    // The frame is activated before the press reaches it.
    send<BOOL>(send<id>(self, sels().window), sels().makeFirstResponder, self);
    buttons |= modifierBits(send<NSUInteger>(event, sels().modifierFlags));
    CPoint where = viewPoint(self, send<NSPoint>(event, sels().locationInWindow));
    // YES tells forwardMouse that the frame took the press; NO passes the event on to NSView.
    return callback->platformOnMouseDown(where, buttons) != kMouseEventNotHandled;
}

BOOL onMouseUpOrMoved(id self, id event, bool up)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    if (!callback)
        return NO;
    // Modifier bits are added to the button bits; a move carries modifiers only, since buttonBits
    // gives it none.
    const CButtonState buttons = buttonBits(event) | modifierBits(send<NSUInteger>(event, sels().modifierFlags));
    CPoint where = viewPoint(self, send<NSPoint>(event, sels().locationInWindow));
    const CMouseEventResult result =
        up ? callback->platformOnMouseUp(where, buttons) : callback->platformOnMouseMoved(where, buttons);
    return result != kMouseEventNotHandled;
}

BOOL onMouseUp(id self, SEL, id event) { return onMouseUpOrMoved(self, event, true); }
BOOL onMouseMoved(id self, SEL, id event) { return onMouseUpOrMoved(self, event, false); }

// Each AppKit mouse selector hands the event on; what the frame leaves goes to
// NSView's own implementation, found from this module's class.
template <SEL Selectors::*Handler>
void forwardMouse(id self, SEL selector, id event)
{
    // The handler selector is picked at compile time from Selectors, while the original selector
    // is kept, so super receives e.g. rightMouseDown: rather than onMouseDown:.
    if (!send<BOOL>(self, sels().*Handler, event))
        sendSuper<void>(gViewClass, self, selector, event);
}

void scrollWheel(id self, SEL, id event)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    if (!callback)
        return;
    const CButtonState buttons = modifierBits(send<NSUInteger>(event, sels().modifierFlags));
    const CPoint where = viewPoint(self, send<NSPoint>(event, sels().locationInWindow));
    const CGFloat dx = send<CGFloat>(event, sels().deltaX);
    const CGFloat dy = send<CGFloat>(event, sels().deltaY);
    // Each axis with a nonzero delta is reported separately, horizontal first: a diagonal scroll
    // gives two calls, and an event with no delta gives none.
    if (dx != 0)
    {
        // The delta is narrowed to float for the callback.
        const float distance = static_cast<float>(dx);
        callback->platformOnMouseWheel(where, kMouseWheelAxisX, distance, buttons);
    }
    if (dy != 0)
    {
        const float distance = static_cast<float>(dy);
        callback->platformOnMouseWheel(where, kMouseWheelAxisY, distance, buttons);
    }
}

void mouseEnteredOrExited(id self, id event, bool entered)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    if (!callback)
        return;
    const CButtonState buttons = modifierBits(send<NSUInteger>(event, sels().modifierFlags));
    // The event's location is not used; the pointer position is read again from the screen.
    CPoint where = currentPointerInView(self);
    // Entering is reported as a move, so the frame gets no separate entered call.
    if (entered)
        callback->platformOnMouseMoved(where, buttons);
    else
        callback->platformOnMouseExited(where, buttons);
}

void mouseEntered(id self, SEL, id event) { mouseEnteredOrExited(self, event, true); }
void mouseExited(id self, SEL, id event) { mouseEnteredOrExited(self, event, false); }

void cursorUpdate(id self, SEL, id)
{
    NSViewFrame* frame = nullptr;
    if (callbackOf(self, &frame))
        frame->setMouseCursor(frame->lastCursor);
}

void keyDown(id self, SEL selector, id event)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    if (!callback)
        return;
    AxoKeyCode key = keyCodeFromEvent(event);
    // A key the frame handles stops here.
    if (callback->platformOnKeyDown(key))
        return;
    // An unhandled Tab moves key-view focus within the window, backwards when Shift is held.
    if (key.virtualKey == kAxoKeyTab)
    {
        const id window = send<id>(self, sels().window);
        send<void>(window,
                   (key.modifiers & kAxoModifierShift) ? sels().selectKeyViewPrecedingView
                                                       : sels().selectKeyViewFollowingView,
                   self);
        return;
    }
    // Any other unhandled key goes up the responder chain with the original selector.
    send<void>(send<id>(self, sels().nextResponder), selector, event);
}

void keyUp(id self, SEL selector, id event)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    if (!callback)
        return;
    AxoKeyCode key = keyCodeFromEvent(event);
    if (!callback->platformOnKeyUp(key))
        send<void>(send<id>(self, sels().nextResponder), selector, event);
}

BOOL performKeyEquivalent(id self, SEL, id event)
{
    IPlatformFrameCallback* const callback = callbackOf(self);
    // Only a frame with focus inside it takes key equivalents; the return value tells AppKit
    // whether the key was consumed.
    if (!callback || !focusInside(self))
        return NO;
    AxoKeyCode key = keyCodeFromEvent(event);
    return callback->platformOnKeyDown(key) ? YES : NO;
}

} // namespace

void buildNSViewClass()
{
    // The class is built once; if the build fails, gViewClass stays null and the next call tries
    // again.
    if (gViewClass)
        return;
    // A null result leaves the class unbuilt, and frame construction then fails as well.
    gViewClass = makeUniqueRuntimeClass("Lattice_NSView", "NSView");
    if (!gViewClass)
        return;
    const Class cls = gViewClass;

    char drawRectTypes[128];
    // The type string for drawRect: carries the rect struct's encoding.
    std::snprintf(drawRectTypes, sizeof drawRectTypes, "v@:@:%s:", "{CGRect={CGPoint=dd}{CGSize=dd}}");

    addRuntimeMethod(cls, "initWithNSViewFrame:parent:andSize:", viewInit, "@@:@:^:^:^:");
    addRuntimeMethod(cls, "dealloc", viewDealloc, "v@:@:");
    addRuntimeMethod(cls, "updateTrackingAreas", updateTrackingAreas, "v@:@:");
    addRuntimeMethod(cls, "viewDidMoveToWindow", viewDidMoveToWindow, "v@:@:");
    addRuntimeMethod(cls, "windowKeyStateChanged:", windowKeyStateChanged, "v@:@:^:");
    addRuntimeMethod(cls, "isFlipped", answerYes, "B@:@:");
    addRuntimeMethod(cls, "acceptsFirstResponder", answerYes, "B@:@:");
    addRuntimeMethod(cls, "becomeFirstResponder", becomeFirstResponder, "B@:@:");
    addRuntimeMethod(cls, "resignFirstResponder", resignFirstResponder, "B@:@:");
    addRuntimeMethod(cls, "canBecomeKeyView", answerYes, "B@:@:");
    addRuntimeMethod(cls, "isOpaque", answerNo, "B@:@:");
    addRuntimeMethod(cls, "drawRect:", drawRect, drawRectTypes);
    addRuntimeMethod(cls, "onMouseDown:", onMouseDown, "B@:@:^:");
    addRuntimeMethod(cls, "onMouseUp:", onMouseUp, "B@:@:^:");
    addRuntimeMethod(cls, "onMouseMoved:", onMouseMoved, "B@:@:^:");
    // Left, right and other presses, releases and drags all go through forwardMouse; every kind of
    // drag is reported as a move.
    for (const char* s : {"mouseDown:", "rightMouseDown:", "otherMouseDown:"})
        addRuntimeMethod(cls, s, forwardMouse<&Selectors::onMouseDown>, "v@:@:^:");
    for (const char* s : {"mouseUp:", "rightMouseUp:", "otherMouseUp:"})
        addRuntimeMethod(cls, s, forwardMouse<&Selectors::onMouseUp>, "v@:@:^:");
    for (const char* s : {"mouseMoved:", "mouseDragged:", "rightMouseDragged:", "otherMouseDragged:"})
        addRuntimeMethod(cls, s, forwardMouse<&Selectors::onMouseMoved>, "v@:@:^:");
    addRuntimeMethod(cls, "scrollWheel:", scrollWheel, "v@:@:^:");
    addRuntimeMethod(cls, "mouseEntered:", mouseEntered, "v@:@:^:");
    addRuntimeMethod(cls, "mouseExited:", mouseExited, "v@:@:^:");
    addRuntimeMethod(cls, "cursorUpdate:", cursorUpdate, "v@:@:^:");
    addRuntimeMethod(cls, "acceptsFirstMouse:", acceptsFirstMouse, "B@:@:^:");
    addRuntimeMethod(cls, "performKeyEquivalent:", performKeyEquivalent, "B@:@:^:");
    addRuntimeMethod(cls, "keyDown:", keyDown, "v@:@:^:");
    addRuntimeMethod(cls, "keyUp:", keyUp, "v@:@:^:");
    addRuntimeMethod(cls, "makeSubViewFirstResponder:", makeSubViewFirstResponder, "v@:@:^:");
    // The drop-target methods are added by the clipboard code.
    addDragMethods(cls);
    // The ivar has to be added before objc_registerClassPair, because a registered class can no
    // longer gain ivars.
    addRuntimePointerIvar(cls, kFrameIvar);
    objc_registerClassPair(cls);
}

// --- NSViewFrame -------------------------------------------------------------

NSViewFrame::NSViewFrame(IPlatformFrameCallback* callback, const CRect& size, id parent)
: callback(callback)
{
    // The class is built on the first frame; if that fails, nsView stays nil and createNSViewFrame
    // releases the frame.
    buildNSViewClass();
    if (!gViewClass)
        return;
    const id view = send<id>(gViewClass, sels().alloc);
    // viewInit sets nsView before adding the view to its parent; this assignment stores the same
    // view, or nil when init failed.
    nsView = send<id>(view, sels().initWithNSViewFrame, this, parent, &size);
}

NSViewFrame::~NSViewFrame()
{
    // The tooltip window is released whether or not a view exists.
    if (tooltipWindow)
        tooltipWindow->release();
    tooltipWindow = nullptr;
    if (!nsView)
        return;
    send<void>(nsView, axo::objc::sel("unregisterDraggedTypes"));
    // A view the host still holds must find no frame when messaged later.
    setFrameOf(nsView, nullptr);
    // Removes the key-window observers, so no notification reaches the view once the frame is
    // gone.
    send<void>(send<id>(objc_getClass("NSNotificationCenter"), sels().defaultCenter), sels().removeObserver, nsView);
    send<void>(nsView, sels().removeFromSuperview);
    // Releases the reference from alloc; the superview's reference was dropped just above.
    send<void>(nsView, sels().release);
    nsView = nil;
}

bool NSViewFrame::getGlobalPosition(CPoint& position) const
{
    const NSRect bounds = send<NSRect>(nsView, sels().bounds);
    // Converts the bounds origin, which is the top-left corner in this flipped view, to window and
    // then screen coordinates, where y grows upward.
    const NSPoint inWindow = send<NSPoint>(nsView, sels().convertPointToView, bounds.origin, nil);
    const NSPoint onScreen = send<NSPoint>(send<id>(nsView, sels().window), sels().convertBaseToScreen, inWindow);
    const id screens = send<id>(objc_getClass("NSScreen"), sels().screens);
    NSRect screenFrame = CGRectZero;
    // y is flipped against the first screen's height, or against 0 when there is no screen; e.g.
    // height 900, origin y 0 and a view top at screen y 700 give y = 900 - 700 = 200.
    if (send<NSUInteger>(screens, sels().count) > 0)
        screenFrame = send<NSRect>(send<id>(screens, sels().objectAtIndex, NSUInteger(0)), sels().frame);
    position.x = onScreen.x;
    position.y = screenFrame.size.height - (onScreen.y + screenFrame.origin.y);
    return true;
}

bool NSViewFrame::setSize(const CRect& newSize)
{
    // The view's autoresizing mask is cleared for the setFrame: call and put back right after it.
    const NSUInteger mask = send<NSUInteger>(nsView, sels().autoresizingMask);
    send<void>(nsView, sels().setAutoresizingMask, NSViewNotSizable);
    send<void>(nsView, sels().setFrame, nsRectOf(newSize));
    send<void>(nsView, sels().setAutoresizingMask, mask);
    return true;
}

bool NSViewFrame::getSize(CRect& size) const
{
    // Reports the frame rect, in the superview's coordinates, not the bounds.
    size = rectOf(send<NSRect>(nsView, sels().frame));
    return true;
}

bool NSViewFrame::getCurrentMousePosition(CPoint& mousePosition) const
{
    const id window = send<id>(nsView, sels().window);
    // The window's pointer location is read directly rather than from an event, so it is current
    // at call time.
    mousePosition = viewPoint(nsView, send<NSPoint>(window, sels().mouseLocationOutsideOfEventStream));
    return true;
}

bool NSViewFrame::getCurrentMouseButtons(CButtonState& buttons) const
{
    // Carbon's button state is a bit set: bit 0 left, 1 right, 2 middle, 3 and 4 the extra buttons.
    const UInt32 pressed = GetCurrentButtonState();
    if (pressed & (1u << 0))
        buttons |= kLButton;
    if (pressed & (1u << 1))
        buttons |= kRButton;
    if (pressed & (1u << 2))
        buttons |= kMButton;
    if (pressed & (1u << 3))
        buttons |= kButton4;
    if (pressed & (1u << 4))
        buttons |= kButton5;
    const UInt32 modifiers = GetCurrentKeyModifiers();
    if (modifiers & cmdKey)
        buttons |= kCommand;
    if (modifiers & shiftKey)
        buttons |= kShift;
    if (modifiers & optionKey)
        buttons |= kOption;
    if (modifiers & controlKey)
        buttons |= kControlKey;
    // Control with a left press is reported as a right press without control; e.g. left, control
    // and shift become right and shift.
    if ((buttons & kControlKey) && (buttons & kLButton))
        buttons = (buttons & ~(kControlKey | kRButton | kLButton)) | kRButton;
    return true;
}

bool NSViewFrame::setMouseCursor(int32 cursorKind)
{
    // Stored before the lookup, so cursorUpdate reapplies this kind even when no cursor was found
    // for it.
    lastCursor = cursorKind;
    const id cursorClass = reinterpret_cast<id>(objc_getClass("NSCursor"));
    // An unknown selector raises inside the host: each dynamic one is asked first.
    auto dynamicCursor = [cursorClass](SEL selector) -> id {
        if (!send<BOOL>(cursorClass, sels().respondsToSelector, selector))
            return nil;
        return send<id>(cursorClass, sels().performSelector, selector);
    };
    id cursor = nil;
    // Kinds without a case get the arrow; when AppKit lacks a dynamic cursor, the call returns
    // false and leaves the current cursor in place.
    switch (cursorKind)
    {
        case 2: cursor = send<id>(cursorClass, sels().resizeLeftRightCursor); break;
        case 3: cursor = send<id>(cursorClass, sels().resizeUpDownCursor); break;
        case 4:
        case 5:
        case 6: cursor = send<id>(cursorClass, sels().crosshairCursor); break;
        case 7:
            // The public drag-copy selector is tried first, then the underscore-named one.
            cursor = dynamicCursor(sels().dragCopyCursor);
            if (!cursor)
                cursor = dynamicCursor(sels().copyDragCursor);
            break;
        case 8: cursor = dynamicCursor(sels().operationNotAllowedCursor); break;
        case 9: cursor = send<id>(cursorClass, sels().openHandCursor); break;
        default: cursor = send<id>(cursorClass, sels().arrowCursor); break;
    }
    if (!cursor)
        return false;
    send<void>(cursor, sels().set);
    return true;
}

bool NSViewFrame::invalidRect(const CRect& rect)
{
    send<void>(nsView, sels().setNeedsDisplayInRect, nsRectOf(rect));
    return true;
}

bool NSViewFrame::scrollRect(const CRect& src, const CPoint& distance)
{
    const NSRect r = nsRectOf(src);
    send<void>(nsView, sels().scrollRectBy, r, CGSizeMake(distance.x, distance.y));
    // After AppKit moves the pixels, the strip the content moved away from is invalidated; e.g. a
    // rect 100 wide moved 10 right invalidates l..l+10, and moved 10 left invalidates l+90..l+100.
    const CGFloat l = r.origin.x, t = r.origin.y, w = r.size.width, h = r.size.height;
    if (distance.x > 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(l, t, distance.x, h));
    else if (distance.x < 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(l + w + distance.x, t, -distance.x, h));
    // The same rule applies vertically: a positive distance invalidates the top strip, a negative
    // one the bottom strip.
    if (distance.y > 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(l, t, w, distance.y));
    else if (distance.y < 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(l, t + h + distance.y, w, -distance.y));
    return true;
}

IPlatformTextEdit* NSViewFrame::createPlatformTextEdit(IPlatformTextEditCallback* textEdit)
{
    return createCocoaTextEdit(nsView, textEdit);
}

IPlatformOptionMenu* NSViewFrame::createPlatformOptionMenu()
{
    return new NSViewOptionMenu();
}

COffscreenContext* NSViewFrame::createOffscreenContext(CCoord width, CCoord height)
{
    // The bitmap refuses sizes below 1 and buffers beyond 32 bits itself.
    CGBitmap* const bitmap = new CGBitmap(CPoint(width, height));
    // Zero bytes per row marks a bitmap whose buffer was not made.
    if (!bitmap->getBytesPerRow())
    {
        bitmap->release();
        return nullptr;
    }
    CGDrawContext* const context = new CGDrawContext(bitmap);
    // This function's reference to the bitmap ends here; the caller receives the context.
    bitmap->release();
    // A context without a Quartz context is released, and the caller gets null.
    if (!context->getCGContext())
    {
        context->release();
        return nullptr;
    }
    return context;
}

void NSViewFrame::drawDirtyRects(const NSRect&)
{
    const id graphicsContext = send<id>(objc_getClass("NSGraphicsContext"), sels().currentContext);
    const CGContextRef port = send<CGContextRef>(graphicsContext, sels().graphicsPort);
    // Without a Quartz port there is nothing to draw into.
    if (!port)
        return;
    // The context spans the whole bounds, and each rect being drawn is then passed to the callback
    // separately.
    CGDrawContext* const context = new CGDrawContext(port, rectOf(send<NSRect>(nsView, sels().bounds)));
    const NSRect* rects = nullptr;
    NSInteger count = 0;
    // AppKit reports the exact rects that need paint, which can cover less than the rect it passed
    // in.
    send<void>(nsView, sels().getRectsBeingDrawn, &rects, &count);
    // The callback is checked on each pass, so drawing stops if it is cleared during a draw.
    for (NSInteger i = 0; i < count && callback; ++i)
        callback->platformDrawRect(context, rectOf(rects[i]));
    // The drawing is ended before this function's reference to the context is released.
    context->endDraw();
    context->release();
}

void NSViewFrame::updateTrackingArea()
{
    // Installs at most one tracking area per frame, and only once a view exists.
    if (trackingAreaInstalled || !nsView)
        return;
    const CPoint where = currentPointerInView(nsView);
    const NSRect bounds = send<NSRect>(nsView, sels().bounds);
    NSUInteger options =
        NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved | NSTrackingActiveInActiveApp | NSTrackingInVisibleRect;
    // When the pointer is already inside as tracking starts, a move is reported at once and the
    // area is told to assume inside, since no entered event comes for it.
    if (CGRectContainsPoint(bounds, CGPointMake(where.x, where.y)))
    {
        CPoint inside = where;
        callback->platformOnMouseMoved(inside, 0);
        options |= NSTrackingAssumeInside;
    }
    const id area = send<id>(objc_getClass("NSTrackingArea"), sels().alloc);
    const id tracking = send<id>(area, sels().initTrackingArea, send<NSRect>(nsView, sels().frame), options, nsView, nil);
    // The view keeps the area; autorelease balances the alloc.
    send<void>(nsView, sels().addTrackingArea, send<id>(tracking, sels().autorelease));
    trackingAreaInstalled = true;
}

NSViewFrame* frameOfView(id view)
{
    // Null for a view of another class, or for a view whose frame has been destroyed.
    return frameOf(view);
}

IPlatformFrame* createNSViewFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent)
{
    NSViewFrame* const frame = new NSViewFrame(callback, size, reinterpret_cast<id>(parent));
    // A frame that got no view is released, and the caller gets null.
    if (!frame->nsView)
    {
        frame->release();
        return nullptr;
    }
    return frame;
}

} // namespace Lattice
