// PanelArt: text in DejaVu Sans, found through fontconfig and loaded by file.
#include "tools/panelart/PanelArt.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <map>

namespace PanelArt {

namespace {

// The family fontconfig matches must equal this string exactly, or faceFor stops the program.
constexpr const char* kFamily = "DejaVu Sans";

// The faces of the styles used so far, kept for the program's life and
// released at its end, so that a leak checker sees nothing left.
struct FaceCache
{
    struct Loaded
    {
        FT_Face ft;
        cairo_font_face_t* face;
    };
    FT_Library library = nullptr;
    std::map<std::string, Loaded> faces;

    // The order matters. The cairo faces are released and cairo's static data reset before any
    // FreeType face is freed, and the library is shut down only after all its faces are gone.
    ~FaceCache()
    {
        for (auto& entry : faces)
            cairo_font_face_destroy(entry.second.face);
        // Cairo's font caches still refer to the faces until they are reset.
        cairo_debug_reset_static_data();
        for (auto& entry : faces)
            FT_Done_Face(entry.second.ft);
        if (library)
            FT_Done_FreeType(library);
        FcFini();
    }
};

cairo_font_face_t* faceFor(const std::string& style)
{
    // The cache is built on the first call and destroyed at program exit. Faces therefore live
    // until then, and callers never own the returned pointer.
    static FaceCache cache;
    FT_Library& library = cache.library;
    const auto found = cache.faces.find(style);
    if (found != cache.faces.end())
        return found->second.face;

    // FreeType is started once, by the first style not found in the cache.
    if (!library && FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "panelart: FreeType does not start\n");
        std::exit(1);
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    // FcFontMatch returns the closest installed font, which need not have the family or style
    // asked for; the exact comparisons below reject any other.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);

    FcChar8* family = nullptr;
    FcChar8* matchedStyle = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    const bool usable = match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                        FcPatternGetString(match, FC_STYLE, 0, &matchedStyle) == FcResultMatch &&
                        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                        std::string(reinterpret_cast<char*>(family)) == kFamily &&
                        std::string(reinterpret_cast<char*>(matchedStyle)) == style;
    if (!usable) {
        std::fprintf(stderr, "panelart: no %s %s face installed\n", kFamily, style.c_str());
        std::exit(1);
    }
    // A match without an index leaves index 0, the first face in the file.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FT_Face ft = nullptr;
    if (FT_New_Face(library, reinterpret_cast<char*>(file), index, &ft) != 0) {
        std::fprintf(stderr, "panelart: cannot load %s\n", reinterpret_cast<char*>(file));
        std::exit(1);
    }
    FcPatternDestroy(match);
    // Glyphs load without hinting, so their outlines do not vary with a machine's hinting
    // settings.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
    // The entry is keyed by the requested style, so later calls with that style skip fontconfig
    // and FreeType.
    cache.faces[style] = {ft, face};
    return face;
}

// Fixed rendering, so that no user setting of fontconfig reaches the pixels.
void useFont(cairo_t* cr, const Font& font)
{
    cairo_set_font_face(cr, faceFor(font.style));
    cairo_set_font_size(cr, font.size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    // Rendering uses grey antialiasing with outline and metric hinting off. The subpixel order
    // matters only for subpixel antialiasing, which is not chosen here.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double advance(cairo_t* cr, char c)
{
    const char glyph[2] = {c, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, glyph, &extents);
    // Each character is measured alone, so no kerning between pairs enters the width. drawAt
    // advances by the same amounts, which keeps measured and drawn text the same length.
    return extents.x_advance;
}

// Texts are ASCII labels; tracking is applied between single characters.
double measure(cairo_t* cr, const Font& font, const std::string& text)
{
    double width = 0;
    for (char c : text)
        width += advance(cr, c) + font.tracking;
    // Tracking counts only between characters: advances 5 and 6 with tracking 0.8 give 5 + 0.8 + 6
    // = 11.8. An empty text measures 0.
    return text.empty() ? 0 : width - font.tracking;
}

void drawAt(cairo_t* cr, const Font& font, const std::string& text, double x, double baseline)
{
    for (char c : text) {
        const char glyph[2] = {c, 0};
        // Each character is placed at its own computed x rather than at cairo's current point, so
        // the spacing follows measure exactly.
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, glyph);
        x += advance(cr, c) + font.tracking;
    }
}

double startFor(cairo_t* cr, const Font& font, const std::string& text, double x, Align align)
{
    switch (align) {
    case Align::left:
        return x;
    case Align::centre:
        // Centring subtracts half the measured width, so x marks the middle of the text.
        return x - measure(cr, font, text) / 2;
    case Align::right:
        return x - measure(cr, font, text);
    }
    return x;
}

} // namespace

double textWidth(Canvas& canvas, const Font& font, const std::string& text)
{
    cairo_t* cr = canvas.cr();
    // Saving and restoring keeps the font face, size and options from staying on the canvas's
    // context.
    cairo_save(cr);
    useFont(cr, font);
    const double width = measure(cr, font, text);
    cairo_restore(cr);
    return width;
}

void text(Canvas& canvas, const Font& font, const std::string& text, double x, double baseline, Align align,
          const Colour& colour)
{
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    useFont(cr, font);
    setSource(cr, colour);
    // The start is measured after useFont, since measure reads the context's current font.
    drawAt(cr, font, text, startFor(cr, font, text, x, align), baseline);
    cairo_restore(cr);
}

void engravedText(Canvas& canvas, const Font& font, const std::string& label, double x, double baseline,
                  Align align, const Colour& colour)
{
    // A dark copy 0.7 above, a faint light copy 0.8 below, then the letters. Each later pass
    // covers the earlier ones, so only their edges show.
    text(canvas, font, label, x, baseline - 0.7, align, rgb(0, 0, 0, 0.75));
    text(canvas, font, label, x, baseline + 0.8, align, rgb(255, 255, 255, 0.10));
    text(canvas, font, label, x, baseline, align, colour);
}

} // namespace PanelArt
