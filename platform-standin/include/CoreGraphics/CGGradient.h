// Colour gradients for CGContextDrawLinearGradient.
#pragma once

#include <CoreFoundation/CFArray.h>
#include <CoreGraphics/CGColor.h>

typedef struct CGGradient* CGGradientRef;

typedef uint32_t CGGradientDrawingOptions;
enum : uint32_t {
  kCGGradientDrawsBeforeStartLocation = 1u << 0,
  kCGGradientDrawsAfterEndLocation = 1u << 1,
};

CG_EXTERN_C_BEGIN

// +1. `components` holds count x 4 RGBA values; `locations` count values in
// 0..1 (NULL: evenly spaced from 0 to 1). NULL for count 0.
CG_EXTERN CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* components,
                                                            const CGFloat* locations, size_t count);
// +1. `colours` holds CGColors; NULL when it is empty or holds anything else.
CG_EXTERN CGGradientRef CGGradientCreateWithColors(CGColorSpaceRef space, CFArrayRef colours,
                                                   const CGFloat* locations);
CG_EXTERN CGGradientRef CGGradientRetain(CGGradientRef gradient);  // NULL tolerated
CG_EXTERN void CGGradientRelease(CGGradientRef gradient);          // NULL tolerated
CG_EXTERN CFTypeID CGGradientGetTypeID(void);

CG_EXTERN_C_END
