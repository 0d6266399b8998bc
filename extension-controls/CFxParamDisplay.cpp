#include "extension-controls/CFxParamDisplay.h"

#include "lattice-compact/CFrame.h"
#include "plugin-interface/AudioEffectX.h"

#include <algorithm>
#include <cstring>

namespace Lattice {

CFxParamDisplay::CFxParamDisplay(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
                                 const CPoint& backgroundOffset, AudioEffectX* effect, int64_t maxLength)
    : CTextEdit(size, listener, tag, nullptr, background, 0), effect(effect), maxLength(maxLength)
{
    setBackOffset(backgroundOffset);
}

void CFxParamDisplay::draw(CDrawContext* context)
{
    // While a field is open the stored text stays the one the field opened
    // with: closing compares the field against it, and a text rewritten by
    // host automation in between would be taken for the user's change and
    // undo that automation. The closing marks the display dirty, so the
    // effect's text is fetched again then.
    if (isEditing()) {
        setDirty(false);
        return;
    }
    char buffer[256];
    buffer[0] = 0;
    if (effect)
        effect->getParameterValueText(int32_t(tag), buffer);
    // The cut stays inside the buffer whatever the maximum.
    buffer[std::clamp<int64_t>(maxLength, 0, 255)] = 0;
    setText(buffer);
    CTextEdit::draw(context);
    setDirty(false);
}

void CFxParamDisplay::looseFocus()
{
    // Clearing the frame's focus calls this again with the focus gone, and
    // that pass does the work once.
    if (frame && frame->focusView() == this) {
        frame->setFocusView(nullptr);
        return;
    }
    const bool wasEditing = isEditing();
    char before[256];
    getText(before);
    CTextEdit::looseFocus();
    if (wasEditing)
        setDirty(true);  // shows what the effect holds now
    if (std::strcmp(before, text) == 0 || !effect)
        return;
    if (!effect->setParameterFromText(int32_t(tag), text))
        return;
    value = effect->getParameter(int32_t(tag));
    if (listener)
        listener->valueChanged(this);
}

} // namespace Lattice
