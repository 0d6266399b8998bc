// RQ-7's editor through the built bundle, in host windows of the headless
// display, as a user drives it: drags of every knob and slider, the about
// splash, the window's picture, and both instruments in one process.
#include "HostTestSupport.h"
#include "HostedEditor.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kRq7 = AXO_BUNDLE_DIR "/RQ-7.bundle";
const std::string kCorvina = AXO_BUNDLE_DIR "/Corvina.bundle";
const std::string kRq7Golden = AXO_SOURCE_DIR "/tests/host/golden/rq7-editor.png";
const std::string kCorvinaGolden = AXO_SOURCE_DIR "/tests/synth-editor/golden/corvina-panel.png";

// What the window shows after two idles and a display pass, as a snapshot
// shows it: Corvina draws at one idle what it took at the one before.
LatticeTest::RGBAImage picture(HostedEditor& hosted)
{
    hosted.editor.idle();
    hosted.editor.display();
    size_t width = 0;
    size_t height = 0;
    LatticeTest::RGBAImage image;
    image.pixels = axo::standin::windowPixelsRGBA(hosted.editor.window(), &width, &height);
    image.width = int(width);
    image.height = int(height);
    return image;
}

bool differs(const LatticeTest::RGBAImage& a, const LatticeTest::RGBAImage& b, int x, int y)
{
    int distance = 0;
    for (int c = 0; c < 3; ++c)
        distance += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
    return distance > 60;
}

bool areaDiffers(const LatticeTest::RGBAImage& a, const LatticeTest::RGBAImage& b, int left, int top, int right,
                 int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (differs(a, b, x, y))
                return true;
    return false;
}

void drag(id window, const std::vector<CGPoint>& path)
{
    axo::standin::mouseDown(window, path.front());
    for (size_t i = 1; i < path.size(); ++i)
        axo::standin::mouseDragged(window, path[i]);
    axo::standin::mouseUp(window, path.back());
}

// One gesture on one parameter: a begin, automation only for it, rising at
// every step, an end; and the instrument holds the last value.
void expectOneRisingEdit(HostedEditor& hosted, int32_t parameter)
{
    const std::vector<CallbackRecord>& records = hosted.instrument->callbacks().records;
    ASSERT_GE(records.size(), 3u) << parameter;
    EXPECT_EQ(records.front().kind, CallbackKind::kBeginEdit);
    EXPECT_EQ(records.front().parameter, parameter);
    EXPECT_EQ(records.back().kind, CallbackKind::kEndEdit);
    EXPECT_EQ(records.back().parameter, parameter);
    for (size_t i = 1; i + 1 < records.size(); ++i) {
        EXPECT_EQ(records[i].kind, CallbackKind::kAutomation) << parameter << " at " << i;
        EXPECT_EQ(records[i].parameter, parameter);
        if (i > 1) {
            EXPECT_GT(records[i].value, records[i - 1].value) << parameter << " at " << i;
        }
    }
    EXPECT_FLOAT_EQ(hosted.instrument->parameter(parameter), records[records.size() - 2].value) << parameter;
}

// The panel's layout: knobs 27 pixels square, read-outs 25 x 10, slider
// handles 11 x 12 on a travel of the slider's width less the handle's.
struct Knob
{
    int32_t parameter;
    int x, y;
    int readoutX, readoutY;
};
const Knob kKnobs[] = {
    {4, 79, 206, 80, 192},   // Shape
    {5, 179, 209, 178, 196}, // Volume
    {0, 129, 220, 131, 207}, // Damper
    {3, 37, 180, 36, 166},   // Release
};
struct Slider
{
    int32_t parameter;
    int x, y, width;
    int handleLeft(float value) const { return x + int(value * float(width - 11)); }
};
const Slider kSliders[] = {
    {1, 100, 35, 180}, // PickUp
    {2, 60, 22, 350},  // Pick
};

// RQ-7 alone, its editor open in a host window.
class RQ7Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(hosted.start(kRq7, error)) << error;
        window = hosted.editor.window();
    }

    AxoTest::StandinScope world;
    HostedEditor hosted;
    id window = nil;
};

