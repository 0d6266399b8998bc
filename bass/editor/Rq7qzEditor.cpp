/*
 * Builds the bass editor's views from kControlPlacements over one background bitmap and keeps the
 * parameter controls and readouts in slots indexed by tag. open drops any earlier frame, records
 * the opening thread, builds the views, then fills them from the effect. deleteFrame, called by
 * close and the destructor, releases the frame and clears every slot pointer. Host-side changes
 * reach setParameter, which refreshes at once on the editor's thread and otherwise leaves a flag
 * for idle. User edits come back through valueChanged, which forwards them to the effect and then
 * re-reads all values.
 */
#include "bass/editor/Rq7qzEditor.h"

#include "bass/RiDovada.h"
#include "bass/editor/ControlPlacements.h"
#include "extension-controls/CBitmapView.h"
#include "extension-controls/CFxParamDisplay.h"
#include "extension-controls/CTransparentHorizontalSlider.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CKnob.h"
#include "lattice-compact/CSplashScreen.h"
#include "lattice-compact/CSwitch.h"
#include "lattice-compact/CViewContainer.h"
#include "plugin-interface/AudioEffectX.h"

#include <cstdlib>

using namespace Lattice;

namespace {

// Only the Volume knob is given a default value; the other knobs keep the one CKnob starts with.
constexpr float kVolumeDefault = 0.8f;
constexpr int64_t kSliderStyle = 8;
const CColor kReadoutColor(10, 20, 20, 255);

float randomUnit()
{
    // Scales rand() by 2^-31, so the result is below 1 only while RAND_MAX is under 2^31; for
    // example, rand() returning 2^30 gives 0.5.
    return float(std::rand()) * 0x1p-31f;
}

} // namespace

Rq7qzEditor::Rq7qzEditor(AudioEffect* owner)
    : AEffGUIEditor(owner),
      backgroundBitmap(new CBitmap(ResourceDescription("bmp00229.bmp"))),
      knobHandleBitmap(new CBitmap(ResourceDescription("bmp00236.png"))),
      shortHandleBitmap(new CBitmap(ResourceDescription("bmp00231.png"))),
      longHandleBitmap(new CBitmap(ResourceDescription("bmp00230.png"))),
      splashBitmap(new CBitmap(ResourceDescription("bmp00233.bmp"))),
      randomSwitchBitmap(new CBitmap(ResourceDescription("bmp00237.bmp")))
{
    // The editor's rect takes the background bitmap's size, which is known before any window is
    // opened.
    rect.top = 0;
    rect.left = 0;
    rect.bottom = int16_t(backgroundBitmap->getHeight());
    rect.right = int16_t(backgroundBitmap->getWidth());
    // Empty slots let updateControls and deleteFrame run safely before build has placed any view.
    for (int i = 0; i < kParameterSlots; ++i) {
        controls[i] = nullptr;
        displays[i] = nullptr;
    }
}

Rq7qzEditor::~Rq7qzEditor()
{
    // An open frame's views point back at this editor and its bitmaps.
    deleteFrame();
    backgroundBitmap->release();
    knobHandleBitmap->release();
    shortHandleBitmap->release();
    longHandleBitmap->release();
    splashBitmap->release();
    randomSwitchBitmap->release();
}

bool Rq7qzEditor::open(void* parentWindow)
{
    // A second open would leak the first frame and leave its view in the host's.
    deleteFrame();
    editorThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // The flag is cleared because the updateControls below reads every value fresh anyway.
    valuesChanged.store(false, std::memory_order_relaxed);
    AEffGUIEditor::open(parentWindow);
    build();
    updateControls();
    return true;
}

