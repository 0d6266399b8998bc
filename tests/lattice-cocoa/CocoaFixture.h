// An NSViewFrame in a host window of the headless display, with the
// recording callback on its other side.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/LatticeGlobals.h"
#include "lattice/platform/mac/NSViewFrame.h"
#include "lattice/platform/mac/RuntimeClasses.h"
#include "tests/support/QuartzCanvas.h"
#include "tests/support/RecordingFrameCallback.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

namespace LatticeTest {

using axo::objc::sel;
using axo::objc::send;
using Kind = RecordingFrameCallback::Kind;

// What the window shows, for a golden comparison.
inline RGBAImage windowImage(id window)
{
    size_t width = 0, height = 0;
    RGBAImage image;
    image.pixels = axo::standin::windowPixelsRGBA(window, &width, &height);
    image.width = int(width);
    image.height = int(height);
    return image;
}

class CocoaFixture : public ::testing::Test
{
protected:
    // A 400 x 300 window whose flipped content view puts the frame's
    // coordinates where the harness's window points are.
    static axo::standin::HostWindowOptions flippedHost()
    {
        axo::standin::HostWindowOptions options;
        options.flippedContent = true;
        return options;
    }

    void open(const CRect& size = CRect(0, 0, 200, 100),
              const axo::standin::HostWindowOptions& options = flippedHost())
    {
        host = standin.hostView(options);
        window = send<id>(host, sel("window"));
        frame = new NSViewFrame(&callback, size, host);
        view = frame->nsView;
    }

    void TearDown() override
    {
        if (frame)
            frame->release();
        frame = nullptr;
        EXPECT_EQ(runtimeInstanceCount(kViewSlot), 0);   // every view of this module is gone
    }

    void makeViewFirstResponder() { send<BOOL>(window, sel("makeFirstResponder:"), view); }

    AxoTest::StandinScope standin;
    MacPlatformScope macPlatform{true};
    RecordingFrameCallback callback;
    id host = nil;
    id window = nil;
    id view = nil;
    NSViewFrame* frame = nullptr;
};

} // namespace LatticeTest
