// Controls drawn through the Quartz back end: a few pixel checks, and one
// golden panel holding one of each control.
#include "lattice/controls/Controls.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/QuartzCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Lattice;
using LatticeTest::MacPlatformScope;
using LatticeTest::pixelIs;
using LatticeTest::QuartzCanvas;
using LatticeTest::RGBAImage;

namespace {

// Fixture whose only member is a MacPlatformScope, so each test in it runs with that scope alive
// from construction to destruction of the test object.
struct ControlPixels : ::testing::Test
{
    MacPlatformScope platform;
};

// A bitmap whose pixels come from `colorAt`.
CBitmap* paintedBitmap(int width, int height, const std::function<CColor(int x, int y)>& colorAt)
{
    // The caller gets the bitmap's reference and must release it; every caller here releases it
    // once the controls that use it have been built.
    CBitmap* const bitmap = new CBitmap(width, height);
    // The pixel access walks the new bitmap one pixel at a time, and getX and getY report where it
    // stands.
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, false);
    // The do-while writes the position the access starts on before the first advance, and stops
    // when advance returns false; a plain while loop would skip that first pixel.
    do
        access->setColor(colorAt(int(access->getX()), int(access->getY())));
    while (access->advance());
    // Only the access is released here; the bitmap itself goes back to the caller still holding
    // the reference taken by new.
    access->release();
    return bitmap;
}

// Paints an opaque background, so a later check can expect exact zero brightness where nothing
// else was drawn, instead of transparent pixels.
void fillCanvas(QuartzCanvas& canvas, const CColor& color, const CRect& rect)
{
    canvas.context().setFillColor(color);
    canvas.context().drawRect(rect, kDrawFilled);
}

// Sum of the colour channels in a 5 x 5 window around (x, y).
int brightnessAround(const RGBAImage& image, double x, double y)
{
    // The window covers 25 pixels, so the largest possible sum is 25 × 3 × 255 = 19125; the alpha
    // channel p[3] is not counted.
    int sum = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            // int() truncates, so a centre of (20.5, 20.5) becomes (20, 20) and the window spans
            // 18..22 on both axes.
            const int px = int(x) + dx;
            const int py = int(y) + dy;
            // Pixels outside the image are skipped, so near an edge the sum covers fewer than 25
            // pixels instead of reading out of range.
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                continue;
            const uint8_t* const p = image.at(px, py);
            sum += p[0] + p[1] + p[2];
        }
    return sum;
}

// Golden images are found under the AXO_SOURCE_DIR macro, so the path does not depend on the
// directory the test runs from.
std::string goldenPath(const char* name)
{
    return std::string(AXO_SOURCE_DIR) + "/tests/lattice-controls/golden/" + name;
}

} // namespace

// Draws the knob at three values on black and, for each drawing, probes where each of the three
// handles would point: only the probe for the drawn value may find any light.
TEST_F(ControlPixels, KnobHandlePointsAtItsValue)
{
    const float values[] = {0.f, 0.5f, 1.f};
    for (float value : values) {
        // A fresh canvas for each value, so one value's handle cannot show up in the next value's
        // checks.
        QuartzCanvas canvas(41, 41);
        fillCanvas(canvas, kBlackCColor, CRect(0, 0, 41, 41));
        CKnob knob(CRect(0, 0, 41, 41));
        knob.setHandleLineWidth(2);
        knob.setValue(value);
        knob.draw(&canvas.context());
        const RGBAImage image = canvas.snapshot();
        // Two thirds of the way from the centre to each of the three handle points.
        for (float other : values) {
            // A second knob of the same size works out where the handle for `other` would point,
            // leaving the knob that was drawn untouched.
            CKnob probe(CRect(0, 0, 41, 41));
            probe.setValue(other);
            CPoint tip;
            probe.pointForValue(tip);
            // 20.5 is the middle of the 41-pixel box; scaling by 0.66 keeps the probe on the
            // handle line but clear of the centre, where all handles meet. For a tip at (20.5,
            // 0.5), y = 20.5 − 20 × 0.66 = 7.3, so the window covers rows 5..9.
            const double x = 20.5 + (tip.x - 20.5) * 0.66;
            const double y = 20.5 + (tip.y - 20.5) * 0.66;
            // The drawn handle must give more than one fully white pixel's worth of light; the
            // other two directions must stay exactly black, which works only because the
            // background was filled with black first.
            if (other == value)
                EXPECT_GT(brightnessAround(image, x, y), 3 * 255) << "value " << value;
            else
                EXPECT_EQ(brightnessAround(image, x, y), 0) << "value " << value << " at " << other;
        }
    }
}

