// Object lifetimes, creation refusals, providers, masking, colours, probes,
// geometry and window levels.
#include <gtest/gtest.h>

#include <AxoStandin/CGProbe.h>
#include <AxoStandin/PNG.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Canvas.h"
#include "tests/axoutils/TempFolder.h"

namespace axotest {
namespace {

// Owns one reference to the generic RGB space for a test's scope and converts implicitly to
// CGColorSpaceRef, so it can be passed straight to the creation calls.
class GenericSpace {
 public:
  GenericSpace() : space_(CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB)) {}
  ~GenericSpace() { CGColorSpaceRelease(space_); }
  operator CGColorSpaceRef() const { return space_; }

 private:
  CGColorSpaceRef space_;
};

// One set of arguments CGBitmapContextCreate must refuse; why names the reason in the failure
// message.
struct BitmapRefusal {
  const char* why;
  size_t width, height, bitsPerComponent, bytesPerRow;
  uint32_t info;
  bool withSpace;
};

TEST(BitmapContext, RefusesWhatItCannotDraw) {
  GenericSpace space;
  std::vector<uint8_t> memory(64 * 64 * 4);
  // Each case changes one thing from a valid 4 by 4 context with 16-byte rows of four 4-byte
  // pixels. Rows of 12 bytes are too short, 18 bytes is no multiple of 4, straight alpha and no
  // alpha are refused at 32 bits, and 2^32 bytes per row is beyond what cairo can address.
  const BitmapRefusal cases[] = {
      {"zero width", 0, 4, 8, 16, kToolkitBitmapInfo, true},
      {"zero height", 4, 0, 8, 16, kToolkitBitmapInfo, true},
      {"5 bits per component", 4, 4, 5, 16, kToolkitBitmapInfo, true},
      {"no alpha at 32 bits", 4, 4, 8, 16, kCGImageAlphaNone, true},
      {"straight alpha", 4, 4, 8, 16, kCGImageAlphaFirst, true},
      {"rows too short", 4, 4, 8, 12, kToolkitBitmapInfo, true},
      {"rows not whole words", 4, 4, 8, 18, kToolkitBitmapInfo, true},
      {"16-bit byte order", 4, 4, 8, 16, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder16Little, true},
      {"no colour space", 4, 4, 8, 16, kToolkitBitmapInfo, false},
      {"rows longer than cairo can address", 4, 4, 8, size_t(1) << 32, kToolkitBitmapInfo, true},
  };
  for (const BitmapRefusal& c : cases) {
    CGContextRef context = CGBitmapContextCreate(memory.data(), c.width, c.height, c.bitsPerComponent,
                                                 c.bytesPerRow, c.withSpace ? static_cast<CGColorSpaceRef>(space) : nullptr, c.info);
    EXPECT_EQ(context, nullptr) << c.why;
    // A wrongly accepted context is released so the failure doesn't leak into later cases.
    if (context) CGContextRelease(context);
  }
}

TEST(BitmapContext, AnswersItsLayout) {
  GenericSpace space;
  // 48-byte rows are wider than the 40 bytes ten pixels need; the context must report the stride
  // it was given.
  std::vector<uint8_t> memory(10 * 3 * 48);
  CGContextRef c = CGBitmapContextCreate(memory.data(), 10, 3, 8, 48, space, kToolkitBitmapInfo);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CGBitmapContextGetData(c), memory.data());
  EXPECT_EQ(CGBitmapContextGetWidth(c), 10u);
  EXPECT_EQ(CGBitmapContextGetHeight(c), 3u);
  EXPECT_EQ(CGBitmapContextGetBitsPerComponent(c), 8u);
  EXPECT_EQ(CGBitmapContextGetBitsPerPixel(c), 32u);
  EXPECT_EQ(CGBitmapContextGetBytesPerRow(c), 48u);
  EXPECT_EQ(CGBitmapContextGetAlphaInfo(c), kCGImageAlphaPremultipliedFirst);
  EXPECT_EQ(CGBitmapContextGetBitmapInfo(c), kToolkitBitmapInfo);
  EXPECT_EQ(CGBitmapContextGetColorSpace(c), static_cast<CGColorSpaceRef>(space));
  // A fresh bitmap context has the identity transform and a clip covering the whole 10 by 3
  // bitmap.
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(c)));
  const CGRect clip = CGContextGetClipBoundingBox(c);
  EXPECT_EQ(clip.size.width, 10);
  EXPECT_EQ(clip.size.height, 3);
  EXPECT_EQ(CFGetTypeID(c), CGContextGetTypeID());
  CGContextRelease(c);
}

TEST(BitmapContext, OwnsZeroedMemoryWhenGivenNone) {
  GenericSpace space;
  // With null data and 0 bytes per row the context allocates its own buffer; the stride comes out
  // as 3 pixels times 4 bytes = 12, and all 24 bytes of the 2 rows start zeroed.
  CGContextRef c = CGBitmapContextCreate(nullptr, 3, 2, 8, 0, space, kToolkitBitmapInfo);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CGBitmapContextGetBytesPerRow(c), 12u);
  const uint8_t* data = static_cast<const uint8_t*>(CGBitmapContextGetData(c));
  ASSERT_NE(data, nullptr);
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(data[i], 0);
  CGContextRelease(c);
}

