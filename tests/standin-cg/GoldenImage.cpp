/*
 * Compares a Quartz image or bitmap context with a reference PNG by redrawing it into a
 * premultiplied A, R, G, B buffer and passing that buffer to the shared LatticeTest comparison.
 * The context overload snapshots the context into an image, delegates to the image overload and
 * releases the snapshot afterwards. An empty picture or a failed context gives a failed result
 * with a reason instead of a comparison.
 */
#include "GoldenImage.h"

#include "tests/support/GoldenImage.h"

#include <cstdint>
#include <vector>

namespace axotest {

GoldenResult compareWithGolden(CGImageRef image, const std::string& goldenPath, int tolerance, bool keepActual) {
  const int width = int(CGImageGetWidth(image)), height = int(CGImageGetHeight(image));
  if (width <= 0 || height <= 0) return GoldenResult{false, "the picture is empty"};

  // Redrawn one to one into the toolkit's premultiplied A,R,G,B layout, which
  // the shared comparison reads.
  const int rowBytes = width * 4;
  // Zero-filled so that pixels the image leaves transparent read as clear.
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(height), 0);
  CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
  CGContextRef context = CGBitmapContextCreate(pixels.data(), size_t(width), size_t(height), 8, size_t(rowBytes), space,
                                               kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big);
  // The context holds its own reference to the space, so it is released right after creation.
  CGColorSpaceRelease(space);
  if (!context) return GoldenResult{false, "could not make a context to read the picture"};
  // The destination rectangle equals the image size, so each source pixel lands on exactly one
  // buffer pixel without scaling.
  CGContextDrawImage(context, CGRectMake(0, 0, width, height), image);
  CGContextRelease(context);

  const LatticeTest::RGBAImage actual = LatticeTest::imageFromPremultipliedARGB(pixels.data(), width, height, rowBytes);
  const ::testing::AssertionResult match =
      LatticeTest::matchesGolden(actual, std::string(AXO_SOURCE_DIR) + "/" + goldenPath, tolerance, keepActual);
  // The assertion result converts to the ok flag, and its message carries what differed.
  return GoldenResult{bool(match), match.message()};
}

GoldenResult compareWithGolden(CGContextRef context, const std::string& goldenPath, int tolerance, bool keepActual) {
  CGImageRef image = CGBitmapContextCreateImage(context);
  // A non-bitmap context has no pixels to snapshot, so it gives a failed result with a reason.
  if (!image) return GoldenResult{false, "not a bitmap context"};
  GoldenResult result = compareWithGolden(image, goldenPath, tolerance, keepActual);
  CGImageRelease(image);
  return result;
}

}  // namespace axotest
