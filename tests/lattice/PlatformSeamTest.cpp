/*
 * Checks the seams through which the core asks a platform for frames, bitmaps and fonts. With
 * nothing installed, frame, bitmap and font creation each answer null and a bitmap holds no
 * platform bitmap. With RecordingPlatformFrameScope installed, createPlatformFrame makes a
 * recording frame that keeps its callback and parent view, logs invalidations, cursors and menu
 * pops, and answers from settings the test can flip. Leaving the scope takes the frame factory
 * away again.
 */
#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/IPlatformFrame.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingPlatformFrame.h"

#include <gtest/gtest.h>

using namespace Lattice;
using LatticeTest::RecordingPlatformFrame;
using LatticeTest::RecordingPlatformFrameScope;

namespace {
// A frame callback that handles nothing, so frames can be created with no view logic behind them.
struct NullCallback : IPlatformFrameCallback
{
    bool platformDrawRect(CDrawContext*, const CRect&) override { return true; }
    CMouseEventResult platformOnMouseDown(CPoint&, const CButtonState&) override { return kMouseEventNotHandled; }
    CMouseEventResult platformOnMouseMoved(CPoint&, const CButtonState&) override { return kMouseEventNotHandled; }
    CMouseEventResult platformOnMouseUp(CPoint&, const CButtonState&) override { return kMouseEventNotHandled; }
    CMouseEventResult platformOnMouseExited(CPoint&, const CButtonState&) override { return kMouseEventNotHandled; }
    bool platformOnMouseWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) override
    {
        return false;
    }
    bool platformOnDrop(CDragContainer*, const CPoint&) override { return false; }
    void platformOnDragEnter(CDragContainer*, const CPoint&) override {}
    void platformOnDragLeave(CDragContainer*, const CPoint&) override {}
    void platformOnDragMove(CDragContainer*, const CPoint&) override {}
    bool platformOnKeyDown(AxoKeyCode&) override { return false; }
    bool platformOnKeyUp(AxoKeyCode&) override { return false; }
    void platformOnActivate(bool) override {}
};
} // namespace

TEST(PlatformSeam, WithoutAPlatformNothingIsMade)
{
    NullCallback callback;
    // No platform scope is alive here, so frame, bitmap and font creation all answer null.
    EXPECT_EQ(IPlatformFrame::createPlatformFrame(&callback, CRect(0, 0, 10, 10), nullptr), nullptr);
    EXPECT_EQ(IPlatformBitmap::create(nullptr), nullptr);
    EXPECT_EQ(IPlatformFont::create("Arial", 12, 0), nullptr);
    // A CBitmap of a given size still constructs; it just holds no platform bitmap.
    CBitmap bitmap(4, 4);
    EXPECT_EQ(bitmap.getPlatformBitmap(), nullptr);
}

TEST(PlatformSeam, RecordingFrameKeepsTheCallbackAndRecordsRequests)
{
    NullCallback callback;
    // Only the address matters: the frame hands it back from platformView.
    int parentView = 0;
    {
        RecordingPlatformFrameScope scope;
        IPlatformFrame* const frame = IPlatformFrame::createPlatformFrame(&callback, CRect(0, 0, 300, 200), &parentView);
        ASSERT_NE(frame, nullptr);
        // last() gives the most recent recording frame, the same object the factory returned.
        RecordingPlatformFrame* const recording = RecordingPlatformFrame::last();
        ASSERT_EQ(recording, frame);
        EXPECT_EQ(recording->callback, &callback);
        EXPECT_EQ(frame->platformView(), &parentView);
        // The caller holds the one reference and releases it further down.
        EXPECT_EQ(frame->referenceCount(), 1);
        frame->invalidRect(CRect(1, 2, 3, 4));
        frame->setMouseCursor(0);
        EXPECT_EQ(recording->invalidRects, (std::vector<CRect>{CRect(1, 2, 3, 4)}));
        EXPECT_EQ(recording->cursors, (std::vector<int32>{0}));
        CRect size;
        // getSize answers the rectangle the frame was created with.
        ASSERT_TRUE(frame->getSize(size));
        EXPECT_EQ(size, CRect(0, 0, 300, 200));
        // With answerSizeRequests off, setSize reports failure.
        recording->answerSizeRequests = false;
        EXPECT_FALSE(frame->setSize(CRect(0, 0, 1, 1)));

        // Offscreen contexts of the requested size, over a bitmap when a platform makes one.
        LatticeTest::FakePlatformScope platform;
        // A fake platform scope is opened just before this, so a bitmap can back the context; its
        // surface starts at the origin with the requested 30 by 20.
        COffscreenContext* const offscreen = frame->createOffscreenContext(30, 20);
        ASSERT_NE(offscreen, nullptr);
        EXPECT_EQ(offscreen->getSurfaceRect(), CRect(0, 0, 30, 20));
        offscreen->release();

        // Option menus answer from the script, then cancel.
        IPlatformOptionMenu* const menu = frame->createPlatformOptionMenu();
        // The script holds one answer: the first popup takes it, the second finds the script empty
        // and answers -1, and both pops are logged.
        recording->menuScript.push_back({nullptr, 3});
        EXPECT_EQ(menu->popup(nullptr).index, 3);
        EXPECT_EQ(menu->popup(nullptr).index, -1);
        EXPECT_EQ(recording->poppedMenus.size(), 2u);
        menu->release();

        // Releasing the last reference destroys the frame, after which last() answers null.
        frame->release();
        EXPECT_EQ(RecordingPlatformFrame::last(), nullptr);
        // createdCount counts the one frame made so far; the failing attempt below comes after it.
        EXPECT_EQ(scope.createdCount, 1);

        // failCreation makes the factory answer null while the scope is still installed.
        scope.failCreation = true;
        EXPECT_EQ(IPlatformFrame::createPlatformFrame(&callback, CRect(), nullptr), nullptr);
    }
    EXPECT_EQ(IPlatformFrame::createPlatformFrame(&callback, CRect(), nullptr), nullptr);   // the seam is put back
}
