// Corvina's editor in a host window of the headless display, through the
// built bundle and the host's editor session: gestures under the host's
// index, host changes reaching the knobs, and the editor's life beside its
// effect and other instances.
#include "HostTestSupport.h"
#include "HostedEditor.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/Modal.h>
#include <AxoStandin/ObjC.h>
#include <AxoStandin/RunLoop.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;

namespace {

const std::string kCorvina = AXO_BUNDLE_DIR "/Corvina.bundle";
const std::string kGolden = AXO_SOURCE_DIR "/tests/synth-editor/golden/corvina-panel.png";

constexpr int32_t kCutoff = 16;
constexpr int32_t kParametersPerChannel = 37;

// Where the panel has them, in window points from the top left.
struct Box
{
    int x, y, w, h;
};
constexpr Box kCutoffKnob {28, 404, 40, 40};
constexpr Box kEditChannelDigit {262, 64, 26, 20};
constexpr CGPoint kChannelUp {298, 69};
constexpr Box kProgramDigit {330, 64, 39, 20};
constexpr Box kNameField {622, 64, 184, 20};
constexpr CGPoint kProgramPlusOne {382, 69}, kProgramMinusOne {382, 79};
constexpr CGPoint kProgramPlusTen {406, 69}, kProgramMinusTen {406, 79};

// A part of the window's pixels; a failure prints its size, not its bytes.
struct Picture
{
    std::vector<uint8_t> rgba;
    bool operator==(const Picture& other) const { return rgba == other.rgba; }
    bool operator!=(const Picture& other) const { return rgba != other.rgba; }
};
void PrintTo(const Picture& picture, std::ostream* out)
{
    *out << "a picture of " << picture.rgba.size() / 4 << " pixels";
}

Picture shown(EditorSession& editor, const Box& box)
{
    axo::standin::displayWindow(editor.window());
    size_t width = 0, height = 0;
    const std::vector<uint8_t> all = axo::standin::windowPixelsRGBA(editor.window(), &width, &height);
    Picture part;
    for (size_t y = size_t(box.y); y < size_t(box.y + box.h) && y < height; ++y) {
        const auto row = all.begin() + std::ptrdiff_t((y * width + size_t(box.x)) * 4);
        part.rgba.insert(part.rgba.end(), row, row + std::ptrdiff_t(std::min<size_t>(size_t(box.w), width - size_t(box.x)) * 4));
    }
    return part;
}

// The example script's gesture: a press on the cutoff knob dragged round its
// right side.
void turnCutoff(id window)
{
    const CGPoint path[] = {{52, 408}, {60, 410}, {66, 418}, {68, 426}};
    axo::standin::mouseDown(window, CGPoint {48, 424});
    for (const CGPoint& point : path)
        axo::standin::mouseDragged(window, point);
    axo::standin::mouseUp(window, path[3]);
}

// Begin, at least one automation and end, all on one host index.
void expectOneEdit(const std::vector<CallbackRecord>& records, int32_t index)
{
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().kind, CallbackKind::kBeginEdit);
    EXPECT_EQ(records.back().kind, CallbackKind::kEndEdit);
    for (const CallbackRecord& record : records) {
        if (record.kind == CallbackKind::kIdle)
            continue;
        EXPECT_EQ(record.parameter, index);
        if (&record != &records.front() && &record != &records.back()) {
            EXPECT_EQ(record.kind, CallbackKind::kAutomation);
        }
    }
}

std::vector<CallbackRecord> edits(HostedInstrument& instrument)
{
    std::vector<CallbackRecord> kept;
    for (const CallbackRecord& record : instrument.callbacks().records)
        if (record.kind != CallbackKind::kIdle)
            kept.push_back(record);
    return kept;
}

bool matchesPanel(EditorSession& editor)
{
    ScratchFolder scratch;
    std::string error;
    if (!editor.writeSnapshot(scratch.file("panel.png"), error)) {
        ADD_FAILURE() << error;
        return false;
    }
    LatticeTest::RGBAImage image;
    return LatticeTest::readPNG(scratch.file("panel.png"), image) && LatticeTest::matchesGolden(image, kGolden, 2);
}

