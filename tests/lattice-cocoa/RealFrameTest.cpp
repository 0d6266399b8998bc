// A real frame with controls in a window, opened through the installed Mac
// platform and played as a user would: press, drag and release on a knob.
#include "CocoaFixture.h"

#include "lattice/controls/CButton.h"
#include "lattice/controls/CKnob.h"
#include "lattice/controls/CTextLabel.h"
#include "lattice/core/CFrame.h"
#include "tests/support/FakeEditorInterface.h"

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

// Journals the gesture in order: begin, then one change entry with the value for each move, then
// end.
class Listener : public CControlListener
{
public:
    void valueChanged(CControl* control) override { journal.push_back("change " + std::to_string(control->getValue())); }
    void beginEdit(CControl*) override { journal.push_back("begin"); }
    void endEdit(CControl*) override { journal.push_back("end"); }
    std::vector<std::string> journal;
};

class RealFrameTest : public ::testing::Test
{
protected:
    AxoTest::StandinScope standin;
    MacPlatformScope macPlatform{true};
};

TEST_F(RealFrameTest, AKnobDraggedInAWindowReportsTheGestureAndShowsTheValue)
{
    sa::HostWindowOptions options;
    options.size = CGSizeMake(300, 160);
    options.flippedContent = true;
    id host = standin.hostView(options);
    id window = send<id>(host, sel("window"));

    Listener listener;
    FakeEditorInterface editor;
    // The editor's linear drag mode makes the knob follow vertical movement rather than a circular
    // one.
    editor.knobDragStyle = CKnob::kLinearMode;
    CFrame* const frame = new CFrame(CRect(0, 0, 300, 160), host, &editor);
    editor.setFrame(frame);
    ASSERT_NE(frame->platformFrame(), nullptr);
    // Checks that the installed platform opened an NSViewFrame, not some other frame type.
    ASSERT_NE(dynamic_cast<NSViewFrame*>(frame->platformFrame()), nullptr);
    frame->setBackgroundColor(CColor(48, 52, 60));

    CKnob* const knob = new CKnob(CRect(30, 30, 110, 110), &listener, 7);
    knob->setDrawStyle(CKnob::kCoronaDrawing | CKnob::kCoronaOutline | CKnob::kHandleCircleDrawing);
    knob->setCoronaColor(CColor(240, 170, 40));
    knob->setHandleColor(kWhiteCColor);
    frame->addView(knob);
    CTextLabel* const label = new CTextLabel(CRect(140, 30, 280, 60), "Cutoff");
    label->setBackColor(CColor(48, 52, 60));
    label->setFontColor(kWhiteCColor);
    frame->addView(label);
    frame->addView(new CTextButton(CRect(140, 90, 280, 120), &listener, 8, "Reset"));
    frame->idle();
    sa::displayWindow(window);

    // The press starts at the knob's centre, (70, 70), and the drags move it 60 points up to y =
    // 10. The expected value of 60 / 200 follows from that move.
    sa::mouseDown(window, CGPointMake(70, 70));
    sa::mouseDragged(window, CGPointMake(70, 50));
    sa::mouseDragged(window, CGPointMake(70, 10));
    sa::mouseUp(window, CGPointMake(70, 10));

    ASSERT_GE(listener.journal.size(), 3u);
    EXPECT_EQ(listener.journal.front(), "begin");
    EXPECT_EQ(listener.journal.back(), "end");
    // Every entry between the first and the last must be a change report.
    for (size_t i = 1; i + 1 < listener.journal.size(); ++i)
        EXPECT_EQ(listener.journal[i].rfind("change", 0), 0u) << listener.journal[i];
    // The editor sees exactly one begin and one end, and the begin carries the knob's tag, 7.
    ASSERT_EQ(editor.edits.size(), 2u);
    EXPECT_TRUE(editor.edits[0].begin);
    EXPECT_EQ(editor.edits[0].index, 7);
    EXPECT_FALSE(editor.edits[1].begin);
    EXPECT_NEAR(knob->getValue(), 60.f / 200.f, 1e-4);

    frame->idle();
    sa::displayWindow(window);
    EXPECT_TRUE(matchesGolden(windowImage(window),
                              std::string(AXO_SOURCE_DIR) + "/tests/lattice-cocoa/golden/knob-after-drag.png"));
    frame->close();
}

TEST_F(RealFrameTest, OpeningUnderThePointerSurvivesTheFirstMove)
{
    sa::HostWindowOptions options;
    options.flippedContent = true;
    id host = standin.hostView(options);
    // The pointer is set in bottom-up screen coordinates, at 50 across and 40 down from a point
    // 100, 100 from the screen's top-left, so it is already placed when the frame opens.
    sa::setPointer(CGPointMake(100 + 50, sa::screenSize().height - 100 - 40));
    CFrame* const frame = new CFrame(CRect(0, 0, 200, 100), host, nullptr);
    EXPECT_NE(frame->platformFrame(), nullptr);
    // The only check is that the first move after opening reaches close without failing.
    sa::mouseMoved(send<id>(host, sel("window")), CGPointMake(60, 45));
    frame->close();
}

} // namespace
} // namespace LatticeTest
