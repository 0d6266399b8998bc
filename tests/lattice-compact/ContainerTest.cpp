/*
 * Tests how CFrame and CViewContainer route mouse and key events, remove children, autosize, track
 * dirty areas and draw through an offscreen. Each test gets a new 200×200 frame and adds
 * RecordingView children that write every call they receive into the shared CallLog in order, with
 * points in the receiving container's coordinates. Expectations then compare whole logs, so both
 * the targets and the order of calls are checked. ListenedControl and ModifierListener check that
 * modifier clicks reach a control's listener before the control.
 */
#include "lattice-compact/CControl.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/RecordingCocoa.h"
#include "tests/compact-support/RecordingView.h"

#include <AxoStandin/CGProbe.h>
#include <gtest/gtest.h>

using namespace Lattice;
using namespace CompactTest;

namespace {

class CompactContainer : public ::testing::Test
{
protected:
    // The frame is released in the destructor, so each test starts with an empty one.
    CompactContainer() : frame(new CFrame(CRect(0, 0, 200, 200), nullptr, nullptr)) {}
    ~CompactContainer() override { frame->release(); }

    RecordingView* add(CViewContainer* into, const CRect& size, const std::string& name)
    {
        auto* view = new RecordingView(size, name, &log);
        into->addView(view);
        return view;
    }

    CallLog log;
    CFrame* frame;
};

// A click at frame (40, 40) lands at (20, 20) in the container. Both "first" and "second" contain
// that point, and the child added later wins, while the hidden and disabled ones are passed over.
// The mouse-up goes to the same child, at (21, 22).
TEST_F(CompactContainer, ClicksReachTheLastHitChildSkippingHiddenAndDisabledOnes)
{
    auto* container = new CViewContainer(CRect(20, 20, 120, 120), frame);
    frame->addView(container);
    add(container, CRect(0, 0, 50, 50), "first");
    add(container, CRect(10, 10, 60, 60), "second");
    RecordingView* hidden = add(container, CRect(10, 10, 60, 60), "hidden");
    hidden->setVisible(false);
    RecordingView* disabled = add(container, CRect(10, 10, 60, 60), "disabled");
    disabled->setMouseEnabled(false);

    CPoint where(40, 40);
    EXPECT_EQ(frame->onMouseDown(where, kLButton), kMouseEventHandled);
    CPoint release(41, 42);
    frame->onMouseUp(release, kLButton);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"second.down 20,20 2", "second.up 21,22 2"}));
    EXPECT_EQ(frame->viewAt(CPoint(40, 40), true), disabled);  // the search skips only hidden views
    EXPECT_EQ(frame->viewAt(CPoint(40, 40), false), container);
    EXPECT_EQ(frame->containerAt(CPoint(40, 40), true), container);

    KeyCodeRecord key;
    key.virtualKey = 20;
    log.clear();
    // Keys go to every child, latest added first, whatever its visibility or mouse state.
    container->onKeyDown(key);  // keys reach hidden and disabled children too
    EXPECT_EQ(log.all(), (std::vector<std::string>{"disabled.keyDown 20", "hidden.keyDown 20", "second.keyDown 20",
                                                   "first.keyDown 20"}));
}

// Counts its mouse-downs so a test can tell whether a click reached the control or stopped at its
// listener.
class ListenedControl : public CControl
{
public:
    using CControl::CControl;
    void draw(CDrawContext*) override { setDirty(false); }
    CView* clone() const override { return new ListenedControl(*this); }
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        ++downs;
        return kMouseEventHandled;
    }
    int downs = 0;
};

// Records each button state it is offered and answers with consume; a nonzero answer keeps the
// click from the control.
class ModifierListener : public CControlListener
{
public:
    void valueChanged(CControl*) override {}
    int64_t modifierClicked(CControl*, CButtonState buttons) override
    {
        offered.push_back(buttons);
        return consume;
    }
    std::vector<CButtonState> offered;
    int64_t consume = 1;
};

