// The text controls' base: a value shown as text over a bitmap or a filled,
// framed or bevelled box; and the label with a fixed text.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

// Only a pointer is held here, so a forward declaration is enough.
class CFontDesc;

// Style bits of the whole text-control family.
enum : int64_t {
    kCheckStyle = 0x1,
    // Draws a copy of the text in shadowColor, one pixel right and down, beneath the main text.
    kShadowText = 0x4,
    // k3DIn and k3DOut pick the bevel's direction; either one also suppresses the flat frame of
    // the filled box.
    k3DIn = 0x80,
    k3DOut = 0x100,
    kPopupStyle = 0x200,
    kCheckCurrentStyle = 0x400,
    // Keeps background and bevel but paints no text.
    kNoTextStyle = 0x800,
    // Skips all painting; a display constructed with it starts clean.
    kNoDrawStyle = 0x1000,
    kDoubleClickStyle = 0x2000,
    // Drops only the one-pixel flat frame drawn around the filled box.
    kNoFrame = 0x4000,
};

// Turns a float value into text through the first converter that is set and paints it with its own
// font, colours and style bits.
class CParamDisplay : public CControl
{
public:
    using SimpleValueToString = void (*)(float value, char* text);
    using ValueToString = void (*)(float value, char* text, void* userData);
    using StringToValue = void (*)(const char* text, float* value);

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int64_t style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    void draw(CDrawContext* context) override;
    bool matchesClassName(const char* name) const override;
    // Goes through the copy constructor, so the clone retains the font itself.
    CView* clone() const override { return new CParamDisplay(*this); }

    // Operations the display adds, in slot order.
    virtual void setFont(CFontDesc* newFont);
    virtual void setFontColor(const CColor& color);
    virtual void setBackColor(const CColor& color);
    virtual void setFrameColor(const CColor& color);
    virtual void setShadowColor(const CColor& color);
    // Unlike the colour setters, this and setSpareFlag do not mark the display dirty.
    virtual void setAntialias(bool state) { antialias = state; }
    virtual void setAlignment(int32_t newAlignment);
    // Used by draw only when no valueToString function is set.
    virtual void setSimpleValueToStringFunction(SimpleValueToString function) { simpleValueToString = function; }
    // data is handed back as the third argument on each call.
    virtual void setValueToStringFunction(ValueToString function, void* data = nullptr);
    // Stored and returned by getAuxConvertFunction; drawing never calls it.
    virtual void setAuxConvertFunction(StringToValue function) { stringToValue = function; }
    virtual void setStyle(int64_t newStyle);
    virtual void setSpareFlag(bool state) { spareFlag = state; }
    // A null bitmap means the view's background.
    virtual void drawText(CDrawContext* context, const char* text, CBitmap* bitmap = nullptr);

    // Returns the held pointer without retaining it; a caller that keeps it must retain it itself.
    CFontDesc* getFont() const { return font; }
    const CColor& getFontColor() const { return fontColor; }
    const CColor& getBackColor() const { return backColor; }
    const CColor& getFrameColor() const { return frameColor; }
    const CColor& getShadowColor() const { return shadowColor; }
    int32_t getAlignment() const { return alignment; }
    int64_t getStyle() const { return style; }
    bool getAntialias() const { return antialias; }
    bool getSpareFlag() const { return spareFlag; }
    StringToValue getAuxConvertFunction() const { return stringToValue; }

protected:
    SimpleValueToString simpleValueToString = nullptr;
    ValueToString valueToString = nullptr;
    StringToValue stringToValue = nullptr;
    void* userData = nullptr;  // shared with the text edit's display function
    int32_t alignment = kCenterText;
    // A mix of the style bits above, tested by drawText.
    int64_t style;
    CFontDesc* font;  // retained
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = CColor(255, 0, 0, 255);
    bool spareFlag = true;
    bool antialias = true;
};

// Shows a fixed text it owns instead of a string converted from the value.
class CTextLabel : public CParamDisplay
{
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, int64_t style = 0);
    CTextLabel(const CTextLabel& other);
    ~CTextLabel() override;

    void draw(CDrawContext* context) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CTextLabel(*this); }

    virtual void setText(const char* newText);
    // The pointer stays valid until the next setText call or the label's destruction.
    virtual const char* getText() const { return text; }

protected:
    char* text = nullptr;  // malloc copy
};

} // namespace Lattice
