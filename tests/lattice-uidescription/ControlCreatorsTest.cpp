// The creators of the generic control and the text controls: the chain from
// a control's own creator through "CControl" to "CView", control tags and
// listeners, styles and texts, list words and round trips.
#include "lattice/controls/CButton.h"
#include "lattice/controls/COptionMenu.h"
#include "lattice/controls/CParamDisplay.h"
#include "lattice/controls/CTextEdit.h"
#include "lattice/controls/CTextLabel.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/uidescription/creators/ControlCreators.h"
#include "tests/lattice-uidescription/CreatorTestSupport.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

using namespace Lattice;
using UIDescTest::TextDescription;
using UIDescTest::wrap;

namespace {

using ControlCreators = UIDescTest::CreatorTest;
using DummyControl = UIViewCreator::CControlCreator::DummyControl;

// Answers tags for names it knows and hands out one listener, noting the names asked for.
struct TagController : CBaseObject, IController
{
    void valueChanged(CControl*) override {}
    int32 getTagForName(UTF8StringPtr name, int32 registeredTag) const override
    {
        return std::string(name) == "from-controller" ? 42 : registeredTag;
    }
    CControlListener* getControlListener(UTF8StringPtr name) override
    {
        listenerNames.push_back(name);
        return &listener;
    }
    struct Listener : CControlListener
    {
        void valueChanged(CControl*) override {}
    } listener;
    std::vector<std::string> listenerNames;
};

// Notes the setters of each creator in the text edit's chain as they are called.
struct RecordingTextEdit : CTextEdit
{
    // Starts at 100 x 20 at the origin, so a later "origin" attribute visibly moves the top-left
    // corner.
    RecordingTextEdit() : CTextEdit(CRect(0, 0, 100, 20)) {}
    void setImmediateTextChange(bool state) override
    {
        // Each override records the name of the creator whose attribute calls it, not the setter's
        // own name, so the recorded list reads as the order in which the chain of creators ran.
        calls.push_back("CTextEdit");
        // Each override passes the call on to the base class, so the attributes still take effect
        // on the view.
        CTextEdit::setImmediateTextChange(state);
    }
    void setText(UTF8StringPtr text) override
    {
        calls.push_back("CTextLabel");
        CTextEdit::setText(text);
    }
    void setFont(CFontDesc* font) override
    {
        calls.push_back("CParamDisplay");
        CTextEdit::setFont(font);
    }
    void setTag(int32 tag) override
    {
        calls.push_back("CControl");
        CTextEdit::setTag(tag);
    }
    void setViewSize(const CRect& rect, bool invalidate) override
    {
        calls.push_back("CView");
        CTextEdit::setViewSize(rect, invalidate);
    }
    std::vector<std::string> calls;
};

TEST_F(ControlCreators, TheDummyControlDrawsOnlyItsBackground)
{
    CControl* const control = build<CControl>("CControl", {{"bitmap", "back"}, {"size", "40,20"}});
    ASSERT_NE(control, nullptr);
    // The "CControl" creator cannot make an abstract CControl, so it makes a DummyControl instead;
    // the cast checks that concrete type.
    EXPECT_NE(dynamic_cast<DummyControl*>(control), nullptr);
    for (const char* name : {"DummyControl", "CControl", "CView", "CBaseObject"})
        EXPECT_TRUE(control->matchesClassName(name)) << name;
    EXPECT_FALSE(control->matchesClassName("CKnob"));
    EXPECT_EQ(control->getTag(), 0);   // made with tag 0, unlike the other controls
    // No "control-tag" attribute was given, so no listener was attached.
    EXPECT_EQ(control->getListener(), nullptr);

    LatticeTest::RecordingDrawContext context(CRect(0, 0, 100, 100));
    control->draw(&context);
    // Exactly one recorded call: drawing produces the "back" bitmap and nothing else.
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls.front().kind, LatticeTest::DrawCall::kDrawBitmap);

    // A copy is a DummyControl with the control's settings.
    control->setMax(4);
    // The clone is not in `built`, so TearDown will not release it and the test releases it
    // itself.
    CBaseObject* const copy = control->clone();
    ASSERT_NE(dynamic_cast<DummyControl*>(copy), nullptr);
    // The max of 4 was set after building, so the copy carries the control's current settings and
    // not only its attributes.
    EXPECT_FLOAT_EQ(static_cast<CControl*>(copy)->getMax(), 4);
    copy->release();
}