// Plain and double left clicks go straight to the control; right, shift and control clicks go
// first to the listener, which consumes them.
TEST_F(CompactContainer, ModifierClicksOnAControlAreOfferedToItsListenerFirst)
{
    ModifierListener listener;
    auto* control = new ListenedControl(CRect(0, 0, 50, 50), &listener, 7);
    frame->addView(control);
    struct Case
    {
        CButtonState buttons;
        bool offered;
    };
    const Case cases[] = {{kLButton, false}, {kRButton, true}, {kLButton | kShift, true},
                          {kLButton | kControl, true}, {kLButton | kDoubleClick, false}};
    for (const Case& c : cases) {
        listener.offered.clear();
        control->downs = 0;
        CPoint where(10, 10);
        EXPECT_EQ(frame->onMouseDown(where, c.buttons), kMouseEventHandled);
        EXPECT_EQ(listener.offered.size(), c.offered ? 1u : 0u) << c.buttons;
        EXPECT_EQ(control->downs, c.offered ? 0 : 1) << c.buttons;
        frame->onMouseUp(where, c.buttons);
    }
    // When the listener answers 0, the right click falls through to the control.
    listener.consume = 0;
    control->downs = 0;
    CPoint where(10, 10);
    frame->onMouseDown(where, kRButton);
    EXPECT_EQ(control->downs, 1);
}

// Click (25, 25) passes through two offsets of 10 and reaches "legacy" at (5, 5). Its
// kMouseEventNotImplemented answer makes the container track it itself, once only, so the outer
// container neither tracks it again nor keeps a mouse-down child.
TEST_F(CompactContainer, AChildWithoutMouseDownIsTrackedOnceEvenWhenNested)
{
    auto* outer = new CViewContainer(CRect(10, 10, 150, 150), frame);
    frame->addView(outer);
    auto* inner = new CViewContainer(CRect(10, 10, 100, 100), frame);
    outer->addView(inner);
    RecordingView* legacy = add(inner, CRect(0, 0, 50, 50), "legacy");
    legacy->mouseDownAnswer = kMouseEventNotImplemented;

    CPoint where(25, 25);
    EXPECT_EQ(frame->onMouseDown(where, kLButton), kMouseEventNotImplemented);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"legacy.down 5,5 2", "legacy.track 5,5 2"}));
    EXPECT_EQ(outer->getMouseDownChild(), nullptr);
}

// A press that comes while another is pending first sends the pending view a mouse-up, with the
// new press's point (20, 20) and buttons, and only then the new down.
TEST_F(CompactContainer, ASecondPressClosesThePendingChainFirst)
{
    auto* outer = new CViewContainer(CRect(10, 10, 150, 150), frame);
    frame->addView(outer);
    add(outer, CRect(0, 0, 50, 50), "view");
    CPoint where(20, 20);
    frame->onMouseDown(where, kLButton);
    CPoint second(30, 30);
    frame->onMouseDown(second, kRButton);
    EXPECT_EQ(log.all(),
              (std::vector<std::string>{"view.down 10,10 2", "view.up 20,20 8", "view.down 20,20 8"}));
}

// The press at (5, 5) hits both children, and "owned", added later, becomes the mouse-down child.
TEST_F(CompactContainer, RemovalReleasesAsAskedAndForgetsTrackedChildren)
{
    const int before = RecordingView::liveInstances;
    auto* container = new CViewContainer(CRect(0, 0, 100, 100), frame);
    frame->addView(container);
    RecordingView* kept = add(container, CRect(0, 0, 10, 10), "kept");
    RecordingView* owned = add(container, CRect(0, 0, 50, 50), "owned");
    CPoint where(5, 5);
    frame->onMouseDown(where, kLButton);
    EXPECT_EQ(container->getMouseDownChild(), owned);

    // Removing with release frees "owned" and clears the tracked child, so the mouse-up that
    // follows is handled without it.
    EXPECT_TRUE(container->removeView(owned, true));
    EXPECT_EQ(container->getMouseDownChild(), nullptr);
    EXPECT_EQ(RecordingView::liveInstances, before + 1);
    CPoint up(5, 5);
    EXPECT_EQ(frame->onMouseUp(up, kLButton), kMouseEventHandled);

    // Without release the test holds the last reference; a second removal fails because "kept" is
    // no longer a child.
    EXPECT_TRUE(container->removeView(kept, false));
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_FALSE(kept->isAttachedView());
    EXPECT_FALSE(container->removeView(kept, true));
    kept->release();
    EXPECT_EQ(RecordingView::liveInstances, before);
}

