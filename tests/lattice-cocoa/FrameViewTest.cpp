// The frame view's drawing, geometry, mouse, wheel and cursors, driven
// through the headless display as AppKit would deliver them.
#include "CocoaFixture.h"

#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CGDrawContext.h"

#include <Carbon/CarbonEvents.h>

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

using FrameViewTest = CocoaFixture;

TEST_F(FrameViewTest, MouseEventsCarryButtonsAndModifiers)
{
    open();
    struct Case
    {
        const char* what;
        int button;
        uint32_t modifiers;
        long clickCount;
        CButtonState down;
        CButtonState up;
    };
    // Control with the left button is reported as the right button with control still set. A click
    // count of 2 adds kDoubleClick only on the down, never on the up.
    const Case cases[] = {
        {"left", 0, 0, 1, kLButton, kLButton},
        {"control-left keeps control", 0, controlKey, 1, kRButton | kControlKey, kRButton | kControlKey},
        {"double click only on the down", 0, 0, 2, kLButton | kDoubleClick, kLButton},
        {"right with shift", 1, shiftKey, 1, kRButton | kShift, kRButton | kShift},
        {"middle", 2, 0, 1, kMButton, kMButton},
        {"fourth", 3, 0, 1, kButton4, kButton4},
        {"fifth with command and option", 4, cmdKey | optionKey, 1, kButton5 | kCommand | kOption,
         kButton5 | kCommand | kOption},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        callback.clear();
        // A down, a drag and an up are sent in order. The drag is expected to arrive as MouseMoved
        // calls, and the last one carries the drag point.
        sa::mouseDown(window, CGPointMake(30, 40), c.button, c.modifiers, c.clickCount);
        sa::mouseDragged(window, CGPointMake(35, 42), c.button, c.modifiers);
        sa::mouseUp(window, CGPointMake(35, 42), c.button, c.modifiers);
        const auto downs = callback.callsOf(Kind::MouseDown);
        const auto moves = callback.callsOf(Kind::MouseMoved);
        const auto ups = callback.callsOf(Kind::MouseUp);
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(downs[0].buttons, c.down);
        EXPECT_EQ(downs[0].where, CPoint(30, 40));
        EXPECT_EQ(moves.back().where, CPoint(35, 42));
        EXPECT_EQ(ups[0].buttons, c.up);
        EXPECT_EQ(ups[0].where, CPoint(35, 42));
    }
}

TEST_F(FrameViewTest, PolledButtonsReadCarbonsBitSet)
{
    open();
    struct Case
    {
        const char* what;
        uint32_t buttons;
        uint32_t modifiers;
        CButtonState expected;
    };
    // These buttons are polled rather than taken from an event. Control with left becomes right
    // with control dropped, whereas control with no button reports kControlKey.
    const Case cases[] = {
        {"none", 0, 0, 0},
        {"left", sa::kButtonLeft, 0, kLButton},
        {"right", sa::kButtonRight, 0, kRButton},
        {"middle", sa::kButtonMiddle, 0, kMButton},
        {"fourth", sa::kButtonFourth, 0, kButton4},
        {"fifth", sa::kButtonFifth, 0, kButton5},
        {"left with right", sa::kButtonLeft | sa::kButtonRight, 0, kLButton | kRButton},
        {"control-left drops control", sa::kButtonLeft, controlKey, kRButton},
        {"control alone", 0, controlKey, kControlKey},
        {"modifiers", sa::kButtonLeft, cmdKey | shiftKey | optionKey, kLButton | kCommand | kShift | kOption},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sa::setButtons(c.buttons);
        sa::setModifiers(c.modifiers);
        CButtonState buttons = 0;
        EXPECT_TRUE(frame->getCurrentMouseButtons(buttons));
        EXPECT_EQ(buttons, c.expected);
    }
    // The buttons and modifiers are set globally, so they are cleared here to keep later tests
    // from seeing them still held.
    sa::setButtons(0);
    sa::setModifiers(0);
}

