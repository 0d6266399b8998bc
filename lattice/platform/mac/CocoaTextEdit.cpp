/*
 * Builds an NSTextField subclass, Lattice_NSTextField, at run time and wraps one instance per
 * CocoaTextEdit. createCocoaTextEdit builds the class, then the constructor sends
 * initWithTextEdit:, which makes a container view, styles the field from the callback, adds both
 * to the frame view and focuses the field. The field finds its CocoaTextEdit through a pointer
 * ivar; syncSize and the command and text-change delegate methods all read it and do nothing once
 * it is null. removeFromSuperview clears that ivar first, hands focus back to the frame view and
 * releases the container, and dealloc balances the instance count taken in the initialiser.
 */
#include "lattice/platform/mac/CocoaTextEdit.h"

#include "lattice/core/CFontDesc.h"
#include "lattice/platform/mac/CocoaStrings.h"
#include "lattice/platform/mac/CoreTextFont.h"
#include "lattice/platform/mac/RuntimeClasses.h"

#include <CoreText/CoreText.h>

namespace Lattice {

using axo::objc::send;
using axo::objc::sendSuper;

namespace {

// Every selector this file sends, looked up once on the first call of sels().
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL release = axo::objc::sel("release");
    SEL autorelease = axo::objc::sel("autorelease");
    SEL initWithFrame = axo::objc::sel("initWithFrame:");
    SEL initWithTextEdit = axo::objc::sel("initWithTextEdit:");
    SEL setAutoresizesSubviews = axo::objc::sel("setAutoresizesSubviews:");
    SEL fontWithDescriptorSize = axo::objc::sel("fontWithDescriptor:size:");
    SEL setFont = axo::objc::sel("setFont:");
    SEL colorWithDeviceRGBA = axo::objc::sel("colorWithDeviceRed:green:blue:alpha:");
    SEL setTextColor = axo::objc::sel("setTextColor:");
    SEL setBordered = axo::objc::sel("setBordered:");
    SEL setAllowsEditingTextAttributes = axo::objc::sel("setAllowsEditingTextAttributes:");
    SEL setImportsGraphics = axo::objc::sel("setImportsGraphics:");
    SEL stringValue = axo::objc::sel("stringValue");
    SEL setStringValue = axo::objc::sel("setStringValue:");
    SEL UTF8String = axo::objc::sel("UTF8String");
    SEL setFocusRingType = axo::objc::sel("setFocusRingType:");
    SEL sizeToFit = axo::objc::sel("sizeToFit");
    SEL setAutoresizingMask = axo::objc::sel("setAutoresizingMask:");
    SEL frame = axo::objc::sel("frame");
    SEL setFrame = axo::objc::sel("setFrame:");
    SEL addSubview = axo::objc::sel("addSubview:");
    SEL syncSize = axo::objc::sel("syncSize");
    SEL cell = axo::objc::sel("cell");
    SEL setDrawsBackground = axo::objc::sel("setDrawsBackground:");
    SEL setLineBreakMode = axo::objc::sel("setLineBreakMode:");
    SEL setScrollable = axo::objc::sel("setScrollable:");
    SEL setAlignment = axo::objc::sel("setAlignment:");
    SEL setDelegate = axo::objc::sel("setDelegate:");
    SEL setNextKeyView = axo::objc::sel("setNextKeyView:");
    SEL respondsToSelector = axo::objc::sel("respondsToSelector:");
    SEL makeSubViewFirstResponder = axo::objc::sel("makeSubViewFirstResponder:");
    SEL window = axo::objc::sel("window");
    SEL makeFirstResponder = axo::objc::sel("makeFirstResponder:");
    SEL superview = axo::objc::sel("superview");
    SEL removeFromSuperview = axo::objc::sel("removeFromSuperview");
    SEL setNeedsDisplayInRect = axo::objc::sel("setNeedsDisplayInRect:");
    SEL insertNewline = axo::objc::sel("insertNewline:");
    SEL insertTab = axo::objc::sel("insertTab:");
    SEL insertBacktab = axo::objc::sel("insertBacktab:");
    SEL cancelOperation = axo::objc::sel("cancelOperation:");
    SEL dealloc = axo::objc::sel("dealloc");
};

const Selectors& sels()
{
    static const Selectors selectors;
    return selectors;
}

// The ivar holding the field's CocoaTextEdit pointer; it is null after removeFromSuperview, and
// every later callback checks it.
constexpr const char* kTextEditIvar = "_textEdit";

// How far around the field a size change redraws the frame view.
constexpr CCoord kSyncRedrawMargin = 15;

NSRect nsRectOf(const CRect& r)
{
    return CGRectMake(r.left, r.top, r.getWidth(), r.getHeight());
}

CocoaTextEdit* editOf(id field)
{
    return static_cast<CocoaTextEdit*>(runtimeIvarPointer(field, kTextEditIvar));
}

AxoKeyCode keyCode(uint8_t virtualKey, uint8_t modifiers = 0)
{
    AxoKeyCode key{};
    key.virtualKey = virtualKey;
    key.modifiers = modifiers;
    return key;
}

// The field's font: the control's Core Text font, else AppKit's default.
void applyFont(id field, CFontDesc* font)
{
    // Anything but a CoreTextFont with a font reference leaves the field's current font unchanged.
    CoreTextFont* const platformFont = font ? dynamic_cast<CoreTextFont*>(font->platformFont()) : nullptr;
    if (!platformFont || !platformFont->getFontRef())
        return;
    // A Copy function hands over ownership, hence the CFRelease below on every path past this
    // check.
    CTFontDescriptorRef descriptor = CTFontCopyFontDescriptor(platformFont->getFontRef());
    if (!descriptor)
        return;
    // Size 0 takes the descriptor's own size.
    const id nsFont = send<id>(objc_getClass("NSFont"), sels().fontWithDescriptorSize,
                               static_cast<id>(const_cast<void*>(static_cast<const void*>(descriptor))), CGFloat(0));
    if (nsFont)
        send<void>(field, sels().setFont, nsFont);
    CFRelease(descriptor);
}

// --- Lattice_NSTextField methods ----------------------------------------------

id fieldInit(id self, SEL, CocoaTextEdit* edit)
{
    IPlatformTextEditCallback* const callback = edit->getCallback();
    const CRect editRect = callback->getEditRect();
    // The container takes the full edit rectangle and holds the one reference from alloc; the
    // failure branch below or fieldRemoveFromSuperview releases it.
    const id container = send<id>(send<id>(objc_getClass("NSView"), sels().alloc), sels().initWithFrame,
                                  nsRectOf(editRect));
    send<void>(container, sels().setAutoresizesSubviews, YES);

    // Half the inset on the left and top only: the field reaches to the right edge.
    const CPoint inset = callback->getEditTextInset();
    // Example: an inset of (4, 6) on a 100 by 20 edit rectangle gives left 2, top 3 and a field of
    // 98 by 17.
    const CGFloat left = inset.x / 2;
    const CGFloat top = inset.y / 2;
    const CGFloat width = editRect.getWidth() - left;
    const CGFloat height = editRect.getHeight() - top;
    // A failing initialiser frees the object through dealloc, which counts down.
    countRuntimeInstance(kTextFieldSlot, 1);
    self = sendSuper<id>(gTextFieldClass, self, sels().initWithFrame, CGRectMake(left, top, width, height));
    if (!self)
    {
        send<void>(container, sels().release);
        return nil;
    }
    // Set before syncSize below, which finds the edit through this ivar.
    setRuntimeIvarPointer(self, kTextEditIvar, edit);

    applyFont(self, callback->getEditFont());
    const CColor color = callback->getEditFontColor();
    // The colour's channels run from 0 to 255 and are scaled here to 0 to 1, so 255 gives 1.0.
    send<void>(self, sels().setTextColor,
               send<id>(objc_getClass("NSColor"), sels().colorWithDeviceRGBA, CGFloat(color.red / 255.),
                        CGFloat(color.green / 255.), CGFloat(color.blue / 255.), CGFloat(color.alpha / 255.)));
    send<void>(self, sels().setBordered, NO);
    send<void>(self, sels().setAllowsEditingTextAttributes, NO);
    send<void>(self, sels().setImportsGraphics, NO);
    send<void>(self, sels().setStringValue, nsStringFromUTF8(callback->getEditText()));
    send<void>(self, sels().setFocusRingType, NSFocusRingTypeNone);
    // sizeToFit fixes the height of one line of text in this font; the width is replaced right
    // after.
    send<void>(self, sels().sizeToFit);
    send<void>(self, sels().setAutoresizingMask, NSViewMinYMargin);

    // Centred in an edit rectangle taller than one line, else hanging from the inset.
    const CGFloat lineHeight = send<NSRect>(self, sels().frame).size.height;
    // Example: height 17 and a line of 14 give y = 1.5; a line of 20 in the same rectangle gives y
    // = top, which is 3.
    const CGFloat y = height > lineHeight ? (height - lineHeight) / 2 : top;
    send<void>(self, sels().setFrame, CGRectMake(left, y, width, lineHeight));

    send<void>(container, sels().addSubview, self);
    // syncSize then sets the container to the callback's visible rectangle, which may differ from
    // the edit rectangle used above.
    send<void>(self, sels().syncSize);
    send<void>(edit->getParentView(), sels().addSubview, container);

    const id cell = send<id>(self, sels().cell);
    send<void>(cell, sels().setDrawsBackground, NO);
    send<void>(cell, sels().setLineBreakMode, NSLineBreakByClipping);
    send<void>(cell, sels().setScrollable, YES);
    // Any other alignment makes no call and keeps the cell's default.
    switch (callback->getEditAlignment())
    {
        case kCenterText: send<void>(cell, sels().setAlignment, NSCenterTextAlignment); break;
        case kRightText: send<void>(cell, sels().setAlignment, NSRightTextAlignment); break;
        default: break;
    }

    // The field is its own delegate, which routes control:textView:doCommandBySelector: back into
    // this file.
    send<void>(self, sels().setDelegate, self);
    send<void>(self, sels().setNextKeyView, edit->getParentView());

    // Through the frame view when it can, so that the frame stays active.
    const id frameView = edit->getParentView();
    if (send<BOOL>(frameView, sels().respondsToSelector, sels().makeSubViewFirstResponder))
        send<void>(frameView, sels().makeSubViewFirstResponder, self);
    else
        send<BOOL>(send<id>(self, sels().window), sels().makeFirstResponder, self);
    return self;
}

void fieldDealloc(id self, SEL)
{
    // Balances the count taken in fieldInit before the super call, including when that initialiser
    // fails.
    countRuntimeInstance(kTextFieldSlot, -1);
    sendSuper<void>(gTextFieldClass, self, sels().dealloc);
}

void syncSize(id self, SEL)
{
    CocoaTextEdit* const edit = editOf(self);
    if (!edit)
        return;
    const CRect visible = edit->getCallback()->getVisibleEditRect();
    // The container autoresizes its subviews, so the field follows this frame through its own
    // autoresizing mask.
    send<void>(send<id>(self, sels().superview), sels().setFrame, nsRectOf(visible));
    CRect redraw = visible;
    // Example: a visible rectangle of (10, 10, 110, 30) redraws (-5, -5, 125, 45).
    redraw.left -= kSyncRedrawMargin;
    redraw.top -= kSyncRedrawMargin;
    redraw.right += kSyncRedrawMargin;
    redraw.bottom += kSyncRedrawMargin;
    send<void>(edit->getParentView(), sels().setNeedsDisplayInRect, nsRectOf(redraw));
}

void fieldRemoveFromSuperview(id self, SEL selector)
{
    // Cleared first so that delegate calls arriving during removal, and any later syncSize, find
    // no edit and return.
    setRuntimeIvarPointer(self, kTextEditIvar, nullptr);
    const id container = send<id>(self, sels().superview);
    // With no container the field has already been removed and nothing more is done.
    if (!container)
        return;
    if (const id frameView = send<id>(container, sels().superview))
        send<BOOL>(send<id>(self, sels().window), sels().makeFirstResponder, frameView);
    send<void>(container, sels().removeFromSuperview);
    sendSuper<void>(gTextFieldClass, self, selector);
    // Releases the reference taken when fieldInit allocated the container; the frame view's own
    // hold on it ended with the removal above.
    send<void>(container, sels().release);
}

// Return and escape end the editing when the control leaves them. The key's
// callback may itself end the editing and free the edit, so the edit is read
// again before the second call.
BOOL keyThenEnd(id self, CocoaTextEdit* edit, uint8_t virtualKey, bool returnPressed)
{
    // When the control takes the key, editing continues and AppKit does nothing more with it.
    const bool handled = edit->getCallback()->editKeyDown(keyCode(virtualKey));
    if (handled)
        return YES;
    if (CocoaTextEdit* const still = editOf(self))
        still->getCallback()->editFocusLost(returnPressed);
    // YES in both cases keeps AppKit from acting on return or escape itself.
    return YES;
}

BOOL doCommandBySelector(id self, SEL, id /*control*/, id /*textView*/, SEL command)
{
    CocoaTextEdit* const edit = editOf(self);
    // No edit means the field is being removed; NO leaves the command to AppKit.
    if (!edit)
        return NO;
    if (command == sels().insertNewline)
        return keyThenEnd(self, edit, kAxoKeyReturn, true);
    if (command == sels().cancelOperation)
        return keyThenEnd(self, edit, kAxoKeyEscape, false);
    // Tab and back-tab never end editing here; an unhandled one returns NO and AppKit runs its own
    // command.
    if (command == sels().insertTab)
        return edit->getCallback()->editKeyDown(keyCode(kAxoKeyTab)) ? YES : NO;
    if (command == sels().insertBacktab)
        return edit->getCallback()->editKeyDown(keyCode(kAxoKeyTab, kAxoModifierShift)) ? YES : NO;
    return NO;
}

void fieldTextDidChange(id self, SEL selector, id notification)
{
    // The callback hears of the change before the superclass passes the notification on.
    if (CocoaTextEdit* const edit = editOf(self))
        edit->getCallback()->editTextChanged();
    sendSuper<void>(gTextFieldClass, self, selector, notification);
}

} // namespace

