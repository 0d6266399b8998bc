// The compact test instrument loaded as a host loads it: its run-time classes
// from load to unload, two copies side by side, and 'axohost editor' on it.
// This process links no toolkit, so every class it sees is a bundle's.
#include "host/EditorSession.h"
#include "host/HostedInstrument.h"
#include "host/PluginBundle.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/Modal.h>
#include <AxoStandin/ObjC.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;
namespace sa = axo::standin;

namespace {

const std::string kAxohost = AXO_BINARY_DIR "/bin/axohost";
const std::string kScript = AXO_SOURCE_DIR "/tests/compact-editor/compact-editor.txt";
const std::string kGolden = AXO_SOURCE_DIR "/tests/compact-editor/golden/compact-editor.png";

std::string bundlePath(const char* name) { return std::string(AXO_TEST_BUNDLE_DIR) + "/" + name + ".bundle"; }

bool classExists(const std::string& name) { return objc_lookUpClass(name.c_str()) != Nil; }

// A bundle, its instrument and its editor, taken down in the host's order.
struct Hosted
{
    PluginBundle bundle;
    std::unique_ptr<HostedInstrument> instrument;
    EditorSession editor;

    bool load(const char* name, std::string& error) { return bundle.load(bundlePath(name), error); }
    bool openEditor(std::string& error)
    {
        instrument = HostedInstrument::create(bundle.entry(), error);
        if (!instrument)
            return false;
        instrument->open();
        return editor.open(*instrument, error);
    }
    void closeAll()
    {
        editor.close();
        instrument.reset();
        bundle.unload();
    }
    ~Hosted() { closeAll(); }
};

TEST(CompactBundle, ClassesLiveFromLoadToUnloadAndASecondCopyTakesTheNextNames)
{
    AxoTest::StandinScope world;
    ASSERT_FALSE(classExists("Lattice_NSView"));
    std::string error;
    {
        Hosted blue, red;
        ASSERT_TRUE(blue.load("CompactTestEditor", error)) << error;
        EXPECT_TRUE(classExists("Lattice_NSView"));
        EXPECT_TRUE(classExists("Lattice_NSTextField"));
        EXPECT_NE(class_getInstanceVariable(objc_lookUpClass("Lattice_NSMenu"), "_private"), nullptr);
        EXPECT_TRUE(classExists("Lattice_FileSelector_Delegate"));
        EXPECT_EQ(class_getInstanceVariable(objc_lookUpClass("Lattice_NSView"), "_private"), nullptr);
        EXPECT_NE(class_getInstanceVariable(objc_lookUpClass("Lattice_NSView"), "_latticeframe"), nullptr);
        ASSERT_TRUE(red.load("CompactTestEditorRed", error)) << error;
        EXPECT_TRUE(classExists("Lattice_NSView_1"));
        EXPECT_TRUE(classExists("Lattice_NSTextField_1"));
        EXPECT_TRUE(classExists("Lattice_NSMenu_1"));
        EXPECT_TRUE(classExists("Lattice_FileSelector_Delegate_1"));

        // Each editor draws its own bundle's background: the bundles keep
        // their own pluginBundle.
        ASSERT_TRUE(blue.openEditor(error)) << error;
        ASSERT_TRUE(red.openEditor(error)) << error;
        blue.editor.display();
        red.editor.display();
        const std::vector<int> blueSky = AxoTest::windowPixelRGB(blue.editor.window(), 200, 12);
        const std::vector<int> redSky = AxoTest::windowPixelRGB(red.editor.window(), 200, 12);
        ASSERT_EQ(blueSky.size(), 3u);
        ASSERT_EQ(redSky.size(), 3u);
        EXPECT_GT(blueSky[2], blueSky[0] + 40) << "blue background";
        EXPECT_GT(redSky[0], redSky[2] + 40) << "red background";

        red.closeAll();
        EXPECT_FALSE(classExists("Lattice_NSView_1"));
        EXPECT_TRUE(classExists("Lattice_NSView"));
        blue.closeAll();
        EXPECT_FALSE(classExists("Lattice_NSView"));
        EXPECT_FALSE(classExists("Lattice_NSTextField"));
        EXPECT_FALSE(classExists("Lattice_NSMenu"));
        EXPECT_FALSE(classExists("Lattice_FileSelector_Delegate"));
    }
    // The scope's end fails on a refused disposal or an instance left behind.
}

TEST(CompactBundle, TakenNamesPushTheViewClassToTheNextCounter)
{
    AxoTest::StandinScope world;
    std::vector<Class> squatters;
    for (const char* name : {"Lattice_NSView", "Lattice_NSView_1"}) {
        Class cls = objc_allocateClassPair(objc_getClass("NSView"), name, 0);
        objc_registerClassPair(cls);
        squatters.push_back(cls);
    }
    std::string error;
    {
        Hosted hosted;
        ASSERT_TRUE(hosted.load("CompactTestEditor", error)) << error;
        const Class view = objc_lookUpClass("Lattice_NSView_2");
        ASSERT_NE(view, Nil);
        EXPECT_TRUE(class_respondsToSelector(view, sel("initWithFrame:andSize:")));
        // The squatter is not taken for the bundle's class: the editor opens
        // a view of its own class.
        ASSERT_TRUE(hosted.openEditor(error)) << error;
        {
            // The array must go before the bundle: it holds the frame view.
            const axo::standin::AutoreleasePoolScope pool;
            const id subviews = send<id>(send<id>(hosted.editor.window(), sel("contentView")), sel("subviews"));
            ASSERT_EQ(send<NSUInteger>(subviews, sel("count")), 1u);
            EXPECT_EQ(object_getClass(send<id>(subviews, sel("objectAtIndex:"), NSUInteger(0))), view);
        }
        hosted.closeAll();
        EXPECT_FALSE(classExists("Lattice_NSView_2"));
    }
    for (Class cls : squatters)
        objc_disposeClassPair(cls);
}

// A click on the option menu pops up its entries as a native menu over the
// frame's view; closed with nothing chosen, the edit it began is ended and
// nothing is automated.
TEST(CompactBundle, TheOptionMenuPopsUpItsEntriesAndACancelLeavesTheEditBalanced)
{
    AxoTest::StandinScope world;
    std::string error;
    Hosted hosted;
    ASSERT_TRUE(hosted.load("CompactTestEditor", error)) << error;
    ASSERT_TRUE(hosted.openEditor(error)) << error;
    sa::click(hosted.editor.window(), CGPointMake(160, 89));
    const std::vector<sa::MenuRecord> shown = sa::takeMenuRecords();
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::string> titles;
    for (const sa::MenuItemRecord& item : shown[0].items)
        titles.push_back(item.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Soft", "Bright", "Hollow"}));
    EXPECT_EQ(shown[0].outcome, "cancelled");
    const HostCallbackLog& log = hosted.instrument->callbacks();
    EXPECT_EQ(log.count(CallbackKind::kBeginEdit), 1u);
    EXPECT_EQ(log.count(CallbackKind::kEndEdit), 1u);
    EXPECT_EQ(log.count(CallbackKind::kAutomation), 0u);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(text.substr(at, next - at));
    return lines;
}

TEST(CompactBundle, AxohostEditorTurnsTheKnobTypesTheNameChoosesTheModeAndMatchesItsPicture)
{
    ScratchFolder scratch;
    const std::string shot = scratch.file("compact.png");
    const ProgramRun run =
        runProgram(kAxohost, {"editor", bundlePath("CompactTestEditor"), "--snapshot", shot, "--script", kScript});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 5u) << run.out;
    // The knob's drag: begin, upward automation, end on its tag 0.
    EXPECT_EQ(lines.front(), "begin 0");
    size_t i = 1;
    float previous = 0.2f;  // the press lands on the handle, at 0.25
    for (; i < lines.size() && lines[i].rfind("automation 0 ", 0) == 0; ++i) {
        float value = -1;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "automation 0 %f", &value), 1) << lines[i];
        EXPECT_GT(value, previous) << "the knob turns one way";
        previous = value;
    }
    EXPECT_GT(i, 1u) << "the drag automated the level";
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i], "end 0");
    // The name: a click begins its edit, return ends it. The mode menu's
    // choice, "Bright" (entry 1 of 3), is automated inside its own edit.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(i) + 1, lines.end()),
              (std::vector<std::string>{"begin 1", "end 1", "begin 2", "automation 2 0.500000", "end 2"}));

    LatticeTest::RGBAImage image;
    ASSERT_TRUE(LatticeTest::readPNG(shot, image));
    EXPECT_TRUE(LatticeTest::matchesGolden(image, kGolden, 2));
}

} // namespace
