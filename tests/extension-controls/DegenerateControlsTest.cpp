/*
 * Drives controls built with zero sizes, null bitmaps or no text through a draw and a scripted
 * left press. Each draw must clear the dirty flag, and each tracking loop must end when its script
 * releases the button. A second test starts the virtual clock just before the millisecond counter
 * wraps and checks that a held scrollbar arrow still repeats on time.
 */
#include "extension-controls/CAnimatedFader.h"
#include "extension-controls/CListView.h"
#include "extension-controls/CProgressView.h"
#include "extension-controls/CPushButton.h"
#include "extension-controls/CVerticalScrollbar.h"
#include "extension-controls/TickClock.h"
#include "tests/extension-controls/PollingFixture.h"

using namespace ExtensionTest;

namespace {

// Degenerate constructions drawn and clicked: each must keep its defined
// result, and no loop may outlast its script.
using DegenerateControls = PollingTest;

TEST_F(DegenerateControls, ZeroSizesAndMissingPartsDrawAndTrack)
{
    struct Case
    {
        const char* name;
        CControl* control;
    };
    const Case cases[] = {
        {"scrollbar of no size", new CVerticalScrollbar(CRect(0, 0, 0, 0), nullptr, 1, nullptr, CPoint())},
        {"fader without bitmaps", new CAnimatedFader(CRect(0, 0, 50, 10), nullptr, 1, nullptr, nullptr, nullptr)},
        {"fader of no size", new CAnimatedFader(CRect(0, 0, 0, 0), nullptr, 1, nullptr, nullptr, nullptr)},
        {"movie slider of no size", new CMovieSlider(CRect(0, 0, 0, 0), nullptr, 1, 0, 0, nullptr, CPoint(), 1, false, true)},
        {"empty list", new CListView(CRect(0, 0, 0, 0), nullptr, 1, nullptr, 3)},
        {"push button without text", new CPushButton(CRect(0, 0, 0, 0), nullptr, 1, nullptr)},
        {"radio without bitmap", new CRadioButton(CRect(0, 0, 20, 20), nullptr, 1, nullptr, 0)},
        {"empty progress range", new CProgressView(CRect(), nullptr, nullptr)},
    };
    for (const Case& c : cases) {
        add(c.control);
        COffscreenContext surface(frame, 60, 30);
        c.control->draw(&surface);
        EXPECT_FALSE(c.control->isDirty()) << c.name;
        standin::InputTimeline timeline;
        // The script releases the button after 20 polls, which ends any tracking loop the press
        // starts.
        timeline.afterPolls(20).release();
        press(1, 1, standin::kButtonLeft, timeline, kLButton);
        // Clearing the timeline and the buttons keeps one case's script from reaching the next
        // case.
        standin::clearInputTimeline();
        standin::setButtons(0);
        box->removeView(c.control);
    }
}

TEST_F(DegenerateControls, HeldArrowJustBeforeTheClockWrapsKeepsRepeating)
{
    // The millisecond counter restarts after 71582788 ms.
    const uint64_t beforeWrap = (71582788ull - 100) * 1000000ull;
    standin::setVirtualClockNanoseconds(beforeWrap);
    // Counting across the wrap: 71582700 to 71582788 is 88 ms, one more step reaches 0, then 50
    // more, giving 139.
    EXPECT_EQ(millisecondsBetween(71582700u, 50u), 139u);
    auto* bar = add(new CVerticalScrollbar(CRect(10, 20, 22, 132), &listener, 7, nullptr, CPoint()));
    bar->setMax(400);
    bar->setPageSize(5);
    standin::InputTimeline timeline;
    timeline.atMilliseconds(600).release(standin::kButtonLeft);
    // The press lands two pixels above the bar's lower edge and is held until 600 ms, long enough
    // for several repeats. listener.times holds the time at which each change was reported.
    press(15, 130, standin::kButtonLeft, timeline, kLButton);
    ASSERT_GE(listener.times.size(), 3u);
    EXPECT_NEAR(listener.times[1] - listener.times[0], 360.0, 17.0) << "the repeat comes on time across the wrap";
    EXPECT_GT(bar->getValue(), 10.0f);
}

} // namespace
