// Buttons: the bitmap on/off button (toggles, upper or lower half of its
// bitmap), the bitmap kick button (momentary, two stacked pictures), the
// check box (drawn box or six stacked pictures, with a title) and the text
// button (a gradient-filled rounded rectangle drawn by code, kick or on/off).
// Every click or return key is one edit gesture.
#pragma once

#include "lattice/controls/CControl.h"

#include <string>

namespace Lattice {

class CFontDesc;
class CGraphicsPath;

class COnOffButton : public CControl
{
public:
    // The style is kept for the owner; the button does not look at it.
    COnOffButton(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                 CBitmap* background = nullptr, int32 style = 0);
    COnOffButton(const COnOffButton& other);

    LATTICE_CLASS_NAME(COnOffButton, CControl)
    CBaseObject* clone() const override { return new COnOffButton(*this); }
    // The lower half of the bitmap at the maximum, the upper half otherwise.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    bool sizeToFit() override;

    virtual int32 getStyle() const { return style; }
    virtual void setStyle(int32 newStyle) { style = newStyle; }

private:
    void toggle();

    int32 style;
};

class CKickButton : public CControl, public IMultiBitmapControl
{
public:
    CKickButton(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                CBitmap* background = nullptr, const CPoint& offset = CPoint(0, 0));
    CKickButton(const CKickButton& other);

    LATTICE_CLASS_NAME(CKickButton, CControl)
    CBaseObject* clone() const override { return new CKickButton(*this); }
    // Released picture at the offset, pressed one a sub-image below it.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    int32 onKeyUp(AxoKeyCode& keyCode) override;
    bool sizeToFit() override;
    void setNumSubPixmaps(const int32& count) override;

    const CPoint& getOffset() const { return offset; }

private:
    CPoint offset;              // source offset of the released picture
    float valueAtPress = 0.f;
    bool inGesture = false;     // a press or key-down began an edit not yet ended
};

class CCheckBox : public CControl
{
public:
    enum Style : int32
    {
        kAutoSizeToFit = 0x1,   // "autosize-to-fit"
        kDrawCrossBox = 0x2,    // "draw-crossbox"
    };

    CCheckBox(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
              UTF8StringPtr title = nullptr, CBitmap* background = nullptr, int32 style = 0);
    CCheckBox(const CCheckBox& other);
    ~CCheckBox() override;

    LATTICE_CLASS_NAME(CCheckBox, CControl)
    CBaseObject* clone() const override { return new CCheckBox(*this); }
    // Unchecked, mixed (exactly half way) or checked; hilighted while pressed inside.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    // Box + 5 + title width; false without a title or a measurable font.
    bool sizeToFit() override;
    void setBackgroundBitmap(CBitmap* bitmap) override;
    bool makeFocusPath(CGraphicsPath& focusPath) override;

    virtual void setTitle(UTF8StringPtr newTitle);
    // Null is ignored: drawing and sizing need a font.
    virtual void setFont(CFontDesc* newFont);
    virtual void setFontColor(const CColor& color);
    virtual void setBoxFrameColor(const CColor& color);
    virtual void setBoxFillColor(const CColor& color);
    virtual void setCheckMarkColor(const CColor& color);
    virtual int32 getStyle() const { return style; }
    virtual void setStyle(int32 newStyle);

    UTF8StringPtr getTitle() const { return hasTitle ? title.c_str() : nullptr; }
    CFontDesc* getFont() const { return font; }
    const CColor& getFontColor() const { return fontColor; }
    const CColor& getBoxFrameColor() const { return boxFrameColor; }
    const CColor& getBoxFillColor() const { return boxFillColor; }
    const CColor& getCheckMarkColor() const { return checkMarkColor; }
    bool isHilighted() const { return hilight; }

    // The box inside `rect` (the size rectangle).
    CRect boxRect(const CRect& rect) const;

private:
    std::string title;
    bool hasTitle = false;
    int32 style;
    CColor fontColor;
    CColor boxFrameColor;
    CColor boxFillColor;
    CColor checkMarkColor;
    CFontDesc* font = nullptr;   // one reference held, may be null
    float valueAtPress = 0.f;
    bool hilight = false;
};

class CTextButton : public CControl
{
public:
    enum Style : int32
    {
        kKickStyle = 0,
        kOnOffStyle = 1,   // any non-zero value
    };

    CTextButton(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                UTF8StringPtr title = nullptr, int32 style = kKickStyle);
    CTextButton(const CTextButton& other);
    ~CTextButton() override;

    LATTICE_CLASS_NAME(CTextButton, CControl)
    CBaseObject* clone() const override { return new CTextButton(*this); }
    // Highlighted while the value is above 0.5.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    int32 onKeyUp(AxoKeyCode&) override { return -1; }
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // (round radius + 1) x 4 + the title's width.
    bool sizeToFit() override;
    bool removed(CView* parent) override;
    bool makeFocusPath(CGraphicsPath& focusPath) override;

    virtual void setTitle(UTF8StringPtr newTitle);
    // Null keeps the current font.
    virtual void setFont(CFontDesc* newFont);
    virtual void setTextColor(const CColor& color);
    virtual void setTextColorHighlighted(const CColor& color);
    virtual void setGradientStartColor(const CColor& color);
    virtual void setGradientStartColorHighlighted(const CColor& color);
    virtual void setGradientEndColor(const CColor& color);
    virtual void setGradientEndColorHighlighted(const CColor& color);
    virtual void setFrameColor(const CColor& color);
    virtual void setFrameColorHighlighted(const CColor& color);
    virtual void setFrameWidth(CCoord width);
    virtual void setRoundRadius(CCoord radius);
    virtual void setStyle(int32 newStyle) { style = newStyle; }

    const std::string& getTitle() const { return title; }
    CFontDesc* getFont() const { return font; }
    const CColor& getTextColor() const { return textColor; }
    const CColor& getTextColorHighlighted() const { return textColorHighlighted; }
    const CColor& getGradientStartColor() const { return gradientStartColor; }
    const CColor& getGradientStartColorHighlighted() const { return gradientStartColorHighlighted; }
    const CColor& getGradientEndColor() const { return gradientEndColor; }
    const CColor& getGradientEndColorHighlighted() const { return gradientEndColorHighlighted; }
    const CColor& getFrameColor() const { return frameColor; }
    const CColor& getFrameColorHighlighted() const { return frameColorHighlighted; }
    CCoord getFrameWidth() const { return frameWidth; }
    CCoord getRoundRadius() const { return roundRadius; }
    int32 getStyle() const { return style; }
    bool hasOutline() const { return outline != nullptr; }

private:
    void dropOutline();
    bool isKickStyle() const { return style == kKickStyle; }

    CFontDesc* font = nullptr;              // one reference held
    CGraphicsPath* outline = nullptr;       // owned; the last drawing's rounded rectangle
    CColor textColor;
    CColor gradientStartColor;
    CColor gradientEndColor;
    CColor frameColor;
    CColor textColorHighlighted;
    CColor gradientStartColorHighlighted;
    CColor gradientEndColorHighlighted;
    CColor frameColorHighlighted;
    CCoord frameWidth = 1.0;
    CCoord roundRadius = 6.0;
    int32 style;
    std::string title;
    float valueAtPress = 0.f;
};

} // namespace Lattice