TEST_F(FrameViewTest, DiagonalWheelGivesXThenY)
{
    open();
    callback.clear();
    // A diagonal scroll is split into two calls, X first and then Y, and each carries the point
    // and the shift key as kShift. A purely vertical scroll gives a single Y call.
    sa::scrollWheel(window, CGPointMake(50, 20), 1.5, -2, shiftKey);
    const auto wheels = callback.callsOf(Kind::MouseWheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].axis, kMouseWheelAxisX);
    EXPECT_FLOAT_EQ(wheels[0].distance, 1.5f);
    EXPECT_EQ(wheels[1].axis, kMouseWheelAxisY);
    EXPECT_FLOAT_EQ(wheels[1].distance, -2.f);
    for (const auto& wheel : wheels)
    {
        EXPECT_EQ(wheel.where, CPoint(50, 20));
        EXPECT_EQ(wheel.buttons, kShift);
    }
    callback.clear();
    sa::scrollWheel(window, CGPointMake(50, 20), 0, 3);
    ASSERT_EQ(callback.callsOf(Kind::MouseWheel).size(), 1u);
    EXPECT_EQ(callback.callsOf(Kind::MouseWheel)[0].axis, kMouseWheelAxisY);
}

TEST_F(FrameViewTest, ScrollRectInvalidatesTheUncoveredStrip)
{
    open();
    // The window is 300 high: a view rectangle (x, y, w, h) is (x, 300 - y - h, w, h) in its base.
    struct Case
    {
        CPoint distance;
        std::vector<CGRect> dirty;
    };
    // The rectangle (10, 10, 110, 60) is 100 by 50, which is (10, 240, 100, 50) in the base. A
    // shift of 5 to the right uncovers x 10 to 15, and a shift to the left uncovers x 105 to 110.
    // A shift down uncovers view y 10 to 15, which is base y 300 - 10 - 5 = 285. A shift up
    // uncovers view y 55 to 60, which is base y 240. A zero shift dirties nothing.
    const Case cases[] = {
        {CPoint(5, 0), {CGRectMake(10, 240, 5, 50)}},
        {CPoint(-5, 0), {CGRectMake(105, 240, 5, 50)}},
        {CPoint(0, 5), {CGRectMake(10, 285, 100, 5)}},
        {CPoint(0, -5), {CGRectMake(10, 240, 100, 5)}},
        {CPoint(0, 0), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.distance.x << ", " << c.distance.y);
        // Displaying first clears what the previous case left dirty, so only this scroll's strip
        // is counted.
        sa::displayWindow(window);
        EXPECT_TRUE(frame->scrollRect(CRect(10, 10, 110, 60), c.distance));
        const std::vector<CGRect> dirty = sa::windowDirtyRects(window);
        ASSERT_EQ(dirty.size(), c.dirty.size());
        for (size_t i = 0; i < dirty.size(); ++i)
            EXPECT_TRUE(CGRectEqualToRect(dirty[i], c.dirty[i]))
                << dirty[i].origin.x << "," << dirty[i].origin.y << " " << dirty[i].size.width << "x"
                << dirty[i].size.height;
    }
}

TEST_F(FrameViewTest, ScrollRectMovesThePixelsInTheWindow)
{
    open();
    // A red square is drawn at 10 to 30. Clearing onDraw afterwards means nothing drawn after the
    // scroll is red, so any red pixel must have been moved there.
    callback.onDraw = [](CDrawContext* context, const CRect&) {
        context->setFillColor(kRedCColor);
        context->drawRect(CRect(10, 10, 30, 30), kDrawFilled);
    };
    frame->invalidRect(CRect(0, 0, 200, 100));
    sa::displayWindow(window);
    callback.onDraw = nullptr;
    frame->scrollRect(CRect(0, 0, 200, 100), CPoint(0, 10));

    size_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = sa::windowPixelsRGBA(window, &width, &height);
    auto red = [&](int x, int y) {
        // Pixel rows run from the top, four bytes per pixel. Red is judged by thresholds rather
        // than by an exact value.
        const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };
    // After a shift of 10 the square covers 20 to 40. The pixel at (15, 15) came from (15, 5),
    // which was never red.
    EXPECT_TRUE(red(15, 35));    // moved down by 10
    EXPECT_FALSE(red(15, 15));   // what was above it came down too
}

