// What a user sees: a window as an image, and the screen with its windows
// stacked by level and order, each at its alpha.
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>

#include "tests/standin-cg/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using axo::objc::sel;
using axo::objc::send;

namespace {


// Gives the window an opaque background of the given colour and draws it once, so its backing
// store holds that colour whether or not it is ever ordered in.
id window(NSRect frame, CGFloat r, CGFloat g, CGFloat b) {
  id w = send<id>(send<id>(cls("NSWindow"), sel("alloc")), sel("initWithContentRect:styleMask:backing:defer:"), frame,
                  NSUInteger(0), NSUInteger(2), BOOL(NO));
  send<void>(w, sel("setBackgroundColor:"),
             send<id>(cls("NSColor"), sel("colorWithDeviceRed:green:blue:alpha:"), r, g, b, CGFloat(1)));
  axo::standin::displayWindow(w);
  return w;
}

// Reads one RGBA pixel from a row-major buffer of 4 bytes per pixel; (40, 100) in a 240-wide image
// starts at byte (100 * 240 + 40) * 4 = 96160.
std::vector<int> at(const std::vector<uint8_t>& rgba, size_t width, size_t x, size_t y) {
  const uint8_t* p = &rgba[(y * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(Screen, ATranslucentTooltipShowsOverItsHostWindowByLevel) {
  AxoTest::StandinScope world;
  // One screen of 240 by 160, which the size checks below depend on.
  axo::standin::setScreenFrames({CGRect{{0, 0}, {240, 160}}});
  // Made first, so behind the host in order: its level puts it in front.
  id tooltip = window(NSRect{{100, 60}, {100, 40}}, 1, 0.9, 0.2);
  send<void>(tooltip, sel("setLevel:"), NSInteger(CGWindowLevelForKey(kCGStatusWindowLevelKey)));
  send<void>(tooltip, sel("setOpaque:"), NO);
  // Alpha 0.95 blends each pixel as 0.95 of the tooltip over 0.05 of whatever lies behind it.
  send<void>(tooltip, sel("setAlphaValue:"), CGFloat(0.95));
  send<void>(tooltip, sel("orderFront:"), nil);
  id host = window(NSRect{{20, 30}, {140, 80}}, 0.8, 0.2, 0.2);
  send<void>(host, sel("orderFront:"), nil);
  // Neither full-screen window shows: one was never ordered front and the other was ordered out,
  // so the desktop colour shows at (5, 5).
  id neverShown = window(NSRect{{0, 0}, {240, 160}}, 0, 0, 1);
  id orderedOut = window(NSRect{{0, 0}, {240, 160}}, 0, 1, 0);
  send<void>(orderedOut, sel("orderFront:"), nil);
  send<void>(orderedOut, sel("orderOut:"), nil);

  size_t width = 0, height = 0;
  const std::vector<uint8_t> screen = axo::standin::screenPixelsRGBA(&width, &height);
  ASSERT_EQ(width, 240u);
  ASSERT_EQ(height, 160u);
  EXPECT_EQ(at(screen, width, 5, 5), (std::vector<int>{64, 64, 64, 255})) << "the desktop";
  // The host's 0.8, 0.2, 0.2 scaled to 255 gives 204, 51, 51.
  EXPECT_EQ(at(screen, width, 40, 100), (std::vector<int>{204, 51, 51, 255})) << "the host alone";
  const std::vector<int> over = at(screen, width, 120, 80);
  // Red: 0.95 * 255 + 0.05 * 204 = 242.25 + 10.2 = 252.45, with 1.5 allowed for rounding.
  EXPECT_NEAR(over[0], 0.95 * 255 + 0.05 * 204, 1.5);
  EXPECT_NEAR(over[1], 0.95 * 230 + 0.05 * 51, 1.5);
  EXPECT_NEAR(over[2], 0.95 * 51 + 0.05 * 51, 1.5);
  const std::vector<int> tipAlone = at(screen, width, 180, 80);
  // At x 180 the tooltip, spanning 100 to 200, is past the host's 20 to 160, so it blends with the
  // desktop's 64.
  EXPECT_NEAR(tipAlone[0], 0.95 * 255 + 0.05 * 64, 1.5) << "the desktop shows through";

  CGImageRef image = axo::standin::screenImage();
  const axotest::GoldenResult result = axotest::compareWithGolden(image, "tests/standin-objc/golden/screen.png", 2);
  EXPECT_TRUE(result.ok) << result.message;
  CGImageRelease(image);

  // A window's own image is its backing store, whatever covers it.
  CGImageRef hostImage = axo::standin::windowImage(host);
  ASSERT_NE(hostImage, nullptr);
  EXPECT_EQ(CGImageGetWidth(hostImage), 140u);
  EXPECT_EQ(CGImageGetHeight(hostImage), 80u);
  CGImageRelease(hostImage);
  // nil gives no image.
  EXPECT_EQ(axo::standin::windowImage(nil), nullptr);

  for (id w : {tooltip, host, neverShown, orderedOut}) send<void>(w, sel("release"));
}

}  // namespace
