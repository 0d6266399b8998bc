// Small text controls of the library: a display of a fixed text, and a
// numeric edit whose value the mouse and wheel can also step and drag.
#pragma once

#include "lattice-compact/CParamDisplay.h"
#include "lattice-compact/CTextEdit.h"

#include <cstddef>

namespace Lattice {

class CLabel : public CParamDisplay
{
public:
    static constexpr size_t kTextCapacity = 64;  // bytes, the terminator included

    CLabel(const CRect& size, CBitmap* background, int64_t style);
    ~CLabel() override = default;

    void draw(CDrawContext* context) override;

    // Longer texts are cut to the capacity; always marks dirty.
    virtual void setText(const char* text);
    virtual char* getText(char* buffer) const;
    const char* text() const { return label; }

private:
    char label[kTextCapacity] = {};
};

class CTextEditValue : public CTextEdit
{
public:
    CTextEditValue(const CRect& size, CControlListener* listener, int64_t tag, const char* text, CBitmap* background,
                   int64_t style);
    ~CTextEditValue() override = default;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    void setValue(float newValue) override;

    virtual void updateValue(float newValue);
    virtual void setValueFromText(const char* newText);

    void setSteps(float fine, float coarse)
    {
        fineStep = fine;
        coarseStep = coarse;
    }

private:
    // Whether the buttons drag; may open the edit instead (and say so).
    bool decideDrag(CButtonState buttons, bool& opened);
    float limited(float v) const { return v > maximum ? maximum : (v < minimum ? minimum : v); }

    float fineStep = 0.5f;
    float coarseStep = 1.0f;
};

} // namespace Lattice
