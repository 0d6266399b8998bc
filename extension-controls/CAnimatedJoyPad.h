// A joystick-like pad: while held, the deflection from its centre keeps
// moving two channel pairs and drifts a puck that picks the frame shown.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

// The frame bitmap and the frame map belong to the creator: the pad does not
// retain the bitmap, which must outlive it.
class CAnimatedJoyPad : public CControl
{
public:
    CAnimatedJoyPad(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* frames, int64_t frameCount,
                    const int8_t* frameMap, int64_t mapLength);
    CAnimatedJoyPad(const CAnimatedJoyPad& other) = default;
    ~CAnimatedJoyPad() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CAnimatedJoyPad(*this); }

    double getXChannel() const { return xChannel; }
    double getYChannel() const { return yChannel; }
    double getFineXChannel() const { return fineXChannel; }
    double getFineYChannel() const { return fineYChannel; }
    double getPuckX() const { return puckX; }
    double getPuckY() const { return puckY; }
    int64_t getGridSide() const { return int64_t(gridSide); }
    // The frame the puck shows, -1 when the pad has nothing to draw.
    int64_t currentFrame() const;

protected:
    bool drawable() const { return frames && frameCount >= 1 && gridSide >= 1; }
    void pass(const CPoint& mouse, CButtonState buttons, double centreX, double centreY, double w);

    double xChannel = 0.5;
    double yChannel = 0.5;
    double puckX = 0.5;
    double puckY = 0.5;
    double fineXChannel = 0.5;
    double fineYChannel = 0.5;
    double gridSide;
    double xRate;
    double yRate;
    double fineXRate;
    double fineYRate;
    CBitmap* frames;  // not retained
    int64_t frameCount;
    int64_t frameHeight;
    int64_t mapLength;
    const int8_t* frameMap;  // not owned
};

} // namespace Lattice
