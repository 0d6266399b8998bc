// Contents
//   geometry and event conversion
//   Lattice_NSView methods: set-up, drawing, mouse, wheel, keys, drags
//   the class step
//   the frame view's free functions
#include "lattice-compact/cocoa/CocoaFrameView.h"

#include "common/objc/Cocoa.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaDragContainer.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"

#include <cstdio>
#include <initializer_list>

namespace Lattice {

using axo::objc::send;
using axo::objc::sendSuper;
using axo::objc::sendVariadic;

// The container of the drag now over a frame view. draggingEntered creates it, and draggingExited
// and performDragOperation drop it through releaseCurrentDrag. It is null between drags.
CocoaDragContainer* currentDragContainer = nullptr;

namespace {

// Every selector this file sends, interned once.
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL release = axo::objc::sel("release");
    SEL autorelease = axo::objc::sel("autorelease");
    SEL initWithFrame = axo::objc::sel("initWithFrame:");
    SEL initWithFrameAndSize = axo::objc::sel("initWithFrame:andSize:");
    SEL addSubview = axo::objc::sel("addSubview:");
    SEL removeFromSuperview = axo::objc::sel("removeFromSuperview");
    SEL registerForDraggedTypes = axo::objc::sel("registerForDraggedTypes:");
    SEL arrayWithObjects = axo::objc::sel("arrayWithObjects:");
    SEL initTrackingArea = axo::objc::sel("initWithRect:options:owner:userInfo:");
    SEL addTrackingArea = axo::objc::sel("addTrackingArea:");
    SEL setFocusRingType = axo::objc::sel("setFocusRingType:");
    SEL window = axo::objc::sel("window");
    SEL frame = axo::objc::sel("frame");
    SEL setFrame = axo::objc::sel("setFrame:");
    SEL autoresizingMask = axo::objc::sel("autoresizingMask");
    SEL setAutoresizingMask = axo::objc::sel("setAutoresizingMask:");
    SEL convertPointFromView = axo::objc::sel("convertPoint:fromView:");
    SEL convertScreenToBase = axo::objc::sel("convertScreenToBase:");
    SEL mouseLocation = axo::objc::sel("mouseLocation");
    SEL mouseLocationOutsideOfEventStream = axo::objc::sel("mouseLocationOutsideOfEventStream");
    SEL setNeedsDisplayInRect = axo::objc::sel("setNeedsDisplayInRect:");
    SEL scrollRectBy = axo::objc::sel("scrollRect:by:");
    SEL currentContext = axo::objc::sel("currentContext");
    SEL graphicsPort = axo::objc::sel("graphicsPort");
    SEL getRectsBeingDrawn = axo::objc::sel("getRectsBeingDrawn:count:");
    SEL makeFirstResponder = axo::objc::sel("makeFirstResponder:");
    SEL nextResponder = axo::objc::sel("nextResponder");
    SEL selectKeyViewPrecedingView = axo::objc::sel("selectKeyViewPrecedingView:");
    SEL selectKeyViewFollowingView = axo::objc::sel("selectKeyViewFollowingView:");
    SEL type = axo::objc::sel("type");
    SEL buttonNumber = axo::objc::sel("buttonNumber");
    SEL modifierFlags = axo::objc::sel("modifierFlags");
    SEL clickCount = axo::objc::sel("clickCount");
    SEL locationInWindow = axo::objc::sel("locationInWindow");
    SEL deltaX = axo::objc::sel("deltaX");
    SEL deltaY = axo::objc::sel("deltaY");
    SEL charactersIgnoringModifiers = axo::objc::sel("charactersIgnoringModifiers");
    SEL length = axo::objc::sel("length");
    SEL characterAtIndex = axo::objc::sel("characterAtIndex:");
    SEL keyCode = axo::objc::sel("keyCode");
    // These three are the view's own methods, registered in registerViewClass. forwardMouse sends
    // them by member pointer to learn whether the frame took the event.
    SEL onMouseDown = axo::objc::sel("onMouseDown:");
    SEL onMouseUp = axo::objc::sel("onMouseUp:");
    SEL onMouseMoved = axo::objc::sel("onMouseMoved:");
    SEL draggingPasteboard = axo::objc::sel("draggingPasteboard");
    SEL performSelector = axo::objc::sel("performSelector:");
    SEL set = axo::objc::sel("set");
    SEL arrowCursor = axo::objc::sel("arrowCursor");
    SEL resizeLeftRightCursor = axo::objc::sel("resizeLeftRightCursor");
    SEL resizeUpDownCursor = axo::objc::sel("resizeUpDownCursor");
    SEL crosshairCursor = axo::objc::sel("crosshairCursor");
    SEL copyDragCursor = axo::objc::sel("_copyDragCursor");
    SEL operationNotAllowedCursor = axo::objc::sel("operationNotAllowedCursor");
    SEL openHandCursor = axo::objc::sel("openHandCursor");
};

// A function-local static, so the selectors are interned on first use and the language makes that
// first initialisation happen once, even across threads.
const Selectors& sels()
{
    static const Selectors selectors;
    return selectors;
}

// Name of the pointer instance variable added in registerViewClass. It holds the owning CFrame,
// and every handler reads it through frameOf and returns early when it is null.
constexpr const char* kFrameIvar = "_latticeframe";
// Cursor type handed to CFrame::setCursor when a drag enters. setMouseCursor maps this same value
// to NSCursor's operationNotAllowedCursor.
constexpr int32_t kNotAllowedCursor = 8;

// ---------------------------------------------------------------------------
// Geometry and event conversion
// ---------------------------------------------------------------------------
NSRect nsRectOf(const CRect& r)
{
    // Converts edges to origin plus size. For example, left 10, top 20, right 110, bottom 70 gives
    // origin (10, 20) and size 100 by 50. No y flip is needed because the view answers YES to
    // isFlipped, so its origin is at the top left.
    return CGRectMake(static_cast<CGFloat>(r.left), static_cast<CGFloat>(r.top), static_cast<CGFloat>(r.right - r.left),
                      static_cast<CGFloat>(r.bottom - r.top));
}

// The inverse of nsRectOf. Origin and size are each cast to CCoord on their own before right and
// bottom are formed as origin plus size.
CRect rectOf(const NSRect& r)
{
    const CCoord left = static_cast<CCoord>(r.origin.x);
    const CCoord top = static_cast<CCoord>(r.origin.y);
    return CRect(left, top, left + static_cast<CCoord>(r.size.width), top + static_cast<CCoord>(r.size.height));
}

CPoint pointOf(const NSPoint& p) { return CPoint(static_cast<CCoord>(p.x), static_cast<CCoord>(p.y)); }

// A window point in the view, truncated.
CPoint viewPoint(id view, NSPoint windowPoint)
{
    // With nil as the source view, AppKit reads the point as window coordinates and maps it into
    // this flipped view's space.
    return pointOf(send<NSPoint>(view, sels().convertPointFromView, windowPoint, nil));
}

// Maps AppKit modifier flags onto Lattice button bits. Command sets kControl and the Control key
// sets kApple, so Shift+Command gives kShift | kControl.
CButtonState modifierButtons(NSUInteger flags)
{
    CButtonState buttons = 0;
    if (flags & NSShiftKeyMask)
        buttons |= kShift;
    if (flags & NSCommandKeyMask)
        buttons |= kControl;
    if (flags & NSAlternateKeyMask)
        buttons |= kAlt;
    if (flags & NSControlKeyMask)
        buttons |= kApple;
    return buttons;
}

// Builds the modifier byte of a KeyCodeRecord: 1 Shift, 2 Alternate, 4 Command, 8 Control, a
// different layout from modifierButtons. Alternate+Command gives 6. keyDown tests this byte
// against kKeyModifierShift.
uint8_t keyModifiers(NSUInteger flags)
{
    uint8_t modifiers = 0;
    if (flags & NSShiftKeyMask)
        modifiers |= 1;
    if (flags & NSAlternateKeyMask)
        modifiers |= 2;
    if (flags & NSCommandKeyMask)
        modifiers |= 4;
    if (flags & NSControlKeyMask)
        modifiers |= 8;
    return modifiers;
}

// One table row: a character or a hardware key code, and the Lattice virtual key it yields.
struct KeyEntry
{
    uint16_t from;
    uint8_t virtualKey;
};

// Characters of the named keys.
constexpr KeyEntry kCharacterKeys[] = {
    {8, 1},       {127, 1},     {9, 2},       {25, 2},      {0xF739, 3},  {13, 4},      {0xF730, 5},
    {27, 6},      {32, 7},      {0xF740, 8},  {0xF72B, 9},  {0xF729, 10}, {0xF702, 11}, {0xF700, 12},
    {0xF703, 13}, {0xF701, 14}, {0xF72C, 15}, {0xF72D, 16}, {0xF741, 17}, {0xF738, 18}, {0xF727, 21},
    {0xF728, 22}, {0xF746, 23}, {0xF704, 40}, {0xF705, 41}, {0xF706, 42}, {0xF707, 43}, {0xF708, 44},
    {0xF709, 45}, {0xF70A, 46}, {0xF70B, 47}, {0xF70C, 48}, {0xF70D, 49}, {0xF70E, 50}, {0xF70F, 51},
};

// Hardware key codes of the keypad, whose characters are plain digits.
constexpr KeyEntry kKeypadKeys[] = {
    {82, 24}, {83, 25}, {84, 26}, {85, 27}, {86, 28}, {87, 29}, {88, 30}, {89, 31}, {91, 32},
    {92, 33}, {67, 34}, {69, 35}, {78, 37}, {65, 38}, {75, 39}, {76, 19},
};

// Linear search where the first match wins and 0 reports a miss, so a row mapping to 0 would read
// the same as no row.
template <size_t N>
uint8_t lookUp(const KeyEntry (&table)[N], uint16_t value)
{
    for (const KeyEntry& entry : table)
        if (entry.from == value)
            return entry.virtualKey;
    return 0;
}

// Reads the CFrame pointer stored by viewInit. It reads null once releaseFrameView has cleared it.
CFrame* frameOf(id self) { return static_cast<CFrame*>(getInstanceVariable(self, kFrameIvar)); }

// Current pointer position in view coordinates, taken from the window rather than from an event.
// The drag handlers use it, since they never read a location from their sender.
CPoint mouseLocationIn(id view)
{
    CPoint where;
    frameViewMouseLocation(view, where);
    return where;
}

// Drops the drag over the frame views, if any.
void releaseCurrentDrag()
{
    // With no drag held it does nothing, so the exit and drop paths can both call it
    // unconditionally.
    if (!currentDragContainer)
        return;
    currentDragContainer->release();
    currentDragContainer = nullptr;
}

// ---------------------------------------------------------------------------
// Lattice_NSView: set-up and state
// ---------------------------------------------------------------------------
id viewInit(id self, SEL, CFrame* frame, const CRect* size)
{
    // Initialises through NSView's initWithFrame: with the requested rect. If that returns nil,
    // nothing else is set up.
    self = sendSuper<id>(gNSViewClass, self, sels().initWithFrame, nsRectOf(*size));
    if (!self)
        return nil;
    // Stored first, so every later handler finds its frame through frameOf.
    setInstanceVariable(self, kFrameIvar, frame);
    // The frame's system window, when it has one, becomes the superview. Without one the view
    // stays unattached.
    if (void* parent = frame->getSystemWindow())
        send<void>(static_cast<id>(parent), sels().addSubview, self);
    // Accepts string and file-name drags. arrayWithObjects: is variadic, and the nil ends the
    // list.
    const id types = sendVariadic<id>(objc_getClass("NSArray"), sels().arrayWithObjects, NSStringPboardType,
                                      NSFilenamesPboardType, nil);
    send<void>(self, sels().registerForDraggedTypes, types);
    // The tracking area sends mouseMoved:, mouseEntered: and mouseExited: while the app is active.
    // With NSTrackingInVisibleRect, AppKit follows the visible rect, so the frame rect passed here
    // does not bind it later.
    const id area = send<id>(objc_getClass("NSTrackingArea"), sels().alloc);
    const NSUInteger options =
        NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved | NSTrackingActiveInActiveApp | NSTrackingInVisibleRect;
    const id tracking =
        send<id>(area, sels().initTrackingArea, send<NSRect>(self, sels().frame), options, self, nil);
    // autorelease balances the alloc, leaving the area held by the view.
    send<void>(self, sels().addTrackingArea, send<id>(tracking, sels().autorelease));
    // No focus ring is drawn around the view while it is first responder.
    send<void>(self, sels().setFocusRingType, NSFocusRingTypeNone);
    return self;
}

// One answer for isFlipped, acceptsFirstResponder, becomeFirstResponder and canBecomeKeyView.
BOOL answerYes(id, SEL) { return YES; }
// Lets the click that activates a window also reach the frame as a mouse down.
BOOL acceptsFirstMouse(id, SEL, id) { return YES; }

// A view with no frame counts as opaque. Otherwise a transparent frame is not opaque, a background
// bitmap decides by its alpha, and else the background colour must have alpha 255. For example,
// alpha 200 gives NO.
BOOL isOpaque(id self, SEL)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return YES;
    if (frame->isTransparent())
        return NO;
    if (CBitmap* bitmap = frame->backgroundBitmap())
        return bitmap->hasNoAlpha() ? YES : NO;
    return frame->backgroundColor().alpha < 255 ? NO : YES;
}

