// Corvina's editor opened from the fixture description: what it keeps and
// shows, how it follows the effect, how steps, the menu and the name field
// edit the program, the lights, and its life beside the effect's.
#include "EditorFixture.h"

#include "lattice/controls/COptionMenu.h"
#include "lattice/controls/CTextEdit.h"
#include "lattice/controls/CTextLabel.h"
#include "lattice/plugin-binding/AEffGUIEditor.h"
#include "lattice/uidescription/UIDescription.h"
#include "synth/OxanVoices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace EditorTest {
namespace {

using Quillmark::OxanEditor;

std::string programName(Quillmark::Oxan& synth, int32_t program)
{
    char name[Quillmark::kProgramNameSize] = {};
    synth.getProgramNameAt(-1, program, name);
    return name;
}

std::string menuTitle(COptionMenu* menu, int32 index)
{
    CMenuItem* const item = menu ? menu->getEntry(index) : nullptr;
    return item ? item->getTitle() : "<none>";
}

const AxoKeyCode kReturn = {0, kVirtualKeyReturn, 0, {0, 0}};

using OxanEditorTest = EditorFixture;

// Checks the editor as the fixture description builds it. The rectangle is known before any window
// exists. Opening keeps the bound controls in a fixed tag order. There are 16 lights, one per
// channel. Each digit has its range. The program menu has 128 titled entries and follows the
// current program. The name field and the tag 2002 label show text, and tag 2003 is bound to
// nothing.
TEST_F(OxanEditorTest, TheDescriptionGivesTheRectangleTheBoundControlsAndWhatTheyShow)
{
    Quillmark::Oxan& synth = harness.synth();
    synth.renameProgram(5, "Glass Bells");
    synth.renameProgram(127, "Last One");
    // The program parameter is the index over 127 steps, so 5/127 selects program 5, which is the
    // sixth in the menu.
    synth.setEditorParameter(Quillmark::kProgram, 5.f / 127);

    makeEditor();
    AxoEditorRect* rect = nullptr;
    // The rectangle is asked for while the editor is only made, not opened: the size comes from
    // the description, not from a frame.
    ASSERT_EQ(harness.request(kAxoRequestEditorGetRect, 0, 0, &rect), 1);   // before open
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(rect->right, kEditorWidth);

    ASSERT_EQ(harness.request(kAxoRequestEditorOpen, 0, 0, window()), 1);
    std::vector<int32> kept;
    for (CControl* control : editor->keptControls())
        kept.push_back(control->getTag());
    // Order matters here: keptControls is compared as a sequence, so a reordered description fails
    // even with the same tags.
    const std::vector<int32> expected = {16,   36,   44,   38,   42,   43,   46,   1000, 1001, 1002, 1003, 1004,
                                         1005, 1006, 1007, 1008, 1009, 39,   40,   41,   2000, 2001, 2002};
    EXPECT_EQ(kept, expected);

    // Each light sits at its channel's x from light(channel) and takes no mouse input; lights only
    // display.
    ASSERT_EQ(editor->lights().size(), 16u);
    for (int channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(editor->lights()[size_t(channel)]->viewSize().left, light(channel).x) << channel;
        EXPECT_FALSE(editor->lights()[size_t(channel)]->isMouseEnabled()) << channel;
    }

    const struct
    {
        int32 tag, minimum, maximum;
    } ranges[] = {{38, 1, 16}, {42, 1, 4}, {43, 1, 128}, {46, 1, 64}};
    for (const auto& range : ranges) {
        const CDigit* const digit = controlAs<CDigit>(range.tag);
        ASSERT_NE(digit, nullptr) << range.tag;
        EXPECT_EQ(digit->getMinNumber(), range.minimum) << range.tag;
        EXPECT_EQ(digit->getMaxNumber(), range.maximum) << range.tag;
    }

    COptionMenu* const menu = editor->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 128);
    // Titles are the one-based number right-aligned to three characters, a space, then the name:
    // index 0 gives "  1 ", index 127 gives "128 ".
    EXPECT_EQ(menuTitle(menu, 0), "  1 " + programName(synth, 0));
    EXPECT_EQ(menuTitle(menu, 5), "  6 Glass Bells");
    EXPECT_EQ(menuTitle(menu, 127), "128 Last One");
    EXPECT_EQ(menu->getCurrentIndex(), 5);

