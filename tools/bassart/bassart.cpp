// bassart: draws the six pictures of RQ-7's editor from the editor's own
// placement table, so that knob faces, read-out windows, slots and the switch
// well sit exactly where the editor puts its controls.
//
//   bassart OUTPUT_FOLDER
//
// writes bmp00229.bmp (panel), bmp00236.png (knob handle), bmp00231.png and
// bmp00230.png (the PickUp and Pick handles), bmp00233.bmp (about splash) and
// bmp00237.bmp (random switch, two images stacked). The BMPs are opaque, the
// PNGs carry alpha. The same source gives the same bytes on every run.
//
//   Sizes and palette ........ constants
//   Panel .................... drawPanel and its parts
//   Handles .................. drawKnobHandle, drawSliderHandle
//   Splash ................... drawSplash
//   Random switch ............ drawRandomSwitch
//   main
#include "bass/RQ7Version.h"
#include "bass/editor/ControlPlacements.h"
#include "tools/panelart/PanelArt.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace PanelArt;

namespace {

// ---------------------------------------------------------------------------
// Sizes and palette
// ---------------------------------------------------------------------------
constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 260;
constexpr int kKnobHandleSize = 7;       // odd, so it centres on the handle point
constexpr int kSliderHandleWidth = 11;   // odd, so the centre line is one whole column
constexpr int kSliderHandleHeight = 12;  // the Pick slider must end above the PickUp slider
constexpr int kSwitchWidth = 44;
constexpr int kSwitchHeight = 26;        // one of the two stacked images
constexpr uint32_t kTextureSeed = 0x52513737;   // fixed: the same brushing on every run

constexpr double kKnobRadius = 12;
constexpr int kScaleDivisions = 10;

const Colour kStripTop = rgb(74, 76, 81);
const Colour kStripBottom = rgb(60, 62, 67);
const Colour kPlateTop = rgb(52, 54, 58);
const Colour kPlateBottom = rgb(36, 37, 40);
const Colour kEngraving = rgb(208, 206, 198);
const Colour kScaleMarks = rgb(186, 186, 180);
const Colour kPickColour = rgb(236, 150, 52);
const Colour kLcdTop = rgb(220, 214, 176);
const Colour kLcdBottom = rgb(196, 190, 148);

const Font kLabelFont{"Condensed Bold", 7.0, 0.9};
const Font kSmallFont{"Condensed Bold", 5.5, 0.7};

const ControlPlacement* find(int64_t kind, int64_t tag = -1)
{
    for (const ControlPlacement* p = kControlPlacements; p->tag >= 0; ++p)
        if (p->kind == kind && (tag < 0 || p->tag == tag))
            return p;
    return nullptr;
}

const char* knobLabel(int64_t tag)
{
    switch (tag) {
    case 0:
        return "DAMPER";
    case 3:
        return "RELEASE";
    case 4:
        return "SHAPE";
    case 5:
        return "VOLUME";
    }
    return "";
}

// A slider's travel as the editor builds it: the handle's left edge runs from
// x to x + width - handle width, so its centre line from x + half a handle.
struct Slot
{
    Rect area;          // the slider's rectangle
    double first, last; // centre line of the handle at values 0 and 1
};

Slot slotOf(const ControlPlacement& p, int64_t width)
{
    const Rect area{double(p.x), double(p.y), double(width), double(kSliderHandleHeight)};
    const double half = kSliderHandleWidth / 2.0;
    return {area, area.x + half, area.right() - half};
}

// ---------------------------------------------------------------------------
// Panel
// ---------------------------------------------------------------------------
void drawFinish(Canvas& panel)
{
    const double strip = double(kTopStripHeight);
    verticalGradient(panel, {0, 0, kPanelWidth, strip}, kStripTop, kStripBottom);
    verticalGradient(panel, {0, strip, kPanelWidth, kPanelHeight - strip}, kPlateTop, kPlateBottom);
    brushedTexture(panel, {0, 0, kPanelWidth, kPanelHeight}, kTextureSeed, 0.022, 48);

    // The strip stands slightly proud: lit top edge, a chamfer at its foot and
    // the shadow it casts on the plate below.
    fillRect(panel, {0, 0, kPanelWidth, 1}, rgb(255, 255, 255, 0.16));
    fillRect(panel, {0, strip - 4, kPanelWidth, 1}, rgb(255, 255, 255, 0.10));
    verticalGradient(panel, {0, strip - 3, kPanelWidth, 2}, rgb(0, 0, 0, 0.05), rgb(0, 0, 0, 0.30));
    fillRect(panel, {0, strip - 1, kPanelWidth, 1}, rgb(0, 0, 0, 0.65));
    verticalGradient(panel, {0, strip, kPanelWidth, 6}, rgb(0, 0, 0, 0.45), rgb(0, 0, 0, 0));

    // The outer edge of the whole face.
    bevel(panel, {0, 0, kPanelWidth, kPanelHeight}, 1, rgb(255, 255, 255, 0.12), rgb(0, 0, 0, 0.55));
}

void drawScrews(Canvas& panel)
{
    const double inset = 8.5;
    screw(panel, inset, inset, 3.2, 30);
    screw(panel, kPanelWidth - inset, inset, 3.2, 75);
    screw(panel, inset, kPanelHeight - inset, 3.2, 110);
    screw(panel, kPanelWidth - inset, kPanelHeight - inset, 3.2, 160);
}

void drawLogo(Canvas& panel)
{
    const ControlPlacement* splash = find(kSplashKind);
    if (!splash)
        return;
    // The click area is kSplashAreaHeight rows high, but the Pick slot begins
    // at row 22: the badge stays above it.
    const Rect badge{double(splash->x), double(splash->y), double(kSplashAreaWidth), 15};
    recess(panel, badge, 3, rgb(20, 21, 24), 1.0);
    const Font logo{"Bold Oblique", 12.5, 0.2};
    const double baseline = badge.y + 12;
    text(panel, logo, "RQ-7", badge.x + 6, baseline + 0.8, Align::left, rgb(0, 0, 0, 0.8));
    text(panel, logo, "RQ-7", badge.x + 6, baseline, Align::left, rgb(226, 226, 222));
    const double taglineX = badge.x + 8 + textWidth(panel, logo, "RQ-7") + 6;
    fillRect(panel, {taglineX - 4, badge.y + 4, 1, badge.h - 8}, withAlpha(kPickColour, 0.8));
    text(panel, kSmallFont, "WAVEGUIDE", taglineX, badge.y + 7.2, Align::left, kPickColour);
    text(panel, kSmallFont, "BASS", taglineX, badge.y + 12.6, Align::left, rgb(196, 196, 190));
}

void drawSlot(Canvas& panel, const Slot& slot, const char* label, const Colour& accent)
{
    recess(panel, slot.area, 2, rgb(28, 29, 32), 1.0);
    // The slit the cap rides in, centred in the rows of the handle.
    const double mid = slot.area.y + slot.area.h / 2;
    fillRect(panel, {slot.first - 2, mid - 1, slot.last - slot.first + 4, 2}, rgb(4, 4, 5));
    fillRect(panel, {slot.first - 2, mid + 1, slot.last - slot.first + 4, 1}, rgb(255, 255, 255, 0.07));

    // Ten divisions along the handle's centre line, above and below the slit.
    for (int i = 0; i <= kScaleDivisions; ++i) {
        const double x = std::floor(slot.first + (slot.last - slot.first) * i / kScaleDivisions);
        const bool major = i == 0 || i == kScaleDivisions || i * 2 == kScaleDivisions;
        const double length = major ? 3 : 2;
        const Colour c = major ? withAlpha(kScaleMarks, 0.85) : withAlpha(kScaleMarks, 0.55);
        fillRect(panel, {x, mid - 2 - length, 1, length}, c);
        fillRect(panel, {x, mid + 2, 1, length}, c);
    }
    // A short bar in the handle's colour ties the label to its slot.
    fillRect(panel, {slot.area.x - 5, mid - 2, 2, 4}, accent);
    engravedText(panel, kLabelFont, label, slot.area.x - 9, mid + 2.5, Align::right, kEngraving);
}

void drawString(Canvas& panel, const Slot& pick, const Slot& pickup)
{
    cairo_t* cr = panel.cr();
    const Rect window{12, 55, kPanelWidth - 24, 96};
    recess(panel, window, 4, rgb(16, 16, 18), 1.2);
    const Rect floor = window.inset(1);
    verticalGradient(panel, floor, rgb(24, 26, 30, 0.0), rgb(44, 46, 52, 0.7));
    brushedTexture(panel, floor, kTextureSeed + 2, 0.012, 96);

    const double stringY = 100.5;
    const double nutX = pick.area.x;
    const double bridgeX = pick.area.right();

    // The pick's reach along the string, marked on the window's upper edge.
    for (int i = 0; i <= kScaleDivisions; ++i) {
        const double x = std::floor(pick.first + (pick.last - pick.first) * i / kScaleDivisions);
        fillRect(panel, {x, floor.y + 3, 1, i % 5 == 0 ? 4.0 : 2.0}, withAlpha(kPickColour, 0.45));
    }

    // Pickup: a black bar with its pole pieces, lying under the string over
    // exactly the PickUp slider's reach.
    const Rect bar{pickup.first - 4, stringY - 11, pickup.last - pickup.first + 8, 22};
    setSource(cr, rgb(0, 0, 0, 0.55));
    roundedRectPath(cr, {bar.x + 1, bar.y + 2, bar.w, bar.h}, 4);
    cairo_fill(cr);
    gradientBlock(panel, bar, 4, Axis::vertical, {{0, rgb(56, 56, 61)}, {1, rgb(20, 20, 23)}});
    setSource(cr, rgb(255, 255, 255, 0.12));
    cairo_set_line_width(cr, 1);
    roundedRectPath(cr, bar.inset(0.5), 3.5);
    cairo_stroke(cr);
    // Two rows of pole pieces, one each side of the string, along its reach.
    for (int i = 0; i <= kScaleDivisions; ++i) {
        const double x = pickup.first + (pickup.last - pickup.first) * i / kScaleDivisions;
        for (double y : {stringY - 6.5, stringY + 6.5})
            litDisc(panel, x, y, 2.2, rgb(230, 230, 224), rgb(87, 87, 92));
    }
    engravedText(panel, kSmallFont, "PICKUP", bar.x + bar.w / 2, bar.bottom() + 9, Align::centre,
                 withAlpha(kEngraving, 0.7));

    // Nut (bone) and bridge saddle (steel).
    const Rect nut{nutX - 5, stringY - 22, 6, 44};
    fillRect(panel, {nut.x + 1, nut.y + 2, nut.w, nut.h}, rgb(0, 0, 0, 0.5));
    gradientBlock(panel, nut, 1.5, Axis::horizontal, {{0, rgb(237, 230, 204)}, {1, rgb(168, 158, 133)}});

    const Rect bridge{bridgeX - 4, stringY - 14, 8, 28};
    fillRect(panel, {bridge.x + 1, bridge.y + 2, bridge.w, bridge.h}, rgb(0, 0, 0, 0.5));
    gradientBlock(panel, bridge, 1.5, Axis::horizontal,
                  {{0, rgb(224, 227, 230)}, {0.5, rgb(143, 145, 153)}, {1, rgb(77, 79, 84)}});
    fillRect(panel, {bridge.x + 2, stringY - 1, 3, 2}, rgb(20, 20, 22));

    // Beyond the nut the string turns round its tuning post.
    const double postX = 34;
    setSource(cr, rgb(0, 0, 0, 0.5));
    cairo_arc(cr, postX + 1, stringY + 2, 7, 0, 2 * M_PI);
    cairo_fill(cr);
    litDisc(panel, postX, stringY, 6.5, rgb(230, 230, 224), rgb(71, 71, 77));
    setSource(cr, rgb(10, 10, 12, 0.9));
    cairo_arc(cr, postX, stringY, 2, 0, 2 * M_PI);
    cairo_fill(cr);

    // The wound string: shadow on the floor, a round core, then the winding.
    const double thickness = 5;
    const double left = postX;
    const double right = bridge.x + 3;
    setSource(cr, rgb(0, 0, 0, 0.35));
    cairo_rectangle(cr, left, stringY + 3, right - left, 3);
    cairo_fill(cr);
    gradientBlock(panel, {left, stringY - thickness / 2, right - left, thickness}, 0, Axis::vertical,
                  {{0, rgb(140, 133, 117)}, {0.3, rgb(237, 230, 209)}, {1, rgb(77, 71, 61)}});
    cairo_save(cr);
    cairo_rectangle(cr, left, stringY - thickness / 2, right - left, thickness);
    cairo_clip(cr);
    cairo_set_line_width(cr, 0.6);
    setSource(cr, rgb(40, 34, 26, 0.55));
    for (double x = left - thickness; x < right + thickness; x += 1.5) {
        cairo_move_to(cr, x, stringY + thickness / 2);
        cairo_line_to(cr, x + 1.6, stringY - thickness / 2);
    }
    cairo_stroke(cr);
    cairo_restore(cr);

    engravedText(panel, kSmallFont, "NUT", nut.x + nut.w / 2, nut.bottom() + 9, Align::centre,
                 withAlpha(kEngraving, 0.7));
    engravedText(panel, kSmallFont, "BRIDGE", bridge.right(), bridge.bottom() + 9, Align::right,
                 withAlpha(kEngraving, 0.7));
}

void drawKnobs(Canvas& panel)
{
    KnobScale scale;
    scale.divisions = kScaleDivisions;
    scale.inner = 14.2;
    scale.outer = 16.8;
    scale.majorInner = 13.2;
    scale.width = 0.9;
    KnobFace face;
    face.radius = kKnobRadius;
    face.metalLight = rgb(140, 144, 150);
    face.metalDark = rgb(34, 35, 39);
    face.grooves = 36;
    for (const ControlPlacement* p = kControlPlacements; p->tag >= 0; ++p) {
        if (p->kind != kKnobKind)
            continue;
        const double cx = p->x + kKnobSize / 2.0;
        const double cy = p->y + kKnobSize / 2.0;
        knobScale(panel, cx, cy, scale, kScaleMarks);
        knobFace(panel, cx, cy, face);
        engravedText(panel, kLabelFont, knobLabel(p->tag), cx, cy + scale.outer + 6.8, Align::centre, kEngraving);
    }
}

void drawReadouts(Canvas& panel)
{
    for (const ControlPlacement* p = kControlPlacements; p->tag >= 0; ++p) {
        if (p->kind != kValueDisplayKind)
            continue;
        // The LCD fills the display rectangle exactly; the bezel lies outside it.
        const Rect lcd{double(p->x), double(p->y), double(kValueDisplayWidth), double(kValueDisplayHeight)};
        recess(panel, {lcd.x - 1, lcd.y - 1, lcd.w + 2, lcd.h + 2}, 1.5, kLcdTop, 1.0);
        verticalGradient(panel, lcd, kLcdTop, kLcdBottom);
        fillRect(panel, {lcd.x, lcd.y, lcd.w, 1}, rgb(90, 84, 60, 0.35));
    }
}

// The well the random switch sits in; the switch image repeats these pixels
// around its cap.
Rect switchCap(double x, double y)
{
    return {x + 8, y + kSwitchHeight / 2.0 + 1, kSwitchWidth - 16.0, kSwitchHeight / 2.0 - 4};
}

void drawSwitchWell(Canvas& panel)
{
    const ControlPlacement* p = find(kRandomSwitchKind);
    if (!p)
        return;
    const Rect cap = switchCap(double(p->x), double(p->y));
    recess(panel, {cap.x - 3, cap.y - 2, cap.w + 6, cap.h + 5}, 3, rgb(14, 14, 16), 1.2);
    engravedText(panel, kLabelFont, "RANDOM", p->x + kSwitchWidth / 2.0, p->y + 10.5, Align::centre, kEngraving);
}

void drawGrille(Canvas& panel)
{
    // Vent slots balance the knob cluster on the right of the plate.
    const double x = 340, y = 178, w = 62;
    for (int i = 0; i < 12; ++i)
        recess(panel, {x, y + i * 5.5, w, 2.5}, 1.25, rgb(8, 8, 9), 1.0);
}

void drawPanel(Canvas& panel)
{
    drawFinish(panel);
    const ControlPlacement* pick = find(kLongSliderKind);
    const ControlPlacement* pickup = find(kShortSliderKind);
    if (pick && pickup) {
        const Slot pickSlot = slotOf(*pick, kLongSliderWidth);
        const Slot pickupSlot = slotOf(*pickup, kShortSliderWidth);
        drawSlot(panel, pickSlot, "PICK", kPickColour);
        drawSlot(panel, pickupSlot, "PICKUP", rgb(210, 210, 206));
        drawString(panel, pickSlot, pickupSlot);
    }
    drawLogo(panel);
    drawKnobs(panel);
    drawReadouts(panel);
    drawSwitchWell(panel);
    drawGrille(panel);
    drawScrews(panel);
}

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------
void drawKnobHandle(Canvas& handle)
{
    cairo_t* cr = handle.cr();
    const double c = kKnobHandleSize / 2.0;
    cairo_pattern_t* dot = cairo_pattern_create_radial(c - 0.4, c - 0.4, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(dot, 0, 1.0, 0.98, 0.92, 1.0);
    cairo_pattern_add_color_stop_rgba(dot, 0.45, 0.98, 0.93, 0.80, 1.0);
    cairo_pattern_add_color_stop_rgba(dot, 0.75, 0.90, 0.78, 0.55, 0.55);
    cairo_pattern_add_color_stop_rgba(dot, 1.0, 0.90, 0.70, 0.40, 0.0);
    cairo_set_source(cr, dot);
    cairo_paint(cr);
    cairo_pattern_destroy(dot);
}

void drawSliderHandle(Canvas& handle, const Colour& top, const Colour& bottom)
{
    cairo_t* cr = handle.cr();
    const Rect body{0.5, 0.5, kSliderHandleWidth - 1.0, kSliderHandleHeight - 1.0};
    gradientBlock(handle, body, 2, Axis::vertical, {{0, top}, {1, bottom}});
    setSource(cr, rgb(12, 12, 14, 0.95));
    cairo_set_line_width(cr, 1);
    roundedRectPath(cr, body, 2);
    cairo_stroke(cr);
    // A lit upper edge, grip ridges and the centre line that reads the scale.
    fillRect(handle, {2, 1, kSliderHandleWidth - 4.0, 1}, rgb(255, 255, 255, 0.55));
    for (double y : {3.0, 8.0}) {
        fillRect(handle, {2, y, kSliderHandleWidth - 4.0, 1}, rgb(0, 0, 0, 0.22));
        fillRect(handle, {2, y + 1, kSliderHandleWidth - 4.0, 1}, rgb(255, 255, 255, 0.25));
    }
    fillRect(handle, {kSliderHandleWidth / 2, 1, 1, kSliderHandleHeight - 2.0}, rgb(14, 14, 16, 0.95));
}

// ---------------------------------------------------------------------------
// Splash
// ---------------------------------------------------------------------------
void drawSplash(Canvas& splash)
{
    cairo_t* cr = splash.cr();
    const double w = splash.width(), h = splash.height();
    verticalGradient(splash, {0, 0, w, h}, rgb(40, 42, 46), rgb(16, 17, 19));
    brushedTexture(splash, {0, 0, w, h}, kTextureSeed + 1, 0.018, 48);

    // A standing wave across the face: the string the instrument models.
    cairo_set_line_width(cr, 1.2);
    for (int k = 1; k <= 3; ++k) {
        setSource(cr, withAlpha(kPickColour, 0.55 / k));
        for (int sign = -1; sign <= 1; sign += 2) {
            for (int x = 20; x <= w - 20; ++x) {
                const double phase = (x - 20) / (w - 40) * M_PI * k;
                const double y = 150 + sign * 28.0 / k * std::sin(phase);
                if (x == 20)
                    cairo_move_to(cr, x, y);
                else
                    cairo_line_to(cr, x, y);
            }
            cairo_stroke(cr);
        }
    }
    fillRect(splash, {20, 149.5, w - 40, 1}, rgb(210, 206, 196, 0.6));

    const Font title{"Bold Oblique", 54, 1};
    text(splash, title, "RQ-7", w / 2 + 1.5, 110 + 2.5, Align::centre, rgb(0, 0, 0, 0.7));
    text(splash, title, "RQ-7", w / 2, 110, Align::centre, rgb(236, 234, 226));
    text(splash, Font{"Book", 15, 1.5}, "waveguide bass", w / 2, 202, Align::centre, kPickColour);

    char version[64];
    std::snprintf(version, sizeof(version), "Version %d.%d.%d.%d", kRq7VersionMajor, kRq7VersionMinor,
                  kRq7VersionSub, kRq7VersionBuild);
    text(splash, Font{"Book", 10, 0.4}, version, w / 2, 222, Align::centre, rgb(190, 190, 184));
    text(splash, Font{"Book", 8, 0.6}, "click to close", w / 2, h - 12, Align::centre, rgb(130, 130, 126));

    bevel(splash, {0, 0, w, h}, 2, rgb(255, 255, 255, 0.18), rgb(0, 0, 0, 0.6));
}

// ---------------------------------------------------------------------------
// Random switch
// ---------------------------------------------------------------------------
void drawCap(Canvas& canvas, const Rect& cap, bool pressed)
{
    cairo_t* cr = canvas.cr();
    const Rect body = pressed ? Rect{cap.x, cap.y + 1, cap.w, cap.h} : cap;
    if (pressed)
        gradientBlock(canvas, body, 2, Axis::vertical, {{0, rgb(51, 51, 56)}, {1, rgb(87, 87, 92)}});
    else
        gradientBlock(canvas, body, 2, Axis::vertical, {{0, rgb(158, 161, 168)}, {1, rgb(77, 79, 84)}});
    setSource(cr, rgb(6, 6, 7));
    cairo_set_line_width(cr, 1);
    roundedRectPath(cr, body, 2);
    cairo_stroke(cr);
    if (!pressed)
        fillRect(canvas, {body.x + 2, body.y + 1, body.w - 4, 1}, rgb(255, 255, 255, 0.45));
    // The lamp in the cap lights while it is held down.
    const Rect lamp{body.x + body.w / 2 - 4, body.y + body.h / 2 - 1, 8, 2};
    fillRect(canvas, lamp, pressed ? kPickColour : rgb(70, 48, 26));
    if (pressed)
        fillRect(canvas, {lamp.x - 1, lamp.y - 1, lamp.w + 2, lamp.h + 2}, withAlpha(kPickColour, 0.3));
}

void drawRandomSwitch(Canvas& switchImage, Canvas& panel)
{
    const ControlPlacement* p = find(kRandomSwitchKind);
    const double x = p ? double(p->x) : 0, y = p ? double(p->y) : 0;
    for (int state = 0; state < 2; ++state) {
        const double top = state * kSwitchHeight;
        // The panel's own pixels around the cap: the switch is drawn opaque.
        cairo_t* cr = switchImage.cr();
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, kSwitchWidth, kSwitchHeight);
        cairo_clip(cr);
        cairo_set_source_surface(cr, panel.surface(), -x, top - y);
        cairo_paint(cr);
        cairo_restore(cr);
        drawCap(switchImage, switchCap(0, top), state == 1);
    }
    // The panel shows the cap at rest as well, so the face is whole on its own.
    drawCap(panel, switchCap(x, y), false);
}

bool write(bool ok, const std::string& path)
{
    if (!ok)
        std::fprintf(stderr, "bassart: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------
// main
// ---------------------------------------------------------------------------
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bassart OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";

    Canvas panel(kPanelWidth, kPanelHeight);
    drawPanel(panel);
    Canvas randomSwitch(kSwitchWidth, 2 * kSwitchHeight);
    drawRandomSwitch(randomSwitch, panel);
    Canvas knobHandle(kKnobHandleSize, kKnobHandleSize);
    drawKnobHandle(knobHandle);
    Canvas shortHandle(kSliderHandleWidth, kSliderHandleHeight);
    drawSliderHandle(shortHandle, rgb(236, 236, 232), rgb(140, 142, 148));
    Canvas longHandle(kSliderHandleWidth, kSliderHandleHeight);
    drawSliderHandle(longHandle, rgb(252, 190, 104), mix(kPickColour, rgb(0, 0, 0), 0.35));
    Canvas splash(kPanelWidth, kPanelHeight);
    drawSplash(splash);

    bool ok = write(writeBMP(panel, folder + "bmp00229.bmp"), folder + "bmp00229.bmp");
    ok = write(writePNG(knobHandle, folder + "bmp00236.png"), folder + "bmp00236.png") && ok;
    ok = write(writePNG(shortHandle, folder + "bmp00231.png"), folder + "bmp00231.png") && ok;
    ok = write(writePNG(longHandle, folder + "bmp00230.png"), folder + "bmp00230.png") && ok;
    ok = write(writeBMP(splash, folder + "bmp00233.bmp"), folder + "bmp00233.bmp") && ok;
    ok = write(writeBMP(randomSwitch, folder + "bmp00237.bmp"), folder + "bmp00237.bmp") && ok;
    return ok ? 0 : 1;
}
