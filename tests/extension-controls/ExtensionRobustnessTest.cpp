// Degenerate sizes, missing pictures and counts: each case draws and tracks
// without fault and lands on its defined result.
#include "extension-controls/CAnimKnobHandle.h"
#include "extension-controls/CAnimatedJoyPad.h"
#include "extension-controls/CBitmapScale.h"
#include "extension-controls/CCurve.h"
#include "extension-controls/CCustomKnobs.h"
#include "extension-controls/CDigit.h"
#include "extension-controls/CKeyboardView.h"
#include "extension-controls/CKnobLine.h"
#include "lattice-compact/CBitmap.h"
#include "tests/extension-controls/HostedFrameFixture.h"

#include <functional>
#include <limits>

using namespace ExtensionTest;

namespace {

// A hosted-frame fixture whose trackBriefly drives a view's polling track loop with a virtual
// clock and a scripted button timeline.
class ExtensionRobustness : public HostedFrameTest
{
protected:
    // Presses the left button at the view's top-left through the polling
    // handler, for a few polls.
    void trackBriefly(CView* view)
    {
        // The virtual clock, plus a timeline that lets the left button go after 4 polls, makes
        // trackMouse's polling loop end on its own. An empty watchdog record shows that the loop
        // ended without being forced.
        standin::VirtualClockScope clock;
        standin::setButtons(standin::kButtonLeft);
        standin::InputTimeline timeline;
        timeline.afterPolls(4).release(standin::kButtonLeft);
        standin::loadInputTimeline(std::move(timeline));
        // The draw context comes from the frame and is released once tracking returns.
        CDrawContext* context = frame->createDrawContext();
        CPoint where = view->getViewSizeRef().topLeft();
        view->trackMouse(context, where, kLButton);
        context->release();
        EXPECT_TRUE(standin::takeWatchdogRecords().empty());
    }
};

TEST_F(ExtensionRobustness, DegenerateControlsHaveTheirDefinedResults)
{
    // A 20 × 20 coded picture of 2 sub-images starting at k 1, shared by all cases. sourceAt on a
    // drawn image tells whether a pixel came from it.
    CBitmap* coded = makeCodedBitmap(20, 20, 2, 1);
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    // Each case is a named lambda, run under SCOPED_TRACE so that a failure names its case. Views
    // added to the frame are removed again before the next case.
    const Case cases[] = {
        {"curve 0 and 1 wide",
         [&] {
             // Both curves are 0 high. A drag reaches the far edge only when there is a width to
             // move over, and a wheel step that is reported handled still leaves Y at 0.
             for (CCoord width : {0, 1}) {
                 auto* curve = new CCurve(CRect(10, 10, 10 + width, 10), &listener, 1, coded, 7);
                 frame->addView(curve);
                 EXPECT_EQ(curve->getTrace(0), nullptr);
                 const float samples[4] = {1, 1, 1, 1};
                 curve->setTraceData(0, samples, 4);
                 drawnAlone(*curve, 40, 40);
                 CPoint at(10, 10);
                 curve->onMouseDown(at, kLButton);
                 CPoint to(60, 0);
                 curve->onMouseMoved(to, kLButton);
                 EXPECT_FLOAT_EQ(curve->getPadX(), width ? 1.0f : 0.0f) << "no width moves nothing";
                 EXPECT_TRUE(curve->onWheelOnAxis(at, kMouseWheelAxisY, 3.0f, 0));
                 EXPECT_FLOAT_EQ(curve->getPadY(), 0.0f) << "no height moves nothing";
                 // Cloning the curve and releasing the copy exercises copying a curve with no
                 // extent.
                 CView* copy = curve->clone();
                 copy->release();
                 frame->removeView(curve);
             }
         }},
        {"ring knob step counts 0 and -1, bad ranges and values, no frame",
         [&] {
             // Counts 0 and -1 both expect a red step of 200, the whole red span from the first
             // colour to the second. A value of 1 shows 2 marks; an infinite value or a maximum of
             // 0 shows none.
             for (int32_t count : {0, -1}) {
                 auto* knob = new CKnobExt(CRect(0, 0, 40, 40), nullptr, 1, nullptr, nullptr, CPoint(),
                                           CColor(0, 0, 0), CColor(200, 0, 0), count);
                 frame->addView(knob);
                 EXPECT_EQ(knob->redStep(), 200);
                 knob->setValue(1.0f);
                 EXPECT_EQ(knob->markCount(), 2);
                 drawnAlone(*knob, 40, 40);
                 knob->setValue(std::numeric_limits<float>::infinity());
                 EXPECT_EQ(knob->markCount(), 0);
                 drawnAlone(*knob, 40, 40);
                 knob->setValue(0.5f);
                 knob->setMax(0.0f);
                 EXPECT_EQ(knob->markCount(), 0);
                 drawnAlone(*knob, 40, 40);
                 frame->removeView(knob);
             }
             // This knob is never added to a frame: drawing paints nothing at its centre, yet it
             // still clears the dirty flag.
             CKnobExt loose(CRect(0, 0, 40, 40), nullptr, 1, coded, coded, CPoint(), CColor(), CColor(), 4);
             loose.setDirty(true);
             const auto image = drawnAlone(loose, 40, 40);
             EXPECT_FALSE(loose.isDirty());
             EXPECT_FALSE(sourceAt(image, 20, 20).coded) << "no frame: nothing drawn";
         }},
        {"animated knobs without sub-images or pictures",
         [&] {
             // With zero sub-images, nothing is drawn from the picture and mouse down is not
             // handled, yet a brief track still ends.
             auto* knob = new CAnimKnobHandle(CRect(0, 0, 20, 20), &listener, 1, 0, coded, nullptr);
             frame->addView(knob);
             EXPECT_FALSE(sourceAt(drawnAlone(*knob, 20, 20), 5, 5).coded);
             CPoint at(5, 5);
             EXPECT_EQ(knob->onMouseDown(at, kLButton), kMouseEventNotHandled);
             trackBriefly(knob);
             CAnimKnobHandle bare(CRect(0, 0, 20, 20), nullptr, 1, 3, nullptr, nullptr);
             drawnAlone(bare, 20, 20);
             // One frame of height 0 and no pictures, with the overlay on. The frame offset stays
             // 0 and no editor log line is written.
             CAnimKnobExt ext(CRect(0, 0, 20, 20), nullptr, 1, 1, 0, nullptr, CPoint(), nullptr);
             ext.setOverlayShown(true);
             drawnAlone(ext, 20, 20);
             EXPECT_EQ(ext.frameOffset(), 0);
             EXPECT_TRUE(log.matching("editor.").empty());
         }},
        {"joy pad without frames",
         [&] {
             // Count 0 with a picture and count 4 with none both leave the pad with no current
             // frame (-1), and tracking reports no change.
             for (int64_t count : {0, 4}) {
                 auto* pad = new CAnimatedJoyPad(CRect(0, 0, 20, 20), &listener, 1, count ? nullptr : coded, count,
                                                 nullptr, 0);
                 frame->addView(pad);
                 EXPECT_EQ(pad->currentFrame(), -1);
                 drawnAlone(*pad, 20, 20);
                 const int before = listener.changes;
                 trackBriefly(pad);
                 EXPECT_EQ(listener.changes, before) << "tracks nothing";
                 CView* copy = pad->clone();
                 copy->release();
                 frame->removeView(pad);
             }
         }},
        {"digits: none, no height, no listener",
         [&] {
             // With zero digits, drawing, a notify-only mouse down and tracking must all run
             // through. The flat one is 0 high with both minimum and maximum at 5, so it keeps 5.
             auto* none = new CDigit(CRect(0, 0, 20, 20), nullptr, 1, 0, 9, 0, 10, 8, 12, coded);
             frame->addView(none);
             none->setValue(0.5f);
             drawnAlone(*none, 20, 20);
             none->setNotifyOnly(true);
             CPoint at(5, 5);
             none->onMouseDown(at, kLButton);
             trackBriefly(none);
             auto* flat = new CDigit(CRect(0, 0, 20, 0), nullptr, 1, 5, 5, 1, 0, 8, 12, coded);
             frame->addView(flat);
             trackBriefly(flat);
             EXPECT_EQ(flat->integerValue(), 5);
         }},
        {"scale of no width and value views of no size",
         [&] {
             // A 0 × 0 scale keeps value 0 through tracking. The value view with maximum 0 ignores
             // the typed 5, and the label has neither a background nor a text.
             auto* scale = new CBitmapScale(CRect(0, 0, 0, 0), nullptr, 1, coded, coded, 0);
             frame->addView(scale);
             drawnAlone(*scale, 10, 10);
             trackBriefly(scale);
             EXPECT_FLOAT_EQ(scale->getValue(), 0.0f);
             auto* view = new CKnobValueView(CRect(0, 0, 0, 0), nullptr, 1, nullptr, CPoint(), 0, 0);
             frame->addView(view);
             drawnAlone(*view, 10, 10);
             view->setValueFromText("5");
             EXPECT_FLOAT_EQ(view->getValue(), 0.0f) << "nothing fits a maximum of 0";
             CKnobLabelView label(CRect(0, 0, 0, 0), nullptr, 1, nullptr, nullptr, 0);
             drawnAlone(label, 10, 10);
         }},
        {"keyboard with a missing key picture",
         [&] {
             // Keys are built in row order, and building stops at the first missing picture. With
             // the black key missing only the C is made; with no pictures at all, nothing is.
             CKeyboardView keys(CRect(0, 0, 200, 20), &listener, 0, frame, coded, coded, coded, nullptr);
             EXPECT_EQ(keys.childCount(), 1) << "the C, then the missing C# stops the row";
             CKeyboardView none(CRect(0, 0, 200, 20), &listener, 0, frame, nullptr, nullptr, nullptr, nullptr);
             EXPECT_EQ(none.childCount(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
    // Released only after every case has run, since each lambda captures it by reference.
    coded->release();
}

} // namespace
