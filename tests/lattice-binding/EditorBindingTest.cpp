// The editor binding under the virtual clock: a tiny effect on a recording
// host callback and a minimal editor that opens a frame on the recording
// platform frame.
#include "lattice/controls/CKnob.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFrame.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/plugin-binding/AEffGUIEditor.h"
#include "plugin-interface/AudioEffectX.h"
#include "tests/support/QuartzCanvas.h"
#include "tests/support/RecordingPlatformFrame.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using namespace Lattice;
using namespace LatticeTest;

// What the host was asked, as "code index value".
struct HostLog
{
    // Each entry is "code index value" in decimal, in call order; supports queries are not
    // recorded.
    std::vector<std::string> calls;
    bool supportsSizeWindow = false;
    // Returned for resize requests: 1 accepts them and 0 refuses them.
    intptr_t resizeAnswer = 1;
    std::function<void()> onIdle;   // the host's answer to an idle request

    // The space in the prefix keeps code 4 from matching calls such as "43 3 0".
    std::vector<std::string> only(int32_t code) const
    {
        std::vector<std::string> found;
        const std::string prefix = std::to_string(code) + " ";
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }
};

// The fixture points this at its log while a test runs; with it null, the callback records nothing
// and answers 0.
HostLog* host = nullptr;

// The version is answered even without a log. Supports queries answer 1 only for "sizeWindow" when
// the log allows it. Every other call is logged before the idle hook runs, so the log shows the
// idle even when the hook calls back in.
intptr_t recordingHost(AxoEffectRecord*, int32_t code, int32_t index, intptr_t value, void* pointer, float)
{
    if (code == kAxoHostVersion)
        return 2400;
    if (!host)
        return 0;
    if (code == kAxoHostSupports) {
        const bool sizeWindow = pointer && std::strcmp(static_cast<const char*>(pointer), "sizeWindow") == 0;
        return sizeWindow && host->supportsSizeWindow ? 1 : 0;
    }
    host->calls.push_back(std::to_string(code) + " " + std::to_string(index) + " " + std::to_string(value));
    if (code == kAxoHostIdle && host->onIdle)
        host->onIdle();
    if (code == kAxoHostResizeWindow)
        return host->resizeAnswer;
    return 1;
}

class TinyEffect : public AudioEffectX
{
public:
    // An effect that does nothing to audio and sends every host call to recordingHost.
    TinyEffect() : AudioEffectX(recordingHost, 1, 4) {}
    void processBlock(float**, float**, int32_t) override {}
};

class CountingFrame : public CFrame
{
public:
    using CFrame::CFrame;
    // Counts idles before passing on to CFrame, so tests can tell whether the frame itself was
    // idled.
    void idle() override
    {
        ++idles;
        CFrame::idle();
    }
    int idles = 0;
};

// Opens a 200 x 100 frame on the host's window; counts its idles.
class MinimalEditor : public AEffGUIEditor
{
public:
    explicit MinimalEditor(AudioEffectX* effect) : AEffGUIEditor(effect) {}
    // Deleting the editor also closes its frame.
    ~MinimalEditor() override { close(); }

    bool open(void* window) override
    {
        AEffGUIEditor::open(window);
        // Open always makes a CountingFrame, which is what shownFrame relies on for its cast.
        frame = new CountingFrame(CRect(0, 0, 200, 100), window, this);
        return true;
    }
    void close() override
    {
        if (frame)
            frame->close();
        // Clearing the pointer makes a second close, such as the one from the destructor,
        // harmless.
        frame = nullptr;
        AEffGUIEditor::close();
    }
    void idle() override
    {
        ++idles;
        AEffGUIEditor::idle();
    }

    // These expose and set the base's due time, so a test can place it relative to the current
    // tick.
    uint64_t dueTime() const { return nextIdleTime; }
    void setDueTime(uint64_t due) { nextIdleTime = due; }
    CountingFrame* shownFrame() const { return static_cast<CountingFrame*>(frame); }

    int idles = 0;
};