TEST(WindowContext, DrawsInCairosWordAndIsNoBitmapContext) {
  std::vector<uint8_t> memory(4 * 4 * 4, 0);
  // A window context draws into the given memory as cairo's native 32-bit words; the byte checks
  // below expect little-endian order, B, G, R, A.
  CGContextRef c = AxoCGWindowContextCreate(memory.data(), 4, 4, 16);
  ASSERT_NE(c, nullptr);
  CGContextSetRGBFillColor(c, 1, 0, 0, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
  EXPECT_EQ(memory[0], 0);    // blue
  EXPECT_EQ(memory[1], 0);    // green
  EXPECT_EQ(memory[2], 255);  // red
  EXPECT_EQ(memory[3], 255);  // alpha
  // It isn't a bitmap context, so the bitmap queries give null or 0 and no image can be
  // snapshotted, yet PNG writing still works.
  EXPECT_EQ(CGBitmapContextGetData(c), nullptr);
  EXPECT_EQ(CGBitmapContextGetWidth(c), 0u);
  EXPECT_EQ(CGBitmapContextCreateImage(c), nullptr);
  const TempFolder folder("standin-cg");
  EXPECT_TRUE(AxoCGContextWritePNG(c, folder.file("window_context.png").c_str()));
  CGContextRelease(c);
}

TEST(Png, WrittenFileReadsBackStraightColours) {
  Canvas canvas(3, 2, true);
  // Half-transparent red in the top-left pixel only; premultiplied, both alpha and red come to
  // about 0.5 × 255 ≈ 128.
  CGContextSetRGBFillColor(canvas.context(), 1, 0, 0, 0.5);
  CGContextFillRect(canvas.context(), CGRectMake(0, 0, 1, 1));
  const TempFolder folder("standin-cg");
  const std::string written = folder.file("png_roundtrip.png");
  ASSERT_TRUE(AxoCGContextWritePNG(canvas.context(), written.c_str()));
  cairo_surface_t* back = cairo_image_surface_create_from_png(written.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 3);
  EXPECT_EQ(cairo_image_surface_get_height(back), 2);
  uint32_t topLeft, other;
  std::memcpy(&topLeft, cairo_image_surface_get_data(back), 4);
  std::memcpy(&other, cairo_image_surface_get_data(back) + 4, 4);
  // cairo's ARGB32 word holds alpha in the top byte and red in the next; reading the whole uint32
  // makes the check independent of byte order.
  EXPECT_NEAR(int(topLeft >> 24), 128, 1) << "the top row of memory is the top of the picture";
  EXPECT_NEAR(int((topLeft >> 16) & 0xFF), 128, 1);
  // The second pixel was never drawn and stays all zero.
  EXPECT_EQ(other, 0u);
  cairo_surface_destroy(back);
  // Writing fails for a missing folder and for a null context.
  EXPECT_FALSE(AxoCGContextWritePNG(canvas.context(), "/no/such/folder/x.png"));
  EXPECT_FALSE(AxoCGContextWritePNG(nullptr, "x.png"));
}

// One set of arguments CGImageCreate must refuse, with providerBytes as the size of the data
// handed to the provider.
struct ImageRefusal {
  const char* why;
  size_t width, height, bitsPerPixel, bytesPerRow, providerBytes;
  uint32_t info;
};

TEST(Images, CreationChecksFormatAndData) {
  GenericSpace space;
  static uint8_t bytes[64 * 4];
  // A valid 2 by 2, 32-bit image needs 8-byte rows and 16 bytes of data, and each case breaks one
  // of these. 24 bits leaves no room for an alpha byte, and 2^62 bytes per row times 4 rows is
  // 2^64, which wraps to 0 and must not pass as a small enough size.
  const ImageRefusal cases[] = {
      {"zero width", 0, 2, 32, 8, 16, kCGImageAlphaFirst},
      {"rows too short", 2, 2, 32, 7, 16, kCGImageAlphaFirst},
      {"too little data", 2, 2, 32, 8, 15, kCGImageAlphaFirst},
      {"alpha at 24 bits", 2, 2, 24, 6, 12, kCGImageAlphaFirst},
      {"16-bit byte order", 2, 2, 32, 8, 16, kCGImageAlphaFirst | kCGBitmapByteOrder16Big},
      {"rows so long that their total wraps to 0", 2, 4, 32, size_t(1) << 62, 16, kCGImageAlphaFirst},
  };
  for (const ImageRefusal& c : cases) {
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, c.providerBytes, nullptr);
    CGImageRef image = CGImageCreate(c.width, c.height, 8, c.bitsPerPixel, c.bytesPerRow, space, c.info, provider,
                                     nullptr, false, kCGRenderingIntentDefault);
    EXPECT_EQ(image, nullptr) << c.why;
    if (image) CGImageRelease(image);
    CGDataProviderRelease(provider);
  }
  // A null provider is refused as well.
  EXPECT_EQ(CGImageCreate(2, 2, 8, 32, 8, space, kCGImageAlphaFirst, nullptr, nullptr, false,
                          kCGRenderingIntentDefault),
            nullptr);
}