TEST_F(ControlPixels, KickButtonShowsItsPressedPicture)
{
    const CColor released(200, 0, 0);
    const CColor pressed(0, 180, 0);
    // One 20 × 40 bitmap holding two 20 × 20 pictures stacked: rows 0..19 the released colour,
    // rows 20..39 the pressed colour.
    CBitmap* const pictures = paintedBitmap(20, 40, [&](int, int y) { return y < 20 ? released : pressed; });
    CKickButton button(CRect(5, 5, 25, 25), nullptr, 1, pictures);
    // Released right after construction; the later draws rely on the button holding its own
    // reference.
    pictures->release();
    {
        QuartzCanvas canvas(30, 30);
        button.draw(&canvas.context());
        const RGBAImage image = canvas.snapshot();
        // (15, 15) is the middle of the 5..25 button and (5, 24) its bottom-left pixel, so the
        // whole released picture is checked, not only its centre.
        EXPECT_TRUE(pixelIs(image, 15, 15, released));
        EXPECT_TRUE(pixelIs(image, 5, 24, released));
        // The canvas is not filled here, so an alpha of 0 at (4, 4) shows the button painted
        // nothing outside its own rectangle.
        EXPECT_EQ(image.at(4, 4)[3], 0);
    }
    CPoint inside(15, 15);
    // The press switches the drawn picture to the lower half of the bitmap; the release at the
    // same point switches it back.
    button.onMouseDown(inside, kLButton);
    {
        QuartzCanvas canvas(30, 30);
        button.draw(&canvas.context());
        EXPECT_TRUE(pixelIs(canvas.snapshot(), 15, 15, pressed));
    }
    button.onMouseUp(inside, kLButton);
    {
        QuartzCanvas canvas(30, 30);
        button.draw(&canvas.context());
        EXPECT_TRUE(pixelIs(canvas.snapshot(), 15, 15, released));
    }
}

TEST_F(ControlPixels, TextButtonDarkensWhileHighlighted)
{
    // An empty title, so only the background and outline affect the brightness measured below.
    CTextButton button(CRect(0, 0, 60, 24), nullptr, 1, "");
    int brightness[2] = {0, 0};
    for (int highlighted = 0; highlighted < 2; ++highlighted) {
        // Value 0 draws the normal state and value 1 the highlighted one.
        button.setValue(float(highlighted));
        QuartzCanvas canvas(60, 24);
        button.draw(&canvas.context());
        const RGBAImage image = canvas.snapshot();
        // A window centred at (30, 18) covers rows 16..20, the lower part of the 24-pixel-high
        // button.
        brightness[highlighted] = brightnessAround(image, 30, 18);
        // The top edge must show the outline: either a pixel within 80 of black or at least one
        // that is not transparent.
        EXPECT_TRUE(pixelIs(image, 30, 0, kBlackCColor, 80) || image.at(30, 0)[3] > 0);   // the outline
        // Nothing is drawn at (0, 0) because the corner is rounded off.
        EXPECT_EQ(image.at(0, 0)[3], 0);   // outside the rounded corner
    }
    // Across the 25 pixels of the window, the normal state must be brighter by more than 150 per
    // pixel, summed over the three channels.
    EXPECT_GT(brightness[0], brightness[1] + 25 * 150);
}

