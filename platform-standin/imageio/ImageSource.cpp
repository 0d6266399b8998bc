// Image sources over stb_image. Each file is checked to be whole before it
// is decoded, because the decoders accept truncated data and would fill the
// missing part with zeros.
#include <ImageIO/ImageIO.h>

#include <AxoStandin/CFRuntime.h>
#include <CoreGraphics/CGColorSpace.h>
#include <CoreGraphics/CGDataProvider.h>

#include "corefoundation/CFURLInternal.h"

#include <cstdlib>

namespace {

// Set when the decoder was refused memory: it then answers as for a damaged
// file, which would have the image taken for a missing one.
thread_local bool decoderOutOfMemory = false;

void* decoderReallocate(void* data, size_t size) {
  void* const block = std::realloc(data, size);
  if (block == nullptr && size != 0) decoderOutOfMemory = true;
  return block;
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC(size) decoderReallocate(nullptr, size)
#define STBI_REALLOC(data, size) decoderReallocate(data, size)
#define STBI_FREE(data) std::free(data)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include "stb_image.h"
#pragma GCC diagnostic pop

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long kMaximumFileBytes = 64l << 20;  // far above any editor artwork
constexpr int kMaximumSide = STBI_MAX_DIMENSIONS;
// A few kilobytes of PNG can claim a gigabyte of pixels: the size a header
// gives is checked against this before anything is decoded.
constexpr int64_t kMaximumPixels = int64_t(64) << 20;
constexpr size_t kBytesPerPixel = 4;

enum class ImageFormat { Unknown, PNG, BMP, JPEG };

}  // namespace

struct AxoCGImageSource : AxoCFObject {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> pixels;  // R, G, B, A rows, top first
};

namespace {

AxoCFClass imageSourceClass = AxoCFCppClass<AxoCGImageSource>("CGImageSource");

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t littleEndian32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t littleEndian16(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }

ImageFormat sniff(const std::vector<uint8_t>& data) {
  static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data.size() >= 8 && std::memcmp(data.data(), pngSignature, 8) == 0) return ImageFormat::PNG;
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::BMP;
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::JPEG;
  return ImageFormat::Unknown;
}

// Walks the chunks up to IEND; false when the file ends before it. Notes
// whether the image carries alpha: a colour type with alpha (4 grey, 6 RGB)
// or a transparency chunk.
bool checkPNG(const std::vector<uint8_t>& data, bool& hasAlpha) {
  constexpr uint8_t kGreyAlpha = 4;
  constexpr uint8_t kRGBAlpha = 6;
  size_t offset = 8;
  bool sawHeader = false;
  hasAlpha = false;
  while (data.size() - offset >= 12) {
    const uint32_t length = bigEndian32(&data[offset]);
    const uint8_t* type = &data[offset + 4];
    if (length > data.size() - offset - 12) return false;
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      const uint8_t colourType = data[offset + 8 + 9];
      hasAlpha = colourType == kGreyAlpha || colourType == kRGBAlpha;
      sawHeader = true;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      hasAlpha = true;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      return sawHeader;
    }
    offset += 12 + length;
  }
  return false;
}

// Uncompressed bitmaps must hold every row their header promises.
bool checkBMP(const std::vector<uint8_t>& data) {
  constexpr uint32_t kCoreHeaderSize = 12;
  constexpr uint32_t kUncompressed = 0;
  constexpr uint32_t kBitFields = 3;
  if (data.size() < 26) return false;
  const uint32_t pixelOffset = littleEndian32(&data[10]);
  const uint32_t headerSize = littleEndian32(&data[14]);
  int64_t width = 0, height = 0;
  uint32_t bitsPerPixel = 0, compression = kUncompressed;
  if (headerSize == kCoreHeaderSize) {
    width = littleEndian16(&data[18]);
    height = littleEndian16(&data[20]);
    bitsPerPixel = littleEndian16(&data[24]);
  } else {
    if (data.size() < 34) return false;
    width = int32_t(littleEndian32(&data[18]));
    height = int32_t(littleEndian32(&data[22]));
    bitsPerPixel = littleEndian16(&data[28]);
    compression = littleEndian32(&data[30]);
  }
  if (width <= 0 || height == 0 || width > kMaximumSide || height > kMaximumSide || height < -kMaximumSide) {
    return false;
  }
  // Compressed bitmaps are left to the decoder, which refuses what it cannot read.
  if (compression != kUncompressed && compression != kBitFields) return true;
  const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  const int64_t rows = height < 0 ? -height : height;
  return int64_t(data.size()) >= int64_t(pixelOffset) + rowBytes * rows;
}

