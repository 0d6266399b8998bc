// The digit display with the recording draw context: which digit images it
// draws, which column steps by how much, and how drags and option-clicks report.
#include "synth/editor/CDigit.h"

#include "lattice/core/CBitmap.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Lattice;
using namespace LatticeTest;

// Keeps every value reported to the listener, in order, so the drag and option-click tests can
// compare the whole sequence.
class ValueLog : public CControlListener
{
public:
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

class DigitTest : public ::testing::Test
{
protected:
    // `strip` is declared after `platform`, so the fake platform already exists when the bitmap is
    // made; the fixture releases its own reference in the destructor.
    DigitTest() : strip(new CBitmap(100, 20)) {}
    ~DigitTest() override { strip->release(); }

    // The digit images drawn, from their source offsets; checks the cells' places.
    std::vector<int> drawnDigits(CDigit& digit)
    {
        // The 200 by 100 context is larger than any digit the tests build.
        RecordingDrawContext context(CRect(0, 0, 200, 100));
        digit.draw(&context);
        std::vector<int> digits;
        for (const DrawCall& call : context.callsOf(DrawCall::kDrawBitmap)) {
            // The n-th bitmap draw must sit 13 pixels further right than the one before it, and be
            // 10 wide and 20 high. In a 39-wide view with three cells, the cells start at 0, 13
            // and 26.
            const CCoord left = digit.viewSize().left + 13 * CCoord(digits.size());
            EXPECT_EQ(call.rect, CRect(left, digit.viewSize().top, left + 10, digit.viewSize().top + 20));
            EXPECT_EQ(call.sourceOffset.y, 0);
            // The source x offset divided by 10 gives the digit: offset 60 means 6.
            digits.push_back(int(call.sourceOffset.x) / 10);
        }
        return digits;
    }

    // The default rect is 39 wide, which holds three 13-pixel cells. The digit is returned by
    // value, so each test gets its own copy.
    CDigit makeDigit(int digits, float minimum, float maximum, const CRect& rect = CRect(0, 0, 39, 20))
    {
        CDigit digit(rect, &listener, 38, strip, digits);
        digit.setMin(minimum);
        digit.setMax(maximum);
        return digit;
    }

    static CMouseEventResult press(CDigit& digit, CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint where(x, y);
        return digit.onMouseDown(where, buttons);
    }
    static void move(CDigit& digit, CCoord x, CCoord y)
    {
        CPoint where(x, y);
        digit.onMouseMoved(where, kLButton);
    }