// One instance with its editor open in a host window.
class CorvinaWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(hosted.start(kCorvina, error)) << error; }

    AxoTest::StandinScope world;
    std::string error;
    HostedEditor hosted;
    // What the test asks of the window (the harness's lists hold views) is
    // released before the bundle unloads.
    const axo::standin::AutoreleasePoolScope pool;
};

TEST_F(CorvinaWindow, ADragOnTheCutoffKnobEditsParameterSixteenAndTurnsIt)
{
    hosted.editor.display();
    const Picture before = shown(hosted.editor, kCutoffKnob);

    turnCutoff(hosted.editor.window());
    expectOneEdit(edits(*hosted.instrument), kCutoff);
    EXPECT_GT(hosted.instrument->parameter(kCutoff), 0.8f);
    EXPECT_NE(shown(hosted.editor, kCutoffKnob), before) << "the knob shows its new value";
}

TEST_F(CorvinaWindow, AfterChannelUpTheSameDragEditsTheSecondChannelsCutoff)
{
    hosted.editor.display();
    const Picture channelOne = shown(hosted.editor, kEditChannelDigit);
    const float firstChannelCutoff = hosted.instrument->parameter(kCutoff);

    axo::standin::click(hosted.editor.window(), kChannelUp);
    EXPECT_TRUE(edits(*hosted.instrument).empty()) << "the editor channel is no host parameter";
    EXPECT_NE(shown(hosted.editor, kEditChannelDigit), channelOne) << "the digit shows channel 2";

    turnCutoff(hosted.editor.window());
    expectOneEdit(edits(*hosted.instrument), kCutoff + kParametersPerChannel);
    EXPECT_EQ(hosted.instrument->parameter(kCutoff), firstChannelCutoff) << "channel 1 is left alone";
}

// The step buttons move the program by their numbers: the digit and the
// name follow, and steps that add up to none come back to the same picture.
TEST_F(CorvinaWindow, TheProgramStepButtonsMoveTheDigitAndTheName)
{
    const id window = hosted.editor.window();
    hosted.editor.display();
    const Picture digitAtOne = shown(hosted.editor, kProgramDigit);
    const Picture nameAtOne = shown(hosted.editor, kNameField);

    axo::standin::click(window, kProgramPlusOne);
    const Picture digitAtTwo = shown(hosted.editor, kProgramDigit);
    EXPECT_NE(digitAtTwo, digitAtOne);
    EXPECT_NE(shown(hosted.editor, kNameField), nameAtOne) << "program 2's name";

    axo::standin::click(window, kProgramPlusTen);
    axo::standin::click(window, kProgramMinusOne);
    axo::standin::click(window, kProgramMinusTen);
    EXPECT_EQ(shown(hosted.editor, kProgramDigit), digitAtOne);
    EXPECT_EQ(shown(hosted.editor, kNameField), nameAtOne);

    // Below the first program the step stops there.
    axo::standin::click(window, kProgramMinusTen);
    EXPECT_EQ(shown(hosted.editor, kProgramDigit), digitAtOne);
    EXPECT_TRUE(edits(*hosted.instrument).empty()) << "the editor's program is no host parameter";
}

// The window's part of a snapshot file, or an empty picture.
Picture partOfPNG(const std::string& path, const Box& box)
{
    LatticeTest::RGBAImage image;
    Picture part;
    if (!LatticeTest::readPNG(path, image))
        return part;
    for (int y = box.y; y < box.y + box.h && y < image.height; ++y)
        for (int x = box.x; x < box.x + box.w && x < image.width; ++x)
            part.rgba.insert(part.rgba.end(), image.at(x, y), image.at(x, y) + 4);
    return part;
}

