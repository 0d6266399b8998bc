#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/RecordingCocoa.h"
#include "tests/compact-support/RecordingEditor.h"
#include "tests/compact-support/RecordingView.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

using namespace Lattice;
using namespace CompactTest;
namespace standin = axo::standin;

namespace {

// Records the focus messages its children's focus changes send.
class NotifiedContainer : public CViewContainer
{
public:
    NotifiedContainer(const CRect& size, CFrame* frame, CallLog* log) : CViewContainer(size, frame), log(log) {}
    int64_t notify(CBaseObject* sender, const char* message) override
    {
        // This compares pointers, so only the message constants themselves match, not another
        // string with the same text.
        if (message == kMsgNewFocusView)
            log->add("container.new " + static_cast<RecordingView*>(sender)->name);
        if (message == kMsgOldFocusView)
            log->add("container.old " + static_cast<RecordingView*>(sender)->name);
        // Passed on so the container still handles the message as usual.
        return CViewContainer::notify(sender, message);
    }
    CallLog* log;
};

class CompactFrame : public ::testing::Test
{
protected:
    // Cocoa calls are cleared so only this test's calls are seen; a null parent means no native
    // view.
    CompactFrame() : editor(&log), frame(new CFrame(CRect(0, 0, 200, 200), nullptr, &editor)) { cocoa().reset(); }
    ~CompactFrame() override
    {
        if (frame)
            frame->release();
        // Clears any buttons and timelines a test may have set.
        standin::resetInput();
        cocoa().reset();
    }

    RecordingView* add(CViewContainer* into, const CRect& size, const std::string& name, bool focusable = false)
    {
        auto* view = new RecordingView(size, name, &log);
        // Only views that want focus are stops for tab.
        view->setWantsFocus(focusable);
        into->addView(view);
        return view;
    }

