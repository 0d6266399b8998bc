/*
 * Builds one of every control kind on a 420 x 220 frame and gives each art painted procedurally
 * into pixel-buffer bitmaps. It then draws the whole frame offscreen and compares the result
 * against the golden PNG. paint calls a colour function for every pixel, while disc, arcKnob,
 * segmentLit and lever compute the shapes: shaded discs, a swept arc per film-strip frame, digit
 * bars and lever positions. Every bitmap the test creates goes through keep into art, so the
 * test's own references are released after the frame.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CButton.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CIndicators.h"
#include "lattice-compact/CKnob.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/CParamDisplay.h"
#include "lattice-compact/CSlider.h"
#include "lattice-compact/CSplashScreen.h"
#include "lattice-compact/CSwitch.h"
#include "lattice-compact/CTextEdit.h"
#include "tests/compact-support/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Lattice;
using namespace CompactTest;

namespace {

// Alpha defaults to opaque; components may come out of range from the shading arithmetic and are
// clamped when painted.
struct Rgb
{
    int r, g, b;
    int a = 255;
};

// A pixel-buffer bitmap painted pixel by pixel; one reference for the caller.
CBitmap* paint(int width, int height, const std::function<Rgb(int x, int y)>& colour)
{
    // Pixels are 4 bytes in the order alpha, red, green, blue, on rows of width × 4 bytes; the
    // index is computed in size_t.
    auto* bitmap = new CBitmap(nullptr, width, height);
    uint8_t* pixels = bitmap->getPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = uint8_t(c.a);
            // The colour channels are clamped: for the lit lamp, 255 × 1.35 near the upper left
            // comes to about 344 and is stored as 255.
            p[1] = uint8_t(std::clamp(c.r, 0, 255));
            p[2] = uint8_t(std::clamp(c.g, 0, 255));
            p[3] = uint8_t(std::clamp(c.b, 0, 255));
        }
    return bitmap;
}

constexpr Rgb kPanel{46, 48, 54};

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    // t = 0 gives a and t = 1 gives b, truncated toward zero; the result takes the default alpha
    // of 255.
    return {int(a.r + (b.r - a.r) * t), int(a.g + (b.g - a.g) * t), int(a.b + (b.b - a.b) * t)};
}

// A shaded disc on the panel colour.
Rgb disc(int x, int y, int size, const Rgb& face)
{
    // c is both the centre and the radius: 19.5 for a size of 40.
    const double c = (size - 1) / 2.0;
    const double dx = x - c, dy = y - c;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > c)
        return kPanel;
    // light is 1 at the centre, about 1.35 at the upper-left rim and about 0.65 at the lower-right
    // rim, because -(dx + dy) reaches c√2 there.
    const double light = 1.0 - (dx + dy) / (4.0 * c);  // lit from the upper left
    const Rgb shaded{int(face.r * light), int(face.g * light), int(face.b * light)};
    // The outermost 1.5 pixels are pulled 70 % of the way toward near-black, giving a rim.
    return r > c - 1.5 ? mix(shaded, {20, 20, 22}, 0.7) : shaded;
}

// The film strip of a 40-pixel knob: a dark face with an amber arc that
// sweeps from lower left (225 degrees) clockwise through 270 degrees.
Rgb arcKnob(int x, int y, int frames)
{
    // y / 40 picks the film-strip frame and y % 40 gives the row inside it.
    const int frame = y / 40;
    const int ly = y % 40;
    Rgb base = disc(x, ly, 40, {70, 72, 80});
    // dy is flipped so that up is positive for atan2.
    const double dx = x - 19.5, dy = 19.5 - ly;
    const double r = std::sqrt(dx * dx + dy * dy);
    // Only the ring between radii 15 and 19 carries the arc; everything else is the plain face.
    if (r < 15 || r > 19)
        return base;
    double angle = std::atan2(dy, dx) * 180.0 / M_PI;  // counter-clockwise from east
    // from is measured clockwise from the lower-left start: straight up has an angle of 90, so
    // from = 135, half of the 270-degree sweep.
    double from = 225.0 - angle;                        // clockwise from the start
    while (from < 0)
        from += 360;
    // Frame 0 sweeps nothing and frame 30 of 31 sweeps all 270 degrees; frame 15 sweeps 135.
    const double sweep = 270.0 * frame / (frames - 1);
    // Angles beyond 270 fall in the gap at the bottom between the arc's ends and show the face.
    if (from > 270)
        return base;
    return from <= sweep ? Rgb{250, 170, 40} : Rgb{30, 30, 34};
}

// Seven segments of a 10 x 16 digit cell.
bool segmentLit(int digit, int x, int y)
{
    static const int masks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // digit must be 0 to 9, and the caller's y / 16 over 160 rows keeps it there; each mask bit is
    // tested against one of the seven bar regions below.
    const int m = masks[digit];
    const bool across = x >= 2 && x <= 7;
    const bool left = x >= 1 && x <= 2, right = x >= 7 && x <= 8;
    const bool upper = y >= 2 && y <= 7, lower = y >= 8 && y <= 13;
    return ((m & 0x01) && across && y >= 1 && y <= 2) || ((m & 0x02) && right && upper) ||
           ((m & 0x04) && right && lower) || ((m & 0x08) && across && y >= 13 && y <= 14) ||
           ((m & 0x10) && left && lower) || ((m & 0x20) && left && upper) || ((m & 0x40) && across && y >= 7 && y <= 8);
}

// A lever on a slot, placed at fraction t (0 to 1) along it.
Rgb lever(int along, int across, int length, int width, double t)
{
    // t = 0 puts the 6-pixel knob at 4 and t = 1 puts it at length - 5, which is 35 for a length
    // of 40.
    const int knobAt = int(4 + t * (length - 9));
    if (along >= knobAt && along < knobAt + 6 && across >= 2 && across < width - 2)
        return {210, 212, 218};
    // Outside the knob, a 4-pixel-wide dark slot runs along the centre line.
    if (across >= width / 2 - 2 && across <= width / 2 + 1)
        return {18, 18, 20};
    return {64, 66, 74};
}

TEST(CompactPanel, OneOfEachControlMatchesTheGolden)
{
    createStandardFonts();
    std::vector<CBitmap*> art;
    // keep stores each bitmap for the final release and returns it, so bitmaps can be created
    // inline.
    auto keep = [&art](CBitmap* bitmap) {
        art.push_back(bitmap);
        return bitmap;
    };

    CBitmap* knobFace = keep(paint(40, 40, [](int x, int y) { return disc(x, y, 40, {84, 88, 98}); }));
    // 31 frames of 40 rows each, 1240 rows in all, with the arc for frame f drawn by arcKnob.
    CBitmap* arcStrip = keep(paint(40, 40 * 31, [](int x, int y) { return arcKnob(x, y, 31); }));
    CBitmap* groove = keep(paint(120, 16, [](int x, int y) {
        if (y >= 6 && y <= 9 && x >= 3 && x <= 116)
            return Rgb{16, 16, 18};
        // Tick marks every 19 pixels from x = 3 fall at 3, 22, …, 117: seven ticks above and below
        // the groove.
        if ((x - 3) % 19 == 0 && (y <= 2 || y >= 13))
            return Rgb{150, 150, 156};
        return kPanel;
    }));
    CBitmap* handle = keep(paint(10, 16, [](int x, int) {
        return x == 4 || x == 5 ? Rgb{250, 170, 40} : Rgb{200, 202, 210};
    }));
    CBitmap* column = keep(paint(16, 100, [](int x, int y) {
        if (x >= 6 && x <= 9 && y >= 3 && y <= 96)
            return Rgb{16, 16, 18};
        // Ticks every 31 rows from y = 3 fall at 3, 34, 65 and 96.
        if ((y - 3) % 31 == 0 && (x <= 2 || x >= 13))
            return Rgb{150, 150, 156};
        return kPanel;
    }));
    CBitmap* upHandle = keep(paint(16, 10, [](int, int y) {
        return y == 4 || y == 5 ? Rgb{250, 170, 40} : Rgb{200, 202, 210};
    }));
    // On/off: the off picture above the on picture, a red lamp.
    CBitmap* lamp = keep(paint(24, 48, [](int x, int y) {
        // The lower 24 rows hold the on picture, and y % 24 redraws the same disc in each half.
        const bool on = y >= 24;
        return disc(x, y % 24, 24, on ? Rgb{255, 60, 50} : Rgb{90, 30, 30});
    }));
    // Kick: raised above, pressed below.
    CBitmap* kick = keep(paint(30, 40, [](int x, int y) {
        const bool pressed = y >= 20;
        const int ly = y % 20;
        if (x == 0 || ly == 0)
            return pressed ? Rgb{30, 30, 34} : Rgb{170, 172, 180};
        if (x == 29 || ly == 19)
            return pressed ? Rgb{170, 172, 180} : Rgb{30, 30, 34};
        return pressed ? Rgb{90, 92, 100} : Rgb{120, 122, 130};
    }));
    // Movie button: off, then a green on.
    CBitmap* toggle = keep(paint(30, 40, [](int x, int y) {
        const bool on = y >= 20;
        const int ly = y % 20;
        if (x < 2 || x > 27 || ly < 2 || ly > 17)
            return Rgb{24, 24, 28};
        return on ? Rgb{70, 210, 110} : Rgb{40, 70, 50};
    }));
    // Three-way vertical lever, one 20 x 40 picture per position.
    CBitmap* threeWay = keep(paint(20, 120, [](int x, int y) { return lever(y % 40, x, 40, 20, (y / 40) / 2.0); }));
    // Horizontal lever: positions one view width (30) apart, down the strip.
    CBitmap* sideways = keep(paint(90, 90, [](int x, int y) {
        // Only the first 30 columns of the 90-wide strip carry art; the lever runs along x and
        // each position takes 30 rows.
        if (x >= 30)
            return kPanel;
        return lever(x, y % 30, 30, 30, (y / 30) / 2.0);
    }));
    // Rocker: pressed up, resting, pressed down.
    CBitmap* rocker = keep(paint(20, 90, [](int x, int y) {
        // state 0 lights the upper half and state 2 lights the lower half; state 1 lights neither.
        const int state = y / 30, ly = y % 30;
        if (x < 2 || x > 17 || ly < 1 || ly > 28)
            return Rgb{24, 24, 28};
        const bool upperLit = state == 0, lowerLit = state == 2;
        if (ly < 15)
            return upperLit ? Rgb{230, 230, 236} : Rgb{110, 112, 120};
        return lowerLit ? Rgb{230, 230, 236} : Rgb{90, 92, 100};
    }));
    // Movie bitmap: eight frames of a filling bar.
    CBitmap* filling = keep(paint(30, 240, [](int x, int y) {
        const int frame = y / 30, ly = y % 30;
        if (x < 3 || x > 26 || ly < 3 || ly > 26)
            return Rgb{20, 20, 24};
        // The bar for frame f fills from row 27 - 3f, so frame 0 shows none inside the border and
        // frame 7 fills from row 6.
        return ly >= 27 - frame * 3 ? Rgb{90, 160, 250} : Rgb{36, 40, 52};
    }));
    // Auto animation: six frames of a dot going round.
    CBitmap* spinner = keep(paint(24, 144, [](int x, int y) {
        const int frame = y / 24, ly = y % 24;
        // The frames are 60 degrees apart; cy subtracts because y grows downward.
        const double a = frame * M_PI / 3;
        const double cx = 11.5 + 7 * std::cos(a), cy = 11.5 - 7 * std::sin(a);
        const double d = std::hypot(x - cx, ly - cy);
        return d < 3.5 ? Rgb{250, 220, 120} : Rgb{28, 28, 32};
    }));
    CBitmap* digits = keep(paint(10, 160, [](int x, int y) {
        // y / 16 gives the digit 0 to 9 for each 16-row cell.
        return segmentLit(y / 16, x, y % 16) ? Rgb{255, 80, 60} : Rgb{34, 14, 14};
    }));
    // A meter of twelve LEDs: green, then yellow, then red at the top.
    auto led = [](int x, int y, bool lit) {
        if (x < 2 || x > 11 || y % 10 >= 8)
            return Rgb{14, 14, 16};
        // Each LED is 10 rows with a 2-row gap; rows 0 to 19 are red, 20 to 39 yellow, and the
        // rest green, so 2 red, 2 yellow and 8 green. The dark copy divides each channel by 5.
        const Rgb colour = y < 20 ? Rgb{250, 60, 40} : y < 40 ? Rgb{250, 210, 40} : Rgb{60, 220, 80};
        return lit ? colour : Rgb{colour.r / 5, colour.g / 5, colour.b / 5};
    };
    CBitmap* litMeter = keep(paint(14, 120, [led](int x, int y) { return led(x, y, true); }));
    CBitmap* darkMeter = keep(paint(14, 120, [led](int x, int y) { return led(x, y, false); }));

    // The frame has neither a host view nor an editor; it is only drawn.
    auto* frame = new CFrame(CRect(0, 0, 420, 220), nullptr, nullptr);
    frame->setBackgroundColor(CColor(46, 48, 54));
    // Each value is set before the control is added to the frame.
    auto place = [frame](CControl* control, float value) {
        control->setValue(value);
        frame->addView(control);
    };
    // Top row: turning and sliding.
    place(new CKnob(CRect(12, 12, 52, 52), nullptr, 1, knobFace, nullptr), 0.3f);
    place(new CAnimKnob(CRect(64, 12, 104, 52), nullptr, 2, arcStrip), 0.7f);
    place(new CHorizontalSlider(CRect(116, 24, 236, 40), nullptr, 3, CPoint(0, 0), 120, handle, groove), 0.6f);
    place(new CVerticalSlider(CRect(250, 10, 266, 110), nullptr, 4, 10, 100, upHandle, column), 0.25f);
    auto* meter = new CVuMeter(CRect(280, 10, 294, 130), litMeter, darkMeter, 12);
    place(meter, 0.62f);
    meter->setOldValue(0.62f);  // shown as it stands, not falling from the start
    place(new CSpecialDigit(CRect(306, 12, 336, 28), nullptr, 5, 128, 3, nullptr, nullptr, 10, 16, digits), 128);
    // Middle row: buttons and switches.
    place(new COnOffButton(CRect(12, 70, 36, 94), nullptr, 6, lamp), 1.0f);
    place(new CKickButton(CRect(46, 72, 76, 92), nullptr, 7, kick), 0.0f);
    place(new CMovieButton(CRect(86, 72, 116, 92), nullptr, 8, toggle), 1.0f);
    place(new CVerticalSwitch(CRect(126, 62, 146, 102), nullptr, 9, threeWay), 0.5f);
    place(new CHorizontalSwitch(CRect(156, 67, 186, 97), nullptr, 10, sideways), 1.0f);
    place(new CRockerSwitch(CRect(196, 67, 216, 97), nullptr, 11, rocker, CPoint(), kVertical), -1.0f);
    place(new CMovieBitmap(CRect(306, 40, 336, 70), nullptr, 12, filling), 0.6f);
    auto* spin = new CAutoAnimation(CRect(346, 12, 370, 36), nullptr, 13, spinner);
    spin->openWindow();
    // With 24-row frames, 48 / 24 = 2, which is frame index 2.
    place(spin, 48);  // the third frame
    // Bottom row: text.
    auto* display = new CParamDisplay(CRect(12, 140, 72, 160));
    display->setBackColor(CColor(20, 20, 24));
    display->setFrameColor(CColor(120, 122, 130));
    display->setFontColor(CColor(250, 170, 40));
    place(display, 0.42f);
    auto* label = new CTextLabel(CRect(82, 140, 172, 160), "Pluck depth");
    label->setBackColor(CColor(46, 48, 54));
    label->setFrameColor(CColor(46, 48, 54));
    label->setStyle(kNoFrame);
    place(label, 0);
    auto* edit = new CTextEdit(CRect(182, 140, 262, 160), nullptr, 14, "Fretless");
    edit->setBackColor(CColor(230, 230, 222));
    edit->setFontColor(CColor(20, 20, 24));
    edit->setFrameColor(CColor(20, 20, 24));
    place(edit, 0);
    auto* menu = new COptionMenu(CRect(272, 140, 352, 160), nullptr, 15);
    menu->setBackColor(CColor(60, 62, 70));
    menu->setFrameColor(CColor(150, 150, 156));
    menu->addEntry(new CMenuItem("Finger"));
    menu->addEntry(new CMenuItem("Pick"));
    menu->addEntry(new CMenuItem("Slap"));
    place(menu, 1.0f);
    // The splash screen's click area lies invisibly over the maker's name.
    auto* maker = new CTextLabel(CRect(12, 180, 140, 206), "RQ-7 waveguide");
    maker->setFont(kNormalFontBig);
    maker->setBackColor(CColor(46, 48, 54));
    maker->setFrameColor(CColor(46, 48, 54));
    maker->setFontColor(CColor(210, 212, 218));
    maker->setStyle(kNoFrame);
    place(maker, 0);
    CBitmap* about = keep(paint(200, 120, [](int, int) { return Rgb{20, 24, 40}; }));
    place(new CSplashScreen(CRect(12, 180, 140, 206), nullptr, 16, about, CRect(100, 50, 300, 170)), 0);

    // The surface starts black and the frame draws its full rectangle over it before the snapshot
    // is compared.
    COffscreenContext surface(frame, 420, 220, CColor(0, 0, 0));
    frame->drawRect(&surface, CRect(0, 0, 420, 220));
    EXPECT_TRUE(LatticeTest::matchesGolden(snapshot(surface), std::string(AXO_SOURCE_DIR) +
                                                                 "/tests/lattice-compact-controls/golden/panel.png"));
    // The frame is released first; the test then drops its own reference to each bitmap.
    frame->release();
    for (CBitmap* bitmap : art)
        bitmap->release();
    destroyStandardFonts();
}

} // namespace