// A host change is taken at the next idle and drawn at the one after (each
// idle redraws first), and only the editor channel's knob shows it.
TEST_F(CorvinaWindow, AHostSetShowsOnItsKnobAtTheSecondIdle)
{
    const auto idles = [this](int count) {
        for (int i = 0; i < count; ++i)
            hosted.editor.idle();
    };
    hosted.editor.display();
    const Picture before = shown(hosted.editor, kCutoffKnob);

    hosted.instrument->setParameter(kCutoff + kParametersPerChannel, 1.0f);
    idles(2);
    EXPECT_EQ(shown(hosted.editor, kCutoffKnob), before) << "another channel's cutoff";

    hosted.instrument->setParameter(kCutoff, 1.0f);
    EXPECT_EQ(shown(hosted.editor, kCutoffKnob), before) << "not before an idle";
    idles(1);
    EXPECT_EQ(shown(hosted.editor, kCutoffKnob), before) << "the idle that takes it draws what came before";
    idles(1);
    const Picture atMaximum = shown(hosted.editor, kCutoffKnob);
    EXPECT_NE(atMaximum, before);

    // The drag's knob at its maximum is the same picture as the host's.
    hosted.instrument->setParameter(kCutoff, 0.0f);
    axo::standin::runFor(2 * EditorSession::kIdlePeriodMilliseconds);
    EXPECT_NE(shown(hosted.editor, kCutoffKnob), atMaximum);
    hosted.instrument->setParameter(kCutoff, 1.0f);
    axo::standin::runFor(2 * EditorSession::kIdlePeriodMilliseconds);
    EXPECT_EQ(shown(hosted.editor, kCutoffKnob), atMaximum);

    // A snapshot of 'axohost editor' shows a value its script set just before.
    ScratchFolder scratch;
    const ProgramRun run = runEditorScript(scratch, kCorvina, "param", "param 16 1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(partOfPNG(scratch.file("param.png"), kCutoffKnob), atMaximum);
}

TEST_F(CorvinaWindow, OpensClosesAndOpensAgain)
{
    EXPECT_TRUE(matchesPanel(hosted.editor));
    hosted.editor.close();
    EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u) << "nothing of the editor keeps a timer";

    ASSERT_TRUE(hosted.editor.open(*hosted.instrument, error)) << error;
    EXPECT_TRUE(matchesPanel(hosted.editor));
    turnCutoff(hosted.editor.window());
    expectOneEdit(edits(*hosted.instrument), kCutoff);
}

// Two instances share the bundle's description; each editor edits its own
// effect, and the one left keeps drawing when the other is gone.
TEST(CorvinaBundle, TwoInstancesWithTheirEditorsOpenAtOnce)
{
    AxoTest::StandinScope world;
    std::string error;
    HostedEditor second;
    {
        HostedEditor first;
        ASSERT_TRUE(first.start(kCorvina, error)) << error;
        ASSERT_TRUE(second.start(kCorvina, error)) << error;
        first.editor.display();
        second.editor.display();
        const Picture secondKnob = shown(second.editor, kCutoffKnob);

        turnCutoff(first.editor.window());
        expectOneEdit(edits(*first.instrument), kCutoff);
        EXPECT_TRUE(edits(*second.instrument).empty());
        axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
        EXPECT_EQ(shown(second.editor, kCutoffKnob), secondKnob);
        EXPECT_NE(shown(first.editor, kCutoffKnob), secondKnob);
    }
    EXPECT_TRUE(matchesPanel(second.editor));
    turnCutoff(second.editor.window());
    expectOneEdit(edits(*second.instrument), kCutoff);
}

// The host closes the effect without closing its editor first: the effect
// takes its editor's view out of the window, and the window's idle timer and
// events meet nothing of it.
TEST_F(CorvinaWindow, TheEffectDeletedWithItsEditorOpen)
{
    const id window = hosted.editor.window();
    turnCutoff(window);

    hosted.instrument->close();
    {
        const axo::standin::AutoreleasePoolScope pool;
        const id subviews = send<id>(send<id>(window, sel("contentView")), sel("subviews"));
        EXPECT_EQ(send<NSUInteger>(subviews, sel("count")), 0u);
    }
    axo::standin::runFor(10 * EditorSession::kIdlePeriodMilliseconds);
    turnCutoff(window);
    axo::standin::displayWindow(window);
    hosted.editor.close();
}


