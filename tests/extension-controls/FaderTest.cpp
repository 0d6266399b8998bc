/*
 * Checks the fader family by drawing into offscreen surfaces and reading coded pixels back, and by
 * pressing the pointer through a polling fixture that scripts the buttons, pointer and modifiers
 * over successive polls. Coded pictures mark each pixel with a sub-image k and a source column, so
 * a probe tells which picture, and which column of it, landed there. Tracking tests read the
 * listener's first value at the press and the control's value after the release. The Carbon header
 * supplies the shiftKey modifier flag.
 */
#include "extension-controls/CAnimatedFader.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFontDesc.h"
#include "tests/extension-controls/PollingFixture.h"

#include <Carbon/Carbon.h>

using namespace ExtensionTest;

namespace {

struct Coded
{
    int k, x;
};
// An uncoded pixel reads as k 0 with source column -1, so a probe that expects a picture fails
// visibly.
Coded codedAt(const LatticeTest::RGBAImage& image, int x, int y)
{
    const SourcePoint p = sourceAt(image, x, y);
    return p.coded ? Coded{p.k, p.x} : Coded{0, -1};
}

TEST(AnimatedFader, SplitsTheTrackAtTheHandle)
{
    CBitmap* track = makeCodedBitmap(200, 20, 2, 1);  // upper k 1, lower k 2
    CBitmap* handle = makeCodedBitmap(20, 20, 1, 3);
    const CCoord L = 5, T = 7;
    struct Probe
    {
        int x;
        int k, sourceX;
    };
    struct Case
    {
        float value;
        std::vector<Probe> probes;
    };
    // With the 20-wide handle on a 200-wide track, the handle's left edge is value · (200 - 20):
    // 90 at 0.5 and 0 at 0. Left of the handle the lower strip (k 2) shows, the handle (k 3)
    // covers its 20 columns from source column 0, and the upper strip (k 1) fills the rest.
    const Case cases[] = {
        {0.5f, {{10, 2, 10}, {89, 2, 89}, {90, 3, 0}, {109, 3, 19}, {110, 1, 110}, {199, 1, 199}}},
        {0.0f, {{0, 3, 0}, {19, 3, 19}, {20, 1, 20}, {150, 1, 150}}},
    };
    for (const Case& c : cases) {
        CAnimatedFader fader(CRect(L, T, L + 200, T + 20), nullptr, 1, track, handle, nullptr);
        fader.setValue(c.value);
        COffscreenContext surface(nullptr, 220, 40);
        fader.draw(&surface);
        const auto image = snapshot(surface);
        for (const Probe& p : c.probes) {
            // Each case gets a fresh fader and surface, and every probe reads the middle row, T +
            // 10.
            const Coded at = codedAt(image, int(L) + p.x, int(T) + 10);
            EXPECT_EQ(at.k, p.k) << c.value << " at " << p.x;
            EXPECT_EQ(at.x, p.sourceX) << c.value << " at " << p.x;
        }
        EXPECT_EQ(fader.handleRect().left, L + (c.value == 0.5f ? 90 : 0));
    }

    // Not wider than high: nothing while active; switched off without an
    // inactive bitmap, a black box.
    CAnimatedFader upright(CRect(0, 0, 20, 200), nullptr, 1, track, handle, nullptr);
    // The surface starts white, so an untouched pixel reads as opaque white.
    COffscreenContext surface(nullptr, 30, 210, kWhiteCColor);
    upright.draw(&surface);
    EXPECT_EQ(pixelOf(snapshot(surface), 10, 100), (std::array<int, 4>{255, 255, 255, 255}));
    upright.setActive(false);
    upright.draw(&surface);
    EXPECT_EQ(pixelOf(snapshot(surface), 10, 100), (std::array<int, 4>{0, 0, 0, 255}));
    CPoint where(10, 10);
    upright.trackMouse(nullptr, where, kLButton);
    EXPECT_FALSE(upright.onWheel(where, 1.0f, 0));
    track->release();
    handle->release();
}

TEST(HorizontalTextSlider, WritesTheValueWhileItHasNoText)
{
    createStandardFonts();
    CBitmap* track = makeCodedBitmap(200, 20, 2, 1);
    CBitmap* handle = makeCodedBitmap(40, 20, 1, 3);
    auto picture = [&](float value, const char* text) {
        CHorizontalTextSlider slider(CRect(0, 0, 200, 20), nullptr, 1, track, handle);
        slider.setValue(value);
        if (text)
            slider.setText(text);
        COffscreenContext surface(nullptr, 200, 20);
        slider.draw(&surface);
        return snapshot(surface);
    };
    // With no text set, the slider writes its value to three decimals. So its picture equals the
    // one with text "0.250" and differs from the one with "0.750".
    EXPECT_EQ(picture(0.25f, nullptr).pixels, picture(0.25f, "0.250").pixels);
    EXPECT_EQ(picture(0.75f, nullptr).pixels, picture(0.75f, "0.750").pixels);
    EXPECT_NE(picture(0.25f, nullptr).pixels, picture(0.25f, "0.750").pixels);

    CHorizontalTextSlider slider(CRect(0, 0, 200, 20), nullptr, 1, nullptr, nullptr);
    // A 100-character text keeps only its first 63 characters.
    const std::string longText(100, 'y');
    slider.setText(longText.c_str());
    EXPECT_EQ(std::string(slider.text()), std::string(63, 'y'));
    track->release();
    handle->release();
}

class FaderTracking : public PollingTest
{
protected:
    // The fader spans 200 pixels from x 10 and has no handle picture. It starts at 0.5 and is
    // marked not dirty, so only tracking changes that.
    FaderTracking()
    {
        track = makeCodedBitmap(200, 20, 2, 1);
        fader = add(new CAnimatedFader(CRect(10, 10, 210, 30), &listener, 3, track, nullptr, nullptr));
        fader->setValue(0.5f);
        fader->setDirty(false);
    }
    ~FaderTracking() override { track->release(); }
    CBitmap* track;
    CAnimatedFader* fader;
};

TEST_F(FaderTracking, FollowsThePointerInsideAnOffsetContainer)
{
    standin::InputTimeline timeline;
    timeline.afterPolls(2);
    pointerTo(timeline, 10 + 150, 20);
    timeline.afterPolls(4).release();
    // Without a handle the value is the local x over the width. The press at local 40 gives 40 /
    // 200 = 0.2, and the pointer at local 150 gives 0.75 by the time of the release.
    press(10 + 40, 20, standin::kButtonLeft, timeline, kLButton);
    EXPECT_FLOAT_EQ(listener.values.front(), 0.2f);
    EXPECT_FLOAT_EQ(fader->getValue(), 0.75f);
}

TEST_F(FaderTracking, ShiftStepsFinelyUntilReleased)
{
    standin::InputTimeline timeline;
    timeline.afterPolls(4).modifiersUp(shiftKey);
    timeline.afterPolls(2);
    pointerTo(timeline, 10 + 60, 20);
    timeline.afterPolls(4).release();
    // 0.52 is the anchor 0.5 plus a tenth of the 0.2 gap up to the pointer's 0.7. After shift goes
    // up, the pointer at local 60 sets 60 / 200 = 0.3.
    press(10 + 140, 20, standin::kButtonLeft, timeline, kLButton | kShift, shiftKey);
    ASSERT_FALSE(listener.values.empty());
    // From the anchor 0.5 at 70 % of the width.
    EXPECT_FLOAT_EQ(listener.values.front(), 0.52f);
    // Shift up: the next step is coarse, straight to the pointer.
    EXPECT_FLOAT_EQ(fader->getValue(), 0.3f);
}

TEST(MovieSlider, ShowsTheFrameOfTheValue)
{
    CBitmap* film = makeCodedBitmap(40, 30, 10, 1);
    struct Case
    {
        float value;
        int k;
    };
    // Ten 30-row frames, k 1 to 10. 0.5 · 10 = 5 picks frame 5, which is k 6. 0.95, 1 and 2 all
    // land on the last frame, k 10. The second slider takes the offscreen path and must give the
    // same pixels.
    for (const Case& c : {Case{0.0f, 1}, Case{0.95f, 10}, Case{1.0f, 10}, Case{0.5f, 6}, Case{2.0f, 10}}) {
        CMovieSlider direct(CRect(33, 17, 73, 47), nullptr, 1, 30, 10, film, CPoint(), 1, false, false);
        CMovieSlider viaOffscreen(CRect(33, 17, 73, 47), nullptr, 1, 30, 10, film, CPoint(), 1, false, true);
        direct.setValue(c.value);
        viaOffscreen.setValue(c.value);
        COffscreenContext a(nullptr, 100, 80), b(nullptr, 100, 80);
        direct.draw(&a);
        viaOffscreen.draw(&b);
        const auto pa = snapshot(a);
        EXPECT_EQ(sourceAt(pa, 40, 20).k, c.k) << c.value;
        EXPECT_EQ(pa.pixels, snapshot(b).pixels) << "the offscreen path draws the same picture at " << c.value;
    }
    film->release();
    CMovieSlider bare(CRect(0, 0, 10, 10), nullptr, 1, 30, 10, nullptr, CPoint(), 1, false, true);
    bare.setDirty(true);
    COffscreenContext surface(nullptr, 10, 10);
    bare.draw(&surface);
    // Without a film, drawing still clears the dirty flag.
    EXPECT_FALSE(bare.isDirty());
}

using MovieSliderTracking = PollingTest;

TEST_F(MovieSliderTracking, InverseRunsAgainstThePointer)
{
    CBitmap* film = makeCodedBitmap(100, 30, 10, 1);
    // The slider is 100 wide from x 20 and runs inverse. The press at local 50 gives 0.5, and the
    // pointer at local 0 gives 1.
    auto* slider = add(new CMovieSlider(CRect(20, 10, 120, 40), &listener, 5, 30, 10, film, CPoint(), 1, true, false));
    film->release();
    standin::InputTimeline timeline;
    timeline.afterPolls(2);
    pointerTo(timeline, 20, 20);
    timeline.afterPolls(4).release();
    press(70, 20, standin::kButtonLeft, timeline, kLButton);
    EXPECT_FLOAT_EQ(listener.values.front(), 0.5f);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
}

TEST(VerticalTransparentSwitch, ShowsTheFloorPosition)
{
    CBitmap* strip = makeCodedBitmap(30, 20, 3, 4);  // positions k 4, 5, 6
    CBitmap* backdrop = makeCodedBitmap(200, 200, 1, 9);
    struct Case
    {
        float value;
        int position;
    };
    // With three positions, the position is value · 2 rounded down. So 0.49 stays at 0, 0.5 to
    // 0.99 show 1, and 1 shows 2. The probe inside the switch reads k 4 plus the position.
    for (const Case& c : {Case{0.0f, 0}, Case{0.49f, 0}, Case{0.5f, 1}, Case{0.99f, 1}, Case{1.0f, 2}}) {
        CVerticalTransparentSwitch sw(CRect(40, 50, 70, 70), nullptr, 1, 3, 20, 3, strip, CPoint(), backdrop);
        sw.setValue(c.value);
        EXPECT_EQ(sw.positionShown(), c.position) << c.value;
        COffscreenContext surface(nullptr, 100, 100);
        sw.draw(&surface);
        const auto image = snapshot(surface);
        EXPECT_EQ(sourceAt(image, 45, 55).k, 4 + c.position) << c.value;
    }
    strip->release();
    backdrop->release();
}

} // namespace
