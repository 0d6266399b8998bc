// PNG snapshots of Quartz pixels, for tests and the host's editor snapshot.
// Written straight (not premultiplied) RGBA, rows top first as the caller's
// memory holds them.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

CG_EXTERN_C_BEGIN

// False when the context has no pixels the stand-in can read or the file
// cannot be written.
CG_EXTERN bool AxoCGContextWritePNG(CGContextRef context, const char* path);
CG_EXTERN bool AxoCGImageWritePNG(CGImageRef image, const char* path);

CG_EXTERN_C_END
