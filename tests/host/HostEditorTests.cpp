// Editors in the headless display: the editor session of the host library
// with the test instrument's editor bundle, and 'axohost editor' end to end.
#include "host/EditorScript.h"
#include "host/EditorSession.h"
#include "host/HostedInstrument.h"
#include "host/MessageText.h"
#include "host/PluginBundle.h"

#include "HostTestSupport.h"
#include "HostedEditor.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>
#include <AxoStandin/RunLoop.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;

namespace {

// Path of the axohost program in the build tree, which the AxohostEditor tests run as a separate
// process through runProgram.
const std::string kAxohost = AXO_BINARY_DIR "/bin/axohost";

// Builds the path of a test bundle from its bare name: bundle("AxoTestEditor") gives
// AXO_TEST_BUNDLE_DIR + "/AxoTestEditor.bundle".
std::string bundle(const char* name)
{
    return std::string(AXO_TEST_BUNDLE_DIR) + "/" + name + ".bundle";
}

// The test editor: 240 x 90, its handle on a track at y 58 from x 20 (0)
// to x 220 (1), the volume starting at 0.5.
constexpr double kHandleY = 58;
// Maps a volume from 0 to 1 onto the x of the handle's centre on the track. For example, 0.2 gives
// 60, 0.5 gives 120 and 0.8 gives 180, which are the points the drag tests press and probe.
double handleX(double volume)
{
    return 20 + volume * 200;
}

// ---------------------------------------------------------------------------
// The script

TEST(EditorScript, ReadsEveryStepWithItsOptions)
{
    using Kind = EditorScriptStep::Kind;
    // parseEditorScript fills this vector and sets the error string only when it returns false.
    std::vector<EditorScriptStep> steps;
    std::string error;
    // Covers every step kind once: a CR LF ending, trailing comments, several blanks inside typed
    // text and the menu and panel forms with more than one word.
    ASSERT_TRUE(parseEditorScript("# a comment line\n"
                                  "\n"
                                  "down 10.5 20 right shift+command   # trailing comment\r\n"
                                  "click 3 4 double\n"
                                  "wheel 5 6 -1 2.5\n"
                                  "key return\n"
                                  "key z 6 command\n"
                                  "key f2\n"
                                  "type  Low  pass\n"
                                  "idle 250\n"
                                  "param 1 0.75\n"
                                  "menu Filter/Low pass\n"
                                  "menu cancel\n"
                                  "panel ok /tmp/a.fxp /tmp/b.fxp\n"
                                  "snapshot out.png\n",
                                  steps, error))
        << error;
    // There are fifteen lines, but the comment line and the blank line give no step, so thirteen
    // are left.
    ASSERT_EQ(steps.size(), 13u);
    EXPECT_EQ(steps[0].kind, Kind::kDown);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].x, 10.5);
    // The word "right" sets button 1, so the default button seems to be 0, although no step here
    // checks that default.
    EXPECT_EQ(steps[0].button, 1);
    // Command alone gives 0x100 (see steps[4] below), so shift adds 0x200 and the two together
    // give 0x300.
    EXPECT_EQ(steps[0].modifiers, 0x300u) << "Carbon's shift and command";
    EXPECT_EQ(steps[1].clickCount, 2);
    EXPECT_EQ(steps[2].deltaX, -1);
    EXPECT_EQ(steps[2].deltaY, 2.5);
    // A named key gives both the text it would type and a key code; "return" gives a carriage
    // return and code 36.
    EXPECT_EQ(steps[3].text, "\r");
    EXPECT_EQ(steps[3].keyCode, 36);
    // A single character with a number uses that number as its key code. Here z is given code 6
    // explicitly.
    EXPECT_EQ(steps[4].text, "z");
    EXPECT_EQ(steps[4].keyCode, 6);
    EXPECT_EQ(steps[4].modifiers, 0x100u);
    EXPECT_EQ(steps[5].text, "\xEF\x9C\x85") << "the function-key character of F2";
    EXPECT_EQ(steps[6].text, "Low  pass") << "typed text keeps its inner spaces";
    EXPECT_EQ(steps[7].milliseconds, 250);
    EXPECT_EQ(steps[8].parameter, 1);
    EXPECT_FLOAT_EQ(steps[8].value, 0.75f);
    // The menu path splits at each '/' into titles. A blank after the slash would stay part of the
    // title; see AMenuPathIsTakenExactly.
    EXPECT_EQ(steps[9].items, (std::vector<std::string> {"Filter", "Low pass"}));
    EXPECT_EQ(steps[10].kind, Kind::kMenuCancel);
    // "ok" sets accept, and each path after it becomes one entry in items.
    EXPECT_TRUE(steps[11].accept);
    EXPECT_EQ(steps[11].items.size(), 2u);
    EXPECT_EQ(steps[12].text, "out.png");
}

