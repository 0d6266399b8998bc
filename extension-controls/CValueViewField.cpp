#include "extension-controls/CValueViewField.h"

#include "lattice-compact/CDrawContext.h"

#include <algorithm>

namespace Lattice {

CValueViewField::CValueViewField(const CRect& size, CControlListener* listener, const char* text,
                                 LooseFocusHandler handler, void* view)
    : CTextEdit(size, listener, 0, text, nullptr, 0), handler(handler), view(view)
{
}

void CValueViewField::looseFocus()
{
    // The view removes and releases this field while handling the message.
    retain();
    CTextEdit::looseFocus();
    if (handler && view)
        handler(view, this, kMsgLooseFocus);
    release();
}

void CValueViewField::detachView()
{
    setListener(nullptr);
    handler = nullptr;
    view = nullptr;
}

WidenedClip::WidenedClip(CDrawContext* context, const CRect& whole) : context(context)
{
    context->getClipRect(kept);
    if (kept.isEmpty())
        return;
    context->setClipRect(CRect(std::min(kept.left, whole.left), std::min(kept.top, whole.top),
                               std::max(kept.right, whole.right), std::max(kept.bottom, whole.bottom)));
}

WidenedClip::~WidenedClip() { context->setClipRect(kept); }

} // namespace Lattice
