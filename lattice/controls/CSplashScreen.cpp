// CDefaultSplashScreenView ... the picture
// CSplashScreen .............. open as modal view, close on the picture's report
// CAnimationSplashScreen ..... fades, own background, centring
#include "lattice/controls/CSplashScreen.h"

#include "lattice/core/Animation.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFrame.h"

namespace Lattice {

// Both the fade-in and the fade-out are added to the frame's animator under this one name, on the
// picture view.
IdStringPtr const CAnimationSplashScreen::kAnimationName = "AnimationSplashScreenAnimation";

namespace {
// This is the only animation index that startAnimation accepts. Any other index stored through
// setAnimationIndex makes startAnimation return false, so no fade runs and closeSplash removes the
// modal view at once.
constexpr int32 kFadeAnimation = 0;
// This exponent goes to the power timing function of both fades.
constexpr float kFadeExponent = 2.f;
} // namespace

// ---------------------------------------------------------------------------
// CDefaultSplashScreenView
// ---------------------------------------------------------------------------
CDefaultSplashScreenView::CDefaultSplashScreenView(const CRect& rect, CControlListener* controlListener,
                                                   CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CControl(rect, controlListener, 0, backgroundBitmap), offset(sourceOffset)
{
    // The flag is set so the picture is drawn the first time it is shown; draw clears it again.
    setDirty(true);
}

void CDefaultSplashScreenView::draw(CDrawContext* context)
{
    // The bitmap is drawn into the view's own rectangle, starting at offset inside the bitmap.
    // Without a bitmap nothing is painted, but the dirty flag is still cleared.
    if (background)
        background->draw(context, size, offset, 1.f);
    setDirty(false);
}

CMouseEventResult CDefaultSplashScreenView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // After masking, the button bits must be exactly the left button, so left held together with
    // another mouse button does not report.
    if ((buttons & kMouseButtonMask) != kLButton)
        return kMouseEventNotHandled;
    // This reports the picture to its listener, the splash screen, whose valueChanged(CControl*)
    // closes the splash.
    valueChanged();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// ---------------------------------------------------------------------------
// CSplashScreen
// ---------------------------------------------------------------------------
CSplashScreen::CSplashScreen(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                             CBitmap* backgroundBitmap, const CRect& pictureRect, const CPoint& sourceOffset)
: CControl(rect, controlListener, controlTag, backgroundBitmap), splashRect(pictureRect), offset(sourceOffset)
{
    // Going through a local makes the picture's listener the CControlListener base of this splash
    // screen, which then receives the picture's reports.
    CControlListener* const pictureListener = this;
    // The picture shares this control's bitmap and offset, while this control draws nothing
    // itself. The destructor releases the reference created here.
    splashView = new CDefaultSplashScreenView(splashRect, pictureListener, backgroundBitmap, offset);
}

CSplashScreen::CSplashScreen(const CSplashScreen& other)
: CControl(other),
  CControlListener(other),
  splashRect(other.splashRect),
  storedSize(other.storedSize),
  offset(other.offset)
{
    // A source without a picture leaves splashView null, and the methods here check it before use.
    if (!other.splashView)
        return;
    // clone makes a new object, so this copy holds its own reference and the destructor releases
    // it apart from the source's.
    splashView = static_cast<CView*>(other.splashView->clone());
    // A copied picture would still report to the source splash screen.
    if (CControl* const picture = dynamic_cast<CControl*>(splashView)) {
        CControlListener* const pictureListener = this;
        picture->setListener(pictureListener);
    }
}

CSplashScreen::~CSplashScreen()
{
    // This drops the reference taken at construction or copy.
    if (splashView)
        splashView->release();
}

void CSplashScreen::draw(CDrawContext*)
{
    setDirty(false);
}

bool CSplashScreen::hitTest(const CPoint& where, const CButtonState& buttons)
{
    // The test uses the mouse area, not the view size. Any pressed left button hits, even with
    // other buttons down, unlike the picture's exact test.
    return mouseRect.pointInside(where) && (buttons & kLButton);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // The value toggles between the ends. At min (closed) it goes to max and opens. At max it goes
    // back to min without opening, reporting or touching the modal view. Example: with min 0 and
    // max 1, a value of 0 becomes 1.
    value = value == getMax() ? getMin() : getMax();
    if (value == getMax() && splashView) {
        CFrame* const myFrame = frame();
        // The listener hears the maximum only if the frame accepts the picture as its modal view.
        // If the frame refuses, the value stays at max, and the next press flips it back to min.
        if (myFrame && myFrame->setModalView(splashView))
            valueChanged();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::valueChanged(CControl* control)
{
    // Reports from any other control are ignored, so only the owned picture can close the splash.
    if (!control || control != splashView)
        return;
    onSplashViewClosed(control);
}

void CSplashScreen::onSplashViewClosed(CView* view)
{
    // The check is repeated because this virtual, public method can also be called directly.
    if (!view || view != splashView)
        return;
    // Closing comes first, so the value is already at min when the listener is told. In the
    // animated subclass the picture may still be modal while it fades out.
    closeSplash();
    valueChanged();
}

void CSplashScreen::closeSplash()
{
    // The value drops to min even when nothing is open, so the next press opens the splash again.
    value = getMin();
    CFrame* const myFrame = frame();
    // The modal view is removed only when it is this picture; another view's modal state is left
    // alone.
    if (!myFrame || !splashView || myFrame->modalView() != splashView)
        return;
    // The picture is invalidated before removal so that the area it covered gets redrawn.
    splashView->invalidate();
    myFrame->setModalView(nullptr);
}

// ---------------------------------------------------------------------------
// CAnimationSplashScreen
// ---------------------------------------------------------------------------
CAnimationSplashScreen::CAnimationSplashScreen(const CRect& rect, int32 controlTag, CBitmap* backgroundBitmap,
                                               CBitmap* splashBitmap)
: CSplashScreen(rect, nullptr, controlTag, splashBitmap, CRect(0, 0, 0, 0), CPoint(0, 0))
{
    // The base constructor passed splashBitmap to both the picture and this control, so this
    // control's own background is replaced here. The picture rectangle starts empty until
    // setSplashViewRect or sizeToFit sets it, and no listener is attached.
    CView::setBackgroundBitmap(backgroundBitmap);
    setDirty(true);
}

CBitmap* CAnimationSplashScreen::getSplashBitmap() const
{
    return splashView ? splashView->backgroundBitmap() : nullptr;
}

CRect CAnimationSplashScreen::getSplashRect() const
{
    return splashView ? splashView->viewSize() : size;
}

void CAnimationSplashScreen::setSplashBitmap(CBitmap* bitmap)
{
    if (splashView)
        splashView->setBackgroundBitmap(bitmap);
}

void CAnimationSplashScreen::setSplashViewRect(const CRect& rect)
{
    if (!splashView)
        return;
    // The view size and the mouse area are set together, so both follow the same rectangle.
    splashView->setViewSize(rect, true);
    splashView->setMouseArea(rect);
}

void CAnimationSplashScreen::draw(CDrawContext* context)
{
    // Unlike the picture, this background is drawn from the bitmap's origin.
    if (background)
        background->draw(context, size, CPoint(0, 0), 1.f);
    setDirty(false);
}

CMouseEventResult CAnimationSplashScreen::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The base call toggles the value and makes the picture modal. The fade-in starts only when
    // the value is now at max, so the press that flips back to min does not animate.
    const CMouseEventResult result = CSplashScreen::onMouseDown(where, buttons);
    if (splashView && value == getMax() && (buttons & kLButton))
        startAnimation(animationIndex, animationTime, splashView, false);
    return result;
}

bool CAnimationSplashScreen::startAnimation(int32 index, int32 milliseconds, CView* view, bool closing)
{
    if (index != kFadeAnimation || !view)
        return false;
    // A negative or zero duration becomes 0.
    const uint32 length = milliseconds > 0 ? uint32(milliseconds) : 0;
    // The fade-in starts fully transparent. The fade-out disables the mouse so the fading picture
    // cannot be clicked again; notify re-enables it.
    if (!closing)
        view->setAlphaValue(0.f);
    else
        view->setMouseEnabled(false);
    CFrame* const viewFrame = view->frame();
    // Without a frame no animation is added, but true is still returned.
    if (!viewFrame)
        return true;
    // The alpha runs to 0 or 1. Only the fade-out names this control as the one to notify when it
    // finishes, so the modal view goes only after a fade-out, and a fade-in ends without notice.
    viewFrame->animator()->addAnimation(view, kAnimationName, new Animation::AlphaValueAnimation(closing ? 0.f : 1.f),
                                        new Animation::PowerTimingFunction(length, kFadeExponent),
                                        closing ? this : nullptr);
    return true;
}

void CAnimationSplashScreen::closeSplash()
{
    // The value drops to min even when nothing is open, as in the base.
    value = getMin();
    CFrame* const myFrame = frame();
    if (!myFrame || !splashView || myFrame->modalView() != splashView)
        return;
    // A started fade-out leaves removal of the modal view to notify. An unknown index falls
    // through to immediate removal.
    if (startAnimation(animationIndex, animationTime, splashView, true))
        return;
    splashView->invalidate();
    myFrame->setModalView(nullptr);
}

CMessageResult CAnimationSplashScreen::notify(CBaseObject* sender, IdStringPtr message)
{
    // All other messages go to the base handling.
    if (message != kMsgAnimationFinished)
        return CSplashScreen::notify(sender, message);
    // Mouse input switched off at the start of the fade-out is restored. The modal view is then
    // removed if it is still the picture, using this control's frame or, without one, the
    // picture's frame.
    if (splashView) {
        splashView->invalidate();
        splashView->setMouseEnabled(true);
        CFrame* const myFrame = frame() ? frame() : splashView->frame();
        if (myFrame && myFrame->modalView() == splashView)
            myFrame->setModalView(nullptr);
    }
    return kMessageNotified;
}

bool CAnimationSplashScreen::sizeToFit()
{
    if (splashView && splashView->backgroundBitmap()) {
        const CBitmap* const picture = splashView->backgroundBitmap();
        CRect pictureRect = splashView->viewSize();
        // The picture takes the bitmap's size and keeps its top-left corner unless a frame is
        // there to centre on. Example: a frame from 0,0 to 800,600 and a 200x100 bitmap place the
        // picture from 300,250 to 500,350.
        pictureRect.setWidth(picture->getWidth());
        pictureRect.setHeight(picture->getHeight());
        if (const CFrame* const myFrame = frame()) {
            const CRect& frameRect = myFrame->viewSize();
            const CCoord centreX = frameRect.left + frameRect.getWidth() / 2;
            const CCoord centreY = frameRect.top + frameRect.getHeight() / 2;
            pictureRect.moveTo(CPoint(centreX - pictureRect.getWidth() / 2, centreY - pictureRect.getHeight() / 2));
        }
        splashView->setViewSize(pictureRect, true);
        splashView->setMouseArea(pictureRect);
    }
    // This control then fits its own background; true is returned whatever that call does.
    fitToBackground();
    return true;
}

} // namespace Lattice
