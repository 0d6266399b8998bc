// Lines of attributed text: layout by advances and drawing through cairo.
#include "coretext/CTInternal.h"

#include <CoreFoundation/CFAttributedString.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <cmath>

namespace axoct {

// The class every CTLine is made from; CTLineGetTypeID registers it and returns the resulting type
// ID.
AxoCFClass lineClass = AxoCFCppClass<CTLine>("CTLine");

namespace {

// Characters below this value are control characters: layout gives them no glyph and no advance.
constexpr uint32_t kFirstPrintable = 0x20;
// The character drawn from the run's own font when neither that font nor the fallback face has a
// glyph for a character.
constexpr uint32_t kReplacement = 0xFFFD;

// A decoded character plus the UTF-16 index it starts at, so attribute ranges, which count UTF-16
// units, can be matched to decoded characters.
struct CodePoint {
  uint32_t value;
  CFIndex utf16Index;
};

// Decodes UTF-8 (which the string has already checked) keeping the UTF-16
// index each character starts at, the unit attribute ranges count in.
std::vector<CodePoint> decode(const std::string& text) {
  std::vector<CodePoint> out;
  CFIndex utf16 = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of continuation bytes: 0 below 0x80, 1 below 0xE0, 2 below
    // 0xF0, otherwise 3. The count is clamped to the bytes left, so a cut-off sequence at the end
    // never reads past the string.
    const size_t extra = std::min<size_t>(lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3, text.size() - i - 1);
    constexpr unsigned char kLeadMasks[4] = {0x7F, 0x1F, 0x0F, 0x07};
    uint32_t value = lead & kLeadMasks[extra];
    for (size_t k = 1; k <= extra; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back({value, utf16});
    // Characters at or above 0x10000 take a surrogate pair in UTF-16. For example, a character
    // beyond the BMP at index 0 puts the next character at index 2.
    utf16 += value >= 0x10000 ? 2 : 1;
    i += extra + 1;
  }
  return out;
}

// Created once and kept for the process. Runs with no usable font attribute retain this font.
CTFontRef defaultFont() {
  static CTFontRef font = [] {
    CFStringRef name = CFSTR("Helvetica");
    return CTFontCreateWithName(name, 12, nullptr);
  }();
  return font;
}

void layoutRun(CTLine::Run& run, const std::vector<CodePoint>& text, size_t begin, size_t end, double& pen) {
  run.start = pen;
  for (size_t i = begin; i < end; ++i) {
    const uint32_t c = text[i].value;
    if (c < kFirstPrintable) continue;  // control characters take no room
    CTFontRef font = run.font;
    // A glyph index of 0 is taken to mean the font lacks the character.
    unsigned glyph = font->face->glyphFor(c);
    if (glyph == 0) {
      // Characters the font lacks come from the fallback face, as the
      // platform substitutes fonts too.
      if (!run.fallback && fallbackFace()) {
        // The fallback font is made lazily, at most once per run, at the run font's size. The run
        // owns it, and the destructor releases it.
        CTFont* fallback = AxoCFNew<CTFont>(fontClass);
        fallback->face = fallbackFace();
        fallback->size = run.font->size;
        run.fallback = fallback;
      }
      const unsigned alternative = run.fallback ? run.fallback->face->glyphFor(c) : 0;
      if (alternative != 0) {
        font = run.fallback;
        glyph = alternative;
      } else {
        // This replacement glyph comes from the run's own font and may itself be 0.
        glyph = font->face->glyphFor(kReplacement);
      }
    }
    run.glyphs.push_back({font, glyph, pen});
    // Advances are in font units, scaled by size / unitsPerEm. For example, a 600-unit advance at
    // 12 pt with a 1000-unit em gives 7.2 points.
    pen += font->face->advanceUnits(glyph) * font->scale();
  }
  run.width = pen - run.start;
}

// The device box text of this line can reach, in text space before the
// text matrix: the advance width and a generous band around the baseline.
void textExtents(const CTLine* line, double& x0, double& y0, double& x1, double& y1) {
  double size = 0;
  for (const CTLine::Run& run : line->runs) size = std::max<double>(size, run.font->size);
  x0 = -size;
  x1 = line->width + size;
  y0 = -2 * size;
  y1 = 2 * size;
}

}  // namespace
}  // namespace axoct

