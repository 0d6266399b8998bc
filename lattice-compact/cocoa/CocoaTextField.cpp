// Contents
//   Lattice_NSTextField: set-up over a text edit, layout, removal with its
//   container, the delegate's key commands; the class builder; the text-field
//   functions and the option menu's pop-up
#include "lattice-compact/cocoa/CocoaTextField.h"

#include "common/objc/Cocoa.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/CTextEdit.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"

#include <CoreText/CoreText.h>

#include <cstring>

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
    SEL initWithTextEdit = axo::objc::sel("initWithTextEdit:");
    SEL setAutoresizesSubviews = axo::objc::sel("setAutoresizesSubviews:");
    SEL addSubview = axo::objc::sel("addSubview:");
    SEL removeFromSuperview = axo::objc::sel("removeFromSuperview");
    SEL superview = axo::objc::sel("superview");
    SEL setFrame = axo::objc::sel("setFrame:");
    SEL setNeedsDisplayInRect = axo::objc::sel("setNeedsDisplayInRect:");
    SEL window = axo::objc::sel("window");
    SEL makeFirstResponder = axo::objc::sel("makeFirstResponder:");
    SEL selectKeyViewFollowingView = axo::objc::sel("selectKeyViewFollowingView:");
    SEL selectKeyViewPrecedingView = axo::objc::sel("selectKeyViewPrecedingView:");
    SEL fontWithDescriptorSize = axo::objc::sel("fontWithDescriptor:size:");
    SEL systemFontOfSize = axo::objc::sel("systemFontOfSize:");
    SEL setFont = axo::objc::sel("setFont:");
    SEL colorWithDeviceRGBA = axo::objc::sel("colorWithDeviceRed:green:blue:alpha:");
    SEL setBackgroundColor = axo::objc::sel("setBackgroundColor:");
    SEL setTextColor = axo::objc::sel("setTextColor:");
    SEL setAllowsEditingTextAttributes = axo::objc::sel("setAllowsEditingTextAttributes:");
    SEL setImportsGraphics = axo::objc::sel("setImportsGraphics:");
    SEL stringWithUTF8String = axo::objc::sel("stringWithUTF8String:");
    SEL setStringValue = axo::objc::sel("setStringValue:");
    SEL stringValue = axo::objc::sel("stringValue");
    SEL utf8String = axo::objc::sel("UTF8String");
    SEL cell = axo::objc::sel("cell");
    SEL setLineBreakMode = axo::objc::sel("setLineBreakMode:");
    SEL setScrollable = axo::objc::sel("setScrollable:");
    SEL setAlignment = axo::objc::sel("setAlignment:");
    SEL setDelegate = axo::objc::sel("setDelegate:");
    SEL insertNewline = axo::objc::sel("insertNewline:");
    SEL insertTab = axo::objc::sel("insertTab:");
    SEL insertBacktab = axo::objc::sel("insertBacktab:");
    SEL cancelOperation = axo::objc::sel("cancelOperation:");
    // The pop-up.
    SEL initWithOptionMenu = axo::objc::sel("initWithOptionMenu:");
    SEL initWithTitleActionKey = axo::objc::sel("initWithTitle:action:keyEquivalent:");
    SEL insertItemAtIndex = axo::objc::sel("insertItem:atIndex:");
    SEL itemWithTag = axo::objc::sel("itemWithTag:");
    SEL setState = axo::objc::sel("setState:");
    SEL initTextCellPullsDown = axo::objc::sel("initTextCell:pullsDown:");
    SEL setAltersStateOfSelectedItem = axo::objc::sel("setAltersStateOfSelectedItem:");
    SEL setAutoenablesItems = axo::objc::sel("setAutoenablesItems:");
    SEL setMenu = axo::objc::sel("setMenu:");
    SEL selectItemWithTag = axo::objc::sel("selectItemWithTag:");
    SEL performClickWithFrameInView = axo::objc::sel("performClickWithFrame:inView:");
    SEL selectedMenu = axo::objc::sel("selectedMenu");
    SEL selectedItem = axo::objc::sel("selectedItem");
};

