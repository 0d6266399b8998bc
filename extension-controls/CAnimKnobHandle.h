// An animation knob that can draw the knob handle over its frame and be
// switched inactive, and its view with a rounded number under it.
#pragma once

#include "lattice-compact/CKnob.h"

namespace Lattice {

class CFontDesc;
class CTextEdit;
class CValueViewField;

// The way from a to b at fraction t, rounded up; b from t = 1 on.
int64_t interpolateUp(int64_t a, int64_t b, float t);

// An animation knob that shows frame 0 when inactive and can draw a handle over its frame; the
// handle starts hidden.
class CAnimKnobHandle : public CAnimKnob
{
public:
    // subPixmaps is the number of images in the background strip; each image is the strip's height
    // divided by that number.
    CAnimKnobHandle(const CRect& size, CControlListener* listener, int64_t tag, int64_t subPixmaps,
                    CBitmap* background, CBitmap* handle, const CPoint& offset = CPoint());
    CAnimKnobHandle(const CAnimKnobHandle& other) = default;
    ~CAnimKnobHandle() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CAnimKnobHandle(*this); }

    // Only stores the flag, with no repaint; the next draw shows the change.
    virtual void setActive(bool state) { active = state; }
    virtual void setHandleHidden(bool state) { handleHidden = state; }

protected:
    bool hasImages() const { return imageCount >= 1; }

    int64_t imageCount;  // as given; below 1 the knob neither draws nor tracks
    bool active = true;
    // Hidden by default, so setHandleHidden(false) is needed before the handle is drawn.
    bool handleHidden = true;
};

using KnobNumberToText = void (*)(float number, char* text);
using KnobTextToValue = float (*)(const char* text, CControl* view);

// The knob's area is the given size narrowed by sideInset on each side and shortened by textHeight
// at the bottom. The number sits in a 12-pixel-high rectangle placed at textOffset from the top
// left and inset by the same x on the right.
class CKnobAnimValueView : public CAnimKnobHandle
{
public:
    CKnobAnimValueView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                       CBitmap* handle, int64_t subPixmaps, const CPoint& offset, int64_t maximumNumber,
                       int64_t textHeight, int64_t sideInset, const CPoint& textOffset);
    CKnobAnimValueView(const CKnobAnimValueView& other);
    CKnobAnimValueView& operator=(const CKnobAnimValueView&) = delete;
    ~CKnobAnimValueView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CKnobAnimValueView(*this); }
    // Edges count: rectangles that only touch intersect.
    virtual bool intersectsViewOrText(const CRect& rect) const;

    void setFixedText(const char* newText);
    void setTextColor(const CColor& color);
    void setTextStyle(CFontDesc* newFont, const CColor& newTextColor, const CColor& newBackColor, int64_t newStyle);
    // Public because the edit field's callback calls it; a return of 1 means the message was this
    // field's focus loss and was handled.
    int64_t onEditLooseFocus(CView* sender, const char* message);
    void setValueToTextFunction(KnobNumberToText function) { valueToTextFunction = function; }
    void setTextToValueFunction(KnobTextToValue function) { textToValueFunction = function; }
    void setLeftAligned(bool state) { leftAligned = state; }

    const CRect& getTextRect() const { return textRect; }
    const char* getText() const { return text; }
    CTextEdit* getEditField() const;

protected:
    // Receives maximumNumber × value and a 256-byte buffer to write into.
    KnobNumberToText valueToTextFunction = nullptr;
    // Its result is clamped to 0..1 before use.
    KnobTextToValue textToValueFunction = nullptr;
    CRect textRect;
    CFontDesc* font;  // not retained
    CColor textColor = CColor(255, 255, 255, 255);
    CColor backColor = CColor(0, 0, 0, 255);
    // The number shown at value 1; at 0, typed plain numbers are ignored.
    int64_t maximumNumber;
    int64_t textHeight;
    // Only bit 0x4 is read, in draw.
    int64_t style = 4;
    bool leftAligned = true;
    bool fixedText = false;
    char text[70] = "0";  // at most 69 characters
    CValueViewField* editField = nullptr;  // the parent holds it
};

} // namespace Lattice