TEST_F(ControlCreators, ValueLimitsAreStoredWithoutClamping)
{
    CControl* const control = build<CControl>(
        "CControl", {{"min-value", "0"}, {"max-value", "10"}, {"default-value", "5"}, {"wheel-inc-value", "0.25"},
                     {"background-offset", "3,4"}});
    EXPECT_FLOAT_EQ(control->getMin(), 0);
    EXPECT_FLOAT_EQ(control->getMax(), 10);
    EXPECT_FLOAT_EQ(control->getDefaultValue(), 5);
    EXPECT_FLOAT_EQ(control->getWheelIncrement(), 0.25f);
    // Setting "default-value" to 5 does not change the current value, which stays 0.
    EXPECT_FLOAT_EQ(control->getValue(), 0);
    EXPECT_EQ(control->getBackgroundOffset(), CPoint(3, 4));
    EXPECT_EQ(written(control, "CControl", "max-value"), "10");
    // The point is written back with a space after the comma, even though "3,4" was read in.
    EXPECT_EQ(written(control, "CControl", "background-offset"), "3, 4");

    // A default outside the limits is stored as it stands.
    apply(control, {{"default-value", "-3"}, {"min-value", "junk"}});
    // A default of -3 lies below the minimum of 0 and is kept as written.
    EXPECT_FLOAT_EQ(control->getDefaultValue(), -3);
    // The unparsable "junk" is ignored and the earlier minimum of 0 stays.
    EXPECT_FLOAT_EQ(control->getMin(), 0);
}

TEST_F(ControlCreators, ControlTagsAndListeners)
{
    TagController controller;
    TextDescription described(wrap(std::string(UIDescTest::creatorResources()) +
                                   "<template name=\"panel\" class=\"CViewContainer\" size=\"100,100\">"
                                   "<view class=\"CControl\" control-tag=\"gain\"/>"
                                   "<view class=\"CControl\" control-tag=\"1000\"/>"
                                   "<view class=\"CControl\" control-tag=\"from-controller\"/>"
                                   "<view class=\"CControl\" control-tag=\"abc\"/>"
                                   "<view class=\"CControl\" control-tag=\"\"/>"
                                   "</template>"));
    ASSERT_TRUE(described.parse());
    // Passing the controller lets the creator ask it for tags and listeners while the views are
    // built.
    CView* const panel = described->createView("panel", &controller);
    auto* const container = dynamic_cast<CViewContainer*>(panel);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->childCount(), 5);
    struct Expected
    {
        int32 tag;
        bool listened;
    };
    // Traced per child. "gain" gets its registered tag 5. "1000" is read as a number.
    // "from-controller" gets 42 from the controller. "abc" ends with 0 and no listener. The empty
    // text gives -1 and no listener.
    const Expected expected[] = {{5, true}, {1000, true}, {42, true}, {0, false}, {-1, false}};
    for (int32 i = 0; i < 5; ++i) {
        auto* const control = dynamic_cast<CControl*>(container->childAt(i));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getTag(), expected[i].tag) << i;
        // Listeners are compared by address, because the controller hands out its single
        // `listener` member.
        EXPECT_EQ(control->getListener() == &controller.listener, expected[i].listened) << i;
    }
    // The listener is asked for by the text as written.
    EXPECT_EQ(controller.listenerNames, (std::vector<std::string>{"gain", "1000", "from-controller"}));
    // The panel came from the description rather than from build(), so the test releases it
    // itself.
    panel->release();

    // Outside building there is no controller: a name nobody knows changes nothing,
    // an empty text detaches.
    CControl* const control = build<CControl>("CControl", {{"control-tag", "gain"}});
    EXPECT_EQ(control->getTag(), 5);
    apply(control, {{"control-tag", "abc"}});
    // With no controller and no registered name, the earlier tag 5 is kept.
    EXPECT_EQ(control->getTag(), 5);
    // The write-back still names the registered tag, because 5 still maps to "gain".
    EXPECT_EQ(written(control, "CControl", "control-tag"), "gain");
    // A listener is attached first so the test can show that the empty text removes it.
    control->setListener(&controller.listener);
    apply(control, {{"control-tag", ""}});
    EXPECT_EQ(control->getTag(), -1);
    EXPECT_EQ(control->getListener(), nullptr);
    EXPECT_EQ(written(control, "CControl", "control-tag"), "<none>");
    apply(control, {{"control-tag", "77"}});
    EXPECT_EQ(control->getTag(), 77);
    EXPECT_EQ(written(control, "CControl", "control-tag"), "<none>");   // a tag without a name
    std::string value;
    EXPECT_FALSE(UIViewFactory::creatorFor("CControl")->getAttributeValue(control, "control-tag", value, nullptr));
}