using namespace axoct;
using namespace axocg;

const CFStringRef kCTFontAttributeName = CFSTR("NSFont");
const CFStringRef kCTForegroundColorAttributeName = CFSTR("CTForegroundColor");
const CFStringRef kCTUnderlineStyleAttributeName = CFSTR("NSUnderline");

CTLine::~CTLine() {
  for (Run& run : runs) {
    release(run.font);
    release(run.fallback);
    release(run.colour);
  }
}

CFTypeID CTLineGetTypeID(void) { return AxoCFRegisterClass(&lineClass); }

// Each attribute range becomes one Run, with the pen carried from run to run. The loop ends when
// either the attribute length or the decoded text runs out, whichever comes first.
CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef string) {
  if (!string) return nullptr;
  const std::vector<CodePoint> text = decode(utf8Of(CFAttributedStringGetString(string)));
  const CFIndex length = CFAttributedStringGetLength(string);
  CTLine* line = AxoCFNew<CTLine>(lineClass);
  double pen = 0;
  size_t next = 0;
  CFIndex location = 0;
  while (location < length && next < text.size()) {
    CFRange range = CFRangeMake(location, length - location);
    CFDictionaryRef attributes = CFAttributedStringGetAttributes(string, location, &range);
    // If the effective range comes back empty, the rest of the string is treated as one run. This
    // keeps the loop moving forward.
    const CFIndex runEnd = range.length > 0 ? range.location + range.length : length;
    CTLine::Run run;
    const void* font = attributes ? CFDictionaryGetValue(attributes, kCTFontAttributeName) : nullptr;
    // Any value that is not a CTFont falls back to the default font. The font is retained either
    // way, and ~CTLine releases it.
    run.font = retain(AxoCFCast<CTFont>(font, fontClass) ? static_cast<CTFontRef>(font) : defaultFont());
    const void* colour = attributes ? CFDictionaryGetValue(attributes, kCTForegroundColorAttributeName) : nullptr;
    if (AxoCFCast<CGColor>(colour, colorClass)) run.colour = retain(static_cast<CGColorRef>(const_cast<void*>(colour)));
    const void* underline = attributes ? CFDictionaryGetValue(attributes, kCTUnderlineStyleAttributeName) : nullptr;
    // Only a CFNumber sets the underline style; a value of any other type leaves the run without
    // an underline.
    if (underline && CFGetTypeID(underline) == CFNumberGetTypeID())
      CFNumberGetValue(static_cast<CFNumberRef>(underline), kCFNumberSInt32Type, &run.underline);
    size_t end = next;
    while (end < text.size() && text[end].utf16Index < runEnd) ++end;
    layoutRun(run, text, next, end, pen);
    // The line keeps a copy of the Run, and with it the retained references, which ~CTLine
    // releases.
    line->runs.push_back(run);
    next = end;
    location = runEnd;
  }
  line->width = pen;
  return line;
}

// Takes the largest ascent, descent and leading over the runs' own fonts. Runs with no glyphs
// (only control characters) are skipped, and fallback fonts are not counted. A null line gives
// zeros.
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading) {
  CGFloat a = 0, d = 0, l = 0;
  if (line) {
    for (const CTLine::Run& run : line->runs) {
      if (run.glyphs.empty()) continue;
      a = std::max(a, CTFontGetAscent(run.font));
      d = std::max(d, CTFontGetDescent(run.font));
      l = std::max(l, CTFontGetLeading(run.font));
    }
  }
  if (ascent) *ascent = a;
  if (descent) *descent = d;
  if (leading) *leading = l;
  return line ? line->width : 0;
}

