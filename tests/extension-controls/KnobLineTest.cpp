/*
 * Tests three knob views. CKnobLine draws a line from the knob's centre toward its value point and
 * stands it upright near the middle value. CKnobValueView shows the value scaled to 127 in a strip
 * under the knob, and a click there opens a field through the recording Cocoa double.
 * CKnobLabelView splits its height into a label, the knob and a number. The fixture's clickAt
 * holds the left button for a few polls and then releases it.
 */
#include "extension-controls/CKnobLine.h"
#include "lattice-compact/CTextEdit.h"
#include "tests/extension-controls/HostedFrameFixture.h"

using namespace ExtensionTest;

namespace {

class KnobLine : public HostedFrameTest
{
protected:
    // Knob (10, 10, 50, 50) over the strip (10, 50, 50, 60).
    CKnobValueView* addValueView()
    {
        auto* view = new CKnobValueView(CRect(10, 10, 50, 60), &listener, 6, nullptr, CPoint(), 127, 10);
        frame->addView(view);
        return view;
    }
    CMouseEventResult clickAt(CPoint at, uint64_t polls = 4)
    {
        standin::InputTimeline timeline;
        timeline.afterPolls(polls).release(standin::kButtonLeft);
        return pressWith(at, std::move(timeline));
    }
};

TEST_F(KnobLine, TheLineStandsUprightAroundTheMiddleOnly)
{
    CKnobLine knob(CRect(10, 10, 51, 51), nullptr, 1, nullptr, nullptr);
    struct Case
    {
        float value;
        bool upright;
    };
    // Values within 0.01 of 0.5 put the line end straight above the centre, at x 10 + 20 = 30;
    // other values put it at the value point offset by the knob's left.
    for (const Case& c : {Case{0.49f, true}, Case{0.5f, true}, Case{0.51f, true}, Case{0.52f, false},
                          Case{0.48f, false}}) {
        knob.setValue(c.value);
        CPoint p;
        knob.pointForValue(p);
        EXPECT_EQ(knob.lineEnd().x, c.upright ? 30 : 10 + p.x) << c.value;
        EXPECT_EQ(knob.lineEnd().y, 10 + p.y) << c.value;
    }
    knob.setValue(0.52f);
    CPoint p;
    knob.pointForValue(p);
    EXPECT_NE(10 + p.x, 30) << "0.52 must lie aside for this case to mean anything";
}

TEST_F(KnobLine, TheSecondLineCanBeHidden)
{
    CKnobLine knob(CRect(0, 0, 41, 41), nullptr, 1, nullptr, nullptr);
    knob.setValue(0.5f);  // upright: the line runs from (20, 20) up
    auto image = drawnAlone(knob, 41, 41);
    EXPECT_EQ(pixelOf(image, 20, 12), rgba(0, 0, 0)) << "the black line over the white";
    // Only one of the two side pixels needs to be white, so the summed red tolerates the border
    // falling to either side of the line.
    EXPECT_GT(pixelOf(image, 21, 12)[0] + pixelOf(image, 19, 12)[0], 200) << "white shows at its side";
    knob.setLineStyle(false, 3, CColor(255, 255, 255), 2, CColor(0, 0, 0));
    image = drawnAlone(knob, 41, 41);
    EXPECT_EQ(pixelOf(image, 20, 12), rgba(255, 255, 255));
    knob.setDrawEnabled(false);
    image = drawnAlone(knob, 41, 41);
    EXPECT_EQ(pixelOf(image, 20, 12), rgba(0, 0, 0));
}

TEST_F(KnobLine, TheValueViewShowsTruncatedNumbersAndTakesTypedOnesInRange)
{
    CKnobValueView* view = addValueView();
    struct Case
    {
        float value;
        const char* shown;
    };
    // 0.5 * 127 = 63.5 shows as 63, so the text is cut, not rounded.
    for (const Case& c : {Case{0.5f, "63"}, Case{1.0f, "127"}, Case{0.0f, "0"}}) {
        view->setValue(c.value);
        char text[64];
        view->valueToText(text);
        EXPECT_STREQ(text, c.shown);
    }

    view->setValue(0.5f);
    log.clear();
    // y 55 lies in the strip, so the click opens the field over the strip with the shown text, and
    // the mouse result is kMouseEventNotImplemented.
    EXPECT_EQ(clickAt(CPoint(30, 55)), kMouseEventNotImplemented);
    FakeTextField* field = cocoa().lastTextField;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->openingText, "63");
    EXPECT_EQ(field->rect, CRect(10, 50, 50, 60));
    cocoa().type(field, "200");
    // 200 is above 127, so return discards it and the value stays at 0.5.
    cocoa().pressReturn(field);
    EXPECT_FLOAT_EQ(view->getValue(), 0.5f) << "above the maximum";
    EXPECT_EQ(view->getEditField(), nullptr) << "removed when it lost the focus";
    EXPECT_EQ(cocoa().liveTextFields, 0);
    // Only the value view is left on the frame once the field has closed.
    EXPECT_EQ(frame->childCount(), 1);

