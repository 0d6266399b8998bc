// NSMenu, NSMenuItem and NSPopUpButtonCell, whose pop-up answers from the
// script of AxoStandin/Modal.h and records what it showed. Validation is
// AppKit's: an auto-enabling menu asks each item's target, one that does not
// uses each item's own flag.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Modal.h>

#include <algorithm>
#include <deque>
#include <variant>

namespace axo::standin::objc {

namespace {

// ---------------------------------------------------------------------------
// NSMenuItem

struct ItemState {
  // A copy of the title, set by itemInit, setTitle: or separatorItem and released in itemDealloc.
  id title = nil;  // retained
  SEL action = nullptr;
  // Not retained, so the target must outlive the item; itemEnabledNow and performClick both send
  // it messages.
  id target = nil;  // not retained
  NSInteger tag = 0;
  NSInteger state = 0;
  // Kept within 0 to 15 by setIndentationLevel:.
  NSInteger indentation = 0;
  id keyEquivalent = nil;  // retained
  // Items start with the command modifier, matching what the platform gives a new item.
  NSUInteger keyMask = NSCommandKeyMask;
  id image = nil;    // retained
  // Retained, and the submenu's supermenu is kept pointing at this item's menu.
  id submenu = nil;  // retained
  // Read directly only when the item is outside a menu or its menu does not autoenable; otherwise
  // itemEnabledNow decides.
  bool enabled = true;
  bool separator = false;
  // Set by insertItem and cleared by removeAllItems; while it is non-nil, inserting the item into
  // any menu raises.
  id menu = nil;  // not retained
};
using Item = NativeState<ItemState>;

struct MenuState {
  id title = nil;              // retained
  // Each item is retained once, on insertion, and released by removeAllItems.
  std::vector<id> items;       // retained
  // Not retained; it points at the menu that holds the item whose submenu this is.
  id supermenu = nil;          // not retained
  bool autoenablesItems = true;
};
using Menu = NativeState<MenuState>;

// Retains the new value before releasing the old one, so storing the object a slot already holds
// does not free it.
void replace(id& slot, id value) {
  if (value != nil) CFRetain(value);
  if (slot != nil) CFRelease(slot);
  slot = value;
}

id itemInit(id self, SEL cmd, id title, SEL action, id keyEquivalent) {
  if (title == nil) raiseInvalidArgument(self, cmd, "nil title");
  if (keyEquivalent == nil) raiseInvalidArgument(self, cmd, "nil key equivalent");
  ItemState& item = Item::of(self);
  // Both strings are copied so later changes to a mutable argument do not reach the item, and the
  // action may be null.
  item.title = send<id>(title, sel("copy"));
  item.action = action;
  item.keyEquivalent = send<id>(keyEquivalent, sel("copy"));
  return self;
}

id separatorItem(id self, SEL) {
  // The item is allocated without init, and its fields are set directly; a separator starts
  // disabled, and itemEnabledNow reports it as disabled in any case.
  id item = send<id>(self, sel("alloc"));
  Item::of(item).title = newString("");
  Item::of(item).keyEquivalent = newString("");
  Item::of(item).separator = true;
  Item::of(item).enabled = false;
  return autorelease(item);
}

id itemTitle(id self, SEL) { return Item::of(self).title; }
void setItemTitle(id self, SEL cmd, id title) {
  if (title == nil) raiseInvalidArgument(self, cmd, "nil title");
  id copy = send<id>(title, sel("copy"));
  replace(Item::of(self).title, copy);
  // The copy came back owned and replace retained it again, so this drops the extra reference and
  // leaves the item holding one.
  CFRelease(copy);
}
SEL itemAction(id self, SEL) { return Item::of(self).action; }
void setItemAction(id self, SEL, SEL action) { Item::of(self).action = action; }
id itemTarget(id self, SEL) { return Item::of(self).target; }
void setItemTarget(id self, SEL, id target) { Item::of(self).target = target; }
NSInteger itemTag(id self, SEL) { return Item::of(self).tag; }
void setItemTag(id self, SEL, NSInteger tag) { Item::of(self).tag = tag; }
NSInteger itemState(id self, SEL) { return Item::of(self).state; }
void setItemState(id self, SEL, NSInteger state) { Item::of(self).state = state; }
NSInteger indentationLevel(id self, SEL) { return Item::of(self).indentation; }
// Clamped, so -3 stores 0, 20 stores 15 and 7 stays 7.
void setIndentationLevel(id self, SEL, NSInteger level) { Item::of(self).indentation = level < 0 ? 0 : level > 15 ? 15 : level; }
id keyEquivalent(id self, SEL) { return Item::of(self).keyEquivalent; }
void setKeyEquivalent(id self, SEL cmd, id key) {
  if (key == nil) raiseInvalidArgument(self, cmd, "nil key equivalent");
  id copy = send<id>(key, sel("copy"));
  replace(Item::of(self).keyEquivalent, copy);
  CFRelease(copy);
}
NSUInteger keyMask(id self, SEL) { return Item::of(self).keyMask; }
void setKeyMask(id self, SEL, NSUInteger mask) { Item::of(self).keyMask = mask; }
id itemImage(id self, SEL) { return Item::of(self).image; }
// The image is retained, not copied, so drawing into it later shows in the item's record.
void setItemImage(id self, SEL, id image) { replace(Item::of(self).image, image); }
id itemSubmenu(id self, SEL) { return Item::of(self).submenu; }
BOOL hasSubmenu(id self, SEL) { return Item::of(self).submenu != nil ? YES : NO; }
void setSubmenu(id self, SEL, id submenu) {
  ItemState& item = Item::of(self);
  // The old submenu loses its supermenu before the swap, and the new one gets the item's menu,
  // which is nil until insertItem sets it.
  if (item.submenu != nil) Menu::of(item.submenu).supermenu = nil;
  replace(item.submenu, submenu);
  if (submenu != nil) Menu::of(submenu).supermenu = item.menu;
}
BOOL itemIsEnabled(id self, SEL) { return Item::of(self).enabled ? YES : NO; }
void setItemEnabled(id self, SEL, BOOL enabled) { Item::of(self).enabled = enabled != NO; }
BOOL isSeparatorItem(id self, SEL) { return Item::of(self).separator ? YES : NO; }
id itemMenu(id self, SEL) { return Item::of(self).menu; }

void itemDealloc(id self, SEL cmd) {
  ItemState& item = Item::of(self);
  if (item.submenu != nil) Menu::of(item.submenu).supermenu = nil;
  // Releases every owned slot by replacing it with nil, while target and menu, which are not
  // owned, are left alone.
  for (id* slot : {&item.title, &item.keyEquivalent, &item.image, &item.submenu}) replace(*slot, nil);
  sendSuper<void>(appkit.menuItem, self, cmd);
}

// ---------------------------------------------------------------------------
// NSMenu

id menuInit(id self, SEL) {
  Menu::of(self).title = newString("");
  return self;
}

id menuInitWithTitle(id self, SEL cmd, id title) {
  if (title == nil) raiseInvalidArgument(self, cmd, "nil title");
  Menu::of(self).title = send<id>(title, sel("copy"));
  return self;
}

void insertItem(id self, SEL cmd, id item, NSInteger index) {
  if (item == nil) raiseInvalidArgument(self, cmd, "nil item");
  MenuState& menu = Menu::of(self);
  // The index may equal the count, which appends, so with 3 items indexes 0 to 3 are accepted and
  // 4 raises.
  if (index < 0 || size_t(index) > menu.items.size()) raiseInvalidArgument(self, cmd, "index out of bounds");
  // An item belongs to one menu at a time, so it must leave its menu before joining another;
  // inserting it twice into the same menu raises too.
  if (Item::of(item).menu != nil) raiseInvalidArgument(self, cmd, "the item is in another menu already");
  CFRetain(item);
  menu.items.insert(menu.items.begin() + index, item);
  Item::of(item).menu = self;
  // A submenu already on the item now names this menu as its supermenu.
  if (Item::of(item).submenu != nil) Menu::of(Item::of(item).submenu).supermenu = self;
}

// Passes its own cmd, so an error reports addItem:.
void addItem(id self, SEL cmd, id item) { insertItem(self, cmd, item, NSInteger(Menu::of(self).items.size())); }

// The first item in order with the tag wins, and separators are searched as well.
id itemWithTag(id self, SEL, NSInteger tag) {
  for (id item : Menu::of(self).items) {
    if (Item::of(item).tag == tag) return item;
  }
  return nil;
}

id itemAtIndex(id self, SEL cmd, NSInteger index) {
  const auto& items = Menu::of(self).items;
  if (index < 0 || size_t(index) >= items.size()) raiseInvalidArgument(self, cmd, "index out of bounds");
  return items[size_t(index)];
}

NSInteger numberOfItems(id self, SEL) { return NSInteger(Menu::of(self).items.size()); }
id supermenu(id self, SEL) { return Menu::of(self).supermenu; }
id menuTitle(id self, SEL) { return Menu::of(self).title; }
BOOL autoenablesItems(id self, SEL) { return Menu::of(self).autoenablesItems ? YES : NO; }
void setAutoenablesItems(id self, SEL, BOOL on) { Menu::of(self).autoenablesItems = on != NO; }

// The list is swapped out first, so the menu already reads as empty while its items are being
// released.
void removeAllItems(id self, SEL) {
  MenuState& menu = Menu::of(self);
  std::vector<id> items;
  items.swap(menu.items);
  for (id item : items) {
    // The back-pointer is cleared before the release, because an item retained elsewhere outlives
    // its removal and may then join another menu.
    Item::of(item).menu = nil;
    CFRelease(item);
  }
}

void menuDealloc(id self, SEL cmd) {
  removeAllItems(self, cmd);
  replace(Menu::of(self).title, nil);
  sendSuper<void>(appkit.menu, self, cmd);
}

// Whether AppKit shows the item enabled in its menu.
bool itemEnabledNow(id item) {
  // The checks run in this order: a separator is off; outside a menu or in a non-autoenabling menu
  // the item's own flag decides; an item with a submenu is on; otherwise the target must exist and
  // respond to the action, and then validateMenuItem: decides if the target has it. For example,
  // in an autoenabling menu an item whose action is set but whose target is nil is off, even with
  // its flag on.
  const ItemState& state = Item::of(item);
  if (state.separator) return false;
  const id menu = state.menu;
  if (menu == nil || !Menu::of(menu).autoenablesItems) return state.enabled;
  if (state.submenu != nil) return true;
  // There is no responder-chain lookup, so an action with no explicit target counts as disabled.
  if (state.action == nullptr || state.target == nil) return false;
  if (!send<BOOL>(state.target, sel("respondsToSelector:"), state.action)) return false;
  if (send<BOOL>(state.target, sel("respondsToSelector:"), sel("validateMenuItem:"))) {
    return send<BOOL>(state.target, sel("validateMenuItem:"), item) != NO;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The script and the records

using Path = std::variant<std::vector<long>, std::vector<std::string>>;
// Either cancel or a path, with one tag or one title for each menu level, from the top menu down.
struct MenuScript {
  bool cancel;
  Path path;
};

// Queued by the scriptMenu functions and consumed front first, one entry per performClick.
std::deque<MenuScript>& menuScripts() {
  static auto* scripts = new std::deque<MenuScript>();
  return *scripts;
}

// Each performClick appends one record, and takeMenuRecords empties the list.
std::vector<MenuRecord>& menuRecords() {
  static auto* records = new std::vector<MenuRecord>();
  return *records;
}

// A snapshot from item first onwards, with submenus recorded whole from their item 0 and nested as
// a one-element vector.
MenuRecord recordMenu(id menu, size_t first) {
  MenuRecord record;
  const MenuState& state = Menu::of(menu);
  record.autoenablesItems = state.autoenablesItems;
  for (size_t i = first; i < state.items.size(); ++i) {
    const id item = state.items[i];
    const ItemState& s = Item::of(item);
    MenuItemRecord r;
    r.title = utf8Of(s.title);
    r.tag = s.tag;
    r.indentationLevel = s.indentation;
    r.state = s.state;
    r.keyEquivalent = utf8Of(s.keyEquivalent);
    r.keyEquivalentModifierMask = s.keyMask;
    r.hasImage = s.image != nil;
    if (r.hasImage) {
      r.imageSize = send<NSSize>(s.image, sel("size"));
      r.imagePixels = imagePixels(s.image, nullptr, nullptr);
    }
    r.separator = s.separator;
    // Computed at the moment of recording, so it may send validateMenuItem: to the target.
    r.enabled = itemEnabledNow(item);
    if (s.submenu != nil) r.submenu.push_back(recordMenu(s.submenu, 0));
    record.items.push_back(std::move(r));
  }
  return record;
}

// The item the path names, walking submenus; nil with the reason when none.
id resolve(id menu, size_t first, const Path& path, std::string* why) {
  const size_t steps = std::visit([](const auto& p) { return p.size(); }, path);
  if (steps == 0) {
    *why = "no such item: empty path";
    return nil;
  }
  // Only the top level skips the pull-down's title item, and each submenu is searched from its
  // first item.
  id current = menu;
  size_t skip = first;
  for (size_t step = 0; step < steps; ++step) {
    id found = nil;
    const auto& items = Menu::of(current).items;
    // Separators are never matched, and the first match wins, so among duplicate tags or titles
    // the earliest is taken.
    for (size_t i = skip; i < items.size() && found == nil; ++i) {
      const ItemState& s = Item::of(items[i]);
      if (s.separator) continue;
      const bool matches = path.index() == 0 ? s.tag == std::get<0>(path)[step]
                                             : utf8Of(s.title) == std::get<1>(path)[step];
      if (matches) found = items[i];
    }
    // With tags {5, 2}, tag 5 is found in the top menu, checked for being enabled, and then tag 2
    // is searched in its submenu; any step that finds nothing stops with that step's reason.
    if (found == nil) {
      *why = path.index() == 0 ? "no such item: tag " + std::to_string(std::get<0>(path)[step])
                               : "no such item: " + std::get<1>(path)[step];
      return nil;
    }
    // A disabled match ends the search even if an enabled duplicate follows it.
    if (!itemEnabledNow(found)) {
      *why = "not enabled: " + utf8Of(Item::of(found).title);
      return nil;
    }
    if (step + 1 == steps) return found;
    current = Item::of(found).submenu;
    skip = 0;
    if (current == nil) {
      *why = "no submenu: " + utf8Of(Item::of(found).title);
      return nil;
    }
  }
  return nil;
}

// ---------------------------------------------------------------------------
// NSPopUpButtonCell

struct CellState {
  // Owned by the cell, made in initTextCell:pullsDown: and released by setMenu: or cellDealloc.
  id menu = nil;  // retained
  bool pullsDown = false;
  bool altersState = true;
  // Not retained; it is cleared by setMenu: and set by selectItemWithTag: or a scripted pop-up
  // choice.
  id selected = nil;  // an item of the menu
};
using Cell = NativeState<CellState>;

// The cell starts with a menu of its own, as on the platform, so a setter
// sent before setMenu: reaches that menu and not the one set later.
id initTextCell(id self, SEL, id, BOOL pullsDown) {
  // The title argument is ignored, and alloc and init give an owned, empty menu.
  Cell::of(self).menu = send<id>(send<id>(toId(appkit.menu), sel("alloc")), sel("init"));
  Cell::of(self).pullsDown = pullsDown != NO;
  return self;
}

void cellSetMenu(id self, SEL, id menu) {
  replace(Cell::of(self).menu, menu);
  // The old selection belonged to the old menu, so it is dropped.
  Cell::of(self).selected = nil;
}
id cellMenu(id self, SEL) { return Cell::of(self).menu; }
void cellSetAutoenables(id self, SEL, BOOL on) {
  // Forwards the setting to the menu, and it is lost when there is no menu.
  if (Cell::of(self).menu != nil) Menu::of(Cell::of(self).menu).autoenablesItems = on != NO;
}
BOOL cellAutoenables(id self, SEL) { return Cell::of(self).menu != nil && Menu::of(Cell::of(self).menu).autoenablesItems; }
void setAltersState(id self, SEL, BOOL on) { Cell::of(self).altersState = on != NO; }
BOOL altersState(id self, SEL) { return Cell::of(self).altersState ? YES : NO; }
BOOL pullsDown(id self, SEL) { return Cell::of(self).pullsDown ? YES : NO; }
void setPullsDown(id self, SEL, BOOL on) { Cell::of(self).pullsDown = on != NO; }

BOOL selectItemWithTag(id self, SEL cmd, NSInteger tag) {
  // An unknown tag returns NO and leaves the current selection as it is.
  id item = Cell::of(self).menu != nil ? itemWithTag(Cell::of(self).menu, cmd, tag) : nil;
  if (item == nil) return NO;
  Cell::of(self).selected = item;
  return YES;
}
id selectedItem(id self, SEL) { return Cell::of(self).selected; }

// Modal until a choice or cancel: here it answers at once from the script.
void performClick(id self, SEL, NSRect frame, id view) {
  CellState& cell = Cell::of(self);
  if (cell.menu == nil) return;
  // A pull-down's item 0 is left out of the record and of the search.
  const size_t first = cell.pullsDown ? 1 : 0;  // a pull-down's first item is its title
  MenuRecord record = recordMenu(cell.menu, first);
  record.pullsDown = cell.pullsDown;
  record.frame = frame;
  record.view = view;
  // For pop-ups only, selectedIndex counts from item 0 of the whole menu, and it stays unset if
  // the selected item has since left the menu.
  if (!cell.pullsDown && cell.selected != nil) {
    const auto& items = Menu::of(cell.menu).items;
    const auto found = std::find(items.begin(), items.end(), cell.selected);
    if (found != items.end()) record.selectedIndex = long(found - items.begin());
  }

  // With no script queued, the click counts as cancelled.
  MenuScript script{true, {}};
  if (!menuScripts().empty()) {
    script = menuScripts().front();
    menuScripts().pop_front();
  }
  id chosen = nil;
  if (script.cancel) {
    record.outcome = "cancelled";
  } else {
    std::string why;
    chosen = resolve(cell.menu, first, script.path, &why);
    // The outcome reads "chose " plus the title, or the reason resolve gave.
    record.outcome = chosen != nil ? "chose " + utf8Of(Item::of(chosen).title) : why;
  }
  // The record is stored before the action runs, so records stay in click order even if the action
  // opens another pop-up.
  menuRecords().push_back(std::move(record));
  if (chosen == nil) return;

  // The item is retained while the action runs, so it survives if the action removes it or
  // releases its menu.
  CFRetain(chosen);
  // A pull-down changes neither the selection nor any item's state.
  if (!cell.pullsDown) {
    cell.selected = chosen;
    if (cell.altersState) {
      // Only the chosen item's own menu, which may be a submenu, is updated; choosing the second
      // of three items sets the states off, on and off.
      for (id item : Menu::of(Item::of(chosen).menu).items) Item::of(item).state = item == chosen ? NSOnState : NSOffState;
    }
  }
  const ItemState& item = Item::of(chosen);
  // In a non-autoenabling menu, an enabled item with no target can be chosen, but no action is
  // sent.
  if (item.action != nullptr && item.target != nil) send<void>(item.target, item.action, chosen);
  CFRelease(chosen);
}

void cellDealloc(id self, SEL cmd) {
  // Releases the menu the cell owns, while selected is not owned and is left alone.
  replace(Cell::of(self).menu, nil);
  sendSuper<void>(appkit.popUpButtonCell, self, cmd);
}

}  // namespace

// Items, menus and cells are each allocated, given their native state and registered, in that
// order.
void registerMenus() {
  appkit.menuItem = allocateClass("NSMenuItem", foundation.object,
                                  {{"initWithTitle:action:keyEquivalent:", imp(&itemInit)},
                                   {"title", imp(&itemTitle)},
                                   {"setTitle:", imp(&setItemTitle)},
                                   {"action", imp(&itemAction)},
                                   {"setAction:", imp(&setItemAction)},
                                   {"target", imp(&itemTarget)},
                                   {"setTarget:", imp(&setItemTarget)},
                                   {"tag", imp(&itemTag)},
                                   {"setTag:", imp(&setItemTag)},
                                   {"state", imp(&itemState)},
                                   {"setState:", imp(&setItemState)},
                                   {"indentationLevel", imp(&indentationLevel)},
                                   {"setIndentationLevel:", imp(&setIndentationLevel)},
                                   {"keyEquivalent", imp(&keyEquivalent)},
                                   {"setKeyEquivalent:", imp(&setKeyEquivalent)},
                                   {"keyEquivalentModifierMask", imp(&keyMask)},
                                   {"setKeyEquivalentModifierMask:", imp(&setKeyMask)},
                                   {"image", imp(&itemImage)},
                                   {"setImage:", imp(&setItemImage)},
                                   {"submenu", imp(&itemSubmenu)},
                                   {"setSubmenu:", imp(&setSubmenu)},
                                   {"hasSubmenu", imp(&hasSubmenu)},
                                   {"isEnabled", imp(&itemIsEnabled)},
                                   {"setEnabled:", imp(&setItemEnabled)},
                                   {"isSeparatorItem", imp(&isSeparatorItem)},
                                   {"menu", imp(&itemMenu)},
                                   {"dealloc", imp(&itemDealloc)}},
                                  {{"separatorItem", imp(&separatorItem)}});
  Item::add(appkit.menuItem);
  objc_registerClassPair(appkit.menuItem);

  appkit.menu = allocateClass("NSMenu", foundation.object,
                              {{"init", imp(&menuInit)},
                               {"initWithTitle:", imp(&menuInitWithTitle)},
                               {"addItem:", imp(&addItem)},
                               {"insertItem:atIndex:", imp(&insertItem)},
                               {"itemWithTag:", imp(&itemWithTag)},
                               {"itemAtIndex:", imp(&itemAtIndex)},
                               {"numberOfItems", imp(&numberOfItems)},
                               {"supermenu", imp(&supermenu)},
                               {"title", imp(&menuTitle)},
                               {"autoenablesItems", imp(&autoenablesItems)},
                               {"setAutoenablesItems:", imp(&setAutoenablesItems)},
                               {"removeAllItems", imp(&removeAllItems)},
                               {"dealloc", imp(&menuDealloc)}});
  Menu::add(appkit.menu);
  objc_registerClassPair(appkit.menu);

  appkit.popUpButtonCell = allocateClass("NSPopUpButtonCell", foundation.object,
                                         {{"initTextCell:pullsDown:", imp(&initTextCell)},
                                          {"setMenu:", imp(&cellSetMenu)},
                                          {"menu", imp(&cellMenu)},
                                          {"setAutoenablesItems:", imp(&cellSetAutoenables)},
                                          {"autoenablesItems", imp(&cellAutoenables)},
                                          {"setAltersStateOfSelectedItem:", imp(&setAltersState)},
                                          {"altersStateOfSelectedItem", imp(&altersState)},
                                          {"pullsDown", imp(&pullsDown)},
                                          {"setPullsDown:", imp(&setPullsDown)},
                                          {"selectItemWithTag:", imp(&selectItemWithTag)},
                                          {"selectedItem", imp(&selectedItem)},
                                          {"performClickWithFrame:inView:", imp(&performClick)},
                                          {"dealloc", imp(&cellDealloc)}});
  Cell::add(appkit.popUpButtonCell);
  objc_registerClassPair(appkit.popUpButtonCell);
}

}  // namespace axo::standin::objc

namespace axo::standin {

// Each script is queued behind earlier ones, and each performClick consumes one.
void scriptMenuChoiceByTags(std::vector<long> tags) {
  objc::menuScripts().push_back(objc::MenuScript{false, std::move(tags)});
}

void scriptMenuChoiceByTitles(std::vector<std::string> titles) {
  objc::menuScripts().push_back(objc::MenuScript{false, std::move(titles)});
}

void scriptMenuCancel() { objc::menuScripts().push_back(objc::MenuScript{true, {}}); }

// Swapping leaves the stored list empty, so each record is returned once.
std::vector<MenuRecord> takeMenuRecords() {
  std::vector<MenuRecord> records;
  records.swap(objc::menuRecords());
  return records;
}

// Clears both unused scripts and records not yet taken.
void resetMenuScripts() {
  objc::menuScripts().clear();
  objc::menuRecords().clear();
}

}  // namespace axo::standin