    ASSERT_NE(editor->nameField(), nullptr);
    EXPECT_STREQ(editor->nameField()->getText(), "Glass Bells");
    ASSERT_NE(controlAs<CTextLabel>(2002), nullptr);
    // Tag 2002 is a text label showing this version string, and no control with tag 2003 is kept.
    EXPECT_STREQ(controlAs<CTextLabel>(2002)->getText(), "2.0.0.34");
    EXPECT_EQ(control(2003), nullptr);
}

// A host set through the record's entry point leaves the knob untouched until idle() runs. A set
// on the same control tag for another channel never moves the knob showing the current channel.
TEST_F(OxanEditorTest, AHostSetReachesTheKnobAtTheNextIdleUnlessItIsAnotherChannels)
{
    openEditor();
    CControl* const cutoff = control(16);
    ASSERT_NE(cutoff, nullptr);
    harness.record()->setParameterEntry(harness.record(), 16, 0.8f);
    EXPECT_NE(cutoff->getValue(), 0.8f);
    editor->idle();
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.8f);

    // 16 + 37 is the cutoff's host index one channel on; the knob still shows the first channel,
    // so it keeps 0.8.
    harness.record()->setParameterEntry(harness.record(), 16 + 37, 0.3f);   // channel 2's
    editor->idle();
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.8f);
}

// Changing the channel digit swaps every knob to that channel's values and sends no host gesture.
// A knob drag afterwards reports begin, automate and end on the host index of the channel now
// shown, not the first channel's.
TEST_F(OxanEditorTest, SwitchingTheChannelShowsItsValuesAndAKnobGestureUsesItsHostIndex)
{
    openEditor();
    CControl* const cutoff = control(16);
    ASSERT_NE(cutoff, nullptr);
    const int32 channel2Cutoff = 16 + 37;
    harness.record()->setParameterEntry(harness.record(), channel2Cutoff, 0.3f);
    editor->idle();
    // Cleared here so the set and idle above do not count as gestures below.
    SynthTest::recordedHostEvents().clear();

    // A drag on the channel's ones column, one step up.
    const CPoint ones(kChannelDigit.x + 20, kChannelDigit.y + 10);
    EXPECT_EQ(mouseDown(ones), kMouseEventHandled);
    mouseMoved(CPoint(ones.x, ones.y - 10));
    mouseUp(CPoint(ones.x, ones.y - 10));
    // The digit now reads 2 and the cutoff knob shows channel 2's value, 0.3, set on the host side
    // before the switch.
    EXPECT_EQ(shownNumber(38), 2);
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.3f);
    // The channel is no host parameter: no gesture (host index 38 is channel 2's Glide).
    EXPECT_TRUE(hostEvents(kAxoHostBeginEdit).empty());
    EXPECT_TRUE(hostEvents(kAxoHostEndEdit).empty());

    // Step button 1 lowers and step button 0 raises the channel. Each switch reloads the knob: 1
    // shows the first channel's cutoff, 2 brings back 0.3.
    click(stepButton(1));   // channel down
    EXPECT_EQ(shownNumber(38), 1);
    EXPECT_NE(cutoff->getValue(), 0.3f);
    click(stepButton(0));   // and up again
    EXPECT_EQ(shownNumber(38), 2);
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.3f);
    EXPECT_TRUE(hostEvents(kAxoHostBeginEdit).empty());

    // A linear drag of 40 pixels over a 200-pixel range moves the value by 0.2. From channel 2's
    // 0.3 it reaches 0.5, which is the last automate value and the value the synth ends with.
    editor->setKnobDragStyle(2);   // linear: 200 pixels for the range
    const CPoint centre = kCutoffKnob.centre();
    mouseDown(centre);
    mouseMoved(CPoint(centre.x + 40, centre.y));
    mouseUp(CPoint(centre.x + 40, centre.y));
    // Put back so the drag style does not outlast this test.
    editor->setKnobDragStyle(0);
    const std::vector<SynthTest::HostEvent>& events = SynthTest::recordedHostEvents();
    // At least a begin, one automate and an end.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().code, kAxoHostBeginEdit);
    EXPECT_EQ(events.front().index, channel2Cutoff);
    EXPECT_EQ(events.back().code, kAxoHostEndEdit);
    EXPECT_EQ(events.back().index, channel2Cutoff);
    // Every event between begin and end is an automate on the same host index.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].code, kAxoHostAutomate);
        EXPECT_EQ(events[i].index, channel2Cutoff);
    }
    EXPECT_FLOAT_EQ(events[events.size() - 2].option, 0.5f);
    EXPECT_FLOAT_EQ(harness.synth().getParameter(channel2Cutoff), 0.5f);
}

