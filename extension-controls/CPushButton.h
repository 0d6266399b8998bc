// Library buttons neither editor builds: a bevelled push button that repeats
// its report while held, and a column of mutually exclusive buttons drawn
// from one two-state bitmap.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

class CPushButton : public CControl
{
public:
    // "+" and "-" draw signs; any other text is written.
    CPushButton(const CRect& size, CControlListener* listener, int64_t tag, const char* text);
    ~CPushButton() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CPushButton(*this); }

    bool isPressed() const { return pressed; }
    const char* text() const { return label; }
    void setTextColour(const CColor& colour) { textColour = colour; }
    void setFaceColour(const CColor& colour) { faceColour = colour; }

private:
    void tell();

    CColor textColour{255, 255, 255, 255};
    // Opaque, so the face is seen.
    CColor faceColour{192, 192, 192, 255};
    char label[256] = {};
    bool pressed = false;
};

class CRadioButton : public CControl
{
public:
    // The bitmap holds every button unselected above every button selected.
    CRadioButton(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* bitmap, int64_t buttonCount);
    CRadioButton(const CRadioButton& other);
    ~CRadioButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CRadioButton(*this); }

    int64_t buttonCount() const { return count; }

private:
    CBitmap* bitmap;  // one reference, or null
    int64_t count;
};

} // namespace Lattice