TEST(Images, TwentyFourBitRgbDrawsOpaque) {
  GenericSpace space;
  // Three bytes per pixel and no alpha: red, then blue, which must draw fully opaque.
  uint8_t rgb[6] = {255, 0, 0, 0, 0, 255};
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, rgb, sizeof rgb, nullptr);
  CGImageRef image =
      CGImageCreate(2, 1, 8, 24, 6, space, kCGImageAlphaNone, provider, nullptr, true, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(CGImageGetWidth(image), 2u);
  EXPECT_EQ(CGImageGetHeight(image), 1u);
  EXPECT_EQ(CGImageGetBitsPerComponent(image), 8u);
  EXPECT_EQ(CGImageGetBitsPerPixel(image), 24u);
  EXPECT_EQ(CGImageGetBytesPerRow(image), 6u);
  EXPECT_EQ(CGImageGetAlphaInfo(image), kCGImageAlphaNone);
  EXPECT_EQ(CGImageGetBitmapInfo(image), uint32_t(kCGImageAlphaNone));
  EXPECT_EQ(CGImageGetColorSpace(image), static_cast<CGColorSpaceRef>(space));
  EXPECT_NE(CGImageGetDataProvider(image), nullptr);
  EXPECT_TRUE(CGImageGetShouldInterpolate(image));
  Canvas canvas(2, 1, false);
  // The canvas is unflipped and one row high, so the image fills memory row 0 left to right.
  CGContextDrawImage(canvas.context(), CGRectMake(0, 0, 2, 1), image);
  EXPECT_EQ(canvas.at(0, 0), kRed);
  EXPECT_EQ(canvas.at(1, 0), kBlue);
  CGImageRelease(image);
}

// The compact toolkit's colour-keying provider: the alpha byte of pixels in
// the transparent colour becomes 0 as the bytes are handed out.
struct KeyedSource {
  // Pixels in A, R, G, B order, handed out from position onwards; key holds the R, G, B to make
  // transparent.
  std::vector<uint8_t> pixels;  // A, R, G, B
  uint8_t key[3];
  size_t position = 0;
  // Counted so the test can check how often the image restarted and released the stream.
  int rewinds = 0, releases = 0;
};

// Copies up to count bytes from the current position, zeroes the alpha byte of each whole pixel in
// the copied bytes whose R, G, B equal key, and advances the position; it returns fewer bytes near
// the end and 0 once everything was handed out.
size_t keyedGetBytes(void* info, void* buffer, size_t count) {
  auto* source = static_cast<KeyedSource*>(info);
  const size_t available = std::min(count, source->pixels.size() - source->position);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  std::memcpy(out, source->pixels.data() + source->position, available);
  for (size_t i = 0; i + 3 < available; i += 4)
    if (out[i + 1] == source->key[0] && out[i + 2] == source->key[1] && out[i + 3] == source->key[2]) out[i] = 0;
  source->position += available;
  return available;
}
off_t keyedSkip(void* info, off_t count) {
  static_cast<KeyedSource*>(info)->position += size_t(count);
  return count;
}
// Back to the first byte; counted so the test can see the image restarted the stream before
// reading.
void keyedRewind(void* info) {
  auto* source = static_cast<KeyedSource*>(info);
  source->position = 0;
  ++source->rewinds;
}
// Only counts; the source lives on the test's stack and isn't freed here.
void keyedRelease(void* info) { ++static_cast<KeyedSource*>(info)->releases; }

