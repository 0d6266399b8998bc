/*
 * Builds a run-time NSMenu subclass, Lattice_NSMenu, fills it from a COptionMenu's entries and
 * pops it up through a temporary NSPopUpButtonCell. Each Lattice_NSMenu has one pointer instance
 * variable holding a Lattice_NSMenu_Var record, made in the initialiser and deleted in dealloc.
 * Submenus are built by calling the same initialiser on each submenu entry's COptionMenu. When an
 * ordinary item is picked, menuItemSelected climbs to the outermost menu and stores the chosen
 * COptionMenu and index in that menu's record, which popup reads once the modal click returns.
 * buildNSMenuClass must succeed before any menu is allocated.
 */
#include "lattice/platform/mac/NSViewOptionMenu.h"

#include "common/objc/Cocoa.h"
#include "lattice/controls/COptionMenu.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFrame.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CocoaStrings.h"
#include "lattice/platform/mac/RuntimeClasses.h"

#include <cstdio>

namespace Lattice {

using axo::objc::send;
using axo::objc::sendSuper;

namespace {

// The selectors used in this file, resolved together on the first call to sels and shared after
// that.
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL init = axo::objc::sel("init");
    SEL release = axo::objc::sel("release");
    SEL dealloc = axo::objc::sel("dealloc");
    SEL initWithOptionMenu = axo::objc::sel("initWithOptionMenu:");
    SEL mutableCopy = axo::objc::sel("mutableCopy");
    SEL stringWithUTF8String = axo::objc::sel("stringWithUTF8String:");
    SEL insertStringAtIndex = axo::objc::sel("insertString:atIndex:");
    SEL initItem = axo::objc::sel("initWithTitle:action:keyEquivalent:");
    SEL separatorItem = axo::objc::sel("separatorItem");
    SEL addItem = axo::objc::sel("addItem:");
    SEL insertItemAtIndex = axo::objc::sel("insertItem:atIndex:");
    SEL itemWithTag = axo::objc::sel("itemWithTag:");
    SEL setSubmenu = axo::objc::sel("setSubmenu:");
    SEL setIndentationLevel = axo::objc::sel("setIndentationLevel:");
    SEL setTarget = axo::objc::sel("setTarget:");
    SEL setTag = axo::objc::sel("setTag:");
    SEL tag = axo::objc::sel("tag");
    SEL setState = axo::objc::sel("setState:");
    SEL setEnabled = axo::objc::sel("setEnabled:");
    SEL setKeyEquivalent = axo::objc::sel("setKeyEquivalent:");
    SEL setKeyEquivalentModifierMask = axo::objc::sel("setKeyEquivalentModifierMask:");
    SEL initWithSize = axo::objc::sel("initWithSize:");
    SEL lockFocus = axo::objc::sel("lockFocus");
    SEL unlockFocus = axo::objc::sel("unlockFocus");
    SEL currentContext = axo::objc::sel("currentContext");
    SEL graphicsPort = axo::objc::sel("graphicsPort");
    SEL setImage = axo::objc::sel("setImage:");
    SEL supermenu = axo::objc::sel("supermenu");
    SEL menuItemSelected = axo::objc::sel("menuItemSelected:");
    SEL optionMenu = axo::objc::sel("optionMenu");
    SEL selectedMenu = axo::objc::sel("selectedMenu");
    SEL selectedItem = axo::objc::sel("selectedItem");
    SEL setSelectedMenu = axo::objc::sel("setSelectedMenu:");
    SEL setSelectedItem = axo::objc::sel("setSelectedItem:");
    SEL initWithFrame = axo::objc::sel("initWithFrame:");
    SEL addSubview = axo::objc::sel("addSubview:");
    SEL removeFromSuperviewWithoutNeedingDisplay = axo::objc::sel("removeFromSuperviewWithoutNeedingDisplay");
    SEL initTextCell = axo::objc::sel("initTextCell:pullsDown:");
    SEL setAltersStateOfSelectedItem = axo::objc::sel("setAltersStateOfSelectedItem:");
    SEL setAutoenablesItems = axo::objc::sel("setAutoenablesItems:");
    SEL setMenu = axo::objc::sel("setMenu:");
    SEL selectItemWithTag = axo::objc::sel("selectItemWithTag:");
    SEL performClick = axo::objc::sel("performClickWithFrame:inView:");
};

const Selectors& sels()
{
    // A function-local static is built once, on first use, and C++ guarantees that even when the
    // first calls are concurrent.
    static const Selectors selectors;
    return selectors;
}

// The name of the pointer instance variable that buildNSMenuClass adds and that recordOf and
// menuInit read and write.
constexpr const char* kMenuIvar = "_private";
// The blank title item of a pull-down menu: no entry's index, so the check
// mark for value 0 finds entry 0.
constexpr NSInteger kTitleItemTag = -1;

Lattice_NSMenu_Var* recordOf(id menu)
{
    // Null for nil, for an object whose class lacks the variable, and after dealloc has cleared
    // it, so every caller checks the result.
    return static_cast<Lattice_NSMenu_Var*>(runtimeIvarPointer(menu, kMenuIvar));
}

// Returns an alloc/init item that the caller owns and must release after adding it. Its key
// equivalent is empty, and a null action gives an item that sends nothing, as for submenu holders.
id newMenuItem(id title, SEL action)
{
    const id item = send<id>(objc_getClass("NSMenuItem"), sels().alloc);
    return send<id>(item, sels().initItem, title, action, nsStringFromUTF8(""));
}

// The entry's title with its number in front for the prefix styles; +1.
id entryTitle(const CMenuItem& entry, int32 index, int32 prefixStyle)
{
    // A mutable copy, so the prefix can be inserted in place; this copy is the +1 string the
    // caller releases.
    const id title = send<id>(nsStringFromUTF8(entry.getTitle()), sels().mutableCopy);
    const char* format = nullptr;
    switch (prefixStyle)
    {
        case COptionMenu::kPrefixOneDigit: format = "%1d "; break;
        case COptionMenu::kPrefixTwoDigits: format = "%02d "; break;
        case COptionMenu::kPrefixThreeDigits: format = "%03d "; break;
        default: return title;
    }
    char prefix[16];
    // Numbers count from 1, so index 4 with kPrefixTwoDigits gives "05 ", and inserting it at 0
    // turns "Title" into "05 Title".
    std::snprintf(prefix, sizeof prefix, format, int(index + 1));
    send<void>(title, sels().insertStringAtIndex,
               send<id>(objc_getClass("NSString"), sels().stringWithUTF8String, prefix), NSUInteger(0));
    return title;
}

NSUInteger modifierMask(int32 modifiers)
{
    // Only these four toolkit bits are carried over, so kCommand|kShift becomes
    // NSCommandKeyMask|NSShiftKeyMask and any other bit is dropped.
    NSUInteger mask = 0;
    if (modifiers & kCommand)
        mask |= NSCommandKeyMask;
    if (modifiers & kShift)
        mask |= NSShiftKeyMask;
    if (modifiers & kOption)
        mask |= NSAlternateKeyMask;
    if (modifiers & kControlKey)
        mask |= NSControlKeyMask;
    return mask;
}

// The entry's icon drawn into an image of its pixel size; nothing for an
// icon that is not a Quartz bitmap with an image.
void setIcon(id item, CBitmap* icon)
{
    // The dynamic_cast yields null for a platform bitmap of any other back end, which then gets no
    // icon.
    CGBitmap* const bitmap = icon ? dynamic_cast<CGBitmap*>(icon->getPlatformBitmap()) : nullptr;
    CGImageRef const cgImage = bitmap ? bitmap->image() : nullptr;
    if (!cgImage)
        return;
    const CGFloat width = CGFloat(CGImageGetWidth(cgImage));
    const CGFloat height = CGFloat(CGImageGetHeight(cgImage));
    if (width <= 0 || height <= 0)
        return;
    // The image's size in points equals the bitmap's pixel size, so a 32×32-pixel bitmap gives a
    // 32×32-point image.
    const id image = send<id>(send<id>(objc_getClass("NSImage"), sels().alloc), sels().initWithSize,
                              CGSizeMake(width, height));
    // lockFocus makes the image's context current, which is why currentContext on the next line
    // draws into the image. unlockFocus must follow even when no port was found.
    send<void>(image, sels().lockFocus);
    const id context = send<id>(objc_getClass("NSGraphicsContext"), sels().currentContext);
    if (CGContextRef port = static_cast<CGContextRef>(send<void*>(context, sels().graphicsPort)))
        CGContextDrawImage(port, CGRectMake(0, 0, width, height), cgImage);
    send<void>(image, sels().unlockFocus);
    send<void>(item, sels().setImage, image);
    // Only the alloc reference is dropped here; setImage: keeps the item's own reference.
    send<void>(image, sels().release);
}

// --- Lattice_NSMenu methods ----------------------------------------------------

id menuInit(id self, SEL, COptionMenu* optionMenu)
{
    // A failing initialiser frees the object through dealloc, which counts down.
    countRuntimeInstance(kMenuSlot, 1);
    // The super call goes to gMenuClass explicitly because this function has no compiled class of
    // its own to call super from.
    self = sendSuper<id>(gMenuClass, self, sels().init);
    if (!self)
        return nil;
    // The record is stored before the null-optionMenu return, so every initialised menu has one
    // for dealloc to delete. The selection starts as a null menu and index 0.
    setRuntimeIvarPointer(self, kMenuIvar, new Lattice_NSMenu_Var{optionMenu, nullptr, 0});
    if (!optionMenu)
        return self;

    const bool checkStyle = (optionMenu->getStyle() & CParamDisplay::kCheckStyle) != 0;
    const int32 prefixStyle = optionMenu->getPrefixNumbers();
    for (int32 i = 0; i < optionMenu->getNbEntries(); ++i)
    {
        const CMenuItem* const entry = optionMenu->getEntry(i);
        // A null entry adds no item and no tag, so the items that follow still carry their own
        // indices as tags.
        if (!entry)
            continue;
        id item = nil;
        if (COptionMenu* const submenuEntries = entry->getSubmenu())
        {
            const id title = entryTitle(*entry, i, prefixStyle);
            item = newMenuItem(title, nullptr);
            send<void>(title, sels().release);
            const id submenu = send<id>(send<id>(gMenuClass, sels().alloc), sels().initWithOptionMenu, submenuEntries);
            send<void>(item, sels().setSubmenu, submenu);
            send<void>(submenu, sels().release);
        }
        else if (entry->isSeparator())
        {
            // Separators skip the icon, tag and release steps; the separator item is added exactly
            // as separatorItem returns it.
            send<void>(self, sels().addItem, send<id>(objc_getClass("NSMenuItem"), sels().separatorItem));
            continue;
        }
        else
        {
            const id title = entryTitle(*entry, i, prefixStyle);
            item = newMenuItem(title, sels().menuItemSelected);
            send<void>(title, sels().release);
            if (entry->isTitle())
                send<void>(item, sels().setIndentationLevel, NSInteger(1));
            // The target is the menu holding the item, so menuItemSelected runs with that
            // (sub)menu's record and its own COptionMenu.
            send<void>(item, sels().setTarget, self);
            // The tag is the entry's index within its own COptionMenu; validateMenuItem and
            // menuItemSelected map it back with getEntry.
            send<void>(item, sels().setTag, NSInteger(i));
            // Without the check style, no item shows a mark here, whatever isChecked says.
            send<void>(item, sels().setState, (checkStyle && entry->isChecked()) ? NSOnState : NSOffState);
            if (entry->getKeycode())
            {
                send<void>(item, sels().setKeyEquivalent, nsStringFromUTF8(entry->getKeycode()));
                send<void>(item, sels().setKeyEquivalentModifierMask, modifierMask(entry->getKeyModifiers()));
            }
            // With auto-enabling off AppKit never asks validateMenuItem:, so
            // the item carries the answer itself.
            if (!entry->isEnabled() || entry->isTitle())
                send<void>(item, sels().setEnabled, NO);
        }
        // Both submenu holders and ordinary items reach this point, so either kind can show an
        // icon.
        setIcon(item, entry->getIcon());
        send<void>(self, sels().addItem, item);
        // The menu keeps the item, so this drops only the reference taken by newMenuItem.
        send<void>(item, sels().release);
    }
    return self;
}

void menuDealloc(id self, SEL)
{
    // Balances the +1 that menuInit counts before it calls super.
    countRuntimeInstance(kMenuSlot, -1);
    delete recordOf(self);
    // Clearing the slot makes any later recordOf on this object return null rather than the
    // deleted record.
    setRuntimeIvarPointer(self, kMenuIvar, nullptr);
    sendSuper<void>(gMenuClass, self, sels().dealloc);
}

BOOL validateMenuItem(id self, SEL, id item)
{
    const Lattice_NSMenu_Var* const record = recordOf(self);
    // With no record or no source menu, nothing can be checked against, so the item is allowed.
    if (!record || !record->optionMenu)
        return YES;
    // The tag, e.g. 3, is looked up as entry 3 of this menu's COptionMenu; a tag with no entry is
    // allowed.
    const CMenuItem* const entry = record->optionMenu->getEntry(int32(send<NSInteger>(item, sels().tag)));
    if (entry && (!entry->isEnabled() || entry->isTitle()))
        return NO;
    return YES;
}

// Every ordinary entry's action: the choice is kept in the top menu's record.
void menuItemSelected(id self, SEL, id item)
{
    const Lattice_NSMenu_Var* const record = recordOf(self);
    COptionMenu* const chosenIn = record ? record->optionMenu : nullptr;
    id top = self;
    // For example, an entry in a submenu of a submenu records its choice in the outermost menu,
    // the one popup created and reads.
    while (const id parent = send<id>(top, sels().supermenu))
        top = parent;
    // The stored menu is the COptionMenu that held the entry, not the top one, so the index that
    // follows counts within that submenu.
    send<void>(top, sels().setSelectedMenu, chosenIn);
    send<void>(top, sels().setSelectedItem, int(send<NSInteger>(item, sels().tag)));
}

COptionMenu* optionMenuOf(id self, SEL)
{
    const Lattice_NSMenu_Var* const record = recordOf(self);
    return record ? record->optionMenu : nullptr;
}

COptionMenu* selectedMenuOf(id self, SEL)
{
    const Lattice_NSMenu_Var* const record = recordOf(self);
    return record ? record->selectedMenu : nullptr;
}

int selectedItemOf(id self, SEL)
{
    const Lattice_NSMenu_Var* const record = recordOf(self);
    // Without a record the answer is 0, the same as a record where nothing has been chosen yet.
    return record ? record->selectedItem : 0;
}

void setSelectedMenu(id self, SEL, COptionMenu* menu)
{
    if (Lattice_NSMenu_Var* const record = recordOf(self))
        record->selectedMenu = menu;
}

void setSelectedItem(id self, SEL, int index)
{
    if (Lattice_NSMenu_Var* const record = recordOf(self))
        record->selectedItem = index;
}

} // namespace

