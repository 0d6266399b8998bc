// One of each knob, pad and display of the library on a painted panel,
// drawn from pictures the test paints itself.
#include "extension-controls/CAnimKnobHandle.h"
#include "extension-controls/CAnimatedJoyPad.h"
#include "extension-controls/CBitmapScale.h"
#include "extension-controls/CCurve.h"
#include "extension-controls/CCustomKnobs.h"
#include "extension-controls/CDigit.h"
#include "extension-controls/CKeyboardView.h"
#include "extension-controls/CKnobLine.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace Lattice;

namespace {

using Painter = std::function<CColor(int x, int y)>;

// A picture painted pixel by pixel, straight alpha.
CBitmap* paint(int width, int height, const Painter& colourAt)
{
    // The caller releases the returned bitmap, as the test does at its end. If the bitmap has no
    // pixel buffer, the loop guard skips all painting and the bitmap is still returned.
    auto* bitmap = new CBitmap(nullptr, width, height);
    uint8_t* pixels = bitmap->getPixels();
    for (int y = 0; pixels && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const CColor c = colourAt(x, y);
            // Each pixel takes four bytes, with rows packed and no padding, so pixel (x, y) starts
            // at (y · width + x) · 4. The sum is formed in size_t so that a large picture cannot
            // overflow int. The bytes go alpha, red, green, blue.
            uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = c.alpha;
            p[1] = c.red;
            p[2] = c.green;
            p[3] = c.blue;
        }
    }
    return bitmap;
}

// Blends linearly from a to b with t clamped to 0..1, then rounds to the nearest integer. So
// mix(120, 60, 0.5) gives 90, and any t past 1 gives b.
uint8_t mix(int a, int b, double t) { return uint8_t(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0))); }

// A dark brushed panel with a lighter band.
CColor panelAt(int x, int y)
{
    // For non-negative x and y the grain runs from -2 to 2. For example, x 1, y 0 gives 7 % 5 - 2
    // = 0, so the colour is (52, 54, 60). Rows after 134 use base 38 and the rows above use base
    // 52.
    const int grain = ((x * 7 + y * 13) % 5) - 2;
    const int base = y > 134 ? 38 : 52;
    return CColor(uint8_t(base + grain), uint8_t(base + 2 + grain), uint8_t(base + 8 + grain));
}

// A round knob cap of the given size whose pointer shows frame i of n.
CColor knobFrameAt(int x, int y, int size, int frame, int frames)
{
    // c is both the centre and the radius, 15.5 for a 32-pixel cap. Pixels farther than c from the
    // centre stay transparent.
    const double c = (size - 1) / 2.0;
    const double dx = x - c;
    const double dy = y - c;
    const double r = std::hypot(dx, dy);
    if (r > c)
        return CColor(0, 0, 0, 0);
    // The angle grows linearly with the frame, so frame 0 sits at the start of a fixed sweep and
    // frame frames-1 at its end. max(1, …) keeps a one-frame strip from dividing by zero. With
    // (sin, -cos), an angle of 0 points straight up, because y grows downward.
    const double angle = 3.926991 + 4.712389 * frame / std::max(1, frames - 1);
    const double px = std::sin(angle);
    const double py = -std::cos(angle);
    // along is the distance along the pointer direction and across is the distance from that line.
    // So the pointer is a 3-pixel-wide bar running from 2 pixels out of the centre to 1 pixel
    // short of the rim.
    const double along = dx * px + dy * py;
    const double across = std::fabs(dx * py - dy * px);
    if (along > 2 && along < c - 1 && across < 1.5)
        return CColor(250, 190, 60);
    // The cap shades from 120 at its top to 60 at its bottom, and its outermost 1.5 pixels form a
    // dark rim.
    const uint8_t shade = mix(120, 60, (dy + c) / (2 * c));
    return r > c - 1.5 ? CColor(20, 20, 24) : CColor(shade, shade, uint8_t(shade + 6));
}

// Seven-segment digits, 10 x 16 each.
CColor digitAt(int x, int y)
{
    // Bit s of an entry lights segment s. Bit 0 is the top, 6 the middle and 3 the bottom; bits 1
    // and 2 are the upper and lower right; bits 5 and 4 are the upper and lower left.
    static const int segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // Each digit takes 10 columns, so the 100-pixel strip painted in the test holds digits 0 to 9
    // from left to right. lx is the column within the digit.
    const int digit = x / 10;
    const int lx = x % 10;
    auto lit = [&](int s) { return (segments[digit] >> s) & 1; };
    bool on = false;
    // Horizontal segments span columns 2 to 7 on rows 0-1, 7-8 and 14-15, and vertical segments
    // take columns 0-1 or 8-9. The tests are joined with ||, so a pixel where two segments meet is
    // lit if either one is.
    const bool horizontal = lx >= 2 && lx <= 7;
    if (horizontal && y <= 1)
        on = lit(0);
    if (horizontal && (y == 7 || y == 8))
        on = on || lit(6);
    if (horizontal && y >= 14)
        on = on || lit(3);
    if (lx >= 8 && y >= 1 && y <= 7)
        on = on || lit(1);
    if (lx >= 8 && y >= 8 && y <= 14)
        on = on || lit(2);
    if (lx <= 1 && y >= 1 && y <= 7)
        on = on || lit(5);
    if (lx <= 1 && y >= 8 && y <= 14)
        on = on || lit(4);
    return on ? CColor(255, 70, 40) : CColor(30, 8, 6);
}

