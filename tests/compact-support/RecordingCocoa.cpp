/*
 * Stands in for the compact toolkit's Cocoa functions with recording fakes: each one appends a
 * CocoaCall to the single RecordingCocoa instance, plus a "cocoa." entry when a CallLog is
 * attached. Frame views and text fields are plain heap structs whose live counts rise on creation
 * and fall on release. Tests steer the answers through mouseLocation, refuseTextFields and
 * popupChoice, and press keys in a text field with pressReturn, pressEscape, pressTab and
 * pressBacktab, which call back into the CTextEdit and its frame. reset restores the settings and
 * clears calls and popped menus, but it leaves the live counts and the pointers to the last view
 * and field made.
 */
#include "tests/compact-support/RecordingCocoa.h"

#include "lattice-compact/CFrame.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/CTextEdit.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"

#include <cstring>

namespace CompactTest {

RecordingCocoa& RecordingCocoa::instance()
{
    // A function-local static: one instance per process, made on first use and shared by every
    // fake below.
    static RecordingCocoa recording;
    return recording;
}

void RecordingCocoa::reset()
{
    calls.clear();
    // The log is not owned, only detached; the test that attached it keeps it.
    log = nullptr;
    mouseLocation = Lattice::CPoint();
    refuseTextFields = false;
    popupChoice = PopupChoice();
    poppedMenus.clear();
}

std::vector<CocoaCall> RecordingCocoa::callsTo(const std::string& function) const
{
    std::vector<CocoaCall> found;
    for (const CocoaCall& call : calls)
        if (call.function == function)
            found.push_back(call);
    return found;
}

namespace {

void record(CocoaCall call)
{
    RecordingCocoa& recording = RecordingCocoa::instance();
    // For example "cocoa.createFrameView", so that CallLog::matching("cocoa.") picks out the Cocoa
    // calls among those of the other doubles.
    if (recording.log)
        recording.log->add("cocoa." + call.function);
    recording.calls.push_back(std::move(call));
}

void recordFunction(const char* function, void* view = nullptr)
{
    CocoaCall call;
    call.function = function;
    call.view = view;
    record(call);
}

Lattice::CRect rectInFrame(const Lattice::CTextEdit* control)
{
    Lattice::CRect rect = control->getViewSizeRef();
    // Only the top-left corner is converted to frame coordinates; the width and height carry over
    // unchanged.
    const Lattice::CPoint corner = control->convertToFrame(rect.topLeft());
    rect.moveTo(corner.x, corner.y);
    return rect;
}

void advanceFocus(FakeTextField* field, bool reverse)
{
    Lattice::CTextEdit* control = field->control;
    Lattice::CFrame* frame = control->getFrame();
    if (!frame)
        return;
    // A select...KeyView call is recorded only when advanceNextFocusView returns false, so a test
    // can tell when focus did not move to another view of the frame.
    if (!frame->advanceNextFocusView(control, reverse))
        recordFunction(reverse ? "selectPreviousKeyView" : "selectNextKeyView");
}

} // namespace

void RecordingCocoa::pressReturn(FakeTextField* field)
{
    // returnPressed is set before looseFocus so the control can tell a return from an escape,
    // which calls looseFocus alone.
    field->control->returnPressed = true;
    field->control->looseFocus();
}

void RecordingCocoa::pressEscape(FakeTextField* field) { field->control->looseFocus(); }

void RecordingCocoa::pressTab(FakeTextField* field) { advanceFocus(field, false); }

void RecordingCocoa::pressBacktab(FakeTextField* field) { advanceFocus(field, true); }

} // namespace CompactTest