    CallLog log;
    RecordingEditor editor;
    CFrame* frame;
};

TEST_F(CompactFrame, TabWalksTheFocusWithNotificationsInOneLog)
{
    auto* container = new NotifiedContainer(CRect(0, 0, 100, 100), frame, &log);
    frame->addView(container);
    RecordingView* a = add(container, CRect(0, 0, 10, 10), "a", true);
    add(container, CRect(0, 0, 10, 10), "plain");
    RecordingView* b = add(container, CRect(0, 0, 10, 10), "b", true);

    KeyCodeRecord tab;
    tab.virtualKey = kVirtualKeyTab;
    // From no focus, tab goes to the first focusable child and skips "plain".
    EXPECT_EQ(frame->onKeyDown(tab), 1);
    EXPECT_EQ(frame->focusView(), a);
    EXPECT_EQ(frame->onKeyDown(tab), 1);
    EXPECT_EQ(frame->focusView(), b);
    KeyCodeRecord backTab = tab;
    backTab.modifiers = kKeyModifierShift;
    EXPECT_EQ(frame->onKeyDown(backTab), 1);
    EXPECT_EQ(frame->focusView(), a);
    // The focused view gets the key first, and only then does the focus move. The container hears
    // about the new view before the old one, and both before looseFocus and takeFocus.
    EXPECT_EQ(log.all(), (std::vector<std::string>{
                             "container.new a", "a.takeFocus",                                                    // tab
                             "a.keyDown 2", "container.new b", "container.old a", "a.looseFocus", "b.takeFocus",  // tab
                             "b.keyDown 2", "container.new a", "container.old b", "b.looseFocus", "a.takeFocus",  // back
                         }));
}

TEST_F(CompactFrame, TabWithoutFocusableViewsAnswersNotHandled)
{
    add(frame, CRect(0, 0, 10, 10), "plain");
    KeyCodeRecord tab;
    tab.virtualKey = kVirtualKeyTab;
    // -1 means not handled, because no view can take the focus.
    EXPECT_EQ(frame->onKeyDown(tab), -1);
    EXPECT_EQ(frame->focusView(), nullptr);
    KeyCodeRecord backTab = tab;
    backTab.modifiers = kKeyModifierShift;
    RecordingView* last = add(frame, CRect(0, 0, 10, 10), "last", true);
    add(frame, CRect(0, 0, 10, 10), "first", true);
    frame->setFocusView(nullptr);
    // Shift-tab from no focus starts at the last child, here "first", which was added after
    // "last".
    EXPECT_EQ(frame->onKeyDown(backTab), 1);
    EXPECT_NE(frame->focusView(), last);  // backwards starts from the last child
    EXPECT_EQ(static_cast<RecordingView*>(frame->focusView())->name, "first");
}

TEST_F(CompactFrame, AFocusChangeFromInsideLooseFocusIsIgnored)
{
    RecordingView* a = add(frame, CRect(0, 0, 10, 10), "a", true);
    RecordingView* b = add(frame, CRect(0, 0, 10, 10), "b", true);
    // Static because the lambda has no captures and still has to reach it.
    static RecordingView* other;
    other = b;
    a->onLooseFocus = [](RecordingView* view) { view->getFrame()->setFocusView(other); };
    frame->setFocusView(a);
    // While a loses the focus, its callback asks for b; the frame ignores that request and ends
    // with no focus.
    frame->setFocusView(nullptr);
    EXPECT_EQ(frame->focusView(), nullptr);
    // A click takes the focus away before it is dispatched.
    a->onLooseFocus = nullptr;
    frame->setFocusView(b);
    log.clear();
    CPoint where(5, 5);
    // (5, 5) is inside both views; the log must start with b losing the focus, before any mouse
    // event.
    frame->onMouseDown(where, kLButton);
    EXPECT_EQ(log.all().front(), "b.looseFocus");
}

TEST_F(CompactFrame, AModalViewTakesClicksAndKeysAfterTheFocusView)
{
    RecordingView* under = add(frame, CRect(0, 0, 200, 200), "under", true);
    auto* modal = new RecordingView(CRect(50, 50, 100, 100), "modal", &log);
    EXPECT_TRUE(frame->setModalView(modal));
    auto* second = new RecordingView(CRect(0, 0, 10, 10), "second", &log);
    // A second modal view is refused while one is set, and its creator releases it.
    EXPECT_FALSE(frame->setModalView(second));
    second->release();

    CPoint outside(10, 10);
    // Outside the modal view a click is not handled, even though "under" covers that point.
    EXPECT_EQ(frame->onMouseDown(outside, kLButton), kMouseEventNotHandled);
    CPoint inside(60, 60);
    EXPECT_EQ(frame->onMouseDown(inside, kLButton), kMouseEventHandled);
    modal->mouseDownAnswer = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The modal's 3 comes back as 2: only 0 and 1 count as handled.
    EXPECT_EQ(frame->onMouseDown(inside, kLButton), kMouseEventNotHandled);

    frame->setFocusView(under);
    log.clear();
    KeyCodeRecord key;
    key.virtualKey = 30;
    frame->onKeyDown(key);
    // Keys reach the focus view first and then the modal view.
    EXPECT_EQ(log.all(), (std::vector<std::string>{"under.keyDown 30", "modal.keyDown 30"}));

    EXPECT_TRUE(frame->setModalView(nullptr));
    // Clearing the modal view drops the frame's reference.
    EXPECT_EQ(modal->getNbReference(), 1);  // the creator's reference stays
    modal->release();
}

TEST_F(CompactFrame, MouseOverSendsEnterMoveAndExitInEachViewsCoordinates)
{
    auto* outer = new CViewContainer(CRect(20, 20, 180, 180), frame);
    frame->addView(outer);
    auto* inner = new CViewContainer(CRect(30, 30, 130, 130), frame);
    outer->addView(inner);
    add(outer, CRect(0, 0, 20, 20), "left");
    add(inner, CRect(10, 10, 40, 40), "deep");

    // outer starts at (20, 20) and inner at (30, 30) within it, so inner's origin on the frame is
    // (50, 50). (25, 25) is (5, 5) in outer, inside left. (65, 65) is (45, 45) in outer, which
    // leaves left, and (15, 15) in inner, which enters deep. Finally (5, 5) is (-45, -45) in
    // inner.
    const CPoint path[] = {{25, 25}, {26, 27}, {65, 65}, {5, 5}};
    for (CPoint where : path)
        frame->onMouseMoved(where, 0);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"left.entered 5,5 0", "left.moved 6,7 0", "left.exited 45,45 0",
                                                   "deep.entered 15,15 0", "deep.exited -45,-45 0"}));
    log.clear();
    CPoint back(66, 66);
    frame->onMouseMoved(back, 0);
    CPoint gone(500, 500);
    frame->onMouseExited(gone, 0);
    // An exit on leaving the frame also reports the point in the view's coordinates: 500 minus 50
    // is 450.
    EXPECT_EQ(log.all(), (std::vector<std::string>{"deep.entered 16,16 0", "deep.exited 450,450 0"}));
}

