// The run-time view class: its name beside other modules' classes, built
// once, disposed of with the module unless instances live on, and views
// that outlive their frame.
#include "CocoaFixture.h"

#include "lattice/platform/mac/RuntimeClasses.h"

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

using RuntimeClassTest = CocoaFixture;

// Registers a plain NSView subclass under a name, as another module would.
Class registerForeign(const char* name)
{
    if (objc_lookUpClass(name))
        return Nil;
    Class cls = objc_allocateClassPair(objc_getClass("NSView"), name, 0);
    objc_registerClassPair(cls);
    return cls;
}

TEST_F(RuntimeClassTest, AModuleNamesItsClassAfterTheTakenOnesAndDisposesOfItWhenUnloaded)
{
    host = standin.hostView(flippedHost());
    // Whether or not this process built its own class first, the base name and _1 are taken.
    const Class foreign[] = {registerForeign("Lattice_NSView"), registerForeign("Lattice_NSView_1")};
    ASSERT_EQ(objc_lookUpClass("Lattice_NSView_2"), Nil);

    void* module = dlopen(LATTICE_COCOA_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto viewClass = reinterpret_cast<Class (*)()>(dlsym(module, "cocoaModuleViewClass"));
    auto openFrame = reinterpret_cast<IPlatformFrame* (*)(IPlatformFrameCallback*, id)>(
        dlsym(module, "cocoaModuleOpenFrame"));
    auto closeFrame = reinterpret_cast<void (*)(IPlatformFrame*)>(dlsym(module, "cocoaModuleCloseFrame"));
    auto otherSlotsEmpty = reinterpret_cast<bool (*)()>(dlsym(module, "cocoaModuleOtherSlotsEmpty"));
    ASSERT_TRUE(viewClass && openFrame && closeFrame && otherSlotsEmpty);

    const Class cls = viewClass();
    ASSERT_NE(cls, Nil);
    EXPECT_STREQ(class_getName(cls), "Lattice_NSView_2");
    EXPECT_NE(cls, gViewClass);   // the module's slot, not this program's

    // A view the host holds after its frame is gone: no calls, no crash.
    IPlatformFrame* const moduleFrame = openFrame(&callback, host);
    ASSERT_NE(moduleFrame, nullptr);
    id moduleView = static_cast<id>(moduleFrame->platformView());
    EXPECT_EQ(object_getClass(moduleView), cls);
    send<id>(moduleView, sel("retain"));
    closeFrame(moduleFrame);
    callback.clear();
    send<void>(host, sel("addSubview:"), moduleView);
    send<void>(moduleView, sel("setNeedsDisplay:"), YES);
    sa::displayWindow(send<id>(host, sel("window")));
    sa::click(send<id>(host, sel("window")), CGPointMake(20, 20));
    send<void>(moduleView, sel("keyDown:"), nil);
    EXPECT_TRUE(callback.calls.empty());
    send<void>(moduleView, sel("removeFromSuperview"));
    send<void>(moduleView, sel("release"));
    EXPECT_TRUE(otherSlotsEmpty());

    dlclose(module);
    EXPECT_EQ(objc_lookUpClass("Lattice_NSView_2"), Nil);
    EXPECT_TRUE(sa::runtimeReports().empty());
    for (Class c : foreign)
        if (c)
            objc_disposeClassPair(c);
}

// Key conversion keeps a locale of its own, made on first use; the module
// frees it when it is unloaded, so that a host that loads a bundle, types into
// it and unloads it again and again loses nothing each time. The sanitizer
// build's leak check tells (the other builds only see the keys arrive).
TEST_F(RuntimeClassTest, AModuleThatConvertedKeysLeavesNothingOnceUnloaded)
{
    host = standin.hostView(flippedHost());
    const id hostWindow = send<id>(host, sel("window"));
    const sa::KeyPress press{"\xC3\xA9", "\xC3\xA9", 0, 0};   // not A-Z: the locale lowers it
    for (int load = 0; load < 3; ++load) {
        void* module = dlopen(LATTICE_COCOA_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto openFrame = reinterpret_cast<IPlatformFrame* (*)(IPlatformFrameCallback*, id)>(
            dlsym(module, "cocoaModuleOpenFrame"));
        auto closeFrame = reinterpret_cast<void (*)(IPlatformFrame*)>(dlsym(module, "cocoaModuleCloseFrame"));
        ASSERT_TRUE(openFrame && closeFrame);
        IPlatformFrame* const moduleFrame = openFrame(&callback, host);
        ASSERT_NE(moduleFrame, nullptr);
        send<BOOL>(hostWindow, sel("makeFirstResponder:"), static_cast<id>(moduleFrame->platformView()));
        callback.clear();
        sa::keyDown(press);
        sa::keyUp(press);
        const auto downs = callback.callsOf(Kind::KeyDown);
        ASSERT_FALSE(downs.empty());
        EXPECT_EQ(downs.back().key.character, 0xE9);
        closeFrame(moduleFrame);
        callback.clear();
        sa::takeUnhandledEvents();
        dlclose(module);
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    EXPECT_TRUE(sa::runtimeReports().empty());
}

TEST_F(RuntimeClassTest, UnloadingAModuleThatBuiltAllFourClassesDisposesOfEachOnce)
{
    void* module = dlopen(LATTICE_COCOA_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto buildAll = reinterpret_cast<void (*)(Class*)>(dlsym(module, "cocoaModuleBuildAllClasses"));
    ASSERT_TRUE(buildAll);
    Class classes[4] = {};
    buildAll(classes);
    const char* const superclasses[] = {"NSMenu", "NSView", "NSTextField", "NSOpenGLView"};
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(classes[i], Nil) << superclasses[i];
        EXPECT_EQ(class_getSuperclass(classes[i]), objc_getClass(superclasses[i]));
        names.push_back(class_getName(classes[i]));
        EXPECT_EQ(objc_lookUpClass(names.back().c_str()), classes[i]);
    }
    // Building again makes nothing new.
    Class again[4] = {};
    buildAll(again);
    EXPECT_TRUE(std::equal(classes, classes + 4, again));

    dlclose(module);
    for (const std::string& name : names)
        EXPECT_EQ(objc_lookUpClass(name.c_str()), Nil) << name;
    EXPECT_TRUE(sa::runtimeReports().empty());
}

TEST_F(RuntimeClassTest, TwoFramesShareOneClass)
{
    open();
    NSViewFrame* const second = new NSViewFrame(&callback, CRect(0, 120, 100, 160), host);
    EXPECT_EQ(object_getClass(second->nsView), object_getClass(view));
    EXPECT_EQ(object_getClass(view), gViewClass);
    EXPECT_EQ(runtimeInstanceCount(kViewSlot), 2);
    second->release();
    EXPECT_EQ(runtimeInstanceCount(kViewSlot), 1);
}

TEST_F(RuntimeClassTest, ALiveInstanceKeepsItsClassRegistered)
{
    open();
    send<id>(view, sel("retain"));
    frame->release();
    frame = nullptr;

    const std::string name = class_getName(gViewClass);
    disposeRuntimeClasses();
    EXPECT_NE(gViewClass, Nil);
    EXPECT_NE(objc_lookUpClass(name.c_str()), Nil);
    EXPECT_TRUE(sa::runtimeReports().empty());

    send<void>(view, sel("release"));
    EXPECT_EQ(runtimeInstanceCount(kViewSlot), 0);
    disposeRuntimeClasses();
    EXPECT_EQ(gViewClass, Nil);
    EXPECT_EQ(objc_lookUpClass(name.c_str()), Nil);

    // The next frame builds it again.
    open();
    EXPECT_NE(gViewClass, Nil);
}

TEST_F(RuntimeClassTest, SuperCallsStartFromTheModulesClassInASubclass)
{
    open();
    const Class sub = objc_allocateClassPair(gViewClass, "CocoaTestSubview", 0);
    objc_registerClassPair(sub);
    const CRect size(0, 120, 100, 160);
    id subView = send<id>(send<id>(reinterpret_cast<id>(sub), sel("alloc")),
                          sel("initWithNSViewFrame:parent:andSize:"), frame, host, &size);
    ASSERT_NE(subView, nil);
    EXPECT_EQ(frame->nsView, view);
    callback.mouseResult = kMouseEventNotHandled;
    callback.clear();
    // What the frame leaves goes to NSView's mouseDown:, not back to the module's own.
    sa::click(window, CGPointMake(20, 130));
    EXPECT_EQ(callback.callsOf(Kind::MouseDown).size(), 1u);
    sa::takeUnhandledEvents();
    send<void>(subView, sel("removeFromSuperview"));
    send<void>(subView, sel("release"));
    objc_disposeClassPair(sub);
}

} // namespace
} // namespace LatticeTest
