// Colour objects: components in a colour space, alpha last.
#pragma once

#include <CoreGraphics/CGColorSpace.h>

typedef struct CGColor* CGColorRef;

CG_EXTERN_C_BEGIN

// +1. Components are red, green, blue, alpha for an RGB space.
CG_EXTERN CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components);
CG_EXTERN CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CG_EXTERN CGColorRef CGColorRetain(CGColorRef colour);  // NULL tolerated
CG_EXTERN void CGColorRelease(CGColorRef colour);       // NULL tolerated
CG_EXTERN size_t CGColorGetNumberOfComponents(CGColorRef colour);
CG_EXTERN const CGFloat* CGColorGetComponents(CGColorRef colour);
CG_EXTERN CGFloat CGColorGetAlpha(CGColorRef colour);
CG_EXTERN CGColorSpaceRef CGColorGetColorSpace(CGColorRef colour);
CG_EXTERN bool CGColorEqualToColor(CGColorRef a, CGColorRef b);
CG_EXTERN CFTypeID CGColorGetTypeID(void);

CG_EXTERN_C_END
