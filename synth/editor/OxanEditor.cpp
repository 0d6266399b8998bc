#include "synth/editor/OxanEditor.h"

#include "common/BitmapBounds.h"
#include "lattice/controls/COptionMenu.h"
#include "lattice/controls/CTextEdit.h"
#include "lattice/controls/CTextLabel.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/CString.h"
#include "lattice/uidescription/UIAttributes.h"
#include "lattice/uidescription/UIDescription.h"
#include "synth/Oxan.h"
#include "synth/editor/CDigit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace Quillmark {

using namespace Lattice;

UIDescription* OxanEditor::sharedDescription = nullptr;

namespace {

// Instances are made and closed on any threads at once. The description's
// own count is plain, so taking, making (and reading), dropping and
// deleting the shared one happen under this lock; an editor that holds a
// reference uses it without. New instances read the template's size while
// an open editor builds views from the same tree, which the lookups would
// grow: the first editor completes it before it lets the lock go.
std::mutex sharedDescriptionLock;

const char* const kDescriptionName = "corvina.uidesc";
const char* const kMainTemplate = "view";
// The window and its offscreen are bitmaps of the editor's size, so a size
// past the bitmap bounds (a damaged or hostile description) would take
// gigabytes: such an editor has no size.
bool isTooLarge(const CRect& size)
{
    return !axo::isWithinBitmapBounds(std::max(size.getWidth(), 1.0), std::max(size.getHeight(), 1.0));
}

// The number range each digit display shows.
struct DigitRange
{
    int32 tag;
    int32 minimum;
    int32 maximum;
};
constexpr DigitRange kDigitRanges[] = {
    {kEditorChannel, 1, 16},
    {kOutputPair, 1, 4},
    {kProgram, 1, 128},
    {kPolyphony, 1, 64},
};

const DigitRange* digitRangeOf(int32 tag)
{
    for (const DigitRange& range : kDigitRanges)
        if (range.tag == tag)
            return &range;
    return nullptr;
}

// What each step button moves, by how many numbers.
struct Step
{
    int32 parameter;
    int32 numbers;
};
constexpr Step kSteps[OxanEditor::kLastStepTag - OxanEditor::kFirstStepTag + 1] = {
    {kEditorChannel, 1}, {kEditorChannel, -1}, {kOutputPair, 1}, {kOutputPair, -1}, {kProgram, 1},
    {kProgram, -1},      {kProgram, 10},       {kProgram, -10},  {kPolyphony, 1},   {kPolyphony, -1},
};

bool isCustomView(const UIAttributes& attributes, const char* name)
{
    const std::string* const customName = attributes.getAttributeValue("custom-view-name");
    return customName && *customName == name;
}

} // namespace

OxanEditor::OxanEditor(Oxan* effect) : AEffGUIEditor(effect)
{
    rect = {0, 0, 0, 0};
    const std::lock_guard<std::mutex> hold(sharedDescriptionLock);
    if (sharedDescription) {
        sharedDescription->retain();
    } else {
        sharedDescription = new UIDescription(ResourceDescription(kDescriptionName));
        // A description that fails to read is empty, or keeps what was read.
        sharedDescription->parse();
        sharedDescription->addLookupSections();
    }
    if (UIAttributes* const attributes = sharedDescription->getTemplateAttributes(kMainTemplate)) {
        CPoint extent;
        attributes->getPointAttribute("size", extent);
        if (extent.x >= 0 && extent.y >= 0 && !isTooLarge(CRect(CPoint(), extent))) {
            rect.right = int16_t(extent.x);
            rect.bottom = int16_t(extent.y);
        }
    }
}

OxanEditor::~OxanEditor()
{
    // The effect deletes its editor after its engine: whatever closing the
    // frame reports (a name being typed) is dropped.
    effectGone = true;
    if (frame)
        close();
    releaseKeptViews();
    const std::lock_guard<std::mutex> hold(sharedDescriptionLock);
    if (sharedDescription) {
        const int32 references = sharedDescription->referenceCount();
        sharedDescription->release();
        if (references == 1)
            sharedDescription = nullptr;
    }
}

Oxan* OxanEditor::oxan() const
{
    return effectGone ? nullptr : static_cast<Oxan*>(effect);
}