// Each case gives a bad script and the start of the message it must produce. Only a prefix is
// checked, so entries such as "param needs" match any longer text.
TEST(EditorScript, ALineItCannotReadIsNamedWithWhy)
{
    const struct
    {
        const char* script;
        const char* error;
    } cases[] = {
        {"hop 1 2", "line 1: unknown step 'hop'"},
        {"\n\ndown 1", "line 3: down needs a point X Y"},
        {"down 1 2 sideways", "line 1: unknown word 'sideways'"},
        {"drag 1 2 double", "line 1: unknown word 'double'"},
        {"move 1 nan", "line 1: move needs a point X Y"},
        {"key", "line 1: key needs one character or a key name"},
        {"key ab", "line 1: key needs one character"},
        {"key a 300", "line 1: unknown word '300'"},
        {"type", "line 1: type needs the text"},
        {"idle -5", "line 1: idle needs a number of milliseconds"},
        {"param 0 1.5", "line 1: param needs a parameter INDEX and a VALUE from 0 to 1"},
        {"param -1 0.5", "line 1: param needs"},
        {"menu A//B", "line 1: menu has an empty title"},
        {"panel maybe", "line 1: panel needs"},
        {"snapshot a.png b.png", "line 1: snapshot needs one FILE.png"},
        // Text that is not UTF-8, wherever it stands; quoted lines show
        // control characters as escapes.
        {"type \xC3\x28", "line 1: not UTF-8 text (byte \\xC3 at column 6)"},
        {"key \xC3\x28", "line 1: not UTF-8 text (byte \\xC3 at column 5)"},
        {"down 1 2\ntype \xC0\xAF", "line 2: not UTF-8 text (byte \\xC0 at column 6)"},  // overlong
        {"type \xED\xA0\x80", "line 1: not UTF-8 text (byte \\xED at column 6)"},      // a surrogate
        {"menu \xF4\x90\x80\x80", "line 1: not UTF-8 text (byte \\xF4 at column 6)"}, // past U+10FFFF
        {"hop\x1B[2J\xC2\x9B", "line 1: unknown step 'hop\\x1B[2J\\xC2\\x9B'"},
    };
    // A fresh vector and error for each case, so a step parsed by one case cannot affect the next.
    for (const auto& c : cases) {
        std::vector<EditorScriptStep> steps;
        std::string error;
        // printableText escapes the bytes of the message, so the expected strings spell control
        // and non-UTF-8 bytes as \\x escapes. rfind(prefix, 0) == 0 is the usual test for "starts
        // with".
        EXPECT_FALSE(parseEditorScript(c.script, steps, error)) << c.script;
        // As the message's line shows it.
        EXPECT_EQ(printableText(error).rfind(c.error, 0), 0u) << c.script << " gave: " << error;
    }
}

TEST(EditorScript, LinesEndWithLfCrLfOrCrAndAByteOrderMarkMayOpenTheFile)
{
    const struct
    {
        const char* what;
        std::string prefix, end;
    } cases[] = {
        {"LF", "", "\n"},
        {"CR LF", "", "\r\n"},
        {"CR", "", "\r"},
        {"a mark and CR LF", "\xEF\xBB\xBF", "\r\n"},
        {"a mark and CR", "\xEF\xBB\xBF", "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EditorScriptStep> steps;
        std::string error;
        // The byte-order mark, when present, comes only before the first line, and the step after
        // it still parses as "down".
        ASSERT_TRUE(parseEditorScript(c.prefix + "down 1 2" + c.end + c.end + "type a b" + c.end, steps, error)) << error;
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0].line, 1);
        EXPECT_EQ(steps[1].line, 3);
        EXPECT_EQ(steps[1].text, "a b");
        // The same layout with an unknown step checks that error messages count lines in the same
        // way as parsed steps do.
        EXPECT_FALSE(parseEditorScript(c.prefix + "down 1 2" + c.end + c.end + "hop" + c.end, steps, error));
        EXPECT_EQ(error, "line 3: unknown step 'hop'");
    }
}

