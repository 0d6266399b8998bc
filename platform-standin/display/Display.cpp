// The display pass: a window's dirty region drawn into its backing store,
// the background first, then every visible view that meets the region, back
// to front, each clipped to its visible part within the region and given
// those rectangles in its own coordinates.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>

#include <CoreText/CoreText.h>

#include <cstdlib>
#include <new>

namespace {

// The encoder asserts, or writes past its buffer, when an allocation fails:
// its blocks come from here instead, which throws std::bad_alloc as any
// allocation of the harness does, and keeps every block the encoder holds on
// a list so that an encoding cut short frees them all.
struct alignas(std::max_align_t) EncoderBlock {
  EncoderBlock* previous;
  EncoderBlock* next;
};

thread_local EncoderBlock* encoderBlocks = nullptr;

void linkEncoderBlock(EncoderBlock* block) {
  block->previous = nullptr;
  block->next = encoderBlocks;
  if (encoderBlocks != nullptr) encoderBlocks->previous = block;
  encoderBlocks = block;
}

void unlinkEncoderBlock(EncoderBlock* block) {
  if (block->previous != nullptr) block->previous->next = block->next;
  else encoderBlocks = block->next;
  if (block->next != nullptr) block->next->previous = block->previous;
}

void* encoderReallocate(void* data, size_t size) {
  EncoderBlock* const old = data != nullptr ? static_cast<EncoderBlock*>(data) - 1 : nullptr;
  if (old != nullptr) unlinkEncoderBlock(old);
  auto* const block = static_cast<EncoderBlock*>(std::realloc(old, sizeof(EncoderBlock) + size));
  if (block == nullptr) {
    if (old != nullptr) linkEncoderBlock(old);
    throw std::bad_alloc();
  }
  linkEncoderBlock(block);
  return block + 1;
}

void encoderFree(void* data) {
  if (data == nullptr) return;
  EncoderBlock* const block = static_cast<EncoderBlock*>(data) - 1;
  unlinkEncoderBlock(block);
  std::free(block);
}

// Frees what an encoding left when it ended by an exception.
struct EncoderBlocksScope {
  EncoderBlocksScope() = default;
  EncoderBlocksScope(const EncoderBlocksScope&) = delete;
  EncoderBlocksScope& operator=(const EncoderBlocksScope&) = delete;
  ~EncoderBlocksScope() {
    while (encoderBlocks != nullptr) encoderFree(encoderBlocks + 1);
  }
};

}  // namespace

