// NSFont bridged with CTFont, NSFontDescriptor with CTFontDescriptor,
// NSFontManager over the one family list of Core Text; NSGraphicsContext's
// stack, and NSImage, whose lockFocus draws into the image's own pixels.
#include "appkit/AppKitInternal.h"
#include "coretext/CTInternal.h"

#include <AxoStandin/AppKit.h>

#include <CoreText/CoreText.h>

#include <cmath>

namespace axo::standin::objc {

namespace {

// The platform's system font size and the family the stand-in maps for it.
constexpr CGFloat kSystemFontSize = 13;
// Used only by systemFontOfSize:, which turns it into a CFString on each call and releases that
// string once the font exists.
const char* const kSystemFontFamily = "Helvetica";

// ---------------------------------------------------------------------------
// Fonts

id fontWithNameSize(id self, SEL cmd, id name, CGFloat size) {
  // A nil name is reported through raiseInvalidArgument before Core Text sees it, unlike
  // fontWithDescriptor:size:, which answers nil.
  if (name == nil) raiseInvalidArgument(self, cmd, "nil font name");
  // The create call returns an owned reference, and autorelease balances it, so the caller owns
  // nothing unless it retains the font.
  return autorelease(toId(CTFontCreateWithName(fromId<CFStringRef>(name), size, nullptr)));
}

// A nil descriptor gives nil here, not an error, and the size passed overrides any size in the
// descriptor only as Core Text decides.
id fontWithDescriptorSize(id, SEL, id descriptor, CGFloat size) {
  if (descriptor == nil) return nil;
  return autorelease(toId(CTFontCreateWithFontDescriptor(fromId<CTFontDescriptorRef>(descriptor), size, nullptr)));
}

// Sizes of zero or less fall back to 13 points, so systemFontOfSize:0 and systemFontOfSize:-2 both
// give Helvetica at 13, while 11 stays 11; controlContentFontOfSize: shares this method.
id systemFontOfSize(id, SEL, CGFloat size) {
  CFStringRef family = CFStringCreateWithCString(nullptr, kSystemFontFamily, kCFStringEncodingUTF8);
  id font = toId(CTFontCreateWithName(family, size > 0 ? size : kSystemFontSize, nullptr));
  // CFStringCreateWithCString returned an owned reference, so it is released as soon as the font
  // has been made from it.
  CFRelease(family);
  return autorelease(font);
}

// Each getter casts self straight to the Core Text font, because NSFont is set as the runtime
// class of Core Text's font type in registerFonts.
CGFloat fontPointSize(id self, SEL) { return CTFontGetSize(fromId<CTFontRef>(self)); }
// The Copy functions return owned references, and autorelease hands them back unowned, as an
// Objective-C getter returns its result.
id fontName(id self, SEL) { return autorelease(toId(CTFontCopyPostScriptName(fromId<CTFontRef>(self)))); }
id familyName(id self, SEL) { return autorelease(toId(CTFontCopyFamilyName(fromId<CTFontRef>(self)))); }
id fontDescriptor(id self, SEL) { return autorelease(toId(CTFontCopyFontDescriptor(fromId<CTFontRef>(self)))); }

// A nil name is treated as it is in fontWithName:size:, and the size becomes the descriptor's size
// attribute, which descriptorPointSize reads back.
id descriptorWithNameSize(id self, SEL cmd, id name, CGFloat size) {
  if (name == nil) raiseInvalidArgument(self, cmd, "nil font name");
  return autorelease(toId(CTFontDescriptorCreateWithNameAndSize(fromId<CFStringRef>(name), size)));
}

CGFloat descriptorPointSize(id self, SEL) {
  // When the descriptor carries no size attribute, the point size reads as 0; when it has one, the
  // copied number is released after its value is read.
  CFTypeRef size = CTFontDescriptorCopyAttribute(fromId<CTFontDescriptorRef>(self), kCTFontSizeAttribute);
  double points = 0;
  if (size != nullptr) {
    CFNumberGetValue(static_cast<CFNumberRef>(size), kCFNumberDoubleType, &points);
    CFRelease(size);
  }
  return points;
}

id sharedFontManager(id, SEL) {
  // The function-local static is initialized once, so the first call makes the manager and marks
  // it with makePermanent, and every later call returns that same instance.
  static id manager = [] {
    id made = allocateInstance(appkit.fontManager);
    makePermanent(made);
    return made;
  }();
  return manager;
}

// The list Core Text answers, so both see the same families in one order.
id availableFontFamilies(id, SEL) { return autorelease(toId(CTFontManagerCopyAvailableFontFamilyNames())); }

// ---------------------------------------------------------------------------
// NSGraphicsContext

struct GraphicsContextState {
  // Retained in newGraphicsContext and released in contextDealloc; it is nullptr when the context
  // was made with no port.
  CGContextRef port = nullptr;  // retained
  bool flipped = false;
};
using GraphicsContext = NativeState<GraphicsContextState>;

// The stack is heap-allocated and never freed, so it outlives static destructors, and its back is
// the current context. Each entry holds one reference, from pushGraphicsContext's new instance or
// from setCurrentContext's retain, and each pop releases it.
std::vector<id>& contextStack() {
  static auto* stack = new std::vector<id>();
  return *stack;
}

// Returns an owned instance, which contextWithPort autoreleases and pushGraphicsContext hands to
// the stack.
id newGraphicsContext(CGContextRef port, bool flipped) {
  id context = allocateInstance(appkit.graphicsContext);
  GraphicsContext::of(context).port = port != nullptr ? CGContextRetain(port) : nullptr;
  GraphicsContext::of(context).flipped = flipped;
  return context;
}

id contextWithPort(id, SEL, void* port, BOOL flipped) {
  return autorelease(newGraphicsContext(static_cast<CGContextRef>(port), flipped));
}

// The stack's reference is returned without a retain, so the context stays valid only while it
// remains on the stack or is retained elsewhere.
id currentContext(id, SEL) { return contextStack().empty() ? nil : contextStack().back(); }

// Replaces the top of the stack (or starts it), as the platform's setter does.
void setCurrentContext(id, SEL, id context) {
  auto& stack = contextStack();
  // The new context is retained before the old top is released, so setting the context that is
  // already on top does not free it partway through.
  if (context != nil) CFRetain(context);
  if (!stack.empty()) {
    CFRelease(stack.back());
    stack.pop_back();
  }
  // Passing nil pops without pushing, so a stack of two drops to one, and an empty stack stays
  // empty.
  if (context != nil) stack.push_back(context);
}

void* graphicsPort(id self, SEL) { return GraphicsContext::of(self).port; }
BOOL contextIsFlipped(id self, SEL) { return GraphicsContext::of(self).flipped ? YES : NO; }
void flushGraphics(id, SEL) {}

// Releases the port retained in newGraphicsContext before passing dealloc up to the superclass.
void contextDealloc(id self, SEL cmd) {
  if (GraphicsContext::of(self).port != nullptr) CGContextRelease(GraphicsContext::of(self).port);
  sendSuper<void>(appkit.graphicsContext, self, cmd);
}

// ---------------------------------------------------------------------------
// NSImage: premultiplied RGBA pixels, rows from the top as a bitmap
// context keeps them, so drawing is y-up from the bottom left.

struct ImageState {
  // The size is kept exactly as given, while width and height hold the whole-pixel size of the
  // buffer.
  CGSize size{};
  size_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  CGContextRef focus = nullptr;  // while focused
};
using Image = NativeState<ImageState>;

id imageInitWithSize(id self, SEL, NSSize size) {
  ImageState& image = Image::of(self);
  image.size = size;
  // Each side rounds up, so 10.2 by 3 gives 11 by 3 pixels and 132 bytes, and a side of zero or
  // less gives 0, which leaves an empty buffer that lockFocus refuses.
  image.width = size.width > 0 ? size_t(std::ceil(size.width)) : 0;
  image.height = size.height > 0 ? size_t(std::ceil(size.height)) : 0;
  // Every byte starts at zero, which is transparent black in premultiplied RGBA.
  image.pixels.assign(image.width * image.height * 4, 0);
  return self;
}

NSSize imageSize(id self, SEL) { return Image::of(self).size; }

void lockFocus(id self, SEL cmd) {
  ImageState& image = Image::of(self);
  // Focus does not nest, so a second lockFocus before unlockFocus raises.
  if (image.focus != nullptr) raiseInvalidArgument(self, cmd, "the image is focused already");
  if (image.width == 0 || image.height == 0) raiseInvalidArgument(self, cmd, "an image of no size cannot be focused");
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The context draws directly into the vector's storage at 4 bytes per pixel with no row padding,
  // so the buffer must not be reallocated while it is focused.
  image.focus = CGBitmapContextCreate(image.pixels.data(), image.width, image.height, 8, image.width * 4, space,
                                      kCGImageAlphaPremultipliedLast);
  // The bitmap context keeps its own reference to the color space, so this one can be released at
  // once.
  CGColorSpaceRelease(space);
  // Makes the image's bitmap the current, unflipped NSGraphicsContext, so drawing code that asks
  // currentContext for its port lands in the image.
  pushGraphicsContext(image.focus, false);
}

void unlockFocus(id self, SEL cmd) {
  ImageState& image = Image::of(self);
  if (image.focus == nullptr) raiseInvalidArgument(self, cmd, "the image is not focused");
  // Pops whatever is on top, which is the image's context when pushes and pops between lockFocus
  // and unlockFocus balance.
  popGraphicsContext();
  CGBitmapContextGetData(image.focus);  // the pixels brought up to date in the image's memory
  // Drops the reference from CGBitmapContextCreate, while the drawn pixels stay in the vector for
  // imagePixels.
  CGContextRelease(image.focus);
  image.focus = nullptr;
}

void imageDealloc(id self, SEL cmd) {
  // Freeing a focused image is reported as a fault, and dealloc still goes on to the superclass.
  if (Image::of(self).focus != nullptr) {
    AxoStandinFault("-[NSImage dealloc]", "freed while focused");
  }
  sendSuper<void>(appkit.image, self, cmd);
}

}  // namespace

// NSFont and NSFontDescriptor get no native state of their own, because their instances are the
// Core Text objects themselves, which is why their methods cast self directly.
void registerFonts() {
  appkit.font = defineClass("NSFont", foundation.object,
                            {{"pointSize", imp(&fontPointSize)},
                             {"fontName", imp(&fontName)},
                             {"familyName", imp(&familyName)},
                             {"fontDescriptor", imp(&fontDescriptor)}},
                            {{"fontWithName:size:", imp(&fontWithNameSize)},
                             {"fontWithDescriptor:size:", imp(&fontWithDescriptorSize)},
                             {"systemFontOfSize:", imp(&systemFontOfSize)},
                             {"controlContentFontOfSize:", imp(&systemFontOfSize)}});
  // Bridged through Core Text's own classes: no font needs to be made (nor
  // could be, short of memory or without fonts) to find them.
  AxoCFSetRuntimeClass(&axoct::fontClass, appkit.font);
  // Core Text's descriptor type gets this class as its runtime class, just as the font type does,
  // so descriptors returned by fontDescriptor answer pointSize.
  appkit.fontDescriptor = defineClass("NSFontDescriptor", foundation.object, {{"pointSize", imp(&descriptorPointSize)}},
                                      {{"fontDescriptorWithName:size:", imp(&descriptorWithNameSize)}});
  AxoCFSetRuntimeClass(&axoct::fontDescriptorClass, appkit.fontDescriptor);

  appkit.fontManager = defineClass("NSFontManager", foundation.object,
                                   {{"availableFontFamilies", imp(&availableFontFamilies)}},
                                   {{"sharedFontManager", imp(&sharedFontManager)}});
}

void registerImages() {
  // Each class is allocated, its native state attached with add and only then registered, so its
  // instances carry the state from the first alloc.
  appkit.graphicsContext = allocateClass("NSGraphicsContext", foundation.object,
                                         {{"graphicsPort", imp(&graphicsPort)},
                                          {"isFlipped", imp(&contextIsFlipped)},
                                          {"flushGraphics", imp(&flushGraphics)},
                                          {"dealloc", imp(&contextDealloc)}},
                                         {{"currentContext", imp(&currentContext)},
                                          {"setCurrentContext:", imp(&setCurrentContext)},
                                          {"graphicsContextWithGraphicsPort:flipped:", imp(&contextWithPort)}});
  GraphicsContext::add(appkit.graphicsContext);
  objc_registerClassPair(appkit.graphicsContext);

  appkit.image = allocateClass("NSImage", foundation.object,
                               {{"initWithSize:", imp(&imageInitWithSize)},
                                {"size", imp(&imageSize)},
                                {"lockFocus", imp(&lockFocus)},
                                {"unlockFocus", imp(&unlockFocus)},
                                {"dealloc", imp(&imageDealloc)}});
  Image::add(appkit.image);
  objc_registerClassPair(appkit.image);
}

}  // namespace axo::standin::objc

