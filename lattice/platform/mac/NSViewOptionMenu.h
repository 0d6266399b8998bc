// A COptionMenu's entries as a native menu: an NSMenu of the run-time class
// Lattice_NSMenu (submenus included), run through a temporary pop-up button
// cell over the control, answering which entry of which menu was chosen.
#pragma once

#include "lattice/core/IPlatformFrame.h"

namespace Lattice {

// The record behind a Lattice_NSMenu's one instance variable: made by its
// initialiser, deleted by its dealloc.
struct Lattice_NSMenu_Var
{
    COptionMenu* optionMenu;     // the menu it was built from; not retained
    COptionMenu* selectedMenu;   // where an entry was chosen; null until then
    int32 selectedItem;          // that entry's index; 0 until then
};

class NSViewOptionMenu : public IPlatformOptionMenu
{
public:
    // Shows the menu and waits for it to close. Nothing chosen (cancelled, no
    // frame or platform frame, no menu class) answers a null menu and -1.
    PlatformOptionMenuResult popup(COptionMenu* optionMenu) override;
};

// Builds and registers the menu class ("Lattice_NSMenu") once; whether it exists.
bool buildNSMenuClass();

} // namespace Lattice
