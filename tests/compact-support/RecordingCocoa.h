// The recording Cocoa double: defines the compact toolkit's Cocoa functions,
// records every call and answers native-view tokens, view rectangles and the
// mouse location the test sets, fake text fields the test types into, and
// pop-up menus that answer a scripted choice; hideTooltip does nothing.
// Linked in place of the Cocoa layer's library.
//
// The fake text field does on each key what the real field must do:
//   return     sets the text edit's returnPressed, then calls its looseFocus;
//   escape     calls its looseFocus (the typed text is taken all the same);
//   tab        the frame's advanceNextFocusView (old focus the text edit,
//              forward); when that finds no view, the window's next key
//              view after the frame's view (recorded as "selectNextKeyView");
//   back-tab   the same backwards ("selectPreviousKeyView").
// Each of these may end the edit and so destroy the field: the key's call
// is the last thing that touches it. textFieldText copies the text into the
// buffer cut to capacity - 1 bytes at a UTF-8 character boundary and
// terminated, and answers 1; removeTextField destroys the field;
// syncTextFieldSize records the control's rectangle in frame coordinates.
#pragma once

#include "lattice-compact/LatticeTypes.h"
#include "tests/compact-support/CallLog.h"

#include <string>
#include <vector>

namespace Lattice {
class CFrame;
class COptionMenu;
class CTextEdit;
}

namespace CompactTest {

// What createFrameView hands out in place of a Lattice_NSView.
struct FakeFrameView
{
    Lattice::CFrame* frame;
    Lattice::CRect rect;  // the view's frame, moved by setFrameViewSize
};

// What createTextField hands out in place of a Lattice_NSTextField.
struct FakeTextField
{
    Lattice::CTextEdit* control;
    Lattice::CRect rect;      // the control's rectangle in frame coordinates
    std::string openingText;  // the control's text when the field opened
    std::string text;         // what the field holds now
};

struct CocoaCall
{
    std::string function;
    void* view = nullptr;
    Lattice::CRect rect;
    Lattice::CPoint point;
    int32_t cursor = 0;
};

class RecordingCocoa
{
public:
    static RecordingCocoa& instance();
    // Forgets calls and answers; live fakes stay counted.
    void reset();

    std::vector<CocoaCall> calls;
    std::vector<CocoaCall> callsTo(const std::string& function) const;
    // Also written as "cocoa.<function>" when set.
    CallLog* log = nullptr;

    // Answers.
    Lattice::CPoint mouseLocation;

    int liveFrameViews = 0;
    FakeFrameView* lastFrameView = nullptr;

    // Text fields. With refuseTextFields, createTextField answers null, as
    // when a field cannot be made.
    bool refuseTextFields = false;
    int liveTextFields = 0;
    FakeTextField* lastTextField = nullptr;  // null once it is removed
    // Replaces the field's whole text, as typing over a selection does.
    static void type(FakeTextField* field, const std::string& text) { field->text = text; }
    void pressReturn(FakeTextField* field);
    void pressEscape(FakeTextField* field);
    void pressTab(FakeTextField* field);
    void pressBacktab(FakeTextField* field);

    // Pop-up menus: every menu popped up, and the answer of the next ones: a
    // menu (the popped one or a submenu of it) and an index; no menu cancels,
    // and so does a choice the native menu cannot take (a separator, a
    // disabled or title entry, an entry with a submenu, one not in the menu).
    struct PopupChoice
    {
        Lattice::COptionMenu* menu = nullptr;
        int64_t index = 0;
    };
    PopupChoice popupChoice;
    std::vector<Lattice::COptionMenu*> poppedMenus;
};

inline RecordingCocoa& cocoa() { return RecordingCocoa::instance(); }

} // namespace CompactTest
