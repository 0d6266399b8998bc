// Contents
//   CMenuItem: texts, submenu, icon and flags
//   COptionMenu: construction, the entry list, current entry and value,
//   drawing, the two click entry points and the pop-up
//   COptionMenuScheme: measuring and painting self-drawn items
#include "lattice-compact/COptionMenu.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Lattice {

namespace {

// Retains the new object before releasing the old, so storing the object already held keeps it
// alive; null just clears the slot.
template <typename T> void replaceRetained(T*& slot, T* object)
{
    if (object)
        object->retain();
    if (slot)
        slot->release();
    slot = object;
}

// Any one of these buttons opens the menu.
constexpr CButtonState kMenuButtons = kLButton | kRButton | kApple;

} // namespace

// ---------------------------------------------------------------------------
// CMenuItem
// ---------------------------------------------------------------------------
CMenuItem::CMenuItem(const char* title, int64_t flags, const char* key, int64_t keyModifiers, CBitmap* icon)
    : flags(flags)
{
    // The setters copy the strings and retain the icon.
    setTitle(title);
    setKey(key, keyModifiers);
    setIcon(icon);
}

CMenuItem::CMenuItem(const char* title, COptionMenu* submenu, CBitmap* icon)
{
    setTitle(title);
    setSubmenu(submenu);
    setIcon(icon);
}

// Duplicates the strings and takes its own reference to the shared icon and submenu.
CMenuItem::CMenuItem(const CMenuItem& other) : CBaseObject(other), flags(other.flags)
{
    setTitle(other.title);
    setKey(other.key, other.keyModifiers);
    setIcon(other.icon);
    setSubmenu(other.submenu);
}

CMenuItem::~CMenuItem()
{
    // Setting each slot to null frees the strings and drops both references.
    setIcon(nullptr);
    setSubmenu(nullptr);
    setTitle(nullptr);
    setKey(nullptr, 0);
}

void CMenuItem::setTitle(const char* newTitle)
{
    char* copy = newTitle ? strdup(newTitle) : nullptr;  // newTitle may be the stored title
    std::free(title);
    title = copy;
}

void CMenuItem::setSubmenu(COptionMenu* menu) { replaceRetained(submenu, menu); }

void CMenuItem::setKey(const char* newKey, int64_t modifiers)
{
    // Copies before freeing, for the same reason as setTitle.
    char* copy = newKey ? strdup(newKey) : nullptr;
    std::free(key);
    key = copy;
    keyModifiers = modifiers;
}

// Enabled is stored inverted, as kDisabled.
void CMenuItem::setEnabled(bool state) { setFlag(kDisabled, !state); }
void CMenuItem::setChecked(bool state) { setFlag(kChecked, state); }
void CMenuItem::setIsTitle(bool state) { setFlag(kTitle, state); }
void CMenuItem::setIsSeparator(bool state) { setFlag(kSeparator, state); }
void CMenuItem::setIcon(CBitmap* bitmap) { replaceRetained(icon, bitmap); }

// ---------------------------------------------------------------------------
// COptionMenu
// ---------------------------------------------------------------------------
COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                         CBitmap* backgroundWhenClicked, int64_t style)
    : CParamDisplay(size, background, style), backgroundWhenClicked(backgroundWhenClicked)
{
    // listener and tag are set here because the base constructor takes neither.
    this->listener = listener;
    this->tag = tag;
    if (backgroundWhenClicked)
        backgroundWhenClicked->retain();
}

// The copy shares the same item objects and retains each once per position. The current index,
// last choice and last menu restart at their defaults, and lastButtons at 0.
COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other), entries(other.entries), backgroundWhenClicked(other.backgroundWhenClicked),
      lastButtons(0), itemsPerColumn(other.itemsPerColumn), spareCount(other.spareCount)
{
    for (CMenuItem* item : entries)
        item->retain();
    if (backgroundWhenClicked)
        backgroundWhenClicked->retain();
}

COptionMenu::~COptionMenu()
{
    removeAllEntries();
    if (backgroundWhenClicked)
        backgroundWhenClicked->release();
}

bool COptionMenu::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "COptionMenu") == 0 || CParamDisplay::matchesClassName(name));
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int64_t index)
{
    if (!item)
        return nullptr;
    // Every position owns one reference: the caller's goes to the first.
    if (std::find(entries.begin(), entries.end(), item) != entries.end())
        item->retain();
    // Index -1 or past the end appends, and any other negative inserts at the front: with 3
    // entries, index 5 appends and index -3 puts the item first.
    const int64_t count = getNbEntries();
    if (index == -1 || index > count)
        entries.push_back(item);
    else if (index < 0)
        entries.insert(entries.begin(), item);
    else
        entries.insert(entries.begin() + index, item);
    return item;
}

CMenuItem* COptionMenu::addSubmenuEntry(COptionMenu* submenu, const char* title)
{
    // The new item goes to addEntry with no extra retain.
    return addEntry(new CMenuItem(title, submenu, nullptr), -1);
}