int32 OxanEditor::currentProgram()
{
    return Oxan::programForValue(oxan()->getEditorParameter(kProgram));
}

std::string OxanEditor::cutProgramName(const std::string& name)
{
    if (name.size() <= kMaxNameBytes)
        return name;
    CUtf8Iterator characters(name);
    size_t cut = 0;
    for (;;) {
        const uint8_t* const next = characters.next();
        const size_t length = size_t(next - characters.begin());
        if (next == nullptr || length > kMaxNameBytes || length == cut)
            break;
        cut = length;
    }
    return name.substr(0, cut);
}

void OxanEditor::releaseKeptViews()
{
    for (CControl* control : controls)
        control->release();
    controls.clear();
    for (CControl* light : leds)
        light->release();
    leds.clear();
    programNameEdit = nullptr;
    programMenu = nullptr;
}

bool OxanEditor::open(void* window)
{
    if (window == nullptr)
        return false;
    if (frame)
        close();
    AEffGUIEditor::open(window);
    std::fill(std::begin(ledStates), std::end(ledStates), 1);
    if (!sharedDescription)
        return false;
    CView* const view = sharedDescription->createView(kMainTemplate, this);
    if (!view || isTooLarge(view->viewSize())) {
        if (view)
            view->release();
        releaseKeptViews();
        return false;
    }
    frame = new CFrame(view->viewSize(), window, static_cast<LatticeEditorInterface*>(this));
    frame->addView(view);
    updateControls();
    fillProgramMenu();
    return true;
}

void OxanEditor::close()
{
    // The fields go first: closing the frame ends a running text edit, which reports.
    releaseKeptViews();
    if (frame) {
        frame->close();
        frame = nullptr;
    }
}

void OxanEditor::idle()
{
    // The redraw first: what this idle takes from the effect is drawn at the next one.
    AEffGUIEditor::idle();
    if (Oxan* const synth = oxan()) {
        for (int32 channel = 0; channel < kLightCount; ++channel) {
            const int32 activity = synth->channelActivity[channel].load(std::memory_order_relaxed);
            if (activity == ledStates[channel])
                continue;
            ledStates[channel] = activity;
            if (size_t(channel) < leds.size())
                leds[channel]->setValue(activity == 0 ? 1.f : 0.f);
        }
        if (synth->parametersChanged.exchange(0))
            updateControls();
    }
}

void OxanEditor::showProgramName()
{
    // Never while the user types into it: the change would overwrite the typing.
    if (!programNameEdit || programNameEdit->isEditing() || !oxan())
        return;
    char name[kProgramNameSize] = {};
    if (!oxan()->getProgramNameAt(-1, currentProgram(), name))
        name[0] = 0;
    programNameEdit->setText(name);
}

void OxanEditor::updateControls()
{
    Oxan* const synth = oxan();
    if (!synth)
        return;
    for (CControl* control : controls)
        if (control->getTag() <= kLastParameterTag)
            control->setValue(synth->getEditorParameter(control->getTag()));
    showProgramName();
    if (synth->programNamesChanged.exchange(0))
        fillProgramMenu();
}

void OxanEditor::fillProgramMenu()
{
    Oxan* const synth = oxan();
    if (!programMenu || !synth)
        return;
    programMenu->removeAllEntries();
    for (int32 program = 0; program < kProgramCount; ++program) {
        char name[kProgramNameSize] = {};
        if (!synth->getProgramNameAt(-1, program, name))
            name[0] = 0;
        char entry[kProgramNameSize + 8];
        std::snprintf(entry, sizeof(entry), "%3d %s", int(program + 1), name);
        programMenu->addTitleEntry(entry, program, 0);
    }
    programMenu->setValue(float(currentProgram()));
}

void OxanEditor::stepParameter(int32 stepTag)
{
    const Step& step = kSteps[stepTag - kFirstStepTag];
    const DigitRange& range = *digitRangeOf(step.parameter);
    Oxan* const synth = oxan();
    // One number (or ten) of what the digit shows, and the value the digit
    // itself would set for it: value steps of the same size do not land on
    // the numbers the engine truncates to.
    const int32 shown = CDigit::numberForValue(synth->getEditorParameter(step.parameter), range.minimum, range.maximum);
    const int32 number = std::clamp(shown + step.numbers, range.minimum, range.maximum);
    synth->setEditorParameter(step.parameter,
                              float((number - range.minimum) * (1.0 / (range.maximum - range.minimum))));
    updateControls();
    if (frame)
        frame->invalidate();
}