// ---------------------------------------------------------------------------
// Lattice_NSView: drawing
// ---------------------------------------------------------------------------
void drawRect(id self, SEL, NSRect)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return;
    // The CGContext of the current graphics context, which AppKit prepares before calling
    // drawRect:.
    const id graphicsContext = send<id>(objc_getClass("NSGraphicsContext"), sels().currentContext);
    const CGContextRef port = send<CGContextRef>(graphicsContext, sels().graphicsPort);
    // A fresh CDrawContext for each drawRect: call, released at the end, so nothing carries from
    // one draw to the next.
    CDrawContext* context = new CDrawContext(frame, port, send<id>(self, sels().window));
    const NSRect* rects = nullptr;
    NSInteger count = 0;
    // Draws each dirty rect AppKit lists instead of the single rect passed in, which is ignored,
    // so space between dirty rects is not redrawn.
    send<void>(self, sels().getRectsBeingDrawn, &rects, &count);
    for (NSInteger i = 0; i < count; ++i)
        frame->drawRect(context, rectOf(rects[i]));
    context->release();
}

// ---------------------------------------------------------------------------
// Lattice_NSView: mouse and wheel
// ---------------------------------------------------------------------------
BOOL onMouseDown(id self, SEL, id event)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return NO;
    // Taking first responder on a click sends later keyDown: and keyUp: to this view.
    send<BOOL>(send<id>(self, sels().window), sels().makeFirstResponder, self);
    CButtonState buttons = mouseButtonsFromEvent(event);
    // A click count above 1 marks repeated clicks. A double and a triple click both get
    // kDoubleClick.
    if (send<NSInteger>(event, sels().clickCount) > 1)
        buttons |= kDoubleClick;
    CPoint where = viewPoint(self, send<NSPoint>(event, sels().locationInWindow));
    const CMouseEventResult result = frame->onMouseDown(where, buttons);
    // YES means the frame took the click, so forwardMouse skips NSView's own method. The result
    // that needs no moved or up events counts as taken too.
    return result == kMouseEventHandled || result == kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Shared by up and moved. Only kMouseEventHandled counts as taken, so any other result goes on to