// ---------------------------------------------------------------------------
// The program menu and the name field, through the native menu and field

constexpr Box kMenu {430, 64, 184, 20};
constexpr CGPoint kMenuPoint {522, 74}, kNameFieldPoint {714, 74};

// The titles of the menu's items, from a pop-up that is cancelled.
std::vector<std::string> menuTitles(id window)
{
    axo::standin::scriptMenuCancel();
    axo::standin::click(window, kMenuPoint);
    const std::vector<axo::standin::MenuRecord> menus = axo::standin::takeMenuRecords();
    std::vector<std::string> titles;
    if (!menus.empty())
        for (const axo::standin::MenuItemRecord& item : menus.back().items)
            titles.push_back(item.title);
    return titles;
}

void pressReturn()
{
    axo::standin::KeyPress press;
    press.characters = "\r";
    press.keyCode = 36;
    axo::standin::key(press);
}

// A choice from the menu shows what four +1 steps show: program 5 in the
// digit, the menu and the name field.
TEST_F(CorvinaWindow, AMenuChoiceShowsTheProgramInTheDigitTheMenuAndTheName)
{
    const id window = hosted.editor.window();
    hosted.editor.display();
    const Picture digitAtOne = shown(hosted.editor, kProgramDigit);
    for (int i = 0; i < 4; ++i)
        axo::standin::click(window, kProgramPlusOne);
    const Picture digitAtFive = shown(hosted.editor, kProgramDigit);
    const Picture menuAtFive = shown(hosted.editor, kMenu);
    const Picture nameAtFive = shown(hosted.editor, kNameField);
    for (int i = 0; i < 4; ++i)
        axo::standin::click(window, kProgramMinusOne);
    ASSERT_EQ(shown(hosted.editor, kProgramDigit), digitAtOne);

    const std::vector<std::string> titles = menuTitles(window);
    ASSERT_EQ(titles.size(), 128u);
    EXPECT_EQ(titles[4].substr(0, 4), "  5 ");
    axo::standin::scriptMenuChoiceByTitles({titles[4]});
    axo::standin::click(window, kMenuPoint);
    const std::vector<axo::standin::MenuRecord> menus = axo::standin::takeMenuRecords();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].outcome, "chose " + titles[4]);
    EXPECT_EQ(shown(hosted.editor, kProgramDigit), digitAtFive);
    EXPECT_EQ(shown(hosted.editor, kMenu), menuAtFive);
    EXPECT_EQ(shown(hosted.editor, kNameField), nameAtFive);
    EXPECT_TRUE(edits(*hosted.instrument).empty());
}

// A choice made while the names have changed rebuilds the menu inside the
// menu's own choice: the native menu has reported after its pop-up returned.
TEST_F(CorvinaWindow, TheMenuRebuiltInsideItsOwnChoice)
{
    const id window = hosted.editor.window();
    const std::vector<std::string> titles = menuTitles(window);
    ASSERT_EQ(titles.size(), 128u);
    // A rename flags the names as changed, and no idle comes before the choice.
    axo::standin::click(window, kNameFieldPoint);
    axo::standin::type("!");
    pressReturn();
    axo::standin::scriptMenuChoiceByTitles({titles[2]});
    axo::standin::click(window, kMenuPoint);
    std::vector<axo::standin::MenuRecord> menus = axo::standin::takeMenuRecords();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].outcome, "chose " + titles[2]);

    axo::standin::scriptMenuCancel();
    axo::standin::click(window, kMenuPoint);
    menus = axo::standin::takeMenuRecords();
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].items.size(), 128u);
    EXPECT_EQ(menus[0].items[0].title, titles[0] + "!") << "rebuilt with the new name";
    EXPECT_EQ(menus[0].selectedIndex, 2) << "on the chosen program";
}

