// The free functions through which the compact toolkit reaches Cocoa. Native
// objects travel as opaque pointers, so callers need no Objective-C types.
// The bodies are message sends and live in the Cocoa layer's own library;
// tests link a recording double instead.
#pragma once

#include "lattice-compact/LatticeTypes.h"

namespace Lattice {

class CFrame;
class COptionMenu;
class CTextEdit;
class CView;

// The frame's Lattice_NSView.
void* createFrameView(CFrame* frame, const CRect& size);
void releaseFrameView(void* view);
// The window's current mouse position in the view, truncated; answers 1.
int32_t frameViewMouseLocation(void* view, CPoint& where);
void frameViewRect(void* view, CRect& rect);
void setFrameViewSize(void* view, const CRect& rect);
void scrollFrameViewRect(void* view, const CRect& rect, const CPoint& distance);
void invalidateFrameViewRect(void* view, const CRect& rect);
void setMouseCursor(int32_t type);

// The native text field of a text edit: a Lattice_NSTextField laid over the
// control in frame coordinates, holding the keyboard focus; null when none
// could be made. It ends the edit itself: return sets the text edit's
// return-pressed flag and calls its looseFocus, escape calls looseFocus, tab
// and back-tab move the frame's focus with advanceNextFocusView.
void* createTextField(CTextEdit* textEdit);
// Lays the field out again over the control's current rectangle.
void syncTextFieldSize(void* field);
// Removes the field from its view and frees it.
void removeTextField(void* field);
// The field's text as UTF-8 into buffer, at most capacity bytes with the
// terminator; answers 1.
int32_t textFieldText(void* field, char* buffer, int64_t capacity);
// Pops up the option menu's entries as a native menu and waits: the chosen
// entry's index, with selectedMenu the menu (this one or a submenu) that
// holds it; selectedMenu null (and 0) when the user cancels.
int64_t popupOptionMenu(COptionMenu* menu, COptionMenu*& selectedMenu);

// The frame's tooltip window: shown centred under the view with the text
// (made on the first show, kept in the frame's 'cttw' attribute), and hidden
// by a fade on the run loop, or at once (the frame's destructor does that,
// so no fade outlives its frame).
constexpr uint32_t kTooltipWindowAttribute = 0x63747477;  // 'cttw': the CocoaTooltipWindow*
void showTooltip(CView* view, const char* text);
void hideTooltip(CFrame* frame, bool immediately);

} // namespace Lattice
