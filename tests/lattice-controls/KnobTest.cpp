#include "ControlTestSupport.h"

#include "lattice/controls/CKnob.h"
#include "lattice/core/CBitmap.h"
#include "tests/support/RecordingDrawContext.h"

#include <algorithm>
#include <cmath>

using namespace Lattice;
using namespace LatticeTest;

namespace {

constexpr float kPi = 3.14159265f;

class KnobTest : public ControlFrameTest
{
protected:
    // A 40 x 40 knob at (100, 100), tag 5, inset 3 (no handle bitmap).
    CKnob* addKnob()
    {
        return attach(new CKnob(CRect(100, 100, 140, 140), nullptr, 5));
    }
    // The frame point of the knob's handle for `value` (from a probe, so the knob reports nothing).
    static CPoint pointOf(const CKnob* knob, float value)
    {
        CKnob probe(knob->viewSize());
        probe.setValue(value);
        CPoint point;
        probe.pointForValue(point);
        return point + knob->viewSize().topLeft();
    }
};

// The store tells the dependents first; the report follows as one gesture.
Journal stepGesture(const char* value)
{
    return {"msg kMessageValueChanged", "begin", "msg kMessageBeginEdit", "editor begin 5", std::string("changed ") + value,
            "msg kMessageValueChanged", "editor end 5", "end", "msg kMessageEndEdit"};
}

} // namespace

TEST(KnobGeometry, PointAndValueAreInverse)
{
    struct Case
    {
        float minimum, maximum, startAngle, rangeAngle;
    };
    const Case cases[] = {
        {0, 1, 3 * kPi / 4, 3 * kPi / 2},       // the defaults
        {-60, 6, 3 * kPi / 4, 3 * kPi / 2},
        {0, 1, kPi / 4, -3 * kPi / 2},          // counter-clockwise
        {20, 20000, -kPi / 2, kPi},
        {0, 1, 2 * kPi + 3 * kPi / 4, 3 * kPi / 2},   // a start beyond one turn
    };
    for (const Case& c : cases) {
        CKnob knob(CRect(10, 10, 70, 70));
        knob.setMin(c.minimum);
        knob.setMax(c.maximum);
        knob.setStartAngle(c.startAngle);
        knob.setRangeAngle(c.rangeAngle);
        for (float fraction : {0.f, 0.1f, 0.5f, 0.77f, 1.f}) {
            const float value = c.minimum + fraction * (c.maximum - c.minimum);
            knob.setValue(value);
            CPoint point;
            knob.pointForValue(point);
            EXPECT_NEAR(knob.valueForPoint(point), value, 1e-4 * (c.maximum - c.minimum))
                << c.minimum << ".." << c.maximum << " range " << c.rangeAngle << " at " << fraction;
        }
    }
}

TEST(KnobGeometry, HandlePointsAndTheGapOutsideTheRange)
{
    CKnob knob(CRect(0, 0, 40, 40));   // inset 3: radius 17 around (20, 20)
    struct Case
    {
        float value;
        CPoint expected;
    };
    const Case cases[] = {
        {0.5f, {20.5, 3.5}},                                                        // top
        {0.f, {20 + 17 * std::cos(3 * kPi / 4) + 0.5, 20 + 17 * std::sin(3 * kPi / 4) + 0.5}},   // lower left
        {1.f, {20 + 17 * std::cos(9 * kPi / 4) + 0.5, 20 + 17 * std::sin(9 * kPi / 4) + 0.5}},   // lower right
    };
    for (const Case& c : cases) {
        knob.setValue(c.value);
        CPoint point;
        knob.pointForValue(point);
        EXPECT_NEAR(point.x, c.expected.x, 1e-4) << c.value;
        EXPECT_NEAR(point.y, c.expected.y, 1e-4) << c.value;
    }
    // Straight below the centre lies in the gap: the nearer end wins.
    EXPECT_EQ(knob.valueForPoint(CPoint(19.5, 38)), 0.f);
    EXPECT_EQ(knob.valueForPoint(CPoint(21.5, 38)), 1.f);
}

