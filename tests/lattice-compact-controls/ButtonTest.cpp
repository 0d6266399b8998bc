#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CButton.h"
#include "tests/lattice-compact-controls/ControlFixture.h"

#include <cmath>

using namespace CompactControlTest;
namespace standin = axo::standin;

namespace {

// Buttons of 20 x 20 at (10, 10) over a strip of two coded 20-row images.
class CompactButton : public ControlTest
{
protected:
    CompactButton() : strip(makeCodedBitmap(20, 20, 2, 1))
    {
        editor.onPump = [this](int) { log.add("pump"); };
    }
    ~CompactButton() override { strip->release(); }

    // Polling with the click already over at the first poll: the container
    // hands over the click's buttons, the poll finds them up.
    void trackReleased(CControl* control, CPoint where)
    {
        standin::VirtualClockScope clock;
        standin::setButtons(0);
        trackLoaded(control, where, kLButton);
    }

    CBitmap* strip;
};

TEST_F(CompactButton, OnOffTogglesAndTellsTheListenerBeforeOrAfterTheIdleByStyle)
{
    const std::vector<std::string> told = gesture(4, {changed(1.0f)});
    std::vector<std::string> before = told;
    before.push_back("pump");
    std::vector<std::string> after = {"pump"};
    after.insert(after.end(), told.begin(), told.end());
    struct Case
    {
        int64_t style;
        float start;
        float toggled;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {1, 0.7f, 1.0f, before},  // 0.7 truncates to 0: off
        {0, 0.0f, 1.0f, after},
        {2, 0.0f, 1.0f, {"pump"}},
        {0, std::nanf(""), 1.0f, after},
    };
    for (bool polling : {false, true}) {
        for (const Case& c : cases) {
            auto* button = add(new COnOffButton(CRect(10, 10, 30, 30), &listener, 4, strip, c.style));
            button->setValue(c.start);
            log.clear();
            if (polling)
                track(button, CPoint(15, 15));
            else
                EXPECT_EQ(click(CPoint(15, 15), kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
            EXPECT_EQ(button->getValue(), c.toggled) << c.style << (polling ? " polling" : "");
            EXPECT_EQ(log.all(), c.log) << c.style << (polling ? " polling" : "");
            frame->removeView(button);
        }
    }
    COnOffButton on(CRect(0, 0, 20, 20), &listener, 4, strip, 0);
    on.setValue(1.0f);
    CPoint where(5, 5);
    EXPECT_EQ(on.onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(on.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(on.getValue(), 0.0f);
    EXPECT_EQ(imageAt(drawnAlone(on, 20, 20), 10, 10), 1);  // off: the upper half
    on.setValue(1.0f);
    EXPECT_EQ(imageAt(drawnAlone(on, 20, 20), 10, 10), 2);
}

TEST_F(CompactButton, KickDeliversThePressOnReleaseAndOnlyTheReleaseWhenDraggedOut)
{
    auto* kick = add(new CKickButton(CRect(10, 10, 30, 30), &listener, 6, strip));
    EXPECT_EQ(kick->getHeightOfOneImage(), 20);
    click(CPoint(15, 15), kLButton);
    EXPECT_EQ(kick->getValue(), 1.0f);
    EXPECT_TRUE(listener.values.empty());  // nothing during the press
    move(CPoint(30, 30), kLButton);        // the edge is inside
    EXPECT_EQ(kick->getValue(), 1.0f);
    release(CPoint(30, 30));
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(log.all(), gesture(6, {changed(1.0f), changed(0.0f)}));

    listener.values.clear();
    click(CPoint(15, 15), kLButton);
    move(CPoint(31, 15), kLButton);
    EXPECT_EQ(kick->getValue(), 0.0f);
    release(CPoint(31, 15));
    EXPECT_EQ(listener.values, (std::vector<float>{0.0f}));

    // Polling: held inside, the press is told once (the idle redraws), then the release.
    listener.values.clear();
    editor.onPump = [kick](int) { kick->setDirty(false); };
    track(kick, CPoint(15, 15));
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));
    // Over before the first poll: a press and a release of its own.
    listener.values.clear();
    trackReleased(kick, CPoint(15, 15));
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));

    kick->setValue(0.0f);
    EXPECT_EQ(imageAt(drawnAlone(*kick, 40, 40), 20, 20), 1);
    kick->setValue(5.0f);  // clamped before the image is chosen
    EXPECT_EQ(imageAt(drawnAlone(*kick, 40, 40), 20, 20), 2);
    EXPECT_EQ(kick->getValue(), 1.0f);
}

TEST_F(CompactButton, MovieButtonFollowsTheMouseWhileHeld)
{
    auto* movie = add(new CMovieButton(CRect(10, 10, 30, 30), &listener, 8, strip, CPoint(7, 0)));
    click(CPoint(15, 15), kLButton);
    release(CPoint(15, 15));
    EXPECT_EQ(movie->getValue(), 1.0f);

    movie->setValue(0.0f);
    movie->setDirty(false);
    listener.values.clear();
    click(CPoint(15, 15), kLButton);
    move(CPoint(40, 15), kLButton);
    release(CPoint(40, 15));
    EXPECT_EQ(movie->getValue(), 0.0f);
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));

    // Polling: held inside leaves it toggled; a click over before the first poll toggles too.
    movie->setDirty(false);
    track(movie, CPoint(15, 15));
    EXPECT_EQ(movie->getValue(), 1.0f);
    EXPECT_EQ(movie->getButtonState(), 1.0f);
    trackReleased(movie, CPoint(15, 15));
    EXPECT_EQ(movie->getValue(), 0.0f);
    EXPECT_EQ(movie->getButtonState(), 0.0f);

    movie->setValue(1.0f);
    const SourcePoint drawn = sourceAt(drawnAlone(*movie, 40, 40), 10, 10);
    EXPECT_EQ(drawn.k, 2);
    EXPECT_EQ(drawn.x, 0);  // from x 0 whatever the offset
}

} // namespace