namespace Lattice {

using CompactTest::CocoaCall;
using CompactTest::FakeFrameView;
using CompactTest::FakeTextField;
using CompactTest::RecordingCocoa;

void* createFrameView(CFrame* frame, const CRect& size)
{
    auto* view = new FakeFrameView{frame, size};
    RecordingCocoa& recording = RecordingCocoa::instance();
    // The live count lets a test check that every frame view it made was released.
    ++recording.liveFrameViews;
    recording.lastFrameView = view;
    CocoaCall call;
    call.function = "createFrameView";
    call.view = view;
    call.rect = size;
    CompactTest::record(call);
    return view;
}

void releaseFrameView(void* view)
{
    // The call is recorded even for a null view, before the early return.
    CocoaCall call;
    call.function = "releaseFrameView";
    call.view = view;
    CompactTest::record(call);
    if (!view)
        return;
    RecordingCocoa& recording = RecordingCocoa::instance();
    --recording.liveFrameViews;
    // lastFrameView is cleared only when it is the view being deleted; an older view's release
    // keeps it.
    if (recording.lastFrameView == view)
        recording.lastFrameView = nullptr;
    delete static_cast<FakeFrameView*>(view);
}

int32_t frameViewMouseLocation(void* view, CPoint& where)
{
    where = RecordingCocoa::instance().mouseLocation;
    CocoaCall call;
    call.function = "frameViewMouseLocation";
    call.view = view;
    call.point = where;
    CompactTest::record(call);
    return 1;
}

void frameViewRect(void* view, CRect& rect)
{
    // With a null view the caller's rect is left unchanged and is recorded as it stands.
    if (view)
        rect = static_cast<FakeFrameView*>(view)->rect;
    CocoaCall call;
    call.function = "frameViewRect";
    call.view = view;
    call.rect = rect;
    CompactTest::record(call);
}

void setFrameViewSize(void* view, const CRect& rect)
{
    if (view)
        static_cast<FakeFrameView*>(view)->rect = rect;
    CocoaCall call;
    call.function = "setFrameViewSize";
    call.view = view;
    call.rect = rect;
    CompactTest::record(call);
}

void scrollFrameViewRect(void* view, const CRect& rect, const CPoint& distance)
{
    // Scrolling and invalidation are only recorded; nothing is drawn or moved.
    CocoaCall call;
    call.function = "scrollFrameViewRect";
    call.view = view;
    call.rect = rect;
    call.point = distance;
    CompactTest::record(call);
}

void invalidateFrameViewRect(void* view, const CRect& rect)
{
    CocoaCall call;
    call.function = "invalidateFrameViewRect";
    call.view = view;
    call.rect = rect;
    CompactTest::record(call);
}

void setMouseCursor(int32_t type)
{
    CocoaCall call;
    call.function = "setMouseCursor";
    call.cursor = type;
    CompactTest::record(call);
}

void* createTextField(CTextEdit* textEdit)
{
    RecordingCocoa& recording = RecordingCocoa::instance();
    FakeTextField* field = nullptr;
    // With no control, or while refuseTextFields is set, null is returned and the call is still
    // recorded with a null view. Both text copies start from the control's text.
    if (textEdit && !recording.refuseTextFields) {
        field = new FakeTextField{textEdit, CompactTest::rectInFrame(textEdit), textEdit->getTextRef(),
                                  textEdit->getTextRef()};
        ++recording.liveTextFields;
        recording.lastTextField = field;
    }
    CocoaCall call;
    call.function = "createTextField";
    call.view = field;
    if (field)
        call.rect = field->rect;
    CompactTest::record(call);
    return field;
}

void syncTextFieldSize(void* field)
{
    CocoaCall call;
    call.function = "syncTextFieldSize";
    call.view = field;
    if (field) {
        auto* fake = static_cast<FakeTextField*>(field);
        // The rect is worked out again from the control's current place, so a control that moved
        // is followed.
        fake->rect = CompactTest::rectInFrame(fake->control);
        call.rect = fake->rect;
    }
    CompactTest::record(call);
}

void removeTextField(void* field)
{
    CompactTest::recordFunction("removeTextField", field);
    if (!field)
        return;
    RecordingCocoa& recording = RecordingCocoa::instance();
    --recording.liveTextFields;
    if (recording.lastTextField == field)
        recording.lastTextField = nullptr;
    delete static_cast<FakeTextField*>(field);
}

int32_t textFieldText(void* field, char* buffer, int64_t capacity)
{
    CompactTest::recordFunction("textFieldText", field);
    // Returns 1 even when nothing is copied.
    if (!field || !buffer || capacity < 1)
        return 1;
    const std::string& text = static_cast<FakeTextField*>(field)->text;
    // At most capacity - 1 bytes are copied, leaving room for the zero written after them; with a
    // capacity of 1 the buffer gets an empty string.
    const size_t length = utf8PrefixLength(text.c_str(), size_t(capacity - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return 1;
}

namespace {

// Whether a user could choose that entry in the native menu of `shown`: an
// entry of it or of a submenu under it, neither a separator nor disabled nor
// a title, and no submenu of its own.
bool choosable(const COptionMenu* shown, const COptionMenu* menu, int64_t index)
{
    if (!shown)
        return false;
    if (shown == menu) {
        const CMenuItem* entry = menu->getEntry(index);
        return entry && !entry->getSubmenu() &&
               !(entry->getFlags() & (CMenuItem::kDisabled | CMenuItem::kTitle | CMenuItem::kSeparator));
    }
    // Looks through the submenus depth first for the menu the choice names.
    for (int64_t i = 0; i < shown->getNbEntries(); ++i) {
        const CMenuItem* entry = shown->getEntry(i);
        if (entry && entry->getSubmenu() && choosable(entry->getSubmenu(), menu, index))
            return true;
    }
    return false;
}

} // namespace

int64_t popupOptionMenu(COptionMenu* menu, COptionMenu*& selectedMenu)
{
    RecordingCocoa& recording = RecordingCocoa::instance();
    CompactTest::recordFunction("popupOptionMenu", menu);
    // Every menu is kept, including one whose popup ends in a cancel.
    recording.poppedMenus.push_back(menu);
    const RecordingCocoa::PopupChoice choice = recording.popupChoice;
    // The native menu answers a choice it cannot take as a cancel.
    selectedMenu = choosable(menu, choice.menu, choice.index) ? choice.menu : nullptr;
    // A cancel returns 0 with a null selectedMenu, which is how it differs from choosing entry 0.
    return selectedMenu ? choice.index : 0;
}

// Hiding a tooltip is neither recorded nor acted on.
void hideTooltip(CFrame*, bool) {}

} // namespace Lattice
