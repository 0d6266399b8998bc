// Font descriptors: a face and a size, for making the font again elsewhere.
#pragma once

#include <CoreText/CTFont.h>

CG_EXTERN_C_BEGIN

CG_EXTERN const CFStringRef kCTFontNameAttribute;        // CFString: PostScript name
CG_EXTERN const CFStringRef kCTFontFamilyNameAttribute;  // CFString
CG_EXTERN const CFStringRef kCTFontSizeAttribute;        // CFNumber: points

CG_EXTERN CFTypeID CTFontDescriptorGetTypeID(void);
// +1. The name is a PostScript name or a family name, resolved as by
// CTFontCreateWithName. NULL for a NULL name.
CG_EXTERN CTFontDescriptorRef CTFontDescriptorCreateWithNameAndSize(CFStringRef name, CGFloat size);
// +1 value of one of the three attributes above; NULL for any other.
CG_EXTERN CFTypeRef CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, CFStringRef attribute);

CG_EXTERN_C_END