// Counts 60 Hz ticks, truncated to 32 bits, then converts them to milliseconds in 64 bits; 1000 s
// gives 60000 ticks and 1000000 ms.
uint64_t tickMilliseconds()
{
    return uint64_t(uint32_t(axo::standin::clockNanoseconds() * 60 / 1000000000ull)) * 1000 / 60;
}

class EditorBinding : public ::testing::Test
{
protected:
    // The log is hooked up for the whole test; the destructor also clears the bundle finder that
    // PluginBundle installs.
    EditorBinding() { host = &log; }
    ~EditorBinding() override
    {
        host = nullptr;
        setPluginBundleFinder(nullptr);
    }

    // A fixed non-null address passed as the host window to open.
    static void* window()
    {
        static int nativeParent = 1;
        return &nativeParent;
    }

    // Declared before log, so these outlive it.
    AxoTest::StandinScope standin;
    RecordingPlatformFrameScope platformFrames;
    HostLog log;
};

constexpr uint64_t kSecond = 1000000000ull;
// Leaves the due time wherever the editor's constructor or the priming pump put it.
constexpr int64_t kLeaveDue = INT64_MIN;

TEST_F(EditorBinding, PumpIdleRunsAtMostEveryHundredMilliseconds)
{
    // 2^32 / 1000 ticks: where a 32-bit tick x 1000 wraps.
    const uint64_t beforeProductWrap = 71582700000000ull;
    const uint64_t afterProductWrap = 71582900000000ull;
    struct Case
    {
        const char* name;
        uint64_t constructedAt;   // ns
        bool primed;              // one pump at construction time first
        uint64_t pumpAt;          // ns
        int64_t dueFromNow;       // ms, set before the pump (or left)
        bool loopRuns;
        bool idles;
        int64_t nextFromNow;      // expected due time after the pump, ms from the pump's time
    };
    // 60 ms early, the pump spends 4 ms and keeps the due time. 30 ms early, it spends 4 ms,
    // idles, and sets the next due 100 ms after that, 104 ms from now. At or past the due time,
    // including across the tick wrap or after the clock went back, it idles at once and sets 100
    // ms.
    const Case cases[] = {
        {"first pump after construction", 1000 * kSecond, false, 1000 * kSecond, kLeaveDue, false, true, 100},
        {"60 ms early", 1000 * kSecond, true, 1000 * kSecond, 60, true, false, 60},
        {"30 ms early", 1000 * kSecond, true, 1000 * kSecond, 30, true, true, 104},
        {"at the due time", 1000 * kSecond, true, 1000 * kSecond, 0, false, true, 100},
        {"across the product wrap", beforeProductWrap, true, afterProductWrap, kLeaveDue, false, true, 100},
        {"after the clock went back", 1000 * kSecond, true, 990 * kSecond, kLeaveDue, false, true, 100},
    };
    // With a quantum of 0, only the pump's own loop moves the virtual clock, which is what loopRan
    // checks below.
    axo::standin::setPollQuantumNanoseconds(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor is built at constructedAt; the primed rows then pump once at that time.
        axo::standin::setVirtualClockNanoseconds(c.constructedAt);
        TinyEffect effect;
        MinimalEditor* const editor = new MinimalEditor(&effect);
        if (c.primed)
            editor->pumpIdle();
        // Clears the log so only this pump's host idle is counted.
        log.calls.clear();
        const int idlesBefore = editor->idles;

        axo::standin::setVirtualClockNanoseconds(c.pumpAt);
        const uint64_t now = tickMilliseconds();
        if (c.dueFromNow != kLeaveDue)
            editor->setDueTime(now + c.dueFromNow);
        editor->pumpIdle();

        // A pump that ran its loop leaves the clock exactly 4 ms past pumpAt.
        const bool loopRan = axo::standin::clockNanoseconds() == c.pumpAt + 4000000;
        EXPECT_EQ(loopRan, c.loopRuns);
        EXPECT_EQ(editor->idles - idlesBefore, c.idles ? 1 : 0);
        EXPECT_EQ(log.only(kAxoHostIdle).size(), c.idles ? 1u : 0u);
        // The difference is cast to signed, so a due time left behind now shows up as negative.
        EXPECT_EQ(int64_t(editor->dueTime() - now), c.nextFromNow);
    }
}

