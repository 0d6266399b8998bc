/*
 * Tests the editor binding: host requests sent through the test effect's handleRequest reaching an
 * AEffGUIEditor subclass and its frame, bundle lookup from an executable path, a process-wide knob
 * drag style, and idle throttling on the virtual clock. ProbeEditor makes a ProbeFrame on open and
 * releases it on close. ProbeFrame records keys, drawn rectangles and idle calls, and answers keys
 * with a value the test sets. The fixture resets RecordingHost before each test, so host callbacks
 * can be counted, and closes any open editor before deleting the effect that owns it.
 */
#include "lattice-compact/AEffGUIEditor.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/TestBundle.h"
#include "tests/plugin-interface/PluginTestSupport.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Lattice;
namespace standin = axo::standin;

namespace {

// Answers keys with a settable value and records what reaches it.
class ProbeFrame : public CFrame
{
public:
    ProbeFrame(const CRect& size, void* parent, LatticeEditorInterface* editor) : CFrame(size, parent, editor) {}
    int64_t onKeyDown(KeyCodeRecord& key) override
    {
        lastKey = key;
        lastDown = true;
        // Returning a settable answer lets the tests check how the editor turns the frame's key
        // result into the host's.
        return keyAnswer;
    }
    int64_t onKeyUp(KeyCodeRecord& key) override
    {
        lastKey = key;
        lastDown = false;
        return keyAnswer;
    }
    void drawRect(CDrawContext*, const CRect& rect) override { drawn.push_back(rect); }
    void idle() override { ++idles; }

    int64_t keyAnswer = 0;
    KeyCodeRecord lastKey;
    bool lastDown = false;
    std::vector<CRect> drawn;
    int idles = 0;
};

class ProbeEditor : public AEffGUIEditor
{
public:
    explicit ProbeEditor(AudioEffect* effect, const char* executable = nullptr) : AEffGUIEditor(effect, executable)
    {
        // The order is top, left, bottom, right, so the editor is 200 wide and 120 high, matching
        // the frame that open builds.
        rect = {0, 0, 120, 200};
    }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        // A null parent gives a frame without a native view.
        frame = new ProbeFrame(CRect(0, 0, 200, 120), nullptr, this);
        return true;
    }
    void close() override
    {
        frame->release();
        // Cleared so that getFrame reports the editor closed, which the fixture and the request
        // tests rely on.
        frame = nullptr;
        AEffGUIEditor::close();
    }
    // Valid only while open has installed a ProbeFrame; null before open and after close.
    ProbeFrame* probe() const { return static_cast<ProbeFrame*>(frame); }
};

int countCalls(int32_t code)
{
    const auto& calls = RecordingHost::calls();
    // Counts every recorded host call with the given code since the last reset.
    return int(std::count_if(calls.begin(), calls.end(), [code](const HostCall& call) { return call.code == code; }));
}

class EditorBinding : public ::testing::Test
{
protected:
    EditorBinding() { RecordingHost::reset(); }
    ~EditorBinding() override
    {
        // close releases the frame without a check, so it runs only for an editor that is still
        // open.
        if (editor->getFrame())
            editor->close();
        delete effect;
        // The style is shared by all editors, so it is put back to 0 for the tests that follow.
        gKnobDragStyle = 0;
    }
    intptr_t request(int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr, float option = 0)
    {
        return effect->handleRequest(code, index, value, pointer, option);
    }

    // Declared before editor because the editor's initializer needs it.
    TestEffect* effect = new TestEffect(&RecordingHost::callback);
    ProbeEditor* editor = new ProbeEditor(effect);  // owned by the effect
};

TEST(BundleFolder, CutsThreeLevelsOrRefuses)
{
    struct Case
    {
        const char* path;
        bool found;
        const char* folder;
    } cases[] = {
        {"/Library/Audio/Sound.bundle/Contents/MacOS/Sound", true, "/Library/Audio/Sound.bundle"},
        {"/a/b/c", true, ""},
        {"x/y/z/w", true, "x"},
        {"/a/b", false, ""},
        {"no-separator", false, ""},
        {"", false, ""},
    };
    // Three separators are cut from the end, so "/a/b/c" leaves the empty folder and "x/y/z/w"
    // leaves "x"; paths with fewer than three separators are refused.
    for (const Case& c : cases) {
        // A sentinel, so a refusal can be seen to leave the output as it was.
        std::string folder = "untouched";
        EXPECT_EQ(bundleFolderFromExecutablePath(c.path, folder), c.found) << c.path;
        if (c.found)
            EXPECT_EQ(folder, c.folder) << c.path;
        else
            EXPECT_EQ(folder, "untouched") << c.path;
    }
}

