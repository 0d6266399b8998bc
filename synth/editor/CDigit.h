// A two- or three-digit number drawn from a strip of digit images (0 to 9
// side by side), changed by dragging up or down in steps of 1, 10 or 100
// by the column grabbed. Its value is the number's position in its range,
// so it binds to a parameter like any other control.
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

class CDigit : public CControl
{
public:
    static constexpr int32 kDefaultSpacing = 13;
    static constexpr int32 kDefaultCellWidth = 10;
    static constexpr int32 kDefaultCellHeight = 20;

    CDigit(const CRect& size, CControlListener* listener, int32 tag, CBitmap* digitStrip, int32 digitCount);
    CDigit(const CDigit& other);

    LATTICE_CLASS_NAME(CDigit, CControl)
    CBaseObject* clone() const override { return new CDigit(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // The numbers shown for the values 0 and 1 (truncated); the value range stays 0 to 1.
    void setMin(float minimum) override;
    void setMax(float maximum) override;
    // When set, a click only reports to the listener.
    virtual void setClickNotifies(bool state) { clickNotifies = state; }

    // The number a value shows: the maximum from 1 on, else rounded up unless
    // within 0.00001 of the number below.
    int32 numberForValue(float v) const { return numberForValue(v, minNumber, maxNumber); }
    static int32 numberForValue(float v, int32 minimum, int32 maximum);
    int32 getMinNumber() const { return minNumber; }
    int32 getMaxNumber() const { return maxNumber; }
    // The step of the column under `x` (1 at the right edge, then 10, 100, ...).
    int32 multiplierAt(CCoord x) const;

private:
    void reportToListener();

    int32 minNumber = 1;
    int32 maxNumber = 100;
    int32 digitCount;
    int32 digitSpacing = kDefaultSpacing;
    int32 cellWidth = kDefaultCellWidth;
    int32 cellHeight = kDefaultCellHeight;
    bool clickNotifies = false;
    // The drag.
    int32 startNumber = 0;
    int32 currentNumber = 0;
    int32 startY = 0;
    int32 stepDistance = 1;
    int32 stepMultiplier = 1;
};

} // namespace Lattice