void buildNSTextFieldClass()
{
    // A second call finds the class slot set and returns; when the class could not be made the
    // slot stays Nil and the next call tries again.
    if (gTextFieldClass)
        return;
    gTextFieldClass = makeUniqueRuntimeClass("Lattice_NSTextField", "NSTextField");
    if (!gTextFieldClass)
        return;
    const Class cls = gTextFieldClass;
    addRuntimeMethod(cls, "initWithTextEdit:", fieldInit, "@@:@:^:");
    addRuntimeMethod(cls, "syncSize", syncSize, "v@:@:");
    addRuntimeMethod(cls, "removeFromSuperview", fieldRemoveFromSuperview, "v@:@:");
    addRuntimeMethod(cls, "control:textView:doCommandBySelector:", doCommandBySelector, "B@:@:@:@::");
    addRuntimeMethod(cls, "textDidChange:", fieldTextDidChange, "v@:@:@@:");
    addRuntimeMethod(cls, "dealloc", fieldDealloc, "v@:@:");
    // Ivars can be added only before objc_registerClassPair, so this comes before registration.
    addRuntimePointerIvar(cls, kTextEditIvar);
    objc_registerClassPair(cls);
}

// --- CocoaTextEdit ---------------------------------------------------------------

CocoaTextEdit::CocoaTextEdit(id parentView, IPlatformTextEditCallback* callback)
: callback(callback), parentView(parentView)
{
    // Without the class textField stays nil, which createCocoaTextEdit checks.
    if (!gTextFieldClass)
        return;
    // initWithTextEdit: reads this object's callback and parent view, which the member
    // initialisers above have already set.
    textField = send<id>(send<id>(gTextFieldClass, sels().alloc), sels().initWithTextEdit, this);
}

