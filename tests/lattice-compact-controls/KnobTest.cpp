/*
 * Tests knob controls against their visible behaviour. It checks how values map to handle points
 * and back at the default angles, and how a drag driven by frame mouse events behaves with shift
 * and control. It also covers stepping by key while the mouse is disabled, a polling drag fed by
 * the standin input timeline, choosing a film-strip sub-image, and degenerate knobs given
 * non-finite values. The fixture's listener and recording editor both write into one CallLog, so a
 * test can check the order in which edit brackets and value changes happen.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CKnob.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/RecordingEditor.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Lattice;
using namespace CompactTest;
namespace standin = axo::standin;

namespace {

// Turns each listener callback into a log line; valueChanged formats the value with
// std::to_string, so 0.35 logs as "valueChanged 0.350000", the form the key test compares against.
class RecordingListener : public CControlListener
{
public:
    explicit RecordingListener(CallLog* log) : log(log) {}
    void valueChanged(CControl* control) override { log->add("valueChanged " + std::to_string(control->getValue())); }
    void beginEdit(CControl*) override { log->add("listener.beginEdit"); }
    void endEdit(CControl*) override { log->add("listener.endEdit"); }
    CallLog* log;
};

class CompactKnob : public ::testing::Test
{
protected:
    // Members are built in declaration order, so log exists before listener and editor take its
    // address, and editor exists before the frame is handed a pointer to it.
    CompactKnob() : listener(&log), editor(&log), frame(new CFrame(CRect(0, 0, 300, 300), nullptr, &editor)) {}
    ~CompactKnob() override
    {
        // The frame is released rather than deleted, and the standin input is reset afterwards, so
        // scripted buttons or timelines from one test do not carry into the next.
        frame->release();
        standin::resetInput();
    }

    CallLog log;
    RecordingListener listener;
    RecordingEditor editor;
    CFrame* frame;
};

TEST_F(CompactKnob, PointsAndValuesFollowTheDefaultAngles)
{
    // A 41 x 41 knob with no listener and no bitmaps, so every result here comes from geometry
    // alone.
    CKnob knob(CRect(0, 0, 41, 41), nullptr, 0, nullptr, nullptr);
    struct Case
    {
        float value;
        CPoint point;
    };
    // Radius 20.5, inset 3: 0 at the lower left, 0.5 straight up, 1 at the lower right.
    const Case cases[] = {{0.0f, {8, 33}}, {0.5f, {21, 3}}, {1.0f, {33, 33}}};
    // Each case sets a value and reads back the handle point; the value is streamed into the
    // failure message so a mismatch names its case.
    for (const Case& c : cases) {
        knob.setValue(c.value);
        CPoint point;
        knob.pointForValue(point);
        EXPECT_EQ(point, c.point) << c.value;
    }
    struct Back
    {
        CPoint point;
        float value;
    };
    // The inverse mapping is checked with a 0.02 tolerance because points are whole pixels; for
    // the left point, 45 of the 270 swept degrees gives 45 / 270 = 1/6. Below the centre, between
    // the two ends, a point snaps to the end on its own side of x = 20.5, so 19 gives 0 and 22
    // gives 1.
    const Back backs[] = {
        {{20, 0}, 0.5f},    // up
        {{0, 41}, 0.0f},    // lower left, the minimum's end
        {{41, 41}, 1.0f},   // lower right
        {{19, 41}, 0.0f},   // dead zone, the minimum's half
        {{22, 41}, 1.0f},   // dead zone, the maximum's half
        {{0, 20}, 1.0f / 6},  // left: 45 degrees into the sweep of 270
    };
    for (const Back& b : backs)
        EXPECT_NEAR(knob.valueForPoint(b.point), b.value, 0.02f) << b.point.x << "," << b.point.y;
}

TEST_F(CompactKnob, AnEventDragBracketsItsChangesWithTheTag)
{
    editor.knobMode = 2;  // linear
    auto* knob = new CKnob(CRect(10, 10, 50, 50), &listener, 7, nullptr, nullptr);
    frame->addView(knob);
    knob->setDirty(false);  // drawn: the old value is the value
    CPoint down(30, 30);
    EXPECT_EQ(frame->onMouseDown(down, kLButton), kMouseEventHandled);
    // In linear mode, 100 pixels to the right gives 0.5, so the plain range is 200 pixels for the
    // full sweep.
    CPoint right(130, 30);
    frame->onMouseMoved(right, kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    // Pressing shift in mid-drag does not jump: the value goes on from what
    // the plain range gives at that point, then moves by the zoomed range.
    CPoint further(160, 30);
    // The move on which shift first appears is still measured over the plain range: 30 / 200 adds
    // 0.15, giving 0.65.
    frame->onMouseMoved(further, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.5f + 30.0f / 200.0f, 1e-5f);
    further = CPoint(190, 30);
    // From here the zoomed 300-pixel range applies: 30 / 300 adds 0.1, giving 0.75.
    frame->onMouseMoved(further, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.65f + 30.0f / 300.0f, 1e-5f);
    frame->onMouseUp(further, kLButton | kShift);
    // The listener's bracket encloses the editor's bracket with tag 7, and there are three
    // changes, one for each move.
    EXPECT_EQ(log.all().front(), "listener.beginEdit");
    EXPECT_EQ(log.all()[1], "editor.beginEdit 7");
    EXPECT_EQ(log.all()[log.all().size() - 2], "editor.endEdit 7");
    EXPECT_EQ(log.all().back(), "listener.endEdit");
    EXPECT_EQ(log.matching("valueChanged").size(), 3u);

    log.clear();
    CPoint reset(30, 30);
    knob->setDefaultValue(0.25f);
    // A control-click jumps to the default value and asks the frame for no moved or up events.
    EXPECT_EQ(frame->onMouseDown(reset, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    EXPECT_EQ(log.matching("editor.").size(), 4u);  // the reset's own bracket inside the click's

    log.clear();
    knob->setDirty(false);
    // With the mouse disabled, the wheel is refused, yet the key below is still handled and steps
    // 0.25 to 0.35 inside one complete bracket.
    knob->setMouseEnabled(false);
    EXPECT_FALSE(knob->onWheel(CPoint(), 1.0f, 0));
    KeyCodeRecord up;
    up.virtualKey = 12;
    EXPECT_EQ(knob->onKeyDown(up), 1);
    EXPECT_NEAR(knob->getValue(), 0.35f, 1e-5f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"listener.beginEdit", "editor.beginEdit 7", "valueChanged 0.350000",
                                                   "editor.endEdit 7", "listener.endEdit"}));
}

TEST_F(CompactKnob, APollingDragInAMovedContainerHeldStillKeepsItsValue)
{
    standin::VirtualClockScope clock;
    // The container is offset by (50, 40) in the frame, so the knob's point (20, 0) is given in
    // container coordinates rather than frame coordinates.
    auto* container = new CViewContainer(CRect(50, 40, 250, 240), frame);
    frame->addView(container);
    auto* knob = new CKnob(CRect(0, 0, 41, 41), &listener, 3, nullptr, nullptr);
    container->addView(knob);
    knob->setValue(0.5f);
    knob->setDirty(false);
    // The left button is held down for 20 polls and then released; the pointer never moves, so the
    // value must stay near 0.5.
    standin::setButtons(standin::kButtonLeft);
    standin::InputTimeline timeline;
    timeline.afterPolls(20).release(standin::kButtonLeft);
    standin::loadInputTimeline(timeline);

    CDrawContext* context = frame->createDrawContext();
    CPoint where(20, 0);  // the top of the knob, in the container: value 0.5
    // With kReadCurrentButtons, trackMouse reads the button state on each poll instead of taking
    // it from this argument.
    knob->trackMouse(context, where, kReadCurrentButtons);
    context->release();
    EXPECT_NEAR(knob->getValue(), 0.5f, 0.02f);
    EXPECT_TRUE(standin::takeWatchdogRecords().empty());
    // The editor must be pumped at least 10 times during the 20 polls, and the drag opens and
    // closes exactly one bracket, with tag 3.
    EXPECT_GE(editor.pumps, 10);
    EXPECT_EQ(editor.begins, (std::vector<int64_t>{3}));
    EXPECT_EQ(editor.ends, (std::vector<int64_t>{3}));
}

TEST_F(CompactKnob, TheFilmStripShowsTheSubImageOfItsValue)
{
    // 31 sub-images of 40 pixels, each filled with its index as red.
    auto* strip = new CBitmap(nullptr, 40, 31 * 40);
    // The pixel layout is 4 bytes each, with byte 1 as red; y / 40 is the sub-image index, so
    // index 30 writes 240, which still fits a byte.
    uint8_t* pixels = strip->getPixels();
    for (int y = 0; y < 31 * 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = pixels + (size_t(y) * 40 + size_t(x)) * 4;
            p[0] = 255;
            p[1] = uint8_t(y / 40 * 8);
        }
    CAnimKnob knob(CRect(0, 0, 40, 40), nullptr, 0, strip);
    strip->release();
    EXPECT_EQ(knob.getNumSubPixmaps(), 31);
    const struct
    {
        float value;
        int image;
    } cases[] = {{0.5f, 15}, {0.999f, 29}, {1.0f, 30}, {-0.5f, 0}, {std::nanf(""), 0}};
    // Expected indexes from a 0..30 range: 0.5 × 30 = 15, 0.999 × 30 = 29.97 truncates to 29, 1.0
    // gives 30, and both -0.5 and NaN fall to 0.
    for (const auto& c : cases) {
        knob.setValue(c.value);
        COffscreenContext surface(nullptr, 40, 40);
        knob.draw(&surface);
        EXPECT_EQ(pixelOf(snapshot(surface), 20, 20)[0], c.image * 8) << c.value;
    }
    knob.setValue(0.5f);
    // Drawing without a context still records 0.5 as drawn, so the tiny change that follows can be
    // judged against it.
    knob.draw(nullptr);
    knob.setValue(0.5001f);
    EXPECT_FALSE(knob.isDirty());  // the handle point did not move
}

TEST_F(CompactKnob, DegenerateKnobsDrawWithoutFaults)
{
    // With a range angle of 0 no point has a value other than 0.
    CKnob flat(CRect(0, 0, 40, 40), nullptr, 0, nullptr, nullptr);
    flat.setRangeAngle(0);
    EXPECT_EQ(flat.valueForPoint(CPoint(3, 3)), 0.0f);
    CAnimKnob noStrip(CRect(0, 0, 0, 0), nullptr, 0, nullptr);
    // The knobs have a zero-sized rectangle, a count of 5 with zero height, and no bitmap; noStrip
    // still reports one sub-pixmap.
    CAnimKnob zeroHeight(CRect(0, 0, 10, 10), nullptr, 0, 5, 0, nullptr);
    EXPECT_EQ(noStrip.getNumSubPixmaps(), 1);
    const float values[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e30f};
    COffscreenContext surface(nullptr, 40, 40);
    // There are no expectations in this loop: each non-finite or huge value is set, drawn and
    // mapped to a point, and the test passes if nothing faults.
    for (float v : values) {
        for (CKnob* knob : {&flat, static_cast<CKnob*>(&noStrip), static_cast<CKnob*>(&zeroHeight)}) {
            knob->setValue(v);
            knob->draw(&surface);
            CPoint point;
            knob->pointForValue(point);
        }
    }
}

} // namespace
