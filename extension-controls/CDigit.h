// A row of digit pictures showing an integer of a range, changed by
// dragging vertically over a digit: the further left, the larger the step.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

class CDigit : public CControl
{
public:
    CDigit(const CRect& size, CControlListener* listener, int64_t tag, int64_t integerMinimum, int64_t integerMaximum,
           int64_t digitCount, int64_t digitSpacing, int64_t digitWidth, int64_t digitHeight, CBitmap* background);
    CDigit(const CDigit& other) = default;
    ~CDigit() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CDigit(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    void setMin(float newMin) override;
    void setMax(float newMax) override;

    // A notify-only digit's click only tells the listener.
    virtual void setNotifyOnly(bool state) { notifyOnly = state; }

    int64_t integerValue() const;
    // The digits shown, most significant first.
    void digits(int64_t* out) const;

protected:
    void tell();
    void resetToDefault();
    void startDrag(const CPoint& where, CButtonState buttons);
    void stepTo(const CPoint& where);

    int64_t integerMinimum;
    int64_t integerMaximum;
    int64_t digitCount;
    int64_t digitSpacing;
    int64_t digitWidth;
    int64_t digitHeight;
    bool notifyOnly = false;
    CButtonState startButtons = 0;
    int64_t startInteger = 0;
    int64_t currentInteger = 0;
    int64_t startY = 0;
    int64_t dragStep = 0;
    int64_t dragMultiplier = 1;
};

} // namespace Lattice
