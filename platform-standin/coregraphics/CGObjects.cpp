// Colour spaces, colours, data providers, images, gradients and window levels.
#include "coregraphics/CGInternal.h"

#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace axocg {

AxoCFClass colorSpaceClass = AxoCFCppClass<CGColorSpace>("CGColorSpace");
AxoCFClass colorClass = AxoCFCppClass<CGColor>("CGColor");
AxoCFClass dataProviderClass = AxoCFCppClass<CGDataProvider>("CGDataProvider");
AxoCFClass imageClass = AxoCFCppClass<CGImage>("CGImage");
AxoCFClass gradientClass = AxoCFCppClass<CGGradient>("CGGradient");

bool layoutFromBitmapInfo(CGBitmapInfo info, PixelLayout& layout) {
  // Any bit outside the alpha and byte-order fields makes the info unusable for a 32-bit layout.
  if (info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) return false;
  const uint32_t alpha = info & kCGBitmapAlphaInfoMask;
  const uint32_t order = info & kCGBitmapByteOrderMask;
  bool alphaFirst = false;
  // Each alpha kind fixes three things: whether alpha leads, whether colour is premultiplied, and
  // whether the alpha byte is ignored. The skip kinds count as premultiplied so cairoSurface
  // copies their colour without scaling.
  switch (alpha) {
    case kCGImageAlphaPremultipliedFirst: alphaFirst = true; layout.premultiplied = true; layout.alphaIsPadding = false; break;
    case kCGImageAlphaFirst: alphaFirst = true; layout.premultiplied = false; layout.alphaIsPadding = false; break;
    case kCGImageAlphaNoneSkipFirst: alphaFirst = true; layout.premultiplied = true; layout.alphaIsPadding = true; break;
    case kCGImageAlphaPremultipliedLast: layout.premultiplied = true; layout.alphaIsPadding = false; break;
    case kCGImageAlphaLast: layout.premultiplied = false; layout.alphaIsPadding = false; break;
    case kCGImageAlphaNoneSkipLast: layout.premultiplied = true; layout.alphaIsPadding = true; break;
    default: return false;
  }
  // Component order as named: A R G B or R G B A.
  int named[4];
  // named[] holds memory byte positions in big-endian order for alpha, red, green and blue.
  // Premultiplied-last gives alpha at byte 3 and red at byte 0.
  if (alphaFirst) {
    named[0] = 0; named[1] = 1; named[2] = 2; named[3] = 3;  // a r g b
  } else {
    named[0] = 3; named[1] = 0; named[2] = 1; named[3] = 2;
  }
  // Little-endian 32-bit words reverse the bytes. Premultiplied-first then becomes alpha 3, red 2,
  // green 1, blue 0, which PixelLayout::isNative recognises. Any other explicit order, such as a
  // 16-bit one, is refused.
  if (order == kCGBitmapByteOrder32Little) {
    for (int& position : named) position = 3 - position;
  } else if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big) {
    return false;
  }
  layout.alphaByte = named[0];
  layout.redByte = named[1];
  layout.greenByte = named[2];
  layout.blueByte = named[3];
  return true;
}

// Needs a non-zero, finite determinant of the linear part and a finite translation.
bool isInvertible(const cairo_matrix_t& m) {
  const double det = m.xx * m.yy - m.yx * m.xy;
  return det != 0 && std::isfinite(det) && std::isfinite(m.x0) && std::isfinite(m.y0);
}

CGColorSpace* genericRGBSpace() {
  // Shared by every caller; lives for the process.
  static CGColorSpace* const space = [] {
    CGColorSpace* made = AxoCFNew<CGColorSpace>(colorSpaceClass);
    AxoCFMakeImmortal(made);
    return made;
  }();
  return space;
}

namespace {

RGBA clampColour(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  // NaN becomes 0; other values are clamped to 0..1, so 1.5 gives 1 and -0.2 gives 0.
  auto unit = [](CGFloat v) { return std::isnan(v) ? 0.0 : std::min<CGFloat>(1, std::max<CGFloat>(0, v)); };
  return RGBA{unit(r), unit(g), unit(b), unit(a)};
}

}  // namespace