TEST_F(EditorBinding, AHostIdlingFromInsideTheIdleRequestLeavesTheFrameAlone)
{
    TinyEffect effect;
    MinimalEditor* const editor = new MinimalEditor(&effect);
    // The frame opens through the effect's request, as a host would open it.
    ASSERT_TRUE(effect.handleRequest(kAxoRequestEditorOpen, 0, 0, window(), 0));
    CountingFrame* const frame = editor->shownFrame();

    int frameIdlesInside = -1;
    // The host answers the idle request by sending an editor idle back; the nested idle must not
    // reach the frame.
    log.onIdle = [&] {
        const int before = frame->idles;
        effect.handleRequest(kAxoRequestEditorIdle, 0, 0, nullptr, 0);
        frameIdlesInside = frame->idles - before;
    };
    editor->pumpIdle();
    EXPECT_EQ(frameIdlesInside, 0);
    EXPECT_EQ(editor->idles, 2);   // the pump's own and the host's, which left the frame alone
    EXPECT_EQ(frame->idles, 1);
    log.onIdle = nullptr;

    // With the hook gone, an idle request reaches the frame again.
    effect.handleRequest(kAxoRequestEditorIdle, 0, 0, nullptr, 0);
    EXPECT_EQ(frame->idles, 2);
}

class AnsweringHook : public IFrameKeyHook
{
public:
    // The answer given to every key: the test treats -1 as not taken and 1 as taken.
    explicit AnsweringHook(int32 answer) : answer(answer) {}
    int32 onKeyDown(const AxoKeyCode&, CFrame*) override { return answer; }
    int32 onKeyUp(const AxoKeyCode&, CFrame*) override { return answer; }
    int32 answer;
};

class WheelView : public CView
{
public:
    using CView::CView;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override
    {
        at = where;
        wheelDistance = distance;
        wheelButtons = buttons;
        return true;
    }
    CPoint at;
    float wheelDistance = 0;
    CButtonState wheelButtons = 0;
};

TEST_F(EditorBinding, KeysAndTheWheelGoThroughTheFrame)
{
    TinyEffect effect;
    MinimalEditor* const editor = new MinimalEditor(&effect);
    AxoKeyCode key = {'a', 0, 0, {0, 0}};
    // Before open there is no frame, so neither a key nor the wheel is taken.
    EXPECT_FALSE(editor->onKeyDown(key));   // no frame yet
    EXPECT_FALSE(editor->onWheel(1.f));
    ASSERT_TRUE(editor->open(window()));

    AnsweringHook hook(-1);
    editor->shownFrame()->registerKeyboardHook(&hook);
    EXPECT_FALSE(editor->onKeyDown(key));
    EXPECT_FALSE(editor->onKeyUp(key));
    hook.answer = 1;
    EXPECT_TRUE(editor->onKeyDown(key));
    EXPECT_TRUE(editor->onKeyUp(key));
    editor->shownFrame()->unregisterKeyboardHook(&hook);

    // The rect (100, 50) to (150, 90) contains (120, 60), where the wheel is placed below.
    WheelView* const view = new WheelView(CRect(100, 50, 150, 90));
    editor->shownFrame()->addView(view);
    RecordingPlatformFrame* const platform = RecordingPlatformFrame::last();
    platform->mousePosition = CPoint(120, 60);
    platform->mouseButtons = kShift;
    EXPECT_TRUE(editor->onWheel(2.f));
    EXPECT_EQ(view->at, CPoint(120, 60));
    EXPECT_EQ(view->wheelDistance, 2.f);
    EXPECT_EQ(view->wheelButtons, kShift);

    platform->mousePosition = CPoint(10, 10);   // over no view
    EXPECT_FALSE(editor->onWheel(2.f));
}

