#include "GoldenImage.h"

#include <AxoStandin/PNG.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace axotest {

namespace {

struct Straight {
  int a, r, g, b;
};

// A pixel of a premultiplied native ARGB32 cairo surface, unpremultiplied.
Straight readStraight(const unsigned char* row, int x) {
  uint32_t word;
  std::memcpy(&word, row + 4 * x, 4);
  const int a = int(word >> 24);
  auto un = [a](int c) { return a == 0 ? 0 : (c * 255 + a / 2) / a; };
  return Straight{a, un(int((word >> 16) & 0xFF)), un(int((word >> 8) & 0xFF)), un(int(word & 0xFF))};
}

bool updating() {
  const char* flag = std::getenv("AXO_UPDATE_GOLDEN");
  return flag && std::strcmp(flag, "1") == 0;
}

GoldenResult compareFile(const std::string& actualPng, const std::string& goldenFile, int tolerance) {
  cairo_surface_t* actual = cairo_image_surface_create_from_png(actualPng.c_str());
  cairo_surface_t* golden = cairo_image_surface_create_from_png(goldenFile.c_str());
  GoldenResult result;
  if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS) {
    result.message = "no golden image at " + goldenFile + " (run with AXO_UPDATE_GOLDEN=1 to make it)";
  } else if (cairo_surface_status(actual) != CAIRO_STATUS_SUCCESS) {
    result.message = "the picture could not be read back";
  } else {
    const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
    if (w != cairo_image_surface_get_width(golden) || h != cairo_image_surface_get_height(golden)) {
      result.message = "size differs from " + goldenFile;
    } else {
      cairo_surface_flush(actual);
      cairo_surface_flush(golden);
      int worst = 0, worstX = 0, worstY = 0;
      for (int y = 0; y < h; ++y) {
        const unsigned char* ra = cairo_image_surface_get_data(actual) + y * cairo_image_surface_get_stride(actual);
        const unsigned char* rg = cairo_image_surface_get_data(golden) + y * cairo_image_surface_get_stride(golden);
        for (int x = 0; x < w; ++x) {
          const Straight pa = readStraight(ra, x), pg = readStraight(rg, x);
          // Colour is meaningless where both are fully transparent.
          const bool bothClear = pa.a == 0 && pg.a == 0;
          const int d = std::max({std::abs(pa.a - pg.a), bothClear ? 0 : std::abs(pa.r - pg.r),
                                  bothClear ? 0 : std::abs(pa.g - pg.g), bothClear ? 0 : std::abs(pa.b - pg.b)});
          if (d > worst) {
            worst = d;
            worstX = x;
            worstY = y;
          }
        }
      }
      result.ok = worst <= tolerance;
      if (!result.ok)
        result.message = "differs from " + goldenFile + " by " + std::to_string(worst) + " at (" +
                         std::to_string(worstX) + ", " + std::to_string(worstY) + ") from the top left";
    }
  }
  cairo_surface_destroy(actual);
  cairo_surface_destroy(golden);
  return result;
}

std::string scratchPath(const std::string& goldenPath) {
  std::string name = goldenPath;
  for (char& c : name)
    if (c == '/') c = '_';
  return "actual_" + name;
}

}  // namespace

GoldenResult compareWithGolden(CGImageRef image, const std::string& goldenPath, int tolerance) {
  const std::string goldenFile = std::string(AXO_SOURCE_DIR) + "/" + goldenPath;
  if (updating()) {
    GoldenResult result;
    result.ok = AxoCGImageWritePNG(image, goldenFile.c_str());
    if (!result.ok) result.message = "could not write " + goldenFile;
    return result;
  }
  // The picture is kept beside the test for a look when it differs.
  const std::string actualPng = scratchPath(goldenPath);
  if (!AxoCGImageWritePNG(image, actualPng.c_str())) return GoldenResult{false, "could not write " + actualPng};
  return compareFile(actualPng, goldenFile, tolerance);
}

GoldenResult compareWithGolden(CGContextRef context, const std::string& goldenPath, int tolerance) {
  CGImageRef image = CGBitmapContextCreateImage(context);
  if (!image) return GoldenResult{false, "not a bitmap context"};
  GoldenResult result = compareWithGolden(image, goldenPath, tolerance);
  CGImageRelease(image);
  return result;
}

}  // namespace axotest
