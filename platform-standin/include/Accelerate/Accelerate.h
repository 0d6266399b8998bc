// vImage: premultiplying and unpremultiplying 8-bit A,R,G,B buffers.
//
// Rounding: premultiply  c' = (c * a + 127) / 255   (nearest; no ties exist)
//           unpremultiply c = min(255, (c' * 255 + a / 2) / a), halves up,
//                         and c = 0 where a = 0.
// Premultiplied data therefore survives an unpremultiply and premultiply
// round trip unchanged.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

typedef unsigned long vImagePixelCount;

struct vImage_Buffer {
  void* data;
  vImagePixelCount height;
  vImagePixelCount width;
  size_t rowBytes;
};

typedef uint32_t vImage_Flags;
typedef ssize_t vImage_Error;

enum : vImage_Flags {
  kvImageNoFlags = 0,
};

enum : vImage_Error {
  kvImageNoError = 0,
  kvImageBufferSizeMismatch = -21002,
  kvImageNullPointerArgument = -21003,
  kvImageInvalidParameter = -21004,
};

extern "C" {

// Source and destination have the same width and height and may be the same
// buffer (in place). Alpha is the first byte of each pixel and is copied.
vImage_Error vImagePremultiplyData_ARGB8888(const vImage_Buffer* source, const vImage_Buffer* destination,
                                            vImage_Flags flags);
vImage_Error vImageUnpremultiplyData_ARGB8888(const vImage_Buffer* source, const vImage_Buffer* destination,
                                              vImage_Flags flags);

}  // extern "C"
