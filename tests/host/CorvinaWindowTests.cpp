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

// A host change shows at the next idle, and only on the editor channel's knob.
TEST_F(CorvinaWindow, AHostSetShowsOnItsKnobAfterTheNextIdle)
{
    hosted.editor.display();
    const Picture before = shown(hosted.editor, kCutoffKnob);

    hosted.instrument->setParameter(kCutoff + kParametersPerChannel, 1.0f);
    axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
    EXPECT_EQ(shown(hosted.editor, kCutoffKnob), before) << "another channel's cutoff";

    hosted.instrument->setParameter(kCutoff, 1.0f);
    EXPECT_EQ(shown(hosted.editor, kCutoffKnob), before) << "not before the idle";
    axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
    const Picture atMaximum = shown(hosted.editor, kCutoffKnob);
    EXPECT_NE(atMaximum, before);

    // The drag's knob at its maximum is the same picture as the host's.
    hosted.instrument->setParameter(kCutoff, 0.0f);
    axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
    EXPECT_NE(shown(hosted.editor, kCutoffKnob), atMaximum);
    hosted.instrument->setParameter(kCutoff, 1.0f);
    axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
    EXPECT_EQ(shown(hosted.editor, kCutoffKnob), atMaximum);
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
// Unloading, and a bundle without its description

void collectClassNames(id view, std::vector<std::string>& names)
{
    names.push_back(class_getName(object_getClass(view)));
    const id subviews = send<id>(view, sel("subviews"));
    for (NSUInteger i = 0, n = send<NSUInteger>(subviews, sel("count")); i < n; ++i)
        collectClassNames(send<id>(subviews, sel("objectAtIndex:"), i), names);
}

// The stand-in outlives the bundle: once the bundle is unloaded, no timer
// may call into its code and no class of it may stay registered.
TEST(CorvinaBundle, UnloadingLeavesNoCalloutAndNoClassOfTheBundle)
{
    AxoTest::StandinScope world;
    std::string error;
    std::vector<std::string> bundleClasses;
    {
        HostedEditor hosted;
        ASSERT_TRUE(hosted.start(kCorvina, error)) << error;
        const id window = hosted.editor.window();
        std::vector<std::string> names;
        {
            const axo::standin::AutoreleasePoolScope pool;
            collectClassNames(send<id>(window, sel("contentView")), names);
        }
        for (const std::string& name : names)
            if (name.rfind("Lattice_", 0) == 0)
                bundleClasses.push_back(name);
        ASSERT_FALSE(bundleClasses.empty()) << "the frame's view is of the bundle's class";

        // Everything a user does that might start a timer of the toolkit.
        for (double x = 20; x < 980; x += 30)
            axo::standin::mouseMoved(window, CGPoint {x, 424});
        axo::standin::runFor(500);
        turnCutoff(window);
        axo::standin::click(window, kChannelUp);
        hosted.editor.close();
        hosted.instrument->close();
        hosted.bundle.unload();
        ASSERT_FALSE(hosted.bundle.isLoaded());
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