void Rq7qzEditor::build()
{
    const int64_t width = backgroundBitmap->getWidth();
    const int64_t height = backgroundBitmap->getHeight();
    frame = new CFrame(CRect(0, 0, width, height), systemWindow, this);
    frame->setBackgroundBitmap(backgroundBitmap);

    // The strip covers the rows above 160 that hold both sliders; the CBitmapView repaints that
    // piece of the background under the transparent handles.
    const CRect stripRect(0, 0, width, kTopStripHeight);
    topStrip = new CViewContainer(stripRect, frame, nullptr);
    topStrip->addViewWithMouseArea(new CBitmapView(stripRect, backgroundBitmap, CPoint(0, 0)), stripRect, false);

    auto* effectX = dynamic_cast<AudioEffectX*>(effect);
    // The terminating record has tag -1, which stops the loop; kind 3 and kinds above 6 fall
    // through to default and build nothing.
    for (const ControlPlacement* entry = kControlPlacements; entry->tag >= 0; ++entry) {
        const int64_t x = entry->x;
        const int64_t y = entry->y;
        const int64_t tag = entry->tag;
        switch (entry->kind) {
        case kKnobKind: {
            auto* knob = new CKnob(CRect(x, y, x + kKnobSize, y + kKnobSize), this, tag, backgroundBitmap,
                                   knobHandleBitmap, CPoint(x, y));
            knob->setTransparent(true);
            if (tag == kVolume)
                knob->setDefaultValue(kVolumeDefault);
            frame->addView(knob);
            // Only tags 0 to 5 get a slot, so updateControls can look each view up by an index
            // equal to its tag.
            if (validSlot(int(tag)))
                controls[tag] = knob;
            break;
        }
        case kShortSliderKind:
        case kLongSliderKind: {
            const bool isShort = entry->kind == kShortSliderKind;
            const int64_t sliderWidth = isShort ? kShortSliderWidth : kLongSliderWidth;
            CBitmap* handle = isShort ? shortHandleBitmap : longHandleBitmap;
            // The slider is as tall as its handle, and the handle's left edge runs from x to x +
            // width - handle width; the short slider at x 100 therefore stops at 280 minus the
            // handle width.
            const CRect size(x, y, x + sliderWidth, y + handle->getHeight());
            auto* slider = new CTransparentHorizontalSlider(size, this, tag, x, x + sliderWidth - handle->getWidth(),
                                                            handle, CPoint(0, 0), kSliderStyle);
            slider->setTransparentHandle(true);
            topStrip->addViewWithMouseArea(slider, size, true);
            slider->setContainerView(topStrip);
            if (validSlot(int(tag)))
                controls[tag] = slider;
            break;
        }
        case kValueDisplayKind: {
            auto* readout = new CFxParamDisplay(CRect(x, y, x + kValueDisplayWidth, y + kValueDisplayHeight), this,
                                                tag, backgroundBitmap, CPoint(x, y), effectX, 6);
            if (validSlot(int(tag)))
                displays[tag] = readout;
            // Readouts only display values, so they take no mouse input.
            readout->setMouseEnabled(false);
            readout->setFont(kNormalFontSmall);
            readout->setFontColor(kReadoutColor);
            frame->addView(readout);
            break;
        }
        case kSplashKind:
            topStrip->addView(new CSplashScreen(CRect(x, y, x + kSplashAreaWidth, y + kSplashAreaHeight), this, tag,
                                                splashBitmap,
                                                CRect(0, 0, splashBitmap->getWidth(), splashBitmap->getHeight()),
                                                CPoint(0, 0)));
            break;
        case kRandomSwitchKind:
            // The switch is half as tall as its bitmap because the two states are stacked
            // vertically in it.
            frame->addView(new CVerticalSwitch(
                CRect(x, y, x + randomSwitchBitmap->getWidth(), y + randomSwitchBitmap->getHeight() / 2), this, tag,
                randomSwitchBitmap, CPoint(0, 0)));
            break;
        default:
            break;
        }
    }
    // Last child: drawn last, searched first for the mouse.
    frame->addView(topStrip);
}

void Rq7qzEditor::deleteFrame()
{
    if (frame) {
        frame->release();
        frame = nullptr;
    }
    // topStrip and the slots only point at views inside the frame, so they are cleared here, not
    // released.
    topStrip = nullptr;
    for (int i = 0; i < kParameterSlots; ++i) {
        controls[i] = nullptr;
        displays[i] = nullptr;
    }
}

void Rq7qzEditor::close()
{
    deleteFrame();
    // As the base close: isOpen answers false from here.
    systemWindow = nullptr;
}

void Rq7qzEditor::updateControls()
{
    if (!frame || !effect)
        return;
    for (int i = 0; i < kParameterSlots; ++i) {
        if (controls[i])
            controls[i]->setValue(effect->getParameter(int32_t(controls[i]->getTag())));
        if (displays[i])
            displays[i]->setValue(effect->getParameter(int32_t(displays[i]->getTag())));
    }
}

void Rq7qzEditor::setParameter(int32_t, float)
{
    if (editorThread.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        refreshControls();
        return;
    }
    // This release store pairs with idle's acquire exchange, so several changes from other threads
    // collapse into one refresh.
    valuesChanged.store(true, std::memory_order_release);
}

void Rq7qzEditor::idle()
{
    // Exchanging clears the flag first, so a change that arrives during the refresh sets it again
    // for the next idle.
    if (valuesChanged.exchange(false, std::memory_order_acquire))
        refreshControls();
    AEffGUIEditor::idle();
}

void Rq7qzEditor::refreshControls()
{
    updateControls();
    if (frame)
        frame->setDirty(true);
}

void Rq7qzEditor::valueChanged(CControl* control)
{
    const int32_t tag = int32_t(control->getTag());
    // Tags 0 to 5 are parameters, while the splash and switch tags start at 10000 and are never
    // forwarded here.
    if (tag <= 5 && effect)
        effect->setParameterAndNotify(tag, control->getValue());
    if (tag == kRandomSwitchTag && control->getValue() != 0.0f && effect) {
        // One rand call per parameter, in exactly this order.
        effect->setParameterAndNotify(kDamper, randomUnit());
        effect->setParameterAndNotify(kPickUp, randomUnit());
        effect->setParameterAndNotify(kPick, randomUnit());
        effect->setParameterAndNotify(kShape, randomUnit());
        // Release lands in [0.6, 0.6 + 1/3); for example, a draw of 0.3 gives 0.7.
        const float release = randomUnit() / 3.0f + 0.6f;
        effect->setParameterAndNotify(kRelease, release);
        control->setValue(0.0f);
    }
    // Every edit is followed by a re-read, so readouts and the reset switch show what the effect
    // now holds.
    updateControls();
}