// Control characters get no glyphs, so this count can be smaller than the character count.
CFIndex CTLineGetGlyphCount(CTLineRef line) {
  if (!line) return 0;
  CFIndex count = 0;
  for (const CTLine::Run& run : line->runs) count += CFIndex(run.glyphs.size());
  return count;
}

void CTLineDraw(CTLineRef line, CGContextRef context) {
  if (!line || !context) return;
  const GState& s = context->state();
  // Glyph space (y up) -> text matrix (its translation is the text
  // position) -> user space -> device.
  cairo_matrix_t textToDevice;
  const cairo_matrix_t text = toCairo(context->textMatrix);
  // Multiplying text by the CTM applies the text matrix first and then the CTM.
  cairo_matrix_multiply(&textToDevice, &text, &s.ctm);
  // When the line has no width or the matrix cannot be inverted, nothing is drawn, but the text
  // position below still advances.
  if (isInvertible(textToDevice) && line->width > 0) {
    cairo_t* cr = context->cr;
    double x0, y0, x1, y1;
    textExtents(line, x0, y0, x1, y1);
    PathKeeper keep(cr);
    PixelAccess access(context, deviceBox(context, x0, y0, x1, y1, textToDevice));
    cairo_save(cr);
    cairo_set_matrix(cr, &textToDevice);
    // Glyph antialiasing needs both the should and the allows flags of the graphics state.
    const bool smooth = s.shouldAntialias && s.allowsAntialias;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Hinting is turned off so glyphs land at the unhinted advances that layoutRun measured.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    for (const CTLine::Run& run : line->runs) {
      RGBA colour;
      if (run.colour) colour = run.colour->rgba;
      // The run colour's alpha is multiplied by the context's alpha.
      cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a * s.alpha);
      for (size_t i = 0; i < run.glyphs.size();) {
        CTFontRef font = run.glyphs[i].font;
        size_t end = i;
        std::vector<cairo_glyph_t> glyphs;
        // Gathers consecutive glyphs that share a font, so a run that switches fonts makes one
        // show-glyphs call per stretch. For example, glyphs in fonts F, F, B, F need three calls.
        while (end < run.glyphs.size() && run.glyphs[end].font == font) {
          glyphs.push_back(cairo_glyph_t{run.glyphs[end].index, run.glyphs[end].x, 0});
          ++end;
        }
        cairo_set_font_face(cr, font->face->cairoFace);
        // Glyph outlines are y-up at the font's size.
        cairo_matrix_t fontMatrix;
        // The y scale is negative to match the y-up text space set above.
        cairo_matrix_init_scale(&fontMatrix, font->size, -font->size);
        cairo_set_font_matrix(cr, &fontMatrix);
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        i = end;
      }
      if (run.underline != kCTUnderlineStyleNone && run.width > 0) {
        // Each bar is one thickness high and centred on the font's underline position. Thick
        // doubles the thickness. Double adds a second bar one thickness further down. For example,
        // with position -2 and thickness 1, the bars span y -2.5 to -1.5 and -4.5 to -3.5.
        const double position = CTFontGetUnderlinePosition(run.font);
        const double thickness =
            CTFontGetUnderlineThickness(run.font) * (run.underline == kCTUnderlineStyleThick ? 2 : 1);
        cairo_new_path(cr);
        cairo_rectangle(cr, run.start, position - thickness / 2, run.width, thickness);
        if (run.underline == kCTUnderlineStyleDouble)
          cairo_rectangle(cr, run.start, position - thickness * 2.5, run.width, thickness);
        cairo_fill(cr);
      }
    }
    cairo_restore(cr);
    // Only lines that actually drew are counted.
    context->count(kAxoCGCallDrawText);
  }
  // The position moves on by the advance, in text space.
  context->textMatrix.tx += context->textMatrix.a * line->width;
  context->textMatrix.ty += context->textMatrix.b * line->width;
}
