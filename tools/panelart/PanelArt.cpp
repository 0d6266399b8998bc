// PanelArt: canvas, random numbers, surfaces and knobs.
//
//   Colours and canvas ...... rgb, mix, Canvas
//   Random .................. Random
//   Surfaces ................ fillRect, verticalGradient, brushedTexture, bevel, recess, screw
//   Knobs ................... polar, knobScale, knobFace
#include "tools/panelart/PanelArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace PanelArt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Converts degrees to radians. polar applies its own counter-clockwise sign to the result, while
// knobFace passes it straight to cairo_arc, where angles run clockwise on screen.
double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Clamps before rounding, so out-of-range results saturate instead of wrapping in the byte cast:
// 260.3 gives 255, -4 gives 0, and 127.5 gives 128 because lround rounds halves away from zero.
uint8_t clampByte(double v)
{
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

void circlePath(cairo_t* cr, double cx, double cy, double radius)
{
    // Starting a new sub-path stops cairo from drawing a straight line from the previous current
    // point to the circle's start, so several circles can share one path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_close_path(cr);
}

} // namespace

// ---------------------------------------------------------------------------
// Colours and canvas
// ---------------------------------------------------------------------------
Colour rgb(int red, int green, int blue, double alpha)
{
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour withAlpha(const Colour& c, double alpha)
{
    return {c.r, c.g, c.b, alpha};
}

void setSource(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

Canvas::Canvas(int width, int height)
    : w(width), h(height), image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(image))
{
}

Canvas::~Canvas()
{
    cairo_destroy(context);
    cairo_surface_destroy(image);
}

uint32_t* Canvas::row(int y)
{
    unsigned char* data = cairo_image_surface_get_data(image);
    // Rows are found by the surface's stride, which may exceed width × 4 bytes. y is not checked
    // and must lie in 0..height-1.
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(image));
}

void Canvas::paint(const Canvas& source, double x, double y)
{
    cairo_save(context);
    cairo_set_source_surface(context, source.image, x, y);
    cairo_paint(context);
    cairo_restore(context);
}

// ---------------------------------------------------------------------------
// Random
// ---------------------------------------------------------------------------
Random::Random(uint32_t seed)
    : state(seed ? seed : 0x9E3779B9u)
{
}