TEST(KnobGeometry, AnimatedKnobSubImages)
{
    LatticeTest::FakePlatformScope platform;
    CBitmap* const strip = new CBitmap(40, 40 * 31);
    CAnimKnob knob(CRect(0, 0, 40, 40), nullptr, 5, strip);
    strip->release();
    EXPECT_EQ(knob.getNumSubPixmaps(), 31);
    struct Case
    {
        float value;
        CCoord sourceY;
    };
    for (const Case& c : {Case{0.5f, 600}, Case{0.f, 0}, Case{1.f, 1200}, Case{0.51f, 600}, Case{0.52f, 600}, Case{0.54f, 640}}) {
        knob.setValue(c.value);
        RecordingDrawContext context(CRect(0, 0, 100, 100));
        knob.draw(&context);
        const auto bitmaps = context.callsOf(DrawCall::kDrawBitmap);
        ASSERT_EQ(bitmaps.size(), 1u);
        EXPECT_EQ(bitmaps[0].sourceOffset, CPoint(0, c.sourceY)) << c.value;
        EXPECT_TRUE(context.callsOf(DrawCall::kLineTo).empty());
    }
    // A sub-image height below one pixel would make the offset a modulo by zero.
    knob.setHeightOfOneImage(0.5);
    knob.setValue(0.7f);
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    knob.draw(&context);
    ASSERT_EQ(context.callsOf(DrawCall::kDrawBitmap).size(), 1u);
    EXPECT_EQ(context.callsOf(DrawCall::kDrawBitmap)[0].sourceOffset, CPoint(0, 0));

    CAnimKnob bare(CRect(0, 0, 40, 40));
    EXPECT_EQ(bare.getNumSubPixmaps(), 0);
    EXPECT_FALSE(bare.sizeToFit());
}