// Widening the column from 30 to 40 shares the 10 extra pixels as 3 per child, which moves each
// later child along: 13, 26 and 39 as right edges. The mouse area follows each new size.
TEST_F(CompactContainer, AutosizingSharesOrMovesTheChange)
{
    auto* column = new CViewContainer(CRect(0, 0, 30, 30), frame);
    frame->addView(column);
    column->setAutosizeFlags(kAutosizeColumn);
    for (int i = 0; i < 3; ++i)
        add(column, CRect(i * 10, 0, i * 10 + 10, 10), "c" + std::to_string(i));
    column->setViewSize(CRect(0, 0, 40, 30));
    const CRect expected[] = {{0, 0, 13, 10}, {13, 0, 26, 10}, {26, 0, 39, 10}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(column->childAt(i)->getViewSizeRef(), expected[i]) << i;
        EXPECT_EQ(column->childAt(i)->mouseArea(), expected[i]) << i;
    }

    // Growing by 10 across and 5 down stretches the view with all four flags, moves the one with
    // right and bottom, and leaves the unflagged one in place.
    auto* edges = new CViewContainer(CRect(0, 0, 100, 100), frame);
    frame->addView(edges);
    RecordingView* stretch = add(edges, CRect(10, 10, 20, 20), "stretch");
    stretch->setAutosizeFlags(kAutosizeLeft | kAutosizeRight | kAutosizeTop | kAutosizeBottom);
    RecordingView* move = add(edges, CRect(10, 10, 20, 20), "move");
    move->setAutosizeFlags(kAutosizeRight | kAutosizeBottom);
    RecordingView* fixed = add(edges, CRect(10, 10, 20, 20), "fixed");
    edges->setViewSize(CRect(0, 0, 110, 105));
    EXPECT_EQ(stretch->getViewSizeRef(), CRect(10, 10, 30, 25));
    EXPECT_EQ(move->getViewSizeRef(), CRect(20, 15, 30, 25));
    EXPECT_EQ(fixed->getViewSizeRef(), CRect(10, 10, 20, 20));
}

// A dirty child lying outside the container's bounds does not make the container dirty; one inside
// does, and invalidateDirtyViews clears it.
TEST_F(CompactContainer, DirtyChildrenOutsideDoNotCountAndBecomeInvalidations)
{
    auto* container = new CViewContainer(CRect(0, 0, 50, 50), frame);
    frame->addView(container);
    container->setDirty(false);
    RecordingView* outside = add(container, CRect(60, 60, 70, 70), "outside");
    outside->setDirty(true);
    EXPECT_FALSE(container->isDirty());
    RecordingView* inside = add(container, CRect(5, 5, 15, 15), "inside");
    inside->setDirty(true);
    EXPECT_TRUE(container->isDirty());
    container->invalidateDirtyViews();
    EXPECT_FALSE(inside->isDirty());

}

// A single image draw is expected, the copy of the offscreen into the window. Inside the container
// the window shows blue, outside it shows the frame's red, and the offscreen itself holds blue at
// local (20, 20).
TEST_F(CompactContainer, OffscreenDrawingReachesTheWindowOnlyThroughTheCopy)
{
    Canvas canvas(100, 100);
    auto* container = new CViewContainer(CRect(10, 10, 60, 60), frame);
    container->setBackgroundColor(CColor(0, 0, 255));
    container->setOffscreenDrawing(true);
    frame->addView(container);
    ASSERT_NE(container->getOffscreen(), nullptr);
    frame->setBackgroundColor(CColor(255, 0, 0));

    CDrawContext* context = new CDrawContext(frame, canvas.context(), nullptr);
    const unsigned long imagesBefore = AxoCGContextGetCallCount(canvas.context(), kAxoCGCallDrawImage);
    frame->drawRect(context, CRect(0, 0, 100, 100));
    context->release();
    EXPECT_EQ(AxoCGContextGetCallCount(canvas.context(), kAxoCGCallDrawImage), imagesBefore + 1);
    EXPECT_EQ(canvas.pixel(30, 30), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(canvas.pixel(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelOf(snapshot(*container->getOffscreen()), 20, 20), (std::array<int, 4>{0, 0, 255, 255}));
}

} // namespace
