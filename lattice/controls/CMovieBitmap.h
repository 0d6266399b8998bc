// Controls drawn from a vertical strip of sub-images: the movie bitmap shows
// the sub-image its value chooses (display only); the movie button is a
// two-state button, the first sub-image for every value but the maximum and
// the second for the maximum, flipped by a click or the return key.
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

class CMovieBitmap : public CControl, public IMultiBitmapControl
{
public:
    CMovieBitmap(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                 CBitmap* background = nullptr, const CPoint& offset = CPoint(0, 0));
    CMovieBitmap(const CMovieBitmap& other);

    LATTICE_CLASS_NAME(CMovieBitmap, CControl)
    CBaseObject* clone() const override { return new CMovieBitmap(*this); }
    // Sub-image round(normalised value x (count - 1)), below the offset.
    void draw(CDrawContext* context) override;
    bool sizeToFit() override;
    void setNumSubPixmaps(const int32& count) override;

    // The source offset of the sub-image the value shows.
    CPoint sourceOffset() const;
    const CPoint& getOffset() const { return offset; }

private:
    CPoint offset;   // source offset of sub-image 0
};

class CMovieButton : public CControl, public IMultiBitmapControl
{
public:
    CMovieButton(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                 CBitmap* background = nullptr, const CPoint& offset = CPoint(0, 0));
    CMovieButton(const CMovieButton& other);

    LATTICE_CLASS_NAME(CMovieButton, CControl)
    CBaseObject* clone() const override { return new CMovieButton(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    bool sizeToFit() override;
    void setNumSubPixmaps(const int32& count) override;

    const CPoint& getOffset() const { return offset; }

private:
    CPoint offset;            // kept for the owner; drawing does not use it
    float buttonState = 0.f;  // the value at the last drawing
    float entryState = 0.f;   // the value at the press
};

} // namespace Lattice