// Builds one of each control on a 400 × 220 canvas, draws them all, and compares the result with a
// stored golden image.
TEST_F(ControlPixels, PanelWithOneOfEachControl)
{
    constexpr int kWidth = 400;
    constexpr int kHeight = 220;
    QuartzCanvas canvas(kWidth, kHeight);
    fillCanvas(canvas, CColor(40, 44, 52), CRect(0, 0, kWidth, kHeight));

    // Builds a w × 2h bitmap whose top h rows are one colour and bottom h rows another: two
    // stacked pictures, the layout used by the on/off, kick and movie buttons.
    auto twoPictures = [](int w, int h, CColor top, CColor bottom) {
        return paintedBitmap(w, h * 2, [=](int, int y) { return y < h ? top : bottom; });
    };
    CBitmap* const onOffPictures = twoPictures(20, 20, CColor(90, 20, 20), CColor(240, 60, 60));
    CBitmap* const kickPictures = twoPictures(20, 20, CColor(110, 110, 110), CColor(250, 220, 40));
    // A disc of radius 24 centred at (25, 25); the corners use the panel's background colour, so
    // the square edge of the bitmap does not show.
    CBitmap* const knobBack = paintedBitmap(50, 50, [](int x, int y) {
        const int dx = x - 25, dy = y - 25;
        return dx * dx + dy * dy <= 24 * 24 ? CColor(70, 80, 100) : CColor(40, 44, 52);
    });
    // Eight 40 × 40 frames stacked vertically, with frame = y / 40. Frame k fills the leftmost 5 ×
    // (k + 1) columns; for example, frame 3 fills x < 20 in colour (132, 200, 160).
    CBitmap* const animFrames = paintedBitmap(40, 40 * 8, [](int x, int y) {
        const int frame = y / 40;
        const bool filled = x < 5 * (frame + 1);
        return filled ? CColor(uint8_t(60 + frame * 24), 200, uint8_t(220 - frame * 20)) : CColor(20, 20, 30);
    });
    // A 12 × 20 light handle with a single black column at x = 6.
    CBitmap* const sliderHandle = paintedBitmap(12, 20, [](int x, int) { return x == 6 ? kBlackCColor : CColor(230, 230, 230); });
    // Three stacked 20 × 30 frames, chosen by y / 30: red, yellow, green.
    CBitmap* const switchPictures = paintedBitmap(20, 30 * 3, [](int, int y) {
        const CColor colors[] = {CColor(200, 60, 60), CColor(200, 200, 60), CColor(60, 200, 60)};
        return colors[y / 30];
    });
    // Three stacked 40 × 20 frames that light the left (x < 14), middle (14..25) or right (x ≥ 26)
    // part.
    CBitmap* const rockerPictures = paintedBitmap(40, 20 * 3, [](int x, int y) {
        const int position = y / 20;
        const bool lit = (position == 0 && x < 14) || (position == 1 && x >= 14 && x < 26) || (position == 2 && x >= 26);
        return lit ? CColor(250, 250, 250) : CColor(80, 80, 90);
    });
    // Ten stacked 20 × 20 frames; frame k lights the bottom 2 × (k + 1) rows between x = 3 and x =
    // 16. Frame 0 lights rows 18 and 19; frame 9 lights all 20 rows.
    CBitmap* const movieFrames = paintedBitmap(20, 20 * 10, [](int x, int y) {
        const int frame = y / 20;
        return (y % 20) >= 20 - 2 * (frame + 1) && x > 2 && x < 17 ? CColor(80, 160, 255) : CColor(25, 25, 40);
    });
    CBitmap* const movieButtonPictures = twoPictures(20, 20, CColor(50, 50, 120), CColor(120, 160, 255));
    // Every fifth row (y % 5 == 4) is a dark separator, which gives 20 segments in 100 rows,
    // matching the 20 LEDs passed to the meter below; the top 30 rows are red and the rest green.
    CBitmap* const meterOn = paintedBitmap(20, 100, [](int, int y) {
        return y % 5 == 4 ? CColor(10, 10, 10) : y < 30 ? CColor(250, 60, 40) : CColor(60, 230, 80);
    });
    CBitmap* const meterOff = paintedBitmap(20, 100, [](int, int y) { return y % 5 == 4 ? CColor(10, 10, 10) : CColor(30, 50, 35); });
    CBitmap* const splashBack = paintedBitmap(120, 40, [](int x, int y) {
        return ((x / 10 + y / 10) % 2) ? CColor(120, 60, 160) : CColor(90, 40, 120);
    });

    // Each entry holds the reference from its new, which is released after drawing.
    std::vector<CControl*> controls;
    // Sets the value before storing, so each control is drawn in the state given here.
    auto add = [&](CControl* control, float value) {
        control->setValue(value);
        controls.push_back(control);
        return control;
    };

    CCheckBox* const check = new CCheckBox(CRect(10, 10, 110, 30), nullptr, 1, "Mono");
    add(check, 1);
    add(new COnOffButton(CRect(120, 10, 140, 30), nullptr, 2, onOffPictures), 1);
    add(new CKickButton(CRect(150, 10, 170, 30), nullptr, 3, kickPictures), 0);
    add(new CTextButton(CRect(180, 8, 260, 32), nullptr, 4, "Play"), 0);
    add(new CTextButton(CRect(270, 8, 350, 32), nullptr, 5, "Hold", CTextButton::kOnOffStyle), 1);

    CKnob* const coronaKnob = new CKnob(CRect(10, 40, 60, 90), nullptr, 6, nullptr, nullptr, CPoint(),
                                        CKnob::kCoronaDrawing | CKnob::kCoronaOutline | CKnob::kHandleCircleDrawing);
    coronaKnob->setCoronaColor(CColor(255, 150, 30));
    coronaKnob->setCoronaInset(4);
    coronaKnob->setHandleLineWidth(3);
    add(coronaKnob, 0.3f);
    CKnob* const lineKnob = new CKnob(CRect(70, 40, 120, 90), nullptr, 7, knobBack);
    lineKnob->setHandleLineWidth(2);
    add(lineKnob, 0.75f);
    add(new CAnimKnob(CRect(130, 45, 170, 85), nullptr, 8, animFrames), 0.5f);

    // The handle positions run from 180 to 368, which is 380 minus the 12-pixel handle width.
    CSlider* const horizontalSlider =
        new CSlider(CRect(180, 50, 380, 70), nullptr, 9, 180, 368, sliderHandle, nullptr);
    horizontalSlider->setDrawStyle(CSlider::kDrawFrame | CSlider::kDrawBack | CSlider::kDrawValue);
    horizontalSlider->setFrameColor(CColor(200, 200, 200));
    horizontalSlider->setBackColor(CColor(20, 20, 24));
    horizontalSlider->setValueColor(CColor(60, 120, 220));
    // Setting the slider's own size again makes it work out its handle travel from the size, as
    // SliderTest also relies on.
    horizontalSlider->setViewSize(horizontalSlider->viewSize());
    add(horizontalSlider, 0.6f);
    CSlider* const verticalSlider = new CSlider(CRect(180, 100, 200, 200), nullptr, 10, 100, 200, nullptr, nullptr,
                                                CPoint(), CSlider::kVertical | CSlider::kBottom);
    verticalSlider->setDrawStyle(CSlider::kDrawBack | CSlider::kDrawValue);
    verticalSlider->setBackColor(CColor(20, 20, 24));
    verticalSlider->setValueColor(CColor(220, 120, 60));
    add(verticalSlider, 0.3f);

    add(new CVerticalSwitch(CRect(210, 100, 230, 130), nullptr, 11, switchPictures), 0.5f);
    add(new CRockerSwitch(CRect(240, 105, 280, 125), nullptr, 12, rockerPictures), 0);
    add(new CMovieBitmap(CRect(290, 105, 310, 125), nullptr, 13, movieFrames), 0.7f);
    add(new CMovieButton(CRect(320, 105, 340, 125), nullptr, 14, movieButtonPictures), 1);

    CParamDisplay* const display = new CParamDisplay(CRect(10, 100, 90, 120), nullptr, CParamDisplay::kRoundRectStyle);
    display->setBackColor(CColor(20, 40, 90));
    display->setFrameColor(CColor(120, 160, 255));
    add(display, 0.42f);
    CTextLabel* const label = new CTextLabel(CRect(100, 100, 170, 120), "A long label text");
    label->setTextTruncateMode(CTextLabel::kTruncateTail);
    label->setBackColor(CColor(30, 30, 30));
    label->setFrameColor(CColor(90, 90, 90));
    add(label, 0);
    // Stored without going through add, so no value is set on it; the text it was built with is
    // what gets drawn.
    CTextEdit* const edit = new CTextEdit(CRect(10, 130, 110, 150), nullptr, 15, "Edit me", nullptr, CParamDisplay::k3DIn);
    edit->setBackColor(CColor(230, 230, 230));
    edit->setFontColor(kBlackCColor);
    edit->setFrameColor(CColor(100, 100, 100));
    edit->setAlignment(kLeftText);
    edit->setTextInset(CPoint(4, 0));
    controls.push_back(edit);
    // Built without a size, so the size is given afterwards through setViewSize.
    COptionMenu* const menu = new COptionMenu();
    menu->setViewSize(CRect(120, 130, 170, 150));
    menu->setStyle(CParamDisplay::k3DOut | CParamDisplay::kShadowText);
    menu->setBackColor(CColor(60, 60, 70));
    menu->setFrameColor(CColor(160, 160, 170));
    menu->setShadowColor(kBlackCColor);
    menu->addTitleEntry("Saw");
    menu->addTitleEntry("Square");
    add(menu, 1);

    CVuMeter* const meter = new CVuMeter(CRect(360, 100, 380, 200), meterOn, meterOff, 20, CVuMeter::kVertical);
    add(meter, 0.65f);
    // Stored without a value, like the text edit.
    CAnimationSplashScreen* const splash = new CAnimationSplashScreen(CRect(210, 150, 330, 190), 16, splashBack, nullptr);
    controls.push_back(splash);

    // Released only after every control has been built; the drawing below relies on the controls
    // holding their own references.
    for (CBitmap* bitmap : {onOffPictures, kickPictures, knobBack, animFrames, sliderHandle, switchPictures,
                            rockerPictures, movieFrames, movieButtonPictures, meterOn, meterOff, splashBack})
        bitmap->release();

    // Drawn in the order they were added, so wherever rectangles overlap a later control paints
    // over an earlier one.
    for (CControl* control : controls)
        control->draw(&canvas.context());
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(LatticeTest::matchesGolden(image, goldenPath("control-panel.png")));

    // Each control is released once, matching the single new that created it.
    for (CControl* control : controls)
        control->release();
}
