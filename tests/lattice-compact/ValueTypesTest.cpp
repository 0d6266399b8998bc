/*
 * Tests the small value types and the base object: rectangle edge rules and intersection, packed
 * colour words, reference counting, and how the platform's mouse button and modifier bits become a
 * CButtonState. Each table-driven test runs its cases through the real methods. The button test
 * sets the global input state per case, and a fixture resets that state after each test.
 */
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/LatticeTypes.h"

#include <AxoStandin/Input.h>
#include <gtest/gtest.h>

using namespace Lattice;
namespace standin = axo::standin;

namespace {

TEST(CompactValueTypes, EdgesCountAsTheirTestSays)
{
    // Spans x 10..30 and y 20..40. Half-open containment includes only the left and top edges,
    // while closed containment includes all four, so (30, 30) and the corner (30, 40) get
    // different answers from the two tests.
    const CRect rect(10, 20, 30, 40);
    struct Case
    {
        CPoint point;
        bool halfOpen;  // pointInside
        bool closed;    // hit tests and child searches
    };
    const Case cases[] = {
        {{10, 20}, true, true},  {{9, 20}, false, false},  {{29, 39}, true, true},
        {{30, 30}, false, true}, {{31, 30}, false, false}, {{20, 40}, false, true},
        {{20, 41}, false, false}, {{30, 40}, false, true}, {{20, 19}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(rect.pointInside(c.point), c.halfOpen);
        EXPECT_EQ(rect.pointInsideClosed(c.point), c.closed);
    }
}

TEST(CompactValueTypes, BoundIntersectsAndNeverInverts)
{
    struct Case
    {
        CRect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},        // overlapping
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},      // touching: zero width
        {{0, 0, 10, 10}, {20, 30, 40, 50}, {20, 30, 20, 30}},    // disjoint: empty, not negative
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},            // inside
    };
    for (const Case& c : cases) {
        CRect result = c.a;
        // bound shrinks result to its overlap with b. With no overlap it collapses to an empty
        // rectangle at b's top-left, (20, 30), so width and height stay zero rather than going
        // negative.
        result.bound(c.b);
        EXPECT_EQ(result, c.expected);
        EXPECT_GE(result.width(), 0);
        EXPECT_GE(result.height(), 0);
    }
}

TEST(CompactValueTypes, ColourWordsHaveRedLowestAndAlphaHighest)
{
    EXPECT_EQ(CColor::fromWord(0xFF000000), CColor(0, 0, 0, 255));
    EXPECT_EQ(CColor::fromWord(0xFFFFFFFF), CColor(255, 255, 255, 255));
    EXPECT_EQ(CColor::fromWord(0x00FFFFFF), kTransparentWhiteCColor);
    // Bytes are packed red, green, blue, alpha from the lowest byte up, so 0x12 ends up in the low
    // byte and 0x78 in the high one.
    EXPECT_EQ(CColor(0x12, 0x34, 0x56, 0x78).word(), 0x78563412u);
}

class Counted : public CBaseObject
{
public:
    // Holds a reference to the caller's counter, so the destructor's increment is still visible
    // after the object is gone.
    explicit Counted(int& deaths) : deaths(deaths) {}
    ~Counted() override { ++deaths; }
    int& deaths;
};

TEST(CompactBaseObject, CountsStartAtOneAndTheLastReleaseDestroys)
{
    int deaths = 0;
    auto* object = new Counted(deaths);
    // A new object holds one reference. Retain followed by release leaves it at one, so only the
    // second release destroys it.
    EXPECT_EQ(object->getNbReference(), 1);
    object->retain();
    object->release();
    EXPECT_EQ(deaths, 0);
    object->release();
    EXPECT_EQ(deaths, 1);
    CBaseObject plain;
    // The base class handles no message and returns 0.
    EXPECT_EQ(plain.notify(nullptr, kMsgNewFocusView), 0);
}

class CarbonButtons : public ::testing::Test
{
protected:
    // The input state is shared by every test, so it is cleared after each one.
    void TearDown() override { standin::resetInput(); }
};

// The draw context reads the state and the frame as well; both decode the
// platform's button bit set.
TEST_F(CarbonButtons, ReadAsABitSetWithTheControlClickRule)
{
    struct Case
    {
        uint32_t buttons;
        uint32_t modifiers;
        CButtonState expected;
    };
    // Command maps to kControl and the control key to kApple. A left click with control held reads
    // as a right click and loses kApple, while a right click with control keeps kApple.
    const Case cases[] = {
        {standin::kButtonLeft, 0, kLButton},
        {standin::kButtonRight, 0, kRButton},
        {standin::kButtonMiddle, 0, kMButton},
        {standin::kButtonFourth, 0, kButton4},
        {standin::kButtonFifth, 0, kButton5},
        {standin::kButtonLeft | standin::kButtonRight, 0, kLButton | kRButton},
        {0, cmdKey, kControl},
        {0, shiftKey, kShift},
        {0, optionKey, kAlt},
        {0, controlKey, kApple},
        {0, cmdKey | shiftKey | optionKey | controlKey, kControl | kShift | kAlt | kApple},
        {standin::kButtonLeft, controlKey, kRButton},
        {standin::kButtonLeft, controlKey | shiftKey, kRButton | kShift},
        {standin::kButtonRight, controlKey, kRButton | kApple},
    };
    // Made without a surface or parent; both only read the shared input state set for each case.
    CDrawContext context(nullptr, nullptr, nullptr);
    CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "buttons " << c.buttons << " modifiers " << c.modifiers);
        standin::setButtons(c.buttons);
        standin::setModifiers(c.modifiers);
        EXPECT_EQ(context.readCurrentButtons(), c.expected);
        EXPECT_EQ(frame.currentMouseButtons(), c.expected);
    }
}

} // namespace
