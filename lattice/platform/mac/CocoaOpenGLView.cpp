/*
 * Defines at run time an NSOpenGLView subclass whose instances keep a pointer to their
 * CocoaOpenGLView owner in an ivar and retain that owner until dealloc. The subclass draws by
 * calling the owner's client under the CGL context lock, updates the context on update and
 * reshape, and hands a few mouse events on to the next responder. CocoaOpenGLView builds a
 * pixel-format attribute list, creates the view and sets its swap interval. It attaches the view
 * to the parent on the first size change and detaches and releases it in remove.
 * buildNSOpenGLViewClass must run before init, which fails without the class;
 * createPlatformOpenGLView keeps this order.
 */
#include "lattice/platform/mac/CocoaOpenGLView.h"

#include "lattice/platform/mac/NSViewFrame.h"
#include "lattice/platform/mac/RuntimeClasses.h"

#include <OpenGL/OpenGL.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Lattice {

using axo::objc::send;
using axo::objc::sendSuper;

namespace {

struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL release = axo::objc::sel("release");
    SEL retain = axo::objc::sel("retain");
    SEL autorelease = axo::objc::sel("autorelease");
    SEL dealloc = axo::objc::sel("dealloc");
    SEL initWithAttributes = axo::objc::sel("initWithAttributes:");
    SEL initWithFramePixelFormat = axo::objc::sel("initWithFrame:pixelFormat:");
    SEL initWithFramePixelFormatCallback = axo::objc::sel("initWithFrame:pixelFormat:callback:");
    SEL openGLContext = axo::objc::sel("openGLContext");
    SEL setValuesForParameter = axo::objc::sel("setValues:forParameter:");
    SEL cglContextObj = axo::objc::sel("CGLContextObj");
    SEL makeCurrentContext = axo::objc::sel("makeCurrentContext");
    SEL flushBuffer = axo::objc::sel("flushBuffer");
    SEL update = axo::objc::sel("update");
    SEL setNeedsDisplay = axo::objc::sel("setNeedsDisplay:");
    SEL setNeedsDisplayInRect = axo::objc::sel("setNeedsDisplayInRect:");
    SEL removeFromSuperview = axo::objc::sel("removeFromSuperview");
    SEL superview = axo::objc::sel("superview");
    SEL addSubview = axo::objc::sel("addSubview:");
    SEL setFrame = axo::objc::sel("setFrame:");
    SEL nextResponder = axo::objc::sel("nextResponder");
    SEL performSelectorWithObject = axo::objc::sel("performSelector:withObject:");
};

const Selectors& sels()
{
    // The selectors are looked up once, on first use; C++ makes this initialisation thread-safe.
    static const Selectors selectors;
    return selectors;
}

constexpr const char* kOwnerIvar = "cocoaOpenGLView";
constexpr NSInteger kSwapIntervalParameter = 222;

// The pixel-format attribute numbers in use.
enum : uint32_t
{
    kAttributeDepthSize = 12,
    kAttributeSampleBuffers = 55,
    kAttributeSamples = 56,
    kAttributeMultisample = 59,
    kAttributeNoRecovery = 72,
    kAttributeAccelerated = 73,
    kAttributeBackingStore = 76,
};

NSRect nsRectOf(const CRect& r)
{
    return CGRectMake(r.left, r.top, r.getWidth(), r.getHeight());
}

CocoaOpenGLView* ownerOf(id self)
{
    return static_cast<CocoaOpenGLView*>(runtimeIvarPointer(self, kOwnerIvar));
}

CGLContextObj cglContextOf(id context)
{
    return send<CGLContextObj>(context, sels().cglContextObj);
}

// --- Lattice_NSOpenGLView methods -------------------------------------------

id glViewInit(id self, SEL, NSRect frame, id pixelFormat, CocoaOpenGLView* owner)
{
    // The owner is stored only after the superclass init succeeds, so a failed init leaves nothing
    // to release.
    self = sendSuper<id>(gOpenGLViewClass, self, sels().initWithFramePixelFormat, frame, pixelFormat);
    if (!self)
        return nil;
    countRuntimeInstance(kOpenGLViewSlot, 1);
    setRuntimeIvarPointer(self, kOwnerIvar, owner);
    // The view keeps its owner alive; this retain is balanced in glViewDealloc, which runs once
    // remove has released the view.
    if (owner)
        owner->retain();
    return self;
}

