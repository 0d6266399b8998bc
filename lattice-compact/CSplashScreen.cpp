// Contents
//   CSplashScreen: construction, opening by click, closing through the view
//   CDefaultSplashScreenView: drawing the picture, reporting the click
#include "lattice-compact/CSplashScreen.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFrame.h"

#include <cstring>

namespace Lattice {

// ---------------------------------------------------------------------------
// CSplashScreen
// ---------------------------------------------------------------------------
CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                             const CRect& splashRect, const CPoint& offset)
    : CControl(size, listener, tag, background), splashRect(splashRect), offset(offset),
      splashView(new CDefaultSplashScreenView(splashRect, this, background, offset))
{
}

// The given view is released in the destructor, so the splash screen takes over one reference;
// splashRect and offset keep their defaults.
CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int64_t tag, CView* splashView)
    : CControl(size, listener, tag, nullptr), splashView(splashView)
{
}

// Each copy clones the view, so no two splash screens release the same one.
CSplashScreen::CSplashScreen(const CSplashScreen& other)
    : CControl(other), CControlListener(other), splashRect(other.splashRect), keptSize(other.keptSize),
      offset(other.offset), splashView(other.splashView ? other.splashView->clone() : nullptr)
{
    // If the clone still reports to the original, it is pointed at the copy instead.
    listenToSplashView(&other);
}

CSplashScreen::~CSplashScreen()
{
    // A view left open in the frame must not report to a splash screen
    // that is gone.
    listenToSplashView(this);
    // Drops the reference held on the view.
    if (splashView)
        splashView->release();
}

void CSplashScreen::listenToSplashView(const CSplashScreen* previous)
{
    // Only views that are CControls have a listener; a view that reports to some other listener is
    // left alone.
    CControl* control = dynamic_cast<CControl*>(splashView);
    if (!control || control->getListener() != static_cast<const CControlListener*>(previous))
        return;
    // A copy's view reports to the copy; a leaving splash screen's to nobody.
    control->setListener(previous == this ? nullptr : this);
}

bool CSplashScreen::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CSplashScreen") == 0 || CControl::matchesClassName(name));
}

void CSplashScreen::draw(CDrawContext*) { CControl::setDirty(false); }

bool CSplashScreen::hitTest(const CPoint& where, const CButtonState& buttons)
{
    // A hit needs the left button and a point inside mouseAreaRect, edges included.
    return mouseAreaRect.pointInsideClosed(where) && (buttons & kLButton);
}

void CSplashScreen::toggle()
{
    // When it is open, a toggle only resets the value and leaves the modal view in place.
    if (value != 0) {
        value = 0;
        return;
    }
    value = 1;
    // The listener hears only when a frame exists and accepts the view as modal.
    if (splashView && frame && frame->setModalView(splashView) && listener)
        listener->valueChanged(this);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    toggle();
    // One press toggles, so no moved or up events are needed.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::trackMouse(CDrawContext* context, CPoint&, CButtonState buttons)
{
    if (!openTracking(context, buttons) || modifierClickTaken(buttons))
        return;
    if (buttons & kLButton)
        toggle();
}

void CSplashScreen::closeSplash()
{
    value = 0;
    // The modal view is removed only if it is still this splash view; it is invalidated first so
    // that its area gets redrawn.
    if (frame && splashView && frame->modalView() == splashView) {
        splashView->invalidate();
        frame->setModalView(nullptr);
    }
}

void CSplashScreen::onSplashViewClosed(CControl* control)
{
    // Reports from any other control are ignored.
    if (!control || control != splashView)
        return;
    closeSplash();
    if (listener)
        listener->valueChanged(this);
}

// ---------------------------------------------------------------------------
// CDefaultSplashScreenView
// ---------------------------------------------------------------------------
CDefaultSplashScreenView::CDefaultSplashScreenView(const CRect& size, CControlListener* listener,
                                                   CBitmap* background, const CPoint& offset)
    : CControl(size, listener, 0, nullptr), offset(offset)
{
    // The picture is held as this view's own background, not as a separate bitmap field.
    setBackgroundBitmap(background);
}

bool CDefaultSplashScreenView::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CDefaultSplashScreenView") == 0 || CControl::matchesClassName(name));
}

void CDefaultSplashScreenView::draw(CDrawContext* context)
{
    // The picture is drawn into the whole view, read from offset within the bitmap.
    if (background && context) {
        if (isTransparent())
            background->drawTransparent(context, size, offset);
        else
            background->draw(context, size, offset);
    }
    CControl::setDirty(false);
}

CMouseEventResult CDefaultSplashScreenView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // A left click reports to the listener, which for the view built by the bitmap constructor is
    // the splash screen.
    if (listener)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace Lattice