// NSView.
BOOL onMouseUpOrMoved(id self, id event, bool up)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return NO;
    const CButtonState buttons = mouseButtonsFromEvent(event);
    CPoint where = viewPoint(self, send<NSPoint>(event, sels().locationInWindow));
    const CMouseEventResult result = up ? frame->onMouseUp(where, buttons) : frame->onMouseMoved(where, buttons);
    return result == kMouseEventHandled;
}

BOOL onMouseUp(id self, SEL, id event) { return onMouseUpOrMoved(self, event, true); }
BOOL onMouseMoved(id self, SEL, id event) { return onMouseUpOrMoved(self, event, false); }

// Each AppKit mouse selector hands the event to the frame; what the frame
// leaves goes to NSView's own method of the same name.
template <SEL Selectors::*Handler>
void forwardMouse(id self, SEL selector, id event)
{
    // The member pointer picks onMouseDown:, onMouseUp: or onMouseMoved:. Because selector is the
    // AppKit one that arrived, the super call matches the event kind, for example rightMouseUp:.
    if (!send<BOOL>(self, sels().*Handler, event))
        sendSuper<void>(gNSViewClass, self, selector, event);
}

void scrollWheel(id self, SEL, id event)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return;
    // Wheel events are given only modifier bits, no button.
    const CButtonState buttons = modifierButtons(send<NSUInteger>(event, sels().modifierFlags));
    const CPoint where = viewPoint(self, send<NSPoint>(event, sels().locationInWindow));
    const CGFloat dx = send<CGFloat>(event, sels().deltaX);
    const CGFloat dy = send<CGFloat>(event, sels().deltaY);
    // Each axis with movement gets its own call, X before Y. Deltas pass unscaled, so deltaY 1.5
    // gives distance 1.5 on kMouseWheelAxisY.
    if (dx != 0) {
        const float distance = static_cast<float>(dx);
        frame->onWheelOnAxis(where, kMouseWheelAxisX, distance, buttons);
    }
    if (dy != 0) {
        const float distance = static_cast<float>(dy);
        frame->onWheelOnAxis(where, kMouseWheelAxisY, distance, buttons);
    }
}

