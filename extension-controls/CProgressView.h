// A fixed-size panel that shows how far a long operation has come: title,
// status line, bar with percentage and, given a flag to set, a Cancel button.
// Its progress face lets the utility library's file copy drive it.
#pragma once

#include "extension-controls/IProgressAXO.h"
#include "lattice-compact/CControl.h"

#include <cstddef>

namespace Lattice {

class CProgressView : public CControl, public IProgressAXO
{
public:
    static constexpr CCoord kWidth = 280;
    static constexpr CCoord kHeight = 105;
    static constexpr size_t kTextCapacity = 512;  // bytes, the terminator included

    // Only the size's top-left counts. The flag stays the caller's.
    CProgressView(const CRect& size, const char* title, bool* cancelFlag);
    ~CProgressView() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CProgressView(*this); }

    void setStatusText(const char* text) override;
    virtual void setMinimum(int64_t minimum);
    virtual void setMaximum(int64_t maximum);
    virtual void setProgress(int64_t progress);
    virtual int32_t progress() const;
    virtual void setTitle(const char* text);

    // The progress face.
    void setTitleText(const char* title) override { setTitle(title); }
    void setPosition(int32_t position) override { setProgress(position); }
    int32_t position() override { return progress(); }
    void setRange(int32_t maximum) override { setMaximum(maximum); }
    bool isCancelled() override { return cancelFlag && *cancelFlag; }

    const char* title() const { return titleText; }
    const char* status() const { return statusText; }
    const CRect& cancelRect() const { return cancelArea; }
    // The bar's filled share, 0..1; 0 for an empty range.
    float fraction() const;
    // The text drawn in the bar: the share of the range x 100, not held to
    // the bar's ends, truncated toward zero ("150 %", "-5 %"); "0 %" for an
    // empty range.
    static constexpr size_t kPercentageCapacity = 32;  // any 64-bit number, " %" and the terminator
    void percentageText(char* text, size_t capacity) const;

    // A line as drawn: 45 characters or more keep their first 22, "..", and
    // the 21 before the last.
    static void shortenForDisplay(const char* text, char* shown, size_t capacity);

private:
    bool* cancelFlag;
    CRect cancelArea;  // view coordinates
    char titleText[kTextCapacity] = {};
    char statusText[kTextCapacity] = {};
};

} // namespace Lattice
