// A display-only level meter: of two bitmaps of one size it shows the lit
// one up to the level and the unlit one beyond it, quantised to LEDs. A
// higher level shows at once; a lower one is approached by a fixed decrease
// per drawing. The shown level lives in the control's old value; the meter
// redraws on idle until it has reached the value.
#pragma once

#include "lattice/controls/CControl.h"

namespace Lattice {

class CVuMeter : public CControl
{
public:
    enum Style : int32
    {
        kHorizontal = 1,   // the level grows to the right
        kVertical = 2,     // the level grows upwards
    };

    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32 nbLed, int32 style = kVertical);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;

    LATTICE_CLASS_NAME(CVuMeter, CControl)
    CBaseObject* clone() const override { return new CVuMeter(*this); }
    // Without a lit bitmap nothing is drawn and the meter stays dirty.
    void draw(CDrawContext* context) override;
    // The plain dirty flag: only drawing moves the shown level.
    void setDirty(bool state = true) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool sizeToFit() override;
    // Redraws while the shown level differs from the value.
    void onIdle() override;

    virtual void setDecreaseStepValue(float step) { decreaseValue = step; }
    virtual CBitmap* getOnBitmap() const { return background; }
    virtual CBitmap* getOffBitmap() const { return offBitmap; }
    virtual void setOnBitmap(CBitmap* bitmap) { setBackgroundBitmap(bitmap); }
    virtual void setOffBitmap(CBitmap* bitmap);

    float getDecreaseStepValue() const { return decreaseValue; }
    void setNumLed(int32 count) { nbLed = count; }
    int32 getNumLed() const { return nbLed; }
    void setStyle(int32 newStyle) { style = newStyle; }
    int32 getStyle() const { return style; }

    // The lit fraction the meter shows for a level: quantised to the LEDs
    // (horizontal: from the left; vertical: the unlit fraction from the top).
    float quantisedFraction(float shownLevel) const;

private:
    CBitmap* offBitmap = nullptr;   // retained
    int32 nbLed;
    int32 style;
    float decreaseValue = 0.1f;     // how far the shown level may fall per drawing
    CRect rectOn;                   // where the lit bitmap is drawn before the split
    CRect rectOff;
};

} // namespace Lattice
