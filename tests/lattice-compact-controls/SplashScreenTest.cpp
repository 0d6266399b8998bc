/*
 * Tests the splash screen control. A left click opens a view as the frame's modal view and sets
 * the value to 1, and a left click inside that view closes it and sets the value to 0. The fixture
 * places a small logo area that opens a 400 x 300 coded picture. The tests cover opening refused
 * while another modal view exists, closing directly, the polling path, clones owning separate
 * splash views, removal while open, and the form that takes a caller's view.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CSplashScreen.h"
#include "tests/compact-support/RecordingView.h"
#include "tests/lattice-compact-controls/ControlFixture.h"

using namespace CompactControlTest;

namespace {

class CompactSplashScreen : public ControlTest
{
protected:
    CompactSplashScreen() : picture(makeCodedBitmap(400, 300, 1, 5))
    {
        splash = add(new CSplashScreen(CRect(292, 6, 402, 21), &listener, 10000, picture, CRect(0, 0, 400, 300)));
        // Cleared so that each test's log starts after construction.
        log.clear();
    }
    ~CompactSplashScreen() override { picture->release(); }

    CBitmap* picture;
    CSplashScreen* splash;
};

TEST_F(CompactSplashScreen, AClickOpensTheSplashAndAClickInItClosesIt)
{
    CPoint logo(300, 10);
    // Opening needs no later mouse events, hence this result rather than kMouseEventHandled.
    EXPECT_EQ(click(logo, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    CView* view = splash->getSplashView();
    ASSERT_EQ(frame->modalView(), view);
    EXPECT_EQ(splash->getValue(), 1.0f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{changed(1)}));

    // The picture is the modal view, drawn from the offset over the editor.
    COffscreenContext surface(frame, 400, 300);
    frame->drawRect(&surface, CRect(0, 0, 400, 300));
    // Code 5 at the centre shows that the modal picture covers the 400 x 300 area.
    EXPECT_EQ(imageAt(snapshot(surface), 200, 150), 5);

    CPoint inside(200, 150);
    EXPECT_EQ(click(inside, kRButton), kMouseEventNotHandled);  // a right click does nothing
    EXPECT_EQ(frame->modalView(), view);
    click(inside, kLButton);
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(splash->getValue(), 0.0f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{changed(1), changed(0)}));
    EXPECT_EQ(view->getNbReference(), 1);  // only the splash screen's

    // Right or modifier-only clicks never open.
    CPoint again(300, 10);
    EXPECT_EQ(splash->onMouseDown(again, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(splash->onMouseDown(again, kShift), kMouseEventNotHandled);
    EXPECT_FALSE(splash->hitTest(again, kRButton));
    EXPECT_TRUE(splash->hitTest(CPoint(402, 21), kLButton));  // edges count
    EXPECT_EQ(splash->getValue(), 0.0f);
}

TEST_F(CompactSplashScreen, AnotherModalViewRefusesTheSplashAndTellsNobody)
{
    auto* other = new RecordingView(CRect(0, 0, 10, 10), "other", &log);
    ASSERT_TRUE(frame->setModalView(other));
    CPoint logo(300, 10);
    // The frame already holds another modal view, so the splash does not open. The value still
    // toggles to 1 with nothing sent to the listener, and the next click toggles it back to 0.
    splash->onMouseDown(logo, kLButton);
    EXPECT_EQ(splash->getValue(), 1.0f);
    EXPECT_TRUE(log.matching("valueChanged").empty());
    splash->onMouseDown(logo, kLButton);
    EXPECT_EQ(splash->getValue(), 0.0f);
    splash->setValue(1);
    splash->closeSplash();  // not the modal view: only the value
    EXPECT_EQ(splash->getValue(), 0.0f);
    EXPECT_EQ(frame->modalView(), other);
    frame->setModalView(nullptr);
    other->release();

    // The polling path toggles the same way; closing directly tells nobody.
    trackLoaded(splash, logo, kLButton);
    EXPECT_EQ(frame->modalView(), splash->getSplashView());
    splash->closeSplash();
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(log.matching("valueChanged"), (std::vector<std::string>{changed(1)}));
}

TEST_F(CompactSplashScreen, ACloneOwnsItsOwnSplashViewThatReportsToTheClone)
{
    auto* copy = static_cast<CSplashScreen*>(splash->clone());
    ASSERT_NE(copy->getSplashView(), nullptr);
    // Distinct pointers show that the clone built its own default splash view rather than sharing
    // the original's.
    EXPECT_NE(copy->getSplashView(), splash->getSplashView());
    EXPECT_TRUE(copy->getSplashView()->matchesClassName("CDefaultSplashScreenView"));
    EXPECT_TRUE(copy->matchesClassName("CSplashScreen"));
    CRect rect;
    copy->getSplashRect(rect);
    EXPECT_EQ(rect, CRect(0, 0, 400, 300));
    frame->addView(copy);
    CPoint logo(300, 10);
    copy->onMouseDown(logo, kLButton);
    CPoint inside(5, 5);
    // (5, 5) lies inside the modal view covering 0,0 to 400,300, so the click closes the clone's
    // splash and sets the clone's value to 0.
    click(inside, kLButton);
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(copy->getValue(), 0.0f);

    // A splash screen removed while open leaves a view that reports nowhere.
    copy->onMouseDown(logo, kLButton);
    CView* left = copy->getSplashView();
    frame->removeView(copy);
    EXPECT_EQ(frame->modalView(), left);
    click(inside, kLButton);
    // No splash screen remains to close the orphaned view, so the test clears it from the frame
    // itself.
    frame->setModalView(nullptr);
}

TEST_F(CompactSplashScreen, TheSecondFormShowsTheGivenView)
{
    auto* view = new RecordingView(CRect(0, 0, 50, 50), "about", &log);
    auto* custom = add(new CSplashScreen(CRect(0, 0, 20, 20), &listener, 1, view));
    CPoint corner(5, 5);
    custom->onMouseDown(corner, kLButton);
    EXPECT_EQ(frame->modalView(), view);
    // A caller's view closes like the default one, and only the opening value is reported.
    custom->closeSplash();
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(log.matching("valueChanged"), (std::vector<std::string>{changed(1)}));
    CDefaultSplashScreenView bare(CRect(0, 0, 10, 10), nullptr, nullptr);
    EXPECT_EQ(imageAt(drawnAlone(bare, 10, 10), 5, 5), 0);  // no background: nothing
}

} // namespace
