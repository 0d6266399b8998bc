// An OpenGL surface inside the frame view: pixel format, context, swap
// interval and the context lock. The drawing itself is the client's.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/IPlatformFrame.h"

namespace Lattice {

class CocoaOpenGLView : public IPlatformOpenGLView
{
public:
    explicit CocoaOpenGLView(id parentView);

    bool init(OpenGLViewClient* client, const OpenGLPixelFormat* format = nullptr) override;
    void remove() override;
    void invalidRect(const CRect& rect) override;
    void viewSizeChanged(const CRect& visibleSize) override;
    bool makeContextCurrent() override;
    bool lockContext() override;
    bool unlockContext() override;
    // True when the buffers were swapped (double-buffered formats only).
    bool swapBuffers() override;

    id getPlatformView() const { return platformView; }
    OpenGLViewClient* getClient() const { return client; }
    const OpenGLPixelFormat& getFormat() const { return format; }

private:
    id parentView;                        // the frame's view, not retained
    id platformView = nil;                // the Lattice_NSOpenGLView, owned; nil until init
    OpenGLViewClient* client = nullptr;   // not retained
    OpenGLPixelFormat format;
};

// Builds and registers the OpenGL view class ("Lattice_NSOpenGLView") once;
// its slot stays Nil when the runtime refuses the class.
void buildNSOpenGLViewClass();

} // namespace Lattice
