// The display pass as a run-time view meets it: where nested flipped and
// unflipped views land in the window's pixels, and what a partial redraw
// draws and lists.
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/CGProbe.h>
#include <AxoStandin/Display.h>

#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;

namespace {


struct Paint {
  CGFloat r, g, b;
};
std::map<id, Paint>& paints() {
  static std::map<id, Paint> all;
  return all;
}
struct DrawRecord {
  id view;
  NSRect argument;
  std::vector<NSRect> listed;
  bool flippedContext;
};
std::vector<DrawRecord>& draws() {
  static std::vector<DrawRecord> log;
  return log;
}
std::map<id, bool>& flips() {
  static std::map<id, bool> all;
  return all;
}

BOOL paintIsFlipped(id self, SEL) { return flips()[self] ? YES : NO; }

// Fills what it is asked to draw, rectangle by rectangle as the frame views
// do, and marks its own origin with a dark square.
void paintDrawRect(id self, SEL, NSRect argument) {
  const NSRect* rects = nullptr;
  NSInteger count = 0;
  send<void>(self, sel("getRectsBeingDrawn:count:"), &rects, &count);
  id current = send<id>(cls("NSGraphicsContext"), sel("currentContext"));
  draws().push_back(DrawRecord{self, argument, std::vector<NSRect>(rects, rects + count),
                               bool(send<BOOL>(current, sel("isFlipped")))});
  CGContextRef context = send<CGContextRef>(current, sel("graphicsPort"));
  const Paint p = paints()[self];
  CGContextSetRGBFillColor(context, p.r, p.g, p.b, 1);
  for (NSInteger i = 0; i < count; ++i) CGContextFillRect(context, rects[i]);
  CGContextSetRGBFillColor(context, 0.1, 0.1, 0.1, 1);
  CGContextFillRect(context, CGRect{{0, 0}, {6, 4}});
}

Class paintViewClass() {
  static Class made = [] {
    Class c = objc_allocateClassPair(cls("NSView"), "AxoPaintView", 0);
    class_addMethod(c, sel("isFlipped"), reinterpret_cast<IMP>(&paintIsFlipped), "c@:");
    class_addMethod(c, sel("drawRect:"), reinterpret_cast<IMP>(&paintDrawRect), "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    objc_registerClassPair(c);
    return c;
  }();
  return made;
}


// The straight R, G, B at a pixel, given from the top left as a user sees it.
std::vector<int> pixelAt(id window, size_t x, size_t yFromTop) {
  size_t width = 0, height = 0;
  const std::vector<uint8_t> rgba = axo::standin::windowPixelsRGBA(window, &width, &height);
  if (x >= width || yFromTop >= height) return {};
  const uint8_t* p = &rgba[(yFromTop * width + x) * 4];
  return {p[0], p[1], p[2]};
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override { draws().clear(); }
  void TearDown() override {
    send<void>(window, sel("release"));
    paints().clear();
    flips().clear();
  }
  id paintView(Paint paint, NSRect frame, bool flipped, id parent) {
    id v = send<id>(send<id>(paintViewClass(), sel("alloc")), sel("initWithFrame:"), frame);
    paints()[v] = paint;
    flips()[v] = flipped;
    send<void>(parent, sel("addSubview:"), v);
    return send<id>(v, sel("autorelease"));
  }
  void makeWindow() {
    window = send<id>(send<id>(cls("NSWindow"), sel("alloc")), sel("initWithContentRect:styleMask:backing:defer:"),
                      NSRect{{0, 0}, {120, 90}}, NSUInteger(0), NSUInteger(2), BOOL(NO));
    id content = send<id>(window, sel("contentView"));
    outer = paintView(Paint{0.2, 0.4, 0.9}, NSRect{{10, 10}, {100, 70}}, true, content);
    middle = paintView(Paint{0.3, 0.8, 0.3}, NSRect{{10, 10}, {60, 40}}, false, outer);
    inner = paintView(Paint{0.9, 0.2, 0.2}, NSRect{{5, 5}, {30, 20}}, true, middle);
  }

  AxoTest::StandinScope world;
  id window = nil;
  id outer = nil, middle = nil, inner = nil;
};

TEST_F(Display, NestedFlippedAndUnflippedViewsDrawWhereAUserSeesThem) {
  makeWindow();
  axo::standin::displayWindow(window);
  ASSERT_EQ(draws().size(), 3u) << "back to front, each once";
  EXPECT_EQ(draws()[0].view, outer);
  EXPECT_EQ(draws()[2].view, inner);
  EXPECT_TRUE(draws()[0].flippedContext);
  EXPECT_FALSE(draws()[1].flippedContext);
  EXPECT_TRUE(axo::standin::windowDirtyRects(window).empty()) << "clean after the pass";
  LatticeTest::RGBAImage image;
  size_t width = 0, height = 0;
  image.pixels = axo::standin::windowPixelsRGBA(window, &width, &height);
  image.width = int(width);
  image.height = int(height);
  EXPECT_TRUE(LatticeTest::matchesGolden(image, AXO_SOURCE_DIR "/tests/standin-objc/golden/view-tree.png", 2));

  // The window as a PNG file: those pixels, the same bytes the goldens' writer makes of them.
  const std::vector<uint8_t> png = axo::standin::windowPNG(window);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png, LatticeTest::encodePNG(image));
  EXPECT_TRUE(axo::standin::windowPNG(nil).empty());
}

TEST_F(Display, APartialRedrawDrawsAndListsOnlyTheDirtyRectangles) {
  makeWindow();
  axo::standin::displayWindow(window);
  CGContextRef context = axo::standin::windowContext(window);
  AxoCGContextResetCallCounts(context);
  draws().clear();
  paints()[outer] = Paint{1, 1, 0};
  // Two strips of the flipped outer view: its top rows, and a corner that
  // the middle view also covers.
  send<void>(outer, sel("setNeedsDisplayInRect:"), NSRect{{0, 0}, {100, 4}});
  send<void>(outer, sel("setNeedsDisplayInRect:"), NSRect{{80, 60}, {20, 10}});
  axo::standin::displayWindow(window);

  ASSERT_EQ(draws().size(), 1u) << "the middle and inner views do not meet the region";
  const DrawRecord& d = draws()[0];
  ASSERT_EQ(d.listed.size(), 2u);
  EXPECT_TRUE(same(d.listed[0], NSRect{{0, 0}, {100, 4}}));
  EXPECT_TRUE(same(d.listed[1], NSRect{{80, 60}, {20, 10}}));
  EXPECT_TRUE(same(d.argument, NSRect{{0, 0}, {100, 70}})) << "drawRect: gets the union";
  // Background and two rectangles of fill, the marker.
  EXPECT_EQ(AxoCGContextGetCallCount(context, kAxoCGCallFill), 2u + 2u + 1u);

  // Inside the dirty rectangles the new colour; outside them the old one,
  // also where the same view lies.
  const std::vector<int> yellow{255, 255, 0};
  const std::vector<int> blue{51, 102, 230};
  EXPECT_EQ(pixelAt(window, 60, 11), yellow) << "the outer view's top strip";
  EXPECT_EQ(pixelAt(window, 105, 75), yellow) << "its bottom right corner";
  EXPECT_EQ(pixelAt(window, 60, 16), blue) << "below the strip";
  EXPECT_EQ(pixelAt(window, 85, 75), blue) << "left of the corner";

  // Outside the pass a view is drawing nothing.
  const NSRect* rects = nullptr;
  NSInteger count = 7;
  send<void>(outer, sel("getRectsBeingDrawn:count:"), &rects, &count);
  EXPECT_EQ(count, 0);
}

// A window that is invalidated again and again with no pass between (an
// editor idling while nothing displays) keeps a few rectangles that cover
// everything asked for, and the next pass draws it all.
TEST_F(Display, ManyInvalidationsBeforeAPassAreKeptAsAFewRectanglesCoveringThemAll) {
  makeWindow();
  axo::standin::displayWindow(window);
  paints()[outer] = Paint{1, 1, 0};
  std::vector<NSRect> asked;
  for (int i = 0; i < 40; ++i) {
    // In the flipped outer view, right of its marker and above the middle view.
    const NSRect r{{CGFloat(8 + 2 * i), CGFloat(i % 10)}, {1, 1}};
    send<void>(outer, sel("setNeedsDisplayInRect:"), r);
    asked.push_back(send<NSRect>(outer, sel("convertRect:toView:"), r, nil));
    ASSERT_LE(axo::standin::windowDirtyRects(window).size(), axo::standin::kMostDirtyRects) << i;
  }
  const std::vector<CGRect> kept = axo::standin::windowDirtyRects(window);
  for (const NSRect& r : asked) {
    bool covered = false;
    for (const CGRect& k : kept) {
      covered = covered || (k.origin.x <= r.origin.x && k.origin.y <= r.origin.y &&
                            k.origin.x + k.size.width >= r.origin.x + r.size.width &&
                            k.origin.y + k.size.height >= r.origin.y + r.size.height);
    }
    EXPECT_TRUE(covered) << r.origin.x << ", " << r.origin.y;
  }
  axo::standin::displayWindow(window);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(pixelAt(window, size_t(10 + 8 + 2 * i), size_t(10 + i % 10)), (std::vector<int>{255, 255, 0})) << i;
  }
}