// Huffman tables hold at most 256 codes; the decoder trusts the counts and
// would write past its tables for more.
bool checkHuffmanTables(const uint8_t* table, size_t size) {
  constexpr size_t kCountBytes = 16;
  constexpr unsigned kMaximumCodes = 256;
  size_t offset = 0;
  while (offset < size) {
    if (size - offset < 1 + kCountBytes) return false;
    const uint8_t tableClass = table[offset] >> 4;
    const uint8_t tableIndex = table[offset] & 15;
    if (tableClass > 1 || tableIndex > 3) return false;
    unsigned codes = 0;
    for (size_t i = 0; i < kCountBytes; ++i) codes += table[offset + 1 + i];
    if (codes > kMaximumCodes) return false;
    offset += 1 + kCountBytes + codes;
  }
  return offset == size;
}

// Walks the markers from the start of image to its end: every segment
// within the file, every Huffman table sound, the end-of-image marker
// reached (trailing bytes after it are allowed).
bool checkJPEG(const std::vector<uint8_t>& data) {
  constexpr uint8_t kEndOfImage = 0xD9;
  constexpr uint8_t kStartOfScan = 0xDA;
  constexpr uint8_t kHuffmanTable = 0xC4;
  auto standsAlone = [](uint8_t marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; };
  const size_t size = data.size();
  size_t i = 2;
  while (true) {
    if (i + 1 >= size || data[i] != 0xFF) return false;
    while (data[i + 1] == 0xFF) {
      if (++i + 1 >= size) return false;
    }
    const uint8_t marker = data[i + 1];
    i += 2;
    if (marker == kEndOfImage) return true;
    if (standsAlone(marker)) continue;
    if (size - i < 2) return false;
    const size_t length = size_t(data[i]) << 8 | data[i + 1];
    if (length < 2 || length > size - i) return false;
    if (marker == kHuffmanTable && !checkHuffmanTables(&data[i + 2], length - 2)) return false;
    i += length;
    if (marker != kStartOfScan) continue;
    // Entropy-coded data: a 0xFF in it is followed by 0 or a restart marker.
    while (i + 1 < size && !(data[i] == 0xFF && data[i + 1] != 0 && !standsAlone(data[i + 1]))) ++i;
  }
}

// Regular files only: opened without blocking, so that a pipe or a device in
// a resource's place is refused at once instead of hanging the reader.
bool readFile(const std::string& path, std::vector<uint8_t>& data) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= kMaximumFileBytes;
  if (ok) {
    data.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += size_t(got);
    }
    ok = done == data.size();
  }
  ::close(fd);
  return ok;
}

void freePixels(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

AxoCGImageSource* sourceOf(CGImageSourceRef source, const char* function) {
  AxoCGImageSource* typed = AxoCFCast<AxoCGImageSource>(source, imageSourceClass);
  if (typed == nullptr) AxoStandinFault(function, "not an image source");
  return typed;
}

}  // namespace