// Blanks and tabs separate words and nothing else does: a line of other
// white space or control bytes is no blank line but a step to read, and a
// byte-order mark anywhere but at the start is a byte of its line. The
// message shows such bytes escaped.
TEST(EditorScript, ALineIsAStepABlankLineOrACommentAndNothingElse)
{
    // Cases either expect an error prefix or expect a single accepted step. For type steps, typed
    // holds the exact text that step must carry.
    const struct
    {
        const char* what;
        std::string script;
        const char* error;  // null: accepted
        // Defaults to empty, which means the accepted step's kind and text are not checked.
        std::string typed = {};  // what the step types, when it is a type step
    } cases[] = {
        {"a form feed", "\f\n", "line 1: unknown step '\\x0C'"},
        {"a vertical tab", "\v", "line 1: unknown step '\\x0B'"},
        {"a form feed among blanks", "   \f  ", "line 1: unknown step '\\x0C'"},
        {"a form feed before a comment", "  \f # c", "line 1: unknown step '\\x0C'"},
        {"a vertical tab before a comment", "\v# note", "line 1: unknown step '\\x0B'"},
        {"a form feed after a step", "idle 10\n\f\n", "line 2: unknown step '\\x0C'"},
        {"a form feed inside a step", "idle\f10", "line 1: unknown step 'idle\\x0C10'"},
        {"a form feed after a number", "idle 10\f", "line 1: idle needs a number"},
        {"a mark on line 2", "idle 1\n\xEF\xBB\xBFidle 1\n", "line 2: unknown step '\\xEF\\xBB\\xBFidle'"},
        {"a mark alone on line 2", "idle 1\n\xEF\xBB\xBF\n", "line 2: unknown step '\\xEF\\xBB\\xBF'"},
        {"blanks, tabs and a comment", " \t \n\t# \f\v\x1B\nidle 1", nullptr},
        {"control bytes typed", "type a\x1B[2J\tb\fc\v\x7F", nullptr, "a\x1B[2J\tb\fc\v\x7F"},
        {"a mark typed", "type \xEF\xBB\xBF!", nullptr, "\xEF\xBB\xBF!"},
    };
    // Each accepted case must give exactly one step. In the "blanks, tabs and a comment" case the
    // first two lines give nothing and idle 1 is that step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EditorScriptStep> steps;
        std::string error;
        const bool read = parseEditorScript(c.script, steps, error);
        if (c.error != nullptr) {
            EXPECT_FALSE(read);
            EXPECT_EQ(printableText(error).rfind(c.error, 0), 0u) << error;
            continue;
        }
        ASSERT_TRUE(read) << error;
        ASSERT_EQ(steps.size(), 1u);
        // Only the type cases set typed, so only they check that control bytes and a mid-line mark
        // pass into the text unchanged.
        if (!c.typed.empty()) {
            EXPECT_EQ(steps[0].kind, EditorScriptStep::Kind::kType);
            EXPECT_EQ(steps[0].text, c.typed);
        }
    }
}

// After `menu` and one blank, the rest of the line is the path, blanks and all.
TEST(EditorScript, AMenuPathIsTakenExactly)
{
    using Kind = EditorScriptStep::Kind;
    // Each case is a single line. The expected items show that only the first blank after "menu"
    // is dropped, and that a comment still ends the path.
    const struct
    {
        const char* line;
        Kind kind;
        std::vector<std::string> items;
    } cases[] = {
        {"menu   3 Saw Strings", Kind::kMenu, {"  3 Saw Strings"}},
        {"menu Filter/ Low pass   # a comment", Kind::kMenu, {"Filter", " Low pass"}},
        {"menu cancel", Kind::kMenuCancel, {}},
        {"menu  cancel", Kind::kMenu, {" cancel"}},
    };
    // An exact "menu cancel" is the only form that gives kMenuCancel. With two blanks, the path
    // becomes the title " cancel".
    for (const auto& c : cases) {
        std::vector<EditorScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseEditorScript(c.line, steps, error)) << c.line << ": " << error;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].kind, c.kind) << c.line;
        EXPECT_EQ(steps[0].items, c.items) << c.line;
    }
}

// ---------------------------------------------------------------------------
// The session, through the library

// The test bundles by name.
struct Hosted : HostedEditor
{
    // The qualified ::bundle makes the lookup reach this file's helper and not a name from the
    // class scope.
    bool start(const char* name, std::string& error) { return HostedEditor::start(::bundle(name), error); }
    bool startPath(const std::string& path, std::string& error) { return HostedEditor::start(path, error); }
};

// Returns the content view's only subview, which the editor attached, or nil when the content view
// holds no subviews or more than one.
id editorView(id window)
{
    // The window is reached through plain Objective-C messages sent by the send and sel helpers of
    // the platform wrapper.
    id subviews = send<id>(send<id>(window, sel("contentView")), sel("subviews"));
    return send<NSUInteger>(subviews, sel("count")) == 1 ? send<id>(subviews, sel("objectAtIndex:"), NSUInteger(0))
                                                         : nil;
}