// A view that keeps its mouse-down, so the whole-frame loop tracks it.
TEST_F(CompactFrame, LegacyWholeFrameTrackingFollowsTheTimeline)
{
    standin::VirtualClockScope clock;
    add(frame, CRect(0, 0, 100, 100), "view");
    standin::setButtons(standin::kButtonLeft);
    standin::InputTimeline timeline;
    // The button is held from the start and released after five polls of the input.
    timeline.afterPolls(5).release(standin::kButtonLeft);
    standin::loadInputTimeline(timeline);

    CDrawContext* context = frame->createDrawContext();
    context->screenOffset = CPoint(0, 0);
    CPoint where(10, 10);
    frame->trackMouse(context, where, kReadCurrentButtons);
    context->release();
    // The view gets the down with the held button and the up with none, both at the starting
    // point, since the mouse never moved.
    EXPECT_EQ(log.all(), (std::vector<std::string>{"view.down 10,10 2", "view.up 10,10 0"}));
    EXPECT_GE(editor.pumps, 1);
    // The editor is pumped during the loop, at least once and no more than six times for five
    // polls.
    EXPECT_LE(editor.pumps, 6);
    // The loop must leave no watchdog record behind.
    EXPECT_TRUE(standin::takeWatchdogRecords().empty());
}

TEST_F(CompactFrame, TheNativeViewIsCreatedSizedInvalidatedAndReleased)
{
    int hostView = 0;
    // A non-null parent makes the frame create a native view through the Cocoa layer, using the
    // given rectangle.
    auto* native = new CFrame(CRect(30, 40, 230, 190), &hostView, &editor);
    ASSERT_EQ(cocoa().callsTo("createFrameView").size(), 1u);
    EXPECT_EQ(cocoa().calls[0].rect, CRect(30, 40, 230, 190));
    // The view size is the same rectangle moved to the origin.
    EXPECT_EQ(native->getViewSizeRef(), CRect(0, 0, 200, 150));
    EXPECT_TRUE(native->isMenuActive());
    void* view = native->getNativeView();
    ASSERT_NE(view, nullptr);

    CRect size;
    EXPECT_TRUE(native->getSize(size));
    EXPECT_EQ(size, CRect(30, 40, 230, 190));
    CCoord x = -1, y = -1;
    // A frame with a native view reports no position.
    EXPECT_FALSE(native->getPosition(x, y));

    // Setting the same size does nothing and answers false; a new size resizes the native view.
    EXPECT_FALSE(native->setSize(200, 150));
    EXPECT_TRUE(native->setSize(300, 150));
    EXPECT_EQ(cocoa().callsTo("setFrameViewSize").back().rect, CRect(0, 0, 300, 150));

    RecordingView* child = add(native, CRect(10, 10, 20, 20), "child");
    cocoa().calls.clear();
    child->setDirty(true);
    native->setDirty(false);
    // With the child dirty and the frame itself clean, idle invalidates just the child's
    // rectangle, once.
    native->idle();
    ASSERT_EQ(cocoa().callsTo("invalidateFrameViewRect").size(), 1u);
    EXPECT_EQ(cocoa().callsTo("invalidateFrameViewRect")[0].rect, CRect(10, 10, 20, 20));

    cocoa().mouseLocation = CPoint(12, 13);
    CPoint where;
    EXPECT_TRUE(native->currentMouseLocation(where));
    EXPECT_EQ(where, CPoint(12, 13));
    native->setCursor(3);
    // (12, 13) lies inside the child, which spans 10 to 20.
    EXPECT_EQ(native->viewUnderMouse(), child);

    cocoa().calls.clear();
    native->release();
    std::vector<std::string> order;
    for (const CocoaCall& call : cocoa().calls)
        order.push_back(call.function + (call.function == "setMouseCursor" ? " " + std::to_string(call.cursor) : ""));
    // The cursor is reset to 0 before the native view is released, and no native view outlives the
    // frame.
    EXPECT_EQ(order, (std::vector<std::string>{"setMouseCursor 0", "releaseFrameView"}));
    EXPECT_EQ(cocoa().liveFrameViews, 0);
}