// Entering is ignored. Only exits and moves reach the frame.
void mouseEntered(id, SEL, id) {}

void mouseExited(id self, SEL, id event)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return;
    const CButtonState buttons = mouseButtonsFromEvent(event);
    // The exit position comes from the global mouse location, converted from screen to window base
    // coordinates and then into the view, not from the event's own location.
    const NSPoint screen = send<NSPoint>(objc_getClass("NSEvent"), sels().mouseLocation);
    const NSPoint inWindow = send<NSPoint>(send<id>(self, sels().window), sels().convertScreenToBase, screen);
    CPoint where = viewPoint(self, inWindow);
    frame->onMouseExited(where, buttons);
}

// ---------------------------------------------------------------------------
// Lattice_NSView: keys
// ---------------------------------------------------------------------------
void keyDown(id self, SEL selector, id event)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return;
    KeyCodeRecord key = keyCodeFromEvent(event);
    // A result of 1 means the frame used the key. Any other value falls through.
    if (frame->onKeyDown(key) == 1)
        return;
    // An unused Tab moves key focus to the preceding key view with Shift, else to the following
    // one.
    if (key.virtualKey == kVirtualKeyTab) {
        const id window = send<id>(self, sels().window);
        send<void>(window,
                   (key.modifiers & kKeyModifierShift) ? sels().selectKeyViewPrecedingView
                                                      : sels().selectKeyViewFollowingView,
                   self);
        return;
    }
    // Other unused keys go to the next responder under the same selector, not to NSView's own
    // keyDown:.
    send<void>(send<id>(self, sels().nextResponder), selector, event);
}

