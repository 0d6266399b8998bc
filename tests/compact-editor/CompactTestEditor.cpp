// A small test instrument whose editor is a compact frame: a level knob, a
// name to type and a mode menu over a background picture of the bundle's
// resources. It makes no sound; it exists so that a compact frame can be
// seen and driven in a host window before an instrument's own editor is.
#include "lattice-compact/AEffGUIEditor.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CKnob.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/CTextEdit.h"
#include "plugin-interface/AudioEffectX.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace Lattice;

// The tags double as parameter indices: valueChanged passes them to setParameterAndNotify, and
// kParameterCount sizes the effect's values array and its names table.
enum Tag : int32_t { kLevel = 0, kName = 1, kMode = 2, kParameterCount = 3 };

constexpr int32_t kUniqueId = axoFourCC('A', 'x', 'C', 't');
constexpr float kDefaultLevel = 0.25f;

// Where the background picture puts its knob face and wells (compactart).
const CRect kKnobRect(28, 42, 76, 90);
// CRect takes left, top, right and bottom, so 112 to 224 by 40 to 58 is the 112 x 18 well that
// compactart draws at (112, 40).
const CRect kNameRect(112, 40, 224, 58);
const CRect kModeRect(112, 80, 224, 98);
// The same rgb(24, 26, 30) that compactart uses for its recesses, so the controls' back and frame
// blend into the wells.
const CColor kWellColour(24, 26, 30);
const CColor kTextColour(236, 226, 190);

class CompactTestEffect;

class CompactTestEditor : public AEffGUIEditor, public CControlListener
{
public:
    explicit CompactTestEditor(AudioEffect* effect) : AEffGUIEditor(effect)
    {
        // The size given before open; open then sizes the frame from the loaded picture itself.
        rect = {0, 0, 120, 240};
    }

    ~CompactTestEditor() override { deleteFrame(); }

    bool open(void* parentWindow) override
    {
        // Clears any frame left by an earlier open that had no close, so a second open does not
        // leave the old one behind.
        deleteFrame();
        CBitmap* background = new CBitmap(ResourceDescription("background.bmp"));
        // Without its picture the editor has nothing to show.
        if (background->getWidth() <= 0) {
            // On the failure path the editor's reference to the picture is dropped, just as at the
            // end of a successful open.
            background->release();
            return false;
        }
        // The frame is handed systemWindow, so the base class's open comes first.
        AEffGUIEditor::open(parentWindow);
        frame = new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), systemWindow, this);
        frame->setBackgroundBitmap(background);

        // The knob is given the background itself and the point (28, 42), its rectangle's corner,
        // instead of a separate knob picture.
        knob = new CKnob(kKnobRect, this, kLevel, background, nullptr, kKnobRect.topLeft());
        knob->setHandleColor(kTextColour);
        knob->setDefaultValue(kDefaultLevel);
        frame->addView(knob);

        // The name starts as "Init"; its edits reach no parameter, because valueChanged passes
        // kName to its default case.
        auto* name = new CTextEdit(kNameRect, this, kName, "Init");
        name->setBackColor(kWellColour);
        name->setFrameColor(kWellColour);
        name->setFontColor(kTextColour);
        name->setFont(kNormalFontSmall);
        frame->addView(name);

        auto* mode = new COptionMenu(kModeRect, this, kMode);
        mode->setBackColor(kWellColour);
        mode->setFrameColor(kWellColour);
        mode->setFontColor(kTextColour);
        mode->setFont(kNormalFontSmall);
        for (const char* entry : {"Soft", "Bright", "Hollow"})
            mode->addEntry(new CMenuItem(entry));
        frame->addView(mode);

        // The editor gives up its own reference once the frame and the knob have been handed the
        // picture.
        background->release();
        // The controls start from the effect's stored values, so reopening the editor shows what
        // was set while it was closed.
        knob->setValue(effect->getParameter(kLevel));
        // Mode is kept as 0, 0.5 or 1, and doubling it gives the entry index: 0.5 becomes entry 1,
        // "Bright".
        mode->setValue(effect->getParameter(kMode) * 2);
        return true;
    }

    void close() override
    {
        deleteFrame();
        // Clears the window handle that the frame was built on, so nothing is left pointing at the
        // closed window.
        systemWindow = nullptr;
    }

    void valueChanged(CControl* control) override
    {
        switch (control->getTag()) {
        case kLevel: effect->setParameterAndNotify(kLevel, control->getValue()); break;
        // This is the reverse of the mapping in open: entry 1 / 2 = 0.5, the value the host test
        // expects to see automated.
        case kMode: effect->setParameterAndNotify(kMode, control->getValue() / 2); break;
        default: break;
        }
    }

    // The host moved a parameter: the knob shows it at the next idle.
    void parameterChanged()
    {
        // setParameter calls this even while no editor is open; the frame and knob are null then,
        // and nothing is touched.
        if (frame && knob)
            knob->setValue(effect->getParameter(kLevel));
    }

private:
    void deleteFrame()
    {
        if (frame)
            frame->release();
        frame = nullptr;
        // The knob belongs to the released frame, so its pointer is cleared too; otherwise
        // parameterChanged would reach a freed view.
        knob = nullptr;
    }

    CKnob* knob = nullptr;
};

class CompactTestEffect : public AudioEffectX
{
public:
    explicit CompactTestEffect(AxoCallback callback) : AudioEffectX(callback, 1, kParameterCount)
    {
        setUniqueId(kUniqueId);
        setInputCount(0);
        setOutputCount(2);
        setInstrumentFlag(true);
        setBlockProcessFlag(true);
        // The editor is kept as its own type so that setParameter can call parameterChanged on it.
        setEditor(editorObject = new CompactTestEditor(this));
    }

    void processBlock(float**, float** outputs, int32_t frames) override
    {
        // Two channels, to match setOutputCount(2); a negative frame count clears zero bytes.
        for (int32_t channel = 0; channel < 2; ++channel)
            std::memset(outputs[channel], 0, sizeof(float) * size_t(frames > 0 ? frames : 0));
    }

    void setParameter(int32_t index, float value) override
    {
        // An index out of range is ignored and leaves the editor untouched.
        if (index < 0 || index >= kParameterCount)
            return;
        values[index] = value;
        editorObject->parameterChanged();
    }

    float getParameter(int32_t index) override
    {
        return index >= 0 && index < kParameterCount ? values[index] : 0.0f;
    }

    void getParameterName(int32_t index, char* text) override
    {
        static const char* const names[kParameterCount] = {"Level", "Name", "Mode"};
        // The name is cut to kAxoNameTextSize; an index out of range gives an empty string.
        std::snprintf(text, kAxoNameTextSize, "%s", index >= 0 && index < kParameterCount ? names[index] : "");
    }

private:
    // Level starts at 0.25 and Mode at 0, which the menu shows as entry 0, "Soft".
    float values[kParameterCount] = {kDefaultLevel, 0.0f, 0.0f};
    CompactTestEditor* editorObject;
};

} // namespace

// Each call returns a new effect; the host test reaches it through the bundle's entry.
AudioEffect* createPluginEffect(AxoCallback callback) { return new CompactTestEffect(callback); }
