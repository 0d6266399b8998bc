/*
 * Tests the animated knob handle and its value view inside a hosted frame: the frame an inactive
 * knob shows, the value text, its fixed text and text style, numbers typed into the recording
 * Cocoa text field and ended with return or escape, a value view removed while its field is open,
 * and the rounding of interpolateUp. The fixture owns a coded 20 by 20 strip and releases it after
 * each test. openFieldAndType presses on the text rectangle, releases two polls later, types into
 * the newest field and ends it.
 */
#include "extension-controls/CAnimKnobHandle.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CTextEdit.h"
#include "tests/extension-controls/HostedFrameFixture.h"

using namespace ExtensionTest;

namespace {

class AnimKnobHandle : public HostedFrameTest
{
protected:
    AnimKnobHandle() : strip(makeCodedBitmap(20, 20, 5, 1)) {}
    ~AnimKnobHandle() override { strip->release(); }

    // Knob (10, 10, 30, 30); text rectangle (10, 32, 30, 44).
    CKnobAnimValueView* addValueView()
    {
        // Tag 8 is what the log lines "editor.beginEdit 8" and "valueChanged 8" carry below.
        auto* view = new CKnobAnimValueView(CRect(10, 10, 30, 50), &listener, 8, strip, nullptr, 5, CPoint(), 100,
                                            20, 0, CPoint(0, 22));
        frame->addView(view);
        return view;
    }
    void openFieldAndType(const std::string& text, bool withReturn)
    {
        standin::InputTimeline timeline;
        timeline.afterPolls(2).release(standin::kButtonLeft);
        pressWith(CPoint(20, 38), std::move(timeline));
        // The newest field is the one this press opened; the assertion returns from the helper
        // before it types into a null field.
        FakeTextField* field = cocoa().lastTextField;
        ASSERT_NE(field, nullptr);
        cocoa().type(field, text);
        if (withReturn)
            cocoa().pressReturn(field);
        else
            cocoa().pressEscape(field);
    }

    CBitmap* strip;
};

TEST_F(AnimKnobHandle, InactiveShowsTheFirstFrameAndKeepsItsValue)
{
    CAnimKnobHandle knob(CRect(0, 0, 20, 20), nullptr, 1, 5, strip, nullptr);
    knob.setValue(1.0f);
    // At value 1 the pixel at (5, 5) comes from strip frame 5; once inactive it comes from frame
    // 1.
    EXPECT_EQ(sourceAt(drawnAlone(knob, 20, 20), 5, 5).k, 5);
    knob.setActive(false);
    EXPECT_EQ(sourceAt(drawnAlone(knob, 20, 20), 5, 5).k, 1);
    EXPECT_FLOAT_EQ(knob.getValue(), 1.0f);
}

TEST_F(AnimKnobHandle, TheValueViewRoundsOrShowsItsFixedText)
{
    CKnobAnimValueView* view = addValueView();
    EXPECT_EQ(view->getTextRect(), CRect(10, 32, 30, 44));
    // 0.495 shows as "50", rounded rather than cut to 49.
    view->setValue(0.495f);
    drawnAlone(*view, 40, 60);
    EXPECT_STREQ(view->getText(), "50");
    view->setFixedText("Off");
    view->setValue(0.9f);
    drawnAlone(*view, 40, 60);
    EXPECT_STREQ(view->getText(), "Off");
    view->setFixedText(nullptr);
    drawnAlone(*view, 40, 60);
    EXPECT_STREQ(view->getText(), "Off") << "a null text keeps the fixed one";

    // The style change leaves the view clean, yet the next draw already paints with the new
    // colours.
    EXPECT_FALSE(view->isDirty());
    view->setTextStyle(kNormalFontSmall, CColor(255, 0, 0), CColor(0, 0, 255), 0);
    EXPECT_FALSE(view->isDirty()) << "no redraw";
    const auto image = drawnAlone(*view, 40, 60);
    // (28, 42) lies inside the text rectangle ending at row 44; (28, 45) lies just below it and
    // stays black.
    EXPECT_EQ(pixelOf(image, 28, 42), rgba(0, 0, 255)) << "the new back colour fills the text rectangle";
    EXPECT_EQ(pixelOf(image, 28, 45), rgba(0, 0, 0));
}

TEST_F(AnimKnobHandle, ANumberTypedWithReturnIsOneEdit)
{
    CKnobAnimValueView* view = addValueView();
    view->setValue(0.5f);
    // Cleared so the log holds only this edit's lines, in order.
    log.clear();
    openFieldAndType("75", true);
    EXPECT_FLOAT_EQ(view->getValue(), 0.75f);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"listener.beginEdit", "editor.beginEdit 8", "valueChanged 8",
                                                   "editor.endEdit 8", "listener.endEdit"}));
    EXPECT_EQ(view->getEditField(), nullptr);
    EXPECT_EQ(cocoa().liveTextFields, 0);
    // The frame still has one child, the value view; the field is not left behind as a view.
    EXPECT_EQ(frame->childCount(), 1);

    log.clear();
    openFieldAndType("150", true);
    EXPECT_FLOAT_EQ(view->getValue(), 1.0f) << "held to the range";
    log.clear();
    openFieldAndType("20", false);
    EXPECT_FLOAT_EQ(view->getValue(), 1.0f) << "without return nothing is applied";
    EXPECT_TRUE(log.all().empty());
    EXPECT_EQ(frame->childCount(), 1);
}

TEST_F(AnimKnobHandle, AValueViewGoneWhileItsFieldIsOpenLeavesTheFieldHarmless)
{
    CKnobAnimValueView* view = addValueView();
    standin::InputTimeline timeline;
    timeline.afterPolls(2).release(standin::kButtonLeft);
    pressWith(CPoint(20, 38), std::move(timeline));
    FakeTextField* field = cocoa().lastTextField;
    ASSERT_NE(field, nullptr);
    // The view leaves the frame while its field is open; return afterwards must destroy the field
    // and send no value change.
    frame->removeView(view);
    cocoa().type(field, "40");
    cocoa().pressReturn(field);
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_TRUE(log.matching("valueChanged").empty());
}

TEST(InterpolateUp, TheWayRoundsUpAndEndsAtTheTarget)
{
    struct Case
    {
        int64_t a;
        int64_t b;
        float t;
        int64_t result;
    };
    // Each expectation fits a + (b - a) * t rounded upward and not past b: 0 to 10 at 0.51 is 5.1,
    // so 6; 10 to 0 at 0.55 is 4.5, so 5; 3 to 7 at 2.0 would be 11 but ends at 7.
    const Case cases[] = {
        {0, 10, 0.5f, 5},  {0, 10, 0.51f, 6}, {0, 10, 0.0f, 0},  {0, 10, 1.0f, 10},
        {3, 7, 2.0f, 7},   {10, 0, 0.5f, 5},  {10, 0, 0.55f, 5}, {-4, 4, 0.25f, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lattice::interpolateUp(c.a, c.b, c.t), c.result) << c.a << " " << c.b << " " << c.t;
}

} // namespace