void keyUp(id self, SEL selector, id event)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return;
    KeyCodeRecord key = keyCodeFromEvent(event);
    // Same result convention as keyDown, without the Tab step.
    if (frame->onKeyUp(key) != 1)
        send<void>(send<id>(self, sels().nextResponder), selector, event);
}

// Offered every key equivalent of the window, even while another view has
// the keyboard: the frame decides.
BOOL performKeyEquivalent(id self, SEL, id event)
{
    // Key equivalents reach the frame as onKeyDown. YES tells AppKit the equivalent was handled,
    // and NO lets it keep looking.
    CFrame* frame = frameOf(self);
    if (!frame)
        return NO;
    KeyCodeRecord key = keyCodeFromEvent(event);
    return frame->onKeyDown(key) == 1 ? YES : NO;
}

// ---------------------------------------------------------------------------
// Lattice_NSView: drags
// ---------------------------------------------------------------------------
NSUInteger draggingEntered(id self, SEL, id sender)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return 0;
    // A drag that enters again without having left replaces its container.
    releaseCurrentDrag();
    // The container wraps the dragging pasteboard and starts with one reference, held until
    // releaseCurrentDrag.
    currentDragContainer = new CocoaDragContainer(send<id>(sender, sels().draggingPasteboard));
    const CPoint where = mouseLocationIn(self);
    // Set before onDragEnter, so any cursor the frame sets during that call wins.
    frame->setCursor(kNotAllowedCursor);
    frame->onDragEnter(currentDragContainer, where);
    // The generic operation is offered whatever the frame did. Whether anything happens is settled
    // by onDrop in performDragOperation.
    return NSDragOperationGeneric;
}