bool buildNSMenuClass()
{
    // The class is built once; later calls reuse it, and a failure leaves gMenuClass Nil so the
    // next call tries again.
    if (gMenuClass)
        return true;
    // makeUniqueRuntimeClass gives the class a suffixed name if a class named Lattice_NSMenu is
    // already registered.
    gMenuClass = makeUniqueRuntimeClass("Lattice_NSMenu", "NSMenu");
    if (!gMenuClass)
        return false;
    const Class cls = gMenuClass;
    addRuntimeMethod(cls, "initWithOptionMenu:", menuInit, "@@:@:^:");
    addRuntimeMethod(cls, "dealloc", menuDealloc, "v@:@:");
    addRuntimeMethod(cls, "validateMenuItem:", validateMenuItem, "B@:@:@:");
    addRuntimeMethod(cls, "menuItemSelected:", menuItemSelected, "v@:@:@:");
    addRuntimeMethod(cls, "optionMenu", optionMenuOf, "^@:@:");
    addRuntimeMethod(cls, "selectedMenu", selectedMenuOf, "^@:@:");
    addRuntimeMethod(cls, "selectedItem", selectedItemOf, "i@:@:");
    addRuntimeMethod(cls, "setSelectedMenu:", setSelectedMenu, "^@:@:^:");
    addRuntimeMethod(cls, "setSelectedItem:", setSelectedItem, "^@:@:i:");
    // Instance variables can only be added before objc_registerClassPair, so this must stay ahead
    // of registration.
    addRuntimePointerIvar(cls, kMenuIvar, "^{Lattice_NSMenu_Var=^{COptionMenu}^{COptionMenu}i}");
    objc_registerClassPair(cls);
    return true;
}

