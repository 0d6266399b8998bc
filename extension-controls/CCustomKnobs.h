// The custom knobs, the second on/off button and the about box of the
// extension library.
#pragma once

#include "lattice-compact/CButton.h"
#include "lattice-compact/CKnob.h"
#include "lattice-compact/CSplashScreen.h"

namespace Lattice {

// A knob drawn into an offscreen: the editor-wide background under it, the
// handle, and a ring of marks up to the value in colour steps.
class CKnobExt : public CKnob
{
public:
    CKnobExt(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset, const CColor& startColor, const CColor& endColor, int32_t stepCount);
    CKnobExt(const CKnobExt& other) = default;
    ~CKnobExt() override = default;

    void draw(CDrawContext* context) override;
    CView* clone() const override { return new CKnobExt(*this); }

    void updateColorSteps();
    void setStartColor(const CColor& color);
    void setEndColor(const CColor& color);
    void setStepCount(int32_t count);

    int32_t effectiveStepCount() const { return stepCount < 1 ? 1 : stepCount; }
    int32_t redStep() const { return redStepValue; }
    int32_t greenStep() const { return greenStepValue; }
    int32_t blueStep() const { return blueStepValue; }
    // The colour of mark i, as the ring draws it.
    CColor markColor(int32_t i) const;
    // Marks the ring draws at the current value.
    int32_t markCount() const;

protected:
    int64_t knobWidth;
    int64_t knobHeight;
    CColor startColor;
    CColor endColor;
    int32_t stepCount;  // below 1 counts as 1
    int32_t redStepValue = 0;
    int32_t greenStepValue = 0;
    int32_t blueStepValue = 0;
};

// An animation knob over a backdrop, with an overlay that also locks it.
class CAnimKnobExt : public CAnimKnob
{
public:
    CAnimKnobExt(const CRect& size, CControlListener* listener, int32_t tag, int64_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset, CBitmap* backdrop);
    CAnimKnobExt(const CAnimKnobExt& other);
    CAnimKnobExt& operator=(const CAnimKnobExt&) = delete;
    ~CAnimKnobExt() override;

    void draw(CDrawContext* context) override;
    CView* clone() const override { return new CAnimKnobExt(*this); }
    bool attached(CView* parent) override { return CView::attached(parent); }
    bool removed(CView* parent) override { return CView::removed(parent); }

    void setOverlayBitmap(CBitmap* bitmap);
    void setOverlayShown(bool shown);
    bool isOverlayShown() const { return overlayShown; }
    // The top of the strip's frame the value shows.
    CCoord frameOffset() const;

protected:
    CBitmap* backdrop = nullptr;  // retained
    CBitmap* overlay = nullptr;   // retained
    bool overlayShown = false;
};

// An on/off button whose click the host hears under a parameter index of
// its own.
class COnOffButton2 : public COnOffButton
{
public:
    COnOffButton2(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, int64_t style,
                  int64_t editTag);
    COnOffButton2(const COnOffButton2& other) = default;
    ~COnOffButton2() override = default;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* clone() const override { return new COnOffButton2(*this); }

    int64_t getEditTag() const { return editTag; }

protected:
    int64_t editTag;
};

// The about box's pop-up: a picture with one line of text over it.
class CAboutSplashScreenView : public CControl
{
public:
    CAboutSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* background,
                           const CPoint& bitmapOffset, const CPoint& textOffset, const char* text);
    CAboutSplashScreenView(const CAboutSplashScreenView& other);
    CAboutSplashScreenView& operator=(const CAboutSplashScreenView&) = delete;
    ~CAboutSplashScreenView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CAboutSplashScreenView(*this); }

    void setTextColor(const CColor& color) { textColor = color; }
    const char* getText() const { return text; }
    CRect textRect() const;

protected:
    CPoint bitmapOffset;
    CPoint textOffset;  // from the view's top-left
    CColor textColor = kWhiteCColor;
    char* text = nullptr;  // owned
};

class CAbout : public CSplashScreen
{
public:
    CAbout(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, const CRect& displayArea,
           const CPoint& offset, const CPoint& textOffset, const char* text);
    ~CAbout() override = default;

    CView* clone() const override { return new CAbout(*this); }
    void setTextColor(const CColor& color);
};

} // namespace Lattice
