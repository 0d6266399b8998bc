// compactart: draws the compact test editor's background, in a colour of the
// caller's choice, so two copies of the bundle can be told apart on screen.
//
//   compactart OUTPUT.bmp RED GREEN BLUE
//
// The knob face and the two wells sit where CompactTestEditor.cpp puts its
// knob, text edit and option menu. Opaque (BMP): the frame view is opaque.
#include "tools/panelart/PanelArt.h"

#include <cstdio>
#include <cstdlib>

using namespace PanelArt;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 120;
constexpr double kKnobX = 52, kKnobY = 66;  // centre of the knob's 48 x 48 rectangle at (28, 42)
const Rect kNameWell{112, 40, 112, 18};
const Rect kModeWell{112, 80, 112, 18};
const Font kLabelFont{"Condensed Bold", 7.0, 0.9};
const Font kTitleFont{"Bold", 9.0, 0.6};

void draw(Canvas& canvas, const Colour& base)
{
    verticalGradient(canvas, Rect{0, 0, kWidth, kHeight}, mix(base, rgb(255, 255, 255), 0.18),
                     mix(base, rgb(0, 0, 0), 0.35));
    bevel(canvas, Rect{0, 0, kWidth, kHeight}, 1, withAlpha(rgb(255, 255, 255), 0.35),
          withAlpha(rgb(0, 0, 0), 0.5));
    const Colour engraving = rgb(232, 230, 222);
    engravedText(canvas, kTitleFont, "COMPACT TEST", 12, 18, Align::left, engraving);

    KnobScale scale;
    scale.inner = 20;
    scale.outer = 23;
    scale.majorInner = 18;
    knobScale(canvas, kKnobX, kKnobY, scale, engraving);
    KnobFace face;
    face.radius = 16;
    face.grooves = 24;
    knobFace(canvas, kKnobX, kKnobY, face);
    engravedText(canvas, kLabelFont, "LEVEL", kKnobX, 108, Align::centre, engraving);

    for (const Rect& well : {kNameWell, kModeWell})
        recess(canvas, well, 2, rgb(24, 26, 30), 0.6);
    engravedText(canvas, kLabelFont, "NAME", kNameWell.x, kNameWell.y - 4, Align::left, engraving);
    engravedText(canvas, kLabelFont, "MODE", kModeWell.x, kModeWell.y - 4, Align::left, engraving);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: compactart OUTPUT.bmp RED GREEN BLUE\n");
        return 2;
    }
    const Colour base = rgb(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    Canvas canvas(kWidth, kHeight);
    draw(canvas, base);
    if (!writeBMP(canvas, argv[1])) {
        std::fprintf(stderr, "compactart: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