// Every step button is tried from every start number of its digit. The shown number must move by
// the button's step and stop at the digit's limits.
TEST_F(OxanEditorTest, StepButtonsMoveTheShownNumberByOneOrTenWithinTheDigitsRange)
{
    openEditor();
    Quillmark::Oxan& synth = harness.synth();
    // Only the press, value 1, acts; the release sends 0 through valueChanged and must change
    // nothing.
    auto press = [&](int32 tag) {
        CControl* const button = control(tag);
        ASSERT_NE(button, nullptr) << tag;
        button->setValue(1.f);
        editor->valueChanged(button);
        button->setValue(0.f);
        editor->valueChanged(button);   // the release reports 0: nothing
    };
    struct Step
    {
        int32 tag, parameter, maximum;
    };
    // Tag of the button, parameter of the digit it moves, and that digit's largest number. moves[]
    // runs in the same order: 1006 and 1007 step the program by ten.
    const Step steps[] = {
        {1000, 38, 16}, {1001, 38, 16}, {1002, 42, 4},  {1003, 42, 4},  {1004, 43, 128},
        {1005, 43, 128}, {1006, 43, 128}, {1007, 43, 128}, {1008, 46, 64}, {1009, 46, 64},
    };
    const int32 moves[] = {1, -1, 1, -1, 1, -1, 10, -10, 1, -1};
    for (size_t s = 0; s < std::size(steps); ++s) {
        const Step& step = steps[s];
        for (int32 start = 1; start <= step.maximum; ++start) {
            // Start number to parameter value: (start − 1)/(maximum − 1). For example, channel 3
            // of 16 is 2/15.
            synth.setEditorParameter(step.parameter, float((start - 1) / double(step.maximum - 1)));
            editor->updateControls();
            ASSERT_EQ(shownNumber(step.parameter), start) << step.tag;
            press(step.tag);
            harness.engine();   // as the audio thread would: takes what the editor queued
            // Clamped at both ends: program 125 plus ten shows 128, and 1 minus one stays 1.
            const int32 wanted = std::clamp(start + moves[s], 1, step.maximum);
            EXPECT_EQ(shownNumber(step.parameter), wanted) << "tag " << step.tag << " from " << start;
        }
    }
    // The engine took the numbers shown: the editor channel and the voice limit.
    synth.setEditorParameter(38, 3.f / 15);
    press(1001);
    EXPECT_EQ(harness.engine()->getEditorChannel(), 2);
    // 0.5 across 1..64 lands at 32.5 and shows 33. One step down shows 32, and the engine takes
    // that same 32 as its voice limit, with no offset.
    synth.setEditorParameter(46, 0.5f);   // shows 33
    editor->updateControls();
    press(1009);
    EXPECT_EQ(shownNumber(46), 32);
    EXPECT_EQ(harness.engine()->getPolyphonyLimit(), 32);
}

// The scripted platform picks an entry when the menu pops. The choice sets the program parameter,
// the digit, and the menu's current index. The menu is rebuilt during that choice, so later
// renames appear and the count stays 128.
TEST_F(OxanEditorTest, AMenuChoiceSelectsTheProgramAndRebuildsTheMenuFromInsideItsOwnChoice)
{
    openEditor();
    Quillmark::Oxan& synth = harness.synth();
    COptionMenu* const menu = editor->menu();
    ASSERT_NE(menu, nullptr);
    // Renaming on the synth side does not touch the menu's titles; only a rebuild reads them
    // again.
    synth.renameProgram(5, "Renamed Meanwhile");   // shows only once the menu is rebuilt
    EXPECT_NE(menuTitle(menu, 5), "  6 Renamed Meanwhile");

    // Queues the entry the fake platform returns for the next popup of this menu.
    platform()->menuScript.push_back({menu, 127});
    click(kProgramMenu);
    ASSERT_EQ(platform()->poppedMenus.size(), 1u);
    // Entry 127 becomes 127/127, exactly 1.0, and the digit shows 128.
    EXPECT_EQ(synth.getEditorParameter(Quillmark::kProgram), 1.0f);
    EXPECT_EQ(shownNumber(43), 128);
    EXPECT_EQ(menuTitle(menu, 5), "  6 Renamed Meanwhile");
    EXPECT_EQ(menu->getCurrentIndex(), 127);
    // Rebuilding inside the menu's own choice leaves exactly 128 entries, not a second set.
    EXPECT_EQ(menu->getNbEntries(), 128);

    platform()->menuScript.push_back({menu, 0});
    click(kProgramMenu);
    EXPECT_EQ(synth.getEditorParameter(Quillmark::kProgram), 0.0f);
    EXPECT_EQ(shownNumber(43), 1);
    EXPECT_EQ(menu->getCurrentIndex(), 0);
}