void glViewDealloc(id self, SEL)
{
    if (CocoaOpenGLView* const owner = ownerOf(self))
    {
        // The ivar is cleared before the release, so no method reached during teardown finds an
        // owner that may already be gone.
        setRuntimeIvarPointer(self, kOwnerIvar, nullptr);
        owner->release();
    }
    countRuntimeInstance(kOpenGLViewSlot, -1);
    sendSuper<void>(gOpenGLViewClass, self, sels().dealloc);
}

void glViewUpdate(id self, SEL)
{
    if (!ownerOf(self))
        return;
    // Before the context exists there is nothing to lock or update.
    const id context = send<id>(self, sels().openGLContext);
    if (const CGLContextObj cgl = cglContextOf(context))
    {
        CGLLockContext(cgl);
        send<void>(context, sels().update);
        CGLUnlockContext(cgl);
    }
    // The whole view is marked for redraw after every update or reshape.
    send<void>(self, sels().setNeedsDisplay, YES);
}

BOOL glViewIsFlipped(id, SEL)
{
    // With a flipped view, y grows downwards, so drawRect's rect maps straight to a CRect: origin
    // (10,20) with size (30,40) gives (10,20,40,60).
    return YES;
}

void glViewDrawRect(id self, SEL, NSRect rect)
{
    CocoaOpenGLView* const owner = ownerOf(self);
    if (!owner || !owner->getClient())
        return;
    owner->lockContext();
    owner->getClient()->drawOpenGL(
        CRect(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height));
    owner->unlockContext();
}

// The frame view behind handles these.
void glViewPassOn(id self, SEL selector, id event)
{
    if (!ownerOf(self))
        return;
    if (const id next = send<id>(self, sels().nextResponder))
        send<id>(next, sels().performSelectorWithObject, selector, event);
}

} // namespace

void buildNSOpenGLViewClass()
{
    // The class is built once per process; later calls return at once.
    if (gOpenGLViewClass)
        return;
    gOpenGLViewClass = makeUniqueRuntimeClass("Lattice_NSOpenGLView", "NSOpenGLView");
    if (!gOpenGLViewClass)
        return;
    const Class cls = gOpenGLViewClass;

    const char* const rectType = "{CGRect={CGPoint=dd}{CGSize=dd}}";
    char initTypes[128];
    std::snprintf(initTypes, sizeof initTypes, "@@:@:%s:@:^:", rectType);
    char drawRectTypes[128];
    std::snprintf(drawRectTypes, sizeof drawRectTypes, "v@:@:%s:", rectType);

    addRuntimeMethod(cls, "initWithFrame:pixelFormat:callback:", glViewInit, initTypes);
    addRuntimeMethod(cls, "dealloc", glViewDealloc, "v@:@:");
    addRuntimeMethod(cls, "update", glViewUpdate, "v@:@:");
    // A resize takes the same path as update: lock, update the context and mark for redraw.
    addRuntimeMethod(cls, "reshape", glViewUpdate, "v@:@:");
    addRuntimeMethod(cls, "isFlipped", glViewIsFlipped, "B@:@:");
    addRuntimeMethod(cls, "drawRect:", glViewDrawRect, drawRectTypes);
    for (const char* s : {"mouseMoved:", "rightMouseDown:", "rightMouseUp:"})
        addRuntimeMethod(cls, s, glViewPassOn, "v@:@:^:");
    // The owner ivar has to be added before objc_registerClassPair, since the runtime does not
    // allow adding ivars to a class once it is registered.
    addRuntimePointerIvar(cls, kOwnerIvar);
    objc_registerClassPair(cls);
}

// ---------------------------------------------------------------------------
// CocoaOpenGLView

CocoaOpenGLView::CocoaOpenGLView(id parent)
: parentView(parent)
{
}