namespace axo::standin {

void pushGraphicsContext(CGContextRef port, bool flipped) {
  objc_getClass("NSGraphicsContext");  // the runtime in place
  // The stack takes over the owned reference from newGraphicsContext, and popGraphicsContext or
  // setCurrentContext releases it later.
  objc::contextStack().push_back(objc::newGraphicsContext(port, flipped));
}

void popGraphicsContext() {
  auto& stack = objc::contextStack();
  // Popping an empty stack is reported as a fault and otherwise does nothing.
  if (stack.empty()) {
    AxoStandinFault("popGraphicsContext", "the stack is empty");
    return;
  }
  const id context = stack.back();
  stack.pop_back();
  CFRelease(context);
}

size_t graphicsContextDepth() { return objc::contextStack().size(); }

std::vector<uint8_t> imagePixels(id image, size_t* width, size_t* height) {
  // Anything that is not an NSImage gives an empty vector and leaves width and height untouched.
  if (!objc::isKindOf(image, objc::appkit.image)) return {};
  const objc::ImageState& state = objc::Image::of(image);
  if (width != nullptr) *width = state.width;
  if (height != nullptr) *height = state.height;
  // Returning by value copies the buffer, so later drawing into the image does not change the
  // caller's vector.
  return state.pixels;
}

}  // namespace axo::standin