NSUInteger draggingUpdated(id self, SEL, id)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return 0;
    // With no container, for example after an enter that found no frame, moves are ignored but
    // still answer generic.
    if (currentDragContainer)
        frame->onDragMove(currentDragContainer, mouseLocationIn(self));
    return NSDragOperationGeneric;
}

void draggingExited(id self, SEL, id)
{
    CFrame* frame = frameOf(self);
    if (!frame || !currentDragContainer)
        return;
    frame->onDragLeave(currentDragContainer, mouseLocationIn(self));
    // 0 is not a case in setMouseCursor, so it falls to the arrow.
    frame->setCursor(0);
    releaseCurrentDrag();
}

BOOL performDragOperation(id self, SEL, id)
{
    CFrame* frame = frameOf(self);
    if (!frame)
        return NO;
    // A drop that never entered has nothing to hand the views.
    const bool dropped = currentDragContainer && frame->onDrop(currentDragContainer, mouseLocationIn(self));
    // Cursor and container are reset whether or not the frame took the drop.
    frame->setCursor(0);
    releaseCurrentDrag();
    return dropped ? YES : NO;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------
KeyCodeRecord keyCodeFromEvent(id event)
{
    KeyCodeRecord key;
    const id characters = send<id>(event, sels().charactersIgnoringModifiers);
    // Only a single-character string is looked up. Empty or longer strings leave the virtual key
    // and character unset, so the record carries only modifiers.
    if (send<NSUInteger>(characters, sels().length) == 1) {
        const uint16_t c = send<uint16_t>(characters, sels().characterAtIndex, NSUInteger(0));
        // Lookup order: the named-key character first, then the hardware key code against the
        // keypad table, then the raw UTF-16 unit as the character. A keypad key whose character
        // has no row is caught by its key code.
        if (uint8_t virtualKey = lookUp(kCharacterKeys, c))
            key.virtualKey = virtualKey;
        else if (uint8_t keypad = lookUp(kKeypadKeys, send<unsigned short>(event, sels().keyCode)))
            key.virtualKey = keypad;
        else
            key.character = c;
    }
    key.modifiers = keyModifiers(send<NSUInteger>(event, sels().modifierFlags));
    return key;
}

CButtonState mouseButtonsFromEvent(id event)
{
    CButtonState buttons = 0;
    // Moved events are never given a button, so buttonNumber is not read for them. Drag events
    // keep their button. Button numbers above 4 add no button bit.
    if (send<NSUInteger>(event, sels().type) != NSMouseMoved) {
        switch (send<NSInteger>(event, sels().buttonNumber)) {
        case 0: buttons = kLButton; break;
        case 1: buttons = kRButton; break;
        case 2: buttons = kMButton; break;
        case 3: buttons = kButton4; break;
        case 4: buttons = kButton5; break;
        default: break;
        }
    }
    return buttons | modifierButtons(send<NSUInteger>(event, sels().modifierFlags));
}

// ---------------------------------------------------------------------------
// The class step
// ---------------------------------------------------------------------------
void registerViewClass()
{
    // Runs its body once: after gNSViewClass is set, calls return at once. If makeUniqueClass
    // fails, gNSViewClass stays null and a later call tries again.
    if (gNSViewClass)
        return;
    const Class cls = makeUniqueClass("Lattice_NSView", objc_getClass("NSView"));
    if (!cls)
        return;

    char drawRectTypes[64];
    std::snprintf(drawRectTypes, sizeof drawRectTypes, "v@:@:%s:", "{CGRect={CGPoint=dd}{CGSize=dd}}");

    addClassMethod(cls, "initWithFrame:andSize:", viewInit, "@@:@:^:^:");
    addClassMethod(cls, "dealloc", latticeDealloc, "v@:@:");
    // Four BOOL queries answered YES by one function: top-left origin, keyboard focus, and a place
    // in the key view loop.
    for (const char* s : {"isFlipped", "acceptsFirstResponder", "becomeFirstResponder", "canBecomeKeyView"})
        addClassMethod(cls, s, answerYes, "B@:@:");
    addClassMethod(cls, "isOpaque", isOpaque, "B@:@:");
    addClassMethod(cls, "drawRect:", drawRect, drawRectTypes);
    addClassMethod(cls, "onMouseDown:", onMouseDown, "B@:@:^:");
    addClassMethod(cls, "onMouseUp:", onMouseUp, "B@:@:^:");
    addClassMethod(cls, "onMouseMoved:", onMouseMoved, "B@:@:^:");
    // Downs of every button go through onMouseDown:, and mouseButtonsFromEvent tells the buttons
    // apart by buttonNumber.
    for (const char* s : {"mouseDown:", "rightMouseDown:", "otherMouseDown:"})
        addClassMethod(cls, s, forwardMouse<&Selectors::onMouseDown>, "v@:@:^:");
    for (const char* s : {"mouseUp:", "rightMouseUp:", "otherMouseUp:"})
        addClassMethod(cls, s, forwardMouse<&Selectors::onMouseUp>, "v@:@:^:");
    // Drags of any button are reported to the frame as moves, with that button's bit set.
    for (const char* s : {"mouseMoved:", "mouseDragged:", "rightMouseDragged:", "otherMouseDragged:"})
        addClassMethod(cls, s, forwardMouse<&Selectors::onMouseMoved>, "v@:@:^:");
    addClassMethod(cls, "scrollWheel:", scrollWheel, "v@:@:^:");
    addClassMethod(cls, "mouseEntered:", mouseEntered, "v@:@:^:");
    addClassMethod(cls, "mouseExited:", mouseExited, "v@:@:^:");
    addClassMethod(cls, "acceptsFirstMouse:", acceptsFirstMouse, "B@:@:^:");
    addClassMethod(cls, "performKeyEquivalent:", performKeyEquivalent, "B@:@:^:");
    addClassMethod(cls, "keyDown:", keyDown, "v@:@:^:");
    addClassMethod(cls, "keyUp:", keyUp, "v@:@:^:");
    addClassMethod(cls, "draggingEntered:", draggingEntered, "L@:@:^:");
    addClassMethod(cls, "draggingUpdated:", draggingUpdated, "L@:@:^:");
    addClassMethod(cls, "draggingExited:", draggingExited, "v@:@:^:");
    addClassMethod(cls, "performDragOperation:", performDragOperation, "B@:@:^:");
    // Added before objc_registerClassPair, since the runtime accepts no new instance variables on
    // a registered class.
    addPointerIvar(cls, kFrameIvar);
    objc_registerClassPair(cls);
    // Set last, so the early return at the top only fires once the class is fully registered.
    gNSViewClass = cls;
}

// ---------------------------------------------------------------------------
// The frame view's free functions
// ---------------------------------------------------------------------------
void* createFrameView(CFrame* frame, const CRect& size)
{
    // registerViewClass must have run first. The view returned holds one reference, which
    // releaseFrameView drops.
    const id view = send<id>(gNSViewClass, sels().alloc);
    // The frame and a pointer to size go to viewInit, which reads size only during the call.
    return send<id>(view, sels().initWithFrameAndSize, frame, &size);
}

void releaseFrameView(void* view)
{
    const id nsView = static_cast<id>(view);
    // The window may still hold the view for a moment (an event's pool): it
    // must find no frame then.
    setInstanceVariable(nsView, kFrameIvar, nullptr);
    // Leaving the superview before release drops the superview's hold as well.
    send<void>(nsView, sels().removeFromSuperview);
    send<void>(nsView, sels().release);
}

int32_t frameViewMouseLocation(void* view, CPoint& where)
{
    const id nsView = static_cast<id>(view);
    const id window = send<id>(nsView, sels().window);
    where = viewPoint(nsView, send<NSPoint>(window, sels().mouseLocationOutsideOfEventStream));
    return 1;
}

void frameViewRect(void* view, CRect& rect) { rect = rectOf(send<NSRect>(static_cast<id>(view), sels().frame)); }

void setFrameViewSize(void* view, const CRect& rect)
{
    const id nsView = static_cast<id>(view);
    const NSUInteger mask = send<NSUInteger>(nsView, sels().autoresizingMask);
    // The mask is cleared only around setFrame:, and the caller's mask is put back afterwards.
    send<void>(nsView, sels().setAutoresizingMask, NSViewNotSizable);
    send<void>(nsView, sels().setFrame, nsRectOf(rect));
    send<void>(nsView, sels().setAutoresizingMask, mask);
}

void scrollFrameViewRect(void* view, const CRect& rect, const CPoint& distance)
{
    const id nsView = static_cast<id>(view);
    const NSRect r = nsRectOf(rect);
    const CGFloat dx = static_cast<CGFloat>(distance.x);
    const CGFloat dy = static_cast<CGFloat>(distance.y);
    // scrollRect:by: moves the pixels already drawn. The strip it uncovers is invalidated below.
    send<void>(nsView, sels().scrollRectBy, r, CGSizeMake(dx, dy));
    const CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // For a rect at 0,0 of 100 by 50: dx 10 invalidates x 0 to 10, and dx -10 invalidates x 90 to
    // 100. dy does the same for rows.
    if (dx > 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(x, y, dx, h));
    else if (dx < 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(x + w + dx, y, -dx, h));
    if (dy > 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(x, y, w, dy));
    else if (dy < 0)
        send<void>(nsView, sels().setNeedsDisplayInRect, CGRectMake(x, y + h + dy, w, -dy));
}

void invalidateFrameViewRect(void* view, const CRect& rect)
{
    send<void>(static_cast<id>(view), sels().setNeedsDisplayInRect, nsRectOf(rect));
}

// Maps Lattice cursor types to NSCursor class methods, with 0 and any unlisted value giving the
// arrow. Types 7 and 8 are fetched through performSelector:.
void setMouseCursor(int32_t type)
{
    const Class cursors = objc_getClass("NSCursor");
    try {
        id cursor = nil;
        switch (type) {
        case 2: cursor = send<id>(cursors, sels().resizeLeftRightCursor); break;
        case 3: cursor = send<id>(cursors, sels().resizeUpDownCursor); break;
        case 4: cursor = send<id>(cursors, sels().crosshairCursor); break;
        case 7: cursor = send<id>(cursors, sels().performSelector, sels().copyDragCursor); break;
        case 8: cursor = send<id>(cursors, sels().performSelector, sels().operationNotAllowedCursor); break;
        case 9: cursor = send<id>(cursors, sels().openHandCursor); break;
        default: cursor = send<id>(cursors, sels().arrowCursor); break;
        }
        send<void>(cursor, sels().set);
    } catch (...) {
        // A cursor the system lacks raises: the arrow instead.
        send<void>(send<id>(cursors, sels().arrowCursor), sels().set);
    }
}

} // namespace Lattice