TEST_F(OxanEditorTest, ANameTypedIntoTheFieldRenamesTheProgramCutAtACharacter)
{
    openEditor();
    Quillmark::Oxan& synth = harness.synth();
    COptionMenu* const menu = editor->menu();
    // Program 3 is made current and idle() brings the editor to it, so the field edits program 3.
    synth.setEditorParameter(Quillmark::kProgram, 3.f / 127);
    editor->idle();

    // The click on the name field opens the platform's text edit that the test types into.
    click(kNameField);
    ASSERT_NE(platform()->textEdit, nullptr);
    platform()->textEdit->type("Warm Pad");
    platform()->textEdit->pressKey(kReturn);
    EXPECT_EQ(programName(synth, 3), "Warm Pad");
    // The synth holds the new name as soon as Return is pressed; the menu title catches up only at
    // the next idle().
    EXPECT_NE(menuTitle(menu, 3), "  4 Warm Pad");   // until the next idle
    editor->idle();
    EXPECT_EQ(menuTitle(menu, 3), "  4 Warm Pad");

    // 62 letters and a two-byte character: the character does not fit in 63 bytes.
    const std::string letters(62, 'a');
    click(kNameField);
    // 62 + 2 bytes would be 64, past 63. The cut falls before the two-byte character rather than
    // through it, and "tail" after it is dropped too.
    platform()->textEdit->type(letters + "\xC3\xA9" + "tail");
    platform()->textEdit->pressKey(kReturn);
    EXPECT_EQ(programName(synth, 3), letters);
    editor->idle();
    EXPECT_EQ(menuTitle(menu, 3), "  4 " + letters);
    // 60 bytes plus a three-byte character is exactly the 63-byte limit, so the character stays
    // whole and only "x" is cut.
    EXPECT_EQ(OxanEditor::cutProgramName(std::string(60, 'b') + "\xE2\x82\xAC" + "x"),
              std::string(60, 'b') + "\xE2\x82\xAC");   // exactly 63 bytes
}

// A controller that reaches the engine while the name field is being edited must not replace or
// close the half-typed text at idle(). Return still stores it as program 0's name.
TEST_F(OxanEditorTest, AControllerChangeWhileTypingLeavesTheTypedTextAlone)
{
    openEditor();
    click(kNameField);
    ASSERT_NE(platform()->textEdit, nullptr);
    platform()->textEdit->type("Half Typed");
    // Controller 74 on the first channel, applied by the 64-frame block so idle() has a change to
    // show.
    harness.controller(0, 74, 100);
    harness.process(64);
    editor->idle();
    ASSERT_NE(platform()->textEdit, nullptr);
    EXPECT_EQ(platform()->textEdit->text, "Half Typed");
    EXPECT_TRUE(editor->nameField()->isEditing());
    platform()->textEdit->pressKey(kReturn);
    EXPECT_EQ(programName(harness.synth(), 0), "Half Typed");
}

// Lights show 1 for dark and 0 for lit. A note on channel index 2 lights only that light. The
// light goes dark again at the first idle() after the synth's activity for that channel falls to
// zero.
TEST_F(OxanEditorTest, ANoteOnChannelThreeLightsItsLightUntilTheNoteHasEnded)
{
    openEditor();
    const std::vector<CControl*>& lights = editor->lights();
    ASSERT_EQ(lights.size(), 16u);
    editor->idle();
    for (CControl* light : lights)
        EXPECT_EQ(light->getValue(), 1.f);   // dark

    harness.noteOn(2, 60, 100);
    harness.process(512);
    editor->idle();
    for (size_t channel = 0; channel < 16; ++channel)
        EXPECT_EQ(lights[channel]->getValue(), channel == 2 ? 0.f : 1.f) << channel;

    harness.noteOff(2, 60);
    int blocks = 0;
    // Blocks run until channel 2's activity reaches zero. The cap of 2000 blocks, 1,024,000
    // frames, keeps a note that never ends from hanging the test.
    do {
        harness.process(512);
    } while (harness.synth().channelActivity[2] != 0 && ++blocks < 2000);
    editor->idle();
    EXPECT_EQ(lights[2]->getValue(), 1.f);
}