TEST(Images, SequentialProviderIsPulledAndReleasedOnce) {
  GenericSpace space;
  KeyedSource source;
  // White, which the key makes transparent, then blue, both with alpha 255.
  source.pixels = {255, 255, 255, 255, 255, 0, 0, 255};  // white, blue
  source.key[0] = source.key[1] = source.key[2] = 255;
  // Version 0 with all four callbacks; the refusals further down drop rewind or raise the version.
  const CGDataProviderSequentialCallbacks callbacks = {0, keyedGetBytes, keyedSkip, keyedRewind, keyedRelease};
  CGDataProviderRef provider = CGDataProviderCreateSequential(&source, &callbacks);
  ASSERT_NE(provider, nullptr);
  CGImageRef image = CGImageCreate(2, 1, 8, 32, 8, space, kCGImageAlphaFirst, provider, nullptr, false,
                                   kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(source.releases, 0) << "the image holds the provider";

  Canvas canvas(2, 1, false);
  // Green fill under the image shows through where the keyed white pixel has alpha 0.
  CGContextSetRGBFillColor(canvas.context(), 0, 1, 0, 1);
  CGContextFillRect(canvas.context(), CGRectMake(0, 0, 2, 1));
  CGContextDrawImage(canvas.context(), CGRectMake(0, 0, 2, 1), image);
  EXPECT_EQ(canvas.at(0, 0), kGreen) << "the keyed white pixel is transparent";
  EXPECT_EQ(canvas.at(1, 0), kBlue);
  EXPECT_GE(source.rewinds, 1);
  CGImageRelease(image);
  // Releasing the last image reference releases the provider, which calls keyedRelease exactly
  // once.
  EXPECT_EQ(source.releases, 1);

  const CGDataProviderSequentialCallbacks noRewind = {0, keyedGetBytes, keyedSkip, nullptr, keyedRelease};
  EXPECT_EQ(CGDataProviderCreateSequential(&source, &noRewind), nullptr);
  const CGDataProviderSequentialCallbacks laterVersion = {1, keyedGetBytes, keyedSkip, keyedRewind, keyedRelease};
  EXPECT_EQ(CGDataProviderCreateSequential(&source, &laterVersion), nullptr);
  EXPECT_EQ(source.releases, 1) << "refused providers never call back";
}

TEST(Images, DirectProviderReleasesItsDataWhenItDies) {
  static int released = 0;
  static uint8_t bytes[4];
  released = 0;
  CGDataProviderRef provider = CGDataProviderCreateWithData(
      bytes, bytes, sizeof bytes, [](void* info, const void* data, size_t size) {
        released += info == bytes && data == bytes && size == 4;
      });
  // Retain returns the same provider, so two references exist and the data is released only when
  // the second one goes.
  CGDataProviderRef again = CGDataProviderRetain(provider);
  CGDataProviderRelease(provider);
  EXPECT_EQ(released, 0);
  CGDataProviderRelease(again);
  EXPECT_EQ(released, 1);
}

TEST(Images, MaskingColoursMakeMatchingPixelsTransparent) {
  GenericSpace space;
  // Padding alpha first: white, red, near-white.
  uint8_t xrgb[12] = {0, 255, 255, 255, 0, 255, 0, 0, 0, 250, 250, 250};
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, xrgb, sizeof xrgb, nullptr);
  CGImageRef opaque = CGImageCreate(3, 1, 8, 32, 12, space, kCGImageAlphaNoneSkipFirst, provider, nullptr, false,
                                    kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  ASSERT_NE(opaque, nullptr);
  // Masking ranges are min/max pairs per component in 0..255; 255..255 on all three matches pure
  // white only, so 250, 250, 250 stays visible.
  const CGFloat white[6] = {255, 255, 255, 255, 255, 255};
  CGImageRef masked = CGImageCreateWithMaskingColors(opaque, white);
  ASSERT_NE(masked, nullptr);
  EXPECT_EQ(CGImageGetWidth(masked), 3u);

  Canvas canvas(3, 2, false);
  // The canvas is unflipped, so y 1..2 is the top memory row: the masked copy lands in row 0 and
  // the original in row 1.
  CGContextDrawImage(canvas.context(), CGRectMake(0, 1, 3, 1), masked);
  CGContextDrawImage(canvas.context(), CGRectMake(0, 0, 3, 1), opaque);
  EXPECT_EQ(canvas.at(0, 0), kClear);
  EXPECT_EQ(canvas.at(1, 0), kRed);
  EXPECT_EQ(canvas.at(2, 0), Pixel({255, 250, 250, 250})) << "outside the range";
  EXPECT_EQ(canvas.at(0, 1), kWhite) << "the original keeps its pixels";
  CGImageRelease(masked);
  CGImageRelease(opaque);

  QuadImage withAlpha;
  // An image that already has an alpha channel can't take masking colours.
  EXPECT_EQ(CGImageCreateWithMaskingColors(withAlpha.image, white), nullptr);
}

TEST(Colours, ComponentsAreClampedAndTheObjectsAreCoreFoundationObjects) {
  // Components out of 0..1 are clamped: 1.5 becomes 1 and -1 becomes 0, while alpha 0.5 stays.
  CGColorRef colour = CGColorCreateGenericRGB(0.25, 1.5, -1, 0.5);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(CFGetTypeID(colour), CGColorGetTypeID());
  EXPECT_EQ(CGColorGetNumberOfComponents(colour), 4u);
  const CGFloat* c = CGColorGetComponents(colour);
  EXPECT_EQ(c[0], 0.25);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(CGColorGetAlpha(colour), 0.5);
  // A colour rebuilt from the same space and components compares equal.
  CGColorRef same = CGColorCreate(CGColorGetColorSpace(colour), c);
  EXPECT_TRUE(CGColorEqualToColor(colour, same));
  CFRetain(same);
  EXPECT_EQ(CFGetRetainCount(same), 2);
  // CGColorRelease and CFRelease drop the same count, so the two releases undo the create and the
  // CFRetain.
  CGColorRelease(same);
  CFRelease(same);
  CFRelease(colour);

  GenericSpace generic;
  CGColorSpaceRef srgb = CGColorSpaceCreateWithName(kCGColorSpaceSRGB);
  CGColorSpaceRef device = CGColorSpaceCreateDeviceRGB();
  EXPECT_EQ(CGColorSpaceGetModel(srgb), kCGColorSpaceModelRGB);
  EXPECT_EQ(CGColorSpaceGetNumberOfComponents(device), 3u);
  EXPECT_EQ(static_cast<CGColorSpaceRef>(generic), srgb) << "one process-wide RGB space";
  EXPECT_EQ(CFGetTypeID(srgb), CGColorSpaceGetTypeID());
  CGColorSpaceRelease(device);
  CGColorSpaceRelease(srgb);
  // A null name gives no space.
  EXPECT_EQ(CGColorSpaceCreateWithName(nullptr), nullptr);
}

TEST(Gradients, FromColourArraysWithClampedLocations) {
  CGColorRef red = CGColorCreateGenericRGB(1, 0, 0, 1);
  CGColorRef blue = CGColorCreateGenericRGB(0, 0, 1, 1);
  const void* colours[2] = {red, blue};
  CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, colours, 2, &kCFTypeArrayCallBacks);
  // Locations outside 0..1 act as 0 and 1. Pixel 0's centre at x 0.5 is 2.5% along, so red is 255
  // × 0.975 ≈ 249, and blue at pixel 19 likewise.
  const CGFloat locations[2] = {-0.5, 1.5};
  CGGradientRef gradient = CGGradientCreateWithColors(nullptr, array, locations);
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(CFGetTypeID(gradient), CGGradientGetTypeID());
  Canvas canvas(20, 1, true);
  CGContextDrawLinearGradient(canvas.context(), gradient, CGPointMake(0, 0), CGPointMake(20, 0), 0);
  EXPECT_NEAR(canvas.at(0, 0).r, 249, 1) << "offsets -0.5 and 1.5 act as 0 and 1";
  EXPECT_NEAR(canvas.at(19, 0).b, 249, 1);
  CGGradientRelease(gradient);

  const void* mixed[2] = {red, array};
  CFArrayRef notColours = CFArrayCreate(kCFAllocatorDefault, mixed, 2, &kCFTypeArrayCallBacks);
  // An array holding anything other than colours is refused.
  EXPECT_EQ(CGGradientCreateWithColors(nullptr, notColours, nullptr), nullptr);
  CFRelease(notColours);
  CFRelease(array);
  CGColorRelease(blue);
  CGColorRelease(red);
}

