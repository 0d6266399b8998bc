// Golden-image checks for Quartz pixels: the picture is compared with a PNG
// kept in the source tree, channel by channel within a small tolerance.
// Run with AXO_UPDATE_GOLDEN=1 to (re)write the reference instead.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <string>

namespace axotest {

struct GoldenResult {
  bool ok = false;
  std::string message;  // what differed, or why there was nothing to compare
};

// `goldenPath` is relative to the source tree (e.g. "tests/standin-cg/golden/scene.png").
// `tolerance` is the largest allowed difference of one channel (0..255) of the
// straight (not premultiplied) colours. A mismatch writes the actual picture
// where its message says, unless `keepActual` is false (a comparison that is
// meant to fail).
GoldenResult compareWithGolden(CGContextRef context, const std::string& goldenPath, int tolerance = 2,
                               bool keepActual = true);
GoldenResult compareWithGolden(CGImageRef image, const std::string& goldenPath, int tolerance = 2,
                               bool keepActual = true);

}  // namespace axotest