TEST_F(RQ7Window, EveryKnobAndSliderDragIsOneEditTheWindowShows)
{
    EXPECT_EQ(hosted.editor.width(), 420);
    EXPECT_EQ(hosted.editor.height(), 260);

    for (const Knob& knob : kKnobs) {
        const LatticeTest::RGBAImage before = picture(hosted);
        hosted.instrument->clearCallbacks();
        // From the top of the knob (half way) clockwise round its right side.
        const double cx = knob.x + 13.5;
        const double cy = knob.y + 13.5;
        drag(window, {{cx - 0.5, cy - 9.5}, {cx + 3.5, cy - 8.5}, {cx + 6.5, cy - 6.5}, {cx + 8.5, cy - 3.5},
                      {cx + 9.5, cy - 0.5}, {cx + 9.5, cy + 2.5}});
        expectOneRisingEdit(hosted, knob.parameter);
        EXPECT_GT(hosted.instrument->parameter(knob.parameter), 0.85f);
        const LatticeTest::RGBAImage after = picture(hosted);
        EXPECT_TRUE(areaDiffers(before, after, knob.x, knob.y, knob.x + 27, knob.y + 27)) << "handle " << knob.parameter;
        EXPECT_TRUE(areaDiffers(before, after, knob.readoutX, knob.readoutY, knob.readoutX + 25, knob.readoutY + 10))
            << "read-out " << knob.parameter;
    }

    for (const Slider& slider : kSliders) {
        const LatticeTest::RGBAImage before = picture(hosted);
        hosted.instrument->clearCallbacks();
        const float start = hosted.instrument->parameter(slider.parameter);
        const int left = slider.handleLeft(start);
        const double y = slider.y + 6;
        // Beside the handle the slider takes no press.
        axo::standin::click(window, CGPoint {double(left + 40), y});
        EXPECT_TRUE(hosted.instrument->callbacks().records.empty()) << slider.parameter;
        drag(window, {{left + 3.0, y}, {left + 13.0, y}, {left + 23.0, y}, {left + 33.0, y}});
        expectOneRisingEdit(hosted, slider.parameter);
        const float moved = hosted.instrument->parameter(slider.parameter);
        EXPECT_NEAR(moved - start, 30.0f / float(slider.width - 11), 2.0f / float(slider.width - 11));
        const LatticeTest::RGBAImage after = picture(hosted);
        EXPECT_TRUE(differs(before, after, left + 2, int(y))) << "the handle left " << slider.parameter;
        EXPECT_TRUE(differs(before, after, slider.handleLeft(moved) + 2, int(y))) << "and came " << slider.parameter;
    }
}

TEST_F(RQ7Window, TheLogoOpensTheSplashAndAClickInsideClosesIt)
{
    std::vector<float> values;
    for (int32_t i = 0; i < 6; ++i)
        values.push_back(hosted.instrument->parameter(i));
    const LatticeTest::RGBAImage panel = picture(hosted);
    hosted.instrument->clearCallbacks();

    axo::standin::click(window, CGPoint {340, 15});
    const LatticeTest::RGBAImage splash = picture(hosted);
    // The splash covers the panel: most pixels change, the Volume knob and
    // the string among them.
    int changed = 0;
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            changed += differs(panel, splash, x, y);
    EXPECT_GT(changed, panel.width * panel.height / 2);
    EXPECT_TRUE(differs(panel, splash, 192, 222));
    EXPECT_TRUE(differs(panel, splash, 200, 100));

    axo::standin::click(window, CGPoint {200, 130});
    const LatticeTest::RGBAImage again = picture(hosted);
    EXPECT_TRUE(LatticeTest::matchesGolden(again, kRq7Golden, 2)) << "the panel as it was";
    EXPECT_TRUE(hosted.instrument->callbacks().records.empty());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(hosted.instrument->parameter(i), values[size_t(i)]) << i;
}