// Every pixel of the window, from the top left: inside the moved region the
// old one shifted by (sx, sy) as a user sees it, elsewhere the old one.
void expectShifted(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, size_t width,
                   CGRect movedTopLeft, int sx, int sy) {
  size_t wrong = 0;
  for (size_t i = 0; i < before.size() / 4; ++i) {
    const int x = int(i % width), y = int(i / width);
    const bool moved = CGRectContainsPoint(movedTopLeft, CGPoint{x + 0.5, y + 0.5});
    const size_t from = moved ? size_t((y - sy) * int(width) + (x - sx)) : i;
    for (int c = 0; c < 4; ++c) wrong += after[i * 4 + c] != before[from * 4 + c];
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(Display, ScrollRectMovesDrawnPixelsInsideTheViewsVisiblePart) {
  makeWindow();
  axo::standin::displayWindow(window);
  size_t width = 0, height = 0;
  const std::vector<uint8_t> drawn = axo::standin::windowPixelsRGBA(window, &width, &height);

  // The flipped outer view (from the top left x 10..110, y 10..80): right
  // and down, as its y runs.
  send<void>(outer, sel("scrollRect:by:"), NSRect{{0, 0}, {60, 40}}, NSSize{10, 5});
  const std::vector<uint8_t> scrolled = axo::standin::windowPixelsRGBA(window, &width, &height);
  EXPECT_NE(scrolled, drawn);
  expectShifted(drawn, scrolled, width, CGRect{{20, 15}, {60, 40}}, 10, 5);

  // The unflipped middle view (x 20..80, y 20..60): up, and only within it.
  send<void>(middle, sel("scrollRect:by:"), NSRect{{0, 0}, {60, 40}}, NSSize{0, 5});
  const std::vector<uint8_t> again = axo::standin::windowPixelsRGBA(window, &width, &height);
  EXPECT_NE(again, scrolled);
  expectShifted(scrolled, again, width, CGRect{{20, 20}, {60, 35}}, 0, -5);
  EXPECT_TRUE(axo::standin::windowDirtyRects(window).empty()) << "the caller invalidates what is uncovered";
}

}  // namespace