CocoaTextEdit::~CocoaTextEdit()
{
    if (!textField)
        return;
    // The override detaches the field, clears its edit pointer and releases the container.
    send<void>(textField, sels().removeFromSuperview);
    send<void>(textField, sels().autorelease);
    textField = nil;
}

UTF8StringPtr CocoaTextEdit::getText()
{
    const char* const utf8 = send<const char*>(send<id>(textField, sels().stringValue), sels().UTF8String);
    // Copied into the member so the pointer outlives the autoreleased string; a nil answer reads
    // as empty.
    text = utf8 ? utf8 : "";
    return text.c_str();
}

bool CocoaTextEdit::setText(UTF8StringPtr newText)
{
    send<void>(textField, sels().setStringValue, nsStringFromUTF8(newText));
    return true;
}

bool CocoaTextEdit::updateSize()
{
    send<void>(textField, sels().syncSize);
    return true;
}

IPlatformTextEdit* createCocoaTextEdit(id parentView, IPlatformTextEditCallback* callback)
{
    buildNSTextFieldClass();
    CocoaTextEdit* const edit = new CocoaTextEdit(parentView, callback);
    // A nil field means either no class or a failed initialiser; the edit is released, not
    // deleted, as its count starts at 1.
    if (!edit->getTextField())
    {
        edit->release();
        return nullptr;
    }
    return edit;
}

} // namespace Lattice