extern "C" {

const CFStringRef kCGImageSourceShouldCache = CFSTR("kCGImageSourceShouldCache");
const CFStringRef kCGImagePropertyPixelWidth = CFSTR("PixelWidth");
const CFStringRef kCGImagePropertyPixelHeight = CFSTR("PixelHeight");
const CFStringRef kCGImagePropertyHasAlpha = CFSTR("HasAlpha");

CFTypeID CGImageSourceGetTypeID(void) { return AxoCFRegisterClass(&imageSourceClass); }

CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef) {
  const std::string* path = axoCFURLPath(url);
  std::vector<uint8_t> data;
  if (path == nullptr || !readFile(*path, data)) return nullptr;

  bool hasAlpha = false;
  const ImageFormat format = sniff(data);
  switch (format) {
    case ImageFormat::PNG:
      if (!checkPNG(data, hasAlpha)) return nullptr;
      break;
    case ImageFormat::BMP:
      if (!checkBMP(data)) return nullptr;
      break;
    case ImageFormat::JPEG:
      if (!checkJPEG(data)) return nullptr;
      break;
    case ImageFormat::Unknown:
      return nullptr;
  }

  int width = 0, height = 0, components = 0;
  if (!stbi_info_from_memory(data.data(), int(data.size()), &width, &height, &components)) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaximumSide || height > kMaximumSide ||
      int64_t(width) * height > kMaximumPixels) {
    return nullptr;
  }
  decoderOutOfMemory = false;
  stbi_uc* decoded = stbi_load_from_memory(data.data(), int(data.size()), &width, &height, &components,
                                           int(kBytesPerPixel));
  // Short of memory as any allocation of the stand-in is: not a missing image.
  if (decoded == nullptr && decoderOutOfMemory) throw std::bad_alloc();
  if (decoded == nullptr) return nullptr;
  if (width <= 0 || height <= 0) {
    stbi_image_free(decoded);
    return nullptr;
  }
  AxoCGImageSource* source = AxoCFNew<AxoCGImageSource>(imageSourceClass);
  source->width = width;
  source->height = height;
  source->hasAlpha = hasAlpha;
  source->pixels.assign(decoded, decoded + size_t(width) * size_t(height) * kBytesPerPixel);
  stbi_image_free(decoded);
  if (!hasAlpha) {
    // A 32-bit bitmap's fourth byte is padding, whatever it holds.
    for (size_t i = 3; i < source->pixels.size(); i += kBytesPerPixel) source->pixels[i] = 0xFF;
  }
  return source;
}

size_t CGImageSourceGetCount(CGImageSourceRef source) {
  return sourceOf(source, "CGImageSourceGetCount") != nullptr ? 1 : 0;
}

CFDictionaryRef CGImageSourceCopyPropertiesAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef) {
  const AxoCGImageSource* typed = sourceOf(source, "CGImageSourceCopyPropertiesAtIndex");
  if (typed == nullptr || index != 0) return nullptr;
  CFNumberRef width = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &typed->width);
  CFNumberRef height = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &typed->height);
  const void* keys[] = {kCGImagePropertyPixelWidth, kCGImagePropertyPixelHeight, kCGImagePropertyHasAlpha};
  const void* values[] = {width, height, typed->hasAlpha ? kCFBooleanTrue : kCFBooleanFalse};
  CFDictionaryRef properties = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3,
                                                  &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFRelease(width);
  CFRelease(height);
  return properties;
}

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef) {
  const AxoCGImageSource* typed = sourceOf(source, "CGImageSourceCreateImageAtIndex");
  if (typed == nullptr || index != 0) return nullptr;
  const size_t size = typed->pixels.size();
  void* copy = std::malloc(size);
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, typed->pixels.data(), size);
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, size, &freePixels);
  if (provider == nullptr) {
    std::free(copy);
    return nullptr;
  }
  CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceSRGB);
  const CGBitmapInfo info = typed->hasAlpha ? CGBitmapInfo(kCGImageAlphaLast) : CGBitmapInfo(kCGImageAlphaNoneSkipLast);
  CGImageRef image = CGImageCreate(size_t(typed->width), size_t(typed->height), 8, 32,
                                   size_t(typed->width) * kBytesPerPixel, space, info | kCGBitmapByteOrderDefault,
                                   provider, nullptr, false, kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  return image;
}

}  // extern "C"
