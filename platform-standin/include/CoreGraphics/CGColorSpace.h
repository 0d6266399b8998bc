// Colour spaces. Every RGB space is treated as sRGB and passes values through
// unchanged: the stand-in does no colour management.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreGraphics/CGBase.h>

typedef struct CGColorSpace* CGColorSpaceRef;

enum CGColorSpaceModel : int32_t {
  kCGColorSpaceModelUnknown = -1,
  kCGColorSpaceModelMonochrome = 0,
  kCGColorSpaceModelRGB = 1,
};

CG_EXTERN_C_BEGIN

CG_EXTERN const CFStringRef kCGColorSpaceGenericRGB;
CG_EXTERN const CFStringRef kCGColorSpaceSRGB;

// +1. NULL for a name the stand-in does not know.
CG_EXTERN CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name);
CG_EXTERN CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
CG_EXTERN CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);  // NULL tolerated
CG_EXTERN void CGColorSpaceRelease(CGColorSpaceRef space);            // NULL tolerated
CG_EXTERN size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
CG_EXTERN CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
CG_EXTERN CFTypeID CGColorSpaceGetTypeID(void);

CG_EXTERN_C_END