TEST(Probes, CountCallsAndRecordTheLastStroke) {
  Canvas canvas;
  CGContextRef c = canvas.context();
  // Counters start from zero here so calls made while the canvas was set up aren't counted.
  AxoCGContextResetCallCounts(c);
  CGContextSetRGBFillColor(c, 1, 0, 0, 1);
  // The component-array form counts as a fill-colour call too, making 2 with the RGB one.
  CGContextSetFillColor(c, std::vector<CGFloat>{0, 1, 0, 1}.data());
  CGContextSetStrokeColorWithColor(c, nullptr);  // ignored
  EXPECT_EQ(AxoCGContextGetCallCount(c, kAxoCGCallSetFillColor), 2u);
  CGFloat fill[4];
  AxoCGContextGetFillColor(c, fill);
  EXPECT_EQ(fill[1], 1);
  CGContextSetStrokeColor(c, std::vector<CGFloat>{0.5, 0, 0, 1}.data());
  CGFloat stroke[4];
  AxoCGContextGetStrokeColor(c, stroke);
  EXPECT_EQ(stroke[0], 0.5);
  // A new stroke colour space resets the stroke colour, so the red component read back drops from
  // 0.5 to 0, and only the earlier explicit set counts as a stroke-colour call.
  CGContextSetStrokeColorSpace(c, canvas.space());
  AxoCGContextGetStrokeColor(c, stroke);
  EXPECT_EQ(stroke[0], 0);
  EXPECT_EQ(AxoCGContextGetCallCount(c, kAxoCGCallSetStrokeColor), 1u);
  CGContextSetFillColorSpace(c, canvas.space());
  AxoCGContextGetFillColor(c, fill);
  EXPECT_EQ(fill[1], 0) << "a new fill space starts at opaque black";
  EXPECT_EQ(fill[3], 1);

  AxoCGStrokeRecord record;
  // No stroke has happened yet, so there is no record to read.
  EXPECT_FALSE(AxoCGContextGetLastStroke(c, &record));
  CGContextSetLineWidth(c, 3);
  const CGFloat dashes[2] = {6, 3};
  CGContextSetLineDash(c, 1, dashes, 2);
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextSetLineJoin(c, kCGLineJoinBevel);
  CGContextMoveToPoint(c, 0, 5);
  CGContextAddLineToPoint(c, 30, 5);
  // The record captures line width, dash pattern and phase, cap, join and transform as they stand
  // when the stroke runs.
  CGContextStrokePath(c);
  ASSERT_TRUE(AxoCGContextGetLastStroke(c, &record));
  EXPECT_EQ(record.lineWidth, 3);
  EXPECT_EQ(record.dashCount, 2u);
  EXPECT_EQ(record.dashes[0], 6);
  EXPECT_EQ(record.dashes[1], 3);
  EXPECT_EQ(record.dashPhase, 1);
  EXPECT_EQ(record.cap, kCGLineCapRound);
  EXPECT_EQ(record.join, kCGLineJoinBevel);
  EXPECT_EQ(record.ctm.d, -1) << "the flipped transform of the canvas";
  EXPECT_EQ(AxoCGContextGetCallCount(c, kAxoCGCallStroke), 1u);

  // One save gives depth 1; alpha and antialias changed inside it come back on restore, while the
  // line width set before the save stays 3.
  CGContextSaveGState(c);
  CGContextSetAlpha(c, 0.25);
  CGContextSetShouldAntialias(c, true);
  EXPECT_EQ(AxoCGContextGetGStateDepth(c), 1u);
  EXPECT_EQ(AxoCGContextGetAlpha(c), 0.25);
  CGContextRestoreGState(c);
  EXPECT_EQ(AxoCGContextGetGStateDepth(c), 0u);
  EXPECT_EQ(AxoCGContextGetAlpha(c), 1);
  EXPECT_FALSE(AxoCGContextGetShouldAntialias(c));
  EXPECT_EQ(AxoCGContextGetLineWidth(c), 3);
  // Synchronize and Flush count under the same kind, giving 2.
  CGContextSynchronize(c);
  CGContextFlush(c);
  EXPECT_EQ(AxoCGContextGetCallCount(c, kAxoCGCallSynchronize), 2u);
}

