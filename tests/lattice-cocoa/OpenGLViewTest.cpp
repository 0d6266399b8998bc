// The OpenGL view's bookkeeping: the pixel format asked for, the swap
// interval, the context lock around drawing and resizing, and its life
// inside the frame view.
#include "CheckedFixture.h"

#include "lattice/platform/mac/CocoaOpenGLView.h"

#include <OpenGL/OpenGL.h>

#include <optional>

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

// Records every dirty rect it is asked to draw. The test sets context from cgl() after init and
// before any drawing. lockedWhileDrawing holds the result of the last draw only.
class Client : public OpenGLViewClient
{
public:
    void drawOpenGL(const CRect& dirtyRect) override
    {
        rects.push_back(dirtyRect);
        // The context is locked while the client draws: it can give the lock up once.
        lockedWhileDrawing = CGLUnlockContext(context) == kCGLNoError;
        // Taking the lock back restores the count the view expects to release when drawing ends.
        CGLLockContext(context);
    }
    CGLContextObj context = nullptr;
    std::vector<CRect> rects;
    bool lockedWhileDrawing = false;
};

// SetUp makes one OpenGL view per test without calling init. TearDown removes and releases it
// before the frame fixture tears down, then checks that no instance of the run-time OpenGL class
// is left.
class OpenGLViewTest : public CheckedFrameFixture
{
protected:
    void SetUp() override
    {
        CheckedFrameFixture::SetUp();
        glView = static_cast<CocoaOpenGLView*>(frame->createPlatformOpenGLView());
    }

    void TearDown() override
    {
        // Remove comes before release, and both come before the base TearDown closes the frame.
        glView->remove();
        glView->release();
        CheckedFrameFixture::TearDown();
        EXPECT_EQ(runtimeInstanceCount(kOpenGLViewSlot), 0);
    }

    // Both look the context up through the platform view on every call, so they are only usable
    // between init and remove.
    id context() const { return send<id>(glView->getPlatformView(), sel("openGLContext")); }
    CGLContextObj cgl() const { return send<CGLContextObj>(context(), sel("CGLContextObj")); }
    // No lock is left held on the context.
    bool unlocked() const { return CGLUnlockContext(cgl()) == kCGLBadState; }

    CocoaOpenGLView* glView = nullptr;
    Client client;
};

