/*
 * Tests the about view: version text in the newer and older numbering layouts, the ticker's
 * stepping on a virtual clock, centring in the frame and restarting the ticker, closing the modal
 * view by a left click on the picture, and drawing with no picture. The fixture makes the standard
 * fonts, a coded 200 by 100 picture, a 400 by 300 frame and a view whose parent frame is set
 * although it is no child of it. Each test draws through drawn, which paints the view on a new
 * offscreen surface and snapshots it. The destructor clears the frame's modal view before
 * releasing the view, frame and picture, then resets the input state.
 */
#include "common/axoutils/AxoUtilities.h"
#include "extension-controls/CAboutView.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"
#include "tests/compact-support/RecordingListener.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

#include <string>

using namespace Lattice;
using namespace CompactTest;

namespace {

// formatVersion fills the caller's buffer; 64 bytes is room for each expected text below.
std::string formatted(int64_t version, int64_t build)
{
    char buffer[64];
    CAboutView::formatVersion(buffer, version, build);
    return buffer;
}

TEST(AboutView, FormatsBothVersionLayouts)
{
    struct Case
    {
        int64_t version, build;
        const char* text;
    };
    // Each case gives the packed version, the build and the exact text, trailing space included
    // where the expectation has one.
    const Case cases[] = {
        {makeVersionNumber(1, 1, 1, 51, kStageRelease), 51, "Version 1.1.1.51"},
        {makeVersionNumber(1, 1, 1, 51, kStageBeta), 51, "Version 1.1.1.51 Beta"},
        {makeVersionNumber(2, 0, 3, 7, kStagePreRelease), 7, "Version 2.0.3.7 PreRelease"},
        {int64_t(uint32_t(makeVersionNumber(1, 2, 3, 0, 0)) | (6u << 29)), 4, "Version 1.2.3.4 "},
        // The older layout: major in the top half, then minor, sub and digit nibbles.
        {0x10200, -1, "Version 1.2 "},
        {0x10205 | 0x2000, -1, "Version 1.2 beta 5"},
        {0x10230 | 0x1000, -1, "Version 1.2.3 alpha"},
        {0x10234 | 0x4000, -1, "Version 1.2.3 RC 4"},
        {0x10234, -1, "Version 1.2.3.4"},
        {0x30100 | 0x8000, -1, "Version 3.1 PB"},
    };
    // On failure the version is printed in hex so its packed fields read nibble by nibble.
    for (const Case& c : cases)
        EXPECT_EQ(formatted(c.version, c.build), c.text) << std::hex << c.version;
}

class AboutFixture : public ::testing::Test
{
protected:
    AboutFixture()
    {
        createStandardFonts();
        picture = makeCodedBitmap(200, 100);
        frame = new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr);
        about = new CAboutView(CRect(10, 10, 30, 30), nullptr, 1, picture, CRect(0, 0, 200, 100), CPoint(),
                               CPoint(20, 30), makeVersionNumber(1, 1, 1, 51, kStageRelease), 51);
        // Unattached: the frame is given, so open and draw find it.
        about->setParentFrame(frame);
    }
    ~AboutFixture() override
    {
        // Done first, so the frame no longer names the view as its modal view when the view and
        // frame are released.
        frame->setModalView(nullptr);
        about->release();
        frame->release();
        picture->release();
        axo::standin::resetInput();
    }

    LatticeTest::RGBAImage drawn()
    {
        // A new black surface on every call, so each snapshot shows only what this one draw
        // painted.
        COffscreenContext surface(nullptr, 400, 300, kBlackCColor);
        about->draw(&surface);
        return snapshot(surface);
    }

    axo::standin::VirtualClockScope clock;
    CBitmap* picture;
    CFrame* frame;
    CAboutView* about;
};

TEST_F(AboutFixture, TickerStepsAtMostEvery150Milliseconds)
{
    about->setTickerText("0123456789");
    about->open();
    EXPECT_EQ(about->getValue(), 1.0f);
    drawn();  // the picture and the version line
    struct Step
    {
        uint64_t atMs;   // clock reading to set before the tick
        bool due;
    };
    // A base just before the 32-bit millisecond counter wraps (about 19.9 hours).
    for (uint64_t base : {uint64_t(5000), uint64_t(71582788ull - 200)}) {
        axo::standin::setPollQuantumNanoseconds(0);
        axo::standin::setVirtualClockNanoseconds(base * 1000000ull);
        about->tick();  // settles the last tick at base
        drawn();
        const Step steps[] = {{base + 100, false}, {base + 151, false}, {base + 170, true},
                              {base + 250, false}, {base + 340, true},  {base + 450, false}};
        // The position is read before the tick and compared after drawn, so it must move by
        // exactly one on steps marked due and stay put on the others.
        for (const Step& s : steps) {
            axo::standin::setVirtualClockNanoseconds(s.atMs * 1000000ull);
            const int64_t before = about->tickerPosition();
            about->tick();
            EXPECT_EQ(about->tickPending(), s.due) << base << " +" << s.atMs - base;
            drawn();
            EXPECT_EQ(about->tickerPosition(), before + (s.due ? 1 : 0)) << base << " +" << s.atMs - base;
        }
    }
}