bool CocoaOpenGLView::init(OpenGLViewClient* newClient, const OpenGLPixelFormat* newFormat)
{
    // The view is made only once, and only with both the class and a parent to attach to.
    if (platformView || !gOpenGLViewClass || !parentView)
        return false;
    std::vector<uint32_t> attributes;
    if (!newFormat)
    {
        // Without a format, this fixed list is used and the format member is left as it stands.
        attributes = {kAttributeNoRecovery, kAttributeAccelerated, kAttributeBackingStore, kAttributeDepthSize, 32};
    }
    else
    {
        format = *newFormat;
        // Each entry is an attribute followed by its value where it takes one. The multisample
        // entry asks for one sample buffer with format.samples samples.
        attributes = {kAttributeDepthSize, format.depthBufferSize};
        if (format.flags & OpenGLPixelFormat::kAccelerated)
            attributes.insert(attributes.end(), {kAttributeNoRecovery, kAttributeAccelerated});
        if (format.flags & OpenGLPixelFormat::kDoubleBuffered)
            attributes.push_back(kAttributeBackingStore);
        if (format.flags & OpenGLPixelFormat::kMultiSample)
            attributes.insert(attributes.end(),
                              {kAttributeMultisample, 1, kAttributeSampleBuffers, 1, kAttributeSamples, format.samples});
    }
    // The list ends with a zero terminator.
    attributes.push_back(0);

    const id pixelFormat = send<id>(
        send<id>(send<id>(objc_getClass("NSOpenGLPixelFormat"), sels().alloc), sels().initWithAttributes,
                 attributes.data()),
        sels().autorelease);
    platformView = send<id>(send<id>(gOpenGLViewClass, sels().alloc), sels().initWithFramePixelFormatCallback,
                            CGRectMake(0, 0, 100, 100), pixelFormat, this);
    if (!platformView)
        return false;
    const int32_t swapInterval = 1;   // wait for the display's refresh
    // The swap interval is passed by address, as setValues:forParameter: reads it through a
    // pointer.
    send<void>(send<id>(platformView, sels().openGLContext), sels().setValuesForParameter, &swapInterval,
               kSwapIntervalParameter);
    client = newClient;
    return true;
}

void CocoaOpenGLView::remove()
{
    if (!platformView)
        return;
    // The view is copied to a local and the members are cleared first, so nothing reads this
    // object after the release.
    const id view = platformView;
    platformView = nil;
    client = nullptr;
    send<void>(view, sels().removeFromSuperview);
    // The view holds a reference to this object, which this release may end.
    send<void>(view, sels().release);
}

void CocoaOpenGLView::invalidRect(const CRect& rect)
{
    send<void>(platformView, sels().setNeedsDisplayInRect, nsRectOf(rect));
}

void CocoaOpenGLView::viewSizeChanged(const CRect& visibleSize)
{
    if (!platformView)
        return;
    send<void>(platformView, sels().setFrame, nsRectOf(visibleSize));
    // The view is added to the parent lazily, on the first size change that finds it without a
    // superview.
    if (!send<id>(platformView, sels().superview))
        send<void>(parentView, sels().addSubview, platformView);
}

bool CocoaOpenGLView::makeContextCurrent()
{
    const id context = send<id>(platformView, sels().openGLContext);
    // Fails before the view has a context, and also after remove, since messaging nil returns nil.
    if (!context)
        return false;
    send<void>(context, sels().makeCurrentContext);
    return true;
}

bool CocoaOpenGLView::lockContext()
{
    const CGLContextObj cgl = cglContextOf(send<id>(platformView, sels().openGLContext));
    // Reports true only when a context exists and the lock succeeded; drawRect pairs this lock
    // with unlockContext.
    return cgl && CGLLockContext(cgl) == kCGLNoError;
}

bool CocoaOpenGLView::unlockContext()
{
    const CGLContextObj cgl = cglContextOf(send<id>(platformView, sels().openGLContext));
    return cgl && CGLUnlockContext(cgl) == kCGLNoError;
}

bool CocoaOpenGLView::swapBuffers()
{
    // Single-buffered views have nothing to flush, so they report false.
    if (!platformView || !(format.flags & OpenGLPixelFormat::kDoubleBuffered))
        return false;
    send<void>(send<id>(platformView, sels().openGLContext), sels().flushBuffer);
    return true;
}

// ---------------------------------------------------------------------------
// NSViewFrame: the OpenGL view

IPlatformOpenGLView* NSViewFrame::createPlatformOpenGLView()
{
    // The class is built before the view object exists, so the view's init can find it.
    buildNSOpenGLViewClass();
    return new CocoaOpenGLView(nsView);
}

} // namespace Lattice
