// Private model of the Core Text stand-in.
#pragma once

#include <CoreText/CoreText.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "coregraphics/CGInternal.h"

namespace axoct {

// One installed face, shared by every font made from it; lives for the process.
struct Face {
  std::string file;
  int index = 0;
  std::string family;
  std::string postScriptName;
  bool bold = false;
  bool italic = false;
  FT_Face ft = nullptr;
  std::vector<unsigned char> fileBytes;  // what ft reads
  cairo_font_face_t* cairoFace = nullptr;
  // Font units.
  double unitsPerEm = 1000;
  double ascender = 0, descender = 0, lineGap = 0;
  double capHeight = 0, xHeight = 0;
  double underlinePosition = 0, underlineThickness = 0;

  unsigned glyphFor(uint32_t codePoint) const;
  double advanceUnits(unsigned glyph) const;
};

// The face for a family name (pinned aliases, installed families, fallback)
// with the wanted traits; NULL when the family has no face with exactly
// those traits and `exact` is set.
const Face* resolveFace(const std::string& name, bool bold, bool italic, bool exact);
// The face of the resolved family with the given traits only; NULL when none.
const Face* faceOfFamily(const std::string& family, bool bold, bool italic);
// The face whose PostScript name this is, or NULL.
const Face* faceByPostScriptName(const std::string& name);
// The face used for characters the run's font has no glyph for.
const Face* fallbackFace();

std::string utf8Of(CFStringRef string);

extern AxoCFClass fontClass;
extern AxoCFClass fontDescriptorClass;
extern AxoCFClass lineClass;

}  // namespace axoct

struct CTFont : AxoCFObject {
  const axoct::Face* face = nullptr;
  CGFloat size = 12;
  double scale() const { return size / face->unitsPerEm; }
};

struct CTFontDescriptor : AxoCFObject {
  const axoct::Face* face = nullptr;
  CGFloat size = 0;
};

struct CTLine : AxoCFObject {
  struct Glyph {
    CTFontRef font;  // a font of the line's runs, or the fallback font
    unsigned index;
    double x;  // pen position along the baseline, points
  };
  struct Run {
    CTFontRef font = nullptr;     // retained
    CTFontRef fallback = nullptr; // retained when used
    CGColorRef colour = nullptr;  // retained; NULL draws black
    int32_t underline = kCTUnderlineStyleNone;
    double start = 0, width = 0;
    std::vector<Glyph> glyphs;
  };
  std::vector<Run> runs;
  double width = 0;
  ~CTLine();
};
