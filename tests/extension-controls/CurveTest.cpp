/*
 * Exercises CCurve in a hosted frame. Left-button drags and the wheel move a two-axis pad, and
 * each edit is bracketed by the host's beginEdit/endEdit for the parameter tags; the listener is
 * told only when a value changed. The display form takes trace samples, stores them scaled to the
 * half height with the sign flipped, and draws the traces and a baseline chosen by its style. The
 * fixture supplies the frame, listener, call log and drawing helpers.
 */
#include "extension-controls/CCurve.h"
#include "tests/extension-controls/HostedFrameFixture.h"

#include <algorithm>

using namespace ExtensionTest;

namespace {

class Curve : public HostedFrameTest
{
protected:
    // 100 x 50 at (10, 10), tags 3 (x) and 4 (y), pad at (0.2, 0.5).
    CCurve* addCurve(int64_t xTag = 3, int64_t yTag = 4)
    {
        // The listener tag is 9; 3 and 4 are the host parameter tags that show up in the log's
        // begin and end edit entries.
        auto* curve = new CCurve(CRect(10, 10, 110, 60), &listener, 9, nullptr, CCurve::kTrace1);
        curve->setParameterTags(xTag, yTag);
        curve->setPadX(0.2f);
        curve->setPadY(0.5f);
        frame->addView(curve);
        return curve;
    }
};

// The brightest red and green of a column over rows y - 1 to y + 1, which an
// anti-aliased one-pixel line may share.
std::array<int, 2> lineNear(const LatticeTest::RGBAImage& image, int x, int y)
{
    // Taking the maximum over three rows tolerates a line that sits half a pixel off or is spread
    // by anti-aliasing.
    std::array<int, 2> best{0, 0};
    for (int row = y - 1; row <= y + 1; ++row) {
        const auto p = pixelOf(image, x, row);
        best[0] = std::max(best[0], p[0]);
        best[1] = std::max(best[1], p[1]);
    }
    return best;
}

TEST_F(Curve, DragsMoveThePadByTheModifiersAndTellOnlyTheHost)
{
    // From the press at (20, 30) to (70, 20) the pointer moves 50 right and 10 up. Unmodified,
    // that is 50/100 and 10/50 of the 100 x 50 curve, taking the pad from (0.2, 0.5) to (0.7,
    // 0.7). Shift divides the motion by three, Alt holds x and Control holds y. With Alt and
    // Control together nothing moves, so no valueChanged is logged.
    struct Case
    {
        CButtonState modifiers;
        float x;
        float y;
        bool told;
    };
    // 50 pixels right and 10 up on a 100 x 50 curve.
    const Case cases[] = {
        {0, 0.7f, 0.7f, true},
        {kShift, 0.2f + 50.0f / 300.0f, 0.5f + 10.0f / 150.0f, true},
        {kAlt, 0.2f, 0.7f, true},
        {kControl, 0.7f, 0.5f, true},
        {kAlt | kControl, 0.2f, 0.5f, false},
    };
    for (const Case& c : cases) {
        CCurve* curve = addCurve();
        // The log is cleared after the curve is added, so only the press, move and release are
        // compared.
        log.clear();
        const CButtonState buttons = kLButton | c.modifiers;
        CPoint at(20, 30);
        EXPECT_EQ(frame->onMouseDown(at, buttons), kMouseEventHandled);
        CPoint to(70, 20);
        frame->onMouseMoved(to, buttons);
        frame->onMouseUp(to, buttons);
        EXPECT_FLOAT_EQ(curve->getPadX(), c.x) << c.modifiers;
        EXPECT_FLOAT_EQ(curve->getPadY(), c.y) << c.modifiers;
        // Both tags begin on the press and end on the release, with the change report, if any,
        // between them.
        std::vector<std::string> expected = {"editor.beginEdit 3", "editor.beginEdit 4"};
        if (c.told)
            expected.push_back("valueChanged 9");
        expected.insert(expected.end(), {"editor.endEdit 3", "editor.endEdit 4"});
        EXPECT_EQ(log.all(), expected) << c.modifiers;
        // Each case uses a fresh curve, so every drag starts from the same pad.
        frame->removeView(curve);
    }
}

TEST_F(Curve, ARightPressBeginsNothingAndADragClampsToTheUnitRange)
{
    CCurve* curve = addCurve();
    CPoint at(20, 30);
    // A right press is refused before any host edit begins.
    EXPECT_EQ(curve->onMouseDown(at, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(log.all().empty());

    curve->onMouseDown(at, kLButton);
    CPoint far(400, -300);
    // The pointer lands far past the right edge and above the top, so both axes clamp at 1.
    curve->onMouseMoved(far, kLButton);
    EXPECT_FLOAT_EQ(curve->getPadX(), 1.0f);
    EXPECT_FLOAT_EQ(curve->getPadY(), 1.0f);
    // Only the drag clamps; setPadX keeps an out-of-range value exactly as given.
    curve->setPadX(-2.0f);  // the setters store as given
    EXPECT_FLOAT_EQ(curve->getPadX(), -2.0f);
}

TEST_F(Curve, TheWheelIsOneEditOfItsAxis)
{
    struct Case
    {
        CMouseWheelAxis axis;
        int64_t xTag;
        float distance;
        float x;
        float y;
        std::vector<std::string> log;
    };
    // A distance of 10 moves x by 10/100 = 0.1, or moves y down by 10/50 = 0.2. A distance of -100
    // on x clamps it at 0. The wheel brackets only the tag of its own axis, shown here by the x
    // tag of -1 in the y case.
    const Case cases[] = {
        {kMouseWheelAxisX, 3, 10.0f, 0.3f, 0.5f, {"editor.beginEdit 3", "editor.endEdit 3", "valueChanged 9"}},
        {kMouseWheelAxisY, -1, 10.0f, 0.2f, 0.3f, {"editor.beginEdit 4", "editor.endEdit 4", "valueChanged 9"}},
        // Already at the limit: handled, the host brackets, nobody is told.
        {kMouseWheelAxisX, 3, -100.0f, 0.0f, 0.5f, {"editor.beginEdit 3", "editor.endEdit 3", "valueChanged 9"}},
    };
    for (const Case& c : cases) {
        CCurve* curve = addCurve(c.xTag, 4);
        log.clear();
        EXPECT_TRUE(curve->onWheelOnAxis(CPoint(20, 20), c.axis, c.distance, 0));
        EXPECT_FLOAT_EQ(curve->getPadX(), c.x);
        EXPECT_FLOAT_EQ(curve->getPadY(), c.y);
        EXPECT_EQ(log.all(), c.log);
        frame->removeView(curve);
    }
    // With the pad already at 0, a further negative step still brackets the edit but changes
    // nothing, so valueChanged is not sent.
    CCurve* curve = addCurve();
    curve->setPadX(0.0f);
    log.clear();
    EXPECT_TRUE(curve->onWheelOnAxis(CPoint(20, 20), kMouseWheelAxisX, -5.0f, 0));
    EXPECT_EQ(log.all(), (std::vector<std::string>{"editor.beginEdit 3", "editor.endEdit 3"}));
}

TEST_F(Curve, TraceDataIsScaledToTheHalfHeightAndEndsAtZero)
{
    // The constructor without a listener makes the display form. Its trace has one entry per pixel
    // column, 8 here, and each entry starts at the half height of 20.
    CCurve curve(CRect(0, 0, 8, 40), nullptr, CCurve::kTrace1);
    EXPECT_EQ(curve.getTraceLength(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(curve.getTrace(1)[i], 20.0f) << "the default lies on the bottom";
    const float ones[20] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Stored samples are -sample x (half height - 1), so 1 becomes -19, and further down -1
    // becomes 19 and 0.5 becomes -9.5. Only the first entries of the 20 samples are used, and the
    // trace's last entry reads 0.
    curve.setTraceData(0, ones, 20);  // more than fits: the rest is ignored
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(curve.getTrace(0)[i], -19.0f);
    EXPECT_FLOAT_EQ(curve.getTrace(0)[7], 0.0f);
    const float half[2] = {-1.0f, 0.5f};
    curve.setTraceData(1, half, 2);
    EXPECT_FLOAT_EQ(curve.getTrace(1)[0], 19.0f);
    EXPECT_FLOAT_EQ(curve.getTrace(1)[1], -9.5f);
    // Entries past the two given samples keep their default of 20.
    EXPECT_FLOAT_EQ(curve.getTrace(1)[2], 20.0f);
    EXPECT_FALSE(curve.isMouseEnabled()) << "the display form takes no mouse";

    curve.setDirty(false);
    // setGain marks the view dirty only when the gain changes; repeating 2.0 leaves it clean.
    curve.setGain(2.0f);
    EXPECT_TRUE(curve.isDirty());
    curve.setDirty(false);
    curve.setGain(2.0f);
    EXPECT_FALSE(curve.isDirty());
}

TEST_F(Curve, TheStylesPickTracesAndBaseline)
{
    // 60 x 40 at (10, 10): half height 20, a sample of 0.5 lies 10 rows above
    // the baseline at row 30.
    const float up[60] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                          0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                          0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                          0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const float down[60] = {-0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f,
                            -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f,
                            -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f,
                            -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f,
                            -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f};
    struct Case
    {
        int32_t style;
        bool trace1;
        bool trace2;
        bool baseline;
    };
    // Each case pairs a style value with which of trace 1, trace 2 and the baseline it draws.
    const Case cases[] = {{1, true, false, false}, {6, false, true, true}, {7, true, true, true}};
    for (const Case& c : cases) {
        CCurve curve(CRect(10, 10, 70, 50), nullptr, c.style);
        curve.setTraceData(0, up, 60);
        curve.setTraceData(1, down, 60);
        // The baseline sits at row 10 + 40 / 2 = 30. A sample of 0.5 scaled by 19 puts trace 1
        // about 9.5 rows above it, near row 20, and trace 2 below it, near row 40; lineNear's
        // three-row window covers both.
        const auto image = drawnAlone(curve, 80, 60);
        // Trace 1 is recognised by its green, while trace 2 and the baseline are recognised by
        // red, and trace 2 has little green.
        EXPECT_EQ(lineNear(image, 40, 20)[1] > 128, c.trace1) << c.style;  // white has green
        EXPECT_EQ(lineNear(image, 40, 40)[0] > 100, c.trace2) << c.style;
        EXPECT_EQ(lineNear(image, 40, 30)[0] > 100, c.baseline) << c.style;
        EXPECT_LT(lineNear(image, 40, 40)[1], 60) << "trace 2 is red";
        // With the baseline each trace starts on it: trace 2 rises from row 30
        // to row 40 in the first column.
        int rise = 0;
        // Columns 9 to 11 at row 35 lie on the segment between the baseline at row 30 and trace
        // 2's first sample at row 40, at the curve's left edge, x 10.
        for (int x = 9; x <= 11; ++x)
            rise = std::max(rise, pixelOf(image, x, 35)[0]);
        EXPECT_EQ(rise > 100, c.baseline && c.trace2) << c.style;
        // Column 75 lies past the curve's right edge at 70.
        EXPECT_LT(lineNear(image, 75, 40)[0], 40) << "nothing past the curve";
    }
}

TEST_F(Curve, AClonesTracesOutliveTheOriginal)
{
    // A half height of 10 gives a scale of 9, so samples 1 and -1 are stored as -9 and 9.
    auto* curve = new CCurve(CRect(0, 0, 10, 20), nullptr, CCurve::kTrace1);
    const float samples[3] = {1.0f, 0.0f, -1.0f};
    curve->setTraceData(0, samples, 3);
    curve->setParameterTags(7, 8);
    // The original is released before the clone is read, so the clone must hold its own trace
    // storage.
    CView* copy = curve->clone();
    curve->release();
    auto* twin = dynamic_cast<CCurve*>(copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->matchesClassName("CCurve"));
    EXPECT_FLOAT_EQ(twin->getTrace(0)[0], -9.0f);
    EXPECT_FLOAT_EQ(twin->getTrace(0)[2], 9.0f);
    EXPECT_FLOAT_EQ(twin->getTrace(0)[9], 0.0f);
    copy->release();
}

} // namespace
