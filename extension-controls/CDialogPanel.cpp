/*
 * Runs a small dialog built from a container. The constructor can load the panel's picture, size
 * the panel to it, put it behind the other children and register the panel as the frame's modal
 * view. Each add… operation builds a control, makes this panel its listener and adds it as a
 * child. valueChanged passes every change on to the owner, and when the closing tag arrives it
 * gives up modality. The sliders and the option menu read the offset when they are created, so
 * setOffset has to come before those calls if their backgrounds are to line up with the panel's
 * picture.
 */
#include "extension-controls/CDialogPanel.h"

#include "extension-controls/CAnimatedFader.h"
#include "extension-controls/CBitmapView.h"
#include "extension-controls/CTextEditValue.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CButton.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/CSlider.h"

#include <cstdint>
#include <limits>

namespace Lattice {

CBitmap* CDialogPanel::bitmapFor(int64_t id)
{
    if (id < 0)
        return nullptr;
    // An id beyond the resource ids names no resource, rather than another one once cut.
    if (id > std::numeric_limits<int32_t>::max())
        return new CBitmap();
    // The caller owns the one reference returned and must release it.
    return new CBitmap(ResourceDescription(int32_t(id)));
}

CBitmap* CDialogPanel::load(int64_t id)
{
    CBitmap* bitmap = bitmapFor(id);
    // An id above the int32 range gives an empty bitmap that is not loaded, so its only reference
    // is released here and the caller sees null instead of a picture with nothing in it.
    if (bitmap && !bitmap->isLoaded()) {
        bitmap->release();
        return nullptr;
    }
    return bitmap;
}

CDialogPanel::CDialogPanel(const CRect& size, CControlListener* owner, CFrame* frame, int64_t backgroundId,
                           bool modal)
    : CViewContainer(size, frame, nullptr), owner(owner), modal(modal)
{
    // Zero and negative ids skip the picture, so the pointer form of the constructor, which passes
    // 0, makes a panel without a background.
    if (backgroundId > 0) {
        // Kept even when it names no resource: the panel is then sized to nothing.
        panelPicture = bitmapFor(backgroundId);
        const CCoord w = panelPicture->getWidth();
        const CCoord h = panelPicture->getHeight();
        // The size keeps its top-left and takes the picture's extent: a 300×200 picture at (10,
        // 20) gives (10, 20, 310, 220).
        setViewSize(CRect(size.left, size.top, size.left + w, size.top + h), true);
        addView(new CBitmapView(CRect(0, 0, w, h), panelPicture, CPoint(0, 0)));
    }
    // Modality needs a frame, so a modal panel built without one is never registered.
    if (modal && frame)
        frame->setModalView(this);
}

CDialogPanel::~CDialogPanel()
{
    // Drops the reference that bitmapFor handed to the constructor.
    if (panelPicture)
        panelPicture->release();
    // Only this panel leaves: another dialog or splash may be modal now.
    if (CFrame* shownIn = modalFrame())
        shownIn->setModalView(nullptr);
}

CFrame* CDialogPanel::modalFrame() const
{
    CFrame* shownIn = isAttachedView() ? getFrame() : nullptr;
    // The frame comes back only while it still shows this exact panel as modal, so clearing
    // through it never takes modality away from another view.
    return modal && shownIn && shownIn->modalView() == this ? shownIn : nullptr;
}

void CDialogPanel::valueChanged(CControl* control)
{
    // The owner hears the change before the panel closes, so it can still read the closing
    // control.
    if (owner)
        owner->valueChanged(control);
    if (control && control->getTag() == closingTag)
        if (CFrame* shownIn = modalFrame())
            shownIn->setModalView(nullptr);
}

COnOffButton* CDialogPanel::addOnOffButton(CRect& rect, int64_t tag, int64_t bitmapId, int64_t, bool closesDialog)
{
    // The tag is recorded before the bitmap is checked, and each closing button replaces the tag
    // of the one before.
    if (closesDialog)
        closingTag = tag;
    // A picture that names no resource makes a button of no size.
    CBitmap* bitmap = bitmapFor(bitmapId);
    if (!bitmap)
        return nullptr;
    rect.right = rect.left + bitmap->getWidth();
    // The picture holds both states stacked, so the button gets half its height: a 40×60 picture
    // makes a 40×30 button.
    rect.bottom = rect.top + bitmap->getHeight() / 2;
    auto* button = new COnOffButton(rect, this, tag, bitmap, 0);
    // Drops the reference bitmapFor returned.
    bitmap->release();
    addView(button);
    return button;
}

CTextEditValue* CDialogPanel::addTextEditValue(const CRect& rect, int64_t tag)
{
    auto* edit = new CTextEditValue(rect, this, tag, nullptr, nullptr, 0);
    edit->setFontColor(CColor(120, 255, 120, 255));
    addView(edit);
    return edit;
}

CVerticalSlider* CDialogPanel::addVerticalSlider(const CRect& rect, int64_t tag, int64_t handleId, float value)
{
    // The point in the panel's picture that lies under the slider, so its background matches the
    // panel.
    const CPoint at(offset.x + rect.left, offset.y + rect.top);
    CBitmap* handle = load(handleId);
    const CCoord handleHeight = handle ? handle->getHeight() : 0;
    // The handle travels from rect.top to rect.bottom minus its height, e.g. 100 to 180 for a
    // 20-pixel handle in a 100..200 rect; with no handle the full height is used.
    auto* slider = new CVerticalSlider(rect, this, tag, rect.top, rect.bottom - handleHeight, handle, panelPicture,
                                       at, 64);
    if (handle)
        handle->release();
    slider->setValue(value);
    addView(slider);
    return slider;
}

CHorizontalSlider* CDialogPanel::addHorizontalSlider(const CRect& rect, int64_t tag, int64_t handleId, float value)
{
    const CPoint at(offset.x + rect.left, offset.y + rect.top);
    CBitmap* handle = load(handleId);
    const CCoord handleWidth = handle ? handle->getWidth() : 0;
    // As in the vertical slider, the travel ends one handle width before the right edge.
    auto* slider = new CHorizontalSlider(rect, this, tag, rect.left, rect.right - handleWidth, handle, panelPicture,
                                         at, 8);
    if (handle)
        handle->release();
    slider->setValue(value);
    addView(slider);
    return slider;
}

CAnimatedFader* CDialogPanel::addFader(const CRect& rect, int64_t tag, int64_t handleId, int64_t trackId, float value)
{
    // Either picture may be null here when its id names no resource.
    CBitmap* handle = load(handleId);
    CBitmap* track = load(trackId);
    auto* fader = new CAnimatedFader(rect, this, tag, track, handle, nullptr);
    if (handle)
        handle->release();
    if (track)
        track->release();
    fader->setValue(value);
    addView(fader);
    return fader;
}

COptionMenu* CDialogPanel::addOptionMenu(const CRect& rect, int64_t tag, CBitmap* background)
{
    auto* menu = new COptionMenu(rect, this, tag, background, nullptr, 0x404);
    menu->setFont(kNormalFontSmall);
    menu->setSpareFlag(true);
    menu->setFontColor(CColor(120, 255, 120, 255));
    menu->setShadowColor(CColor(0, 0, 0, 255));
    // Aligns the menu's background with the panel's picture in the same way as the sliders.
    menu->setBackOffset(CPoint(offset.x + rect.left, offset.y + rect.top));
    addView(menu);
    return menu;
}

} // namespace Lattice