// Walks one session through its whole life: opening, checking the view layout, the idle timer, a
// parameter change from the host, a user drag, and closing.
TEST(EditorSession, OpensIdlesAndClosesTheEditorInAHostWindow)
{
    // StandinScope sets up the headless display for this test. Per the comment at the end of the
    // test, its destructor also checks that nothing of the bundle is left.
    AxoTest::StandinScope world;
    std::string error;
    {
        Hosted hosted;
        // What the test asks of the window goes before the editor closes.
        const axo::standin::AutoreleasePoolScope pool;
        // AxoTestEditor is the 240 x 90 editor described at kHandleY, so the window frame must
        // have exactly that size.
        ASSERT_TRUE(hosted.start("AxoTestEditor", error)) << error;
        const id window = hosted.editor.window();
        const NSRect frame = send<NSRect>(window, sel("frame"));
        EXPECT_EQ(frame.size.width, 240);
        EXPECT_EQ(frame.size.height, 90);
        // The host's content view is not flipped, but the editor's view is. The editor therefore
        // draws with y running downward, which is why kHandleY is measured from the top.
        EXPECT_FALSE(send<BOOL>(send<id>(window, sel("contentView")), sel("isFlipped")));
        const id view = editorView(window);
        ASSERT_NE(view, nil) << "the editor's view is in the parent view";
        EXPECT_TRUE(send<BOOL>(view, sel("isFlipped")));
        // A successful start schedules exactly one timer, the idle timer. The close below must
        // remove it.
        EXPECT_EQ(axo::standin::scheduledTimerCount(), 1u) << "the idle timer";

        // A host parameter change reaches the editor and is drawn at the next idle.
        hosted.editor.display();
        // Display first, so that no rect is dirty yet. The change of parameter 0 from the host
        // must not mark anything until the idle period has run.
        hosted.instrument->setParameter(0, 0.2f);
        EXPECT_TRUE(axo::standin::windowDirtyRects(window).empty());
        axo::standin::runFor(EditorSession::kIdlePeriodMilliseconds);
        EXPECT_FALSE(axo::standin::windowDirtyRects(window).empty()) << "the timer sent the idle request";

        // A drag of the handle, as a user makes it.
        const double x = handleX(0.2);
        // A drag from volume 0.2 (x 60) by 20 and then 60 pixels, which ends at x 120 (0.5).
        axo::standin::mouseDown(window, CGPoint {x, kHandleY});
        axo::standin::mouseDragged(window, CGPoint {x + 20, kHandleY});
        axo::standin::mouseDragged(window, CGPoint {x + 60, kHandleY});
        axo::standin::mouseUp(window, CGPoint {x + 60, kHandleY});
        const std::vector<CallbackRecord>& records = hosted.instrument->callbacks().records;
        // Going by the scripted drag's output further down, the press gives the begin record, each
        // drag and the release give one automation each, and the end record closes the list: five
        // records in all.
        ASSERT_EQ(records.size(), 5u);
        EXPECT_EQ(records.front().kind, CallbackKind::kBeginEdit);
        EXPECT_EQ(records.back().kind, CallbackKind::kEndEdit);
        // Records 1 to 3 are automations of parameter 0 that never fall. Record 1 is compared with
        // the starting 0.2, since the record before it is the begin record.
        for (size_t i = 1; i < 4; ++i) {
            EXPECT_EQ(records[i].kind, CallbackKind::kAutomation);
            EXPECT_EQ(records[i].parameter, 0);
            EXPECT_GE(records[i].value, records[i - 1].kind == CallbackKind::kAutomation ? records[i - 1].value : 0.2f);
        }
        // The release at x 120 maps back through handleX to 0.5.
        EXPECT_NEAR(records[3].value, 0.5f, 1e-6);

        // After the close, the session reports itself as not open and the idle timer is gone.
        hosted.editor.close();
        EXPECT_FALSE(hosted.editor.isOpen());
        EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u);
    }
    // The scope's end checks that nothing of the bundle's outlived it and
    // that its class went without a refusal.
}

// The built instrument's window draws what its panel golden shows, since
// both go through the same Quartz back end.
TEST(EditorSession, CorvinasWindowShowsItsPanel)
{
    AxoTest::StandinScope world;
    std::string error;
    {
        Hosted hosted;
        // Corvina is the built instrument, so its bundle comes from AXO_BUNDLE_DIR and not from
        // the test bundle folder.
        ASSERT_TRUE(hosted.startPath(AXO_BUNDLE_DIR "/Corvina.bundle", error)) << error;
        ScratchFolder scratch;
        // The snapshot goes to a scratch file and is read back as RGBA, so it can be compared with
        // the panel golden within a tolerance of 2.
        ASSERT_TRUE(hosted.editor.writeSnapshot(scratch.file("corvina.png"), error)) << error;
        LatticeTest::RGBAImage image;
        ASSERT_TRUE(LatticeTest::readPNG(scratch.file("corvina.png"), image));
        EXPECT_TRUE(LatticeTest::matchesGolden(image, AXO_SOURCE_DIR "/tests/synth-editor/golden/corvina-panel.png", 2));
    }
}