// Reads exactly four components as red, green, blue and alpha. A null pointer yields opaque black
// from RGBA's defaults.
RGBA colourFromComponents(const CGFloat* components) {
  if (!components) return RGBA{};
  return clampColour(components[0], components[1], components[2], components[3]);
}

}  // namespace axocg

using namespace axocg;

// ---- Colour spaces ----------------------------------------------------------

const CFStringRef kCGColorSpaceGenericRGB = CFSTR("kCGColorSpaceGenericRGB");
const CFStringRef kCGColorSpaceSRGB = CFSTR("kCGColorSpaceSRGB");

CFTypeID CGColorSpaceGetTypeID(void) { return AxoCFRegisterClass(&colorSpaceClass); }
CFTypeID CGColorGetTypeID(void) { return AxoCFRegisterClass(&colorClass); }
CFTypeID CGDataProviderGetTypeID(void) { return AxoCFRegisterClass(&dataProviderClass); }
CFTypeID CGImageGetTypeID(void) { return AxoCFRegisterClass(&imageClass); }
CFTypeID CGGradientGetTypeID(void) { return AxoCFRegisterClass(&gradientClass); }

// Both accepted names give the same shared object.
CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name) {
  if (!name) return nullptr;
  if (!CFEqual(name, kCGColorSpaceGenericRGB) && !CFEqual(name, kCGColorSpaceSRGB)) {
    AXO_CG_UNSUPPORTED("CGColorSpaceCreateWithName with a space other than generic RGB or sRGB");
    return nullptr;
  }
  // Retained for the caller, so a later CGColorSpaceRelease balances this call.
  return retain(genericRGBSpace());
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) { return retain(genericRGBSpace()); }
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) { return retain(space); }
void CGColorSpaceRelease(CGColorSpaceRef space) { release(space); }
// Every space is RGB, so any non-null space reports three components.
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) { return space ? 3 : 0; }
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
  return space ? kCGColorSpaceModelRGB : kCGColorSpaceModelUnknown;
}

// ---- Colours ------------------------------------------------------------------

CGColor::~CGColor() { release(space); }

// The stored components are the clamped values, not the caller's: {2, 0.5, -1, 1} reads back as
// {1, 0.5, 0, 1}.
CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components) {
  if (!space || !components) return nullptr;
  CGColor* colour = AxoCFNew<CGColor>(colorClass);
  colour->space = retain(space);
  colour->rgba = colourFromComponents(components);
  colour->components[0] = colour->rgba.r;
  colour->components[1] = colour->rgba.g;
  colour->components[2] = colour->rgba.b;
  colour->components[3] = colour->rgba.a;
  return colour;
}

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  const CGFloat components[4] = {red, green, blue, alpha};
  return CGColorCreate(genericRGBSpace(), components);
}

CGColorRef CGColorRetain(CGColorRef colour) { return retain(colour); }
void CGColorRelease(CGColorRef colour) { release(colour); }
// Four components are always reported: RGB plus alpha.
size_t CGColorGetNumberOfComponents(CGColorRef colour) { return colour ? 4 : 0; }
const CGFloat* CGColorGetComponents(CGColorRef colour) { return colour ? colour->components : nullptr; }
CGFloat CGColorGetAlpha(CGColorRef colour) { return colour ? colour->rgba.a : 0; }
CGColorSpaceRef CGColorGetColorSpace(CGColorRef colour) { return colour ? colour->space : nullptr; }

// Compares the clamped component bits only; the colour spaces are not compared.
bool CGColorEqualToColor(CGColorRef a, CGColorRef b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return std::memcmp(a->components, b->components, sizeof a->components) == 0;
}

// ---- Data providers -------------------------------------------------------------

