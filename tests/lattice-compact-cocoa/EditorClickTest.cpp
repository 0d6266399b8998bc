// An editor's frame in a host window: mouseClick runs the frame's polling
// loop on the input timeline until its release while the idle pump runs, and a host that
// idles the editor from inside its idle request changes nothing.
#include "FrameViewFixture.h"

#include "lattice-compact/AEffGUIEditor.h"
#include "plugin-interface/AudioEffectX.h"
#include "tests/compact-support/CallLog.h"
#include "tests/compact-support/RecordingView.h"

namespace CompactCocoaTest {
namespace {

class CountingFrame : public CFrame
{
public:
    using CFrame::CFrame;
    void idle() override
    {
        ++idles;
        CFrame::idle();
    }
    int idles = 0;
};

class ClickEditor : public AEffGUIEditor
{
public:
    explicit ClickEditor(AudioEffect* effect) : AEffGUIEditor(effect) {}
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = counting = new CountingFrame(CRect(0, 0, 200, 100), parent, this);
        return true;
    }
    void close() override
    {
        if (frame)
            frame->release();
        frame = counting = nullptr;
        systemWindow = nullptr;
    }
    ~ClickEditor() override { close(); }
    CountingFrame* counting = nullptr;
};

struct Host
{
    static intptr_t callback(AxoEffectRecord* record, int32_t code, int32_t, intptr_t, void*, float)
    {
        if (code == kAxoHostVersion)
            return 2400;
        if (code == kAxoHostIdle) {
            ++idleRequests;
            // A host that idles its editors from inside the request.
            if (record && record->effectObject)
                static_cast<AudioEffect*>(record->effectObject)->handleRequest(kAxoRequestEditorIdle, 0, 0, nullptr, 0);
        }
        return 0;
    }
    static int idleRequests;
};
int Host::idleRequests = 0;

class TestEffect : public AudioEffectX
{
public:
    TestEffect() : AudioEffectX(&Host::callback, 1, 1) {}
    void processBlock(float**, float**, int32_t) override {}
};

using EditorClickTest = FrameViewFixture;

// A window point as a screen point of the input timeline: the host window
// stands at (100, 100) from the top left of a 1080-high screen.
CGPoint screen(double x, double y) { return CGPointMake(100 + x, sa::screenSize().height - 100 - y); }

TEST_F(EditorClickTest, MouseClickPollsUntilTheScriptedRelease)
{
    host = standin.hostView(flippedHost());
    window = send<id>(host, sel("window"));
    TestEffect effect;
    auto* editor = new ClickEditor(&effect);  // the effect deletes it
    Host::idleRequests = 0;
    ASSERT_TRUE(editor->open(host));
    CompactTest::CallLog log;
    auto* target = new CompactTest::RecordingView(CRect(0, 0, 200, 100), "pad", &log);
    editor->getFrame()->addView(target);

    sa::InputTimeline timeline;
    timeline.press(sa::kButtonLeft, screen(30, 40))
        .afterPolls(20).moveTo(screen(45, 42))
        .afterPolls(20).moveTo(screen(60, 50))
        .afterPolls(20).release();
    sa::loadInputTimeline(timeline);
    EXPECT_TRUE(editor->mouseClick(30, 40));
    EXPECT_EQ(sa::inputStepsApplied(), sa::inputStepCount());

    const std::vector<std::string> downs = log.matching("pad.down");
    const std::vector<std::string> ups = log.matching("pad.up");
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], CompactTest::entry("pad", "down", 30, 40, kLButton));
    // The frame's own loop never reads the pointer (its context only
    // offsets the start point): the press ends where it began, and only at
    // the scripted release, after the moves.
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0], CompactTest::entry("pad", "up", 30, 40, 0));
    EXPECT_TRUE(log.matching("pad.moved").empty());
    // The loop pumped the editor's idle: the host was asked, and its nested
    // idle call ran no second pass.
    EXPECT_GE(Host::idleRequests, 1);
    EXPECT_EQ(editor->counting->idles, Host::idleRequests);
    editor->close();
}

TEST_F(EditorClickTest, AnIdleRequestRedrawsOnlyTheDirtyViews)
{
    host = standin.hostView(flippedHost());
    window = send<id>(host, sel("window"));
    TestEffect effect;
    auto* editor = new ClickEditor(&effect);
    ASSERT_EQ(effect.handleRequest(kAxoRequestEditorOpen, 0, 0, host, 0), 1);
    CFrame* f = editor->getFrame();
    auto* left = new CompactTest::RecordingView(CRect(0, 0, 100, 100), "left", nullptr);
    auto* right = new CompactTest::RecordingView(CRect(100, 0, 200, 100), "right", nullptr);
    f->addView(left);
    f->addView(right);
    sa::displayWindow(window);
    right->setDirty(true);
    effect.handleRequest(kAxoRequestEditorIdle, 0, 0, nullptr, 0);
    const std::vector<CGRect> dirty = sa::windowDirtyRects(window);
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0].origin.x, 100);
    EXPECT_EQ(dirty[0].size.width, 100);
    const int leftDraws = left->draws;
    sa::displayWindow(window);
    EXPECT_EQ(left->draws, leftDraws);
    EXPECT_EQ(getInstanceVariable(static_cast<id>(f->getNativeView()), "_private"), nullptr);
    effect.handleRequest(kAxoRequestEditorClose, 0, 0, nullptr, 0);
}

} // namespace
} // namespace CompactCocoaTest
