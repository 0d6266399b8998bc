// Corvina's editor on the synth harness's effect, opened on the recording
// platform frame from a small description in a bundle folder the test
// writes. The bitmaps are flat colours that name what is shown: each digit
// cell, each knob frame and each light state its own colour.
#pragma once

#include "SynthHarness.h"

#include "lattice/controls/CControl.h"
#include "lattice/core/CFrame.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/uidescription/ViewCreators.h"
#include "synth/editor/CDigit.h"
#include "synth/editor/OxanEditor.h"
#include "tests/support/QuartzCanvas.h"
#include "tests/support/RecordingPlatformFrame.h"
#include "tests/support/StandinScope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace EditorTest {

using namespace Lattice;
using namespace LatticeTest;

constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 200;
constexpr int kKnobFrames = 5;
constexpr int kKnobSize = 30;

inline CColor digitColour(int digit)
{
    return CColor(uint8_t(20 + 23 * digit), uint8_t(240 - 20 * digit), 90);
}
inline CColor knobFrameColour(int frame)
{
    return CColor(200, uint8_t(10 + 50 * frame), 60);
}
const CColor kSoundingColour(0, 250, 0);
const CColor kDarkColour(50, 20, 20);
const CColor kOffColour(90, 90, 250);
const CColor kOnColour(250, 250, 90);
const CColor kBackgroundColour(16, 32, 48);

// Where the fixture puts its views (frame coordinates).
struct Place
{
    int x, y, width, height;
    CPoint centre() const { return CPoint(x + width / 2, y + height / 2); }
};
constexpr Place kCutoffKnob = {10, 10, kKnobSize, kKnobSize};   // tag 16
constexpr Place kMonoButton = {50, 10, 20, 20};                 // tag 36
constexpr Place kVolumeKnob = {80, 10, kKnobSize, kKnobSize};   // tag 44
constexpr Place kChannelDigit = {10, 60, 26, 20};               // 38
constexpr Place kPairDigit = {40, 60, 26, 20};                  // 42
constexpr Place kProgramDigit = {70, 60, 39, 20};               // 43
constexpr Place kPolyphonyDigit = {120, 60, 26, 20};            // 46
inline Place stepButton(int index) { return {10 + 20 * index, 90, 15, 15}; }      // 1000 + index
inline Place commandButton(int index) { return {250 + 20 * index, 90, 15, 15}; }  // 39 + index
constexpr Place kNameField = {10, 130, 150, 18};                // 2000
constexpr Place kProgramMenu = {170, 130, 150, 18};             // 2001
constexpr Place kVersionLabel = {330, 130, 60, 18};             // 2002
constexpr Place kDroppedView = {330, 10, 20, 20};               // 2003
inline Place light(int channel) { return {10 + 14 * channel, 170, 10, 10}; }

// The description's text for `size` of the template "view" (null: no template).
std::string fixtureDescription(const char* templateSize = "400, 200");

// Writes a bundle folder with "corvina.uidesc" and the fixture's bitmaps.
void writeBundle(const std::filesystem::path& root, const std::string& description);

class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture();
    ~EditorFixture() override;

    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // A new editor for the harness's effect (owned by the effect).
    Quillmark::OxanEditor* makeEditor();
    // makeEditor, then opened; fails the test when it does not open.
    Quillmark::OxanEditor* openEditor();
    static void* window()
    {
        static int nativeParent = 1;
        return &nativeParent;
    }

    RecordingPlatformFrame* platform() const { return RecordingPlatformFrame::last(); }
    // The first control with that tag under the editor's frame, or null.
    CControl* control(int32 tag) const;
    template <class View>
    View* controlAs(int32 tag) const
    {
        return dynamic_cast<View*>(control(tag));
    }
    CFrame* frame() const { return editor ? editor->getFrame() : nullptr; }
    // What a digit display shows now.
    int32 shownNumber(int32 tag) const;

    // The user's mouse through the frame's callbacks.
    CMouseEventResult mouseDown(const CPoint& where, CButtonState buttons = kLButton);
    CMouseEventResult mouseMoved(const CPoint& where, CButtonState buttons = kLButton);
    CMouseEventResult mouseUp(const CPoint& where, CButtonState buttons = kLButton);
    void click(const Place& place);

    std::vector<SynthTest::HostEvent> hostEvents(int32_t code) const;

    AxoTest::StandinScope standin;
    RecordingPlatformFrameScope platformFrames;
    MacPlatformScope macPlatform;
    SynthTest::Harness harness;
    Quillmark::OxanEditor* editor = nullptr;

public:
    static std::filesystem::path bundleRoot;
};

} // namespace EditorTest
