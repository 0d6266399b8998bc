/*
 * Opens an edit field over a given rectangle in the opener's container and gives it the focus.
 * When the field loses the focus, it calls the handler with the opener and kMsgLooseFocus, so the
 * opener can close it; close and detachView cut that link. The file also draws knob text with an
 * optional shadow. WidenedClip widens a context's clip for the lifetime of one object and restores
 * it afterwards.
 */
#include "extension-controls/CValueViewField.h"

#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CViewContainer.h"

#include <algorithm>
#include <cstring>

namespace Lattice {

CValueViewField::CValueViewField(const CRect& size, CControlListener* listener, const char* text,
                                 LooseFocusHandler handler, void* view)
    : CTextEdit(size, listener, 0, text, nullptr, 0), handler(handler), view(view)
{
}

CViewContainer* CValueViewField::containerOf(const CView* view)
{
    // The container is the parent view, or the frame when there is no parent; the result is null
    // when that is not a container.
    CView* owner = view->getParentView() ? view->getParentView() : view->getFrame();
    return dynamic_cast<CViewContainer*>(owner);
}

CValueViewField* CValueViewField::open(CView* opener, const CRect& rect, CControlListener* listener, const char* text,
                                       CFontDesc* font, const CColor& textColor, const CColor& backColor,
                                       LooseFocusHandler handler)
{
    CViewContainer* owner = containerOf(opener);
    if (!owner)
        return nullptr;
    auto* field = new CValueViewField(rect, listener, text, handler, opener);
    field->setFont(font);
    field->setFontColor(textColor);
    field->setBackColor(backColor);
    owner->addView(field);
    if (opener->getFrame())
        opener->getFrame()->setFocusView(field);
    field->takeFocus();
    return field;
}

bool CValueViewField::isLooseFocusFrom(const CView* sender, const char* message) const
{
    // Both the sender and the exact message text must match.
    return sender == this && message && std::strcmp(message, kMsgLooseFocus) == 0;
}

void CValueViewField::close(CView* opener)
{
    // Detaching first clears the listener, handler and view, so a later focus loss calls back to
    // no one.
    detachView();
    if (CViewContainer* owner = containerOf(opener))
        owner->removeView(this, true);
}

void CValueViewField::looseFocus()
{
    // The view removes and releases this field while handling the message.
    retain();
    CTextEdit::looseFocus();
    // The base focus loss runs before the opener hears of it.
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

void drawKnobText(CDrawContext* context, const char* text, const CRect& rect, int32_t alignment,
                  const CColor& textColor, bool shadow)
{
    if (shadow) {
        context->setFontColor(CColor(0, 0, 0, 255));
        CRect shadowRect = rect;
        context->drawString(text, shadowRect.offset(1, 1), alignment, true);
    }
    context->setFontColor(textColor);
    context->drawString(text, rect, alignment, true);
}

WidenedClip::WidenedClip(CDrawContext* context, const CRect& whole) : context(context)
{
    context->getClipRect(kept);
    // An empty clip is left as it is; the destructor still sets it back.
    if (kept.isEmpty())
        return;
    // The new clip is the smallest rectangle holding both the old clip and the whole rectangle.
    context->setClipRect(CRect(std::min(kept.left, whole.left), std::min(kept.top, whole.top),
                               std::max(kept.right, whole.right), std::max(kept.bottom, whole.bottom)));
}

WidenedClip::~WidenedClip() { context->setClipRect(kept); }

} // namespace Lattice