// The encoder is third-party code; its warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_MALLOC(size) encoderReallocate(nullptr, size)
#define STBIW_REALLOC(data, size) encoderReallocate(data, size)
#define STBIW_FREE(data) encoderFree(data)
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace axo::standin::objc {

namespace {

struct Drawing {
  id view;
  std::vector<NSRect> rects;  // view coordinates
};
// Innermost last: a view may display another window from drawRect:.
std::vector<Drawing>& drawings() {
  static auto* stack = new std::vector<Drawing>();
  return *stack;
}

void drawView(id view, CGContextRef context, const std::vector<CGRect>& dirty, CGRect visibleInParent) {
  if (send<BOOL>(view, sel("isHidden"))) return;
  const CGRect inBase = send<NSRect>(view, sel("convertRect:toView:"), send<NSRect>(view, sel("bounds")), nil);
  const CGRect visible = CGRectIntersection(inBase, visibleInParent);
  if (CGRectIsEmpty(visible)) return;

  std::vector<CGRect> baseRects;
  for (const CGRect& d : dirty) {
    const CGRect r = CGRectIntersection(d, visible);
    if (!CGRectIsEmpty(r)) baseRects.push_back(r);
  }
  if (baseRects.empty()) return;

  Drawing drawing{view, {}};
  NSRect all = CGRectNull;
  for (const CGRect& r : baseRects) {
    drawing.rects.push_back(send<NSRect>(view, sel("convertRect:fromView:"), r, nil));
    all = CGRectUnion(all, drawing.rects.back());
  }
  // Where the view's origin lies and which way its y runs, whatever mix of
  // flipped ancestors lies between.
  const CGPoint origin = send<NSPoint>(view, sel("convertPoint:toView:"), NSPoint{0, 0}, nil);
  const CGPoint up = send<NSPoint>(view, sel("convertPoint:toView:"), NSPoint{0, 1}, nil);
  const bool flipped = send<BOOL>(view, sel("isFlipped"));

  CGContextSaveGState(context);
  CGContextBeginPath(context);
  for (const CGRect& r : baseRects) CGContextAddRect(context, r);
  CGContextClip(context);
  CGContextTranslateCTM(context, origin.x, origin.y);
  if (up.y < origin.y) CGContextScaleCTM(context, 1, -1);
  CGContextSetTextMatrix(context, CGAffineTransformIdentity);
  pushGraphicsContext(context, flipped);
  drawings().push_back(std::move(drawing));
  const auto endDrawing = [context] {
    drawings().pop_back();
    popGraphicsContext();
    CGContextRestoreGState(context);
  };
  try {
    send<void>(view, sel("drawRect:"), all);
  } catch (const std::bad_alloc&) {
    // Short of memory the caller ends, as for any allocation of its own.
    endDrawing();
    throw;
  } catch (const std::exception& e) {
    AxoStandinFault("-[NSView drawRect:]", (std::string(class_getName(object_getClass(view))) +
                                            " raised while drawing: " + e.what()).c_str());
  }
  endDrawing();

  const std::vector<id> children = objectsOf(send<id>(view, sel("subviews")));
  for (id child : children) drawView(child, context, dirty, visible);
}

}  // namespace

bool rectsBeingDrawn(id view, const NSRect** rects, NSInteger* count) {
  auto& stack = drawings();
  if (stack.empty() || stack.back().view != view) return false;
  *rects = stack.back().rects.data();
  *count = NSInteger(stack.back().rects.size());
  return true;
}

}  // namespace axo::standin::objc

namespace axo::standin {

void displayWindow(id window) {
  if (window == nil || !objc::isKindOf(window, objc::appkit.window)) return;
  AutoreleasePoolScope pool;
  const std::vector<CGRect> dirty = objc::takeWindowDirtyRects(window);
  CGContextRef context = objc::windowBackingContext(window);
  if (dirty.empty() || context == nullptr) return;
  CGFloat rgba[4];
  objc::windowBackgroundRGBA(window, rgba);
  CGContextSaveGState(context);
  for (const CGRect& r : dirty) CGContextClearRect(context, r);
  CGContextSetRGBFillColor(context, rgba[0], rgba[1], rgba[2], rgba[3]);
  for (const CGRect& r : dirty) CGContextFillRect(context, r);
  CGContextRestoreGState(context);
  const id content = objc::send<id>(window, objc::sel("contentView"));
  const NSRect frame = objc::send<NSRect>(window, objc::sel("frame"));
  if (content != nil) objc::drawView(content, context, dirty, CGRect{{0, 0}, frame.size});
}

CGContextRef windowContext(id window) {
  if (window == nil || !objc::isKindOf(window, objc::appkit.window)) return nullptr;
  return objc::windowBackingContext(window);
}

std::vector<uint8_t> windowPixelsRGBA(id window, size_t* width, size_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  CGContextRef context = windowContext(window);
  if (context == nullptr) return {};
  CGContextFlush(context);
  size_t w = 0;
  const std::vector<uint32_t>& words = objc::windowBackingPixels(window, &w);
  std::vector<uint8_t> rgba = objc::straightRGBA(words.data(), words.size());
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = w == 0 ? 0 : words.size() / w;
  return rgba;
}

std::vector<uint8_t> windowPNG(id window) {
  size_t width = 0, height = 0;
  const std::vector<uint8_t> pixels = windowPixelsRGBA(window, &width, &height);
  std::vector<uint8_t> png;
  if (pixels.empty()) return png;
  const auto append = [](void* target, void* data, int size) {
    auto* const bytes = static_cast<uint8_t*>(data);
    auto* const file = static_cast<std::vector<uint8_t>*>(target);
    file->insert(file->end(), bytes, bytes + size);
  };
  const EncoderBlocksScope blocks;
  if (stbi_write_png_to_func(append, &png, int(width), int(height), 4, pixels.data(), int(width) * 4) == 0)
    png.clear();
  return png;
}

}  // namespace axo::standin