TEST_F(ControlCreators, ChainsRunFromTheMostDerivedCreator)
{
    // Each creator in the chain takes its own attributes: the label's title, the
    // display's font, the control's tag and the view's origin.
    CTextEdit* const edit = build<CTextEdit>(
        "CTextEdit", {{"immediate-text-change", "true"}, {"title", "Name"}, {"font", "label"},
                      {"control-tag", "gain"}, {"origin", "7,8"}, {"truncate-mode", "tail"}});
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->getImmediateTextChange());
    EXPECT_STREQ(edit->getText(), "Name");
    // Fonts are compared by pointer with the description's named "label" font.
    EXPECT_EQ(edit->getFont(), desc()->getFont("label"));
    // "gain" resolves to 5 through the resource list.
    EXPECT_EQ(edit->getTag(), 5);
    EXPECT_EQ(edit->viewSize().topLeft(), CPoint(7, 8));
    // The word "tail" is stored as mode 2.
    EXPECT_EQ(edit->getTextTruncateMode(), 2);
    // The stored creator name includes its terminating NUL: nine characters plus '\0' make ten
    // bytes.
    EXPECT_EQ(UIDescTest::attributeText(edit, kCViewCreatorAttribute), std::string("CTextEdit\0", 10));

    // The most derived creator first, "CView" last, and virtually: each setter reaches the subclass.
    auto* const recording = new RecordingTextEdit();
    // Pushing it into `built` lets TearDown release it.
    built.push_back(recording);
    EXPECT_TRUE(factory.applyAttributesForViewName(
        recording, "CTextEdit",
        UIDescTest::makeAttributes({{"origin", "1,1"}, {"control-tag", "gain"}, {"font", "label"}, {"title", "x"},
                                    {"immediate-text-change", "true"}}),
        desc()));
    EXPECT_EQ(recording->calls, (std::vector<std::string>{"CTextEdit", "CTextLabel", "CParamDisplay", "CControl", "CView"}));

    // An on/off button is configured by "CControl" and "CView" alone.
    COnOffButton* const button = build<COnOffButton>("COnOffButton", {{"control-tag", "cutoff"}, {"size", "20,20"}});
    ASSERT_NE(button, nullptr);
    // "cutoff" is registered as 1001.
    EXPECT_EQ(button->getTag(), 1001);
    EXPECT_EQ(button->viewSize().getWidth(), 20);
    // The on/off button's creator declares no attributes of its own.
    EXPECT_TRUE(attributeNames("COnOffButton").empty());

    // A creator refuses a view of another class, and the chain ends there.
    CView* const plain = build("CView");
    // The "CTextEdit" creator rejects a plain CView, and the whole call reports false.
    EXPECT_FALSE(factory.applyAttributesForViewName(plain, "CTextEdit", UIDescTest::makeAttributes({{"origin", "5,5"}}),
                                                    desc()));
    // The origin is unchanged, so the "CView" creator further down the chain never ran.
    EXPECT_EQ(plain->viewSize().topLeft(), CPoint(0, 0));
}

