// A click area that opens a picture over the whole editor as the frame's
// modal view and closes it when the picture is clicked. The listener hears
// valueChanged at the maximum when the picture opens and at the minimum
// when it closes. The animated splash screen draws its own background and
// fades the picture in and out.
//
// Closed (value min, no modal view) -> left press -> open (value max, the
// picture is the modal view) -> left click on the picture -> closed (the
// modal view goes at once, or when the fade-out has finished).
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

// The picture: its background drawn from an offset; a plain left click reports.
class CDefaultSplashScreenView : public CControl
{
public:
    CDefaultSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* background,
                             const CPoint& offset);
    CDefaultSplashScreenView(const CDefaultSplashScreenView& other) = default;

    LATTICE_CLASS_NAME(CDefaultSplashScreenView, CControl)
    CBaseObject* clone() const override { return new CDefaultSplashScreenView(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

private:
    CPoint offset;
};

class CSplashScreen : public CControl, public CControlListener
{
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                  const CRect& splashRect, const CPoint& offset = CPoint(0, 0));
    // The picture is a copy of the source's and reports to this copy.
    CSplashScreen(const CSplashScreen& other);
    ~CSplashScreen() override;

    LATTICE_CLASS_NAME(CSplashScreen, CControl)
    CBaseObject* clone() const override { return new CSplashScreen(*this); }
    // Draws nothing.
    void draw(CDrawContext* context) override;
    // Opens (or, when already at the maximum, just flips back); no edit gesture.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Only a pressed left button hits.
    bool hitTest(const CPoint& where, const CButtonState& buttons = -1) override;

    virtual void closeSplash();
    virtual void setSplashRect(const CRect& rect) { splashRect = rect; }
    virtual void getSplashRect(CRect& rect) const { rect = splashRect; }
    // The picture closed: close and report.
    virtual void onSplashViewClosed(CView* view);

    // The picture's report (the CControlListener face).
    using CControl::valueChanged;
    void valueChanged(CControl* control) override;

    CView* getSplashView() const { return splashView; }

protected:
    CRect splashRect;    // where the picture is placed at construction
    CRect storedSize;    // kept for the owner
    CPoint offset;       // source offset of the picture in its bitmap
    CView* splashView = nullptr;   // one reference owned
};

class CAnimationSplashScreen : public CSplashScreen
{
public:
    static constexpr int32 kDefaultAnimationTimeMs = 500;

    CAnimationSplashScreen(const CRect& size, int32 tag, CBitmap* background, CBitmap* splashBitmap);

    // Copies are plain splash screens; so is the type test.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // The picture takes its bitmap's size, centred on the frame; always true.
    bool sizeToFit() override;
    void closeSplash() override;

    virtual void setSplashBitmap(CBitmap* bitmap);
    virtual void setSplashViewRect(const CRect& rect);
    virtual void setAnimationIndex(int32 index) { animationIndex = index; }
    virtual void setAnimationTime(int32 milliseconds) { animationTime = milliseconds; }
    // Only index 0 (a fade) is known; false for any other.
    virtual bool startAnimation(int32 index, int32 milliseconds, CView* view, bool closing);

    CBitmap* getSplashBitmap() const;
    // The picture's rectangle, or this view's without a picture.
    using CSplashScreen::getSplashRect;
    CRect getSplashRect() const;
    int32 getAnimationIndex() const { return animationIndex; }
    int32 getAnimationTime() const { return animationTime; }

    static IdStringPtr const kAnimationName;   // "AnimationSplashScreenAnimation"

private:
    int32 animationIndex = 0;
    int32 animationTime = kDefaultAnimationTimeMs;
};

} // namespace Lattice
