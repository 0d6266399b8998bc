// Activation of the frame as the focus and the key window change, and a
// frame closed while it has the focus.
#include "CocoaFixture.h"

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

using FocusTest = CocoaFixture;

// Reduces the recorded calls to short names for activation, mouse down and mouse up only, so each
// expected list stays brief. An Activate call becomes "activate" or "deactivate" according to its
// state. Every other kind of call is dropped.
std::vector<std::string> journal(const RecordingFrameCallback& callback)
{
    std::vector<std::string> lines;
    for (const auto& call : callback.calls)
    {
        if (call.kind == Kind::Activate)
            lines.push_back(call.state ? "activate" : "deactivate");
        else if (call.kind == Kind::MouseDown)
            lines.push_back("down");
        else if (call.kind == Kind::MouseUp)
            lines.push_back("up");
    }
    return lines;
}

// Opening the frame in a window that is already key is expected to give exactly one activation and
// nothing more.
TEST_F(FocusTest, OpeningInAKeyWindowActivates)
{
    open();
    ASSERT_FALSE(callback.calls.empty());
    EXPECT_EQ(journal(callback), std::vector<std::string>{"activate"});
}

TEST_F(FocusTest, AClickActivatesBeforeThePressArrives)
{
    open();
    // Clearing here drops the activation from opening, so only what the click produces is
    // compared.
    callback.clear();
    sa::click(window, CGPointMake(20, 20));
    // The activation must come before the press, and the view must end up as first responder.
    EXPECT_EQ(journal(callback), (std::vector<std::string>{"activate", "down", "up"}));
    EXPECT_EQ(sa::focusedResponder(), view);
}

TEST_F(FocusTest, WindowKeyChangesActivateAndDeactivate)
{
    open();
    makeViewFirstResponder();
    callback.clear();
    sa::HostWindowOptions other;
    other.topLeft = CGPointMake(700, 100);
    id otherWindow = standin.hostWindow(other);
    // Creating a second host window and then making the first one key again is expected to give a
    // deactivate followed by an activate.
    send<void>(window, sel("makeKeyWindow"));
    EXPECT_EQ(journal(callback), (std::vector<std::string>{"deactivate", "activate"}));

    // With the focus outside the frame view, key changes are not its business.
    send<BOOL>(window, sel("makeFirstResponder:"), nil);
    // The focus is now outside the frame view. Clearing leaves only what the two key changes
    // produce, and that is expected to be nothing.
    callback.clear();
    send<void>(otherWindow, sel("makeKeyWindow"));
    send<void>(window, sel("makeKeyWindow"));
    EXPECT_TRUE(journal(callback).empty());
}

TEST_F(FocusTest, ANativeFieldInsideTheFrameViewKeepsTheFrameActive)
{
    open();
    makeViewFirstResponder();
    id field = send<id>(send<id>(reinterpret_cast<id>(objc_getClass("NSTextField")), sel("alloc")),
                        sel("initWithFrame:"), CGRectMake(10, 10, 80, 20));
    send<void>(view, sel("addSubview:"), field);
    callback.clear();
    // Focus handed to a subview through this selector must neither deactivate nor reactivate the
    // frame. It must also leave subViewFocusSwitch false afterwards.
    send<void>(view, sel("makeSubViewFirstResponder:"), field);
    EXPECT_TRUE(journal(callback).empty());
    id responder = sa::focusedResponder();
    bool inField = false;
    // The responder may be a view nested inside the field rather than the field itself, so the
    // loop climbs superviews until it reaches the field or nil.
    for (id v = responder; v; v = send<id>(v, sel("superview")))
        inField = inField || v == field;
    EXPECT_TRUE(inField);
    EXPECT_FALSE(frame->subViewFocusSwitch);

    // Without the switch, the frame view giving the focus away deactivates.
    makeViewFirstResponder();
    callback.clear();
    // Going straight through the window bypasses the subview switch, so the frame view losing
    // focus counts as a deactivation.
    send<BOOL>(window, sel("makeFirstResponder:"), field);
    EXPECT_EQ(journal(callback), std::vector<std::string>{"deactivate"});
    // Clearing the focus before detaching the field keeps the window from holding a removed view
    // as its responder; the release balances the alloc.
    send<BOOL>(window, sel("makeFirstResponder:"), nil);
    send<void>(field, sel("removeFromSuperview"));
    send<void>(field, sel("release"));
}

TEST_F(FocusTest, ClosingWhileFocusedDoesNotCallTheClosedFrame)
{
    open();
    makeViewFirstResponder();
    callback.clear();
    // The frame is released while its view has focus. No callback may arrive afterwards, and the
    // window itself takes the focus.
    frame->release();
    frame = nullptr;
    EXPECT_TRUE(callback.calls.empty());
    EXPECT_EQ(sa::focusedResponder(), window);
}

} // namespace
} // namespace LatticeTest
