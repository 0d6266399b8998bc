// The option menu: a parameter display showing its current entry's title
// that pops up its entries as a native menu; its reference-counted entries;
// and a drawing scheme for self-drawn menus.
#pragma once

#include "lattice-compact/CParamDisplay.h"

#include <vector>

namespace Lattice {

class COptionMenu;

// Reference-counted menu entry holding its own copies of title and key text, plus flag bits.
class CMenuItem : public CBaseObject
{
public:
    // Bit flags; one entry may combine several.
    enum : int64_t { kDisabled = 1, kTitle = 2, kChecked = 4, kSeparator = 8 };

    CMenuItem(const char* title, int64_t flags = 0, const char* key = nullptr, int64_t keyModifiers = 0,
              CBitmap* icon = nullptr);
    CMenuItem(const char* title, COptionMenu* submenu, CBitmap* icon = nullptr);
    // Shares the other item's icon and submenu, one more reference each.
    CMenuItem(const CMenuItem& other);
    ~CMenuItem() override;

    virtual void setTitle(const char* newTitle);
    virtual void setSubmenu(COptionMenu* menu);
    virtual void setKey(const char* newKey, int64_t modifiers = 0);
    virtual void setEnabled(bool state);
    virtual void setChecked(bool state);
    virtual void setIsTitle(bool state);
    virtual void setIsSeparator(bool state);
    virtual void setIcon(CBitmap* bitmap);

    const char* getTitle() const { return title; }
    const char* getKey() const { return key; }
    COptionMenu* getSubmenu() const { return submenu; }
    CBitmap* getIcon() const { return icon; }
    int64_t getFlags() const { return flags; }
    int64_t getKeyModifiers() const { return keyModifiers; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isChecked() const { return (flags & kChecked) != 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }

protected:
    // Sets or clears the given bits and leaves the others as they are.
    void setFlag(int64_t bit, bool state) { flags = state ? flags | bit : flags & ~bit; }

    // Replaced and freed only through setTitle.
    char* title = nullptr;  // malloc copy
    char* key = nullptr;    // malloc copy
    COptionMenu* submenu = nullptr;  // retained
    CBitmap* icon = nullptr;         // retained
    int64_t flags = 0;
    int64_t keyModifiers = 0;  // 16 shift, 32 command, 64 option, 128 control
};

// Parameter display showing the current entry's title; a press pops up the entries and reports the
// choice to the listener.
class COptionMenu : public CParamDisplay
{
public:
    COptionMenu(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenClicked = nullptr, int64_t style = 0);
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void takeFocus() override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new COptionMenu(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    void setValue(float newValue) override;

    // Operations the menu adds, in slot order.
    virtual CMenuItem* addEntry(CMenuItem* item, int64_t index = -1);
    // The new entry retains the submenu.
    virtual CMenuItem* addSubmenuEntry(COptionMenu* submenu, const char* title);
    // A "-" title adds a separator instead of a title entry.
    virtual CMenuItem* addTitleEntry(const char* title, int64_t index = -1, int64_t flags = 0);
    virtual CMenuItem* addSeparator();
    // Looks up the raw index, with separators counted.
    virtual CMenuItem* getCurrentEntry() const { return getEntry(currentIndex); }
    // The defaults differ: this getter skips separators unless told otherwise, while setCurrent
    // counts them.
    virtual int64_t getCurrentIndex(bool countSeparators = false) const;
    virtual CMenuItem* getEntry(int64_t index) const;
    virtual int64_t getNbEntries() const { return int64_t(entries.size()); }
    virtual bool setCurrent(int64_t index, bool countSeparators = true);
    virtual bool removeEntry(int64_t index);
    virtual bool removeAllEntries();
    virtual bool checkEntry(int64_t index, bool checked);
    virtual bool checkEntryAlone(int64_t index);
    virtual bool isEntryChecked(int64_t index) const;
    // -1 by default; these files only store and copy it.
    virtual void setItemsPerColumn(int64_t count) { itemsPerColumn = count; }
    virtual int64_t getItemsPerColumn() const { return itemsPerColumn; }
    // Only copied here; nothing in these files sets it.
    virtual int64_t getSpareCount() const { return spareCount; }
    virtual void setPrefixNumbers(int64_t prefixStyle);

    // The menu of the last choice and, in index, its chosen entry; null and
    // -1 without a choice.
    COptionMenu* getLastItemMenu(int64_t& index) const;
    // Index chosen in the last pop-up, or -1 if none.
    int64_t getLastResult() const { return lastResult; }
    // kRButton until a press records the real buttons.
    CButtonState getLastButtons() const { return lastButtons; }
    int64_t getPrefixNumbers() const { return prefixNumbers; }
    CBitmap* getBackgroundWhenClicked() const { return backgroundWhenClicked; }

protected:
    // Title of the current entry, or null when there is none.
    const char* currentTitle() const;

    std::vector<CMenuItem*> entries;  // one reference per position
    // Raw index that counts separators; -1 before any choice.
    int64_t currentIndex = -1;
    CBitmap* backgroundWhenClicked;  // retained
    CButtonState lastButtons = kRButton;
    int64_t itemsPerColumn = -1;
    int64_t lastResult = -1;
    int64_t prefixNumbers = 0;
    // Not retained; points at this menu or one of its submenus.
    COptionMenu* lastMenu = nullptr;
    int64_t spareCount = 0;
};

// Measures and paints self-drawn menu rows: fixed-height rows with a check column, separators and
// tab-separated key text.
class COptionMenuScheme : public CBaseObject
{
public:
    // Bits that paintItem reads from its flags argument.
    enum : int64_t { kItemChecked = 1, kItemDisabled = 2, kItemHighlighted = 4 };

    COptionMenuScheme();
    ~COptionMenuScheme() override;

    virtual void measureItem(const char* title, CDrawContext* context, CPoint& size);
    virtual void paintItem(const char* title, int64_t index, int64_t flags, CDrawContext* context,
                           const CRect& rect);
    virtual void paintItemBackground(CDrawContext* context, const CRect& rect, bool highlighted);

    // Public colours read at each paint, so changes show on the next paint.
    CColor backgroundColor = CColor(127, 127, 127, 255);
    CColor selectionColor = CColor(0, 0, 255, 255);
    CColor textColor = CColor(0, 0, 0, 255);
    CColor highlightedTextColor = CColor(255, 255, 255, 255);
    CColor disabledTextColor = CColor(255, 255, 255, 255);

protected:
    // Taken from kNormalFontSmall and possibly null; measureItem and paintItem set it on the
    // context.
    CFontDesc* font;  // retained
};

} // namespace Lattice
