// Premultiplication of A,R,G,B pixels, one row at a time.
#include <Accelerate/Accelerate.h>

#include <algorithm>

namespace {

// Each pixel is four bytes: alpha first, then three colour channels.
constexpr unsigned kBytesPerPixel = 4;

// Rounds to nearest: colour 200 at alpha 128 gives (25600+127)/255 = 100.
unsigned premultiplied(unsigned colour, unsigned alpha) { return (colour * alpha + 127) / 255; }

unsigned unpremultiplied(unsigned colour, unsigned alpha) {
  // A fully transparent pixel has no colour to recover, so it yields 0 instead of dividing by
  // zero.
  if (alpha == 0) return 0;
  // Rounds to nearest and clamps; e.g. 100 at alpha 128 gives 25564/128 = 199, while 200 at alpha
  // 100 would give 510 and is capped at 255.
  return std::min(255u, (colour * 255 + alpha / 2) / alpha);
}

vImage_Error checkBuffers(const vImage_Buffer* source, const vImage_Buffer* destination, vImage_Flags flags) {
  if (source == nullptr || destination == nullptr || source->data == nullptr || destination->data == nullptr) {
    return kvImageNullPointerArgument;
  }
  if (source->width != destination->width || source->height != destination->height) {
    return kvImageBufferSizeMismatch;
  }
  const size_t rowSize = source->width * kBytesPerPixel;
  // Each row must hold width times four bytes; longer rows are allowed and their padding is not
  // touched. Any flag value other than kvImageNoFlags is refused.
  if (source->rowBytes < rowSize || destination->rowBytes < rowSize || flags != kvImageNoFlags) {
    return kvImageInvalidParameter;
  }
  return kvImageNoError;
}

template <unsigned (*convert)(unsigned, unsigned)>
vImage_Error convertBuffer(const vImage_Buffer* source, const vImage_Buffer* destination, vImage_Flags flags) {
  const vImage_Error error = checkBuffers(source, destination, flags);
  if (error != kvImageNoError) return error;
  for (vImagePixelCount y = 0; y < source->height; ++y) {
    // Rows are located by each buffer's own rowBytes, so source and destination may have different
    // strides.
    const auto* in = static_cast<const uint8_t*>(source->data) + y * source->rowBytes;
    auto* out = static_cast<uint8_t*>(destination->data) + y * destination->rowBytes;
    for (vImagePixelCount x = 0; x < source->width; ++x, in += kBytesPerPixel, out += kBytesPerPixel) {
      // Alpha is saved before any byte is written and copied unchanged; only the three colour
      // bytes go through convert.
      const unsigned alpha = in[0];
      out[0] = uint8_t(alpha);
      out[1] = uint8_t(convert(in[1], alpha));
      out[2] = uint8_t(convert(in[2], alpha));
      out[3] = uint8_t(convert(in[3], alpha));
    }
  }
  return kvImageNoError;
}

}  // namespace

extern "C" {

vImage_Error vImagePremultiplyData_ARGB8888(const vImage_Buffer* source, const vImage_Buffer* destination,
                                            vImage_Flags flags) {
  return convertBuffer<&premultiplied>(source, destination, flags);
}

vImage_Error vImageUnpremultiplyData_ARGB8888(const vImage_Buffer* source, const vImage_Buffer* destination,
                                              vImage_Flags flags) {
  return convertBuffer<&unpremultiplied>(source, destination, flags);
}

}  // extern "C"
