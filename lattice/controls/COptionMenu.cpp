// CMenuItem ..... texts, submenu, icon, flags
// COptionMenu
//   entries ..... add, get, remove, check, current index
//   value ....... setValue within the entries
//   pop-up ...... beforePopup, popup
//   input ....... mouse, return and arrow keys
#include "lattice/controls/COptionMenu.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/CString.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lattice {

namespace {

// Retaining the new object before releasing the old one keeps an object passed in again from
// dropping to no references in between. Either pointer may be null.
template <typename T>
void replaceRetained(T*& field, T* object)
{
    if (object)
        object->retain();
    if (field)
        field->release();
    field = object;
}

// A title entry with exactly this text is added as a separator instead.
constexpr UTF8StringPtr kSeparatorTitle = "-";

} // namespace

// ---------------------------------------------------------------------------
// CMenuItem
// ---------------------------------------------------------------------------
CMenuItem::CMenuItem(UTF8StringPtr itemTitle, COptionMenu* itemSubmenu, CBitmap* itemIcon)
: title(copyUTF8Text(itemTitle))
{
    // The item holds its own references to the submenu and the icon, and the destructor gives them
    // back.
    replaceRetained(submenu, itemSubmenu);
    replaceRetained(icon, itemIcon);
}

CMenuItem::CMenuItem(UTF8StringPtr itemTitle, UTF8StringPtr itemKey, int32 itemKeyModifiers, CBitmap* itemIcon,
                     int32 itemFlags)
: title(copyUTF8Text(itemTitle)), keycode(copyUTF8Text(itemKey)), flags(itemFlags), keyModifiers(itemKeyModifiers)
{
    replaceRetained(icon, itemIcon);
}

CMenuItem::~CMenuItem()
{
    if (icon)
        icon->release();
    if (submenu)
        submenu->release();
    delete[] title;
    delete[] keycode;
}

void CMenuItem::setTitle(UTF8StringPtr newTitle)
{
    // Copying before deleting lets a caller pass the item's own current title.
    char* const copy = copyUTF8Text(newTitle);
    delete[] title;
    title = copy;
}

void CMenuItem::setKey(UTF8StringPtr newKey, int32 modifiers)
{
    char* const copy = copyUTF8Text(newKey);
    delete[] keycode;
    keycode = copy;
    keyModifiers = modifiers;
}

void CMenuItem::setSubmenu(COptionMenu* menu)
{
    replaceRetained(submenu, menu);
}

void CMenuItem::setIcon(CBitmap* bitmap)
{
    replaceRetained(icon, bitmap);
}

void CMenuItem::setFlag(int32 flag, bool state)
{
    // Sets or clears every bit in flag, so several flags can change in one call. Enabling is
    // stored inverted as kDisabled.
    if (state)
        flags |= flag;
    else
        flags &= ~flag;
}

void CMenuItem::setEnabled(bool state)
{
    setFlag(kDisabled, !state);
}

void CMenuItem::setChecked(bool state)
{
    setFlag(kChecked, state);
}

void CMenuItem::setIsTitle(bool state)
{
    setFlag(kTitle, state);
}

void CMenuItem::setIsSeparator(bool state)
{
    setFlag(kSeparator, state);
}

// ---------------------------------------------------------------------------
// COptionMenu: entries
// ---------------------------------------------------------------------------
COptionMenu::COptionMenu() : CParamDisplay(CRect(0, 0, 0, 0), nullptr, 0)
{
    setWantsFocus(true);
}

COptionMenu::COptionMenu(const COptionMenu& other)
: CParamDisplay(other), menuItems(other.menuItems), itemsPerColumn(other.itemsPerColumn)
{
    // Both menus then list the same item objects, and each holds one reference per listing.
    for (CMenuItem* item : menuItems)
        item->retain();
    replaceRetained(bgWhenClick, other.bgWhenClick);
    setWantsFocus(true);
}

COptionMenu::~COptionMenu()
{
    for (CMenuItem* item : menuItems)
        item->release();
    menuItems.clear();
    if (bgWhenClick)
        bgWhenClick->release();
}

void COptionMenu::setBackgroundWhenClicked(CBitmap* bitmap)
{
    replaceRetained(bgWhenClick, bitmap);
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32 index)
{
    if (!item)
        return nullptr;
    // The caller's reference becomes the list entry's: an item listed twice
    // comes with a second reference from the caller.
    const int32 count = getNbEntries();
    // Index -1 or any index at or past the end appends; other negative indexes insert at the
    // front. With 3 entries, index 5 appends and index -2 puts the item first.
    if (index == -1 || index >= count)
        menuItems.push_back(item);
    else if (index < 0)
        menuItems.insert(menuItems.begin(), item);
    else
        menuItems.insert(menuItems.begin() + index, item);
    return item;
}

CMenuItem* COptionMenu::addSubmenuEntry(COptionMenu* submenu, UTF8StringPtr title)
{
    return addEntry(new CMenuItem(title, submenu, nullptr));
}