    // Members are constructed in declaration order: `platform`, then `strip`, then `listener`.
    FakePlatformScope platform;
    CBitmap* strip;
    ValueLog listener;
};

TEST_F(DigitTest, DrawsTheNumberOfItsValueDigitByDigit)
{
    struct Case
    {
        int digits;
        float minimum, maximum, value;
        std::vector<int> drawn;
    };
    // A value in 0..1 maps onto minimum..maximum. For 1..16 at 1/15 the number is 2, giving {0,
    // 2}. For 1..64 at 0.5, 31.5 rounds to 32 and adding 1 gives 33.
    const Case cases[] = {
        {2, 1, 16, 0.f, {0, 1}},
        {2, 1, 16, 1.f / 15, {0, 2}},
        {2, 1, 16, 1.f, {1, 6}},
        {3, 1, 128, 0.5f, {0, 6, 5}},       // 63.5 rounds up to 64, plus 1
        {2, 1, 100, 1.f, {9, 0}},           // 100 in two digits: the first clamped
        {2, 1, 64, 0.5f, {3, 3}},
        {2, 5, 5, 0.7f, {0, 5}},            // an empty range shows its one number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << "-" << c.maximum << " at " << c.value);
        CDigit digit = makeDigit(c.digits, c.minimum, c.maximum);
        digit.setValue(c.value);
        EXPECT_EQ(drawnDigits(digit), c.drawn);
        // Drawing leaves the digit no longer dirty.
        EXPECT_FALSE(digit.isDirty());
    }

    // A digit with no bitmap and no listener draws nothing at all.
    CDigit bare(CRect(0, 0, 26, 20), nullptr, 38, nullptr, 2);
    RecordingDrawContext context(CRect(0, 0, 100, 100));
    bare.draw(&context);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(DigitTest, TheColumnPressedSetsTheStepCountedFromTheRightEdge)
{
    // The cases put a column edge every 13 pixels, counted leftward from the right edge at 39. (39
    // − x) / 13 in integers gives the power of ten: x 26 gives 1, so 10; x 0 gives 3, so 1000.
    CDigit digit = makeDigit(3, 1, 128);
    const struct
    {
        CCoord x;
        int32 multiplier;
    } cases[] = {{38, 1}, {27, 1}, {26, 10}, {14, 10}, {13, 100}, {1, 100}, {0, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(digit.multiplierAt(c.x), c.multiplier) << "x " << c.x;

    // The thousands at the left edge are clamped by the range.
    press(digit, 0, 50);
    // The move is 10 pixels up, half the 20-pixel height, so it is one step of 1000 from 1. The
    // result is clamped to the maximum, 128.
    move(digit, 0, 40);
    EXPECT_EQ(digit.numberForValue(digit.getValue()), 128);
}

TEST_F(DigitTest, ADragStepsEveryHalfHeightAndReportsEachNewNumber)
{
    // The view is 26 wide with two cells, so x 20 lies in the units column.
    CDigit digit = makeDigit(2, 1, 16, CRect(0, 0, 26, 20));
    EXPECT_EQ(press(digit, 20, 50), kMouseEventHandled);
    move(digit, 20, 41);   // 9 up: nothing yet
    EXPECT_TRUE(listener.values.empty());
    // Ten pixels up is one step, from 1 to 2 (value 1/15). Fifteen up is still one step and
    // reports nothing. Twenty up is two steps, to 3. Ten below the start would be 0, which clamps
    // to 1 (value 0).
    move(digit, 20, 40);
    move(digit, 20, 35);   // the same step
    move(digit, 20, 30);
    move(digit, 20, 60);   // below the start
    ASSERT_EQ(listener.values.size(), 3u);
    EXPECT_FLOAT_EQ(listener.values[0], 1.f / 15);
    EXPECT_FLOAT_EQ(listener.values[1], 2.f / 15);
    EXPECT_FLOAT_EQ(listener.values[2], 0.f);   // clamped at the minimum
    EXPECT_EQ(digit.numberForValue(digit.getValue()), 1);

    // Without the left button a move changes nothing; right clicks start nothing.
    CPoint where(20, 0);
    // A move without the left button is still reported as handled but changes no value.
    EXPECT_EQ(digit.onMouseMoved(where, 0), kMouseEventHandled);
    EXPECT_EQ(listener.values.size(), 3u);
    EXPECT_EQ(press(digit, 20, 50, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
}

TEST_F(DigitTest, AZeroRangeAndAOnePixelHighViewStillStep)
{
    // With the range 5..5 a drag reports nothing and the value stays 0.
    CDigit empty = makeDigit(2, 5, 5);
    press(empty, 20, 50);
    move(empty, 20, 0);
    EXPECT_TRUE(listener.values.empty());
    EXPECT_EQ(empty.getValue(), 0.f);

    // Half of a one-pixel height would be zero, yet the view still steps. Three pixels up takes 1
    // to 4, and the single move is reported once.
    CDigit thin = makeDigit(2, 1, 16, CRect(0, 0, 26, 1));
    press(thin, 20, 50);
    move(thin, 20, 47);
    ASSERT_EQ(listener.values.size(), 1u);
    EXPECT_EQ(thin.numberForValue(thin.getValue()), 4);
}

TEST_F(DigitTest, OptionClickSetsTheDefaultAndReportsOnlyAChange)
{
    CDigit digit = makeDigit(2, 1, 16);
    // The option-click default is 0.5. From 0.5 the click reports nothing; from 0.2 it reports
    // exactly 0.5.
    digit.setValue(0.5f);
    drawnDigits(digit);   // 0.5 is the value last drawn
    EXPECT_EQ(press(digit, 20, 10, kLButton | kOption), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(listener.values.empty());

    digit.setValue(0.2f);
    drawnDigits(digit);
    press(digit, 20, 10, kLButton | kOption);
    EXPECT_EQ(listener.values, std::vector<float>{0.5f});
    // The toolkit's command-click default is not the digit's.
    digit.setValue(0.2f);
    drawnDigits(digit);
    press(digit, 20, 10, kLButton | kCommand);
    EXPECT_EQ(digit.getValue(), 0.2f);
}

TEST_F(DigitTest, ClickNotifiesOnlyReportsAndACloneKeepsTheRange)
{
    CDigit digit = makeDigit(3, 1, 128);
    // With click notification on, a plain press reports the current value unchanged and asks for
    // no move or up events.
    digit.setClickNotifies(true);
    digit.setValue(0.25f);
    EXPECT_EQ(press(digit, 20, 10), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(listener.values, std::vector<float>{0.25f});

    // The clone must keep the range 1..128 and draw three cells. The test releases it at the end.
    CDigit* const copy = static_cast<CDigit*>(digit.clone());
    EXPECT_EQ(copy->getMinNumber(), 1);
    EXPECT_EQ(copy->getMaxNumber(), 128);
    EXPECT_TRUE(copy->matchesClassName("CDigit"));
    EXPECT_TRUE(copy->matchesClassName("CControl"));
    EXPECT_EQ(drawnDigits(*copy).size(), 3u);
    copy->release();
}

} // namespace
