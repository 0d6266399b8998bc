// Lines of attributed text: glyphs placed by their advances, without kerning.
#pragma once

#include <CoreFoundation/CFAttributedString.h>
#include <CoreText/CTFont.h>

typedef const struct CTLine* CTLineRef;

CG_EXTERN_C_BEGIN

CG_EXTERN CFTypeID CTLineGetTypeID(void);
// +1. NULL for NULL.
CG_EXTERN CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef string);
// Draws at the context's text position through the text matrix and the
// transform, in each run's own colour, honouring clip, alpha and the
// antialiasing flag, and advances the text position by the line's width.
CG_EXTERN void CTLineDraw(CTLineRef line, CGContextRef context);
// The width (the sum of the advances, 0 for an empty line); ascent, descent
// and leading (each may be NULL) are the largest of the fonts used.
CG_EXTERN double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading);
CG_EXTERN CFIndex CTLineGetGlyphCount(CTLineRef line);

CG_EXTERN_C_END
