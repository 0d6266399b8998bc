/*
 * Tests that the splash screens show their picture view as the frame's modal view and close it
 * again, and that the VU meter splits its drawing between the lit and unlit bitmaps and falls back
 * step by step. The splash tests share a 200 × 200-free fixture that adds a 200 × 100 picture to
 * ControlFrameTest and read the journal for value changes and messages. The animated cases drive
 * their timers through a ManualClock, so the fade can be checked at exact times. The meter tests
 * record bitmap draws and sort them by which bitmap was drawn.
 */
#include "ControlTestSupport.h"

#include "lattice/controls/CSplashScreen.h"
#include "lattice/controls/CVuMeter.h"
#include "lattice/core/CBitmap.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDrawContext.h"

using namespace Lattice;
using namespace LatticeTest;

namespace {

class SplashTest : public ControlFrameTest
{
protected:
    void SetUp() override
    {
        ControlFrameTest::SetUp();
        picture = new CBitmap(200, 100);
    }
    void TearDown() override
    {
        picture->release();
        ControlFrameTest::TearDown();
    }
    CSplashScreen* addSplash()
    {
        // The control sits at (10, 10)..(60, 30), and the picture's 200 × 100 area at (50,
        // 50)..(250, 150) matches the bitmap's size.
        return attach(new CSplashScreen(CRect(10, 10, 60, 30), nullptr, 5, picture, CRect(50, 50, 250, 150)));
    }
    CBitmap* picture = nullptr;
};

// A bare view that only fills the frame's modal slot, so the tests can check what a splash does
// when another modal view is already showing.
class OtherModal : public CView
{
public:
    OtherModal() : CView(CRect(0, 0, 10, 10)) {}
};

} // namespace