CMenuItem* COptionMenu::addTitleEntry(UTF8StringPtr title, int32 index, int32 itemFlags)
{
    // For "-" the separator ignores itemFlags.
    if (title && std::strcmp(title, kSeparatorTitle) == 0)
        return addSeparator(index);
    return addEntry(new CMenuItem(title, nullptr, 0, nullptr, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator(int32 index)
{
    return addEntry(new CMenuItem("", nullptr, 0, nullptr, CMenuItem::kSeparator), index);
}

CMenuItem* COptionMenu::getEntry(int32 index) const
{
    // An index at or past the end, or an empty menu, gives null; any negative index gives the
    // first entry.
    if (menuItems.empty() || index >= getNbEntries())
        return nullptr;
    if (index < 0)
        return menuItems.front();
    return menuItems[size_t(index)];
}

CMenuItem* COptionMenu::getCurrentEntry() const
{
    return getEntry(currentIndex);
}

int32 COptionMenu::getCurrentIndex(bool countSeparators) const
{
    if (countSeparators)
        return currentIndex;
    // Separators up to and including the current entry are subtracted: in [A, separator, B] with B
    // current, 2 becomes 1. A negative current index is returned as it is.
    int32 separators = 0;
    for (int32 i = 0; i <= currentIndex && i < getNbEntries(); ++i)
        if (menuItems[size_t(i)]->isSeparator())
            ++separators;
    return currentIndex - separators;
}

bool COptionMenu::setCurrent(int32 index, bool countSeparators)
{
    if (countSeparators) {
        CMenuItem* const item = getEntry(index);
        if (!item || item->isSeparator())
            return false;
        currentIndex = index;
    } else {
        // Turns a count of non-separator entries into a list index by adding every separator
        // passed on the way. In [A, separator, B], index 1 steps over A, adds one for the
        // separator and stops at B, giving 2. A negative index passes through unchanged.
        int32 converted = index;
        if (index >= 0) {
            int32 remaining = index;
            for (CMenuItem* item : menuItems) {
                if (item->isSeparator()) {
                    ++converted;
                    continue;
                }
                if (remaining == 0)
                    break;
                --remaining;
            }
        }
        currentIndex = converted;
    }
    // A negative index names no entry here (getEntry would answer the first).
    if (currentIndex >= 0 && (style & kCheckStyle)) {
        if (CMenuItem* const current = getEntry(currentIndex))
            current->setChecked(!current->isChecked());
    }
    setDirty(true);
    return true;
}

bool COptionMenu::removeEntry(int32 index)
{
    // A negative index removes the first entry, as getEntry answers with it.
    CMenuItem* const item = getEntry(index);
    if (!item)
        return false;
    // Every listing goes, the item is released once: the references of any
    // further listings stay with whoever added them.
    menuItems.erase(std::remove(menuItems.begin(), menuItems.end(), item), menuItems.end());
    item->release();
    return true;
}

bool COptionMenu::removeAllEntries()
{
    for (CMenuItem* item : menuItems)
        item->release();
    menuItems.clear();
    return true;
}

bool COptionMenu::checkEntry(int32 index, bool state)
{
    CMenuItem* const item = getEntry(index);
    if (!item)
        return false;
    item->setChecked(state);
    return true;
}

bool COptionMenu::checkEntryAlone(int32 index)
{
    // The given entry ends up the only one checked; an index outside the list unchecks all of
    // them. The call always reports success.
    for (int32 i = 0; i < getNbEntries(); ++i)
        menuItems[size_t(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isEntryChecked(int32 index) const
{
    const CMenuItem* const item = getEntry(index);
    return item && item->isChecked();
}

void COptionMenu::setPrefixNumbers(int32 prefixStyle)
{
    // Styles outside 0 to kMaxPrefixStyle leave the current style as it is.
    if (prefixStyle >= 0 && prefixStyle <= kMaxPrefixStyle)
        prefixNumbers = prefixStyle;
}

// ---------------------------------------------------------------------------
// Value and drawing
// ---------------------------------------------------------------------------
void COptionMenu::setValue(float newValue)
{
    // Checked before truncating, so no out-of-range float becomes an int.
    if (!(newValue > -1.f && newValue < float(getNbEntries())))
        return;
    // Truncation goes toward zero: with 4 entries, 3.9 selects entry 3 and -0.5 selects entry 0.
    // NaN fails the test above, because both comparisons are false.
    const int32 index = int32(newValue);
    if (index < 0)
        return;
    currentIndex = index;
    if (style & kCheckStyle) {
        if (CMenuItem* const item = getEntry(currentIndex))
            item->setChecked(!item->isChecked());
    }
    CParamDisplay::setValue(newValue);
    setDirty(true);
}

void COptionMenu::draw(CDrawContext* context)
{
    // The clicked background appears only while the pop-up is open.
    drawBack(context, inPopup ? bgWhenClick : nullptr);
    const CMenuItem* const entry = getCurrentEntry();
    drawText(context, entry ? entry->getTitle() : nullptr);
    setDirty(false);
}

void COptionMenu::looseFocus()
{
    notifyUpwards(kMsgLooseFocus);
}

// ---------------------------------------------------------------------------
// Pop-up
// ---------------------------------------------------------------------------
void COptionMenu::beforePopup()
{
    // Listeners hear of the pop-up first. Then each command item's target can validate it, and
    // each submenu is prepared the same way, recursively, so the whole tree is up to date when it
    // opens.
    changed(kMsgBeforePopup);
    for (CMenuItem* item : menuItems) {
        if (CCommandMenuItem* const command = dynamic_cast<CCommandMenuItem*>(item)) {
            if (command->getTarget())
                command->getTarget()->notify(command, kMsgMenuItemValidate);
        }
        if (item->getSubmenu())
            item->getSubmenu()->beforePopup();
    }
}

bool COptionMenu::popup()
{
    CFrame* const myFrame = frame();
    if (!myFrame || !myFrame->platformFrame())
        return false;
    // The reference taken here keeps the menu alive through the platform pop-up and its
    // notifications; it is given back at the end on every path.
    retain();
    beforePopup();
    inPopup = true;
    beginEdit();
    // -1 and null mean nothing was chosen, which is what stays if the pop-up is dismissed.
    lastResult = -1;
    lastMenu = nullptr;

    bool chosen = false;
    if (IPlatformOptionMenu* const platformMenu = myFrame->platformFrame()->createPlatformOptionMenu()) {
        const PlatformOptionMenuResult result = platformMenu->popup(this);
        // The chosen entry may be in a submenu: that menu gets the index as its value, while this
        // menu reports the change to its listeners. Deferring groups the change, the redraw and
        // the command's selection notice.
        if (result.menu) {
            deferChanges(true);
            lastMenu = result.menu;
            lastResult = result.index;
            lastMenu->setValue(float(lastResult));
            valueChanged();
            invalidate();
            if (CCommandMenuItem* const command = dynamic_cast<CCommandMenuItem*>(lastMenu->getEntry(lastResult))) {
                if (command->getTarget())
                    command->getTarget()->notify(command, kMsgMenuItemSelected);
            }
            deferChanges(false);
            chosen = true;
        }
        platformMenu->release();
    }

    endEdit();
    inPopup = false;
    release();
    return chosen;
}

void COptionMenu::popupShowingClickedBackground()
{
    // Invalidating before and after lets the view redraw with the clicked background while the
    // pop-up is open and without it once the pop-up has closed.
    if (bgWhenClick)
        invalidate();
    popup();
    if (bgWhenClick)
        invalidate();
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------
CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // The buttons are stored even when the press is refused. By the time this returns the pop-up
    // has closed, so no move or release events are wanted.
    lastButtons = buttons;
    if (!(buttons & (kLButton | kRButton | kControlKey)))
        return kMouseEventNotHandled;
    if (CFrame* const myFrame = frame())
        myFrame->setFocusView(this);
    popupShowingClickedBackground();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32 COptionMenu::selectableEntryFrom(int32 start, int32 direction) const
{
    // Walks from start in the given direction and skips separators, titles, disabled entries and
    // submenu entries; walking off either end gives -1. In [A, separator, title, B], starting at 1
    // going down gives 3.
    for (int32 index = start; index >= 0 && index < getNbEntries(); index += direction) {
        const CMenuItem* const item = menuItems[size_t(index)];
        if (item->isSeparator() || item->isTitle() || !item->isEnabled() || item->getSubmenu())
            continue;
        return index;
    }
    return -1;
}

int32 COptionMenu::onKeyDown(AxoKeyCode& keyCode)
{
    // Only keys with no character and no modifiers count. Return opens the pop-up in every style,
    // while check-style menus leave the arrow keys unhandled.
    if (keyCode.character != 0 || keyCode.modifiers != 0)
        return -1;
    if (keyCode.virtualKey == kVirtualKeyReturn) {
        popupShowingClickedBackground();
        return 1;
    }
    if (style & kCheckStyle)
        return -1;
    int32 direction = 0;
    if (keyCode.virtualKey == kVirtualKeyDown)
        direction = 1;
    else if (keyCode.virtualKey == kVirtualKeyUp)
        direction = -1;
    else
        return -1;
    // The search starts next to the entry the value names, so arrows step over entries that can't
    // be chosen. When none is left in that direction the key is still used and the value stays.
    const int32 found = selectableEntryFrom(int32(value) + direction, direction);
    if (found < 0)
        return 1;
    beginEdit();
    setValue(float(found));
    // The arrow choice is recorded like a pop-up choice, so readers of the last result see it too.
    lastResult = int32(value);
    valueChanged();
    endEdit();
    invalidate();
    return 1;
}

} // namespace Lattice
