// An invisible click area that shows a splash view (an about picture) as the
// frame's modal view until a click into the view closes it.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

class CSplashScreen : public CControl, public CControlListener
{
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                  const CRect& splashRect, const CPoint& offset = CPoint());
    // Takes over the caller's reference to splashView.
    CSplashScreen(const CRect& size, CControlListener* listener, int64_t tag, CView* splashView);
    CSplashScreen(const CSplashScreen& other);
    ~CSplashScreen() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CSplashScreen(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    // Operations the splash screen adds, in slot order.
    virtual void closeSplash();
    virtual void setSplashRect(const CRect& rect) { splashRect = rect; }
    virtual void getSplashRect(CRect& rect) const { rect = splashRect; }
    virtual void onSplashViewClosed(CControl* control);

    // The listener face: the splash view reports its click here.
    void valueChanged(CControl* control) override { onSplashViewClosed(control); }

    CView* getSplashView() const { return splashView; }

protected:
    // Opens when closed, else only marks closed.
    void toggle();
    // The splash view reports to this splash screen when it is a control.
    void listenToSplashView(const CSplashScreen* previous);

    CRect splashRect;  // frame coordinates
    CRect keptSize;
    CPoint offset;
    CView* splashView;  // one reference
};

class CDefaultSplashScreenView : public CControl
{
public:
    CDefaultSplashScreenView(const CRect& size, CControlListener* listener, CBitmap* background,
                             const CPoint& offset = CPoint());
    CDefaultSplashScreenView(const CDefaultSplashScreenView& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CDefaultSplashScreenView(*this); }

protected:
    CPoint offset;  // origin in the bitmap
};

} // namespace Lattice