// Built on first use and shared by every function in this file.
const Selectors& sels()
{
    static const Selectors selectors;
    return selectors;
}

// The ivar holds a plain pointer to the CTextEdit the field edits; removeTextField clears it
// before the field goes away.
constexpr const char* kTextEditIvar = "_textEdit";

// What the frame view redraws around a field laid out again: its bezel and
// focus ring reach past its frame.
constexpr CGFloat kRedrawMargin = 15;

// Null once removeTextField has cleared the ivar; each method checks for that and then does
// nothing.
CTextEdit* textEditOf(id self) { return static_cast<CTextEdit*>(getInstanceVariable(self, kTextEditIvar)); }

NSRect nsRectOf(CCoord x, CCoord y, CCoord width, CCoord height)
{
    return CGRectMake(CGFloat(x), CGFloat(y), CGFloat(width), CGFloat(height));
}

// The control's rectangle with its corner in frame coordinates.
CRect rectInFrame(const CView* view)
{
    // Only the top-left corner is converted to frame coordinates and the rectangle is moved there,
    // so width and height stay as the control has them.
    CRect rect = view->getViewSizeRef();
    const CPoint corner = view->convertToFrame(rect.topLeft());
    rect.moveTo(corner.x, corner.y);
    return rect;
}

} // namespace

// Text that is not UTF-8 makes no string, and AppKit raises on a nil value,
// so it shows as empty.
id stringOfUTF8(const char* text)
{
    const Class stringClass = objc_getClass("NSString");
    id string = send<id>(stringClass, sels().stringWithUTF8String, text ? text : "");
    return string ? string : send<id>(stringClass, sels().stringWithUTF8String, "");
}

