// Lattice_NSMenu: the native menu an option menu pops up as, one per menu and
// submenu, with the choice kept in the record of the top menu.
#pragma once

#include <cstdint>

namespace Lattice {

class COptionMenu;

// The record behind a Lattice_NSMenu's "_private"; the shared dealloc
// deletes it.
struct Lattice_NSMenu_Var
{
    COptionMenu* optionMenu;    // the menu whose entries it shows
    COptionMenu* selectedMenu;  // the (sub)menu of the choice; null until one
    int64_t selectedItem;       // the choice's index in selectedMenu; 0 until one
};

// Builds and registers Lattice_NSMenu into gNSMenuClass.
void registerMenuClass();

} // namespace Lattice