CMenuItem* COptionMenu::addTitleEntry(const char* title, int64_t index, int64_t flags)
{
    // A title of "-" becomes a separator appended at the end, ignoring index and flags.
    if (title && std::strcmp(title, "-") == 0)
        return addSeparator();
    return addEntry(new CMenuItem(title, flags, nullptr, 0, nullptr), index);
}

CMenuItem* COptionMenu::addSeparator()
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator, nullptr, 0, nullptr), -1);
}

int64_t COptionMenu::getCurrentIndex(bool countSeparators) const
{
    if (countSeparators)
        return currentIndex;
    // Subtracts the separators at or before currentIndex: entries A, separator, B with current 2
    // give 1, and no current stays -1.
    int64_t separators = 0;
    for (int64_t i = 0; i <= currentIndex && i < getNbEntries(); ++i)
        if (entries[size_t(i)]->isSeparator())
            ++separators;
    return currentIndex - separators;
}

CMenuItem* COptionMenu::getEntry(int64_t index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return entries[size_t(index)];
}

bool COptionMenu::setCurrent(int64_t index, bool countSeparators)
{
    // With countSeparators the index is raw, and a separator or an out-of-range index is refused.
    if (countSeparators) {
        CMenuItem* item = getEntry(index);
        if (!item || item->isSeparator())
            return false;
        currentIndex = index;
    } else {
        // Each separator at or before the growing index pushes it one further: entries A,
        // separator, B, C with index 1 give raw 2, which is entry B.
        for (int64_t p = 0; p < getNbEntries() && index >= p; ++p)
            if (entries[size_t(p)]->isSeparator())
                ++index;
        currentIndex = index;
    }
    // In check style each selection toggles the current entry's checkmark rather than setting it.
    if ((style & kCheckStyle) && getEntry(currentIndex))
        getEntry(currentIndex)->setChecked(!getEntry(currentIndex)->isChecked());
    setDirty(true);
    return true;
}

bool COptionMenu::removeEntry(int64_t index)
{
    CMenuItem* item = getEntry(index);
    if (!item)
        return false;
    // An item held at several positions leaves all of them, with one release per position, so the
    // count can drop by more than one.
    const auto positions = std::count(entries.begin(), entries.end(), item);
    entries.erase(std::remove(entries.begin(), entries.end(), item), entries.end());
    for (auto i = positions; i > 0; --i)
        item->release();
    return true;
}

bool COptionMenu::removeAllEntries()
{
    std::vector<CMenuItem*> leaving;
    // entries is emptied before any release, so code run by an item's destruction sees an empty
    // menu.
    leaving.swap(entries);
    for (CMenuItem* item : leaving)
        item->release();
    return true;
}

bool COptionMenu::checkEntry(int64_t index, bool checked)
{
    CMenuItem* item = getEntry(index);
    if (!item)
        return false;
    item->setChecked(checked);
    return true;
}

bool COptionMenu::checkEntryAlone(int64_t index)
{
    // An out-of-range index clears every checkmark.
    for (int64_t i = 0; i < getNbEntries(); ++i)
        entries[size_t(i)]->setChecked(i == index);
    return true;
}

bool COptionMenu::isEntryChecked(int64_t index) const
{
    const CMenuItem* item = getEntry(index);
    return item && item->isChecked();
}

void COptionMenu::setPrefixNumbers(int64_t prefixStyle)
{
    // Styles outside 0 to 4 are ignored.
    if (prefixStyle >= 0 && prefixStyle <= 4)
        prefixNumbers = prefixStyle;
}

COptionMenu* COptionMenu::getLastItemMenu(int64_t& index) const
{
    // The chosen entry is the chosen menu's value, set in takeFocus, passed through
    // truncateToInteger.
    index = lastMenu ? truncateToInteger(lastMenu->getValue()) : -1;
    return lastMenu;
}

void COptionMenu::setValue(float newValue)
{
    const int64_t index = truncateToInteger(newValue);
    // An index outside the entries leaves both value and current index unchanged.
    if (index < 0 || index >= getNbEntries())
        return;
    currentIndex = index;
    if (style & kCheckStyle)
        entries[size_t(index)]->setChecked(!entries[size_t(index)]->isChecked());
    value = newValue;
    setDirty(true);
}

const char* COptionMenu::currentTitle() const
{
    const CMenuItem* item = getEntry(currentIndex);
    return item ? item->getTitle() : nullptr;
}