TEST_F(EditorBinding, SizeRequestsReachTheHostOnlyWhenItCanResize)
{
    TinyEffect effect;
    MinimalEditor* const editor = new MinimalEditor(&effect);
    // The size 100.7 x 50.2 goes out as "15 100 50": it is cut to whole numbers and sent as index
    // and value. Without sizeWindow support, nothing is sent and the call still succeeds.
    EXPECT_TRUE(editor->setEditorSize(CRect(10, 20, 110.7, 70.2)));
    EXPECT_TRUE(log.only(kAxoHostResizeWindow).empty());

    log.supportsSizeWindow = true;
    EXPECT_TRUE(editor->setEditorSize(CRect(10, 20, 110.7, 70.2)));
    EXPECT_EQ(log.only(kAxoHostResizeWindow), (std::vector<std::string>{"15 100 50"}));
    log.resizeAnswer = 0;
    // A host refusal is reported as false.
    EXPECT_FALSE(editor->setEditorSize(CRect(0, 0, 300, 200)));

    // The frame asks through the binding and keeps its size when refused.
    ASSERT_TRUE(editor->open(window()));
    EXPECT_FALSE(editor->shownFrame()->setSize(300, 200));
    log.resizeAnswer = 1;
    EXPECT_TRUE(editor->shownFrame()->setSize(300, 200));
    EXPECT_EQ(log.only(kAxoHostResizeWindow).back(), "15 300 200");
    // The accepted size reaches the frame.
    EXPECT_EQ(editor->shownFrame()->viewSize().getWidth(), 300);
}

TEST_F(EditorBinding, EditGesturesAndTheHostsKnobModeReachTheFrame)
{
    TinyEffect effect;
    MinimalEditor* const editor = new MinimalEditor(&effect);
    ASSERT_TRUE(editor->open(window()));
    // Tag 3 and no listener; the tag becomes the index of the host's begin and end edits.
    CKnob* const knob = new CKnob(CRect(100, 20, 140, 60), nullptr, 3);
    editor->shownFrame()->addView(knob);
    RecordingPlatformFrame* const platform = RecordingPlatformFrame::last();

    // Presses at the knob's centre, moves 50 points right with the button held, and reads the
    // value before release.
    auto dragRightBy50 = [&] {
        knob->setValue(0.f);
        CPoint where(120, 40);
        platform->callback->platformOnMouseDown(where, kLButton);
        where = CPoint(170, 40);
        platform->callback->platformOnMouseMoved(where, kLButton);
        const float reached = knob->getValue();
        platform->callback->platformOnMouseUp(where, kLButton);
        return reached;
    };

    EXPECT_EQ(effect.handleRequest(kAxoRequestEditorSetKnobDragStyle, 0, 0, nullptr, 0), 1);
    EXPECT_NE(dragRightBy50(), 0.25f);   // circular
    EXPECT_EQ(effect.handleRequest(kAxoRequestEditorSetKnobDragStyle, 0, 2, nullptr, 0), 1);
    EXPECT_EQ(gKnobDragStyle, 2);
    // With the linear style, 50 of 200 pixels gives 0.25.
    EXPECT_FLOAT_EQ(dragRightBy50(), 0.25f);   // linear: 200 pixels for the range

    // The gesture reaches the host under the control's tag.
    EXPECT_EQ(log.only(kAxoHostBeginEdit).back(), "43 3 0");
    EXPECT_EQ(log.only(kAxoHostEndEdit).back(), "44 3 0");
    EXPECT_EQ(log.only(kAxoHostBeginEdit).size(), 2u);
    // Puts back the default style, since gKnobDragStyle outlives the test.
    effect.handleRequest(kAxoRequestEditorSetKnobDragStyle, 0, 0, nullptr, 0);
}

TEST_F(EditorBinding, RequestsWithoutAFrameDoNothing)
{
    TinyEffect effect;
    MinimalEditor* const editor = new MinimalEditor(&effect);
    AxoEditorRect* rect = nullptr;
    // A rect comes back even without a frame, and it is empty.
    EXPECT_EQ(effect.handleRequest(kAxoRequestEditorGetRect, 0, 0, &rect, 0), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 0);
    editor->draw(nullptr);
    AxoEditorRect area = {50, 40, 10, 5};
    editor->draw(&area);
    editor->idle();
    // The effect is still attached to its host record after these calls.
    EXPECT_EQ(effect.getHostRecord()->flags & 1, 1);   // attached
}