// A white key picture (released above, pressed below) with the notch the
// black keys leave: left, right or both.
CBitmap* whiteKey(bool notchLeft, bool notchRight)
{
    // The picture stacks two 40-row states, released in rows 0-39 and pressed in rows 40-79, so
    // row is the row within one state. A notch is the transparent top 24 rows of the outer 7
    // columns.
    return paint(28, 80, [=](int x, int y) {
        const int row = y % 40;
        const bool pressed = y >= 40;
        if ((notchLeft && x < 7 && row < 24) || (notchRight && x >= 21 && row < 24))
            return CColor(0, 0, 0, 0);
        // A grey line on the left column and on the last row of each state sets neighbouring keys
        // apart. Released keys darken from 250 to 226 going down; pressed keys are a flat 200.
        if (x == 0 || row == 39)
            return CColor(90, 90, 90);
        const uint8_t shade = pressed ? 200 : mix(250, 226, row / 40.0);
        return CColor(shade, shade, uint8_t(shade - 4));
    });
}

TEST(ExtensionPanelGolden, OneOfEachControlOnAPaintedPanelMatchesTheGolden)
{
    // The fonts are created before any control is built and destroyed after the frame is released.
    createStandardFonts();
    CBitmap* panel = paint(420, 200, panelAt);
    // 31 frames of 32 × 32 are stacked vertically, so row y belongs to frame y / 32 at local row y
    // % 32.
    CBitmap* knobStrip = paint(32, 32 * 31, [](int x, int y) { return knobFrameAt(x, y % 32, 32, y / 32, 31); });
    CBitmap* handle = paint(7, 7, [](int x, int y) {
        return std::hypot(x - 3, y - 3) <= 3.2 ? CColor(240, 240, 250) : CColor(0, 0, 0, 0);
    });
    // Two 16-row states: the top half is dark (off), and the bottom half is on, with a red that
    // fades from the centre outwards.
    CBitmap* button = paint(24, 32, [](int x, int y) {
        const bool on = y >= 16;
        const double r = std::hypot(x - 11.5, (y % 16) - 7.5);
        if (r > 7.5)
            return CColor(28, 28, 32);
        return on ? CColor(mix(255, 150, r / 7.5), 30, 20) : CColor(70, 20, 18);
    });
    // Sixteen 48 × 48 frames in a 4 × 4 order. Frame f puts a dot of radius 5 at column f % 4 and
    // row f / 4, spaced 10.7 pixels apart. So frame 0 is centred at (8, 8) and frame 15 at about
    // (40.1, 40.1), over a grid line every 16 pixels.
    CBitmap* padFrames = paint(48, 48 * 16, [](int x, int y) {
        const int frame = y / 48;
        const int ly = y % 48;
        const double cx = 8 + (frame % 4) * 10.7;
        const double cy = 8 + (frame / 4) * 10.7;
        if (std::hypot(x - cx, ly - cy) < 5)
            return CColor(90, 200, 255);
        if (x % 16 == 0 || ly % 16 == 0)
            return CColor(40, 50, 60);
        return CColor(18, 22, 28);
    });
    // The fill ramps its red from 40 to 230 across its width. The backing keeps its colour while
    // its alpha drops by one per row, from 255 to 242.
    CBitmap* scaleFill = paint(100, 14, [](int x, int) { return CColor(mix(40, 230, x / 100.0), 190, 60); });
    CBitmap* scaleBack = paint(100, 14, [](int, int y) { return CColor(24, 30, 26, 255 - y); });
    CBitmap* digits = paint(100, 16, digitAt);
    // Three white key shapes cover the notch patterns: notch on the right only, on both sides, and
    // on the left only. The black key stacks two 24-row states, released above and pressed below.
    CBitmap* keyCF = whiteKey(false, true);
    CBitmap* keyDGA = whiteKey(true, true);
    CBitmap* keyEB = whiteKey(true, false);
    CBitmap* keyBlack = paint(14, 48, [](int x, int y) {
        const bool pressed = y >= 24;
        const int row = y % 24;
        if (x == 0 || x == 13 || row == 23)
            return CColor(0, 0, 0);
        const uint8_t shade = pressed ? 20 : mix(70, 30, row / 24.0);
        return CColor(shade, shade, shade);
    });

    // The frame matches the panel picture's 420 × 200, so the background covers it exactly.
    auto* frame = new CFrame(CRect(0, 0, 420, 200), nullptr, nullptr);
    frame->setBackgroundBitmap(panel);

    // Only trace 0 gets a colour set; trace 1 keeps the one the curve gives it.
    auto* curve = new CCurve(CRect(10, 10, 130, 70), panel, CCurve::kTrace1 | CCurve::kTrace2 | CCurve::kBaseline);
    float sine[120];
    float decay[120];
    // The 120 samples match the curve's 120-pixel width. The sine's step of 0.157 covers about
    // 18.8 radians, roughly three periods at amplitude 0.8. The second trace is a cosine that
    // shrinks by a factor of e every 30 samples.
    for (int i = 0; i < 120; ++i) {
        sine[i] = float(std::sin(i * 0.157) * 0.8);
        decay[i] = float(std::exp(-i / 30.0) * std::cos(i * 0.35));
    }
    curve->setTraceData(0, sine, 120);
    curve->setTraceData(1, decay, 120);
    curve->setTraceColor(0, CColor(120, 230, 140));
    frame->addView(curve);

    // Each control gets its own tag, from 1 to 12; the keyboard uses 0.
    auto* ring = new CKnobExt(CRect(142, 12, 182, 52), nullptr, 1, panel, handle, CPoint(), CColor(40, 120, 255),
                              CColor(255, 150, 30), 10);
    ring->setValue(0.6f);
    frame->addView(ring);
    auto* anim = new CAnimKnobExt(CRect(194, 16, 226, 48), nullptr, 2, 31, 32, knobStrip, CPoint(), panel);
    anim->setValue(0.3f);
    frame->addView(anim);
    auto* toggle = new COnOffButton2(CRect(240, 24, 264, 40), nullptr, 3, button, 0, 30);
    toggle->setValue(1.0f);
    frame->addView(toggle);
    auto* about = new CAbout(CRect(280, 20, 400, 40), nullptr, 4, panel, CRect(0, 0, 420, 200), CPoint(),
                             CPoint(10, 10), "about");
    frame->addView(about);

    auto* pad = new CAnimatedJoyPad(CRect(10, 80, 58, 128), nullptr, 5, padFrames, 16, nullptr, 0);
    frame->addView(pad);
    auto* line = new CKnobLine(CRect(70, 80, 111, 121), nullptr, 6, panel, nullptr, CPoint(70, 80));
    line->setValue(0.3f);
    frame->addView(line);
    auto* valueView = new CKnobValueView(CRect(122, 80, 163, 133), nullptr, 7, nullptr, CPoint(), 127, 12);
    valueView->setValue(0.5f);
    frame->addView(valueView);
    auto* label = new CKnobLabelView(CRect(172, 76, 213, 136), nullptr, 8, panel, "Drive", 10);
    label->setValue(0.7f);
    frame->addView(label);
    auto* handled = new CAnimKnobHandle(CRect(222, 84, 254, 116), nullptr, 9, 31, knobStrip, handle);
    handled->setValue(0.8f);
    handled->setHandleHidden(false);
    frame->addView(handled);
    auto* animValue = new CKnobAnimValueView(CRect(262, 80, 302, 132), nullptr, 10, knobStrip, nullptr, 31, CPoint(),
                                             100, 20, 4, CPoint(2, 36));
    animValue->setValue(0.42f);
    frame->addView(animValue);
    auto* scale = new CBitmapScale(CRect(310, 84, 410, 98), nullptr, 11, scaleBack, scaleFill, 0);
    scale->setValue(0.65f);
    frame->addView(scale);
    auto* counter = new CDigit(CRect(330, 108, 364, 124), nullptr, 12, 0, 999, 3, 12, 10, 16, digits);
    counter->setValue(0.42f);
    frame->addView(counter);

    // The keys lie in the keyboard's own coordinates, so the keyboard sits at
    // its parent's origin.
    auto* keyRow = new CViewContainer(CRect(14, 142, 406, 192), frame);
    keyRow->setTransparent(true);
    // 392 pixels is fourteen 28-pixel white keys, and the 40-pixel height is one key state.
    auto* keyboard = new CKeyboardView(CRect(0, 0, 392, 40), nullptr, 0, frame, keyCF, keyDGA, keyEB, keyBlack);
    keyboard->setTransparent(true);
    keyRow->addView(keyboard);
    frame->addView(keyRow);

    // The whole frame is drawn into a surface of its own size, and the snapshot is compared with
    // the golden image kept under the source directory.
    COffscreenContext surface(frame, 420, 200);
    frame->drawRect(&surface, CRect(0, 0, 420, 200));
    EXPECT_TRUE(LatticeTest::matchesGolden(CompactTest::snapshot(surface),
                                           std::string(AXO_SOURCE_DIR) + "/tests/extension-controls/golden/panel.png"));

    // The frame goes first, taking its views with it. Then each picture made above is released
    // once.
    frame->release();
    for (CBitmap* bitmap :
         {panel, knobStrip, handle, button, padFrames, scaleFill, scaleBack, digits, keyCF, keyDGA, keyEB, keyBlack})
        bitmap->release();
    destroyStandardFonts();
}

} // namespace