#ifndef NDEBUG
// Compiled only when NDEBUG is unset; a restore with no save must abort with that message.
TEST(ProbesDeathTest, RestoreWithoutSaveFailsLoudly) {
  Canvas canvas;
  EXPECT_DEATH(CGContextRestoreGState(canvas.context()), "without a matching save");
}
#endif

// Each context call must compose with the current transform exactly as the matching
// CGAffineTransform function does; the concatenated matrix goes first, so its x shift of 5 acts in
// the rotated, scaled space.
TEST(Transforms, ContextTransformsComposeLikeTheAffineFunctions) {
  Canvas canvas(10, 10, false);
  CGContextRef c = canvas.context();
  CGContextTranslateCTM(c, 3, 4);
  CGContextScaleCTM(c, 2, -1);
  CGContextRotateCTM(c, 3.141592653589793 / 2);
  CGContextConcatCTM(c, CGAffineTransformMake(1, 0, 0, 1, 5, 0));
  CGAffineTransform expected = CGAffineTransformMakeTranslation(3, 4);
  expected = CGAffineTransformScale(expected, 2, -1);
  expected = CGAffineTransformRotate(expected, 3.141592653589793 / 2);
  expected = CGAffineTransformConcat(CGAffineTransformMake(1, 0, 0, 1, 5, 0), expected);
  const CGAffineTransform got = CGContextGetCTM(c);
  EXPECT_NEAR(got.a, expected.a, 1e-12);
  EXPECT_NEAR(got.b, expected.b, 1e-12);
  EXPECT_NEAR(got.c, expected.c, 1e-12);
  EXPECT_NEAR(got.d, expected.d, 1e-12);
  EXPECT_NEAR(got.tx, expected.tx, 1e-12);
  EXPECT_NEAR(got.ty, expected.ty, 1e-12);
  // Mapping a point and back through the inverse must return it within 1e-12.
  const CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 2), got);
  const CGPoint back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(got));
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 2, 1e-12);
}

struct RectCase {
  CGRect a, b;
  CGRect intersection;  // CGRectNull when disjoint
  CGRect unionRect;
};

