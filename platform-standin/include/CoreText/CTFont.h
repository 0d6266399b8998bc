// Fonts by family name and size, with bold and italic copies and metrics.
// Names resolve through fontconfig, with the families the toolkits ask for
// pinned to installed ones: "Helvetica" and "Arial" to Liberation Sans,
// "Times" to Liberation Serif, "Courier" to Liberation Mono, "Monaco" and
// "Menlo" to DejaVu Sans Mono; an installed family is used as it is; any
// other name gets DejaVu Sans (the platform too substitutes a fallback).
// PostScript names ("LiberationSans-Bold") and a known family with a style
// suffix ("Helvetica-Bold", "-Italic", "-Oblique", "-BoldOblique") name faces.
#pragma once

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFBase.h>
#include <CoreGraphics/CoreGraphics.h>

typedef const struct CTFont* CTFontRef;
typedef const struct CTFontDescriptor* CTFontDescriptorRef;

typedef uint32_t CTFontSymbolicTraits;
enum : uint32_t {
  kCTFontItalicTrait = 1u << 0,
  kCTFontBoldTrait = 1u << 1,
};

enum CTFontOrientation : uint32_t {
  kCTFontOrientationDefault = 0,
  kCTFontOrientationHorizontal = 1,
  kCTFontOrientationVertical = 2,
};

CG_EXTERN_C_BEGIN

CG_EXTERN CFTypeID CTFontGetTypeID(void);
// +1. size 0 means 12 points. NULL for a NULL name; the matrix must be NULL.
CG_EXTERN CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix);
// +1 font of the descriptor's face; size 0 takes the descriptor's size.
CG_EXTERN CTFontRef CTFontCreateWithFontDescriptor(CTFontDescriptorRef descriptor, CGFloat size,
                                                   const CGAffineTransform* matrix);
// +1 face of the same family whose bold and italic traits are
// (font's & ~mask) | (value & mask); NULL when the family has no such face.
// size 0 keeps the font's size.
CG_EXTERN CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                                       CTFontSymbolicTraits value, CTFontSymbolicTraits mask);
CG_EXTERN CTFontDescriptorRef CTFontCopyFontDescriptor(CTFontRef font);  // +1
CG_EXTERN CFStringRef CTFontCopyFamilyName(CTFontRef font);              // +1
CG_EXTERN CFStringRef CTFontCopyPostScriptName(CTFontRef font);          // +1
CG_EXTERN CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font);

// Metrics in points at the font's size. Descent is positive; the underline
// position is negative below the baseline.
CG_EXTERN CGFloat CTFontGetSize(CTFontRef font);
CG_EXTERN CGFloat CTFontGetAscent(CTFontRef font);
CG_EXTERN CGFloat CTFontGetDescent(CTFontRef font);
CG_EXTERN CGFloat CTFontGetLeading(CTFontRef font);
CG_EXTERN CGFloat CTFontGetCapHeight(CTFontRef font);
CG_EXTERN CGFloat CTFontGetXHeight(CTFontRef font);
CG_EXTERN CGFloat CTFontGetUnderlinePosition(CTFontRef font);
CG_EXTERN CGFloat CTFontGetUnderlineThickness(CTFontRef font);

// Glyphs of UTF-16 characters (surrogate pairs give one glyph and a 0 after
// it); false when any character has no glyph in this font (its glyph is 0).
CG_EXTERN bool CTFontGetGlyphsForCharacters(CTFontRef font, const UniChar* characters, CGGlyph* glyphs,
                                            CFIndex count);
// Horizontal advances in points; answers their sum. advances may be NULL.
CG_EXTERN double CTFontGetAdvancesForGlyphs(CTFontRef font, CTFontOrientation orientation, const CGGlyph* glyphs,
                                            CGSize* advances, CFIndex count);

// +1 array of the family names fonts can be made with: the installed
// families and the pinned names above, sorted.
CG_EXTERN CFArrayRef CTFontManagerCopyAvailableFontFamilyNames(void);

CG_EXTERN_C_END