// One bundle has no editor and the other has an editor whose open call answers zero. In both cases
// start must fail with its own message, leave the editor closed and leave no idle timer scheduled.
TEST(EditorSession, RefusesWithoutAnEditorOrWhenTheOpenAnswersZero)
{
    AxoTest::StandinScope world;
    const struct
    {
        const char* bundle;
        const char* message;
    } cases[] = {
        {"AxoTestSynth", "no editor"},
        {"AxoTestEditorRefuse", "refused to open"},
    };
    for (const auto& c : cases) {
        std::string error;
        Hosted hosted;
        EXPECT_FALSE(hosted.start(c.bundle, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(hosted.editor.isOpen());
        EXPECT_EQ(axo::standin::scheduledTimerCount(), 0u);
    }
}

// An editor closed while a button is held ends the edit the press began,
// and nothing of its bundle outlives the unload: not its view in the
// pointer's capture, nor its classes, and a release that comes afterwards
// goes to the window under the pointer.
TEST(EditorSession, AnEditorClosedWithAButtonHeldEndsItsEditAndLeavesNothingOfItsBundle)
{
    AxoTest::StandinScope world;
    // A host window that stays alive through every case, used below to receive a release that
    // comes after the editor has closed.
    const id other = world.hostWindow();
    // Each case has a press on a control, a drag away from it, and the parameter that control
    // edits. These match the held-button cases of the axohost test further down.
    const struct
    {
        const char* bundle;
        CGPoint press, drag;
        int32_t parameter;
    } cases[] = {
        {AXO_BUNDLE_DIR "/Corvina.bundle", {48, 424}, {52, 408}, 16},
        {AXO_BUNDLE_DIR "/RQ-7.bundle", {192, 213}, {196, 214}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        // The live-object count is taken before each case, so each bundle's objects are checked on
        // their own.
        const long liveBefore = axo::standin::liveInstanceCountTotal();
        {
            Hosted hosted;
            std::string error;
            ASSERT_TRUE(hosted.startPath(c.bundle, error)) << error;
            {
                // The press and the drag run inside their own autorelease pool, which is emptied
                // before the close.
                const axo::standin::AutoreleasePoolScope pool;
                axo::standin::mouseDown(hosted.editor.window(), c.press);
                axo::standin::mouseDragged(hosted.editor.window(), c.drag);
            }
            // The editor closes while the button is still held, and there is no release before it.
            hosted.editor.close();
            const std::vector<CallbackRecord>& records = hosted.instrument->callbacks().records;
            // At least a begin, one automation from the drag, and an end. The end must be for the
            // parameter that the press began to edit.
            ASSERT_GE(records.size(), 3u);
            EXPECT_EQ(records.front().kind, CallbackKind::kBeginEdit);
            EXPECT_EQ(records.back().kind, CallbackKind::kEndEdit);
            EXPECT_EQ(records.back().parameter, c.parameter);
        }
        // The count is compared after Hosted leaves its scope and the bundle is unloaded. The
        // lambda builds the list of live instances only for the failure message, since gtest
        // evaluates streamed text only when the check fails.
        EXPECT_EQ(axo::standin::liveInstanceCountTotal(), liveBefore) << [] {
            std::string all;
            for (const std::string& line : axo::standin::liveInstanceSummary())
                all += line + "\n";
            return all;
        }();
        // No reports from the runtime, such as a refused class, came from the unload.
        EXPECT_TRUE(axo::standin::runtimeReports().empty());
        // The late release is sent to the host window. takeUnhandledEvents then collects whatever
        // the display did not deliver, so it does not carry into the next case.
        axo::standin::mouseUp(other, CGPoint {10, 10});
        axo::standin::takeUnhandledEvents();
    }
}

// ---------------------------------------------------------------------------
// axohost editor

LatticeTest::RGBAImage readImage(const std::string& path)
{
    // On a failed read the returned image stays default-built, and the EXPECT records the failing
    // path.
    LatticeTest::RGBAImage image;
    EXPECT_TRUE(LatticeTest::readPNG(path, image)) << path;
    return image;
}

// With no script, axohost opens the editor, writes one snapshot and exits with status 0, printing
// nothing.
TEST(AxohostEditor, TheFirstSnapshotMatchesItsGolden)
{
    ScratchFolder scratch;
    const ProgramRun run =
        runProgram(kAxohost, {"editor", bundle("AxoTestEditor"), "--snapshot", scratch.file("first.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "") << "no callbacks without a script";
    EXPECT_TRUE(LatticeTest::matchesGolden(readImage(scratch.file("first.png")),
                                           AXO_SOURCE_DIR "/tests/host/golden/editor-first.png", 2));
}

TEST(AxohostEditor, AScriptedDragPrintsItsEditAndMovesTheHandle)
{
    ScratchFolder scratch;
    const std::string script = scratch.file("drag.txt");
    // Starting from the editor's initial volume of 0.5 (x 120), the drags reach x 140 (0.6) and
    // 170 (0.75), and the release at 180 gives 0.8. Those are the three automations expected
    // below.
    ASSERT_TRUE(writeText(script, "# the volume handle, to the right\n"
                      "snapshot " + scratch.file("before.png") + "\n"
                      "down 120 58\n"
                      "drag 140 58   # a tenth of the track\n"
                      "drag 170 58\n"
                      "up 180 58\n"
                      "idle 100\n"));
    std::vector<std::string> outputs;
    std::vector<std::vector<uint8_t>> pictures;
    // The same script runs twice into the same after.png. The two outputs and the two files' bytes
    // must match, so neither the events nor the drawing may depend on timing.
    for (int run = 0; run < 2; ++run) {
        const ProgramRun result = runProgram(
            kAxohost, {"editor", bundle("AxoTestEditor"), "--snapshot", scratch.file("after.png"), "--script", script});
        ASSERT_EQ(result.status, 0) << result.err;
        outputs.push_back(result.out);
        pictures.push_back(readBytes(scratch.file("after.png")));
    }
    // Values print with six decimals. As the expected output shows, the press prints only "begin
    // 0", and each of the two drags and the release prints one automation line.
    EXPECT_EQ(outputs[0],
              "begin 0\n"
              "automation 0 0.600000\n"
              "automation 0 0.750000\n"
              "automation 0 0.800000\n"
              "end 0\n");
    EXPECT_EQ(outputs[0], outputs[1]) << "two runs, one output";
    EXPECT_EQ(pictures[0], pictures[1]) << "two runs, one picture";

    // The handle left 50 % for 80 %: the handle's orange is there now, the
    // track's grey where it was.
    const LatticeTest::RGBAImage before = readImage(scratch.file("before.png"));
    const LatticeTest::RGBAImage after = readImage(scratch.file("after.png"));
    ASSERT_EQ(after.width, 240);
    // Tests for the handle's orange: strong red, middling green, little blue. Grey track pixels
    // fail the test on both red and blue.
    const auto isHandle = [](const uint8_t* p) { return p[0] > 200 && p[1] > 120 && p[2] < 80; };
    // Before the drag, the orange is at x 120 (0.5) and not at x 180 (0.8); after the drag it is
    // the other way round.
    EXPECT_TRUE(isHandle(before.at(int(handleX(0.5)), int(kHandleY))));
    EXPECT_FALSE(isHandle(before.at(int(handleX(0.8)), int(kHandleY))));
    EXPECT_FALSE(isHandle(after.at(int(handleX(0.5)), int(kHandleY))));
    EXPECT_TRUE(isHandle(after.at(int(handleX(0.8)), int(kHandleY))));
}

// The example script a new user runs turns Corvina's cutoff clockwise.
TEST(AxohostEditor, TheCutoffScriptPrintsItsEditOnParameterSixteen)
{
    ScratchFolder scratch;
    // The script is the example shipped in the source tree and not one written by the test, so a
    // change to that example is checked here.
    const ProgramRun run = runProgram(kAxohost, {"editor", AXO_BUNDLE_DIR "/Corvina.bundle", "--snapshot",
                                                 scratch.file("after.png"), "--script",
                                                 AXO_SOURCE_DIR "/host/examples/corvina-cutoff.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // expectRisingEditOutput checks the printed edit on parameter 16 and returns its last value,
    // which must be above 0.8.
    const float last = expectRisingEditOutput(run.out, 16);
    EXPECT_GT(last, 0.8f) << "the knob turned round to its right side";
}

TEST(AxohostEditor, EachErrorGivesOneMessageAndItsStatus)
{
    ScratchFolder scratch;
    const std::string badScript = scratch.file("bad.txt");
    ASSERT_TRUE(writeText(badScript, "down 10 10\n\n# fine so far\nwheel 1 2 3\n"));
    const std::string png = scratch.file("x.png");
    // Status 1 is for a failure while running, such as a missing bundle, a refused editor or a bad
    // script or path. Status 2 is for wrong command-line usage.
    const struct
    {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"editor", bundle("Missing"), "--snapshot", png}, 1, "no bundle"},
        {{"editor", bundle("AxoTestSynth"), "--snapshot", png}, 1, "has no editor"},
        {{"editor", bundle("AxoTestEditorRefuse"), "--snapshot", png}, 1, "refused to open"},
        {{"editor", bundle("AxoTestEditor"), "--snapshot", png, "--script", badScript}, 1,
         "line 4: wheel needs X Y DX DY"},
        {{"editor", bundle("AxoTestEditor"), "--snapshot", png, "--script", scratch.file("none.txt")}, 1, "script"},
        {{"editor", bundle("AxoTestEditor"), "--snapshot", scratch.file("no/such/folder.png")}, 1,
         "cannot write the snapshot"},
        {{"editor", bundle("AxoTestEditor")}, 2, "--snapshot FILE.png is required"},
        {{"editor", "--snapshot", png}, 2, "expects one BUNDLE"},
        {{"editor", bundle("AxoTestEditor"), "--snapshot", png, "--window"}, 2, "unknown option"},
    };
    // Each run must exit normally, with the expected status and with its message on stderr.
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(kAxohost, c.arguments);
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(run.exitedNormally);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // One message (a sanitizer build may add its report below it).
        EXPECT_EQ(run.err.find("\naxohost"), std::string::npos) << run.err;
    }
    // --help is not an error: it exits with 0 and prints the usage line on stdout.
    const ProgramRun help = runProgram(kAxohost, {"editor", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: axohost editor BUNDLE --snapshot FILE.png [--script FILE]"), std::string::npos);
}

// What a script ends in, for each instrument: the output, and one message.
struct ScriptCase
{
    // Names the case in the trace.
    const char* what;
    std::string bundle;
    std::string script;
    int status;
    // Compared only when the status is 0, where stdout must equal it exactly.
    std::string out;  // compared when the status is 0
    // Searched for in stderr only when the status is 1.
    const char* message;  // found in the error when the status is 1
};

void expectScriptRuns(const std::vector<ScriptCase>& cases)
{
    ScratchFolder scratch;
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runEditorScript(scratch, c.bundle, "script", c.script);
        EXPECT_TRUE(run.exitedNormally);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Nothing from the display; one message (a sanitizer build may add
        // its report below it).
        EXPECT_EQ(run.err.find("axoplatform"), std::string::npos) << run.err;
        if (c.status == 0) {
            EXPECT_EQ(run.out, c.out);
            // On success, stderr must not contain "axohost" at all.
            EXPECT_EQ(run.err.find("axohost"), std::string::npos) << run.err;
        } else {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            // On failure, stderr must begin with "axohost: " and hold no second line starting with
            // it.
            EXPECT_EQ(run.err.rfind("axohost: ", 0), 0u) << run.err;
            EXPECT_EQ(run.err.find("\naxohost"), std::string::npos) << run.err;
        }
    }
}

const std::string kCorvinaBundle = AXO_BUNDLE_DIR "/Corvina.bundle";
const std::string kRq7Bundle = AXO_BUNDLE_DIR "/RQ-7.bundle";

TEST(AxohostEditor, TextThatIsNotUtf8OrHoldsANulIsAScriptErrorWithItsLine)
{
    using namespace std::string_literals;
    std::vector<ScriptCase> cases;
    // Every case runs against both instruments, so the parser's rejection does not depend on which
    // editor is loaded.
    for (const std::string& bundle : {kCorvinaBundle, kRq7Bundle}) {
        cases.push_back({"type", bundle, "click 10 10\ntype \xC3\x28\n", 1, "", "line 2: not UTF-8 text"});
        cases.push_back({"key", bundle, "click 10 10\nkey \xC3\x28\n", 1, "", "line 2: not UTF-8 text"});
        // Into Corvina's patch name field.
        cases.push_back({"type NUL", bundle, "click 700 74\ntype ab\0cd\n"s, 1, "", "line 2: a NUL byte at column 8"});
        // Columns count from 1: in "key \0", the NUL is the fifth byte. In "type ab\0cd", it is
        // the eighth. The s suffix keeps the NUL inside the std::string, since a plain literal
        // would end there.
        cases.push_back({"key NUL", bundle, "click 700 74\nkey \0\n"s, 1, "", "line 2: a NUL byte at column 5"});
        // A NUL is refused even inside a comment, where other control bytes are accepted.
        cases.push_back({"NUL in a comment", bundle, "idle 1 # \0\n"s, 1, "", "line 1: a NUL byte"});
    }
    expectScriptRuns(cases);
}

// A line of white space that is not blanks or tabs once ended axohost by a
// segmentation fault before any bundle loaded.
TEST(AxohostEditor, ALineOfOtherWhiteSpaceIsAScriptErrorWithItsLine)
{
    std::vector<ScriptCase> cases;
    for (const std::string& bundle : {kCorvinaBundle, kRq7Bundle}) {
        // The full expected text shows that the message names the script's file before the line.
        cases.push_back({"form feed", bundle, "\f\n", 1, "", "script.txt, line 1: unknown step '\\x0C'"});
        cases.push_back({"vertical tab", bundle, "\v\n", 1, "", "line 1: unknown step '\\x0B'"});
        cases.push_back({"after a step", bundle, "idle 10\n  \f # c\n", 1, "", "line 2: unknown step '\\x0C'"});
        cases.push_back({"a mark on line 2", bundle, "idle 10\n\xEF\xBB\xBFidle 10\n", 1, "",
                         "line 2: unknown step '\\xEF\\xBB\\xBFidle'"});
    }
    expectScriptRuns(cases);
}

// The platform sends drags while a button is held, never moves.
TEST(AxohostEditor, AMoveWithAButtonHeldIsAScriptErrorWithItsLine)
{
    std::vector<ScriptCase> cases;
    for (const std::string& bundle : {kCorvinaBundle, kRq7Bundle}) {
        cases.push_back({"left held", bundle, "down 48 424\ndrag 60 410\nmove 70 400\nup 60 410\n", 1, "",
                         "line 3: move while a button is held"});
        cases.push_back({"right held", bundle, "down 10 10 right\nup 10 10\ndown 10 10 right\nmove 12 12\n", 1, "",
                         "line 4: move while a button is held"});
        // Moves and clicks after every button has been released are accepted, and print no edits.
        cases.push_back({"released", bundle, "down 10 10\nup 10 10\nclick 12 12\nmove 70 400\n", 0, "", ""});
    }
    expectScriptRuns(cases);
}

// A script that ends with a button held: the editor closes before the host
// prints, and the edit the press began ends.
TEST(AxohostEditor, ClosingWithAButtonHeldEndsTheEditThePressBegan)
{
    // The scripts stop during a drag with no release, so closing the editor at the end must send
    // the end of the edit before axohost prints.
    ScratchFolder scratch;
    const struct
    {
        std::string bundle, script;
        int parameter;
    } cases[] = {
        {kCorvinaBundle, "down 48 424\ndrag 52 408\n", 16},
        {kRq7Bundle, "down 192 213\ndrag 196 214\ndrag 199 216\n", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        // The name "held" gives this run its own script and snapshot files in the scratch folder.
        const ProgramRun run = runEditorScript(scratch, c.bundle, "held", c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("axoplatform"), std::string::npos) << "no class left behind at the unload: " << run.err;
        // The printed edit must be the rising begin, automation and end sequence for the parameter
        // that the press began to edit.
        expectRisingEditOutput(run.out, c.parameter);
    }
}

// RQ-7's Shape read-out: keys with command, control or option held go to
// the key equivalents and type nothing; "4" alone is typed.
TEST(AxohostEditor, KeysWithCommandControlOrOptionTypeNothingIntoAField)
{
    // The click focuses a field, five tabs move focus on to the Shape read-out, and delete clears
    // it. Those steps are taken from this script as written.
    const std::string toShape = "click 380 220\nkey tab\nkey tab\nkey tab\nkey tab\nkey tab\nkey delete\n";
    // After "4" is typed, the three modified "2" keys add nothing, and return commits. Only the
    // two automation lines of parameter 4 are printed.
    expectScriptRuns({{"modifiers", kRq7Bundle,
                       toShape + "type 4\nkey 2 command\nkey 2 control\nkey 2 option\nkey return\n", 0,
                       "automation 4 0.000000\nautomation 4 0.045000\n", ""}});
}

// Corvina's program menu: titles like "  3 Saw Strings" are chosen by
// their exact text; an answer that chooses nothing, or that no menu uses,
// is an error.
TEST(AxohostEditor, AMenuAnswerMustChooseWhatItNames)
{
    // A click at this point opens the program menu. A menu answer must come before the click that
    // opens the menu it answers.
    const std::string menu = "click 522 74\n";
    expectScriptRuns({
        {"exact", kCorvinaBundle, "menu   3 Saw Strings\n" + menu, 0, "", ""},
        {"without the blanks", kCorvinaBundle, "menu 3 Saw Strings\n" + menu, 1, "",
         "line 2: the menu answer of line 1 chose nothing in the menu that opened (no such item: 3 Saw Strings"},
        {"after the menu", kCorvinaBundle, menu + "menu   3 Saw Strings\n", 1, "",
         "line 2: the menu answer was not used"},
    });

    // The exact title chose program 3: the panel shows what two steps up show.
    ScratchFolder scratch;
    // The same folder holds menu.png and steps.png, since runEditorScript names the snapshot after
    // the run's name.
    for (const auto& [name, script] : {std::pair<const char*, std::string>{"menu", "menu   3 Saw Strings\n" + menu},
                                       std::pair<const char*, std::string>{"steps", "click 382 69\nclick 382 69\n"}}) {
        const ProgramRun run = runEditorScript(scratch, kCorvinaBundle, name, script);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // Byte-equal snapshots: choosing "  3 Saw Strings" leaves the panel exactly as the two clicks
    // do.
    EXPECT_EQ(readBytes(scratch.file("menu.png")), readBytes(scratch.file("steps.png")));
}

} // namespace
