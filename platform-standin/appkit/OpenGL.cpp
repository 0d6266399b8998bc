// NSOpenGLPixelFormat, NSOpenGLContext and NSOpenGLView as bookkeeping: no
// GL drawing happens. A context holds a real CGL context for its lock; the
// view draws through drawRect: like any view, hears reshape after a frame
// change and update after it enters a window.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Display.h>

#include <OpenGL/OpenGL.h>

namespace axo::standin::objc {

namespace {

// Set once by registerOpenGL; the record functions at the end check objects against these classes,
// so they answer empty until it has run.
Class pixelFormatClass, contextClass, openGLViewClass;

// Attributes followed by a value; the others stand alone.
bool takesValue(uint32_t attribute) {
  // Tells pixelFormatInitWithAttributes whether the next entry is a value to copy as it stands
  // rather than read as an attribute.
  switch (attribute) {
    case 7:   // auxiliary buffers
    case 8:   // colour size
    case 11:  // alpha size
    case 12:  // depth size
    case 13:  // stencil size
    case 14:  // accumulation size
    case 55:  // sample buffers
    case 56:  // samples
    case 70:  // renderer id
    case 84:  // screen mask
    case 99:  // profile
      return true;
    default:
      return false;
  }
}

struct PixelFormatState {
  std::vector<uint32_t> attributes;
};
using PixelFormat = NativeState<PixelFormatState>;

// The stored list copies the caller's entries, terminator included. For {8, 24, 5, 0}, 8 takes 24
// as its value, 5 stands alone, and the stored vector is the same four entries. The list must end
// in 0, and each attribute that takes a value must have one.
id pixelFormatInitWithAttributes(id self, SEL, const uint32_t* list) {
  // A nil list gives nil and frees the object that alloc made, as a failed init does.
  if (list == nullptr) {
    CFRelease(self);
    return nil;
  }
  std::vector<uint32_t>& out = PixelFormat::of(self).attributes;
  for (size_t i = 0;; ++i) {
    out.push_back(list[i]);
    if (list[i] == 0) break;
    if (takesValue(list[i])) out.push_back(list[++i]);
  }
  return self;
}

// flushes and updates only count calls, which openGLContextRecord reports. parameters keeps each
// parameter once, in the order it was first set.
struct ContextState {
  CGLContextObj cgl = nullptr;  // owned
  std::vector<std::pair<long, std::vector<int32_t>>> parameters;
  unsigned long flushes = 0;
  unsigned long updates = 0;
  // The view clears this in its dealloc. Otherwise it would point at a freed view.
  id view = nil;  // not retained
};
using Context = NativeState<ContextState>;

// One current context for the whole process, shared by the instance and class methods. A
// function-local static makes it ready before its first use.
id& currentContext() {
  static id current = nil;
  return current;
}

// The share context is ignored. The CGL context is made without a pixel format, whatever the
// format holds. It is freed in contextDealloc.
id contextInitWithFormat(id self, SEL, id format, id) {
  if (format == nil) {
    CFRelease(self);
    return nil;
  }
  CGLCreateContext(nullptr, nullptr, &Context::of(self).cgl);
  return self;
}

void* contextCGLContextObj(id self, SEL) { return Context::of(self).cgl; }
void makeCurrentContext(id self, SEL) { currentContext() = self; }
id classCurrentContext(id, SEL) { return currentContext(); }
void clearCurrentContext(id, SEL) { currentContext() = nil; }
void flushBuffer(id self, SEL) { ++Context::of(self).flushes; }
void contextUpdate(id self, SEL) { ++Context::of(self).updates; }
id contextView(id self, SEL) { return Context::of(self).view; }
void contextSetView(id self, SEL, id view) { Context::of(self).view = view; }

// The swap interval is the one parameter the callers set; every parameter
// is taken as one value.
void setValuesForParameter(id self, SEL, const int32_t* values, NSInteger parameter) {
  // A nil values pointer leaves the list as it was.
  if (values == nullptr) return;
  auto& list = Context::of(self).parameters;
  for (auto& [p, v] : list) {
    if (p == parameter) {
      v = {values[0]};
      return;
    }
  }
  list.push_back({long(parameter), {values[0]}});
}

void contextDealloc(id self, SEL cmd) {
  // Clears the process-wide current context first, so currentContext never hands back a freed
  // object.
  if (currentContext() == self) currentContext() = nil;
  CGLReleaseContext(Context::of(self).cgl);
  sendSuper<void>(contextClass, self, cmd);
}

// Both fields are released in viewDealloc.
struct OpenGLViewState {
  id pixelFormat = nil;  // retained
  id context = nil;      // retained
};
using OpenGLView = NativeState<OpenGLViewState>;

// The format is retained, or stays nil. With no format, openGLContext stays nil until a context is
// set.
id viewInitWithFramePixelFormat(id self, SEL, NSRect frame, id format) {
  self = sendSuper<id>(openGLViewClass, self, sel("initWithFrame:"), frame);
  if (self == nil) return nil;
  if (format != nil) CFRetain(format);
  OpenGLView::of(self).pixelFormat = format;
  return self;
}

id viewInitWithFrame(id self, SEL, NSRect frame) {
  // The path taken by a plain initWithFrame:, so such a view has no pixel format.
  return viewInitWithFramePixelFormat(self, nullptr, frame, nil);
}

// Made on first use from the view's pixel format, as on the platform.
id viewOpenGLContext(id self, SEL) {
  OpenGLViewState& v = OpenGLView::of(self);
  // Built at most once. The alloc/init result is held at +1 and released in viewDealloc or when
  // another context is set.
  if (v.context == nil && v.pixelFormat != nil) {
    v.context = send<id>(send<id>(toId(contextClass), sel("alloc")), sel("initWithFormat:shareContext:"),
                         v.pixelFormat, nil);
    // Points the context back at the view, which it does not retain.
    send<void>(v.context, sel("setView:"), self);
  }
  return v.context;
}

void viewSetOpenGLContext(id self, SEL, id context) {
  OpenGLViewState& v = OpenGLView::of(self);
  // Retain comes before release, so setting the context the view already holds does not free it on
  // the way.
  if (context != nil) CFRetain(context);
  if (v.context != nil) CFRelease(v.context);
  v.context = context;
  send<void>(context, sel("setView:"), self);
}

id viewPixelFormat(id self, SEL) { return OpenGLView::of(self).pixelFormat; }

// Goes through openGLContext, so an update can create the context before counting on it.
void viewUpdate(id self, SEL) { send<void>(send<id>(self, sel("openGLContext")), sel("update")); }
// Empty here. setFrame: sends reshape by message, so an override in a subclass is the one that
// runs.
void viewReshape(id, SEL) {}

void viewSetFrame(id self, SEL cmd, NSRect frame) {
  // The frame is read before super changes it. Without that, the comparison would always see equal
  // rectangles and reshape would never be sent.
  const NSRect old = send<NSRect>(self, sel("frame"));
  sendSuper<void>(openGLViewClass, self, cmd, frame);
  if (!CGRectEqualToRect(old, frame)) send<void>(self, sel("reshape"));
}

void viewDidMoveToWindow(id self, SEL) {
  // Only joining a window sends update. Being taken out of one (window nil) sends nothing.
  if (send<id>(self, sel("window")) != nil) send<void>(self, sel("update"));
}

void viewDealloc(id self, SEL cmd) {
  OpenGLViewState& v = OpenGLView::of(self);
  if (v.context != nil) {
    // Detaches the context before releasing it. The context holds an unretained pointer to this
    // view and may outlive it.
    send<void>(v.context, sel("setView:"), nil);
    CFRelease(v.context);
  }
  if (v.pixelFormat != nil) CFRelease(v.pixelFormat);
  // Cleared before super's dealloc, so nothing later reads the released pointers.
  v = OpenGLViewState{};
  sendSuper<void>(openGLViewClass, self, cmd);
}

}  // namespace

void registerOpenGL() {
  // The second list in allocateClass holds class methods, as NSOpenGLContext's currentContext
  // shows.
  pixelFormatClass = allocateClass("NSOpenGLPixelFormat", foundation.object,
                                   {{"initWithAttributes:", imp(&pixelFormatInitWithAttributes)}});
  PixelFormat::add(pixelFormatClass);
  objc_registerClassPair(pixelFormatClass);

  contextClass = allocateClass("NSOpenGLContext", foundation.object,
                               {{"initWithFormat:shareContext:", imp(&contextInitWithFormat)},
                                {"CGLContextObj", imp(&contextCGLContextObj)},
                                {"makeCurrentContext", imp(&makeCurrentContext)},
                                {"flushBuffer", imp(&flushBuffer)},
                                {"update", imp(&contextUpdate)},
                                {"view", imp(&contextView)},
                                {"setView:", imp(&contextSetView)},
                                {"setValues:forParameter:", imp(&setValuesForParameter)},
                                {"dealloc", imp(&contextDealloc)}},
                               {{"currentContext", imp(&classCurrentContext)},
                                {"clearCurrentContext", imp(&clearCurrentContext)}});
  Context::add(contextClass);
  objc_registerClassPair(contextClass);

  openGLViewClass = allocateClass("NSOpenGLView", appkit.view,
                                  {{"initWithFrame:pixelFormat:", imp(&viewInitWithFramePixelFormat)},
                                   {"initWithFrame:", imp(&viewInitWithFrame)},
                                   {"openGLContext", imp(&viewOpenGLContext)},
                                   {"setOpenGLContext:", imp(&viewSetOpenGLContext)},
                                   {"pixelFormat", imp(&viewPixelFormat)},
                                   {"update", imp(&viewUpdate)},
                                   {"reshape", imp(&viewReshape)},
                                   {"setFrame:", imp(&viewSetFrame)},
                                   {"viewDidMoveToWindow", imp(&viewDidMoveToWindow)},
                                   {"dealloc", imp(&viewDealloc)}});
  OpenGLView::add(openGLViewClass);
  objc_registerClassPair(openGLViewClass);
}

}  // namespace axo::standin::objc

namespace axo::standin {

std::vector<uint32_t> openGLPixelFormatAttributes(id pixelFormat) {
  // Empty for nil or for an object of another class. Otherwise a copy of the stored list,
  // terminator included.
  if (pixelFormat == nil || !objc::isKindOf(pixelFormat, objc::pixelFormatClass)) return {};
  return objc::PixelFormat::of(pixelFormat).attributes;
}

OpenGLContextRecord openGLContextRecord(id context) {
  OpenGLContextRecord record;
  // A default record for nil or a foreign object. current compares against the one process-wide
  // current context.
  if (context == nil || !objc::isKindOf(context, objc::contextClass)) return record;
  const objc::ContextState& c = objc::Context::of(context);
  record.parameters = c.parameters;
  record.flushes = c.flushes;
  record.updates = c.updates;
  record.current = objc::currentContext() == context;
  return record;
}

}  // namespace axo::standin
