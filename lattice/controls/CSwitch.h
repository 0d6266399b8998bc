// Multi-position controls showing one sub-image of a vertical background
// strip per position. The vertical and horizontal switches have any number
// of positions, chosen by where the mouse is (along the view's height, or
// along the background's width) or stepped with the arrow keys. The rocker
// is spring-loaded: -1, 0, +1; a press on one half, an arrow key or the
// wheel moves it to an end and it returns to the middle on release (for the
// wheel, 200 ms after the last wheel event).
//
// A switch with fewer than two sub-images, a step size of 0 or (horizontal)
// no background takes no mouse input and draws sub-image 0.
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

class CLatticeTimer;

// What the vertical and horizontal switches share: the strip, the position
// of the value and the keys.
class CMultiPositionSwitch : public CControl, public IMultiBitmapControl
{
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    bool sizeToFit() override;
    void setNumSubPixmaps(const int32& count) override;

    // The sub-image the value shows; 0 with fewer than two sub-images.
    int32 positionIndex() const;

protected:
    enum class Axis
    {
        kVertical,
        kHorizontal,
    };

    CMultiPositionSwitch(Axis axis, const CRect& size, CControlListener* listener, int32 tag, CBitmap* background,
                         const CPoint& offset);
    CMultiPositionSwitch(const CMultiPositionSwitch& other);

    Axis axis;
    CPoint offset;          // kept for the owner; drawing does not use it
    CCoord stepSize = 0;    // length along the mouse axis of one position, set at each press
};

class CVerticalSwitch : public CMultiPositionSwitch
{
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                    CBitmap* background = nullptr, const CPoint& offset = CPoint(0, 0));
    LATTICE_CLASS_NAME(CVerticalSwitch, CControl)
    CBaseObject* clone() const override { return new CVerticalSwitch(*this); }
};

class CHorizontalSwitch : public CMultiPositionSwitch
{
public:
    CHorizontalSwitch(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                      CBitmap* background = nullptr, const CPoint& offset = CPoint(0, 0));
    LATTICE_CLASS_NAME(CHorizontalSwitch, CControl)
    CBaseObject* clone() const override { return new CHorizontalSwitch(*this); }
};

class CRockerSwitch : public CControl, public IMultiBitmapControl
{
public:
    enum Style : int32
    {
        kHorizontal = 1,   // left and right halves
        kVertical = 2,     // top and bottom halves
    };
    static constexpr int32 kWheelReleaseMs = 200;

    CRockerSwitch(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
                  CBitmap* background = nullptr, const CPoint& offset = CPoint(0, 0), int32 style = kHorizontal);
    // Starts without a timer.
    CRockerSwitch(const CRockerSwitch& other);
    ~CRockerSwitch() override;

    LATTICE_CLASS_NAME(CRockerSwitch, CControl)
    CBaseObject* clone() const override { return new CRockerSwitch(*this); }
    // The timer's tick returns the switch to the middle and ends the wheel gesture.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Key-down to key-up is one gesture, also while the key repeats.
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    int32 onKeyUp(AxoKeyCode& keyCode) override;
    // The first wheel event that moves it begins one gesture; the timer ends it.
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    bool sizeToFit() override;
    void setNumSubPixmaps(const int32& count) override;

    int32 getStyle() const { return style; }
    bool hasWheelTimer() const { return timer != nullptr; }

private:
    float middle() const { return getMin() + (getMax() - getMin()) * 0.5f; }
    // The end an arrow key moves to: -1 none, 0 minimum, 1 maximum.
    int32 keyTarget(const AxoKeyCode& keyCode) const;

    CPoint offset;                  // source offset of the minimum's sub-image
    int32 style;
    CLatticeTimer* timer = nullptr; // owned, only between a wheel event and its release
    float entryState = 0.f;
    bool wheelGesture = false;      // a wheel event began an edit the timer has not ended
    bool keyGesture = false;        // a key-down began an edit its key-up has not ended
};

} // namespace Lattice