CGDataProvider::~CGDataProvider() {
  // A direct provider hands info, the data pointer and the size back to releaseData. A sequential
  // one only releases its info.
  if (kind == Kind::Direct) {
    if (releaseData) releaseData(info, data, size);
  } else if (sequential.releaseInfo) {
    sequential.releaseInfo(info);
  }
}

// Each call reads from the start of the data. A direct provider copies as much as it holds. A
// sequential one is rewound and then pulled until the request is met or a call returns nothing.
size_t CGDataProvider::read(unsigned char* out, size_t count) const {
  if (kind == Kind::Direct) {
    const size_t available = std::min(count, size);
    if (available) std::memcpy(out, data, available);
    return available;
  }
  sequential.rewind(info);
  size_t total = 0;
  while (total < count) {
    const size_t got = sequential.getBytes(info, out + total, count - total);
    // A provider that answers more than asked is treated as having filled the request.
    if (got == 0) break;
    total += std::min(got, count - total);
  }
  return total;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  // Null data is accepted only with a zero size; reads from it then return nothing.
  if (!data && size) return nullptr;
  CGDataProvider* provider = AxoCFNew<CGDataProvider>(dataProviderClass);
  provider->kind = CGDataProvider::Kind::Direct;
  provider->info = info;
  provider->data = data;
  provider->size = size;
  provider->releaseData = releaseData;
  return provider;
}

CGDataProviderRef CGDataProviderCreateSequential(void* info, const CGDataProviderSequentialCallbacks* callbacks) {
  // getBytes and rewind are both required because read calls them without checking.
  if (!callbacks || callbacks->version != 0 || !callbacks->getBytes || !callbacks->rewind) return nullptr;
  CGDataProvider* provider = AxoCFNew<CGDataProvider>(dataProviderClass);
  provider->kind = CGDataProvider::Kind::Sequential;
  provider->info = info;
  provider->sequential = *callbacks;
  return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) { return retain(provider); }
void CGDataProviderRelease(CGDataProviderRef provider) { release(provider); }

// ---- Images -------------------------------------------------------------------------

CGImage::~CGImage() {
  if (surface) cairo_surface_destroy(surface);
  release(provider);
  release(space);
}