TEST_F(OxanEditorTest, CloseAndOpenKeepOneFrameAndTwoEditorsShareOneDescription)
{
    openEditor();
    // Closing drops the frame and empties everything the editor kept from it.
    editor->close();
    EXPECT_EQ(frame(), nullptr);
    EXPECT_TRUE(editor->keptControls().empty());
    EXPECT_TRUE(editor->lights().empty());
    EXPECT_EQ(editor->menu(), nullptr);
    EXPECT_TRUE(editor->open(window()));
    // A second open replaces the first frame: the counts below match a single open, 23 controls
    // and 16 lights, not double.
    EXPECT_TRUE(editor->open(window()));   // closes the first frame
    EXPECT_EQ(editor->keptControls().size(), 23u);
    EXPECT_EQ(editor->lights().size(), 16u);
    // Open fails without a window.
    EXPECT_FALSE(editor->open(nullptr));
    UIDescription* const shared = OxanEditor::getSharedDescription();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->referenceCount(), 1);

    auto other = std::make_unique<SynthTest::Harness>();
    // A second editor on another harness shares the same description object and raises its count
    // from one to two.
    OxanEditor* const second = new OxanEditor(&other->synth());
    EXPECT_EQ(OxanEditor::getSharedDescription(), shared);
    EXPECT_EQ(shared->referenceCount(), 2);
    EXPECT_TRUE(second->open(window()));
    // Destroying the harness deletes its open editor, and the shared description falls back to one
    // reference, still the same object.
    other.reset();   // deletes the second editor, open
    EXPECT_EQ(OxanEditor::getSharedDescription(), shared);
    EXPECT_EQ(shared->referenceCount(), 1);
}

// An effect is destroyed while its editor is open with text typed but not committed. No host event
// comes of it, so the text is never stored. With no fixture editor made in this test, the shared
// description and pluginBundle are both null afterwards.
TEST_F(OxanEditorTest, TheEffectDestroyedWithItsEditorOpenAndTypedIntoCallsNothingOfIt)
{
    auto other = std::make_unique<SynthTest::Harness>();
    OxanEditor* const doomed = new OxanEditor(&other->synth());
    ASSERT_TRUE(doomed->open(window()));
    CPoint where = kNameField.centre();
    // Presses and releases go straight through the platform callback, as no fixture frame is open
    // here.
    platform()->callback->platformOnMouseDown(where, kLButton);
    platform()->callback->platformOnMouseUp(where, kLButton);
    ASSERT_NE(platform()->textEdit, nullptr);
    platform()->textEdit->type("Never Stored");
    SynthTest::recordedHostEvents().clear();
    other.reset();
    EXPECT_TRUE(SynthTest::recordedHostEvents().empty());
    EXPECT_EQ(OxanEditor::getSharedDescription(), nullptr);
    EXPECT_EQ(pluginBundle, nullptr);
}

// ---------------------------------------------------------------------------
// Descriptions that give no editor
// ---------------------------------------------------------------------------
std::filesystem::path gOtherBundle;
// Bundle finder for the editors made below: resolves the bundle above an executable path inside
// the temporary bundle written for each case.
CFBundleRef otherBundle()
{
    return bundleAboveExecutable((gOtherBundle / "Contents" / "MacOS" / "Corvina").string().c_str());
}