TEST_F(ControlCreators, CheckBoxStyleAndColours)
{
    CCheckBox* const box = build<CCheckBox>("CCheckBox");
    ASSERT_NE(box, nullptr);
    // A freshly built check box starts with the title "Title" and style 0.
    EXPECT_STREQ(box->getTitle(), "Title");
    EXPECT_EQ(box->getStyle(), 0);
    apply(box, {{"draw-crossbox", "true"}, {"checkmark-color", "red"}, {"boxfill-color", "no-such-colour"},
                {"title", ""}});
    EXPECT_EQ(box->getStyle(), CCheckBox::kDrawCrossBox);
    EXPECT_EQ(box->getCheckMarkColor(), CColor(255, 0, 0, 255));
    EXPECT_EQ(written(box, "CCheckBox", "checkmark-color"), "red");
    EXPECT_EQ(written(box, "CCheckBox", "draw-crossbox"), "true");
    // An attribute that was never set is still written back, here as "false".
    EXPECT_EQ(written(box, "CCheckBox", "autosize-to-fit"), "false");
    EXPECT_EQ(written(box, "CCheckBox", "title"), "");
    apply(box, {{"font", "label"}});
    EXPECT_EQ(written(box, "CCheckBox", "font"), "label");
    apply(box, {{"font", "no-such-font"}});
    // An unknown font name leaves the previously applied "label" font in place.
    EXPECT_EQ(box->getFont(), desc()->getFont("label"));
    apply(box, {{"draw-crossbox", "yes"}});
    // "yes" is not read as true, so the cross-box style bit is cleared rather than left alone.
    EXPECT_EQ(box->getStyle(), 0);
}

TEST_F(ControlCreators, ParamDisplayAlignmentAndStyle)
{
    CParamDisplay* const display = build<CParamDisplay>(
        "CParamDisplay", {{"style-no-frame", "true"}, {"style-round-rect", "true"}, {"round-rect-radius", "4.5"},
                          {"text-inset", "2,3"}, {"font-antialias", "false"}, {"back-color", "half-blue"}});
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getStyle(), 0x4000 | 0x8000);
    EXPECT_DOUBLE_EQ(display->getRoundRectRadius(), 4.5);
    EXPECT_EQ(display->getTextInset(), CPoint(2, 3));
    EXPECT_FALSE(display->getAntialias());
    // "half-blue" carries alpha 128 from the resource list.
    EXPECT_EQ(display->getBackColor(), CColor(0, 0, 255, 128));
    EXPECT_EQ(written(display, "CParamDisplay", "back-color"), "half-blue");
    EXPECT_EQ(written(display, "CParamDisplay", "style-no-frame"), "true");
    // A style that was never set is written back as "false".
    EXPECT_EQ(written(display, "CParamDisplay", "style-3D-in"), "false");

    const std::pair<const char*, CHoriTxtAlign> alignments[] = {
        {"left", kLeftText}, {"right", kRightText}, {"center", kCenterText}, {"middle", kCenterText}};
    for (const auto& [word, alignment] : alignments) {
        apply(display, {{"text-alignment", word}});
        EXPECT_EQ(display->getAlignment(), alignment) << word;
    }
    // The last word applied was "middle", and it is written back in its canonical form "center".
    EXPECT_EQ(written(display, "CParamDisplay", "text-alignment"), "center");
    EXPECT_EQ(UIViewFactory::creatorFor("CParamDisplay")->getAttributeType("text-alignment"), IViewCreator::kStringType);
    // Alignment is a plain string attribute, so no list of words is offered for it.
    EXPECT_TRUE(listWords("CParamDisplay", "text-alignment").empty());
    // An alignment of 7 matches none of the known words.
    display->setAlignment(7);
    std::string unchanged = "kept";
    EXPECT_TRUE(UIViewFactory::creatorFor("CParamDisplay")->getAttributeValue(display, "text-alignment", unchanged,
                                                                               desc()));
    // The creator still reports success but leaves the output string untouched.
    EXPECT_EQ(unchanged, "kept");
}

TEST_F(ControlCreators, OptionMenuStyleBits)
{
    COptionMenu* const menu = build<COptionMenu>("COptionMenu", {{"menu-popup-style", "true"}, {"style-3D-in", "true"}});
    ASSERT_NE(menu, nullptr);
    // "menu-popup-style" sets 0x200 and "style-3D-in" sets 0x80 in the same style word.
    EXPECT_EQ(menu->getStyle() & 0x200, 0x200);
    EXPECT_EQ(menu->getStyle() & 0x80, 0x80);   // the display's creator runs after the menu's
    // Styles alone add no menu entries.
    EXPECT_EQ(menu->getNbEntries(), 0);
    apply(menu, {{"menu-popup-style", "false"}, {"menu-check-style", "true"}});
    // After turning popup off and check on, only 0x400 is set within the mask 0x600.
    EXPECT_EQ(menu->getStyle() & 0x600, 0x400);
    EXPECT_EQ(written(menu, "COptionMenu", "menu-check-style"), "true");
}