void OxanEditor::valueChanged(CControl* control)
{
    Oxan* const synth = oxan();
    if (!synth || !control)
        return;
    const float value = control->getValue();
    const int32 tag = control->getTag();
    switch (tag) {
    case kEditorChannel:
    case kProgram:
        synth->setEditorParameter(tag, value);
        updateControls();
        return;
    case kCopyProgram:
    case kPasteProgram:
    case kSwapProgram:
        if (value != 0) {
            synth->setEditorParameter(tag, value);
            updateControls();
        }
        return;
    case kProgramNameTag:
        // The reporting field: close() has already forgotten programNameEdit
        // when the frame's close ends a running edit.
        if (CTextLabel* const field = dynamic_cast<CTextLabel*>(control)) {
            const char* const text = field->getText();
            synth->renameProgram(currentProgram(), cutProgramName(text ? text : "").c_str());
        }
        return;
    case kProgramMenuTag:
        if (COptionMenu* const menu = dynamic_cast<COptionMenu*>(control)) {
            const int32 index = menu->getCurrentIndex(false);
            if (index < 0 || index >= kProgramCount)
                return;
            synth->setEditorParameter(kProgram, index == kProgramCount - 1 ? 1.f : float(index / 127.0));
            updateControls();
            if (frame)
                frame->invalidate();
        }
        return;
    default:
        break;
    }
    if (tag >= kFirstStepTag && tag <= kLastStepTag) {
        if (value != 0)
            stepParameter(tag);
    } else if (tag >= 0 && tag <= kLastParameterTag) {
        synth->setParameterAndNotify(tag, value);
    }
}

CView* OxanEditor::createView(const UIAttributes& attributes, IUIDescription*)
{
    if (isCustomView(attributes, "digit2"))
        return new CDigit(CRect(), this, -2, nullptr, 2);
    if (isCustomView(attributes, "digit3"))
        return new CDigit(CRect(), this, -2, nullptr, 3);
    return nullptr;
}

CView* OxanEditor::verifyView(CView* view, const UIAttributes& attributes, IUIDescription*)
{
    CControl* const control = dynamic_cast<CControl*>(view);
    if (!control)
        return view;
    const int32 tag = control->getTag();
    if (tag < 0) {
        if (isCustomView(attributes, "led")) {
            control->retain();
            leds.push_back(control);
            control->setMouseEnabled(false);
        }
        return view;
    }
    if (tag == kDroppedTag) {
        view->release();
        return nullptr;
    }
    control->retain();
    controls.push_back(control);
    if (const DigitRange* const range = digitRangeOf(tag)) {
        if (CDigit* const digit = dynamic_cast<CDigit*>(control)) {
            digit->setMin(float(range->minimum));
            digit->setMax(float(range->maximum));
        }
    } else if (tag == kProgramNameTag) {
        if (CTextEdit* const field = dynamic_cast<CTextEdit*>(control)) {
            programNameEdit = field;
            showProgramName();
        }
    } else if (tag == kProgramMenuTag) {
        if (COptionMenu* const menu = dynamic_cast<COptionMenu*>(control))
            programMenu = menu;
    } else if (tag == kVersionTag) {
        if (CTextLabel* const label = dynamic_cast<CTextLabel*>(control))
            label->setText(kVersionText);
    }
    return view;
}

void OxanEditor::beginEdit(int32 tag)
{
    if (Oxan* const synth = oxan()) {
        const int32 hostIndex = synth->hostParameterIndex(tag);
        if (hostIndex >= 0)
            AEffGUIEditor::beginEdit(hostIndex);
    }
}

void OxanEditor::endEdit(int32 tag)
{
    if (Oxan* const synth = oxan()) {
        const int32 hostIndex = synth->hostParameterIndex(tag);
        if (hostIndex >= 0)
            AEffGUIEditor::endEdit(hostIndex);
    }
}

} // namespace Quillmark
