// The in-place field of the knob value views: after CTextEdit's own focus
// loss it hands "LooseFocus" to the view that opened it, which removes it.
#pragma once

#include "lattice-compact/CTextEdit.h"

namespace Lattice {
class CViewContainer;
}

namespace Lattice {

class CValueViewField : public CTextEdit
{
public:
    using LooseFocusHandler = int64_t (*)(void* view, CView* sender, const char* message);

    CValueViewField(const CRect& size, CControlListener* listener, const char* text, LooseFocusHandler handler,
                    void* view);

    // Opens a field over rect in the opener's container and gives it the
    // focus; null when the opener has no container.
    static CValueViewField* open(CView* opener, const CRect& rect, CControlListener* listener, const char* text,
                                 CFontDesc* font, const CColor& textColor, const CColor& backColor,
                                 LooseFocusHandler handler);
    static CViewContainer* containerOf(const CView* view);
    // Whether this is the open field reporting its focus loss.
    bool isLooseFocusFrom(const CView* sender, const char* message) const;
    // Cuts the way back and leaves the opener's container, which releases it.
    void close(CView* opener);

    void looseFocus() override;
    CView* clone() const override { return new CValueViewField(*this); }

    // Cuts the way back to a view that is going away.
    void detachView();

private:
    LooseFocusHandler handler;
    void* view;
};

// The knob views' number: with shadow, first in black one pixel down and
// right, then in the text colour.
void drawKnobText(CDrawContext* context, const char* text, const CRect& rect, int32_t alignment,
                  const CColor& textColor, bool shadow);

// The knob views draw text outside their size rectangle (the knob part),
// where a container's clip would hide it: for one draw the clip also takes
// in the whole rectangle.
class WidenedClip
{
public:
    WidenedClip(CDrawContext* context, const CRect& whole);
    ~WidenedClip();
    WidenedClip(const WidenedClip&) = delete;
    WidenedClip& operator=(const WidenedClip&) = delete;

private:
    CDrawContext* context;
    CRect kept;
};

} // namespace Lattice
