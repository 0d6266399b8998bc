// Attribute keys of attributed strings laid out by Core Text.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreGraphics/CGBase.h>

enum CTUnderlineStyle : int32_t {
  kCTUnderlineStyleNone = 0x00,
  kCTUnderlineStyleSingle = 0x01,
  kCTUnderlineStyleThick = 0x02,
  kCTUnderlineStyleDouble = 0x09,
};

CG_EXTERN_C_BEGIN

CG_EXTERN const CFStringRef kCTFontAttributeName;             // CTFont; Helvetica 12 when absent
CG_EXTERN const CFStringRef kCTForegroundColorAttributeName;  // CGColor; opaque black when absent
CG_EXTERN const CFStringRef kCTUnderlineStyleAttributeName;   // CFNumber holding a CTUnderlineStyle

CG_EXTERN_C_END