namespace {

// The text edit's font at its size; the system font when Core Text cannot
// make the family, so the field still shows its text.
id fieldFont(CFontDesc* font)
{
    // A null font gives size 0 and goes straight to the system font.
    const CGFloat size = font ? CGFloat(font->getSize()) : 0;
    id nsFont = nil;
    if (CTFontRef platformFont = font ? font->platformFont() : nullptr) {
        // The descriptor is copied from the Core Text font, handed to NSFont at the text edit's
        // size, and released right after.
        CTFontDescriptorRef descriptor = CTFontCopyFontDescriptor(platformFont);
        nsFont = send<id>(objc_getClass("NSFont"), sels().fontWithDescriptorSize, descriptor, size);
        CFRelease(descriptor);
    }
    if (!nsFont)
        nsFont = send<id>(objc_getClass("NSFont"), sels().systemFontOfSize, size);
    return nsFont;
}

// --- Lattice_NSTextField methods --------------------------------------------

id fieldInitWithTextEdit(id self, SEL, CTextEdit* textEdit)
{
    // On failure the allocated receiver is released, since an init that answers nil must dispose
    // of it. The field needs a frame with a native view to sit in.
    if (!textEdit || !textEdit->getFrame() || !textEdit->getFrame()->getNativeView()) {
        send<void>(self, sels().release);
        return nil;
    }
    const CRect rect = rectInFrame(textEdit);
    // The field lives inside a container view that clips it to the control's visible part. The
    // container starts at the control's full rectangle and belongs to the field until
    // fieldRemoveFromSuperview releases it.
    const id container = send<id>(send<id>(objc_getClass("NSView"), sels().alloc), sels().initWithFrame,
                                  nsRectOf(rect.left, rect.top, rect.width(), rect.height()));
    send<void>(container, sels().setAutoresizesSubviews, BOOL(YES));
    self = sendSuper<id>(gNSTextFieldClass, self, sels().initWithFrame,
                         nsRectOf(0, 0, rect.width(), rect.height()));
    if (!self) {
        // Without this release the container would be left with no owner.
        send<void>(container, sels().release);
        return nil;
    }
    setInstanceVariable(self, kTextEditIvar, textEdit);

    // Font, colours and text come from the text edit. Rich text and imported graphics are turned
    // off, so the field holds plain text that textFieldText reads back.
    send<void>(self, sels().setFont, fieldFont(textEdit->getFont()));
    send<void>(self, sels().setBackgroundColor, nsColorFromColor(textEdit->getBackColor()));
    send<void>(self, sels().setTextColor, nsColorFromColor(textEdit->getFontColor()));
    send<void>(self, sels().setAllowsEditingTextAttributes, BOOL(NO));
    send<void>(self, sels().setImportsGraphics, BOOL(NO));
    send<void>(self, sels().setStringValue, stringOfUTF8(textEdit->getTextRef()));

    // The field must be in the container before syncSize runs, because syncSize finds the
    // container as its superview. At that point the container has no superview yet, so its redraw
    // request goes nowhere.
    send<void>(container, sels().addSubview, self);
    send<void>(self, axo::objc::sel("syncSize"));
    // Only after the container joins the frame view does the field belong to a window, which the
    // makeFirstResponder call below needs.
    send<void>(static_cast<id>(textEdit->getFrame()->getNativeView()), sels().addSubview, container);

    const id cell = send<id>(self, sels().cell);
    // The field clips its text at the frame and scrolls with the insertion.
    send<void>(cell, sels().setLineBreakMode, NSLineBreakByClipping);
    send<void>(cell, sels().setScrollable, BOOL(YES));
    // Left alignment is NSTextField's own default, so only centred and right-aligned text edits
    // change it.
    if (textEdit->getAlignment() == kCenterText)
        send<void>(self, sels().setAlignment, NSCenterTextAlignment);
    else if (textEdit->getAlignment() == kRightText)
        send<void>(self, sels().setAlignment, NSRightTextAlignment);

    // The field is its own delegate, so control:textView:doCommandBySelector: reaches
    // fieldDoCommand.
    send<void>(self, sels().setDelegate, self);
    send<BOOL>(send<id>(self, sels().window), sels().makeFirstResponder, self);
    return self;
}

void fieldSyncSize(id self, SEL)
{
    CTextEdit* const textEdit = textEditOf(self);
    if (!textEdit)
        return;
    // visible is the part of the control that is shown and size is its whole rectangle, both in
    // the control's own coordinates before the offset to the frame is added.
    const CRect visible = textEdit->visibleViewSize();
    const CRect& size = textEdit->getViewSizeRef();
    const CPoint offset = textEdit->convertToFrame(CPoint(0, 0));
    const id container = send<id>(self, sels().superview);
    const NSRect containerFrame = nsRectOf(visible.left + offset.x, visible.top + offset.y, visible.width(),
                                           visible.height());
    // The container takes the visible part in frame coordinates, and the field is placed inside it
    // so that any hidden part falls outside the container and is clipped. Example: for a control
    // at left 10, top 20, right 110, bottom 40 with visible part left 30, top 20, right 110,
    // bottom 35, the container is 80 by 15 and the field sits at x -20, y -5, 100 by 20.
    send<void>(container, sels().setFrame, containerFrame);
    // The container runs from its bottom left.
    send<void>(self, sels().setFrame,
               nsRectOf(size.left - visible.left, visible.bottom - size.bottom, size.width(), size.height()));
    // The frame view redraws the container's area grown by kRedrawMargin on each side, so the
    // bezel and focus ring outside the container are repainted too.
    send<void>(send<id>(container, sels().superview), sels().setNeedsDisplayInRect,
               CGRectInset(containerFrame, -kRedrawMargin, -kRedrawMargin));
}

void fieldRemoveFromSuperview(id self, SEL selector)
{
    // A field with no container has already been taken out, so a second call does nothing and the
    // container is released only once.
    const id container = send<id>(self, sels().superview);
    if (!container)
        return;
    // The container leaves the frame view first, then the field leaves the container through
    // NSTextField's own method, and the container is released last, ending the ownership taken in
    // fieldInitWithTextEdit.
    send<void>(container, sels().removeFromSuperview);
    sendSuper<void>(gNSTextFieldClass, self, selector);
    send<void>(container, sels().release);
}

// Tab past the frame's last focusable view leaves the frame for the
// window's next (or previous) key view.
BOOL advanceFocus(CTextEdit* textEdit, bool reverse)
{
    CFrame* const frame = textEdit->getFrame();
    if (!frame)
        return YES;
    // Moving the focus can end the edit and free this field: only the frame
    // is used afterwards.
    const id frameView = static_cast<id>(frame->getNativeView());
    // advanceNextFocusView answers false when no further view in the frame takes the focus; the
    // window then moves on from the frame view itself.
    if (frame->advanceNextFocusView(textEdit, reverse))
        return YES;
    const id window = send<id>(frameView, sels().window);
    // The frame view becomes first responder first, so the key-view step starts from it and not
    // from the field.
    send<BOOL>(window, sels().makeFirstResponder, frameView);
    send<void>(window, reverse ? sels().selectKeyViewPrecedingView : sels().selectKeyViewFollowingView, frameView);
    // YES tells the text view the command is handled, so no tab character is typed into the field.
    return YES;
}

BOOL fieldDoCommand(id self, SEL, id, id, SEL command)
{
    CTextEdit* const textEdit = textEditOf(self);
    if (!textEdit)
        return NO;
    // The return-pressed flag is set before looseFocus, so the text edit can see how the edit
    // ended.
    if (command == sels().insertNewline) {
        textEdit->returnPressed = true;
        textEdit->looseFocus();
        // Returning NO leaves the newline command to the text view's own handling.
        return NO;
    }
    if (command == sels().insertTab)
        return advanceFocus(textEdit, false);
    if (command == sels().insertBacktab)
        return advanceFocus(textEdit, true);
    // Escape ends the edit without setting the return flag, and YES keeps the command from going
    // any further.
    if (command == sels().cancelOperation) {
        textEdit->looseFocus();
        return YES;
    }
    // Every other command goes to the text view's default handling, as does any command after
    // removeTextField has cleared the ivar.
    return NO;
}

} // namespace