TEST_F(FrameViewTest, CursorKindsPickTheirCursors)
{
    open();
    // Kinds -1, 10 and 12 fall back to the arrow, and so do 0 and 1. Kinds 4 to 6 share the
    // crosshair.
    const std::vector<std::pair<int32, const char*>> kinds = {
        {-1, "arrowCursor"}, {0, "arrowCursor"}, {1, "arrowCursor"}, {2, "resizeLeftRightCursor"},
        {3, "resizeUpDownCursor"}, {4, "crosshairCursor"}, {5, "crosshairCursor"}, {6, "crosshairCursor"},
        {7, "dragCopyCursor"}, {8, "operationNotAllowedCursor"}, {9, "openHandCursor"}, {10, "arrowCursor"},
        {12, "arrowCursor"},
    };
    for (const auto& [kind, name] : kinds)
    {
        SCOPED_TRACE(kind);
        sa::resetCursor();
        EXPECT_TRUE(frame->setMouseCursor(kind));
        EXPECT_EQ(sa::currentCursorName(), name);
    }

    const Class cursorMeta = object_getClass(reinterpret_cast<id>(objc_getClass("NSCursor")));
    {
        // With the public drag-copy cursor withdrawn, kind 7 falls back to the private name. With
        // both withdrawn, setMouseCursor returns false and no cursor is set. The withdrawals are
        // held inside these braces.
        sa::MethodWithdrawal noPublic(cursorMeta, sel("dragCopyCursor"));
        EXPECT_TRUE(frame->setMouseCursor(7));
        EXPECT_EQ(sa::currentCursorName(), "_copyDragCursor");
        sa::MethodWithdrawal noPrivate(cursorMeta, sel("_copyDragCursor"));
        sa::resetCursor();
        EXPECT_FALSE(frame->setMouseCursor(7));
        EXPECT_EQ(sa::currentCursorName(), "");
    }

    // The tracking area asks for no cursor updates, so the message comes straight.
    frame->setMouseCursor(3);
    // After switching from 3 to 0 and back to 3, the arrow is set behind the frame's back.
    // cursorUpdate: must restore the last kind chosen, not the arrow.
    frame->setMouseCursor(0);
    frame->setMouseCursor(3);
    send<void>(send<id>(reinterpret_cast<id>(objc_getClass("NSCursor")), sel("arrowCursor")), sel("set"));
    send<void>(view, sel("cursorUpdate:"), nil);
    EXPECT_EQ(sa::currentCursorName(), "resizeUpDownCursor");
}

TEST_F(FrameViewTest, GeometryInTheParentAndOnTheScreen)
{
    // In a flipped host placed at (50, 100), the frame's global position is the window's top left.
    // Moving the frame to (10, 20) shifts it to (60, 120).
    sa::HostWindowOptions options = flippedHost();
    options.topLeft = CGPointMake(50, 100);
    open(CRect(0, 0, 200, 100), options);
    CPoint position;
    EXPECT_TRUE(frame->getGlobalPosition(position));
    EXPECT_EQ(position, CPoint(50, 100));

    EXPECT_TRUE(frame->setSize(CRect(10, 20, 160, 90)));
    CRect size;
    EXPECT_TRUE(frame->getSize(size));
    EXPECT_EQ(size, CRect(10, 20, 160, 90));
    EXPECT_TRUE(frame->getGlobalPosition(position));
    EXPECT_EQ(position, CPoint(60, 120));

    // The pointer at (70, 45) of the window is (60, 25) of the moved view.
    sa::setPointer(CGPointMake(50 + 70, sa::screenSize().height - 100 - 45));
    CPoint mouse;
    // The window x of 70 minus the view's 10 gives 60, and the window y of 45 minus the view's 20
    // gives 25.
    EXPECT_TRUE(frame->getCurrentMousePosition(mouse));
    EXPECT_EQ(mouse, CPoint(60, 25));
}

