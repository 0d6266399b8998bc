/*
 * Lays out a row of piano keys as kick buttons, one per semitone. The constructor fills a
 * per-semitone table of pictures and advances and then calls setFirstNote, which removes the old
 * keys and builds new ones from the given note until the row's width is filled.
 */
#include "extension-controls/CKeyboardView.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CButton.h"

namespace Lattice {

CKeyboardView::CKeyboardView(const CRect& size, CControlListener* keyListener, int64_t noteOffset, CFrame* frame,
                             CBitmap* whiteRightBlack, CBitmap* whiteBetween, CBitmap* whiteLeftBlack,
                             CBitmap* black)
    : CViewContainer(size, frame, nullptr), keyListener(keyListener), noteOffset(noteOffset)
{
    CBitmap* const pictures[12] = {whiteRightBlack, black, whiteBetween, black, whiteLeftBlack, whiteRightBlack,
                                   black,           whiteBetween, black, whiteBetween, black, whiteLeftBlack};
    // One unit is a quarter of the white key's picture width. Across an octave the keys advance 28
    // units, so a 40-pixel picture gives an octave 280 pixels wide.
    const int64_t w = whiteRightBlack ? whiteRightBlack->getWidth() / 4 : 0;
    const int64_t steps[12] = {3, 1, 3, 1, 4, 3, 1, 3, 1, 3, 1, 4};
    for (int i = 0; i < 12; ++i) {
        keyBitmaps[i] = pictures[i];
        advances[i] = steps[i] * w;
    }
    // firstNote starts at 0, so this call always builds the keys.
    setFirstNote(36);
}

void CKeyboardView::setFirstNote(int64_t note)
{
    if (note == firstNote)
        return;
    firstNote = note;
    // Removes the keys built by the previous call.
    removeAll(true);
    // The keys are children, laid out in the keyboard's own coordinates.
    CCoord x = 0;
    const CCoord top = 0;
    // Two pixels at the right edge are left empty.
    const CCoord end = size.width() - 2;
    int64_t tag = note + noteOffset;
    // Keeps negative notes in 0..11: a note of -1 gives 11.
    int64_t semitone = ((note % 12) + 12) % 12;
    while (x < end) {
        CBitmap* picture = keyBitmaps[semitone];
        // A missing picture or a key that takes no room would never fill the row.
        if (!picture || advances[semitone] <= 0)
            break;
        // The picture holds two states stacked, so each key is half its height.
        const CCoord imageHeight = picture->getHeight() / 2;
        // Each key is as wide as its picture but advances by less, so the black keys lie over the
        // white ones.
        auto* key = new CKickButton(CRect(x, top, x + picture->getWidth(), top + imageHeight), keyListener, tag,
                                    imageHeight, picture, CPoint(0, 0));
        key->setTransparent(true);
        addView(key);
        x += advances[semitone];
        ++tag;
        semitone = (semitone + 1) % 12;
    }
}

} // namespace Lattice