// A name typed into the native field and ended with return renames the
// editor channel's program; the menu shows it after the next idle, and the
// field is left alone while the user types.
TEST_F(CorvinaWindow, ANameTypedAndEndedWithReturnShowsInTheMenuAfterTheNextIdle)
{
    const id window = hosted.editor.window();
    const std::vector<std::string> titles = menuTitles(window);
    ASSERT_FALSE(titles.empty());
    const std::string name = titles[0].substr(4);
    hosted.editor.display();
    const Picture menuBefore = shown(hosted.editor, kMenu);

    axo::standin::click(window, kNameFieldPoint);
    std::vector<axo::standin::TextFieldInfo> fields = axo::standin::openTextFields();
    ASSERT_EQ(fields.size(), 1u);
    ASSERT_TRUE(fields[0].editing);
    EXPECT_EQ(fields[0].text, name);
    axo::standin::type(" Dark");
    // A host change and its idle while typing leave the typed text alone.
    hosted.instrument->setParameter(kCutoff, 0.25f);
    axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
    fields = axo::standin::openTextFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].text, name + " Dark");

    pressReturn();
    EXPECT_TRUE(axo::standin::openTextFields().empty()) << "return ends the edit";
    axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
    EXPECT_NE(shown(hosted.editor, kMenu), menuBefore);
    const std::vector<std::string> after = menuTitles(window);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0], "  1 " + name + " Dark");
}

// Keys with command, control or option held are key equivalents, not text;
// shift types.
TEST_F(CorvinaWindow, KeysWithCommandControlOrOptionTypeNothingIntoTheName)
{
    const id window = hosted.editor.window();
    axo::standin::click(window, kNameFieldPoint);
    std::vector<axo::standin::TextFieldInfo> fields = axo::standin::openTextFields();
    ASSERT_EQ(fields.size(), 1u);
    const std::string name = fields[0].text;
    const struct
    {
        const char* characters;
        unsigned short keyCode;
        uint32_t modifiers;  // Carbon's bits
    } keys[] = {
        {"C", 8, 0x100 | 0x200}, {"V", 9, 0x100 | 0x200}, {"X", 7, 0x1000 | 0x200}, {"Z", 6, 0x800 | 0x200},
        {"W", 13, 0x200},
    };
    for (const auto& k : keys) {
        axo::standin::KeyPress press;
        press.characters = k.characters;
        press.keyCode = k.keyCode;
        press.carbonModifiers = k.modifiers;
        axo::standin::key(press);
    }
    fields = axo::standin::openTextFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].text, name + "W");
}

// Host changes shown at idle after idle with nothing displayed keep a few
// rectangles to draw, not one per change, and the next pass draws them all:
// the picture is the one a redraw of the whole window gives.
TEST_F(CorvinaWindow, ManyIdlesWithNoDisplayKeepAFewRectanglesThatCoverEveryChange)
{
    const id window = hosted.editor.window();
    hosted.editor.display();
    for (int i = 0; i < 200; ++i) {
        hosted.instrument->setParameter(i % kParametersPerChannel, float(i % 7) / 7.0f);
        axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
        ASSERT_LE(axo::standin::windowDirtyRects(window).size(), axo::standin::kMostDirtyRects) << i;
    }
    EXPECT_FALSE(axo::standin::windowDirtyRects(window).empty()) << "the knobs wait to be drawn";
    size_t width = 0, height = 0;
    axo::standin::displayWindow(window);
    const std::vector<uint8_t> drawn = axo::standin::windowPixelsRGBA(window, &width, &height);
    send<void>(send<id>(window, sel("contentView")), sel("setNeedsDisplay:"), YES);
    axo::standin::displayWindow(window);
    EXPECT_TRUE(axo::standin::windowPixelsRGBA(window, &width, &height) == drawn) << "what a full redraw shows";
}

// ---------------------------------------------------------------------------
// Unloading, and a bundle without its description

// The toolkit's run-time classes registered now under each base name, with
// the suffixes another module's copy would give them.
std::vector<std::string> toolkitClasses()
{
    std::vector<std::string> names;
    for (const char* base : {"Lattice_NSView", "Lattice_NSTextField", "Lattice_NSMenu"})
        for (int suffix = 0; suffix < 16; ++suffix) {
            const std::string name = suffix == 0 ? std::string(base) : base + ("_" + std::to_string(suffix));
            if (objc_lookUpClass(name.c_str()))
                names.push_back(name);
        }
    return names;
}