// ---------------------------------------------------------------------------
// The plug-in's bundle
// ---------------------------------------------------------------------------
namespace fs = std::filesystem;

// Handed over by answerNextFound and then forgotten, so a second lookup finds nothing.
CFBundleRef nextFound = nullptr;   // what the finder answers next (one reference handed over)
CFBundleRef answerNextFound()
{
    CFBundleRef const found = nextFound;
    nextFound = nullptr;
    return found;
}

class PluginBundle : public EditorBinding
{
protected:
    PluginBundle()
    {
        // The directory name includes the process id, so concurrent runs do not share a bundle.
        root = fs::path(testing::TempDir()) / ("BindingTest-" + std::to_string(getpid()) + ".bundle");
        fs::create_directories(root / "Contents" / "Resources");
        fs::create_directories(root / "Contents" / "MacOS");
        RGBAImage picture;
        picture.width = 2;
        picture.height = 2;
        // A 2 x 2 image with every RGBA byte at 200, enough for a bitmap to load.
        picture.pixels.assign(2 * 2 * 4, 200);
        writePNG((root / "Contents" / "Resources" / "dot.png").string(), picture);
        setPluginBundleFinder(answerNextFound);
    }
    ~PluginBundle() override { fs::remove_all(root); }

    CFBundleRef makeBundle() const
    {
        // Finds the bundle two levels above the executable path inside Contents/MacOS.
        return bundleAboveExecutable((root / "Contents" / "MacOS" / "Binding").string().c_str());
    }
    // The test reads this as whether a bundle holding dot.png is currently held.
    static bool bitmapLoads() { return CBitmap(ResourceDescription("dot.png")).getPlatformBitmap() != nullptr; }

    MacPlatformScope macPlatform;
    fs::path root;
};

TEST_F(PluginBundle, APathWithTooFewLevelsPrintsTheMessageAndGivesNoBundle)
{
    // None of these has a folder above Contents.
    for (const char* path : {"Binding", "MacOS/Binding", "Contents/MacOS/Binding"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(bundleAboveExecutable(path), nullptr) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not determine bundle location.\n") << path;
    }
    // One more level is enough: the folder above Contents.
    testing::internal::CaptureStdout();
    CFBundleRef const found = bundleAboveExecutable("x/Contents/MacOS/Binding");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The lookup may still find nothing, so the release is guarded.
    if (found)
        CFRelease(found);
}

TEST_F(PluginBundle, TheBundleStaysWhileAnyEditorLivesAndGoesWithTheLast)
{
    TinyEffect firstEffect;
    TinyEffect secondEffect;
    TinyEffect thirdEffect;
    // No bundle is held before any editor exists.
    EXPECT_FALSE(bitmapLoads());

    nextFound = makeBundle();
    ASSERT_NE(nextFound, nullptr);
    // The first editor's construction takes the bundle from the finder and holds it as
    // pluginBundle.
    MinimalEditor* const first = new MinimalEditor(&firstEffect);
    ASSERT_NE(pluginBundle, nullptr);
    CFBundleRef const held = pluginBundle;
    EXPECT_TRUE(bitmapLoads());

    nextFound = makeBundle();
    MinimalEditor* const second = new MinimalEditor(&secondEffect);
    // A failed lookup keeps the bundle held.
    MinimalEditor* const third = new MinimalEditor(&thirdEffect);
    EXPECT_EQ(pluginBundle, held);

    // The editor is detached from its effect before it is deleted.
    firstEffect.setEditor(nullptr);
    delete first;
    EXPECT_EQ(pluginBundle, held);
    EXPECT_TRUE(bitmapLoads());
    secondEffect.setEditor(nullptr);
    delete second;
    EXPECT_TRUE(bitmapLoads());   // the third shares it
    thirdEffect.setEditor(nullptr);
    delete third;
    // Deleting the last editor lets the bundle go.
    EXPECT_EQ(pluginBundle, nullptr);
    EXPECT_FALSE(bitmapLoads());
}

} // namespace