// The keys reach the read-outs through the window: a click on the panel gives
// the frame view the keys, five tabs pass the four knobs to the Shape
// read-out, whose native field takes the typed value on return.
TEST_F(RQ7Window, ATypedValueInTheShapeReadOutSetsShape)
{
    const LatticeTest::RGBAImage before = picture(hosted);
    const float shape = hosted.instrument->parameter(4);
    axo::standin::click(window, CGPoint {380, 220});  // the grille takes no mouse
    axo::standin::KeyPress tab;
    tab.characters = "\t";
    tab.keyCode = 48;
    for (int i = 0; i < 5; ++i)
        axo::standin::key(tab);
    picture(hosted);
    std::vector<axo::standin::TextFieldInfo> fields = axo::standin::openTextFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].frame.origin.x, 80);
    EXPECT_EQ(fields[0].frame.origin.y, 192);
    EXPECT_EQ(fields[0].text, "0");
    EXPECT_TRUE(fields[0].editing);

    axo::standin::type("\x7f" "40");
    axo::standin::KeyPress enter;
    enter.characters = "\r";
    enter.keyCode = 36;
    axo::standin::key(enter);
    EXPECT_TRUE(axo::standin::openTextFields().empty());
    EXPECT_FLOAT_EQ(hosted.instrument->parameter(4), 0.405f);
    // The field's own report with the old value, then the typed one.
    const std::vector<CallbackRecord>& records = hosted.instrument->callbacks().records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].parameter, 4);
    EXPECT_FLOAT_EQ(records[0].value, shape);
    EXPECT_EQ(records[1].parameter, 4);
    EXPECT_FLOAT_EQ(records[1].value, 0.405f);
    EXPECT_EQ(hosted.instrument->parameterValueText(4), "40");
    const LatticeTest::RGBAImage after = picture(hosted);
    EXPECT_TRUE(areaDiffers(before, after, 80, 192, 105, 202)) << "the read-out shows it";
    EXPECT_TRUE(areaDiffers(before, after, 79, 206, 106, 233)) << "and the knob turned";
}

// The host automates Shape while its read-out's field is open, the window
// draws, and the field is left untouched: leaving it by return, escape or tab
// sends nothing, and the window shows Shape as the host set it, just as one
// where no field was ever opened.
TEST(RQ7Editor, AnUntouchedReadOutKeepsTheHostsAutomation)
{
    ScratchFolder scratch;
    const auto run = [&scratch](const std::string& name, const std::string& script) {
        return runEditorScript(scratch, kRq7, name, script);
    };
    const ProgramRun reference = run("reference", "param 4 0.5\nidle 200\n");
    ASSERT_EQ(reference.status, 0) << reference.err;
    LatticeTest::RGBAImage expected;
    ASSERT_TRUE(LatticeTest::readPNG(scratch.file("reference.png"), expected));

    // Each snapshot is a drawing of the window: the first gives the read-out
    // the text its field opens with, the second the automated one.
    const std::string opening = "snapshot " + scratch.file("first.png") +
                                "\nclick 380 220\nkey tab\nkey tab\nkey tab\nkey tab\nkey tab\nidle 100\n"
                                "param 4 0.5\nidle 200\nsnapshot " +
                                scratch.file("automated.png") + "\n";
    for (const char* leaving : {"return", "escape", "tab"}) {
        const ProgramRun untouched = run(leaving, opening + "key " + leaving + "\nidle 200\n");
        ASSERT_EQ(untouched.status, 0) << leaving << ": " << untouched.err;
        EXPECT_EQ(untouched.out.find("automation"), std::string::npos) << leaving << ":\n" << untouched.out;
        LatticeTest::RGBAImage shown;
        ASSERT_TRUE(LatticeTest::readPNG(scratch.file(std::string(leaving) + ".png"), shown));
        EXPECT_FALSE(areaDiffers(expected, shown, 80, 192, 105, 202)) << leaving << ": the read-out shows 0.5";
        EXPECT_FALSE(areaDiffers(expected, shown, 79, 206, 106, 233)) << leaving << ": and the knob stays there";
    }
}

