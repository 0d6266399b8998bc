// PanelArt: the drawing helpers that the instruments' artwork programs share.
// Everything draws with cairo into image surfaces and is deterministic: no
// clock, no unseeded randomness, fonts loaded by file with fixed rendering
// options, so one source gives the same bytes on every machine with the same
// packages.
//
//   Canvas ............ an ARGB image surface with its cairo context
//   Random ............ a seeded generator for textures
//   Surfaces .......... fills, gradients, brushed texture, bevels, grooves, screws
//   Knobs ............. machined knob faces and their scales
//   Text .............. DejaVu faces through fontconfig, plain and engraved
//   Files ............. PNG (RGBA, through cairo) and BMP (24-bit, own writer)
//
// Coordinates are cairo's: pixels, y down, (0, 0) the top-left corner of the
// top-left pixel, so a 1-pixel line along a row sits at y + 0.5.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace PanelArt {

// Straight (not premultiplied) colour, components 0..1.
struct Colour
{
    double r = 0, g = 0, b = 0, a = 1;
};
Colour rgb(int red, int green, int blue, double alpha = 1.0);   // components 0..255
Colour mix(const Colour& a, const Colour& b, double t);          // t 0 gives a, 1 gives b
Colour withAlpha(const Colour& c, double alpha);
void setSource(cairo_t* cr, const Colour& c);

struct Rect
{
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    Rect inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

// ---------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------
class Canvas
{
public:
    Canvas(int width, int height);   // fully transparent
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return image; }
    int width() const { return w; }
    int height() const { return h; }

    // Pixel access after cairo_surface_flush; mark the surface dirty after writing.
    uint32_t* row(int y);

    // Draws another canvas with its (0, 0) at (x, y).
    void paint(const Canvas& source, double x, double y);

private:
    int w, h;
    cairo_surface_t* image;
    cairo_t* context;
};

// ---------------------------------------------------------------------------
// Random
// ---------------------------------------------------------------------------
class Random
{
public:
    explicit Random(uint32_t seed);
    uint32_t next();        // xorshift32
    double unit();          // [0, 1)
    double signedUnit();    // [-1, 1)

private:
    uint32_t state;
};

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------
void roundedRectPath(cairo_t* cr, const Rect& r, double radius);
void fillRect(Canvas& canvas, const Rect& r, const Colour& c);
void verticalGradient(Canvas& canvas, const Rect& r, const Colour& top, const Colour& bottom);

// One colour of a gradient, at 0 (start) to 1 (end).
struct Stop
{
    double at;
    Colour colour;
};
enum class Axis
{
    vertical,     // top to bottom
    horizontal,   // left to right
};
// r, its corners rounded by radius, filled with a gradient across it.
void gradientBlock(Canvas& canvas, const Rect& r, double radius, Axis axis, std::initializer_list<Stop> stops);
// A disc lit from the upper left: light at the lit spot, dark at the far rim.
void litDisc(Canvas& canvas, double cx, double cy, double radius, const Colour& light, const Colour& dark);

// Fine horizontal brushing over what is already drawn in r: each row's
// brightness drifts slowly along x and differs from its neighbours, by at
// most `depth` (0..1 of full scale). `streak` is the smoothing length in pixels.
void brushedTexture(Canvas& canvas, const Rect& r, uint32_t seed, double depth, int streak);

// A frame of `width` pixels inside r: `light` on the top and left edges,
// `shadow` on the bottom and right (swap them for a sunken edge).
void bevel(Canvas& canvas, const Rect& r, int width, const Colour& light, const Colour& shadow);

// A recessed window: dark inner shadow at the top, a lit lower lip outside.
void recess(Canvas& canvas, const Rect& r, double radius, const Colour& floor, double depth);

// A slotted cheese-head screw.
void screw(Canvas& canvas, double cx, double cy, double radius, double slotDegrees);

// ---------------------------------------------------------------------------
// Knobs
// ---------------------------------------------------------------------------
struct KnobScale
{
    double startDegrees = 225;     // value 0, counter-clockwise from 3 o'clock
    double sweepDegrees = -270;    // negative runs clockwise
    int divisions = 10;
    double inner = 14, outer = 17; // radii of the ordinary marks
    double majorInner = 12.5;      // radius where the longer marks start
    double width = 1.0;
    bool majorAtCentre = true;     // the middle mark long as well as both ends
};
// Marks of the scale around (cx, cy); every angle in degrees as above.
void knobScale(Canvas& canvas, double cx, double cy, const KnobScale& scale, const Colour& colour);

struct KnobFace
{
    double radius = 12;
    Colour metalLight = rgb(214, 216, 220);
    Colour metalDark = rgb(92, 95, 102);
    Colour rim = rgb(18, 19, 22);
    double rimWidth = 1.6;
    int grooves = 0;   // knurled notches around the skirt, 0 for none
};
// A machined disc lit from the top left: drop shadow, dark rim, radial
// gradient, concentric turning rings.
void knobFace(Canvas& canvas, double cx, double cy, const KnobFace& face);

// A point on a circle, the angle in degrees counter-clockwise (y grows down).
void polar(double cx, double cy, double radius, double degrees, double& x, double& y);

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------
enum class Align
{
    left,
    centre,
    right,
};

struct Font
{
    std::string style = "Book";   // a DejaVu Sans style: "Book", "Bold", "Bold Oblique", "Condensed Bold" ...
    double size = 8;              // pixels (em size)
    double tracking = 0;          // extra pixels after every character
};

// The face is found by fontconfig by family and style and loaded by file
// without hinting; a face that is not DejaVu Sans with that style stops the
// program (exit 1), since any other would change the pictures.
double textWidth(Canvas& canvas, const Font& font, const std::string& text);
// Draws with the baseline at y; x is the left, centre or right end.
void text(Canvas& canvas, const Font& font, const std::string& text, double x, double baseline, Align align,
          const Colour& colour);
// Light letters with a dark edge above and a faint light edge below, as if cut
// into the panel and filled.
void engravedText(Canvas& canvas, const Font& font, const std::string& text, double x, double baseline,
                  Align align, const Colour& colour);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
// RGBA PNG, the alpha kept. False on a write error.
bool writePNG(Canvas& canvas, const std::string& path);
// 24-bit uncompressed BMP, rows bottom-up, alpha dropped over black. False on a write error.
bool writeBMP(Canvas& canvas, const std::string& path);

} // namespace PanelArt