TEST_F(EditorBinding, HostRequestsReachTheFrame)
{
    AxoEditorRect* rect = nullptr;
    // The host passes a pointer to a pointer, which the editor fills with its rectangle.
    EXPECT_EQ(request(kAxoRequestEditorGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bottom, 120);
    EXPECT_EQ(rect->right, 200);

    int parent = 0;
    EXPECT_EQ(request(kAxoRequestEditorOpen, 0, 0, &parent), 1);
    ASSERT_NE(editor->probe(), nullptr);

    struct KeyCase
    {
        int32_t code;
        int64_t frameAnswer;
        intptr_t expected;
    } keys[] = {
        {kAxoRequestEditorKeyDown, 1, 1},
        {kAxoRequestEditorKeyDown, 0, 0},
        {kAxoRequestEditorKeyDown, -1, 0},
        {kAxoRequestEditorKeyUp, 1, 1},
        {kAxoRequestEditorKeyUp, 0, 0},
    };
    for (const KeyCase& k : keys) {
        editor->probe()->keyAnswer = k.frameAnswer;
        // As the checks show, the index carries the character, the value carries the virtual key
        // and the option carries the modifiers.
        EXPECT_EQ(request(k.code, 'q', 13, nullptr, 5.0f), k.expected);
        EXPECT_EQ(editor->probe()->lastDown, k.code == kAxoRequestEditorKeyDown);
        EXPECT_EQ(editor->probe()->lastKey.character, 'q');
        EXPECT_EQ(editor->probe()->lastKey.virtualKey, 13);
        EXPECT_EQ(editor->probe()->lastKey.modifiers, 5);
    }

    // Idle redraws through the frame; the host's idle call inside a pass does not.
    request(kAxoRequestEditorIdle);
    EXPECT_EQ(editor->probe()->idles, 1);

    request(kAxoRequestEditorClose);
    EXPECT_EQ(editor->getFrame(), nullptr);
    // With no frame, a key request answers 0.
    EXPECT_EQ(request(kAxoRequestEditorKeyDown, 'q'), 0);
}

TEST_F(EditorBinding, KnobStyleIsProcessWideAndEditsReachTheHost)
{
    TestEffect other(&RecordingHost::callback);
    auto* second = new ProbeEditor(&other);
    // Set through the first effect's request, then read through an editor of another effect.
    EXPECT_EQ(request(kAxoRequestEditorSetKnobDragStyle, 0, 2), 1);
    EXPECT_EQ(second->getKnobDragStyle(), 2);
    EXPECT_EQ(editor->getKnobDragStyle(), 2);

    int parent = 0;
    request(kAxoRequestEditorOpen, 0, 0, &parent);
    // Only tags that are parameters of the effect (three here) reach the host.
    for (int64_t tag : {int64_t(-1), int64_t(3), int64_t(10001)}) {
        editor->getFrame()->beginEdit(tag);
        editor->getFrame()->endEdit(tag);
    }
    // Tags -1, 3 and 10001 produced no host call, and neither did the open request before them.
    EXPECT_TRUE(RecordingHost::calls().empty());
    editor->getFrame()->beginEdit(2);
    editor->getFrame()->endEdit(2);
    ASSERT_EQ(RecordingHost::calls().size(), 2u);
    EXPECT_EQ(RecordingHost::calls()[0].code, kAxoHostBeginEdit);
    EXPECT_EQ(RecordingHost::calls()[0].index, 2);
    EXPECT_EQ(RecordingHost::calls()[1].code, kAxoHostEndEdit);
    EXPECT_EQ(RecordingHost::calls()[1].index, 2);
}

TEST_F(EditorBinding, DrawNormalisesTheHostRectangle)
{
    editor->draw(nullptr);  // no frame: nothing
    int parent = 0;
    editor->open(&parent);
    // A rectangle whose bottom is above its top and whose right is left of its left.
    AxoEditorRect reversed = {40, 90, 10, 30};  // top, left, bottom, right
    editor->draw(&reversed);
    editor->draw(nullptr);
    ASSERT_EQ(editor->probe()->drawn.size(), 2u);
    // CRect takes left, top, right, bottom, so the reversed values come out ordered: 30 to 90
    // across and 10 to 40 down.
    EXPECT_EQ(editor->probe()->drawn[0], CRect(30, 10, 90, 40));
    // A null rectangle redraws the whole frame.
    EXPECT_EQ(editor->probe()->drawn[1], CRect(0, 0, 200, 120));
}

TEST_F(EditorBinding, BundleReferenceBelongsToTheEditorThatFoundIt)
{
    CompactTest::TestBundle bundle;  // points pluginBundle at its folder
    CFBundleRef before = pluginBundle;
    ASSERT_NE(before, nullptr);
    const CFIndex count = CFGetRetainCount(before);
    {
        const std::string executable = bundle.folder() + "/Contents/MacOS/Probe";
        TestEffect found(&RecordingHost::callback);
        // Owned by the effect, so it is deleted when found goes out of scope.
        new ProbeEditor(&found, executable.c_str());
        EXPECT_EQ(pluginBundle, before);  // one bundle per folder
        // The editor that found the folder adds one retain on the same bundle.
        EXPECT_EQ(CFGetRetainCount(before), count + 1);

        TestEffect lost(&RecordingHost::callback);
        testing::internal::CaptureStdout();
        // With too few separators, the editor prints this line and looks no further.
        new ProbeEditor(&lost, "/too/short");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not determine bundle location.\n");
        TestEffect missing(&RecordingHost::callback);
        new ProbeEditor(&missing, "/no/such/folder/Contents/MacOS/Probe");
        // A folder that does not exist leaves the shared bundle unchanged.
        EXPECT_EQ(pluginBundle, before);
    }
    // Only the editor that found it gave its reference back.
    EXPECT_EQ(CFGetRetainCount(before), count);
}

// Call times after a pass, on the virtual clock, with and without the
// millisecond clock wrapping in between.
TEST_F(EditorBinding, PumpIdleThrottlesPassesAcrossTheClockWrap)
{
    standin::VirtualClockScope clock;
    // Set to 0 for this test and restored to 1000000 at its end.
    standin::setPollQuantumNanoseconds(0);
    const uint64_t saved = standin::clockNanoseconds();
    int parent = 0;
    editor->open(&parent);

    struct Case
    {
        int delay;
        int passes;
    } cases[] = {{40, 0}, {60, 1}, {100, 1}, {250, 1}};
    // At 71582.8 s the tick count times 1000 wraps at 32 bits: the 100 and
    // 250 ms calls of the second round fall after it.
    const uint64_t starts[] = {uint64_t(5e9), uint64_t(71582.7e9)};
    for (uint64_t start : starts) {
        for (const Case& c : cases) {
            standin::setVirtualClockNanoseconds(start);
            // Settles whatever was pending, so the counts taken next start clean.
            editor->pumpIdle();  // a pass, if one was due
            const int idles = editor->probe()->idles;
            const int hostIdles = countCalls(kAxoHostIdle);
            standin::advanceClockNanoseconds(uint64_t(c.delay) * 1000000u);
            editor->pumpIdle();
            EXPECT_EQ(editor->probe()->idles - idles, c.passes) << start << " + " << c.delay;
            // Each pass also calls the host's idle once.
            EXPECT_EQ(countCalls(kAxoHostIdle) - hostIdles, c.passes) << start << " + " << c.delay;
            // Move on past the due time so the next case starts with a pass.
            standin::advanceClockNanoseconds(200000000u);
            editor->pumpIdle();
        }
    }
    // Puts the virtual clock and the quantum back for later tests.
    standin::setVirtualClockNanoseconds(saved);
    standin::setPollQuantumNanoseconds(1000000);
}

} // namespace