// A host shows the window before the user touches it, and the platform draws
// what each event changed before the next: Pick's slider, which once drawn
// takes the mouse only over its handle, answers a wheel over its handle
// (at 33 %) and not one beside it, from the first step of a script on.
TEST(RQ7Editor, TheWindowIsDrawnBeforeTheFirstStepAndAfterEach)
{
    ScratchFolder scratch;
    const ProgramRun run = runEditorScript(scratch, kRq7, "wheel", "wheel 132 27 0 1\nwheel 177 27 0 1\nwheel 132 27 0 1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "begin 2\nautomation 2 0.433300\nend 2\n");
}

TEST(RQ7Editor, ClosingLeavesNoInstanceOfTheRuntimeBehind)
{
    AxoTest::StandinScope world;
    std::string error;
    HostedEditor hosted;
    ASSERT_TRUE(hosted.bundle.load(kRq7, error)) << error;
    hosted.instrument = HostedInstrument::create(hosted.bundle.entry(), error);
    ASSERT_NE(hosted.instrument, nullptr) << error;
    hosted.instrument->open();
    const long before = axo::standin::liveInstanceCountTotal();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(hosted.editor.open(*hosted.instrument, error)) << error;
        drag(hosted.editor.window(), {{192, 213}, {200, 217}});
        picture(hosted);
        hosted.editor.close();
        EXPECT_EQ(axo::standin::liveInstanceCountTotal(), before) << round;
    }
}

// The first factory program as the host first shows it.
TEST_F(RQ7Window, TheFirstProgramsWindowMatchesItsGolden)
{
    EXPECT_EQ(hosted.instrument->currentProgram(), 0);
    EXPECT_TRUE(LatticeTest::matchesGolden(picture(hosted), kRq7Golden, 2));
}

// Each bundle has its own run-time classes, resources and frames: loaded in
// either order, each window shows its own panel and takes its own events.
TEST(RQ7Editor, BothInstrumentsOpenTheirEditorsInOneProcess)
{
    for (bool rq7First : {true, false}) {
        SCOPED_TRACE(rq7First ? "RQ-7 first" : "Corvina first");
        AxoTest::StandinScope world;
        std::string error;
        HostedEditor first;
        HostedEditor second;
        HostedEditor& rq7 = rq7First ? first : second;
        HostedEditor& corvina = rq7First ? second : first;
        ASSERT_TRUE(first.start(rq7First ? kRq7 : kCorvina, error)) << error;
        ASSERT_TRUE(second.start(rq7First ? kCorvina : kRq7, error)) << error;

        EXPECT_TRUE(LatticeTest::matchesGolden(picture(rq7), kRq7Golden, 2));
        EXPECT_TRUE(LatticeTest::matchesGolden(picture(corvina), kCorvinaGolden, 2));

        rq7.instrument->clearCallbacks();
        corvina.instrument->clearCallbacks();
        drag(rq7.editor.window(), {{192, 213}, {196, 214}, {199, 216}});
        expectOneRisingEdit(rq7, 5);
        EXPECT_TRUE(corvina.instrument->callbacks().records.empty());

        rq7.instrument->clearCallbacks();
        // Corvina's Cutoff, as its example script turns it.
        drag(corvina.editor.window(), {{48, 424}, {52, 408}, {60, 410}});
        expectOneRisingEdit(corvina, 16);
        EXPECT_TRUE(rq7.instrument->callbacks().records.empty());
        // Each session's pool nests in the one opened before it, so the
        // last opened closes first; the scope checks that nothing outlived it.
        second.editor.close();
        first.editor.close();
    }
}

// The example in docs/editor-scripts.md: the Volume gesture end to end.
TEST(RQ7Editor, TheVolumeScriptPrintsOneRisingEditOnParameterFive)
{
    ScratchFolder scratch;
    const ProgramRun run = runProgram(AXO_BINARY_DIR "/bin/axohost",
                                      {"editor", kRq7, "--snapshot", scratch.file("after.png"), "--script",
                                       AXO_SOURCE_DIR "/host/examples/rq7-volume.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const float last = expectRisingEditOutput(run.out, 5);
    EXPECT_GT(last, 0.85f) << "turned round to the right side";
    LatticeTest::RGBAImage after;
    ASSERT_TRUE(LatticeTest::readPNG(scratch.file("after.png"), after));
    LatticeTest::RGBAImage first;
    ASSERT_TRUE(LatticeTest::readPNG(kRq7Golden, first));
    EXPECT_TRUE(areaDiffers(first, after, 179, 209, 206, 236)) << "the Volume handle moved";
    EXPECT_TRUE(areaDiffers(first, after, 178, 196, 203, 206)) << "and its read-out";
}

} // namespace