TEST_F(AboutFixture, CentresInTheFrameAndRestartsTheTicker)
{
    about->setTickerText("abc");
    about->open();
    auto image = drawn();
    // Centred across, a quarter of the spare height down.
    CRect splash;
    about->getSplashRect(splash);
    // Frame 400 by 300, picture 200 by 100: left is (400 - 200) / 2 = 100 and top is (300 - 100) /
    // 4 = 50, giving (100, 50, 300, 150).
    EXPECT_EQ(splash, CRect(100, 50, 300, 150));
    EXPECT_EQ(about->getViewSizeRef(), splash);

    // Four ticks 200 ms apart on the three characters of "abc"; each gap is past the 150 ms
    // spacing.
    for (int i = 0; i < 4; ++i) {
        axo::standin::advanceClockNanoseconds(200000000ull);
        about->tick();
        image = drawn();
    }
    EXPECT_EQ(about->tickerPosition(), 1) << "past the end of the text it starts again";
    // The ticker's line, its background filled at the foot of the picture.
    EXPECT_EQ(pixelOf(image, 240, 130), (std::array<int, 4>{23, 43, 66, 255}));

    // A long text, then null: a tick 200 ms later must find nothing pending.
    std::string longText(100, 'x');
    about->setTickerText(longText.c_str());
    about->setTickerText(nullptr);
    axo::standin::advanceClockNanoseconds(200000000ull);
    about->tick();
    drawn();
    EXPECT_FALSE(about->tickPending());
}

// Opened by open, the view is the frame's modal view until a left click on
// the picture closes it: the frame is free again, the view has its old size
// and mouse area, the listener hears the value 0, and it opens again.
TEST_F(AboutFixture, AClickOnTheOpenedPictureClosesIt)
{
    RecordingListener listener;
    about->setListener(&listener);
    about->setMouseArea(CRect(12, 12, 28, 28));
    for (int round = 0; round < 2; ++round) {
        about->open();
        ASSERT_EQ(frame->modalView(), about) << round;
        drawn();  // centred at (100, 50, 300, 150)
        struct Press
        {
            CPoint at;
            CButtonState buttons;
        };
        // A left click outside the picture and a right click inside it are both refused and leave
        // the view open.
        for (const Press& refused : {Press{CPoint(20, 20), kLButton}, Press{CPoint(200, 100), kRButton}}) {
            CPoint at = refused.at;
            EXPECT_EQ(frame->onMouseDown(at, refused.buttons), kMouseEventNotHandled);
            frame->onMouseUp(at, refused.buttons);
            EXPECT_EQ(frame->modalView(), about) << "still open after " << at.x << " " << refused.buttons;
        }
        EXPECT_TRUE(listener.changes.empty());
        // The last pixel inside (100, 50, 300, 150) still counts as on the picture.
        CPoint on(299, 149);  // the picture's corner
        frame->onMouseDown(on, kLButton);
        frame->onMouseUp(on, kLButton);
        EXPECT_EQ(frame->modalView(), nullptr) << round;
        EXPECT_FALSE(frame->isChild(about));
        EXPECT_EQ(about->getValue(), 0.0f);
        EXPECT_EQ(about->getViewSizeRef(), CRect(10, 10, 30, 30));
        CRect area;
        EXPECT_EQ(about->getMouseArea(area), CRect(12, 12, 28, 28));
        ASSERT_EQ(listener.changes.size(), 1u) << round;
        EXPECT_EQ(listener.changes[0].value, 0.0f);
        // Cleared so the second round again expects exactly one change.
        listener.changes.clear();
    }
}

// No picture, value 1 and dirty: drawing still clears the dirty flag and leaves the black
// surface's centre pixel black.
TEST(AboutView, WithoutPictureDrawsNothing)
{
    auto* frame = new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr);
    CAboutView about(CRect(10, 10, 30, 30), nullptr, 1, nullptr, CRect(0, 0, 0, 0), CPoint(), CPoint(), 0, 0);
    about.setParentFrame(frame);
    about.setValue(1.0f);
    about.setDirty(true);
    COffscreenContext surface(nullptr, 40, 40, kBlackCColor);
    about.draw(&surface);
    EXPECT_FALSE(about.isDirty());
    EXPECT_EQ(pixelOf(snapshot(surface), 20, 20), (std::array<int, 4>{0, 0, 0, 255}));
    // Unset before the frame is released; the view itself lives on the stack until the end of the
    // test.
    about.setParentFrame(nullptr);
    frame->release();
}

} // namespace