// A size past what any screen shows (16,384 points a side, 64 Mpixel in all:
// the window is a bitmap of that size) is no size, and such an editor does
// not open, whatever the host does with its rectangle.
TEST_F(OxanEditorTest, ASizeOutOfRangeOrNoTemplateLeavesTheRectangleEmpty)
{
    // Each case gives the description's size text, whether open succeeds, and the rectangle's
    // expected right and bottom, 0 unless given. 8192 × 8192 is the 64 Mpixel limit, so 8192 ×
    // 8193 is one row past it.
    const struct
    {
        const char* name;
        std::string description;
        bool opens;
        int16_t right = 0;
        int16_t bottom = 0;
    } cases[] = {
        {"too wide", fixtureDescription("40000, 100"), false},
        {"past the screen bound", fixtureDescription("20000, 20000"), false},
        {"one past the bound in height", fixtureDescription("100, 16385"), false},
        {"both sides at the bound, past the pixels", fixtureDescription("16384, 16384"), false},
        {"one row past the pixels", fixtureDescription("8192, 8193"), false},
        {"at the bound", fixtureDescription("16384, 100"), true, 16384, 100},
        {"negative", fixtureDescription("-5, 100"), true},
        {"no size", fixtureDescription("nothing"), true},
        {"no template", fixtureDescription(nullptr), false},
        {"not a description", "<broken", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id keeps concurrent test processes from sharing one bundle path.
        gOtherBundle =
            std::filesystem::path(testing::TempDir()) / ("CorvinaEditorOther-" + std::to_string(getpid()) + ".bundle");
        std::filesystem::remove_all(gOtherBundle);
        writeBundle(gOtherBundle, c.description);
        // From here new editors read their description from the bundle just written.
        setPluginBundleFinder(otherBundle);
        {
            // The inner scope ends the harness before the bundle is removed; its destruction also
            // deletes the editor made for it.
            SynthTest::Harness other;
            OxanEditor* const tried = new OxanEditor(&other.synth());
            AxoEditorRect* rect = nullptr;
            tried->getEditorRect(&rect);
            EXPECT_EQ(rect->right, c.right);
            EXPECT_EQ(rect->bottom, c.bottom);
            EXPECT_EQ(tried->open(window()), c.opens);
        }
        std::filesystem::remove_all(gOtherBundle);
    }
}

// ---------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------
::testing::AssertionResult pixelIs(const RGBAImage& image, const CPoint& at, const CColor& expected)
{
    // Compares only red, green and blue, each within 3 of the expected value; on failure it
    // reports the pixel's actual colour.
    const uint8_t* const p = image.at(int(at.x), int(at.y));
    const int wanted[3] = {expected.red, expected.green, expected.blue};
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - wanted[c]) > 3)
            return ::testing::AssertionFailure() << "pixel " << at.x << "," << at.y << " is " << int(p[0]) << ","
                                                 << int(p[1]) << "," << int(p[2]);
    return ::testing::AssertionSuccess();
}

// The middle of cell k of a digit display.
CPoint digitCell(const Place& place, int k)
{
    // Cells are 13 points wide; +5, +10 lands inside cell k, so k = 2 samples place.x + 31.
    return CPoint(place.x + 13 * k + 5, place.y + 10);
}

TEST_F(OxanEditorTest, TheFrameDrawsTheDigitsTheDarkLightsAndTheKnobsFrame)
{
    openEditor();
    editor->idle();
    QuartzCanvas canvas(kEditorWidth, kEditorHeight);
    // The frame draws itself in full into the canvas through the platform callback, as a real
    // paint would.
    platform()->callback->platformDrawRect(&canvas.context(), CRect(0, 0, kEditorWidth, kEditorHeight));
    const RGBAImage image = canvas.snapshot();

    const struct
    {
        Place place;
        std::vector<int> digits;
    } displays[] = {
        {kChannelDigit, {0, 1}}, {kProgramDigit, {0, 0, 1}}, {kPairDigit, {0, 1}}, {kPolyphonyDigit, {3, 3}}};
    for (const auto& display : displays)
        for (size_t k = 0; k < display.digits.size(); ++k)
            EXPECT_TRUE(pixelIs(image, digitCell(display.place, int(k)), digitColour(display.digits[k])))
                << display.place.x << " cell " << k;
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_TRUE(pixelIs(image, light(channel).centre(), kDarkColour)) << channel;

    const float cutoff = harness.synth().getEditorParameter(16);
    // The knob frame shown is cutoff × (frames − 1), floored in pixel steps of kKnobSize and
    // divided back into a frame index.
    const int frameShown = int(std::floor(cutoff * (kKnobFrames - 1) * kKnobSize)) / kKnobSize;
    EXPECT_TRUE(pixelIs(image, kCutoffKnob.centre(), knobFrameColour(frameShown)));
    // The mono button draws its on colour only when parameter 36 is at least 1.
    EXPECT_TRUE(pixelIs(image, kMonoButton.centre(),
                        harness.synth().getEditorParameter(36) >= 1.f ? kOnColour : kOffColour));
    // The dropped view leaves the background visible where it would have been.
    EXPECT_TRUE(pixelIs(image, kDroppedView.centre(), kBackgroundColour));
    EXPECT_TRUE(
        matchesGolden(image, std::string(AXO_SOURCE_DIR) + "/tests/synth-editor/golden/fixture-editor.png"));
}

} // namespace
} // namespace EditorTest