PlatformOptionMenuResult NSViewOptionMenu::popup(COptionMenu* optionMenu)
{
    PlatformOptionMenuResult result;
    // An untouched result is a null menu with index -1, as the header states for every failure.
    if (!optionMenu || !buildNSMenuClass())
        return result;
    CFrame* const frame = optionMenu->frame();
    IPlatformFrame* const platformFrame = frame ? frame->platformFrame() : nullptr;
    if (!platformFrame)
        return result;
    const id parentView = static_cast<id>(platformFrame->platformView());

    // This reference is owned here and released at the end, after the selection has been read.
    const id menu = send<id>(send<id>(gMenuClass, sels().alloc), sels().initWithOptionMenu, optionMenu);
    if (!menu)
        return result;

    const CRect& size = optionMenu->viewSize();
    CPoint topLeft(size.left, size.top);
    // The top-left corner is converted to frame coordinates and becomes the origin of the anchor
    // view inside the frame's view.
    optionMenu->convertToFrame(topLeft);
    const NSRect controlRect = CGRectMake(topLeft.x, topLeft.y, size.getWidth(), size.getHeight());

    const int32 style = optionMenu->getStyle();
    const bool popUpStyle = (style & CParamDisplay::kPopupStyle) != 0;
    // The value is truncated to a tag, so a value of 2.0 refers to the item tagged 2, which is
    // entry 2.
    const NSInteger valueTag = NSInteger(optionMenu->getValue());
    if (!popUpStyle)
    {
        // A pull-down menu shows its first item as the button's title, not in the list.
        const id titleItem = newMenuItem(nsStringFromUTF8(""), nullptr);
        send<void>(titleItem, sels().setTag, kTitleItemTag);
        // The title item is inserted only after building, so every entry's tag still equals its
        // index.
        send<void>(menu, sels().insertItemAtIndex, titleItem, NSInteger(0));
        send<void>(titleItem, sels().release);
    }
    // With the check style, states were already set per entry in menuInit. If no item has the tag,
    // itemWithTag: returns nil and messaging nil does nothing.
    if (!(style & CParamDisplay::kCheckStyle) && (style & CParamDisplay::kMenuCheckStyle))
        send<void>(send<id>(menu, sels().itemWithTag, valueTag), sels().setState, NSOnState);

    // A temporary view over the control gives performClickWithFrame:inView: a view and rectangle
    // to open from.
    const id view = send<id>(send<id>(objc_getClass("NSView"), sels().alloc), sels().initWithFrame, controlRect);
    send<void>(parentView, sels().addSubview, view);
    const id cell = send<id>(send<id>(objc_getClass("NSPopUpButtonCell"), sels().alloc), sels().initTextCell,
                             nsStringFromUTF8(""), BOOL(!popUpStyle));
    // With NO, choosing an item leaves the check states as set above.
    send<void>(cell, sels().setAltersStateOfSelectedItem, NO);
    send<void>(cell, sels().setMenu, menu);
    // After setMenu:, or it reaches only the cell's own first menu.
    send<void>(cell, sels().setAutoenablesItems, NO);
    if (popUpStyle)
        send<BOOL>(cell, sels().selectItemWithTag, valueTag);

    // This call blocks until the menu closes; while it runs, menuItemSelected may fill the top
    // menu's record.
    send<void>(cell, sels().performClick, CGRectMake(0, 0, controlRect.size.width, controlRect.size.height), view);

    // The anchor view is removed and released as soon as the menu has closed; the result is still
    // held in the menu's record.
    send<void>(view, sels().removeFromSuperviewWithoutNeedingDisplay);
    send<void>(view, sels().release);

    // Nothing chosen leaves the record's null menu; the index then stays -1.
    if (COptionMenu* const chosenIn = send<COptionMenu*>(menu, sels().selectedMenu))
    {
        result.menu = chosenIn;
        // The index counts within chosenIn, which may be a submenu rather than optionMenu.
        result.index = send<int>(menu, sels().selectedItem);
    }
    send<void>(cell, sels().release);
    // Releasing the cell and then the menu drops this function's references; the record goes away
    // when the menu's dealloc runs.
    send<void>(menu, sels().release);
    return result;
}

} // namespace Lattice
