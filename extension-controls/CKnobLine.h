// The line knob and its two views with numbers: one with an in-place field
// under the knob, one with a label above and the number below.
#pragma once

#include "lattice-compact/CKnob.h"

namespace Lattice {

class CFontDesc;
class CTextEdit;
class CValueViewField;

class CKnobLine : public CKnob
{
public:
    CKnobLine(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, CBitmap* handle,
              const CPoint& offset = CPoint());
    CKnobLine(const CKnobLine& other) = default;
    ~CKnobLine() override = default;

    void draw(CDrawContext* context) override;
    CView* clone() const override { return new CKnobLine(*this); }

    virtual void setLineStyle(bool secondShown, int64_t firstWidth, const CColor& firstColor, int64_t secondWidth,
                              const CColor& secondColor);
    virtual void setDrawEnabled(bool state) { drawEnabled = state; }

    // Where the line ends, in the size rectangle's coordinates.
    CPoint lineEnd() const;

protected:
    CColor firstColor = CColor(255, 255, 255, 255);
    CColor secondColor = CColor(0, 0, 0, 255);
    int64_t firstWidth = 3;
    int64_t secondWidth = 2;
    bool secondShown = true;
    bool drawEnabled = true;
};

// Writes the number shown for a value into a buffer of at least 64 bytes.
using KnobValueToText = void (*)(float value, char* text);

class CKnobValueView : public CKnobLine, public CControlListener
{
public:
    CKnobValueView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                   const CPoint& offset, int64_t maximumNumber, int64_t textHeight);
    CKnobValueView(const CKnobValueView& other);
    CKnobValueView& operator=(const CKnobValueView&) = delete;
    ~CKnobValueView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CKnobValueView(*this); }
    void valueChanged(CControl* control) override;

    // text: at least 64 bytes.
    void valueToText(char* text) const;
    void setValueFromText(const char* text);
    void setFullRect(const CRect& rect) { wholeRect = rect; }
    void setTextColor(const CColor& color);
    bool intersectsFullRect(const CRect& rect) const;
    int64_t onEditLooseFocus(CView* sender, const char* message);
    void setValueToTextFunction(KnobValueToText function) { valueToTextFunction = function; }

    CTextEdit* getEditField() const;
    CRect stripRect() const;

protected:
    CRect wholeRect;
    CFontDesc* font;  // not retained
    CColor textColor = CColor(255, 255, 255, 255);
    CColor backColor = CColor(0, 0, 0, 255);
    int64_t maximumNumber;
    int64_t textHeight;
    int64_t style = 4;
    CValueViewField* editField = nullptr;  // the parent holds it
    KnobValueToText valueToTextFunction = nullptr;
};

class CKnobLabelView : public CKnobLine
{
public:
    CKnobLabelView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                   const char* label, int64_t maximumNumber);
    CKnobLabelView(const CKnobLabelView& other) = default;
    ~CKnobLabelView() override = default;

    void draw(CDrawContext* context) override;
    CView* clone() const override { return new CKnobLabelView(*this); }

    const char* getLabel() const { return label; }

protected:
    CRect wholeRect;
    int64_t maximumNumber;
    CFontDesc* font;  // not retained
    CColor textColor = CColor(255, 255, 255, 255);
    char label[64] = {0};  // UTF-8, a longer label cut at a character
};

} // namespace Lattice
