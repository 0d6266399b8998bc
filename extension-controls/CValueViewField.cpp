#include "extension-controls/CValueViewField.h"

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

} // namespace Lattice
