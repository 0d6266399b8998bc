// A frame's tooltip window on the headless display and the virtual clock:
// where it shows, how it fades and that it never outlives its frame.
#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"
#include "lattice-compact/cocoa/CocoaTooltipWindow.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>
#include <CoreGraphics/CGWindowLevel.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Lattice;
using axo::objc::sel;
using axo::objc::send;
namespace standin = axo::standin;

namespace {

constexpr double kHostLeft = 100;
constexpr double kHostTop = 100;

class CompactTooltip : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { createCocoaClasses(); }
    static void TearDownTestSuite() { disposeCocoaClasses(); }

    CompactTooltip()
    {
        standin::HostWindowOptions options;
        options.size = CGSizeMake(300, 200);
        options.topLeft = CGPointMake(kHostLeft, kHostTop);
        options.flippedContent = true;
        window = scope.hostWindow(options);
        frame = new CFrame(CRect(0, 0, 300, 200), send<id>(window, sel("contentView")), nullptr);
        knob = new CView(CRect(20, 50, 120, 70));
        frame->addView(knob);
    }
    ~CompactTooltip() override
    {
        if (frame)
            frame->release();
    }

    CocoaTooltipWindow* tooltip() const
    {
        CocoaTooltipWindow* found = nullptr;
        int64_t size = 0;
        return frame->getAttribute(kTooltipWindowAttribute, sizeof found, &found, size) ? found : nullptr;
    }

    // The tooltip's window as the screen shows it, if it is shown.
    static std::optional<standin::WindowRecord> shownTooltip()
    {
        for (const standin::WindowRecord& record : standin::visibleWindows())
            if (record.hasText)
                return record;
        return std::nullopt;
    }

    static long liveWindows() { return standin::liveInstanceCount(objc_getClass("NSWindow")); }

    AxoTest::StandinScope scope;
    id window = nil;
    CFrame* frame = nullptr;
    CView* knob = nullptr;
};

TEST_F(CompactTooltip, ShowsCentredFourPixelsBelowTheViewAndFadesOnTheClock)
{
    const long windowsBefore = liveWindows();
    showTooltip(knob, "Cutoff 1.2 kHz");
    std::optional<standin::WindowRecord> shown = shownTooltip();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "Cutoff 1.2 kHz");
    EXPECT_DOUBLE_EQ(shown->alpha, 0.95);
    EXPECT_EQ(shown->level, long(CGWindowLevelForKey(kCGStatusWindowLevelKey)));
    EXPECT_FALSE(shown->opaque);
    EXPECT_GT(shown->frame.size.width, 20);
    // Screen y runs up: the tooltip's top is 4 below the view's bottom (70),
    // its middle under the view's middle (70).
    const double screenHeight = standin::screenSize().height;
    EXPECT_DOUBLE_EQ(screenHeight - (shown->frame.origin.y + shown->frame.size.height), kHostTop + 70 + 4);
    EXPECT_DOUBLE_EQ(shown->frame.origin.x + shown->frame.size.width / 2, kHostLeft + 70);
    EXPECT_EQ(liveWindows(), windowsBefore + 1);

    // Hiding twice starts one fade: 0.05 less every 10 ms, gone at the tick
    // where nothing would be left (the 19th).
    const size_t timersBefore = scope.scheduledTimers();
    hideTooltip(frame, false);
    hideTooltip(frame, false);
    EXPECT_EQ(scope.scheduledTimers(), timersBefore + 1);
    scope.advance(10);
    EXPECT_NEAR(shownTooltip()->alpha, 0.90, 1e-9);
    scope.advance(170);
    ASSERT_TRUE(shownTooltip());
    EXPECT_NEAR(shownTooltip()->alpha, 0.05, 1e-9);
    scope.advance(10);
    EXPECT_FALSE(shownTooltip());
    EXPECT_EQ(tooltip(), nullptr);
    EXPECT_EQ(scope.scheduledTimers(), timersBefore);
    EXPECT_EQ(liveWindows(), windowsBefore);

    // The next show makes a new one.
    showTooltip(knob, "again");
    EXPECT_NE(tooltip(), nullptr);
    EXPECT_EQ(shownTooltip()->text, "again");
    hideTooltip(frame, true);
    EXPECT_FALSE(shownTooltip());
    EXPECT_EQ(liveWindows(), windowsBefore);
}

TEST_F(CompactTooltip, ASecondShowReusesTheWindowAndCancelsTheFade)
{
    auto* other = new CView(CRect(200, 10, 240, 30));
    frame->addView(other);
    showTooltip(knob, "first");
    CocoaTooltipWindow* const first = tooltip();
    const id firstWindow = first->getWindow();
    hideTooltip(frame, false);
    scope.advance(30);
    EXPECT_NE(first->getFadeTimer(), nullptr);

    showTooltip(other, "second, longer text");
    EXPECT_EQ(tooltip(), first);
    EXPECT_EQ(first->getWindow(), firstWindow);
    EXPECT_EQ(first->getFadeTimer(), nullptr);
    const std::optional<standin::WindowRecord> shown = shownTooltip();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "second, longer text");
    EXPECT_DOUBLE_EQ(shown->alpha, 0.95);
    EXPECT_DOUBLE_EQ(shown->frame.origin.x + shown->frame.size.width / 2, kHostLeft + 220);
    scope.advance(500);
    EXPECT_TRUE(shownTooltip());  // no fade left running

    // A view without a frame shows nothing.
    CView loose(CRect(0, 0, 10, 10));
    showTooltip(&loose, "nowhere");
    EXPECT_EQ(shownTooltip()->text, "second, longer text");
}

// The frame goes in the middle of a fade: the tooltip goes with it at once,
// and later ticks find nothing (the sanitizer run sees a tick into a freed
// frame).
TEST_F(CompactTooltip, AFrameDestroyedMidFadeTakesItsTooltip)
{
    const long windowsBefore = liveWindows();
    const size_t timersBefore = scope.scheduledTimers();
    showTooltip(knob, "Resonance");
    hideTooltip(frame, false);
    scope.advance(50);
    ASSERT_TRUE(shownTooltip());
    frame->release();
    frame = nullptr;
    EXPECT_FALSE(shownTooltip());
    EXPECT_EQ(scope.scheduledTimers(), timersBefore);
    EXPECT_EQ(liveWindows(), windowsBefore);
    scope.advance(500);
}

} // namespace