id nsColorFromColor(const CColor& color)
{
    // Each 0–255 component is divided by 255: 255 gives 1.0 and 128 about 0.502.
    return send<id>(objc_getClass("NSColor"), sels().colorWithDeviceRGBA, CGFloat(color.red / 255.0),
                    CGFloat(color.green / 255.0), CGFloat(color.blue / 255.0), CGFloat(color.alpha / 255.0));
}

Class createTextFieldClass()
{
    // Repeated calls hand back the registered class. gNSTextFieldClass is set only after
    // registration, which is enough because fieldInitWithTextEdit's super call runs only on
    // instances of the finished class.
    if (gNSTextFieldClass)
        return gNSTextFieldClass;
    const Class cls = makeUniqueClass("Lattice_NSTextField", objc_getClass("NSTextField"));
    if (!cls)
        return Nil;
    addClassMethod(cls, sels().initWithTextEdit, fieldInitWithTextEdit, "@@:@:^:");
    addClassMethod(cls, "syncSize", fieldSyncSize, "v@:@:");
    addClassMethod(cls, sels().removeFromSuperview, fieldRemoveFromSuperview, "v@:@:");
    addClassMethod(cls, "control:textView:doCommandBySelector:", fieldDoCommand, "B@:@:@:@::");
    addPointerIvar(cls, kTextEditIvar);
    objc_registerClassPair(cls);
    gNSTextFieldClass = cls;
    return cls;
}

// --- The free functions ---------------------------------------------------------

void* createTextField(CTextEdit* textEdit)
{
    // With no registered class the messages go to nil and the result is null, which the header
    // describes as no field.
    const id field = send<id>(gNSTextFieldClass, sels().alloc);
    return send<id>(field, sels().initWithTextEdit, textEdit);
}

void syncTextFieldSize(void* field) { send<void>(static_cast<id>(field), axo::objc::sel("syncSize")); }

void removeTextField(void* field)
{
    const id self = static_cast<id>(field);
    // A key that still reaches the field finds no control behind it.
    setInstanceVariable(self, kTextEditIvar, nullptr);
    // This goes through fieldRemoveFromSuperview, so the container leaves the frame view and is
    // released with it.
    send<void>(self, sels().removeFromSuperview);
    // The release waits for the autorelease pool, so a field removed from inside its own delegate
    // callback is not freed while that callback still runs.
    send<id>(self, sels().autorelease);
}

