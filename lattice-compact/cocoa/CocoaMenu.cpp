// Contents
//   the record and its accessors
//   initWithOptionMenu: building the items from the entries
//   validation and the choice
//   the class
#include "lattice-compact/cocoa/CocoaMenu.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaTextField.h"

#include "common/objc/Cocoa.h"

#include <CoreGraphics/CoreGraphics.h>

#include <cstdio>
#include <string>

namespace Lattice {

using axo::objc::send;
using axo::objc::sendSuper;

namespace {

// Every selector this file sends, interned once.
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL init = axo::objc::sel("init");
    SEL release = axo::objc::sel("release");
    SEL dealloc = axo::objc::sel("dealloc");
    SEL initItem = axo::objc::sel("initWithTitle:action:keyEquivalent:");
    SEL separatorItem = axo::objc::sel("separatorItem");
    SEL addItem = axo::objc::sel("addItem:");
    SEL setSubmenu = axo::objc::sel("setSubmenu:");
    SEL setIndentationLevel = axo::objc::sel("setIndentationLevel:");
    SEL setTarget = axo::objc::sel("setTarget:");
    SEL setTag = axo::objc::sel("setTag:");
    SEL tag = axo::objc::sel("tag");
    SEL setState = axo::objc::sel("setState:");
    SEL setKeyEquivalent = axo::objc::sel("setKeyEquivalent:");
    SEL setKeyEquivalentModifierMask = axo::objc::sel("setKeyEquivalentModifierMask:");
    SEL setImage = axo::objc::sel("setImage:");
    SEL initWithSize = axo::objc::sel("initWithSize:");
    SEL lockFocus = axo::objc::sel("lockFocus");
    SEL unlockFocus = axo::objc::sel("unlockFocus");
    SEL currentContext = axo::objc::sel("currentContext");
    SEL graphicsPort = axo::objc::sel("graphicsPort");
    SEL supermenu = axo::objc::sel("supermenu");
    SEL initWithOptionMenu = axo::objc::sel("initWithOptionMenu:");
    SEL menuItemSelected = axo::objc::sel("menuItemSelected:");
    SEL validateMenuItem = axo::objc::sel("validateMenuItem:");
    SEL optionMenu = axo::objc::sel("optionMenu");
    SEL selectedMenu = axo::objc::sel("selectedMenu");
    SEL selectedItem = axo::objc::sel("selectedItem");
    SEL setSelectedMenu = axo::objc::sel("setSelectedMenu:");
    SEL setSelectedItem = axo::objc::sel("setSelectedItem:");
};

// The selector table is built on the first call and shared afterwards; C++ initialises a
// function-local static once, even when several threads reach the first call together.
const Selectors& sels()
{
    static const Selectors selectors;
    return selectors;
}

constexpr const char* kRecordIvar = "_private";

// Reads the Lattice_NSMenu_Var pointer that menuInit stores in the "_private" ivar; every accessor
// below treats a null result as a menu with no option menu and no choice.
Lattice_NSMenu_Var* recordOf(id self)
{
    return static_cast<Lattice_NSMenu_Var*>(getInstanceVariable(self, kRecordIvar));
}

// Builds an item's title. Prefix styles 2, 3 and 4 put the one-based index in front, padded to
// one, two or three digits; any other style gives the bare title. For example, style 3 and index 4
// give "05 " followed by the entry's title, and a null title leaves just the prefix.
std::string titleOf(const CMenuItem& entry, int64_t index, int64_t prefixStyle)
{
    static const char* const formats[] = {"%1d ", "%02d ", "%03d "};
    std::string title;
    if (prefixStyle >= 2 && prefixStyle <= 4) {
        char prefix[32];
        // The index is passed as int because the %d formats expect one.
        std::snprintf(prefix, sizeof prefix, formats[prefixStyle - 2], int(index + 1));
        title = prefix;
    }
    if (entry.getTitle())
        title += entry.getTitle();
    return title;
}

// An entry's key modifiers are the toolkit's button-state modifier bits.
NSUInteger modifierMaskOf(int64_t modifiers)
{
    // The toolkit's kControl becomes the Command key and kApple the Control key, while shift and
    // alt keep their own keys. So kControl|kShift yields a Command-Shift equivalent.
    NSUInteger mask = 0;
    if (modifiers & kControl)
        mask |= NSCommandKeyMask;
    if (modifiers & kShift)
        mask |= NSShiftKeyMask;
    if (modifiers & kAlt)
        mask |= NSAlternateKeyMask;
    if (modifiers & kApple)
        mask |= NSControlKeyMask;
    return mask;
}

// Every item starts with an empty key equivalent, and menuInit sets the real one only for entries
// that have a key. The caller owns the returned item and releases it once the menu has added it.
id newItem(id title, SEL action)
{
    const id item = send<id>(objc_getClass("NSMenuItem"), sels().alloc);
    return send<id>(item, sels().initItem, title, action, stringOfUTF8(""));
}

// The entry's icon drawn into an NSImage of its size, set on the item.
void setIcon(id item, CBitmap* icon)
{
    // createImage gives back an image that this function must release, which happens at the end; a
    // null image leaves the item without an icon.
    CGImageRef const image = icon->createImage(false);
    if (!image)
        return;
    const CGFloat width = CGFloat(CGImageGetWidth(image));
    const CGFloat height = CGFloat(CGImageGetHeight(image));
    const id nsImage = send<id>(send<id>(objc_getClass("NSImage"), sels().alloc), sels().initWithSize,
                                CGSizeMake(width, height));
    // An empty image size skips the drawing, and a release sent to a nil NSImage does nothing, so
    // the cleanup below runs on every path past the null check.
    if (nsImage && width > 0 && height > 0) {
        // lockFocus makes the current graphics context draw into the NSImage; the CGImage then
        // fills its whole rectangle from the origin.
        send<void>(nsImage, sels().lockFocus);
        const id context = send<id>(objc_getClass("NSGraphicsContext"), sels().currentContext);
        auto* const port = static_cast<CGContextRef>(send<void*>(context, sels().graphicsPort));
        if (port)
            CGContextDrawImage(port, CGRectMake(0, 0, width, height), image);
        send<void>(nsImage, sels().unlockFocus);
        send<void>(item, sels().setImage, nsImage);
    }
    send<void>(nsImage, sels().release);
    CGImageRelease(image);
}

// ---------------------------------------------------------------------------
// initWithOptionMenu:
// ---------------------------------------------------------------------------
id menuInit(id self, SEL, COptionMenu* optionMenu)
{
    // NSMenu's init runs through gNSMenuClass, so the class must be registered before any instance
    // is made.
    self = sendSuper<id>(gNSMenuClass, self, sels().init);
    if (!self)
        return nil;
    // The record is attached before the null check, so every Lattice_NSMenu, even one without an
    // option menu, has a record for the selection setters and for the shared dealloc to delete.
    // selectedMenu starts null, which popupOptionMenu reads as a cancelled pop-up.
    setInstanceVariable(self, kRecordIvar, new Lattice_NSMenu_Var{optionMenu, nullptr, 0});
    if (!optionMenu)
        return self;

    // Check marks show only when the option menu has the check style; otherwise every item is set
    // off below.
    const bool checkStyle = (optionMenu->getStyle() & kCheckStyle) != 0;
    for (int64_t i = 0; i < optionMenu->getNbEntries(); ++i) {
        CMenuItem* const entry = optionMenu->getEntry(i);
        if (!entry)
            continue;
        const id title = stringOfUTF8(titleOf(*entry, i, optionMenu->getPrefixNumbers()).c_str());
        id item = nil;
        // An entry with a submenu becomes an item with no action. Its submenu is built recursively
        // through initWithOptionMenu:, so nested option menus produce nested Lattice_NSMenus, each
        // with its own record.
        if (entry->getSubmenu()) {
            item = newItem(title, nullptr);
            const id submenu =
                send<id>(send<id>(gNSMenuClass, sels().alloc), sels().initWithOptionMenu, entry->getSubmenu());
            send<void>(item, sels().setSubmenu, submenu);
            // The local reference is dropped once the item has been given the submenu.
            send<void>(submenu, sels().release);
        } else if (entry->isSeparator()) {
            // Separators are added as they are and skip the icon and the release below, since
            // separatorItem gives an object this code does not own.
            send<void>(self, sels().addItem, send<id>(objc_getClass("NSMenuItem"), sels().separatorItem));
            continue;
        } else {
            // The item's tag is the entry's index, the key by which validateMenuItem and
            // menuItemSelected find the entry again; separators and submenu items get no tag.
            item = newItem(title, sels().menuItemSelected);
            if (entry->isTitle())
                send<void>(item, sels().setIndentationLevel, NSInteger(1));
            send<void>(item, sels().setTarget, self);
            send<void>(item, sels().setTag, NSInteger(i));
            send<void>(item, sels().setState, (checkStyle && entry->isChecked()) ? NSOnState : NSOffState);
            if (entry->getKey()) {
                send<void>(item, sels().setKeyEquivalent, stringOfUTF8(entry->getKey()));
                send<void>(item, sels().setKeyEquivalentModifierMask, modifierMaskOf(entry->getKeyModifiers()));
            }
        }
        // Icons apply both to submenu items and to ordinary items.
        if (entry->getIcon())
            setIcon(item, entry->getIcon());
        send<void>(self, sels().addItem, item);
        send<void>(item, sels().release);
    }
    return self;
}

// ---------------------------------------------------------------------------
// Validation and the choice
// ---------------------------------------------------------------------------
BOOL validateMenuItem(id self, SEL, id item)
{
    // Items are looked up by tag in this menu's own option menu; a menu without a record or
    // without an option menu leaves every item enabled.
    const Lattice_NSMenu_Var* const record = recordOf(self);
    if (!record || !record->optionMenu)
        return YES;
    const CMenuItem* const entry = record->optionMenu->getEntry(send<NSInteger>(item, sels().tag));
    // Disabled entries and title entries cannot be chosen; a tag with no entry behind it stays
    // enabled.
    if (entry && (entry->getFlags() & (CMenuItem::kDisabled | CMenuItem::kTitle)))
        return NO;
    return YES;
}

void menuItemSelected(id self, SEL, id item)
{
    // Walks up through supermenu to the outermost menu, so a choice made in a submenu lands in the
    // record of the menu that popupOptionMenu created and reads. For example, picking entry 2 in a
    // submenu stores that submenu's COptionMenu and 2 in the top menu's record.
    id top = self;
    while (const id above = send<id>(top, sels().supermenu))
        top = above;
    // The stored menu is this menu's own option menu, the one whose entries the tag indexes.
    send<void>(top, sels().setSelectedMenu, send<COptionMenu*>(self, sels().optionMenu));
    send<void>(top, sels().setSelectedItem, NSInteger(send<NSInteger>(item, sels().tag)));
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

NSInteger selectedItemOf(id self, SEL)
{
    const Lattice_NSMenu_Var* const record = recordOf(self);
    // Without a record the index reads as 0, the same value as before any choice.
    return record ? NSInteger(record->selectedItem) : 0;
}

void setSelectedMenu(id self, SEL, COptionMenu* menu)
{
    if (Lattice_NSMenu_Var* const record = recordOf(self))
        record->selectedMenu = menu;
}

void setSelectedItem(id self, SEL, NSInteger index)
{
    if (Lattice_NSMenu_Var* const record = recordOf(self))
        record->selectedItem = index;
}

} // namespace

// ---------------------------------------------------------------------------
// The class
// ---------------------------------------------------------------------------
void registerMenuClass()
{
    // An existing class ends the call, so registration happens once. A failed makeUniqueClass
    // leaves gNSMenuClass null, and pop-ups then answer as cancelled.
    if (gNSMenuClass)
        return;
    const Class cls = makeUniqueClass("Lattice_NSMenu", objc_getClass("NSMenu"));
    if (!cls)
        return;
    // gNSMenuClass names the class for the super calls of its own methods.
    gNSMenuClass = cls;
    addClassMethod(cls, sels().initWithOptionMenu, menuInit, "@@:@:^:");
    addClassMethod(cls, sels().dealloc, latticeDealloc, "v@:@:");
    addClassMethod(cls, sels().validateMenuItem, validateMenuItem, "B@:@:@:");
    addClassMethod(cls, sels().menuItemSelected, menuItemSelected, "v@:@:@:");
    addClassMethod(cls, sels().optionMenu, optionMenuOf, "^@:@:");
    addClassMethod(cls, sels().selectedMenu, selectedMenuOf, "^@:@:");
    addClassMethod(cls, sels().selectedItem, selectedItemOf, "l@:@:");
    addClassMethod(cls, sels().setSelectedMenu, setSelectedMenu, "^@:@:^:");
    addClassMethod(cls, sels().setSelectedItem, setSelectedItem, "^@:@:l:");
    // The ivar holds only a pointer to the heap record, which the shared latticeDealloc deletes.
    addPointerIvar(cls, kRecordIvar, "^{Lattice_NSMenu_Var=^{COptionMenu}^{COptionMenu}q}");
    objc_registerClassPair(cls);
}

} // namespace Lattice