TEST_F(KnobTest, PressesThatAreNotTaken)
{
    CKnob* const knob = addKnob();
    EXPECT_EQ(press(knob, 120, 110, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(press(knob, 120, 110, kLButton | kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(journal.empty());
}

TEST_F(KnobTest, DefaultValueClickIsNestedInThePressGesture)
{
    CKnob* const knob = addKnob();
    EXPECT_EQ(press(knob, 120, 110, kLButton | kCommand), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(knob->getValue(), 0.5f);
    const Journal expected = {"begin", "msg kMessageBeginEdit", "editor begin 5",
                              "begin", "msg kMessageBeginEdit", "editor begin 5",
                              "msg kMessageValueChanged", "changed 0.5", "msg kMessageValueChanged",
                              "editor end 5", "end", "msg kMessageEndEdit",
                              "editor end 5", "end", "msg kMessageEndEdit"};
    EXPECT_EQ(journal, expected);
}

TEST_F(KnobTest, CircularDragFollowsTheAngleAndPinsAtTheGap)
{
    CKnob* const knob = addKnob();
    const CPoint top = pointOf(knob, 0.5f);
    EXPECT_EQ(press(knob, top.x, top.y), kMouseEventHandled);
    EXPECT_EQ(journal, (Journal{"begin", "msg kMessageBeginEdit", "editor begin 5"}));
    const CPoint nearMax = pointOf(knob, 0.9f);
    move(knob, nearMax.x, nearMax.y);
    EXPECT_NEAR(knob->getValue(), 0.9f, 1e-4);
    // Across the gap at the bottom to the low side: stays at the maximum.
    const CPoint nearMin = pointOf(knob, 0.05f);
    move(knob, nearMin.x, nearMin.y);
    EXPECT_EQ(knob->getValue(), 1.f);
    // Back within half the span of the last accepted value: follows again.
    const CPoint back = pointOf(knob, 0.6f);
    move(knob, back.x, back.y);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-4);
    release(knob);
    EXPECT_EQ(journal.back(), "msg kMessageEndEdit");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "editor end 5"), 1);
}

TEST_F(KnobTest, LinearDragRates)
{
    editor.knobMode = CKnob::kLinearMode;
    CKnob* const knob = addKnob();
    press(knob, 120, 120);
    move(knob, 170, 120);   // 50 right
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    move(knob, 170, 70);    // and 50 up
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    // Shift mid-drag keeps the value and slows to 300 pixels for the range.
    // (The pixel that brought the shift still counts at the old rate.)
    move(knob, 170, 70 - 1, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.505f, 1e-5);
    move(knob, 170, 70 - 31, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.505f + 30.f / 300, 1e-5);
    release(knob);

    // Option turns the linear mode into the circular one.
    knob->setValue(0.f);
    const CPoint top = pointOf(knob, 0.5f);
    press(knob, top.x, top.y, kLButton | kOption);
    const CPoint quarter = pointOf(knob, 0.25f);
    move(knob, quarter.x, quarter.y, kLButton | kOption);
    EXPECT_NEAR(knob->getValue(), 0.25f, 1e-4);
    release(knob);

    // With shift from the start 300 pixels cover the range.
    knob->setValue(0.f);
    press(knob, 120, 120, kLButton | kShift);
    move(knob, 270, 120, kLButton | kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    move(knob, 600, 120, kLButton | kShift);   // past the end: clamped
    EXPECT_EQ(knob->getValue(), 1.f);
    release(knob);
}

TEST_F(KnobTest, WheelAndKeyStepsAreWholeGestures)
{
    CKnob* const knob = addKnob();
    knob->setValue(0.5f);
    journal.clear();
    EXPECT_TRUE(knob->onWheel(CPoint(120, 120), 1.f, 0));
    EXPECT_EQ(journal, stepGesture("0.6"));
    journal.clear();
    knob->onWheel(CPoint(120, 120), -1.f, kShift);   // fine: one tenth
    EXPECT_EQ(journal, stepGesture("0.59"));

    AxoKeyCode keys[] = {key(kVirtualKeyLeft), key(kVirtualKeyUp), key(kVirtualKeyRight), key(kVirtualKeyDown),
                         key(kVirtualKeyUp, 1)};
    const float expected[] = {0.49f, 0.59f, 0.69f, 0.59f, 0.6f};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(knob->onKeyDown(keys[i]), 1);
        EXPECT_NEAR(knob->getValue(), expected[i], 1e-5) << i;
    }
    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    EXPECT_EQ(knob->onKeyDown(returnKey), -1);

    // At the end of the range a step changes nothing and sends nothing, also before the first drawing.
    knob->setValue(1.f);
    knob->setDirty(true);
    journal.clear();
    knob->onWheel(CPoint(120, 120), 1.f, 0);
    AxoKeyCode up = key(kVirtualKeyUp);
    knob->onKeyDown(up);
    EXPECT_TRUE(journal.empty());

    knob->setMouseEnabled(false);
    EXPECT_FALSE(knob->onWheel(CPoint(120, 120), -1.f, 0));
}

TEST_F(KnobTest, RangeAndHandleSettings)
{
    CKnob* const knob = addKnob();
    knob->setValue(0.1f);
    knob->setMin(0.2f);
    EXPECT_EQ(knob->getValue(), 0.2f);
    knob->setValue(0.8f);
    knob->setMax(0.5f);
    EXPECT_EQ(knob->getValue(), 0.5f);

    CBitmap* const handle = new CBitmap(9, 9);
    knob->setHandleBitmap(handle);
    EXPECT_FLOAT_EQ(float(knob->getInsetValue()), 7.f);   // 9 x 0.5 + 2.5
    knob->setHandleBitmap(nullptr);
    EXPECT_FLOAT_EQ(float(knob->getInsetValue()), 7.f);
    CKnob* const withHandle = attach(new CKnob(CRect(0, 0, 40, 40), nullptr, 5, nullptr, handle));
    handle->release();
    CKnob* const copy = static_cast<CKnob*>(withHandle->clone());
    EXPECT_EQ(copy->getHandleBitmap(), handle);
    EXPECT_EQ(copy->getStartAngle(), withHandle->getStartAngle());
    copy->release();

    // The handle bitmap is drawn centred on the handle point, nothing else.
    withHandle->setValue(0.5f);
    CPoint handlePoint;
    withHandle->pointForValue(handlePoint);
    const CCoord left = std::floor(handlePoint.x - 4.5);
    const CCoord top = std::floor(handlePoint.y - 4.5);
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    withHandle->draw(&context);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].rect, CRect(left, top, left + 9, top + 9));
    EXPECT_NEAR(top, 3, 1);
}
