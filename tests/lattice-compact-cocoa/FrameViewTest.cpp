// The compact frame's Lattice_NSView in a window of the headless display:
// drawing and dirty rectangles, mouse, wheel and key events as the frame
// receives them, the key-view loop, opacity and cursors.
#include "FrameViewFixture.h"

#include "lattice-compact/CBitmap.h"
#include "tests/compact-support/TestBundle.h"

#include <Carbon/CarbonEvents.h>

namespace CompactCocoaTest {
namespace {

using FrameViewTest = FrameViewFixture;

// A view that paints itself one colour and counts its passes.
class PaintedView : public CView
{
public:
    PaintedView(const CRect& size, CColor colour) : CView(size), colour(colour) {}
    // Clears its dirty flag after painting, so the draws count grows only when something marks the
    // view again.
    void draw(CDrawContext* context) override
    {
        ++draws;
        context->setFillColor(colour);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }
    // The copy carries over the colour and the current draws count.
    CView* clone() const override { return new PaintedView(*this); }
    CColor colour;
    int draws = 0;
};

// Returns the red, green and blue values at a window point, read from the displayed window.
std::vector<int> pixelAt(id window, int x, int y) { return AxoTest::windowPixelRGB(window, x, y); }

// The frame spans (20, 10) to (220, 110) in the host. Window point (25, 15) is view point (5, 5),
// inside the red left view. Window point (215, 105) is view point (195, 95), inside the green
// right view. Points (15, 15) and (225, 50) lie outside the frame.
TEST_F(FrameViewTest, DrawsWhereTheUserSeesItAndRedrawsOnlyDirtyRectangles)
{
    openFrame<CFrame>(CRect(20, 10, 220, 110));
    frame->setBackgroundColor(CColor(0, 0, 255));
    auto* left = new PaintedView(CRect(0, 0, 100, 100), CColor(255, 0, 0));
    auto* right = new PaintedView(CRect(100, 0, 200, 100), CColor(0, 255, 0));
    frame->addView(left);
    frame->addView(right);
    sa::displayWindow(window);
    // The view sits at (20, 10) in the window: outside it stays white.
    EXPECT_EQ(pixelAt(window, 25, 15), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixelAt(window, 215, 105), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixelAt(window, 15, 15), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(pixelAt(window, 225, 50), (std::vector<int>{255, 255, 255}));
    const int leftDraws = left->draws;
    const int rightDraws = right->draws;

    // Only the right view is marked, and only its rectangle is redrawn.
    right->colour = CColor(255, 255, 0);
    // Marks only the right view's rectangle, which is (100, 0) to (200, 100) in the view.
    invalidateFrameViewRect(view, right->getViewSizeRef());
    const std::vector<CGRect> dirty = sa::windowDirtyRects(window);
    ASSERT_EQ(dirty.size(), 1u);
    // Base coordinates of a 300-high window: y up from its bottom.
    EXPECT_EQ(dirty[0].origin.x, 120);
    // The right rectangle's top is 10 in the flipped window and its height is 100, so its base y
    // is 300 - 10 - 100 = 190, written as 300 - 110.
    EXPECT_EQ(dirty[0].origin.y, 300 - 110);
    EXPECT_EQ(dirty[0].size.width, 100);
    EXPECT_EQ(dirty[0].size.height, 100);
    sa::displayWindow(window);
    // The left view is not drawn again, which shows that the display pass redrew only the dirty
    // rectangle.
    EXPECT_EQ(left->draws, leftDraws);
    EXPECT_EQ(right->draws, rightDraws + 1);
    EXPECT_EQ(pixelAt(window, 215, 105), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ(pixelAt(window, 25, 15), (std::vector<int>{255, 0, 0}));
}

TEST_F(FrameViewTest, GeometryAndScrollStrips)
{
    openFrame<CFrame>(CRect(20, 10, 220, 110));
    CRect rect;
    // frameViewRect reports the view's rectangle in its parent's coordinates, so it matches the
    // size the frame was opened with.
    frameViewRect(view, rect);
    EXPECT_EQ(rect, CRect(20, 10, 220, 110));
    setFrameViewSize(view, CRect(20, 10, 320, 160));
    frameViewRect(view, rect);
    EXPECT_EQ(rect, CRect(20, 10, 320, 160));

    // Window (57.7, 33.2) minus the view origin (20, 10) gives (37.7, 23.2), which is truncated to
    // (37, 23). The call returns 1 when it could read a location.
    sa::mouseMoved(window, CGPointMake(57.7, 33.2));
    CPoint where;
    EXPECT_EQ(frameViewMouseLocation(view, where), 1);
    EXPECT_EQ(where, CPoint(37, 23));  // truncated, in the view

    struct Case
    {
        const char* what;
        CPoint distance;
        std::vector<CGRect> strips;  // in the view's coordinates
    };
    // The scrolled rectangle runs from (10, 20) to (80, 60), so it is 70 wide and 40 high.
    // Scrolling right by 5 uncovers the left strip at x 10, 5 wide. Scrolling left by 5 uncovers
    // the right strip at x 75. Scrolling down by 7 uncovers the top strip at y 20. Scrolling up
    // and left uncovers a 3-wide right strip and a 7-high bottom strip at y 53, and the two
    // overlap in a corner.
    const Case cases[] = {
        {"right", CPoint(5, 0), {CGRectMake(10, 20, 5, 40)}},
        {"left", CPoint(-5, 0), {CGRectMake(75, 20, 5, 40)}},
        {"down", CPoint(0, 7), {CGRectMake(10, 20, 70, 7)}},
        {"up and left", CPoint(-3, -7), {CGRectMake(77, 20, 3, 40), CGRectMake(10, 53, 70, 7)}},
        {"nowhere", CPoint(0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Displaying first clears the previous case's dirty rectangles, so only this scroll's
        // strips are counted.
        sa::displayWindow(window);
        scrollFrameViewRect(view, CRect(10, 20, 80, 60), c.distance);
        const std::vector<CGRect> dirty = sa::windowDirtyRects(window);
        ASSERT_EQ(dirty.size(), c.strips.size());
        for (size_t i = 0; i < dirty.size(); ++i) {
            // View (x, y, w, h) at (20, 10) is base (x + 20, 300 - 10 - y - h).
            const CGRect& s = c.strips[i];
            EXPECT_EQ(dirty[i].origin.x, s.origin.x + 20);
            // For the "right" strip (10, 20, 5, 40), base x is 30 and base y is 300 - 10 - 20 - 40
            // = 230.
            EXPECT_EQ(dirty[i].origin.y, 300 - 10 - s.origin.y - s.size.height);
            EXPECT_EQ(dirty[i].size.width, s.size.width);
            EXPECT_EQ(dirty[i].size.height, s.size.height);
        }
    }
}

TEST_F(FrameViewTest, MouseEventsReachTheFrameWithButtonsAndModifiers)
{
    RecordingFrame* f = openFrame();
    struct Case
    {
        const char* what;
        int button;
        uint32_t modifiers;
        long clickCount;
        CButtonState down;
        CButtonState up;
    };
    // Button index 0 is left, 1 right, 2 middle, and 3 and 4 are the fourth and fifth buttons. The
    // Carbon modifiers map as control to kApple, command to kControl, option to kAlt and shift to
    // kShift. Control with the left button keeps kLButton, and kDoubleClick is set only on the
    // down call.
    const Case cases[] = {
        {"left", 0, 0, 1, kLButton, kLButton},
        {"double click on the down only", 0, 0, 2, kLButton | kDoubleClick, kLButton},
        {"right", 1, 0, 1, kRButton, kRButton},
        {"control-left stays left", 0, controlKey, 1, kLButton | kApple, kLButton | kApple},
        {"middle with shift", 2, shiftKey, 1, kMButton | kShift, kMButton | kShift},
        {"fourth with command", 3, cmdKey, 1, kButton4 | kControl, kButton4 | kControl},
        {"fifth with option", 4, optionKey, 1, kButton5 | kAlt, kButton5 | kAlt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->calls.clear();
        // Window points equal frame points here, so (30.6, 40.2) reaches the frame truncated to
        // (30, 40).
        sa::mouseDown(window, CGPointMake(30.6, 40.2), c.button, c.modifiers, c.clickCount);
        sa::mouseDragged(window, CGPointMake(35, 42), c.button, c.modifiers);
        sa::mouseUp(window, CGPointMake(36, 43), c.button, c.modifiers);
        const auto downs = f->callsOf("down");
        const auto ups = f->callsOf("up");
        const auto moves = f->callsOf("moved");
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        // The drag between down and up must reach the frame as at least one move, ending at the
        // dragged point.
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(downs[0].buttons, c.down);
        EXPECT_EQ(downs[0].where, CPoint(30, 40));
        EXPECT_EQ(moves.back().where, CPoint(35, 42));
        EXPECT_EQ(ups[0].buttons, c.up);
        EXPECT_EQ(ups[0].where, CPoint(36, 43));
    }
    // The click made the view first responder.
    EXPECT_EQ(sa::focusedResponder(), view);
}

// When the frame reports a right click as not handled, the view passes both halves on to its
// superclass. The harness records those as unhandled rightMouseDown: and rightMouseUp: events.
TEST_F(FrameViewTest, UnhandledMouseEventsFallToTheSuperclass)
{
    RecordingFrame* f = openFrame();
    f->downAnswer = kMouseEventNotHandled;
    f->upAnswer = kMouseEventNotHandled;
    sa::takeUnhandledEvents();
    sa::click(window, CGPointMake(30, 40), 1);
    std::vector<std::string> selectors;
    for (const auto& event : sa::takeUnhandledEvents())
        selectors.push_back(event.selector);
    EXPECT_EQ(selectors, (std::vector<std::string>{"rightMouseDown:", "rightMouseUp:"}));

    // Handled (or handled without moves) stops at the view.
    f->downAnswer = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    f->upAnswer = kMouseEventHandled;
    sa::click(window, CGPointMake(30, 40), 1);
    EXPECT_TRUE(sa::takeUnhandledEvents().empty());
}

TEST_F(FrameViewTest, WheelCallsTheFramePerAxisHorizontalFirst)
{
    RecordingFrame* f = openFrame();
    // Horizontal 1.5 and vertical -2 give two frame calls, X before Y. The point (50.9, 20) is
    // truncated to (50, 20), and the buttons carry only the shift modifier, with no mouse button.
    sa::scrollWheel(window, CGPointMake(50.9, 20), 1.5, -2, shiftKey);
    auto wheels = f->callsOf("wheel");
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].axis, kMouseWheelAxisX);
    EXPECT_FLOAT_EQ(wheels[0].distance, 1.5f);
    EXPECT_EQ(wheels[1].axis, kMouseWheelAxisY);
    EXPECT_FLOAT_EQ(wheels[1].distance, -2.f);
    for (const FrameCall& wheel : wheels) {
        EXPECT_EQ(wheel.where, CPoint(50, 20));
        EXPECT_EQ(wheel.buttons, kShift);
    }
    f->calls.clear();
    // A zero horizontal delta makes no X call, so only the Y axis is reported.
    sa::scrollWheel(window, CGPointMake(50, 20), 0, 3);
    wheels = f->callsOf("wheel");
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].axis, kMouseWheelAxisY);
}

TEST_F(FrameViewTest, LeavingTheViewReachesTheFrameAsMouseExit)
{
    RecordingFrame* f = openFrame();
    sa::mouseMoved(window, CGPointMake(50, 50));
    f->calls.clear();
    // (250, 150) is outside the 200 x 100 frame. The exit reports that point as it is, without
    // clipping it to the frame, and includes the shift modifier.
    sa::mouseMoved(window, CGPointMake(250, 150), shiftKey);
    const auto exits = f->callsOf("exited");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].where, CPoint(250, 150));
    EXPECT_EQ(exits[0].buttons & kShift, kShift);
}

TEST_F(FrameViewTest, KeyTables)
{
    RecordingFrame* f = openFrame();
    send<BOOL>(window, sel("makeFirstResponder:"), view);
    struct Case
    {
        const char* what;
        std::string characters;
        unsigned short keyCode;
        uint32_t modifiers;
        int64_t character;
        uint8_t virtualKey;
        uint8_t keyModifiers;
    };
    // A key that maps to a virtual key reports character 0, while the others keep their character.
    // Keypad code 87 gives virtual key 29, but the digit 5 off the keypad (code 23) reaches the
    // frame as '5'. Key modifiers are shift 1, option 2, command 4 and control 8. Two characters
    // at once give all zeros.
    const Case cases[] = {
        {"plain a", "a", 0, 0, 97, 0, 0},
        {"keypad 5", "5", 87, 0, 0, 29, 0},
        {"keypad enter", "\x03", 76, 0, 0, 19, 0},
        {"digit 5 off the keypad", "5", 23, 0, '5', 0, 0},
        {"return", "\r", 36, 0, 0, 4, 0},
        {"back tab", "\x19", 48, shiftKey, 0, 2, 1},
        {"delete", "\x7f", 51, 0, 0, 1, 0},
        {"left arrow", "\xEF\x9C\x82", 123, 0, 0, 11, 0},
        {"down arrow", "\xEF\x9C\x81", 125, 0, 0, 14, 0},
        {"F1", "\xEF\x9C\x84", 122, 0, 0, 40, 0},
        {"F12", "\xEF\x9C\x8F", 111, 0, 0, 51, 0},
        {"F13 passes as its character", "\xEF\x9C\x90", 105, 0, 0xF710, 0, 0},
        {"forward delete", "\xEF\x9C\xA8", 117, 0, 0, 22, 0},
        {"option e", "e", 14, optionKey, 'e', 0, 2},
        {"command s", "s", 1, cmdKey, 's', 0, 4},
        {"control c", "c", 8, controlKey, 'c', 0, 8},
        {"two characters", "ab", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->calls.clear();
        sa::KeyPress press;
        press.characters = c.characters;
        press.keyCode = c.keyCode;
        press.carbonModifiers = c.modifiers;
        sa::key(press);
        const auto downs = f->callsOf("keyDown");
        const auto ups = f->callsOf("keyUp");
        // A command or control key is first offered as a key equivalent.
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(downs[0].key.character, c.character);
        EXPECT_EQ(downs[0].key.virtualKey, c.virtualKey);
        EXPECT_EQ(downs[0].key.modifiers, c.keyModifiers);
        EXPECT_EQ(ups[0].key.virtualKey, c.virtualKey);
    }
}

// A plain view that takes the keyboard, for the window's key-view loop.
Class keyViewClass()
{
    // The function-local static builds and registers the class once per process, since a second
    // class pair with the same name could not be allocated.
    static Class cls = [] {
        Class made = objc_allocateClassPair(objc_getClass("NSView"), "CompactTestKeyView", 0);
        // "B@:" declares a BOOL return with the receiver and selector as arguments. YES lets
        // instances become first responder, so they can sit in the key-view loop.
        class_addMethod(made, sel("acceptsFirstResponder"), reinterpret_cast<IMP>(+[](id, SEL) -> BOOL { return YES; }),
                        "B@:");
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

TEST_F(FrameViewTest, UnhandledTabWalksTheKeyViewLoopAndOtherKeysGoUpTheChain)
{
    RecordingFrame* f = openFrame();
    f->keyAnswer = 0;
    id before = send<id>(send<id>(keyViewClass(), sel("alloc")), sel("initWithFrame:"), CGRectMake(250, 10, 20, 20));
    id after = send<id>(send<id>(keyViewClass(), sel("alloc")), sel("initWithFrame:"), CGRectMake(250, 40, 20, 20));
    send<void>(host, sel("addSubview:"), before);
    send<void>(host, sel("addSubview:"), after);
    // The loop runs before, then the frame's view, then after. A forward tab from the view goes to
    // after, and a back tab goes to before.
    send<void>(before, sel("setNextKeyView:"), view);
    send<void>(view, sel("setNextKeyView:"), after);

    send<BOOL>(window, sel("makeFirstResponder:"), view);
    // With keyAnswer 0 the frame declines the tab, so the view moves the focus along the key-view
    // loop.
    sa::key({"\t", "", 48, 0});
    EXPECT_EQ(sa::focusedResponder(), after);
    send<BOOL>(window, sel("makeFirstResponder:"), view);
    sa::key({"\x19", "", 48, shiftKey});
    EXPECT_EQ(sa::focusedResponder(), before);

    send<BOOL>(window, sel("makeFirstResponder:"), view);
    sa::takeUnhandledEvents();
    // A declined key other than tab leaves the focus on the view, and its down and up both go up
    // the responder chain unhandled.
    sa::key({"x", "", 7, 0});
    std::vector<std::string> selectors;
    for (const auto& event : sa::takeUnhandledEvents())
        selectors.push_back(event.selector);
    EXPECT_EQ(selectors, (std::vector<std::string>{"keyDown:", "keyUp:"}));
    EXPECT_EQ(sa::focusedResponder(), view);

    // A handled tab stays with the frame.
    f->keyAnswer = 1;
    sa::key({"\t", "", 48, 0});
    EXPECT_EQ(sa::focusedResponder(), view);
    EXPECT_TRUE(sa::takeUnhandledEvents().empty());

    // Each test view is taken out of the host and its alloc reference is released, so nothing
    // outlives the test.
    send<void>(before, sel("removeFromSuperview"));
    send<void>(after, sel("removeFromSuperview"));
    send<void>(before, sel("release"));
    send<void>(after, sel("release"));
}

TEST_F(FrameViewTest, KeyEquivalentsAreOfferedToTheFrameEvenWithoutTheFocus)
{
    RecordingFrame* f = openFrame();
    // A second key view takes the focus, so the frame's view is not first responder when the
    // command key arrives.
    id other = send<id>(send<id>(keyViewClass(), sel("alloc")), sel("initWithFrame:"), CGRectMake(250, 10, 20, 20));
    send<void>(host, sel("addSubview:"), other);
    send<BOOL>(window, sel("makeFirstResponder:"), other);
    sa::key({"s", "", 1, cmdKey});
    ASSERT_EQ(f->callsOf("keyDown").size(), 1u);
    // The command key reaches the frame as key modifier 4 even though another view has the focus.
    EXPECT_EQ(f->callsOf("keyDown")[0].key.modifiers, 4);
    // An answer other than 1 is no key equivalent: the key goes on to the
    // view with the focus, and from there up the chain.
    f->calls.clear();
    f->keyAnswer = -1;
    sa::takeUnhandledEvents();
    sa::keyDown({"s", "", 1, cmdKey});
    EXPECT_EQ(f->callsOf("keyDown").size(), 1u);
    const auto unhandled = sa::takeUnhandledEvents();
    ASSERT_EQ(unhandled.size(), 1u);
    EXPECT_EQ(unhandled[0].selector, "keyDown:");
    send<void>(other, sel("removeFromSuperview"));
    send<void>(other, sel("release"));
}

// A frame reads as opaque only when it is not transparent and either its bitmap has no alpha or
// its colour alpha is 255. So a solid bitmap over a colour with alpha 0 is opaque, while a colour
// with alpha 254 is not.
TEST_F(FrameViewTest, OpaqueUnlessTransparentOrSeeThrough)
{
    openFrame<CFrame>();
    const SEL isOpaque = sel("isOpaque");
    CompactTest::TestBundle bundle;
    ASSERT_TRUE(bundle.addImage("alpha.png", CompactTest::solidImage(4, 4, 255, 0, 0, 128)));
    ASSERT_TRUE(bundle.addImage("solid.bmp", CompactTest::solidImage(4, 4, 0, 0, 255)));
    CBitmap* solid = new CBitmap(ResourceDescription("solid.bmp"));
    CBitmap* withAlpha = new CBitmap(ResourceDescription("alpha.png"));
    struct Case
    {
        const char* what;
        bool transparent;
        CBitmap* bitmap;
        CColor colour;
        BOOL opaque;
    };
    const Case cases[] = {
        {"opaque colour", false, nullptr, CColor(10, 20, 30, 255), YES},
        {"see-through colour", false, nullptr, CColor(10, 20, 30, 254), NO},
        {"transparent frame", true, nullptr, CColor(10, 20, 30, 255), NO},
        {"bitmap without alpha over a see-through colour", false, solid, CColor(0, 0, 0, 0), YES},
        {"bitmap with alpha", false, withAlpha, CColor(10, 20, 30, 255), NO},
        {"transparent with a solid bitmap", true, solid, CColor(10, 20, 30, 255), NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->setTransparent(c.transparent);
        frame->setBackgroundBitmap(c.bitmap);
        frame->setBackgroundColor(c.colour);
        EXPECT_EQ(send<BOOL>(view, isOpaque), c.opaque);
    }
    frame->setBackgroundBitmap(nullptr);
    solid->release();
    withAlpha->release();
    // A view whose frame is gone answers YES.
    setInstanceVariable(view, "_latticeframe", nullptr);
    EXPECT_EQ(send<BOOL>(view, isOpaque), YES);
    setInstanceVariable(view, "_latticeframe", frame);
}

// Something in the window (an event's pool) may hold the view a moment
// longer than its frame lives: it must find no frame then.
TEST_F(FrameViewTest, AViewOutlivingItsFrameAnswersAsEmpty)
{
    openFrame();
    // The extra retain keeps the view alive after its frame is released, so the test can query a
    // view with no frame.
    const id held = send<id>(view, sel("retain"));
    closeFrame();
    // Once the frame is released, the view is out of the window and its frame pointer is null.
    // Every query then gets an empty answer: opaque, no key equivalent, no mouse handling, no drag
    // operation and no current drag container.
    EXPECT_EQ(send<id>(held, sel("superview")), nil);
    EXPECT_EQ(getInstanceVariable(held, "_latticeframe"), nullptr);
    EXPECT_EQ(send<BOOL>(held, sel("isOpaque")), YES);
    EXPECT_EQ(send<BOOL>(held, sel("performKeyEquivalent:"), nil), NO);
    EXPECT_EQ(send<BOOL>(held, sel("onMouseDown:"), nil), NO);
    EXPECT_EQ(send<NSUInteger>(held, sel("draggingEntered:"), nil), 0u);
    EXPECT_EQ(currentDragContainer, nullptr);
    send<void>(held, sel("release"));
}

TEST_F(FrameViewTest, CursorKinds)
{
    openFrame<CFrame>();
    // Kinds without a cursor of their own, and the out-of-range kind 10, fall back to the arrow.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "arrowCursor"},
        {1, "arrowCursor"},
        {2, "resizeLeftRightCursor"},
        {3, "resizeUpDownCursor"},
        {4, "crosshairCursor"},
        {5, "arrowCursor"},
        {6, "arrowCursor"},
        {7, "_copyDragCursor"},
        {8, "operationNotAllowedCursor"},
        {9, "openHandCursor"},
        {10, "arrowCursor"},
    };
    for (const auto& [kind, name] : cases) {
        SCOPED_TRACE(kind);
        // Resetting before each kind ensures the name read back comes from this setCursor call.
        sa::resetCursor();
        frame->setCursor(kind);
        EXPECT_EQ(sa::currentCursorName(), name);
    }
    // A cursor the system does not have raises: the arrow is set instead.
    {
        // Class methods live on the metaclass, which object_getClass returns for the class object.
        // Withdrawing openHandCursor there for this scope makes kind 9 unavailable.
        sa::MethodWithdrawal gone(object_getClass(reinterpret_cast<id>(objc_getClass("NSCursor"))),
                                  sel("openHandCursor"));
        sa::resetCursor();
        frame->setCursor(9);
        EXPECT_EQ(sa::currentCursorName(), "arrowCursor");
    }
}

} // namespace
} // namespace CompactCocoaTest