// Built on first use and cached in the mutable surface, so later calls, and the destructor, reuse
// it.
cairo_surface_t* CGImage::cairoSurface() const {
  if (surface) return surface;
  std::vector<unsigned char> bytes;
  try {
    // bytesPerRow * height cannot overflow: CGImageCreate rejects rows wider than SIZE_MAX /
    // height.
    bytes.resize(bytesPerRow * height);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const size_t got = provider->read(bytes.data(), bytes.size());
  // Rows the provider could not deliver stay transparent black.
  if (got < bytes.size()) std::memset(bytes.data() + got, 0, bytes.size() - got);

  // Width and height were capped at 32767 at creation, so the int casts keep their values.
  cairo_surface_t* converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
  if (cairo_surface_status(converted) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(converted);
    return nullptr;
  }
  // cairo requires a flush before its pixel memory is written directly.
  cairo_surface_flush(converted);
  unsigned char* target = cairo_image_surface_get_data(converted);
  const int stride = cairo_image_surface_get_stride(converted);
  PixelLayout layout;
  const bool packed24 = bitsPerPixel == 24;
  // 32-bit layouts were already accepted by CGImageCreate, so the result is not checked. 24-bit
  // images keep the default layout, which is why packed24 is tested again below.
  if (!packed24) layoutFromBitmapInfo(bitmapInfo, layout);
  for (size_t y = 0; y < height; ++y) {
    const unsigned char* source = bytes.data() + y * bytesPerRow;
    uint32_t* out = reinterpret_cast<uint32_t*>(target + y * stride);
    for (size_t x = 0; x < width; ++x) {
      uint32_t a, r, g, b;
      if (packed24) {
        const unsigned char* p = source + x * 3;
        // Packed 24-bit pixels are read as R, G, B and are always opaque.
        a = 255; r = p[0]; g = p[1]; b = p[2];
      } else {
        const unsigned char* p = source + x * 4;
        a = layout.alphaIsPadding ? 255 : p[layout.alphaByte];
        r = p[layout.redByte]; g = p[layout.greenByte]; b = p[layout.blueByte];
      }
      // The masking ranges are compared with raw 8-bit values, so they are on a 0..255 scale. With
      // {250,255,250,255,250,255}, every near-white pixel becomes fully transparent.
      if (hasMaskingColors && r >= maskingColors[0] && r <= maskingColors[1] && g >= maskingColors[2] &&
          g <= maskingColors[3] && b >= maskingColors[4] && b <= maskingColors[5]) {
        out[x] = 0;
        continue;
      }
      // Straight alpha, including 24-bit data, is premultiplied here. For example, red 200 at
      // alpha 128 becomes (25600 + 127) / 255 = 100.
      if (!layout.premultiplied || packed24) {
        r = premultiply(r, a); g = premultiply(g, a); b = premultiply(b, a);
      } else {
        // Premultiplied data whose colour exceeds its alpha is clamped.
        r = std::min(r, a); g = std::min(g, a); b = std::min(b, a);
      }
      // Written as a native-endian 32-bit word, which is the layout of cairo's ARGB32 format.
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Tells cairo its memory changed behind its back.
  cairo_surface_mark_dirty(converted);
  surface = converted;
  return surface;
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent) {
  // Larger sides could not fit the cairo surface built in cairoSurface.
  constexpr size_t kMaxSide = 32767;  // cairo's image surface limit
  if (!provider || !space || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (bitsPerComponent != 8 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
    AXO_CG_UNSUPPORTED("CGImageCreate with other than 8-bit RGB(A) pixels");
    return nullptr;
  }
  if (decode) {
    AXO_CG_UNSUPPORTED("CGImageCreate with a decode array");
    return nullptr;
  }
  PixelLayout layout;
  if (bitsPerPixel == 32 && !layoutFromBitmapInfo(bitmapInfo, layout)) return nullptr;
  // 24-bit pixels have no room for alpha, so they must declare none.
  if (bitsPerPixel == 24 && (bitmapInfo & kCGBitmapAlphaInfoMask) != kCGImageAlphaNone) return nullptr;
  // A row must hold every pixel: width 100 at 32 bits needs at least 400 bytes. The second test
  // keeps bytesPerRow * height within size_t.
  if (bytesPerRow < width * (bitsPerPixel / 8) || bytesPerRow > SIZE_MAX / height) return nullptr;
  // Only direct providers can be measured in advance. Sequential ones that run short are
  // zero-filled when the surface is built.
  if (provider->kind == CGDataProvider::Kind::Direct && provider->size < bytesPerRow * height) return nullptr;

  CGImage* image = AxoCFNew<CGImage>(imageClass);
  image->width = width;
  image->height = height;
  image->bitsPerComponent = bitsPerComponent;
  image->bitsPerPixel = bitsPerPixel;
  image->bytesPerRow = bytesPerRow;
  image->bitmapInfo = bitmapInfo;
  image->space = retain(space);
  image->provider = retain(provider);
  image->shouldInterpolate = shouldInterpolate;
  return image;
}

// Only images without a real alpha channel can be colour-masked.
CGImageRef CGImageCreateWithMaskingColors(CGImageRef image, const CGFloat* components) {
  if (!image || !components || image->bitsPerComponent != 8) return nullptr;
  const CGImageAlphaInfo alpha = CGImageGetAlphaInfo(image);
  if (alpha != kCGImageAlphaNone && alpha != kCGImageAlphaNoneSkipFirst && alpha != kCGImageAlphaNoneSkipLast)
    return nullptr;
  // Shares the source's provider and colour space; each is retained again by CGImageCreate.
  CGImage* masked = CGImageCreate(image->width, image->height, image->bitsPerComponent, image->bitsPerPixel,
                                  image->bytesPerRow, image->space, image->bitmapInfo, image->provider, nullptr,
                                  image->shouldInterpolate, kCGRenderingIntentDefault);
  if (!masked) return nullptr;
  masked->hasMaskingColors = true;
  // Six values are copied: minimum and maximum for red, green and blue, in that order.
  std::copy(components, components + 6, masked->maskingColors);
  return masked;
}

CGImageRef CGImageRetain(CGImageRef image) { return retain(image); }
void CGImageRelease(CGImageRef image) { release(image); }
size_t CGImageGetWidth(CGImageRef image) { return image ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? image->height : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? image->bitsPerComponent : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? image->bitsPerPixel : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image ? image->bytesPerRow : 0; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) { return image ? image->bitmapInfo : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
  // A null image reports no alpha.
  return image ? CGImageAlphaInfo(image->bitmapInfo & kCGBitmapAlphaInfoMask) : kCGImageAlphaNone;
}
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) { return image ? image->space : nullptr; }
CGDataProviderRef CGImageGetDataProvider(CGImageRef image) { return image ? image->provider : nullptr; }
bool CGImageGetShouldInterpolate(CGImageRef image) { return image && image->shouldInterpolate; }

// ---- Gradients ------------------------------------------------------------------------

CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef, const CGFloat* components,
                                                  const CGFloat* locations, size_t count) {
  // The colour space is ignored; every component is read as RGBA, four per stop.
  if (!components || count == 0) return nullptr;
  CGGradient* gradient = AxoCFNew<CGGradient>(gradientClass);
  for (size_t i = 0; i < count; ++i) {
    // Without locations, stops are spaced evenly: three stops sit at 0, 0.5 and 1, and a single
    // stop sits at 0.
    const CGFloat evenly = count == 1 ? 0 : CGFloat(i) / CGFloat(count - 1);
    // Given locations are clamped to 0..1 and kept in the caller's order, without sorting.
    const CGFloat location = locations ? std::min<CGFloat>(1, std::max<CGFloat>(0, locations[i])) : evenly;
    gradient->stops.push_back({location, colourFromComponents(components + 4 * i)});
  }
  return gradient;
}

CGGradientRef CGGradientCreateWithColors(CGColorSpaceRef space, CFArrayRef colours, const CGFloat* locations) {
  if (!colours) return nullptr;
  const CFIndex count = CFArrayGetCount(colours);
  std::vector<CGFloat> components;
  for (CFIndex i = 0; i < count; ++i) {
    // Any element that is not a colour fails the whole gradient.
    const CGColor* colour = AxoCFCast<CGColor>(CFArrayGetValueAtIndex(colours, i), colorClass);
    if (!colour) return nullptr;
    components.insert(components.end(), colour->components, colour->components + 4);
  }
  // An empty array reaches here with a zero count and so yields null.
  return CGGradientCreateWithColorComponents(space, components.data(), locations, size_t(count));
}

CGGradientRef CGGradientRetain(CGGradientRef gradient) { return retain(gradient); }
void CGGradientRelease(CGGradientRef gradient) { release(gradient); }

// ---- Window levels ----------------------------------------------------------------------

CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key) {
  // Ordered bottom to top; what matters to callers is the order.
  static const CGWindowLevel levels[kCGNumberOfWindowLevelKeys] = {
      INT32_MIN,       // base
      INT32_MIN + 1,   // minimum
      -2147483623,     // desktop
      -20,             // backstop menu
      0,               // normal
      3,               // floating
      3,               // torn-off menu
      20,              // dock
      24,              // main menu
      25,              // status
      8,               // modal panel
      101,             // pop-up menu
      500,             // dragging
      1000,            // screen saver
      INT32_MAX - 16,  // maximum
      102,             // overlay
      200,             // help
      19,              // utility
      -2147483603,     // desktop icon
      INT32_MAX - 18,  // cursor
  };
  // An out-of-range key is reported and answered with level 0.
  if (key < 0 || key >= kCGNumberOfWindowLevelKeys) {
    AXO_CG_UNSUPPORTED("CGWindowLevelForKey with an unknown key");
    return 0;
  }
  return levels[key];
}
