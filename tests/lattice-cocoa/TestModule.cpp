// A module that links the Mac layer as a plug-in bundle does: it builds the
// view class on request and disposes of its classes when it is unloaded.
#include "lattice/platform/mac/CocoaOpenGLView.h"
#include "lattice/platform/mac/CocoaTextEdit.h"
#include "lattice/platform/mac/NSViewFrame.h"
#include "lattice/platform/mac/NSViewOptionMenu.h"
#include "lattice/platform/mac/RuntimeClasses.h"

using namespace Lattice;

#define MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {

// The module's own view class (built on first use).
MODULE_EXPORT Class cocoaModuleViewClass()
{
    buildNSViewClass();
    return gViewClass;
}

// A frame view of this module in `parent`; the caller closes it.
MODULE_EXPORT IPlatformFrame* cocoaModuleOpenFrame(IPlatformFrameCallback* callback, id parent)
{
    return createNSViewFrame(callback, CRect(0, 0, 100, 50), parent);
}

MODULE_EXPORT void cocoaModuleCloseFrame(IPlatformFrame* frame)
{
    frame->release();
}

// Builds all four classes; answers them in slot order (menu, view, text field, OpenGL view).
MODULE_EXPORT void cocoaModuleBuildAllClasses(Class classes[4])
{
    buildNSMenuClass();
    buildNSViewClass();
    buildNSTextFieldClass();
    buildNSOpenGLViewClass();
    const Class built[] = {gMenuClass, gViewClass, gTextFieldClass, gOpenGLViewClass};
    for (int i = 0; i < 4; ++i)
        classes[i] = built[i];
}

MODULE_EXPORT bool cocoaModuleOtherSlotsEmpty()
{
    return !gMenuClass && !gTextFieldClass && !gOpenGLViewClass;
}

} // extern "C"

namespace {
// The unload hook: a bundle's termination function on the platform.
__attribute__((destructor)) void unloadModule()
{
    disposeRuntimeClasses();
}
} // namespace