TEST_F(SplashTest, OpensAsModalViewAndClosesOnAClick)
{
    CSplashScreen* const splash = addSplash();
    CView* const pictureView = splash->getSplashView();
    // Without a button the point does not hit; with the left button it does.
    EXPECT_FALSE(splash->hitTest(CPoint(20, 20), 0));
    EXPECT_TRUE(splash->hitTest(CPoint(20, 20), kLButton));
    EXPECT_EQ(press(splash, 20, 20, kRButton), kMouseEventNotHandled);
    // Opening sets the value to 1 and reports a change and then a message, and no further mouse
    // events are wanted.
    EXPECT_EQ(press(splash, 20, 20), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(frame->modalView(), pictureView);
    EXPECT_EQ(splash->getValue(), 1.f);
    EXPECT_EQ(journal, (Journal{"changed 1", "msg kMessageValueChanged"}));

    journal.clear();
    // A right click on the picture leaves it open; a left click with shift still closes it.
    EXPECT_EQ(press(pictureView, 60, 60, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(frame->modalView(), pictureView);
    EXPECT_EQ(press(pictureView, 60, 60, kLButton | kShift), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(splash->getValue(), 0.f);
    EXPECT_EQ(journal, (Journal{"changed 0", "msg kMessageValueChanged"}));
    // After closing, the frame no longer holds a reference, which leaves only the splash's own.
    EXPECT_EQ(pictureView->referenceCount(), 1);   // back with its owner alone
}

TEST_F(SplashTest, PressesThatDoNotOpen)
{
    CSplashScreen* const splash = addSplash();
    splash->setValue(1);   // set from outside, nothing shown
    journal.clear();
    // A press while the value is already 1 sets it back to 0 without opening the picture and
    // without reporting anything.
    press(splash, 20, 20);
    EXPECT_EQ(splash->getValue(), 0.f);
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_TRUE(journal.empty());

    OtherModal* const other = new OtherModal();
    ASSERT_TRUE(frame->setModalView(other));
    // While another view is modal, the press only sets the value to 1: nothing opens and nothing
    // is reported.
    press(splash, 20, 20);
    EXPECT_EQ(splash->getValue(), 1.f);
    EXPECT_EQ(frame->modalView(), other);
    EXPECT_TRUE(journal.empty());
    // The modal slot is cleared before other is released.
    frame->setModalView(nullptr);
    other->release();
}

TEST_F(SplashTest, ACopyReportsToItself)
{
    CSplashScreen* const splash = addSplash();
    // The copy gets its own picture view, whose listener is the copy, so closing it resets the
    // copy and never the original.
    CSplashScreen* const copy = attach(static_cast<CSplashScreen*>(splash->clone()));
    CControl* const copiedPicture = dynamic_cast<CControl*>(copy->getSplashView());
    ASSERT_NE(copiedPicture, nullptr);
    ASSERT_NE(copiedPicture, splash->getSplashView());
    EXPECT_EQ(copiedPicture->getListener(), static_cast<CControlListener*>(copy));
    press(copy, 20, 20);
    EXPECT_EQ(frame->modalView(), copiedPicture);
    press(copiedPicture, 60, 60);
    EXPECT_EQ(copy->getValue(), 0.f);
    EXPECT_EQ(splash->getValue(), 0.f);
    EXPECT_EQ(frame->modalView(), nullptr);
}

TEST_F(SplashTest, AnimatedSplashFadesInAndOut)
{
    ManualClock clock;
    CAnimationSplashScreen* const splash = attach(new CAnimationSplashScreen(CRect(10, 10, 60, 30), 5, nullptr, picture));
    EXPECT_EQ(splash->getSplashBitmap(), picture);
    // The default fade lasts 500 ms.
    EXPECT_EQ(splash->getAnimationTime(), 500);
    splash->setSplashViewRect(CRect(100, 100, 300, 200));
    CView* const pictureView = splash->getSplashView();
    press(splash, 20, 20);
    EXPECT_EQ(frame->modalView(), pictureView);
    EXPECT_EQ(pictureView->alphaValue(), 0.f);
    clock.advance(250);
    EXPECT_NEAR(pictureView->alphaValue(), 0.25f, 0.05f);   // (250 / 500)^2, to the nearest timer tick
    clock.advance(300);
    // After 550 ms in total the fade-in is past its 500 ms and alpha is exactly 1.
    EXPECT_EQ(pictureView->alphaValue(), 1.f);

    journal.clear();
    press(pictureView, 150, 150);
    // The value change is reported as soon as the picture is clicked, before the fade-out.
    EXPECT_EQ(splash->getValue(), 0.f);
    EXPECT_EQ(journal, (Journal{"changed 0", "msg kMessageValueChanged"}));
    EXPECT_EQ(frame->modalView(), pictureView);   // until the fade-out has finished
    // The picture takes no mouse input while it fades out; when the fade ends it is taken off the
    // modal slot and takes mouse input again.
    EXPECT_FALSE(pictureView->isMouseEnabled());
    clock.advance(550);
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_TRUE(pictureView->isMouseEnabled());
    EXPECT_EQ(pictureView->alphaValue(), 0.f);
}

TEST_F(SplashTest, AnimatedSplashWithAnUnknownIndexDoesNotFade)
{
    ManualClock clock;
    CAnimationSplashScreen* const splash = attach(new CAnimationSplashScreen(CRect(10, 10, 60, 30), 5, nullptr, picture));
    // With index 1 there is no fade: the picture shows at full alpha and closes on the click
    // without a timer.
    splash->setAnimationIndex(1);
    splash->setSplashViewRect(CRect(100, 100, 300, 200));
    CView* const pictureView = splash->getSplashView();
    press(splash, 20, 20);
    EXPECT_EQ(frame->modalView(), pictureView);
    EXPECT_EQ(pictureView->alphaValue(), 1.f);
    press(pictureView, 150, 150);
    EXPECT_EQ(frame->modalView(), nullptr);
}

TEST_F(SplashTest, AnimatedSplashCentresThePicture)
{
    // A 600 × 400 frame, so the 200 × 100 picture centres at ((600 − 200) / 2, (400 − 100) / 2) =
    // (200, 150).
    ASSERT_TRUE(frame->setSize(600, 400));
    CBitmap* const own = new CBitmap(40, 20);
    CAnimationSplashScreen* const splash = attach(new CAnimationSplashScreen(CRect(10, 10, 11, 11), 5, own, picture));
    own->release();
    // sizeToFit resizes the control to its own 40 × 20 bitmap and keeps its top-left corner: (10,
    // 10)..(50, 30).
    EXPECT_TRUE(splash->sizeToFit());
    EXPECT_EQ(splash->getSplashRect(), CRect(200, 150, 400, 250));
    EXPECT_EQ(splash->viewSize(), CRect(10, 10, 50, 30));
    RecordingDrawContext context(CRect(0, 0, 600, 400));
    splash->draw(&context);
    ASSERT_EQ(context.callsOf(DrawCall::kDrawBitmap).size(), 1u);
    // The control draws its own bitmap; the splash picture is drawn only by the picture view.
    EXPECT_EQ(context.callsOf(DrawCall::kDrawBitmap)[0].bitmap, own);
}

// --- VU meter -------------------------------------------------------------------------

namespace {

struct MeterParts
{
    CRect unlit, lit;
    CPoint unlitSource, litSource;
};

// Draws once and keeps the rectangle and source offset for each bitmap; a part whose bitmap is not
// drawn keeps its default values.
MeterParts drawMeter(CVuMeter& meter, CBitmap* on, CBitmap* off)
{
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    meter.draw(&context);
    MeterParts parts;
    for (const DrawCall& call : context.callsOf(DrawCall::kDrawBitmap)) {
        if (call.bitmap == off) {
            parts.unlit = call.rect;
            parts.unlitSource = call.sourceOffset;
        } else if (call.bitmap == on) {
            parts.lit = call.rect;
            parts.litSource = call.sourceOffset;
        }
    }
    return parts;
}

} // namespace

TEST(VuMeter, SplitIntoLitAndUnlitParts)
{
    FakePlatformScope platform;
    CBitmap* const on = new CBitmap(20, 100);
    CBitmap* const off = new CBitmap(20, 100);
    CVuMeter vertical(CRect(10, 10, 30, 110), on, off, 10, CVuMeter::kVertical);
    // With 10 LEDs, 0.6 lights the lower 60 pixels, 50..110. The lit source offset of 40 lines the
    // bitmap rows up with the view rows.
    vertical.setValue(0.6f);
    const MeterParts v = drawMeter(vertical, on, off);
    EXPECT_EQ(v.unlit, CRect(10, 10, 30, 50));   // the upper 40 % unlit
    EXPECT_EQ(v.unlitSource, CPoint(0, 0));
    EXPECT_EQ(v.lit, CRect(10, 50, 30, 110));
    EXPECT_EQ(v.litSource, CPoint(0, 40));

    CVuMeter horizontal(CRect(0, 0, 100, 20), on, off, 4, CVuMeter::kHorizontal);
    // Released while the horizontal meter is still in use; the drawing below relies on the meters
    // holding their own references.
    on->release();
    off->release();
    horizontal.setValue(0.3f);   // four LEDs: the first quarter lit
    const MeterParts h = drawMeter(horizontal, on, off);
    EXPECT_EQ(h.lit, CRect(0, 0, 5, 20));   // a quarter of the 20-wide bitmap
    EXPECT_EQ(h.unlit, CRect(5, 0, 100, 20));
    EXPECT_EQ(h.unlitSource, CPoint(5, 0));

    // Without bitmaps nothing is drawn, the meter stays dirty, and sizeToFit fails.
    CVuMeter unlitOnly(CRect(0, 0, 20, 100), nullptr, nullptr, 10);
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    unlitOnly.draw(&context);
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(unlitOnly.isDirty());
    EXPECT_FALSE(unlitOnly.sizeToFit());

    CVuMeter noLeds(CRect(0, 0, 20, 100), nullptr, nullptr, 0);
    // With no LEDs, the fraction is 1 − 0.3 = 0.7, without any rounding to steps.
    EXPECT_FLOAT_EQ(noLeds.quantisedFraction(0.3f), 0.7f);
}

using VuMeterInFrame = ControlFrameTest;

TEST_F(VuMeterInFrame, FallsBackOneStepPerIdleRedraw)
{
    ManualClock clock;
    CBitmap* const on = new CBitmap(20, 100);
    // 100 LEDs and no unlit bitmap; only the fall-back steps are checked.
    CVuMeter* const meter = attach(new CVuMeter(CRect(10, 10, 30, 110), on, nullptr, 100, CVuMeter::kVertical));
    on->release();
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    meter->setValue(1.f);
    // Drawing at 1 brings the old value up to 1, so the fall-back starts from the top.
    meter->draw(&context);
    EXPECT_EQ(meter->getOldValue(), 1.f);
    meter->setValue(0.f);

    std::vector<float> shown;
    // Up to 20 idle passes; the loop stops at the first pass that invalidates nothing.
    for (int idle = 0; idle < 20; ++idle) {
        platform->invalidRects.clear();
        clock.advance(34);   // one idle pass (about 30 a second)
        if (platform->invalidRects.empty())
            break;
        meter->draw(&context);
        shown.push_back(meter->getOldValue());
    }
    // From 1 down to 0 in steps of 0.1 takes exactly 10 redraws.
    ASSERT_EQ(shown.size(), 10u);
    float expected = 1.f;
    for (float level : shown) {
        // max keeps the expected level from going below 0 through float rounding.
        expected = std::max(0.f, expected - 0.1f);
        EXPECT_FLOAT_EQ(level, expected);
    }
    EXPECT_EQ(shown.back(), 0.f);
}