TEST_F(OpenGLViewTest, TheFormatBecomesAttributesOnceAndTheSwapWaitsForTheDisplay)
{
    struct Case
    {
        const char* what;
        std::optional<OpenGLPixelFormat> format;
        std::vector<uint32_t> attributes;
    };
    const Case cases[] = {
        {"default", std::nullopt, {72, 73, 76, 12, 32, 0}},
        {"double-buffered, accelerated, multisampled", OpenGLPixelFormat{0x7, 24, 4},
         {12, 24, 72, 73, 76, 59, 1, 55, 1, 56, 4, 0}},
        {"nothing but a depth", OpenGLPixelFormat{0, 16, 8}, {12, 16, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CocoaOpenGLView* const fresh = static_cast<CocoaOpenGLView*>(frame->createPlatformOpenGLView());
        ASSERT_TRUE(fresh->init(&client, c.format ? &*c.format : nullptr));
        const id platformView = fresh->getPlatformView();
        ASSERT_NE(platformView, nil);
        EXPECT_EQ(object_getClass(platformView), gOpenGLViewClass);
        EXPECT_EQ(sa::openGLPixelFormatAttributes(send<id>(platformView, sel("pixelFormat"))), c.attributes);
        const sa::OpenGLContextRecord record =
            sa::openGLContextRecord(send<id>(platformView, sel("openGLContext")));
        // Init sets exactly one parameter on the context, with the single value 1.
        ASSERT_EQ(record.parameters.size(), 1u);
        EXPECT_EQ(record.parameters[0].first, 222);
        EXPECT_EQ(record.parameters[0].second, (std::vector<int32_t>{1}));

        // A second init changes nothing.
        Client other;
        const OpenGLPixelFormat second{0x1, 8, 0};
        // A second init returns false and keeps the first view, client and format.
        EXPECT_FALSE(fresh->init(&other, &second));
        EXPECT_EQ(fresh->getPlatformView(), platformView);
        EXPECT_EQ(fresh->getClient(), &client);
        EXPECT_EQ(fresh->getFormat().depthBufferSize, c.format ? c.format->depthBufferSize : 32u);
        fresh->remove();
        fresh->release();
    }
}

TEST_F(OpenGLViewTest, OnlyADoubleBufferedFormatSwaps)
{
    ASSERT_TRUE(glView->init(&client));
    // The default format is not double-buffered, so swapBuffers refuses and the context records no
    // flush.
    EXPECT_FALSE(glView->swapBuffers());
    EXPECT_EQ(sa::openGLContextRecord(context()).flushes, 0u);

    CocoaOpenGLView* const doubled = static_cast<CocoaOpenGLView*>(frame->createPlatformOpenGLView());
    const OpenGLPixelFormat format{OpenGLPixelFormat::kDoubleBuffered, 24, 0};
    ASSERT_TRUE(doubled->init(&client, &format));
    EXPECT_TRUE(doubled->swapBuffers());
    EXPECT_EQ(sa::openGLContextRecord(send<id>(doubled->getPlatformView(), sel("openGLContext"))).flushes, 1u);
    doubled->remove();
    // After remove there is no context, so swapping fails again.
    EXPECT_FALSE(doubled->swapBuffers());
    doubled->release();
}

TEST_F(OpenGLViewTest, DrawingAndResizingHoldTheLockAndGiveItBack)
{
    ASSERT_TRUE(glView->init(&client));
    client.context = cgl();
    EXPECT_TRUE(glView->makeContextCurrent());
    EXPECT_EQ(sa::openGLContextRecord(context()).current, true);

    // Placed by its first size: inside the frame view, flipped, and redrawn.
    glView->viewSizeChanged(CRect(20, 10, 120, 60));
    EXPECT_EQ(send<id>(glView->getPlatformView(), sel("superview")), view);
    // CRect(20, 10, 120, 60) gives an origin x of 20, a width of 100 and a height of 60 - 10 = 50.
    const NSRect placed = send<NSRect>(glView->getPlatformView(), sel("frame"));
    EXPECT_EQ(placed.origin.x, 20);
    EXPECT_EQ(placed.size.height, 50);
    EXPECT_TRUE(send<BOOL>(glView->getPlatformView(), sel("isFlipped")));
    EXPECT_GE(sa::openGLContextRecord(context()).updates, 1u);   // the reshape, under the lock
    // unlocked() itself calls CGLUnlockContext, so it is true only when no lock is held.
    // kCGLBadState means there was nothing to release.
    EXPECT_TRUE(unlocked());

    sa::displayWindow(window);
    ASSERT_FALSE(client.rects.empty());
    // The client draws in the view's own coordinates: the 100 x 50 placement gives the rect 0, 0,
    // 100, 50.
    EXPECT_EQ(client.rects.back(), CRect(0, 0, 100, 50));
    EXPECT_TRUE(client.lockedWhileDrawing);
    EXPECT_TRUE(unlocked());

    // The client's own locks nest and balance.
    EXPECT_TRUE(glView->lockContext());
    // A second lock while the first is held still succeeds, and each one needs its own unlock.
    EXPECT_TRUE(glView->lockContext());
    EXPECT_TRUE(glView->unlockContext());
    EXPECT_TRUE(glView->unlockContext());
    EXPECT_TRUE(unlocked());

    // Right presses and moves go on to the frame view behind.
    callback.clear();
    // The point (50, 30) lies inside the GL view, which covers 20..120 by 10..60. The frame view
    // still receives it at the same coordinates because the frame sits at the window's origin.
    sa::mouseDown(window, CGPointMake(50, 30), 1);
    sa::mouseUp(window, CGPointMake(50, 30), 1);
    const auto downs = callback.callsOf(Kind::MouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].buttons, kRButton);
    EXPECT_EQ(downs[0].where, CPoint(50, 30));
    EXPECT_EQ(callback.callsOf(Kind::MouseUp).size(), 1u);
}

TEST_F(OpenGLViewTest, AfterRemoveNothingIsTouched)
{
    // Before init there is no view: nothing to lock, place or swap.
    EXPECT_FALSE(glView->lockContext());
    EXPECT_FALSE(glView->unlockContext());
    EXPECT_FALSE(glView->makeContextCurrent());
    // Without a platform view, resizing and invalidating do nothing and must not crash.
    glView->viewSizeChanged(CRect(0, 0, 50, 50));
    glView->invalidRect(CRect(0, 0, 50, 50));

    ASSERT_TRUE(glView->init(&client));
    glView->viewSizeChanged(CRect(0, 0, 100, 50));
    sa::displayWindow(window);
    glView->remove();
    EXPECT_EQ(glView->getPlatformView(), nil);
    EXPECT_EQ(runtimeInstanceCount(kOpenGLViewSlot), 0);
    sa::displayWindow(window);   // what the removal uncovered
    glView->invalidRect(CRect(0, 0, 50, 50));
    // Once the view is removed, invalidRect marks nothing dirty in the window.
    EXPECT_TRUE(sa::windowDirtyRects(window).empty());
    EXPECT_FALSE(glView->lockContext());

    // A view of the class without a context: update and reshape lock nothing.
    const NSRect bounds = CGRectMake(0, 0, 10, 10);
    // A nil pixel format leaves the view with no context; glView is passed as the callback.
    id bare = send<id>(send<id>(gOpenGLViewClass, sel("alloc")), sel("initWithFrame:pixelFormat:callback:"), bounds,
                       nil, glView);
    ASSERT_NE(bare, nil);
    EXPECT_EQ(send<id>(bare, sel("openGLContext")), nil);
    send<void>(bare, sel("update"));
    send<void>(bare, sel("reshape"));
    send<void>(bare, sel("release"));
}

} // namespace
} // namespace LatticeTest
