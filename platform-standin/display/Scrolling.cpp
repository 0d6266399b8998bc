// scrollRect:by: on the display: already drawn pixels move inside the
// view's visible part; what they uncover is the caller's to invalidate.
#include "appkit/AppKitInternal.h"

#include <algorithm>
#include <cmath>

namespace axo::standin::objc {

namespace {

struct PixelBox {
  long x0, y0, x1, y1;  // rows from the top, half open
};

// A base rectangle (y up) as whole pixels from the top, inside the window.
PixelBox pixelsOf(CGRect r, long width, long height) {
  PixelBox b{long(std::lround(CGRectGetMinX(r))), long(std::lround(height - CGRectGetMaxY(r))),
             long(std::lround(CGRectGetMaxX(r))), long(std::lround(height - CGRectGetMinY(r)))};
  b.x0 = std::clamp(b.x0, 0l, width);
  b.x1 = std::clamp(b.x1, 0l, width);
  b.y0 = std::clamp(b.y0, 0l, height);
  b.y1 = std::clamp(b.y1, 0l, height);
  return b;
}

void scrollRectBy(id self, SEL, NSRect rect, NSSize offset) {
  const id window = viewWindow(self);
  CGContextRef context = window != nil ? windowBackingContext(window) : nullptr;
  if (context == nullptr) return;
  const CGRect visible = visibleRectInBase(self);
  if (CGRectIsNull(visible)) return;
  const NSRect bounds = send<NSRect>(self, sel("bounds"));
  const CGRect source = CGRectIntersection(
      send<NSRect>(self, sel("convertRect:toView:"), CGRectIntersection(CGRectStandardize(rect), bounds), nil), visible);
  if (CGRectIsNull(source) || CGRectIsEmpty(source)) return;
  // The offset in base coordinates, whichever way the view's y runs.
  const NSPoint o = send<NSPoint>(self, sel("convertPoint:toView:"), NSPoint{0, 0}, nil);
  const NSPoint d = send<NSPoint>(self, sel("convertPoint:toView:"), NSPoint{offset.width, offset.height}, nil);
  const CGFloat dx = d.x - o.x, dy = d.y - o.y;
  const CGRect target = CGRectIntersection(CGRectOffset(source, dx, dy), visible);
  if (CGRectIsNull(target) || CGRectIsEmpty(target)) return;

  CGContextFlush(context);
  size_t width = 0;
  std::vector<uint32_t>& pixels = windowBackingPixelsForWriting(window, &width);
  const long w = long(width), h = width == 0 ? 0 : long(pixels.size() / width);
  const PixelBox to = pixelsOf(target, w, h);
  const long shiftX = long(std::lround(dx)), shiftDown = -long(std::lround(dy));
  const long columns = to.x1 - to.x0;
  if (columns <= 0 || to.y1 <= to.y0) return;
  std::vector<uint32_t> copy(size_t(columns) * size_t(to.y1 - to.y0));
  for (long y = to.y0; y < to.y1; ++y) {
    const long fromY = y - shiftDown, fromX = to.x0 - shiftX;
    if (fromY < 0 || fromY >= h || fromX < 0 || fromX + columns > w) return;  // outside the store: nothing drawn there
    std::copy_n(&pixels[size_t(fromY * w + fromX)], columns, &copy[size_t((y - to.y0) * columns)]);
  }
  for (long y = to.y0; y < to.y1; ++y) {
    std::copy_n(&copy[size_t((y - to.y0) * columns)], columns, &pixels[size_t(y * w + to.x0)]);
  }
}

}  // namespace

void registerScrolling() {
  class_addMethod(appkit.view, sel("scrollRect:by:"), imp(&scrollRectBy), "v@:{CGRect={CGPoint=dd}{CGSize=dd}}{CGSize=dd}");
}

}  // namespace axo::standin::objc
