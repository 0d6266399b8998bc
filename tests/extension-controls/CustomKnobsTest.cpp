/*
 * Checks extension knobs and buttons in the hosted frame. One knob lights a ring of coloured marks
 * up to its value. An animated knob picks a frame of a vertical strip from its value, and an
 * overlay can dim it and block the mouse. A second on/off button reports inside a host edit, and
 * an about control opens a modal splash on a click, which a later left click closes.
 */
#include "extension-controls/CCustomKnobs.h"
#include "lattice-compact/CBitmap.h"
#include "tests/extension-controls/HostedFrameFixture.h"

using namespace ExtensionTest;

namespace {

class CustomKnobs : public HostedFrameTest
{
};

TEST_F(CustomKnobs, TheRingLightsOneMarkPerStepUpToTheValue)
{
    // Ten steps give eleven marks, numbered 0 to 10, with colours running from black towards (255,
    // 128, 0).
    CKnobExt knob(CRect(0, 0, 40, 40), nullptr, 1, nullptr, nullptr, CPoint(), CColor(0, 0, 0), CColor(255, 128, 0),
                  10);
    struct Case
    {
        float value;
        int32_t marks;
    };
    // The cases fit value x count + 1 marks: 0.5 x 10 + 1 = 6, and -0.1 gives 0.
    for (const Case& c : {Case{0.0f, 1}, Case{0.5f, 6}, Case{1.0f, 11}, Case{-0.1f, 0}}) {
        knob.setValue(c.value);
        EXPECT_EQ(knob.markCount(), c.marks) << c.value;
    }
}

TEST_F(CustomKnobs, ColourStepsRiseAndFallByTruncatedDivision)
{
    struct Case
    {
        CColor start;
        CColor end;
        int32_t count;
        int32_t red;
        int32_t green;
        std::vector<int> reds;  // marks 0, 1, ...
    };
    // Steps are (end - start) / count truncated toward zero: 255 / 10 = 25, 128 / 10 = 12, and
    // (100 - 200) / 4 = -25. Mark i takes start + i x step.
    const Case cases[] = {
        {CColor(0, 0, 0), CColor(255, 128, 0), 10, 25, 12, {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250}},
        {CColor(200, 0, 0), CColor(100, 0, 0), 4, -25, 0, {200, 175, 150, 125, 100}},
    };
    for (const Case& c : cases) {
        CKnobExt knob(CRect(0, 0, 40, 40), nullptr, 1, nullptr, nullptr, CPoint(), c.start, c.end, c.count);
        EXPECT_EQ(knob.redStep(), c.red);
        EXPECT_EQ(knob.greenStep(), c.green);
        EXPECT_EQ(knob.blueStep(), 0);
        for (size_t i = 0; i < c.reds.size(); ++i)
            EXPECT_EQ(knob.markColor(int32_t(i)).red, c.reds[i]) << i;
    }
    CKnobExt knob(CRect(0, 0, 40, 40), nullptr, 1, nullptr, nullptr, CPoint(), CColor(0, 0, 0), CColor(255, 128, 0),
                  10);
    // Because of the truncation, the last mark falls short of the end colour: 10 x 25 = 250 and 10
    // x 12 = 120, instead of 255 and 128.
    EXPECT_EQ(knob.markColor(10), CColor(250, 120, 0));
}

TEST_F(CustomKnobs, TheKnobDrawsItsMarksFromTheLowerLeftClockwise)
{
    auto* knob = new CKnobExt(CRect(10, 10, 50, 50), nullptr, 1, nullptr, nullptr, CPoint(), CColor(0, 200, 0),
                              CColor(200, 200, 0), 10);
    frame->addView(knob);
    knob->setValue(0.0f);
    // The knob's corner is at (10, 10), so mark 0 at knob (8, 32) sits at (18, 42), and its square
    // covers the probe at (16, 40).
    auto image = drawnAlone(*knob, 60, 60);
    // Mark 0 at (8, 32) of the knob: a 4 x 4 square up and left of it.
    EXPECT_EQ(pixelOf(image, 16, 40), rgba(0, 200, 0));
    EXPECT_EQ(pixelOf(image, 53, 40), rgba(0, 0, 0)) << "outside the knob";
    EXPECT_EQ(pixelOf(image, 44, 40), rgba(0, 0, 0)) << "no mark at the lower right yet";
    knob->setValue(1.0f);
    image = drawnAlone(*knob, 60, 60);
    // Mark 10 mirrors mark 0 at (32, 32), in the end colour.
    EXPECT_EQ(pixelOf(image, 40, 40), rgba(200, 200, 0));
    // The red step is 200 / 10 = 20, so mark 5 has red 5 x 20 = 100.
    EXPECT_EQ(pixelOf(image, 28, 11), rgba(100, 200, 0)) << "mark 5 at the top";
    EXPECT_FALSE(knob->isDirty());
}

TEST_F(CustomKnobs, TheAnimatedKnobPicksItsFrameOverTheBackdrop)
{
    CBitmap* strip = makeCodedBitmap(20, 50, 31, 1);
    CBitmap* backdrop = makeCodedBitmap(200, 200, 1, 100);
    // The strip has 31 frames, each 50 rows tall, which matches the knob's height. The backdrop
    // carries its own k of 100, so a probe that reads k from the strip proves the frame is drawn
    // over the backdrop.
    CAnimKnobExt knob(CRect(30, 40, 50, 90), nullptr, 2, 31, 50, strip, CPoint(), backdrop);
    struct Case
    {
        float value;
        CCoord y;
    };
    // The offset is the frame number x 50: 0.55 picks frame 16, at 800, and 1.0 picks the last
    // frame, 30, at 1500. The probe, 5 rows into the knob, reads source row offset + 5 (mod 256)
    // and k = 1 + offset / 50.
    for (const Case& c : {Case{0.55f, 800}, Case{0.0f, 0}, Case{1.0f, 1500}}) {
        knob.setValue(c.value);
        EXPECT_EQ(knob.frameOffset(), c.y) << c.value;
        const auto image = drawnAlone(knob, 60, 100);
        const SourcePoint drawn = sourceAt(image, 35, 45);
        EXPECT_EQ(drawn.k, 1 + int(c.y / 50)) << c.value;
        EXPECT_EQ(drawn.y, int((c.y + 5) % 256)) << c.value;
    }
    // With inverseBitmap the frame order reverses, so value 0 picks the last frame.
    knob.inverseBitmap = true;
    knob.setValue(0.0f);
    EXPECT_EQ(knob.frameOffset(), 1500);
    strip->release();
    backdrop->release();
}

TEST_F(CustomKnobs, TheOverlayDimsTheKnobAndRefusesClicks)
{
    CBitmap* strip = makeCodedBitmap(20, 20, 2, 1);
    CBitmap* overlay = makeCodedBitmap(20, 20, 1, 50);
    auto* knob = new CAnimKnobExt(CRect(10, 10, 30, 30), &listener, 2, 2, 20, strip, CPoint(), nullptr);
    frame->addView(knob);
    knob->setOverlayBitmap(overlay);
    overlay->release();  // the knob keeps its own reference
    const auto plain = drawnAlone(*knob, 40, 40);
    knob->setDirty(false);
    knob->setOverlayShown(true);
    EXPECT_TRUE(knob->isDirty());
    EXPECT_FALSE(knob->isMouseEnabled());
    const auto dimmed = drawnAlone(*knob, 40, 40);
    EXPECT_NE(pixelOf(plain, 15, 15), pixelOf(dimmed, 15, 15));
    // This is the blend at alpha 190 of the strip's k of 1 and the overlay's k of 50: (1 x 65 + 50
    // x 190) / 255 = 37 in blue, within 1.
    EXPECT_NEAR(pixelOf(dimmed, 15, 15)[2], (1 * 65 + 50 * 190) / 255, 1) << "blue of the two keys at alpha 190";
    CPoint at(15, 15);
    // While the overlay shows, the press reaches no handler and nothing is logged.
    EXPECT_NE(frame->onMouseDown(at, kLButton), kMouseEventHandled);
    EXPECT_TRUE(log.all().empty());
    knob->setOverlayShown(false);
    EXPECT_TRUE(knob->isMouseEnabled());
    strip->release();
}

TEST_F(CustomKnobs, TheSecondButtonTellsItsListenerInsideTheHostsEdit)
{
    // The listener tag is 5; 12 is the host parameter tag that beginEdit and endEdit bracket
    // around the change report.
    auto* button = new COnOffButton2(CRect(10, 10, 30, 30), &listener, 5, nullptr, 0, 12);
    frame->addView(button);
    button->setValue(1.0f);
    CPoint at(20, 20);
    // A right press neither toggles the button nor logs anything.
    EXPECT_EQ(frame->onMouseDown(at, kRButton), kMouseEventNotHandled);
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    EXPECT_TRUE(log.all().empty());
    EXPECT_EQ(frame->onMouseDown(at, kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"editor.beginEdit 12", "valueChanged 5", "editor.endEdit 12"}));
    EXPECT_EQ(editor.pumps, 1);
    // Starting from the middle value, the click toggles to 1.0 rather than to 0.
    button->setValue(0.5f);  // counts as off
    frame->onMouseDown(at, kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
}

TEST_F(CustomKnobs, TheAboutBoxOpensItsTextPopUpAndAClickClosesIt)
{
    CAboutSplashScreenView view(CRect(100, 50, 300, 200), nullptr, nullptr, CPoint(), CPoint(10, 80), "RQ");
    // The text rectangle starts at the view's corner plus the text offset, (100 + 10, 50 + 80). It
    // is as wide as the view, 200, and 15 rows tall.
    EXPECT_EQ(view.textRect(), CRect(110, 130, 310, 145));
    const auto white = drawnAlone(view, 320, 220);
    int lit = 0;
    // Counts the bright pixels, those with high red and high blue, in the first 30 columns of the
    // text rectangle.
    for (int y = 130; y < 145; ++y)
        for (int x = 110; x < 140; ++x)
            lit += pixelOf(white, x, y)[0] > 200 && pixelOf(white, x, y)[2] > 200;
    EXPECT_GT(lit, 10) << "opaque white text until a colour is set";
    EXPECT_EQ(pixelOf(white, 110, 120), rgba(0, 0, 0)) << "only in the text rectangle";

    CBitmap* picture = makeCodedBitmap(400, 300, 1, 5);
    auto* about = new CAbout(CRect(292, 6, 402, 21), &listener, 10000, picture, CRect(0, 0, 400, 300), CPoint(),
                             CPoint(20, 20), "RQ-7");
    picture->release();
    frame->addView(about);
    about->setTextColor(CColor(255, 0, 0));
    CPoint logo(300, 10);
    // The press at (300, 10) lands inside the about control's rectangle and opens its splash as
    // the frame's modal view.
    frame->onMouseDown(logo, kLButton);
    CView* popup = about->getSplashView();
    ASSERT_EQ(frame->modalView(), popup);
    EXPECT_TRUE(popup->matchesClassName("CAboutSplashScreenView"));
    CPoint inside(200, 150);
    // The splash ignores a right press and stays modal; only a left press closes it.
    EXPECT_EQ(frame->onMouseDown(inside, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(frame->modalView(), popup);
    frame->onMouseDown(inside, kLButton);
    EXPECT_EQ(frame->modalView(), nullptr);
    // One change report is logged when the splash opens and another when it closes.
    EXPECT_EQ(log.all(), (std::vector<std::string>{"valueChanged 10000", "valueChanged 10000"}));
}

} // namespace