TEST(Geometry, IntersectionAndUnion) {
  // A negative size is standardised first, so (10, 10, -10, -10) acts as (0, 0, 10, 10); rects
  // sharing only an edge intersect in a zero-width rect, not the null rect.
  const RectCase cases[] = {
      {CGRectMake(0, 0, 10, 10), CGRectMake(5, 5, 10, 10), CGRectMake(5, 5, 5, 5), CGRectMake(0, 0, 15, 15)},
      {CGRectMake(0, 0, 10, 10), CGRectMake(20, 0, 5, 5), CGRectNull, CGRectMake(0, 0, 25, 10)},
      {CGRectMake(10, 10, -10, -10), CGRectMake(0, 0, 5, 5), CGRectMake(0, 0, 5, 5), CGRectMake(0, 0, 10, 10)},
      {CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 5, 5), CGRectMake(10, 0, 0, 5), CGRectMake(0, 0, 15, 10)},
  };
  for (const RectCase& c : cases) {
    EXPECT_TRUE(CGRectEqualToRect(CGRectIntersection(c.a, c.b), c.intersection));
    EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(c.a, c.b), c.unionRect));
  }
  EXPECT_TRUE(CGRectIsNull(CGRectIntersection(CGRectNull, CGRectMake(0, 0, 1, 1))));
  EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(CGRectNull, CGRectMake(1, 1, 2, 2)), CGRectMake(1, 1, 2, 2)));
  // Touching at x 10 is not intersecting, and a point on the right edge at x 10 lies outside the
  // rect.
  EXPECT_FALSE(CGRectIntersectsRect(CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 5, 5)));
  EXPECT_TRUE(CGRectContainsPoint(CGRectMake(0, 0, 10, 10), CGPointMake(0, 9.5)));
  EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 10, 10), CGPointMake(10, 5)));
  // Integral rounds the origin down and the far edge up: 0.5..1.5 becomes 0..2.
  EXPECT_TRUE(CGRectEqualToRect(CGRectIntegral(CGRectMake(0.5, 0.5, 1, 1)), CGRectMake(0, 0, 2, 2)));
  // Insetting 3 from each side of width 4 leaves -2, which gives the null rect.
  EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 4, 4), 3, 0)));
  const CGRect negative = CGRectMake(0, 10, 5, -4);  // measured from its standardised form
  EXPECT_EQ(CGRectGetMinX(negative), 0);
  EXPECT_EQ(CGRectGetMinY(negative), 6);
  EXPECT_EQ(CGRectGetMidY(negative), 8);
  EXPECT_EQ(CGRectGetMaxY(negative), 10);
  EXPECT_EQ(CGRectGetMaxX(negative), 5);
  EXPECT_EQ(CGRectGetWidth(negative), 5);
  EXPECT_EQ(CGRectGetHeight(negative), 4);
  EXPECT_TRUE(CGRectEqualToRect(CGRectStandardize(negative), CGRectMake(0, 6, 5, 4)));
  EXPECT_TRUE(CGRectEqualToRect(CGRectStandardize(CGRectMake(3, 2, -3, -2)), CGRectMake(0, 0, 3, 2)));
  EXPECT_TRUE(CGRectIsNull(CGRectStandardize(CGRectNull)));
  EXPECT_TRUE(CGRectIsEmpty(CGRectMake(1, 1, 0, 3)));
  EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
  const CGPoint moved = CGPointApplyAffineTransform(
      CGPointZero, CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 2), 1, 3));
  EXPECT_EQ(moved.x, 2) << "the translation applies first, then the scale";
  EXPECT_EQ(moved.y, 6);
  EXPECT_EQ(CGRectGetMidX(CGRectOffset(CGRectMake(0, 0, 4, 4), 1, 0)), 3);
  EXPECT_TRUE(CGPointEqualToPoint(CGPointMake(1, 2), CGPointMake(1, 2)));
  EXPECT_FALSE(CGSizeEqualToSize(CGSizeMake(1, 2), CGSizeMake(2, 1)));
  const CGAffineTransform quarter = CGAffineTransformMakeRotation(3.141592653589793 / 2);
  // A quarter turn maps (2, 1) to (-1, 2); sizes are transformed like vectors, without
  // translation.
  const CGSize turned = CGSizeApplyAffineTransform(CGSizeMake(2, 1), quarter);
  EXPECT_NEAR(turned.width, -1, 1e-12);
  EXPECT_NEAR(turned.height, 2, 1e-12);
  const CGAffineTransform undone = CGAffineTransformConcat(quarter, CGAffineTransformInvert(quarter));
  EXPECT_NEAR(undone.a, 1, 1e-12);
  EXPECT_NEAR(undone.b, 0, 1e-12);
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformConcat(CGAffineTransformMakeTranslation(1, 2),
                                                                  CGAffineTransformMakeTranslation(-1, -2))));
  EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(CGAffineTransformMakeScale(0, 1)),
                                                CGAffineTransformMakeScale(0, 1)))
      << "a singular transform comes back unchanged";
  // Flipping 0..1 in y gives -1..0, and the result comes back with positive height.
  EXPECT_TRUE(CGRectEqualToRect(CGRectApplyAffineTransform(CGRectMake(0, 0, 2, 1), CGAffineTransformMakeScale(1, -1)),
                                CGRectMake(0, -1, 2, 1)));
}

TEST(Lifetimes, RetainCallsShareTheCoreFoundationCount) {
  GenericSpace space;
  CGColorRef colour = CGColorCreateGenericRGB(0, 0, 0, 1);
  CGMutablePathRef path = CGPathCreateMutable();
  CGGradientRef gradient = CGGradientCreateWithColorComponents(space, std::vector<CGFloat>{0, 0, 0, 1}.data(),
                                                               nullptr, 1);
  QuadImage quad;
  Canvas canvas(2, 2);
  CGContextRef context = canvas.context();
  // Each typed retain must return its argument and raise the shared count from 1 to 2; the
  // CFRelease after it brings it back to 1.
  const std::vector<std::pair<CFTypeRef, CFTypeRef>> retained = {
      {colour, CGColorRetain(colour)},         {path, CGPathRetain(path)},
      {gradient, CGGradientRetain(gradient)},  {quad.image, CGImageRetain(quad.image)},
      {context, CGContextRetain(context)},
  };
  for (const auto& pair : retained) {
    EXPECT_EQ(pair.first, pair.second);
    EXPECT_EQ(CFGetRetainCount(pair.first), 2);
    CFRelease(pair.first);
    EXPECT_EQ(CFGetRetainCount(pair.first), 1);
  }
  EXPECT_EQ(CFGetTypeID(path), CGPathGetTypeID());
  EXPECT_EQ(CFGetTypeID(quad.image), CGImageGetTypeID());
  // Retaining the space returns the same object; the release right after drops the extra
  // reference.
  EXPECT_EQ(CGColorSpaceRetain(space), static_cast<CGColorSpaceRef>(space));
  CGColorSpaceRelease(space);
  // NULL is tolerated by the typed calls.
  CGColorRelease(nullptr);
  CGPathRelease(nullptr);
  CGImageRelease(nullptr);
  CGContextRelease(nullptr);
  // These last releases drop the references made by the creation calls; quad and canvas release
  // their own.
  CGGradientRelease(gradient);
  CGPathRelease(path);
  CGColorRelease(colour);
}