TEST_F(ControlCreators, LabelTruncateModes)
{
    CTextLabel* const label = build<CTextLabel>("CTextLabel", {{"title", "Resonance"}});
    ASSERT_NE(label, nullptr);
    const std::tuple<const char*, int32, const char*> modes[] = {
        {"head", 1, "head"}, {"tail", 2, "tail"}, {"none", 0, ""}, {"middle", 0, ""}};
    for (const auto& [word, mode, back] : modes) {
        apply(label, {{"truncate-mode", word}});
        EXPECT_EQ(label->getTextTruncateMode(), mode) << word;
        EXPECT_EQ(written(label, "CTextLabel", "truncate-mode"), back) << word;
    }
    EXPECT_EQ(written(label, "CTextLabel", "title"), "Resonance");
    // Only these three words are offered, in this order.
    EXPECT_EQ(listWords("CTextLabel", "truncate-mode"), (std::vector<std::string>{"none", "head", "tail"}));
    // A free-text attribute has no list words.
    EXPECT_TRUE(listWords("CTextLabel", "title").empty());
}

TEST_F(ControlCreators, TextButtonStyleAndLook)
{
    CTextButton* const kept = build<CTextButton>("CTextButton");
    ASSERT_NE(kept, nullptr);
    // Without attributes the text button is a kick button titled "Title".
    EXPECT_EQ(kept->getStyle(), CTextButton::kKickStyle);
    EXPECT_EQ(kept->getTitle(), "Title");
    CTextButton* const button = build<CTextButton>(
        "CTextButton", {{"kick-style", "false"}, {"title", "Panic"}, {"frame-width", "1.5"}, {"round-radius", "3"},
                        {"gradient-end-color-highlighted", "red"}, {"font", "label"}});
    // "kick-style" set to false switches the button to the on/off style.
    EXPECT_EQ(button->getStyle(), CTextButton::kOnOffStyle);
    EXPECT_EQ(button->getTitle(), "Panic");
    EXPECT_DOUBLE_EQ(button->getFrameWidth(), 1.5);
    EXPECT_DOUBLE_EQ(button->getRoundRadius(), 3);
    EXPECT_EQ(button->getGradientEndColorHighlighted(), CColor(255, 0, 0, 255));
    EXPECT_EQ(written(button, "CTextButton", "kick-style"), "false");
    EXPECT_EQ(written(button, "CTextButton", "font"), "label");
    EXPECT_EQ(written(button, "CTextButton", "gradient-end-color-highlighted"), "red");
}

TEST_F(ControlCreators, ControlsSurviveARoundTrip)
{
    const RoundTripCase cases[] = {
        {"CControl", {{"control-tag", "gain"}, {"min-value", "-1"}, {"max-value", "2.5"}, {"default-value", "0.75"},
                      {"wheel-inc-value", "0.05"}, {"background-offset", "2,4"}}},
        {"COnOffButton", {{"control-tag", "cutoff"}, {"bitmap", "strip"}}},
        {"CCheckBox", {{"title", "Sync"}, {"font", "label"}, {"boxframe-color", "red"}, {"autosize-to-fit", "true"}}},
        {"CParamDisplay", {{"font", "label"}, {"style-3D-out", "true"}, {"text-alignment", "right"},
                           {"text-inset", "1,2"}, {"frame-color", "#12345678"}}},
        {"COptionMenu", {{"menu-popup-style", "true"}, {"style-shadow-text", "true"}}},
        {"CTextLabel", {{"title", "Drive"}, {"truncate-mode", "head"}}},
        {"CTextEdit", {{"title", "Init"}, {"immediate-text-change", "true"}, {"control-tag", "gain"}}},
        {"CTextButton", {{"title", "Go"}, {"kick-style", "false"}, {"text-color", "red"}, {"round-radius", "2"}}},
    };
    // Each case is built, written back, rebuilt twice, and must still include every attribute it
    // was given.
    expectRoundTrips(cases);
}

} // namespace
