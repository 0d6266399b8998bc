// A container that works as a small dialog: an optional picture, modal
// through the frame, controls made by its factory operations and listened
// to, every change passed on to its owner; the close tag closes it.
#pragma once

#include "lattice-compact/CControl.h"
#include "lattice-compact/CViewContainer.h"

#include <type_traits>

namespace Lattice {

class CAnimatedFader;
class COnOffButton;
class COptionMenu;
class CHorizontalSlider;
class CTextEditValue;
class CVerticalSlider;

class CDialogPanel : public CViewContainer, public CControlListener
{
public:
    // Ids above 0 load the panel's picture and size the panel to it (to
    // nothing when the id names no resource).
    CDialogPanel(const CRect& size, CControlListener* owner, CFrame* frame, int64_t backgroundId, bool modal);
    // Without any background. The fourth argument is not used; it takes any
    // pointer (null too), so that an id of 0 still picks the form above.
    template <typename Unused,
              typename = std::enable_if_t<std::is_pointer_v<Unused> || std::is_null_pointer_v<Unused>>>
    CDialogPanel(const CRect& size, CControlListener* owner, CFrame* frame, Unused, bool modal)
        : CDialogPanel(size, owner, frame, int64_t(0), modal)
    {
    }
    ~CDialogPanel() override;

    void valueChanged(CControl* control) override;

    // Negative ids mean no bitmap (and no on/off button). The rect of an
    // on/off button becomes the size of one of its two states.
    virtual COnOffButton* addOnOffButton(CRect& rect, int64_t tag, int64_t bitmapId, int64_t unused,
                                         bool closesDialog);
    virtual CTextEditValue* addTextEditValue(const CRect& rect, int64_t tag);
    virtual CVerticalSlider* addVerticalSlider(const CRect& rect, int64_t tag, int64_t handleId, float value);
    virtual CHorizontalSlider* addHorizontalSlider(const CRect& rect, int64_t tag, int64_t handleId, float value);
    virtual CAnimatedFader* addFader(const CRect& rect, int64_t tag, int64_t handleId, int64_t trackId, float value);
    virtual COptionMenu* addOptionMenu(const CRect& rect, int64_t tag, CBitmap* background);

    int64_t closeTag() const { return closingTag; }
    bool isModal() const { return modal; }
    CBitmap* picture() const { return panelPicture; }
    void setOffset(const CPoint& point) { offset = point; }

private:
    // One reference; null for a negative id, an empty bitmap for an id that
    // names no resource.
    static CBitmap* bitmapFor(int64_t id);
    // The same, but null also for an id that names no resource.
    static CBitmap* load(int64_t id);
    // The frame while this panel is its modal view, else null.
    CFrame* modalFrame() const;

    CControlListener* owner;
    CBitmap* panelPicture = nullptr;  // one reference
    CPoint offset;
    int64_t closingTag = -1;
    bool modal;
};

} // namespace Lattice