TEST_F(CompactFrame, WithoutANativeViewTheWindowOperationsDoNothing)
{
    CCoord x = -1, y = -1;
    // Without a native view, the position is (0, 0) and the call answers true, while mouse
    // location, size and resize answer false and no Cocoa call is made.
    EXPECT_TRUE(frame->getPosition(x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    CPoint where(7, 7);
    EXPECT_FALSE(frame->currentMouseLocation(where));
    frame->setOpenFlag(false);
    CRect size;
    EXPECT_FALSE(frame->getSize(size));
    EXPECT_FALSE(frame->setSize(10, 10));
    EXPECT_TRUE(cocoa().calls.empty());
}

TEST_F(CompactFrame, RemovingAContainerForgetsTheFocusMouseOverAndMouseDownViewsInside)
{
    const int before = RecordingView::liveInstances;
    auto makeBox = [&](const std::string& prefix, RecordingView*& first, RecordingView*& second) {
        auto* box = new CViewContainer(CRect(0, 0, 100, 100), frame);
        frame->addView(box);
        auto* inner = new CViewContainer(CRect(0, 0, 100, 100), frame);
        box->addView(inner);
        first = add(inner, CRect(0, 0, 50, 50), prefix + "first", true);
        // Each box nests an inner container holding a focusable view at 0 to 50 and a plain one at
        // 50 to 100.
        second = add(inner, CRect(50, 50, 100, 100), prefix + "second");
        return box;
    };
    RecordingView* focused;
    RecordingView* hovered;
    CViewContainer* hoverBox = makeBox("h.", focused, hovered);
    CPoint hover(70, 70);
    // (70, 70) falls on the second, plain view.
    frame->onMouseMoved(hover, 0);
    frame->setFocusView(focused);
    ASSERT_EQ(frame->getMouseOverView(), hovered);
    // Removing the outer box must clear the focus and mouse-over views held two levels down.
    EXPECT_TRUE(frame->removeView(hoverBox, true));
    EXPECT_EQ(frame->focusView(), nullptr);
    EXPECT_EQ(frame->getMouseOverView(), nullptr);

    RecordingView* pressed;
    RecordingView* other;
    CViewContainer* pressBox = makeBox("p.", pressed, other);
    CPoint press(10, 10);
    // The click makes the box the frame's mouse-down child.
    frame->onMouseDown(press, kLButton);
    frame->setFocusView(pressed);
    ASSERT_EQ(frame->getMouseDownChild(), pressBox);
    EXPECT_TRUE(frame->removeView(pressBox, true));
    EXPECT_EQ(frame->focusView(), nullptr);
    EXPECT_EQ(frame->getMouseDownChild(), nullptr);
    // Both boxes and their views were destroyed on removal.
    EXPECT_EQ(RecordingView::liveInstances, before);

    KeyCodeRecord key;
    CPoint where(10, 10);
    // Events after both removals must run even though no view is left to dispatch to.
    frame->onKeyDown(key);
    frame->onMouseMoved(where, kLButton);
    frame->onMouseUp(where, kLButton);
    frame->onWheel(where, 1.0f, 0);
}

TEST_F(CompactFrame, TicksAreMillisecondsOfTheTickCountWrappingAt32Bits)
{
    standin::VirtualClockScope clock;
    standin::setPollQuantumNanoseconds(0);
    struct Case
    {
        uint64_t seconds;
        uint32_t expected;
    };
    // (ticks x 1000) wraps at 2^32 after 4294967.296 ticks: about 19.9 hours.
    const Case cases[] = {
        {1, 1000},
        {71582, uint32_t(uint32_t(71582u * 60u * 1000u)) / 60u},
        {71583, uint32_t(uint32_t(71583u * 60u * 1000u)) / 60u},
    };
    for (const Case& c : cases) {
        standin::setVirtualClockNanoseconds(c.seconds * 1000000000ull);
        EXPECT_EQ(TickCount(), uint32_t(c.seconds * 60));
        EXPECT_EQ(frame->ticks(), c.expected) << c.seconds;
    }
    // After the wrap, the value drops below the one before it.
    EXPECT_LT(cases[2].expected, cases[1].expected);
}

} // namespace
