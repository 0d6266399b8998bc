// A parameter display showing the title of its current entry that pops up a
// native menu of its entries (through the platform option menu) when clicked
// or when return is pressed. Its value is the index of the chosen entry.
// Entries are CMenuItems: title, key, icon, check mark, submenu; separators
// and title entries are entries too. A CCommandMenuItem's target validates
// the item before the pop-up and hears when it is chosen.
//
// Ownership: each list entry holds exactly one reference to its item. The
// first addition of an item takes over the caller's reference; adding an
// item that is already listed takes one more, so removal and destruction
// release once per list entry.
#pragma once

#include "lattice/controls/CParamDisplay.h"

#include <vector>

namespace Lattice {

class COptionMenu;

class CMenuItem : public CBaseObject
{
public:
    enum Flags : int32
    {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,       // shown indented, cannot be chosen
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };

    // The submenu and the icon are retained; the texts copied.
    CMenuItem(UTF8StringPtr title, COptionMenu* submenu = nullptr, CBitmap* icon = nullptr);
    CMenuItem(UTF8StringPtr title, UTF8StringPtr keycode, int32 keyModifiers = 0, CBitmap* icon = nullptr,
              int32 flags = kNoFlags);
    ~CMenuItem() override;

    virtual void setTitle(UTF8StringPtr title);
    virtual void setSubmenu(COptionMenu* submenu);
    virtual void setKey(UTF8StringPtr keycode, int32 keyModifiers = 0);
    virtual void setEnabled(bool state = true);
    virtual void setChecked(bool state = true);
    virtual void setIsTitle(bool state = true);
    virtual void setIsSeparator(bool state = true);
    virtual void setIcon(CBitmap* icon);
    virtual void setTag(int32 tag) { itemTag = tag; }

    UTF8StringPtr getTitle() const { return title; }
    UTF8StringPtr getKeycode() const { return keycode; }
    int32 getKeyModifiers() const { return keyModifiers; }
    COptionMenu* getSubmenu() const { return submenu; }
    CBitmap* getIcon() const { return icon; }
    int32 getFlags() const { return flags; }
    int32 getTag() const { return itemTag; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isChecked() const { return (flags & kChecked) != 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }

private:
    CMenuItem(const CMenuItem&) = delete;
    CMenuItem& operator=(const CMenuItem&) = delete;
    void setFlag(int32 flag, bool state);

    char* title = nullptr;              // own copy, may be null
    char* keycode = nullptr;            // own copy, may be null
    COptionMenu* submenu = nullptr;     // retained
    CBitmap* icon = nullptr;            // retained
    int32 flags = kNoFlags;
    int32 keyModifiers = 0;             // CButtonState modifier bits
    int32 itemTag = -1;
};

// An item with a target that is asked to validate it before the pop-up
// ("kMsgMenuItemValidate") and told when it is chosen ("kMsgMenuItemSelected").
class CCommandMenuItem : public CMenuItem
{
public:
    // The target is not retained.
    CCommandMenuItem(UTF8StringPtr title, CBaseObject* target = nullptr) : CMenuItem(title), target(target) {}

    LATTICE_CLASS_NAME(CCommandMenuItem, CBaseObject)

    CBaseObject* getTarget() const { return target; }
    void setTarget(CBaseObject* newTarget) { target = newTarget; }

private:
    CBaseObject* target;
};

class COptionMenu : public CParamDisplay
{
public:
    // Prefix styles of the native menu: the entry's number (from 1) before each title.
    enum PrefixStyle : int32
    {
        kNoPrefix = 0,
        kPrefixOneDigit = 2,     // "%1d "
        kPrefixTwoDigits = 3,    // "%02d "
        kPrefixThreeDigits = 4,  // "%03d "
    };
    static constexpr int32 kMaxPrefixStyle = 4;

    // Empty rectangle, no background, style 0; the description sizes it later.
    COptionMenu();
    // The same items, each retained once more; nothing of the last pop-up.
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    LATTICE_CLASS_NAME(COptionMenu, CParamDisplay)
    CBaseObject* clone() const override { return new COptionMenu(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    void looseFocus() override;
    void takeFocus() override {}
    // Selects entry int(value) when it exists; other values change nothing.
    void setValue(float value) override;
    void setMin(float) override {}
    float getMin() const override { return 0.f; }
    void setMax(float) override {}
    // The last entry's index, -1 when empty.
    float getMax() const override { return float(getNbEntries() - 1); }

    // Takes over the caller's reference. -1 appends; past the end appends;
    // other negative indexes insert at the front.
    virtual CMenuItem* addEntry(CMenuItem* item, int32 index = -1);
    virtual CMenuItem* addSubmenuEntry(COptionMenu* submenu, UTF8StringPtr title);
    // "-" adds a separator.
    virtual CMenuItem* addTitleEntry(UTF8StringPtr title, int32 index = -1, int32 itemFlags = CMenuItem::kNoFlags);
    virtual CMenuItem* addSeparator(int32 index = -1);
    virtual CMenuItem* getCurrentEntry() const;
    // Without counting separators: the position among the other entries.
    virtual int32 getCurrentIndex(bool countSeparators = false) const;
    // Null when empty or past the end; a negative index gives the first entry.
    virtual CMenuItem* getEntry(int32 index) const;
    virtual int32 getNbEntries() const { return int32(menuItems.size()); }
    virtual bool setCurrent(int32 index, bool countSeparators = true);
    // Takes out every listing of the item at index and releases it once.
    virtual bool removeEntry(int32 index);
    // Releases once per listing.
    virtual bool removeAllEntries();
    virtual bool checkEntry(int32 index, bool state);
    virtual bool checkEntryAlone(int32 index);
    virtual bool isEntryChecked(int32 index) const;
    virtual void setItemsPerColumn(int32 count) { itemsPerColumn = count; }
    virtual int32 getItemsPerColumn() const { return itemsPerColumn; }
    // 0 to 4; larger values are ignored.
    virtual void setPrefixNumbers(int32 prefixStyle);

    // Shows the native menu; true when an entry was chosen. One edit gesture either way.
    bool popup();

    int32 getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu() const { return lastMenu; }
    CButtonState getLastButtons() const { return lastButtons; }
    int32 getPrefixNumbers() const { return prefixNumbers; }
    bool isInPopup() const { return inPopup; }
    CBitmap* getBackgroundWhenClicked() const { return bgWhenClick; }
    // Retained; drawn while the menu is popped up.
    void setBackgroundWhenClicked(CBitmap* bitmap);
    const std::vector<CMenuItem*>& getItems() const { return menuItems; }

private:
    void beforePopup();
    // Return or a click: pop up with the clicked background showing.
    void popupShowingClickedBackground();
    // The nearest entry from `start` in `direction` that can be chosen; -1 when none.
    int32 selectableEntryFrom(int32 start, int32 direction) const;

    std::vector<CMenuItem*> menuItems;   // menu order; one reference per entry
    bool inPopup = false;
    int32 currentIndex = -1;
    CButtonState lastButtons = 0;
    int32 itemsPerColumn = -1;
    int32 lastResult = -1;
    int32 prefixNumbers = kNoPrefix;
    CBitmap* bgWhenClick = nullptr;      // retained
    COptionMenu* lastMenu = nullptr;     // not retained
};

} // namespace Lattice
