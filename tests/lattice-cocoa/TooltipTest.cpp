// The tooltip window: its place under the rectangle as the screen shows it,
// its text in the control font, and its fade on the virtual clock.
#include "CheckedFixture.h"

#include "lattice/platform/mac/CocoaTooltipWindow.h"

#include <cmath>
#include <optional>

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

class TooltipTest : public CheckedFrameFixture
{
protected:
    std::optional<sa::WindowRecord> tooltip() const
    {
        for (const sa::WindowRecord& record : sa::visibleWindows())
            if (record.window != window && record.hasText)
                return record;
        return std::nullopt;
    }
};

TEST_F(TooltipTest, TheWindowSitsCentredFourPointsBelowTheRectangleOverTheHostWindow)
{
    EXPECT_FALSE(frame->hideTooltip());   // nothing shown yet

    const CRect rect(50, 40, 150, 60);
    ASSERT_TRUE(frame->showTooltip(rect, "Cutoff"));
    const auto shown = tooltip();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "Cutoff");
    EXPECT_DOUBLE_EQ(shown->alpha, CocoaTooltipWindow::kStartAlpha);
    EXPECT_EQ(shown->level, 25);   // the status-window level
    EXPECT_FALSE(shown->opaque);

    const CGFloat width = shown->frame.size.width;
    const CGFloat height = shown->frame.size.height;
    ASSERT_GT(width, 0);
    ASSERT_LT(width, 100);
    // The rectangle's bottom-left corner on the screen: x from the host's left
    // edge, y up from the bottom of the screen.
    const CGSize screen = sa::screenSize();
    const CGFloat cornerX = 100 + rect.left;
    const CGFloat cornerY = screen.height - (100 + rect.bottom);
    EXPECT_DOUBLE_EQ(shown->frame.origin.x, cornerX + (100 - width) / 2);
    EXPECT_DOUBLE_EQ(shown->frame.origin.y, cornerY - (height + 4));

    sa::displayWindow(window);
    sa::displayWindow(shown->window);
    // The screen: the pale yellow window just inside its left edge, the host's
    // white in the gap between the rectangle and the window.
    size_t screenWidth = 0, screenHeight = 0;
    const std::vector<uint8_t> pixels = sa::screenPixelsRGBA(&screenWidth, &screenHeight);
    auto pixel = [&](CGFloat x, CGFloat yFromTop) {
        const size_t i = (size_t(yFromTop) * screenWidth + size_t(x)) * 4;
        return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    const CGFloat windowTop = screen.height - (shown->frame.origin.y + height);
    const std::vector<int> inside = pixel(shown->frame.origin.x + 1, windowTop + height / 2);
    EXPECT_NEAR(inside[0], 255, 2);
    EXPECT_NEAR(inside[1], 0.95 * 245 + 0.05 * 255, 2);
    EXPECT_NEAR(inside[2], 0.95 * 194 + 0.05 * 255, 2);
    EXPECT_EQ(pixel(shown->frame.origin.x + 1, windowTop - 2), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(windowTop - (100 + rect.bottom), 4);
}

TEST_F(TooltipTest, TwoLinesShowInTheControlFont)
{
    frame->showTooltip(CRect(10, 10, 60, 30), "Cutoff\nResonance");
    const auto shown = tooltip();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, "Cutoff\nResonance");

    // Both lines carry the control font.
    const id field = send<id>(shown->window, sel("contentView"));
    const id attributed = send<id>(field, sel("attributedStringValue"));
    const id controlFont = send<id>(objc_getClass("NSFont"), sel("controlContentFontOfSize:"), CGFloat(0));
    for (NSUInteger at : {NSUInteger(0), NSUInteger(8)})
    {
        const id font = send<id>(attributed, sel("attribute:atIndex:effectiveRange:"), NSFontAttributeName, at,
                                 static_cast<NSRange*>(nullptr));
        ASSERT_NE(font, nil) << "at " << at;
        EXPECT_TRUE(send<BOOL>(send<id>(font, sel("fontName")), sel("isEqualToString:"),
                               send<id>(controlFont, sel("fontName"))))
            << "at " << at;
        EXPECT_EQ(send<CGFloat>(font, sel("pointSize")), send<CGFloat>(controlFont, sel("pointSize"))) << "at " << at;
    }

    // Text that is no UTF-8 shows an empty tooltip rather than giving AppKit nil.
    frame->showTooltip(CRect(10, 10, 60, 30), "bad \xff\xfe text");
    ASSERT_TRUE(tooltip());
    EXPECT_EQ(tooltip()->text, "");
}

TEST_F(TooltipTest, TheFadeTakesNineteenStepsOfTenMilliseconds)
{
    frame->showTooltip(CRect(10, 10, 60, 30), "Cutoff");
    const size_t timersBefore = standin.scheduledTimers();
    ASSERT_TRUE(frame->hideTooltip());
    // The first step comes at once, then one every 10 ms.
    EXPECT_NEAR(tooltip()->alpha, 0.90, 1e-9);
    for (int step = 2; step <= 18; ++step)
    {
        standin.advance(10);
        const auto shown = tooltip();
        ASSERT_TRUE(shown) << "step " << step;
        EXPECT_NEAR(shown->alpha, 0.95 - 0.05 * step, 1e-9) << "step " << step;
    }
    standin.advance(10);
    EXPECT_FALSE(tooltip());
    // The timer goes on until the next tooltip, and the window stays out.
    standin.advance(200);
    EXPECT_FALSE(tooltip());
    EXPECT_EQ(standin.scheduledTimers(), timersBefore + 1);
}

TEST_F(TooltipTest, HidingTwiceStartsOneFadeAndShowingStopsIt)
{
    frame->showTooltip(CRect(10, 10, 60, 30), "Cutoff");
    const size_t timersBefore = standin.scheduledTimers();
    ASSERT_TRUE(frame->hideTooltip());
    ASSERT_TRUE(frame->hideTooltip());
    EXPECT_EQ(standin.scheduledTimers(), timersBefore + 1);
    EXPECT_NEAR(tooltip()->alpha, 0.90, 1e-9);   // the second call made no step
    standin.advance(50);
    EXPECT_NEAR(tooltip()->alpha, 0.65, 1e-9);

    // A show in the middle of the fade: full tooltip alpha, no timer.
    frame->showTooltip(CRect(10, 10, 60, 30), "Resonance");
    EXPECT_EQ(standin.scheduledTimers(), timersBefore);
    standin.advance(100);
    ASSERT_TRUE(tooltip());
    EXPECT_DOUBLE_EQ(tooltip()->alpha, CocoaTooltipWindow::kStartAlpha);
    EXPECT_EQ(tooltip()->text, "Resonance");
}

} // namespace
} // namespace LatticeTest