int32_t textFieldText(void* field, char* buffer, int64_t capacity)
{
    // A null field or buffer, or no room even for the terminator, answers 0 and leaves the buffer
    // untouched.
    if (!field || !buffer || capacity < 1)
        return 0;
    const id string = send<id>(static_cast<id>(field), sels().stringValue);
    const char* text = send<const char*>(string, sels().utf8String);
    // Cut on a character boundary into the buffer, so a text too long for
    // it never leaves the stored text half written or unterminated.
    const size_t length = utf8PrefixLength(text, size_t(capacity - 1));
    if (length > 0)
        std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return 1;
}

int64_t popupOptionMenu(COptionMenu* menu, COptionMenu*& selectedMenu)
{
    // Cleared first, so every early return reads as cancelled.
    selectedMenu = nullptr;
    if (!menu || !menu->getFrame())
        return 0;
    // Nil until the menu class exists: the pop-up answers as cancelled.
    const id nsMenu = send<id>(send<id>(gNSMenuClass, sels().alloc), sels().initWithOptionMenu, menu);
    if (!nsMenu)
        return 0;
    const CRect rect = rectInFrame(menu);
    const int64_t style = menu->getStyle();
    // The popup style opens a list on the current value; without it the cell pulls down from the
    // control.
    const bool popup = (style & kPopupStyle) != 0;
    const NSInteger value = NSInteger(menu->getValue());
    const id empty = stringOfUTF8("");
    // A pull-down cell takes item 0 as its title and does not list it, so an empty item is
    // inserted there and every entry stays in the list. Tags are unchanged, so lookups by value
    // still reach the right entry.
    if (!popup) {
        const id titleItem = send<id>(send<id>(objc_getClass("NSMenuItem"), sels().alloc),
                                      sels().initWithTitleActionKey, empty, SEL(nullptr), empty);
        send<void>(nsMenu, sels().insertItemAtIndex, titleItem, NSInteger(0));
        send<void>(titleItem, sels().release);
    }
    // When items show no check marks of their own but the current one should be marked, the item
    // tagged with the value gets the on state; a value with no such item is sent to nil and does
    // nothing.
    if (!(style & kCheckStyle) && (style & kCheckCurrentStyle))
        send<void>(send<id>(nsMenu, sels().itemWithTag, value), sels().setState, NSInteger(NSOnState));
    const id cell = send<id>(send<id>(objc_getClass("NSPopUpButtonCell"), sels().alloc),
                             sels().initTextCellPullsDown, empty, BOOL(popup ? NO : YES));
    // The cell leaves check states as they were built, so choosing an item marks nothing.
    send<void>(cell, sels().setAltersStateOfSelectedItem, BOOL(NO));
    send<void>(cell, sels().setAutoenablesItems, BOOL(NO));
    send<void>(cell, sels().setMenu, nsMenu);
    // In pop-up mode the menu opens with the current value's item selected.
    if (popup)
        send<void>(cell, sels().selectItemWithTag, value);
    // performClickWithFrame:inView: returns once the menu closes. The top menu's record then holds
    // the choice, or still holds null after a cancel, when the next lines read it.
    send<void>(cell, sels().performClickWithFrameInView,
               nsRectOf(rect.left, rect.top, rect.width(), rect.height()),
               static_cast<id>(menu->getFrame()->getNativeView()));
    selectedMenu = send<COptionMenu*>(nsMenu, sels().selectedMenu);
    const int64_t item = send<NSInteger>(nsMenu, sels().selectedItem);
    send<void>(cell, sels().release);
    send<void>(nsMenu, sels().release);
    // Example: choosing entry 3 in a submenu returns 3 with selectedMenu set to that submenu's
    // option menu; a cancel returns 0 with it null.
    return selectedMenu ? item : 0;
}

} // namespace Lattice
