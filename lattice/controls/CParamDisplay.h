// Shows a control's value as one line of text over a background (bitmap,
// filled rectangle or rounded rectangle, framed or with a 3-D edge). The
// text comes from the owner's conversion function or "%2.2f". Takes no
// input of its own; the base of the text label, text edit and option menu.
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

class CFontDesc;

class CParamDisplay : public CControl
{
public:
    enum Style : int32
    {
        kCheckStyle = 0x0001,      // option menu
        kShadowText = 0x0004,      // "style-shadow-text"
        k3DIn = 0x0080,            // "style-3D-in"
        k3DOut = 0x0100,           // "style-3D-out"
        kPopupStyle = 0x0200,      // option menu
        kMenuCheckStyle = 0x0400,  // option menu
        kNoTextStyle = 0x0800,     // "style-no-text"
        kNoDrawStyle = 0x1000,     // "style-no-draw"
        kDoubleClickStyle = 0x2000,// text edit
        kNoFrame = 0x4000,         // "style-no-frame"
        kRoundRectStyle = 0x8000,  // "style-round-rect"
    };
    static constexpr int32 kTextBufferSize = 256;

    // Writes a NUL-terminated text of at most kTextBufferSize bytes; false falls back to "%2.2f".
    using ValueToStringFunction = bool (*)(float value, char utf8String[kTextBufferSize], void* userData);

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32 style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    LATTICE_CLASS_NAME(CParamDisplay, CControl)
    CBaseObject* clone() const override { return new CParamDisplay(*this); }
    void draw(CDrawContext* context) override;
    bool makeFocusPath(CGraphicsPath& focusPath) override;

    // Null is ignored: the display always has a font to draw with.
    virtual void setFont(CFontDesc* font);
    virtual void setFontColor(const CColor& color);
    virtual void setBackColor(const CColor& color);
    virtual void setFrameColor(const CColor& color);
    virtual void setShadowColor(const CColor& color);
    virtual void setAntialias(bool state) { antialias = state; }
    virtual void setAlignment(CHoriTxtAlign alignment);
    virtual void setTextInset(const CPoint& inset);
    virtual void setRoundRectRadius(const CCoord& radius);
    virtual void setValueToStringFunction(ValueToStringFunction function, void* userData = nullptr);
    virtual void setStyle(int32 style);
    // Background and frame; `bitmap` replaces the view's background when given.
    virtual void drawBack(CDrawContext* context, CBitmap* bitmap = nullptr);
    virtual void drawText(CDrawContext* context, UTF8StringPtr text);
    virtual void drawTextInRect(CDrawContext* context, UTF8StringPtr text, const CRect& rect);
    // A setting that changes the look changed.
    virtual void drawStyleChanged();

    CFontDesc* getFont() const { return fontID; }
    const CColor& getFontColor() const { return fontColor; }
    const CColor& getBackColor() const { return backColor; }
    const CColor& getFrameColor() const { return frameColor; }
    const CColor& getShadowColor() const { return shadowColor; }
    bool getAntialias() const { return antialias; }
    CHoriTxtAlign getAlignment() const { return horiTxtAlign; }
    const CPoint& getTextInset() const { return textInset; }
    CCoord getRoundRectRadius() const { return roundRectRadius; }
    int32 getStyle() const { return style; }
    ValueToStringFunction getValueToStringFunction() const { return valueToString; }
    void* getValueToStringUserData() const { return valueToStringUserData; }

protected:
    // The text for `value`: the conversion function's, else "%2.2f".
    void formatValue(float value, char text[kTextBufferSize]) const;

    ValueToStringFunction valueToString = nullptr;
    void* valueToStringUserData = nullptr;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    int32 style;
    CFontDesc* fontID = nullptr;           // one reference held, never null
    CColor fontColor;
    CColor backColor;
    CColor frameColor;
    CColor shadowColor;
    CPoint textInset;
    CCoord roundRectRadius = 6.0;
    bool antialias = true;
};

} // namespace Lattice
