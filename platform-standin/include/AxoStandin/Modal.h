// Scripted answers for the modal things of AppKit, and records of what they
// showed. Nothing blocks: a pop-up menu and a modal panel answer at once
// from the script, or cancel when nothing is scripted, as a user who presses
// escape would; a sheet returns at once and stays pending until the test
// ends it.
#pragma once

#include <CoreGraphics/CGGeometry.h>
#include <objc/objc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace axo::standin {

// ---------------------------------------------------------------------------
// Pop-up menus (NSPopUpButtonCell performClickWithFrame:inView:)

// The answer for the next menu that pops up: a path through submenus, by
// tags or by titles (the last entry names the item chosen), or cancel.
void scriptMenuChoiceByTags(std::vector<long> tags);
void scriptMenuChoiceByTitles(std::vector<std::string> titles);
void scriptMenuCancel();

struct MenuRecord;
struct MenuItemRecord {
  std::string title;
  long tag = 0;
  long indentationLevel = 0;
  long state = 0;  // 1 on
  std::string keyEquivalent;
  unsigned long keyEquivalentModifierMask = 0;
  bool hasImage = false;
  CGSize imageSize{};
  // The image's premultiplied R, G, B, A bytes, rows from the top (as
  // imagePixels of AxoStandin/AppKit.h gives them); empty without an image.
  std::vector<uint8_t> imagePixels;
  bool separator = false;
  bool enabled = false;  // as AppKit decides it for the menu
  std::vector<MenuRecord> submenu;  // empty, or one record
};

struct MenuRecord {
  std::vector<MenuItemRecord> items;  // a pull-down menu's title item left out
  bool autoenablesItems = true;
  bool pullsDown = false;
  CGRect frame{};
  id view = nullptr;  // the view the menu popped up over (not retained)
  // The item a pop-up menu opens on (selectItemWithTag:), as an index into
  // items; -1 when none is selected and for a pull-down menu.
  long selectedIndex = -1;
  // What came of it: "chose TITLE", "cancelled", or why nothing was chosen
  // ("not enabled: TITLE", "no such item: ...").
  std::string outcome;
};

// The menus shown since the last call, oldest first; clears them.
std::vector<MenuRecord> takeMenuRecords();

// ---------------------------------------------------------------------------
// Open and save panels

// The answer for the next modal panel (return code 1 for OK, 0 cancel, and
// the chosen paths). Answers are used in order; without one, cancel.
void scriptPanelAnswer(long returnCode, std::vector<std::string> paths);

struct PanelRecord {
  std::string kind;  // "open" or "save"
  std::string title;
  bool allowsMultipleSelection = false;
  bool canChooseDirectories = false;
  std::vector<std::string> allowedFileTypes;
  bool hasDirectory = false;
  std::string directory;
  bool hasFile = false;
  std::string file;
  bool sheet = false;
  id window = nullptr;  // the sheet's window (not retained)
  long returnCode = 0;  // for a modal run; a sheet's once it ended
};

std::vector<PanelRecord> takePanelRecords();

// A sheet begun and not ended yet.
bool sheetPending();
// Ends the pending sheet with the answer: the panel's URLs are set and the
// did-end selector reaches the delegate with the panel, the code and the
// context. False when no sheet is pending.
bool endPendingSheet(long returnCode, std::vector<std::string> paths = {});

// Scripts and records cleared, a pending sheet dropped (its delegate is not
// told).
void resetModal();

}  // namespace axo::standin