TEST_F(FrameViewTest, OffscreenContextsRoundRowsUpTo16Bytes)
{
    open();
    // Four bytes per pixel are rounded up to a multiple of 16. Width 10 needs 40 bytes, which
    // becomes 48, and widths 4 and 1 both become 16.
    for (const auto& [width, rowBytes] : std::vector<std::pair<CCoord, int32>>{{10, 48}, {4, 16}, {1, 16}})
    {
        SCOPED_TRACE(width);
        COffscreenContext* const context = frame->createOffscreenContext(width, 5);
        ASSERT_NE(context, nullptr);
        CGBitmap* const bitmap = dynamic_cast<CGBitmap*>(context->getBitmap()->getPlatformBitmap());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->getBytesPerRow(), rowBytes);
        // Each context is released within its round.
        context->release();
    }
    // A zero width, a height of 0.5 and a huge size are all expected to give no context.
    EXPECT_EQ(frame->createOffscreenContext(0, 5), nullptr);
    EXPECT_EQ(frame->createOffscreenContext(5, 0.5), nullptr);
    EXPECT_EQ(frame->createOffscreenContext(70000, 70000), nullptr);
}

TEST_F(FrameViewTest, InvalidatedRectanglesAreDrawnInOrder)
{
    open();
    sa::displayWindow(window);
    callback.clear();
    // The two invalidations must be drawn as separate rectangles, in the order they were made, and
    // not merged into one.
    frame->invalidRect(CRect(100, 50, 120, 60));
    frame->invalidRect(CRect(10, 10, 30, 20));
    sa::displayWindow(window);
    const auto draws = callback.callsOf(Kind::DrawRect);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].rect, CRect(100, 50, 120, 60));
    EXPECT_EQ(draws[1].rect, CRect(10, 10, 30, 20));
}

TEST_F(FrameViewTest, AFrameInAnUnflippedHostDrawsWhereAUserSeesIt)
{
    // (20, 30) from the bottom left of a 300-high content view: the view's top is 220 from the window's top.
    open(CRect(20, 30, 120, 80), sa::HostWindowOptions{});
    // Blue fills the whole 100 by 50 frame and red its top left 10 by 10. In window pixels red
    // therefore covers x 20 to 30 and y 220 to 230, and blue reaches down to y 270.
    callback.onDraw = [](CDrawContext* context, const CRect&) {
        context->setFillColor(kBlueCColor);
        context->drawRect(CRect(0, 0, 100, 50), kDrawFilled);
        context->setFillColor(kRedCColor);
        context->drawRect(CRect(0, 0, 10, 10), kDrawFilled);
    };
    sa::displayWindow(window);
    size_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = sa::windowPixelsRGBA(window, &width, &height);
    auto colour = [&](int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
        return CColor(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(colour(22, 222), kRedCColor);      // the frame's top left
    EXPECT_EQ(colour(60, 265), kBlueCColor);
    EXPECT_EQ(colour(60, 215), kWhiteCColor);    // above the frame
    EXPECT_EQ(colour(15, 240), kWhiteCColor);    // left of it
    EXPECT_EQ(colour(60, 275), kWhiteCColor);    // below it
}

TEST_F(FrameViewTest, APointerAlreadyInsideGivesOneMoveOnOpen)
{
    sa::HostWindowOptions options = flippedHost();
    id hostWindow = standin.hostWindow(options);
    // The window's point (50, 40), on a screen counted from its bottom.
    sa::setPointer(CGPointMake(100 + 50, sa::screenSize().height - 100 - 40));
    host = send<id>(hostWindow, sel("contentView"));
    window = hostWindow;
    // The frame is built by hand rather than with open(), so the pointer is already inside when it
    // is constructed. Exactly one move with no buttons is expected.
    frame = new NSViewFrame(&callback, CRect(0, 0, 200, 100), host);
    const auto moves = callback.callsOf(Kind::MouseMoved);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].where, CPoint(50, 40));
    EXPECT_EQ(moves[0].buttons, 0);

    // Moving on inside: moves, no second entry.
    callback.clear();
    sa::mouseMoved(window, CGPointMake(60, 40));
    EXPECT_EQ(callback.callsOf(Kind::MouseMoved).size(), 1u);
    EXPECT_TRUE(callback.callsOf(Kind::MouseExited).empty());
    // (300, 200) lies outside the 200 by 100 frame, so this move gives the single exit.
    sa::mouseMoved(window, CGPointMake(300, 200));
    EXPECT_EQ(callback.callsOf(Kind::MouseExited).size(), 1u);
}

} // namespace
} // namespace LatticeTest