// The stand-in outlives the bundle: once the bundle is unloaded, no timer
// may call into its code and no class of it may stay registered.
TEST(CorvinaBundle, UnloadingLeavesNoCalloutAndNoClassOfTheBundle)
{
    AxoTest::StandinScope world;
    std::string error;
    const std::vector<std::string> before = toolkitClasses();
    std::vector<std::string> bundleClasses;
    {
        HostedEditor hosted;
        ASSERT_TRUE(hosted.start(kCorvina, error)) << error;
        const axo::standin::AutoreleasePoolScope pool;
        const id window = hosted.editor.window();

        // Everything a user does that builds a native object or might start
        // a timer of the toolkit: the pointer over the panel, a drag, a
        // step, the menu and a name typed into the field.
        for (double x = 20; x < 980; x += 30)
            axo::standin::mouseMoved(window, CGPoint {x, 424});
        axo::standin::runFor(500);
        turnCutoff(window);
        axo::standin::click(window, kChannelUp);
        axo::standin::scriptMenuCancel();
        axo::standin::click(window, kMenuPoint);
        axo::standin::click(window, kNameFieldPoint);
        axo::standin::type("x");
        pressReturn();
        for (const std::string& name : toolkitClasses())
            if (std::find(before.begin(), before.end(), name) == before.end())
                bundleClasses.push_back(name);
        EXPECT_EQ(bundleClasses.size(), 3u) << "the frame view's, the field's and the menu's class";

        hosted.editor.close();
        hosted.instrument->close();
    }
    EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u);
    EXPECT_EQ(axo::standin::advance(60 * 1000.0), 0) << "a callout into unloaded code";
    for (const std::string& name : bundleClasses)
        EXPECT_EQ(objc_lookUpClass(name.c_str()), Nil) << name;
    EXPECT_TRUE(axo::standin::runtimeReports().empty());
}

// A copy of the bundle whose generated description is missing.
struct BundleWithoutDescription
{
    ScratchFolder scratch;
    std::string path = scratch.file("Corvina.bundle");

    BundleWithoutDescription()
    {
        namespace fs = std::filesystem;
        fs::copy(kCorvina, path, fs::copy_options::recursive);
        fs::remove(path + "/Contents/Resources/corvina.uidesc");
    }
};

TEST(CorvinaBundle, WithoutItsDescriptionTheEditorIsEmptyAndDoesNotOpen)
{
    AxoTest::StandinScope world;
    BundleWithoutDescription copy;
    std::string error;
    HostedEditor hosted;
    EXPECT_FALSE(hosted.start(copy.path, error));
    EXPECT_EQ(error, "the instrument's editor is empty (0 x 0)");
    ASSERT_TRUE(hosted.instrument && hosted.instrument->isOpen());

    // A host that opens it anyway is refused, and nothing is added to its view.
    const id parent = world.hostView();
    EXPECT_EQ(hosted.instrument->request(kAxoRequestEditorOpen, 0, 0, parent), 0);
    EXPECT_EQ(send<NSUInteger>(send<id>(parent, sel("subviews")), sel("count")), 0u);
    hosted.instrument->request(kAxoRequestEditorIdle);
    hosted.instrument->request(kAxoRequestEditorClose);
    axo::standin::runFor(100);
}

TEST(AxohostEditor, CorvinaWithoutItsDescriptionExitsOneWithOneMessage)
{
    BundleWithoutDescription copy;
    const ProgramRun run =
        runProgram(AXO_BINARY_DIR "/bin/axohost", {"editor", copy.path, "--snapshot", copy.scratch.file("x.png")});
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the instrument's editor is empty (0 x 0)"), std::string::npos) << run.err;
    // One message (a sanitizer build may add its report below it).
    EXPECT_EQ(run.err.find("\naxohost"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace
