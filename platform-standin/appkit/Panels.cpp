// NSSavePanel and NSOpenPanel: a modal run answers at once from the script
// of AxoStandin/Modal.h (cancel without one); a sheet returns at once and
// stays pending until the test ends it (or the panel's cancel:), when the
// delegate gets its did-end selector with the panel, the code and the
// context.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Modal.h>

#include <deque>

namespace axo::standin::objc {

namespace {

// config gathers what the setters gave. Each run or sheet copies it into a PanelRecord, so later
// setters do not change records already taken.
struct PanelState {
  PanelRecord config;
  // Empty unless the last run or sheet ended with NSOKButton.
  std::vector<std::string> paths;  // the answer of the last run
};
using Panel = NativeState<PanelState>;

// One scripted reply, used by the next modal run in the order scripted.
struct Answer {
  long code;
  std::vector<std::string> paths;
};

// Made on the heap and never freed, so the queue stays usable while statics are being destroyed at
// exit. The same holds for the two globals below.
std::deque<Answer>& answers() {
  static auto* list = new std::deque<Answer>();
  return *list;
}

std::vector<PanelRecord>& panelRecords() {
  static auto* records = new std::vector<PanelRecord>();
  return *records;
}

// Only one sheet can be pending in the process. panel is nil when none is.
struct PendingSheet {
  id panel = nil;  // retained while pending
  id delegate = nil;
  SEL didEnd = nullptr;
  void* context = nullptr;
  // Lets endSheet fill in the return code of the record made when the sheet began.
  // takePanelRecords sets it to SIZE_MAX once that record has been handed out.
  size_t record = 0;  // index in panelRecords
};

PendingSheet& pending() {
  static auto* sheet = new PendingSheet();
  return *sheet;
}

// A new autoreleased panel on each call, tagged "open" or "save" for its records.
id makePanel(Class cls, const char* kind) {
  id panel = allocateInstance(cls);
  Panel::of(panel).config.kind = kind;
  return autorelease(panel);
}

id openPanel(id, SEL) { return makePanel(appkit.openPanel, "open"); }
id savePanel(id, SEL) { return makePanel(appkit.savePanel, "save"); }

void setTitle(id self, SEL, id title) { Panel::of(self).config.title = utf8Of(title); }
void setAllowsMultipleSelection(id self, SEL, BOOL on) { Panel::of(self).config.allowsMultipleSelection = on != NO; }
void setCanChooseDirectories(id self, SEL, BOOL on) { Panel::of(self).config.canChooseDirectories = on != NO; }

std::vector<std::string> typeList(id types) {
  std::vector<std::string> list;
  for (id type : objectsOf(types)) list.push_back(utf8Of(type));
  return list;
}

void setAllowedFileTypes(id self, SEL, id types) { Panel::of(self).config.allowedFileTypes = typeList(types); }

// The hasDirectory and hasFile flags tell a nil argument apart from an empty string, since both
// come out of utf8Of here. Types passed to the call replace those from setAllowedFileTypes: only
// for the variant that takes types, and only when non-nil.
PanelRecord configured(id self, id directory, id file, id types, bool useTypes) {
  PanelRecord record = Panel::of(self).config;
  record.hasDirectory = directory != nil;
  record.directory = utf8Of(directory);
  record.hasFile = file != nil;
  record.file = utf8Of(file);
  if (useTypes && types != nil) record.allowedFileTypes = typeList(types);
  return record;
}

NSInteger runModal(id self, id directory, id file, id types, bool useTypes) {
  PanelRecord record = configured(self, directory, file, types, useTypes);
  // With no script the run cancels with no paths, and the queue is untouched.
  Answer answer{NSCancelButton, {}};
  if (!answers().empty()) {
    answer = answers().front();
    answers().pop_front();
  }
  // For example, a scripted {NSOKButton, {"a.txt"}} leaves URL answering a file URL for a.txt. A
  // later run with nothing scripted cancels and empties the paths again.
  Panel::of(self).paths = answer.code == NSOKButton ? answer.paths : std::vector<std::string>{};
  record.returnCode = answer.code;
  panelRecords().push_back(record);
  return NSInteger(answer.code);
}

NSInteger runModalTypes(id self, SEL, id directory, id file, id types) {
  return runModal(self, directory, file, types, true);
}
NSInteger runModalNoTypes(id self, SEL, id directory, id file) { return runModal(self, directory, file, nil, false); }

void beginSheet(id self, SEL cmd, id directory, id file, id types, bool useTypes, id window, id delegate, SEL didEnd,
                void* context) {
  // Raises rather than replace a pending sheet, whose panel retain and delegate call would
  // otherwise be lost.
  if (pending().panel != nil) raiseInvalidArgument(self, cmd, "a sheet is pending already");
  PanelRecord record = configured(self, directory, file, types, useTypes);
  record.sheet = true;
  record.window = window;
  // The record is stored now, with the return code still unset; endSheet fills it in later through
  // the stored index.
  panelRecords().push_back(record);
  // The retain keeps the panel alive while only the pending sheet refers to it. endSheet or
  // resetModal releases it.
  pending() = PendingSheet{toId(CFRetain(self)), delegate, didEnd, context, panelRecords().size() - 1};
}

void beginSheetTypes(id self, SEL cmd, id directory, id file, id types, id window, id delegate, SEL didEnd,
                     void* context) {
  beginSheet(self, cmd, directory, file, types, true, window, delegate, didEnd, context);
}

void beginSheetNoTypes(id self, SEL cmd, id directory, id file, id window, id delegate, SEL didEnd, void* context) {
  beginSheet(self, cmd, directory, file, nil, false, window, delegate, didEnd, context);
}

// Must be called only while a sheet is pending.
void endSheet(long code, std::vector<std::string> paths) {
  const PendingSheet sheet = pending();
  // Pending is cleared before the delegate runs, so the did-end method may begin another sheet
  // without the pending-sheet exception.
  pending() = PendingSheet{};
  Panel::of(sheet.panel).paths = code == NSOKButton ? std::move(paths) : std::vector<std::string>{};
  // The check skips a record already taken by takePanelRecords, whose index was set to SIZE_MAX,
  // so the code never lands in a newer list.
  if (sheet.record < panelRecords().size()) panelRecords()[sheet.record].returnCode = code;
  if (sheet.delegate != nil && sheet.didEnd != nullptr) {
    // The code is passed as an int, matching the did-end selector's return-code parameter.
    send<void>(sheet.delegate, sheet.didEnd, sheet.panel, int(code), sheet.context);
  }
  // Released last, after the delegate has had the panel.
  CFRelease(sheet.panel);
}

void cancel(id self, SEL, id) {
  // A panel that is not the pending sheet ignores cancel:.
  if (pending().panel == self) endSheet(NSCancelButton, {});
}

id url(id self, SEL) {
  const auto& paths = Panel::of(self).paths;
  // Only the first path. Without paths (cancel, or no run yet) the answer is nil.
  return paths.empty() ? nil : send<id>(toId(foundation.url), sel("fileURLWithPath:"), autoreleasedString(paths.front()));
}

id urls(id self, SEL) {
  std::vector<id> list;
  for (const std::string& path : Panel::of(self).paths) {
    list.push_back(send<id>(toId(foundation.url), sel("fileURLWithPath:"), autoreleasedString(path)));
  }
  // An empty array, not nil, when there are no paths.
  return autorelease(newArray(list));
}

}  // namespace

void registerPanels() {
  appkit.savePanel = allocateClass("NSSavePanel", foundation.object,
                                   {{"setTitle:", imp(&setTitle)},
                                    {"setAllowedFileTypes:", imp(&setAllowedFileTypes)},
                                    {"setCanChooseDirectories:", imp(&setCanChooseDirectories)},
                                    {"runModalForDirectory:file:", imp(&runModalNoTypes)},
                                    {"beginSheetForDirectory:file:modalForWindow:modalDelegate:didEndSelector:contextInfo:",
                                     imp(&beginSheetNoTypes)},
                                    {"cancel:", imp(&cancel)},
                                    {"URL", imp(&url)}},
                                   {{"savePanel", imp(&savePanel)}});
  Panel::add(appkit.savePanel);
  objc_registerClassPair(appkit.savePanel);
  // NSOpenPanel subclasses NSSavePanel, so it has the save panel's setters, cancel: and URL, plus
  // the methods with types and URLs.
  appkit.openPanel =
      defineClass("NSOpenPanel", appkit.savePanel,
                  {{"setAllowsMultipleSelection:", imp(&setAllowsMultipleSelection)},
                   {"runModalForDirectory:file:types:", imp(&runModalTypes)},
                   {"beginSheetForDirectory:file:types:modalForWindow:modalDelegate:didEndSelector:contextInfo:",
                    imp(&beginSheetTypes)},
                   {"URLs", imp(&urls)}},
                  {{"openPanel", imp(&openPanel)}});
}

}  // namespace axo::standin::objc

namespace axo::standin {

void scriptPanelAnswer(long returnCode, std::vector<std::string> paths) {
  objc::answers().push_back(objc::Answer{returnCode, std::move(paths)});
}

std::vector<PanelRecord> takePanelRecords() {
  std::vector<PanelRecord> records;
  records.swap(objc::panelRecords());
  // The pending sheet's record has just been handed out. SIZE_MAX stops endSheet writing the code
  // into a record that is no longer its own.
  if (objc::pending().panel != nil) objc::pending().record = SIZE_MAX;
  return records;
}

bool sheetPending() { return objc::pending().panel != nil; }

bool endPendingSheet(long returnCode, std::vector<std::string> paths) {
  if (objc::pending().panel == nil) return false;
  objc::endSheet(returnCode, std::move(paths));
  return true;
}

void resetModal() {
  resetMenuScripts();
  objc::answers().clear();
  objc::panelRecords().clear();
  if (objc::pending().panel != nil) {
    // Drops the pending sheet without calling its delegate.
    CFRelease(objc::pending().panel);
    objc::pending() = objc::PendingSheet{};
  }
}

}  // namespace axo::standin
