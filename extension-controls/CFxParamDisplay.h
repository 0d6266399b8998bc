// A read-out bound to one parameter of an effect: it shows the effect's own
// text for the parameter at every draw and hands typed text back to it.
#pragma once

#include "lattice-compact/CTextEdit.h"

class AudioEffectX;

namespace Lattice {

class CFxParamDisplay : public CTextEdit
{
public:
    // The tag is the parameter index; the effect is not owned and must
    // outlive the display.
    CFxParamDisplay(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                    const CPoint& backgroundOffset, AudioEffectX* effect, int64_t maxLength);
    CFxParamDisplay(const CFxParamDisplay& other) = default;
    ~CFxParamDisplay() override = default;

    void draw(CDrawContext* context) override;
    void looseFocus() override;

    AudioEffectX* getEffect() const { return effect; }
    int64_t getMaxLength() const { return maxLength; }

protected:
    AudioEffectX* effect;
    int64_t maxLength;  // characters of the effect's text shown
};

} // namespace Lattice