void COptionMenu::draw(CDrawContext* context)
{
    // The pressed background shows only while this menu is the frame's focus view.
    CBitmap* bitmap = frame && frame->focusView() == this ? backgroundWhenClicked : nullptr;
    drawText(context, currentTitle(), bitmap);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // The buttons are recorded even for a press the menu ignores.
    lastButtons = buttons;
    if (!(buttons & kMenuButtons))
        return kMouseEventNotHandled;
    beginEdit();
    if (backgroundWhenClicked)
        invalidate();
    // takeFocus runs the whole pop-up inside the press, so no moved or up events are needed.
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::trackMouse(CDrawContext* context, CPoint&, CButtonState buttons)
{
    if (!frame || !context || !openTracking(context, buttons))
        return;
    lastButtons = buttons;
    if (modifierClickTaken(buttons))
        return;
    if (!(buttons & kMenuButtons))
        return;
    // Paints the pressed look straight into the tracking context before the pop-up in takeFocus;
    // with no current entry, an empty title is drawn.
    if (backgroundWhenClicked)
        drawText(context, currentIndex < 0 ? "" : currentTitle(), backgroundWhenClicked);
    beginEdit();
    takeFocus();
}

void COptionMenu::takeFocus()
{
    if (!frame)
        return;
    // A dismissed pop-up, or a frame with no native view, leaves these at -1 and null.
    lastResult = -1;
    lastMenu = nullptr;
    if (frame->getNativeView()) {
        COptionMenu* chosen = nullptr;
        const int64_t index = popupOptionMenu(this, chosen);
        // chosen may be this menu or a submenu. That menu gets the index as its value, and this
        // menu's listener is told about it.
        if (index >= 0 && chosen) {
            lastMenu = chosen;
            lastResult = index;
            chosen->setValue(float(index));
            if (listener)
                listener->valueChanged(chosen);
        }
    }
    // Clearing focus ends the pressed look in draw; endEdit pairs with the beginEdit of
    // onMouseDown or trackMouse.
    frame->setFocusView(nullptr);
    endEdit();
}

// ---------------------------------------------------------------------------
// COptionMenuScheme
// ---------------------------------------------------------------------------
COptionMenuScheme::COptionMenuScheme() : font(kNormalFontSmall)
{
    if (font)
        font->retain();
}

COptionMenuScheme::~COptionMenuScheme()
{
    if (font)
        font->release();
}

void COptionMenuScheme::measureItem(const char* title, CDrawContext* context, CPoint& size)
{
    // Rows are 18 high and a "-" separator is 6 wide. Other rows are the text width plus 18 for
    // the check column that paintItem leaves at the left, or just 18 with no context or title.
    size.y = 18;
    if (title && std::strcmp(title, "-") == 0) {
        size.x = 6;
        return;
    }
    int64_t width = 0;
    if (context && title) {
        context->setFont(font);
        width = context->getStringWidth(title);
    }
    size.x = width + 18;
}

void COptionMenuScheme::paintItemBackground(CDrawContext* context, const CRect& rect, bool highlighted)
{
    if (!context)
        return;
    context->setFillColor(highlighted ? selectionColor : backgroundColor);
    context->drawRect(rect, kDrawFilled);
}

void COptionMenuScheme::paintItem(const char* title, int64_t, int64_t flags, CDrawContext* context,
                                  const CRect& rect)
{
    if (!context)
        return;
    const bool highlighted = (flags & kItemHighlighted) != 0;
    paintItemBackground(context, rect, highlighted);
    // A separator is a dark line over a light one, inset 2 pixels from each side.
    if (title && std::strcmp(title, "-") == 0) {
        const CCoord y = rect.top + (rect.bottom - rect.top) / 2;
        context->setFrameColor(CColor(0, 0, 0, 150));
        context->moveTo(CPoint(rect.left + 2, y - 1));
        context->lineTo(CPoint(rect.right - 2, y - 1));
        context->setFrameColor(CColor(255, 255, 255, 150));
        context->moveTo(CPoint(rect.left + 2, y));
        context->lineTo(CPoint(rect.right - 2, y));
        return;
    }
    if (flags & kItemChecked) {
        context->setFillColor(highlighted ? highlightedTextColor : textColor);
        // The check dot is 8 pixels square in the left column, coloured like the text.
        context->drawEllipse(CRect(rect.left + 6, rect.top + 4, rect.left + 14, rect.top + 12), kDrawFilled);
    }
    if (!title)
        return;
    CRect textRect = rect;
    textRect.left += 18;
    context->setFont(font);
    context->setFontColor((flags & kItemDisabled) ? disabledTextColor
                          : highlighted           ? highlightedTextColor
                                                  : textColor);
    // A tab splits the title into a label and key text. The key text, capped at 39 characters, is
    // drawn in the last 50 pixels of the row, as in "Copy\tCtrl+C".
    const char* tab = std::strchr(title, '\t');
    if (!tab) {
        context->drawString(title, textRect, kLeftText, true);
        return;
    }
    const std::string before(title, size_t(tab - title));
    const std::string after = std::string(tab + 1).substr(0, 39);
    context->drawString(before.c_str(), textRect, kLeftText, true);
    CRect keyRect = textRect;
    keyRect.left = keyRect.right - 50;
    context->drawString(after.c_str(), keyRect, kLeftText, true);
}

} // namespace Lattice