uint32_t Random::next()
{
    // xorshift keeps an all-zero state at zero forever and never reaches zero from a nonzero
    // state, which is why the constructor replaces a zero seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double Random::unit()
{
    // The top 24 bits times 2^-24 give multiples of 1/16777216 from 0 up to 1 − 2^-24, each exact
    // in a double, so 1.0 itself never occurs.
    return (next() >> 8) * (1.0 / 16777216.0);
}

double Random::signedUnit()
{
    return unit() * 2.0 - 1.0;
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------
void roundedRectPath(cairo_t* cr, const Rect& r, double radius)
{
    // The radius is capped at half the width and half the height: a 10 × 6 rectangle with radius 5
    // gets radius 3, so its short ends become semicircles.
    const double rad = std::min({radius, r.w / 2, r.h / 2});
    cairo_new_sub_path(cr);
    // A zero or negative radius, including one forced by a negative width or height, falls back to
    // a plain rectangle.
    if (rad <= 0) {
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        return;
    }
    // With y down, cairo's increasing angles turn clockwise on screen, so the corners go
    // top-right, bottom-right, bottom-left, top-left, and cairo joins each arc to the previous one
    // with a straight edge.
    cairo_arc(cr, r.right() - rad, r.y + rad, rad, -kPi / 2, 0);
    cairo_arc(cr, r.right() - rad, r.bottom() - rad, rad, 0, kPi / 2);
    cairo_arc(cr, r.x + rad, r.bottom() - rad, rad, kPi / 2, kPi);
    cairo_arc(cr, r.x + rad, r.y + rad, rad, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void fillRect(Canvas& canvas, const Rect& r, const Colour& c)
{
    cairo_t* cr = canvas.cr();
    setSource(cr, c);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
}

void verticalGradient(Canvas& canvas, const Rect& r, const Colour& top, const Colour& bottom)
{
    gradientBlock(canvas, r, 0, Axis::vertical, {{0, top}, {1, bottom}});
}

void gradientBlock(Canvas& canvas, const Rect& r, double radius, Axis axis, std::initializer_list<Stop> stops)
{
    cairo_t* cr = canvas.cr();
    // The pattern is in canvas coordinates, so its 0 and 1 stops fall exactly on the edges of r
    // along the chosen axis, and the colour is constant across the other axis.
    cairo_pattern_t* gradient = axis == Axis::vertical ? cairo_pattern_create_linear(0, r.y, 0, r.bottom())
                                                       : cairo_pattern_create_linear(r.x, 0, r.right(), 0);
    for (const Stop& stop : stops)
        cairo_pattern_add_color_stop_rgba(gradient, stop.at, stop.colour.r, stop.colour.g, stop.colour.b,
                                          stop.colour.a);
    cairo_set_source(cr, gradient);
    roundedRectPath(cr, r, radius);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void litDisc(Canvas& canvas, double cx, double cy, double radius, const Colour& light, const Colour& dark)
{
    cairo_t* cr = canvas.cr();
    // The inner circle is a point up and left of the centre, and the outer circle is 1.2 × radius.
    // For radius 10 the light stop sits at (cx − 3.5, cy − 4.5) and the dark stop 12 pixels out,
    // so the visible edge never reaches the full dark colour.
    cairo_pattern_t* shade =
        cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.45, 0, cx, cy, radius * 1.2);
    cairo_pattern_add_color_stop_rgba(shade, 0, light.r, light.g, light.b, light.a);
    cairo_pattern_add_color_stop_rgba(shade, 1, dark.r, dark.g, dark.b, dark.a);
    cairo_set_source(cr, shade);
    circlePath(cr, cx, cy, radius);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

void brushedTexture(Canvas& canvas, const Rect& r, uint32_t seed, double depth, int streak)
{
    // r is truncated to whole pixels and clipped to the canvas. Nothing is done when the clipped
    // area is empty.
    const int x0 = std::max(0, static_cast<int>(r.x));
    const int y0 = std::max(0, static_cast<int>(r.y));
    const int x1 = std::min(canvas.width(), static_cast<int>(r.right()));
    const int y1 = std::min(canvas.height(), static_cast<int>(r.bottom()));
    if (x1 <= x0 || y1 <= y0)
        return;
    // A streak below 1 counts as 1, which also keeps the later division by length away from zero.
    const int length = std::max(1, streak);
    const int span = x1 - x0;
    // A box average of uniform noise over n samples has a deviation of
    // 0.577 / sqrt(n); scaling it back keeps the streaks as strong as the grain.
    const double streakGain = std::sqrt(static_cast<double>(length)) / 0.577;
    Random random(seed);
    // The extra length samples let the window starting at each of the span columns read length
    // values without passing the end.
    std::vector<double> noise(static_cast<size_t>(span + length));
    // Raw pixel writes need the flush before them and cairo_surface_mark_dirty after them, so that
    // cairo's view of the surface matches the pixels.
    cairo_surface_flush(canvas.surface());
    for (int y = y0; y < y1; ++y) {
        // Every row draws fresh noise and its own rowShade, so neighbouring rows differ while each
        // row's streak value wanders slowly along x.
        for (double& n : noise)
            n = random.signedUnit();
        const double rowShade = random.signedUnit() * 0.5;
        double sum = 0;
        for (int i = 0; i < length; ++i)
            sum += noise[static_cast<size_t>(i)];
        uint32_t* pixels = canvas.row(y);
        for (int x = x0; x < x1; ++x) {
            const size_t i = static_cast<size_t>(x - x0);
            // The ±2 limit caps rare peaks of the rescaled average.
            const double streakValue = std::clamp(sum / length * streakGain, -2.0, 2.0);
            const double grain = noise[i] * 0.35;
            // The terms reach at most 0.55 × 2 + 0.45 × 0.5 + 0.35 = 1.675, so the shift is at
            // most 0.8375 × depth × 255. For depth 0.015 that is about 3.2 levels.
            const double delta = depth * 255.0 * (0.55 * streakValue + 0.45 * rowShade + grain) * 0.5;
            // Drops the sample leaving the window and adds the one entering it, so sum holds the
            // next column's window.
            sum += noise[i + static_cast<size_t>(length)] - noise[i];
            const uint32_t p = pixels[x];
            const double alpha = (p >> 24) / 255.0;
            const double shift = delta * alpha;   // premultiplied: keep colour within alpha
            const uint8_t a = static_cast<uint8_t>(p >> 24);
            // Because shift is scaled by alpha, a fully transparent pixel gets no shift and keeps
            // all-zero channels.
            const uint8_t red = std::min(a, clampByte(((p >> 16) & 0xFF) + shift));
            const uint8_t green = std::min(a, clampByte(((p >> 8) & 0xFF) + shift));
            const uint8_t blue = std::min(a, clampByte((p & 0xFF) + shift));
            pixels[x] = (uint32_t(a) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
        }
    }
    cairo_surface_mark_dirty(canvas.surface());
}

void bevel(Canvas& canvas, const Rect& r, int width, const Colour& light, const Colour& shadow)
{
    for (int i = 0; i < width; ++i) {
        // The edge fades inwards from full strength on the outer ring: width 2 gives 1.0 and 0.7,
        // and width 3 gives 1.0, 0.8 and 0.6.
        const double fade = 1.0 - static_cast<double>(i) / width * 0.6;
        const Rect e{r.x + i, r.y + i, r.w - 2 * i, r.h - 2 * i};
        fillRect(canvas, {e.x, e.y, e.w, 1}, withAlpha(light, light.a * fade));
        fillRect(canvas, {e.x, e.y + 1, 1, e.h - 1}, withAlpha(light, light.a * fade));
        // The bottom row starts one pixel in and the right column stops above the bottom row. The
        // top-left, top-right and bottom-left corner pixels therefore stay light, and only the
        // bottom-right one takes the shadow.
        fillRect(canvas, {e.x + 1, e.bottom() - 1, e.w - 1, 1}, withAlpha(shadow, shadow.a * fade));
        fillRect(canvas, {e.right() - 1, e.y + 1, 1, e.h - 2}, withAlpha(shadow, shadow.a * fade));
    }
}

void recess(Canvas& canvas, const Rect& r, double radius, const Colour& floor, double depth)
{
    cairo_t* cr = canvas.cr();
    // The lit lower lip, then the dark cut edge, then the floor inside it.
    setSource(cr, rgb(255, 255, 255, 0.10 * depth));
    // Half a pixel wider on each side and shifted half a pixel down, the lip shows 1.5 pixels
    // below r and half a pixel at each side, and is hidden above once the dark edge covers r.
    roundedRectPath(cr, {r.x - 0.5, r.y + 0.5, r.w + 1, r.h + 1}, radius + 0.5);
    cairo_fill(cr);
    // The cap keeps alpha at 1 for any depth above 4/3.
    setSource(cr, rgb(0, 0, 0, std::min(1.0, 0.75 * depth)));
    roundedRectPath(cr, r, radius);
    cairo_fill(cr);
    const Rect inner = r.inset(1);
    setSource(cr, floor);
    roundedRectPath(cr, inner, std::max(0.0, radius - 1));
    cairo_fill(cr);

    // The inner shadow falls from the upper edge.
    cairo_save(cr);
    roundedRectPath(cr, inner, std::max(0.0, radius - 1));
    cairo_clip(cr);
    // The shadow fades over at most 4 pixels, and over fewer for a floor under 8 pixels tall.
    // cairo_paint below covers only the clipped floor.
    const double fall = std::min(4.0, inner.h / 2);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, inner.y, 0, inner.y + fall);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.45 * depth);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
}

void screw(Canvas& canvas, double cx, double cy, double radius, double slotDegrees)
{
    cairo_t* cr = canvas.cr();
    setSource(cr, rgb(0, 0, 0, 0.55));
    circlePath(cr, cx + 0.5, cy + 0.8, radius + 0.6);
    cairo_fill(cr);

    litDisc(canvas, cx, cy, radius, rgb(199, 201, 204), rgb(77, 79, 84));

    setSource(cr, rgb(10, 10, 12, 0.8));
    cairo_set_line_width(cr, 0.6);
    // A 0.6-wide stroke centred 0.3 inside the edge darkens just the outer 0.6 pixels of the disc.
    circlePath(cr, cx, cy, radius - 0.3);
    cairo_stroke(cr);

    double x0, y0, x1, y1;
    // Opposite points at 0.8 × radius give a slot through the centre, and the butt caps end it
    // exactly there.
    polar(cx, cy, radius * 0.8, slotDegrees, x0, y0);
    polar(cx, cy, radius * 0.8, slotDegrees + 180, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    setSource(cr, rgb(255, 255, 255, 0.35));
    cairo_set_line_width(cr, radius * 0.34);
    // The light copy is drawn first, shifted down and right, and the dark slot then covers most of
    // it, leaving a thin highlight along one side.
    cairo_move_to(cr, x0 + 0.4, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.4, y1 + 0.5);
    cairo_stroke(cr);
    setSource(cr, rgb(14, 14, 16, 0.95));
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------------
// Knobs
// ---------------------------------------------------------------------------
void polar(double cx, double cy, double radius, double degrees, double& x, double& y)
{
    x = cx + radius * std::cos(radians(degrees));
    // Subtracting the sine makes positive angles turn counter-clockwise on screen, so 90 degrees
    // points straight up.
    y = cy - radius * std::sin(radians(degrees));
}

void knobScale(Canvas& canvas, double cx, double cy, const KnobScale& scale, const Colour& colour)
{
    cairo_t* cr = canvas.cr();
    setSource(cr, colour);
    cairo_set_line_width(cr, scale.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // There are divisions + 1 marks, both ends included, and divisions must be nonzero. With the
    // defaults, mark i sits at 225 − 27i degrees, so mark 5 points straight up.
    for (int i = 0; i <= scale.divisions; ++i) {
        const double degrees = scale.startDegrees + scale.sweepDegrees * i / scale.divisions;
        // The centre mark is major only for an even count of divisions, since i × 2 must equal it
        // exactly. All marks form one path, stroked once.
        const bool major = i == 0 || i == scale.divisions || (scale.majorAtCentre && i * 2 == scale.divisions);
        double x0, y0, x1, y1;
        polar(cx, cy, major ? scale.majorInner : scale.inner, degrees, x0, y0);
        polar(cx, cy, scale.outer, degrees, x1, y1);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    }
    cairo_stroke(cr);
}

void knobFace(Canvas& canvas, double cx, double cy, const KnobFace& face)
{
    cairo_t* cr = canvas.cr();
    const double r = face.radius;

    // A soft shadow cast down and to the right.
    for (int i = 0; i < 4; ++i) {
        setSource(cr, rgb(0, 0, 0, 0.16));
        // Four discs at alpha 0.16, each 0.6 smaller than the last, overlap. The outer ring gets
        // 0.16, while the area under all four gets 1 − 0.84^4 ≈ 0.50.
        circlePath(cr, cx + 0.8, cy + 1.4, r + 1.8 - i * 0.6);
        cairo_fill(cr);
    }

    setSource(cr, face.rim);
    circlePath(cr, cx, cy, r);
    cairo_fill(cr);

    // Knurled skirt: short notches just inside the rim.
    const double body = r - face.rimWidth;
    if (face.grooves > 0) {
        cairo_set_line_width(cr, 0.7);
        for (int i = 0; i < face.grooves; ++i) {
            double x0, y0, x1, y1;
            const double a = 360.0 * i / face.grooves;
            polar(cx, cy, body + 0.2, a, x0, y0);
            polar(cx, cy, r - 0.2, a, x1, y1);
            setSource(cr, rgb(120, 124, 130, 0.55));
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_stroke(cr);
        }
    }

    // The lit top covers radius body only, so the notches stay visible in the rim band between
    // body and r.
    litDisc(canvas, cx, cy, body, face.metalLight, face.metalDark);

    // Turning rings of the machined top.
    cairo_set_line_width(cr, 0.5);
    int ring = 0;
    // Rings start at 1.5 and step by 0.9 while below body − 0.6, alternating dark and light. The
    // default body of 10.4 gives radii 1.5 to 9.6, ten rings.
    for (double radius = 1.5; radius < body - 0.6; radius += 0.9, ++ring) {
        setSource(cr, (ring % 2) ? rgb(255, 255, 255, 0.05) : rgb(0, 0, 0, 0.06));
        circlePath(cr, cx, cy, radius);
        cairo_stroke(cr);
    }

    // A soft specular spot where the light meets the top.
    cairo_pattern_t* spot = cairo_pattern_create_radial(cx - r * 0.32, cy - r * 0.4, 0, cx - r * 0.32, cy - r * 0.4, r * 0.55);
    // The spot fades from 0.28 white at a point up and left of the centre to clear at 0.55 ×
    // radius from it, and is filled only within the metal top.
    cairo_pattern_add_color_stop_rgba(spot, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(spot, 1, 1, 1, 1, 0);
    cairo_set_source(cr, spot);
    circlePath(cr, cx, cy, body);
    cairo_fill(cr);
    cairo_pattern_destroy(spot);

    // The light catches the upper left of the chamfer, the lower right falls dark.
    cairo_set_line_width(cr, 0.9);
    setSource(cr, rgb(255, 255, 255, 0.6));
    cairo_new_sub_path(cr);
    // These angles go straight to cairo, where they run clockwise on screen. So 160 to 290 sweeps
    // from the left through the top, and −20 to 110 from the right through the bottom. New
    // sub-paths keep the two arcs unjoined.
    cairo_arc(cr, cx, cy, body - 0.45, radians(160), radians(290));
    cairo_stroke(cr);
    setSource(cr, rgb(0, 0, 0, 0.35));
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, body - 0.45, radians(-20), radians(110));
    cairo_stroke(cr);
}

} // namespace PanelArt