TEST(Lifetimes, EachKindHasItsOwnTypeId) {
  // Every pair of kinds, CFString included, must have distinct type IDs.
  const CFTypeID ids[] = {CGColorSpaceGetTypeID(), CGColorGetTypeID(),    CGDataProviderGetTypeID(),
                          CGImageGetTypeID(),      CGPathGetTypeID(),     CGGradientGetTypeID(),
                          CGContextGetTypeID(),    CFStringGetTypeID()};
  for (size_t i = 0; i < std::size(ids); ++i)
    for (size_t k = i + 1; k < std::size(ids); ++k) EXPECT_NE(ids[i], ids[k]) << i << " and " << k;
  static uint8_t bytes[4];
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, sizeof bytes, nullptr);
  EXPECT_EQ(CFGetTypeID(provider), CGDataProviderGetTypeID());
  CFRelease(provider);
}

// Every drawing and state call takes a null context without effect, and the queries answer an
// empty path, a null clip, no image and zero counts.
TEST(Lifetimes, NullContextIsIgnoredEverywhere) {
  const CGRect r = CGRectMake(0, 0, 1, 1);
  CGContextSaveGState(nullptr);
  CGContextRestoreGState(nullptr);
  CGContextSetRGBFillColor(nullptr, 0, 0, 0, 1);
  CGContextSetRGBStrokeColor(nullptr, 0, 0, 0, 1);
  CGContextSetLineWidth(nullptr, 1);
  CGContextSetShouldAntialias(nullptr, true);
  CGContextSetAlpha(nullptr, 1);
  CGContextTranslateCTM(nullptr, 1, 1);
  CGContextMoveToPoint(nullptr, 0, 0);
  CGContextAddLineToPoint(nullptr, 1, 1);
  CGContextAddArc(nullptr, 0, 0, 1, 0, 1, 0);
  CGContextDrawPath(nullptr, kCGPathStroke);
  CGContextFillRect(nullptr, r);
  CGContextClearRect(nullptr, r);
  CGContextClipToRect(nullptr, r);
  CGContextDrawImage(nullptr, r, nullptr);
  CGContextSynchronize(nullptr);
  EXPECT_TRUE(CGContextIsPathEmpty(nullptr));
  EXPECT_TRUE(CGRectIsNull(CGContextGetClipBoundingBox(nullptr)));
  EXPECT_EQ(CGBitmapContextCreateImage(nullptr), nullptr);
  EXPECT_EQ(AxoCGContextGetCallCount(nullptr, kAxoCGCallFill), 0u);
}

TEST(Images, ImageWritesAsPng) {
  QuadImage quad;
  const TempFolder folder("standin-cg");
  const std::string written = folder.file("quad.png");
  // QuadImage holds straight alpha, and its top-right pixel is green.
  ASSERT_TRUE(AxoCGImageWritePNG(quad.image, written.c_str()));
  cairo_surface_t* back = cairo_image_surface_create_from_png(written.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  uint32_t topRight;
  std::memcpy(&topRight, cairo_image_surface_get_data(back) + 4, 4);
  // 0xFF00FF00 as cairo's word is alpha 255, red 0, green 255, blue 0.
  EXPECT_EQ(topRight, 0xFF00FF00u) << "opaque green, rows top first";
  cairo_surface_destroy(back);
  // A null image gives no file.
  EXPECT_FALSE(AxoCGImageWritePNG(nullptr, "none.png"));
}

TEST(WindowLevels, StatusWindowsFloatAboveNormalOnes) {
  // Only the order of levels is checked, plus the normal level at 0.
  EXPECT_GT(CGWindowLevelForKey(kCGStatusWindowLevelKey), CGWindowLevelForKey(kCGFloatingWindowLevelKey));
  EXPECT_GT(CGWindowLevelForKey(kCGFloatingWindowLevelKey), CGWindowLevelForKey(kCGNormalWindowLevelKey));
  EXPECT_GT(CGWindowLevelForKey(kCGPopUpMenuWindowLevelKey), CGWindowLevelForKey(kCGStatusWindowLevelKey));
  EXPECT_EQ(CGWindowLevelForKey(kCGNormalWindowLevelKey), 0);
}

}  // namespace
}  // namespace axotest