    clickAt(CPoint(30, 55));
    field = cocoa().lastTextField;
    ASSERT_NE(field, nullptr);
    cocoa().type(field, "64");
    // Escape here still applies the typed 64, giving 64 / 127.
    cocoa().pressEscape(field);
    EXPECT_FLOAT_EQ(view->getValue(), 64.0f / 127.0f);
    EXPECT_TRUE(log.all().empty()) << "set directly, with no edit and no listener call";
    EXPECT_EQ(frame->childCount(), 1);
}

TEST_F(KnobLine, TheStripsBottomRowReachesTheKnob)
{
    CKnobValueView* view = addValueView();
    log.clear();
    // Row 60 is the strip's bottom edge, yet the click goes to knob tracking: no field opens, and
    // the editor hears a begin and end edit for tag 6.
    clickAt(CPoint(30, 60));
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_EQ(view->getEditField(), nullptr);
    EXPECT_EQ(log.matching("editor."), (std::vector<std::string>{"editor.beginEdit 6", "editor.endEdit 6"}));
    EXPECT_FALSE(view->hitTest(CPoint(30, 61), 0));
    // The full rect counts its bottom-right corner, so a rect starting at (50, 60) touches the
    // view even though row 61 is no hit.
    EXPECT_TRUE(view->intersectsFullRect(CRect(50, 60, 70, 70)));
}

TEST_F(KnobLine, AValueViewGoneWhileItsFieldIsOpenLeavesTheFieldHarmless)
{
    CKnobValueView* view = addValueView();
    clickAt(CPoint(30, 55));
    FakeTextField* field = cocoa().lastTextField;
    ASSERT_NE(field, nullptr);
    // After removeView the field remains a frame child, and finishing it closes it without sending
    // a value.
    frame->removeView(view);  // releases the view
    EXPECT_EQ(frame->childCount(), 1) << "the field stays with the frame";
    cocoa().type(field, "12");
    cocoa().pressReturn(field);
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_TRUE(log.matching("valueChanged").empty());
}

TEST_F(KnobLine, TheLabelViewSplitsIntoQuarters)
{
    CKnobLabelView view(CRect(0, 0, 40, 40), nullptr, 1, nullptr, "Cutoff", 10);
    // Ten rows at the top go to the label and ten at the bottom to the number, so the view keeps
    // rows 10 to 30.
    EXPECT_EQ(view.getViewSizeRef(), CRect(0, 10, 40, 30));
    EXPECT_STREQ(view.getLabel(), "Cutoff");
    view.setValue(0.75f);
    const auto image = drawnAlone(view, 40, 40);
    auto litIn = [&image](int top, int bottom) {
        int lit = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 40; ++x)
                lit += pixelOf(image, x, y)[0] > 128;
        return lit;
    };
    EXPECT_GT(litIn(0, 10), 10) << "the label";
    EXPECT_GT(litIn(30, 40), 3) << "the number 7";

    // A long label is cut at a character: 31 two-byte letters fill 62 bytes.
    std::string longLabel;
    // 40 letters of two bytes make 80 bytes; the label is cut to 62 bytes, 31 whole letters,
    // rather than split a letter.
    for (int i = 0; i < 40; ++i)
        longLabel += "\xC3\xA9";
    CKnobLabelView cut(CRect(0, 0, 40, 40), nullptr, 1, nullptr, longLabel.c_str(), 10);
    EXPECT_EQ(std::string(cut.getLabel()).size(), 62u);
    // A null label reads back as an empty string.
    CKnobLabelView none(CRect(0, 0, 40, 40), nullptr, 1, nullptr, nullptr, 10);
    EXPECT_STREQ(none.getLabel(), "");
}

} // namespace
