// A row of piano keys, one kick button per semitone, each reporting under
// its note number plus an offset.
#pragma once

#include "lattice-compact/CViewContainer.h"

namespace Lattice {

class CControlListener;

class CKeyboardView : public CViewContainer
{
public:
    CKeyboardView(const CRect& size, CControlListener* keyListener, int64_t noteOffset, CFrame* frame,
                  CBitmap* whiteRightBlack, CBitmap* whiteBetween, CBitmap* whiteLeftBlack, CBitmap* black);
    ~CKeyboardView() override = default;

    void setFirstNote(int64_t note);

    int64_t getFirstNote() const { return firstNote; }
    int64_t keyAdvance(int64_t semitone) const { return advances[semitone % 12]; }

protected:
    CControlListener* keyListener;
    CBitmap* keyBitmaps[12];  // not retained
    int64_t advances[12];
    int64_t firstNote = 0;
    int64_t noteOffset;
};

} // namespace Lattice
