// The creators of knobs, sliders, meters and bitmap controls: node
// attributes to the built control's getters, the write-back forms and list
// words, and values from a file that once could divide by zero.
#include "lattice/controls/CButton.h"
#include "lattice/controls/CKnob.h"
#include "lattice/controls/CMovieBitmap.h"
#include "lattice/controls/CSlider.h"
#include "lattice/controls/CSplashScreen.h"
#include "lattice/controls/CSwitch.h"
#include "lattice/controls/CVuMeter.h"
#include "lattice/core/CBitmap.h"
#include "lattice/uidescription/creators/KnobCreators.h"
#include "tests/lattice-uidescription/CreatorTestSupport.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Lattice;
using UIDescTest::Attributes;
using UIDescTest::CreatorFixture;
using UIDescTest::OwnedView;

namespace {

std::string number(double value)
{
    return numberToString(value);
}

template <class Control>
struct GetterCase
{
    Attributes attributes;
    std::function<std::string(Control*)> getter;
    std::string expected;
};

// Each case builds a fresh control from its attributes and reads one getter.
template <class Control>
void checkGetters(CreatorFixture& fixture, const char* viewName, const std::vector<GetterCase<Control>>& cases)
{
    for (const GetterCase<Control>& c : cases) {
        OwnedView view = fixture.build(viewName, c.attributes);
        Control* const control = dynamic_cast<Control*>(view.get());
        ASSERT_NE(control, nullptr) << viewName;
        EXPECT_EQ(c.getter(control), c.expected) << viewName << " " << UIDescTest::describe(c.attributes);
    }
}

using KnobCreators = CreatorFixture;

TEST_F(KnobCreators, KnobAttributesReachTheKnob)
{
    const std::vector<GetterCase<CKnob>> cases = {
        {{{"angle-start", "135"}}, [](CKnob* k) { return number(k->getStartAngle()); }, "2.35619"},
        {{{"angle-range", "270"}}, [](CKnob* k) { return number(k->getRangeAngle()); }, "4.71239"},
        {{{"angle-range", "-90.5deg"}}, [](CKnob* k) { return number(k->getRangeAngle()); }, "-1.57952"},
        {{{"value-inset", "4.5"}}, [](CKnob* k) { return number(k->getInsetValue()); }, "4.5"},
        {{{"corona-inset", "2"}}, [](CKnob* k) { return number(k->getCoronaInset()); }, "2"},
        {{{"zoom-factor", "0"}}, [](CKnob* k) { return number(k->getZoomFactor()); }, "0"},
        {{{"handle-line-width", "1.25"}}, [](CKnob* k) { return number(k->getHandleLineWidth()); }, "1.25"},
        {{}, [](CKnob* k) { return std::to_string(k->getDrawStyle()); }, "0"},
        {{{"circle-drawing", "true"}, {"corona-dash-dot", "true"}, {"corona-outline", "TRUE"}},
         [](CKnob* k) { return std::to_string(k->getDrawStyle()); }, "17"},
        {{{"corona-drawing", "true"}, {"corona-from-center", "true"}, {"corona-inverted", "true"}},
         [](CKnob* k) { return std::to_string(k->getDrawStyle()); }, "14"},
        {{{"corona-color", "red"}}, [](CKnob* k) { return UIDescTest::rgba(k->getCoronaColor()); }, "255,0,0,255"},
        {{{"handle-color", "#00ff0080"}}, [](CKnob* k) { return UIDescTest::rgba(k->getHandleColor()); },
         "0,255,0,128"},
        {{{"handle-shadow-color", "nosuch"}},
         [](CKnob* k) { return UIDescTest::rgba(k->getHandleShadowColor()); },
         UIDescTest::rgba(CKnob(CRect()).getHandleShadowColor())},
        {{{"handle-bitmap", "handle"}},
         [](CKnob* k) { return number(k->getHandleBitmap() ? k->getHandleBitmap()->getWidth() : -1); }, "8"},
        {{{"handle-bitmap", "nosuch"}}, [](CKnob* k) { return std::to_string(k->getHandleBitmap() != nullptr); },
         "0"},
    };
    checkGetters(*this, "CKnob", cases);

    // An unknown or empty handle bitmap keeps the one the knob has.
    OwnedView knob = build("CKnob", {{"handle-bitmap", "handle"}, {"circle-drawing", "true"}});
    for (const char* name : {"nosuch", ""}) {
        apply("CKnob", knob.get(), {{"handle-bitmap", name}, {"circle-drawing", "false"}});
        EXPECT_EQ(dynamic_cast<CKnob*>(knob.get())->getHandleBitmap(), description->getBitmap("handle"));
    }
    EXPECT_EQ(dynamic_cast<CKnob*>(knob.get())->getDrawStyle(), 0);
    EXPECT_EQ(valueOf("CKnob", knob.get(), "handle-bitmap"), "handle");
    OwnedView plain = build("CKnob", {});
    std::string untouched = "x";
    EXPECT_FALSE(creator("CKnob")->getAttributeValue(plain.get(), "handle-bitmap", untouched, description));
    EXPECT_EQ(valueOf("CKnob", knob.get(), "angle-start"), "135");   // the knob's default minimum
}

TEST_F(KnobCreators, MultiBitmapControlsTakeHeightAndCountThroughTheCrossCast)
{
    for (const char* name : {"CAnimKnob", "CVerticalSwitch", "CHorizontalSwitch", "CRockerSwitch", "CMovieBitmap",
                             "CMovieButton", "CKickButton"}) {
        OwnedView view = build(name, {{"height-of-one-image", "20.7"}, {"sub-pixmaps", "5"}});
        IMultiBitmapControl* const control = dynamic_cast<IMultiBitmapControl*>(view.get());
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->getHeightOfOneImage(), 20) << name;
        EXPECT_EQ(control->getNumSubPixmaps(), 5) << name;
        EXPECT_EQ(valueOf(name, view.get(), "height-of-one-image"), "20");
        EXPECT_EQ(valueOf(name, view.get(), "sub-pixmaps"), "5");
        EXPECT_STREQ(creator(name)->getViewName(), name);
    }
    // Created with the empty rectangle: without a height the control takes 0.
    OwnedView unsized = build("CVerticalSwitch", {{"sub-pixmaps", "4"}});
    EXPECT_EQ(dynamic_cast<IMultiBitmapControl*>(unsized.get())->getHeightOfOneImage(), 0);
    // A view without the face is refused and left alone.
    OwnedView slider = build("CSlider", {});
    const IViewCreator* const multi = creator("CVerticalSwitch");
    EXPECT_FALSE(multi->apply(slider.get(), attributes({{"sub-pixmaps", "3"}}), description));
    std::string value;
    EXPECT_FALSE(multi->getAttributeValue(slider.get(), "sub-pixmaps", value, description));
    EXPECT_STREQ(creator("CAnimKnob")->getBaseViewName(), "CKnob");
    EXPECT_STREQ(creator("CKickButton")->getBaseViewName(), "CControl");
}

TEST_F(KnobCreators, SliderStylesAndOffsets)
{
    auto style = [](CSlider* s) { return std::to_string(s->getStyle()); };
    const std::vector<GetterCase<CSlider>> cases = {
        {{}, style, "9"},
        {{{"orientation", "vertical"}}, style, "10"},
        {{{"orientation", "vertical"}, {"reverse-orientation", "true"}}, style, "42"},
        {{{"orientation", "vertical"}, {"reverse-orientation", "false"}}, style, "74"},
        {{{"orientation", "sideways"}, {"reverse-orientation", "true"}}, style, "17"},
        {{{"reverse-orientation", "false"}}, style, "9"},
        {{{"draw-frame", "true"}, {"draw-value", "true"}, {"draw-value-inverted", "true"}},
         [](CSlider* s) { return std::to_string(s->getDrawStyle()); }, "21"},
        {{{"bitmap-offset", "3,4"}}, [](CSlider* s) { return UIDescTest::point(s->getBitmapOffset()); }, "3,4"},
        {{{"bitmap-offset", "3"}}, [](CSlider* s) { return UIDescTest::point(s->getBitmapOffset()); }, "0,0"},
        {{{"handle-offset", "2.9, 5"}}, [](CSlider* s) { return UIDescTest::point(s->getHandleOffset()); },
         "2,5"},
        {{{"transparent-handle", "false"}, {"free-click", "false"}},
         [](CSlider* s) { return std::to_string(s->getTransparentHandle()) + std::to_string(s->getFreeClick()); },
         "00"},
        {{{"zoom-factor", "-2"}}, [](CSlider* s) { return number(s->getZoomFactor()); }, "-2"},
        {{{"handle-bitmap", "handle"}},
         [](CSlider* s) { return std::to_string(s->getHandleBitmap() == nullptr); }, "0"},
        {{{"draw-value-color", "red"}, {"draw-back-color", "nosuch"}},
         [](CSlider* s) { return UIDescTest::rgba(s->getValueColor()) + " " + UIDescTest::rgba(s->getBackColor()); },
         "255,0,0,255 255,255,255,255"},
    };
    checkGetters(*this, "CSlider", cases);

    // The slider's own bitmap offset is written back, whatever the control's is.
    OwnedView slider = build("CSlider", {{"bitmap-offset", "3,4"}, {"orientation", "vertical"}});
    dynamic_cast<CControl*>(slider.get())->setBackgroundOffset(CPoint(7, 8));
    EXPECT_EQ(valueOf("CSlider", slider.get(), "bitmap-offset"), "3, 4");
    EXPECT_EQ(valueOf("CSlider", slider.get(), "orientation"), "vertical");
    EXPECT_EQ(valueOf("CSlider", slider.get(), "reverse-orientation"), "false");
    // No handle bitmap: answered, the output left as it was.
    std::string untouched = "x";
    EXPECT_TRUE(creator("CSlider")->getAttributeValue(slider.get(), "handle-bitmap", untouched, description));
    EXPECT_EQ(untouched, "x");
    // An unknown handle bitmap keeps the one the slider has.
    OwnedView handled = build("CSlider", {{"handle-bitmap", "handle"}});
    apply("CSlider", handled.get(), {{"handle-bitmap", "nosuch"}});
    EXPECT_EQ(valueOf("CSlider", handled.get(), "handle-bitmap"), "handle");
}

TEST_F(KnobCreators, VuMeterAndSplashScreen)
{
    const std::vector<GetterCase<CVuMeter>> meters = {
        {{}, [](CVuMeter* m) { return std::to_string(m->getStyle()) + "/" + std::to_string(m->getNumLed()); },
         "2/100"},
        {{{"orientation", "horizontal"}}, [](CVuMeter* m) { return std::to_string(m->getStyle()); }, "1"},
        {{{"orientation", "diagonal"}}, [](CVuMeter* m) { return std::to_string(m->getStyle()); }, "1"},
        {{{"num-led", "12"}}, [](CVuMeter* m) { return std::to_string(m->getNumLed()); }, "12"},
        {{{"decrease-step-value", "0.25"}}, [](CVuMeter* m) { return number(m->getDecreaseStepValue()); }, "0.25"},
        {{{"off-bitmap", "off"}}, [](CVuMeter* m) { return std::to_string(m->getOffBitmap() != nullptr); }, "1"},
        {{}, [](CVuMeter* m) { return std::to_string(m->getTag()); }, "0"},
    };
    checkGetters(*this, "CVuMeter", meters);

    // An unknown off bitmap removes it; an empty name leaves it.
    OwnedView meter = build("CVuMeter", {{"off-bitmap", "off"}});
    apply("CVuMeter", meter.get(), {{"off-bitmap", ""}});
    EXPECT_EQ(valueOf("CVuMeter", meter.get(), "off-bitmap"), "off");
    apply("CVuMeter", meter.get(), {{"off-bitmap", "nosuch"}});
    std::string untouched = "x";
    EXPECT_TRUE(creator("CVuMeter")->getAttributeValue(meter.get(), "off-bitmap", untouched, description));
    EXPECT_EQ(untouched, "x");

    auto rect = [](CAnimationSplashScreen* s) { return UIDescTest::rect(s->getSplashRect()); };
    const std::vector<GetterCase<CAnimationSplashScreen>> splashes = {
        {{{"splash-size", "100,50"}, {"splash-origin", "20,30"}}, rect, "20,30,120,80"},
        {{{"splash-origin", "20,30"}, {"splash-size", "100,50"}}, rect, "20,30,120,80"},
        {{{"splash-origin", "20"}, {"splash-size", "5,6"}}, rect, "0,0,5,6"},
        {{{"animation-index", "1"}, {"animation-time", "250ms"}},
         [](CAnimationSplashScreen* s) {
             return std::to_string(s->getAnimationIndex()) + "/" + std::to_string(s->getAnimationTime());
         },
         "1/250"},
        {{}, [](CAnimationSplashScreen* s) { return std::to_string(s->getTag()); }, "-1"},
    };
    checkGetters(*this, "CAnimationSplashScreen", splashes);

    OwnedView splash = build("CAnimationSplashScreen", {{"splash-bitmap", "strip"}, {"splash-size", "100,50"}});
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash.get(), "splash-bitmap"), "strip");
    apply("CAnimationSplashScreen", splash.get(), {{"splash-origin", "20,30"}, {"splash-bitmap", "nosuch"}});
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash.get(), "splash-bitmap"), "");
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash.get(), "splash-origin"), "20, 30");
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash.get(), "splash-size"), "100, 50");
    // A plain splash screen is not the animated one.
    CSplashScreen plainSplash(CRect(), nullptr, -1, nullptr, CRect());
    EXPECT_FALSE(creator("CAnimationSplashScreen")->apply(&plainSplash, attributes({}), description));
}

TEST_F(KnobCreators, NamesKindsAndListWords)
{
    using Kinds = std::vector<std::pair<std::string, AttributeKind>>;
    struct Case
    {
        const char* viewName;
        Kinds kinds;
    };
    const Case cases[] = {
        {"CKnob",
         {{"angle-start", IViewCreator::kFloatType},       {"angle-range", IViewCreator::kFloatType},
          {"value-inset", IViewCreator::kFloatType},       {"zoom-factor", IViewCreator::kFloatType},
          {"circle-drawing", IViewCreator::kBooleanType},  {"corona-drawing", IViewCreator::kBooleanType},
          {"corona-outline", IViewCreator::kBooleanType},  {"corona-from-center", IViewCreator::kBooleanType},
          {"corona-inverted", IViewCreator::kBooleanType}, {"corona-dash-dot", IViewCreator::kBooleanType},
          {"corona-inset", IViewCreator::kFloatType},      {"corona-color", IViewCreator::kColorType},
          {"handle-shadow-color", IViewCreator::kColorType}, {"handle-color", IViewCreator::kColorType},
          {"handle-line-width", IViewCreator::kFloatType}, {"handle-bitmap", IViewCreator::kBitmapType}}},
        {"CMovieButton",
         {{"height-of-one-image", IViewCreator::kIntegerType}, {"sub-pixmaps", IViewCreator::kIntegerType}}},
        {"CSlider",
         {{"transparent-handle", IViewCreator::kBooleanType},
          {"free-click", IViewCreator::kBooleanType},
          {"handle-bitmap", IViewCreator::kBitmapType},
          {"handle-offset", IViewCreator::kPointType},
          {"bitmap-offset", IViewCreator::kPointType},
          {"zoom-factor", IViewCreator::kFloatType},
          {"orientation", IViewCreator::kListType},
          {"reverse-orientation", IViewCreator::kBooleanType},
          {"draw-frame", IViewCreator::kBooleanType},
          {"draw-back", IViewCreator::kBooleanType},
          {"draw-value", IViewCreator::kBooleanType},
          {"draw-value-from-center", IViewCreator::kBooleanType},
          {"draw-value-inverted", IViewCreator::kBooleanType},
          {"draw-frame-color", IViewCreator::kColorType},
          {"draw-back-color", IViewCreator::kColorType},
          {"draw-value-color", IViewCreator::kColorType}}},
        {"CVuMeter",
         {{"off-bitmap", IViewCreator::kBitmapType},
          {"num-led", IViewCreator::kIntegerType},
          {"orientation", IViewCreator::kListType},
          {"decrease-step-value", IViewCreator::kFloatType}}},
        {"CAnimationSplashScreen",
         {{"splash-bitmap", IViewCreator::kBitmapType},
          {"splash-origin", IViewCreator::kRectType},
          {"splash-size", IViewCreator::kRectType},
          {"animation-index", IViewCreator::kIntegerType},
          {"animation-time", IViewCreator::kIntegerType}}},
    };
    for (const Case& c : cases) {
        const IViewCreator* const made = creator(c.viewName);
        std::list<std::string> names;
        EXPECT_TRUE(made->getAttributeNames(names));
        Kinds kinds;
        for (const std::string& name : names)
            kinds.emplace_back(name, made->getAttributeType(name));
        EXPECT_EQ(kinds, c.kinds) << c.viewName;
        EXPECT_EQ(made->getAttributeType("origin"), IViewCreator::kUnknownType);
        std::string value;
        OwnedView view = build(c.viewName, {});
        EXPECT_FALSE(made->getAttributeValue(view.get(), "no-such-attribute", value, description));
    }

    const std::vector<std::string> orientation = {"horizontal", "vertical"};
    EXPECT_EQ(listWords("CSlider", "orientation"), orientation);
    EXPECT_EQ(listWords("CVuMeter", "orientation"), orientation);
    for (const char* viewName : {"CKnob", "CAnimKnob", "CAnimationSplashScreen"}) {
        std::list<const std::string*> words;
        EXPECT_FALSE(creator(viewName)->getPossibleListValues("orientation", words));
        EXPECT_TRUE(words.empty());
    }
    std::list<const std::string*> words;
    EXPECT_FALSE(creator("CSlider")->getPossibleListValues("free-click", words));
}

TEST_F(KnobCreators, EveryAttributeSurvivesARoundTrip)
{
    const std::pair<const char*, Attributes> cases[] = {
        {"CKnob",
         {{"angle-start", "135"}, {"angle-range", "-100"}, {"value-inset", "2.5"}, {"zoom-factor", "0"},
          {"corona-drawing", "true"}, {"corona-dash-dot", "true"}, {"corona-inset", "1"},
          {"corona-color", "red"}, {"handle-shadow-color", "#01020304"}, {"handle-color", "#ffffff80"},
          {"handle-line-width", "3"}, {"handle-bitmap", "handle"}}},
        {"CAnimKnob", {{"height-of-one-image", "-20"}, {"sub-pixmaps", "0"}}},
        {"CRockerSwitch", {{"height-of-one-image", "15"}, {"sub-pixmaps", "3"}}},
        {"CSlider",
         {{"transparent-handle", "false"}, {"free-click", "true"}, {"handle-bitmap", "handle"},
          {"handle-offset", "1,2"}, {"bitmap-offset", "-3,4"}, {"zoom-factor", "2.5"}, {"orientation", "vertical"},
          {"reverse-orientation", "true"}, {"draw-back", "true"}, {"draw-value-from-center", "true"},
          {"draw-frame-color", "red"}, {"draw-back-color", "#10203040"}, {"draw-value-color", "#ffffffff"}}},
        {"CSlider", {{"orientation", "horizontal"}, {"reverse-orientation", "true"}}},
        {"CVuMeter",
         {{"off-bitmap", "off"}, {"num-led", "-4"}, {"orientation", "horizontal"}, {"decrease-step-value", "0.05"}}},
        {"CAnimationSplashScreen",
         {{"splash-bitmap", "strip"}, {"splash-origin", "20,30"}, {"splash-size", "100,50"},
          {"animation-index", "2"}, {"animation-time", "120"}}},
    };
    for (const auto& c : cases)
        expectRoundTrip(c.first, c.second);
}

// A knob dragged linearly with the fine-adjust modifier, 20 pixels to the right.
float fineDrag(CKnob& knob)
{
    const CButtonState buttons = kLButton | kOption | kFineAdjustModifier;
    CPoint where(10, 10);
    knob.onMouseDown(where, buttons);
    where = CPoint(30, 10);
    knob.onMouseMoved(where, buttons);
    knob.onMouseUp(where, buttons);
    return knob.getValue();
}

// A slider dragged from its start to `to`; with the modifier held after the press.
float sliderDrag(CSlider& slider, CCoord to, bool fine)
{
    slider.setValue(0);
    CPoint where(0, 5);
    slider.onMouseDown(where, kLButton);
    where = CPoint(to, 5);
    slider.onMouseMoved(where, fine ? CButtonState(kLButton | kFineAdjustModifier) : CButtonState(kLButton));
    slider.onMouseUp(where, kLButton);
    return slider.getValue();
}

TEST_F(KnobCreators, ZoomFactorsNotAboveZeroFineAdjustAsOne)
{
    struct Case
    {
        const char* zoom;
        float knobValue;   // 20 pixels of the 200 x zoom that make the whole range
    };
    const Case cases[] = {{"0", 0.1f}, {"-2", 0.1f}, {"2", 0.05f}};
    for (const Case& c : cases) {
        OwnedView knobView = build("CKnob", {{"zoom-factor", c.zoom}});
        CKnob* const knob = dynamic_cast<CKnob*>(knobView.get());
        knob->setViewSize(CRect(0, 0, 40, 40));
        EXPECT_NEAR(fineDrag(*knob), c.knobValue, 1e-4) << c.zoom;

        // The fine drag covers the plain one's distance from the press, divided by the zoom.
        OwnedView sliderView = build("CSlider", {{"zoom-factor", c.zoom}});
        CSlider* const slider = dynamic_cast<CSlider*>(sliderView.get());
        slider->setViewSize(CRect(0, 0, 101, 10));
        const float atPress = sliderDrag(*slider, 0, false);
        const float plain = sliderDrag(*slider, 50, false);
        const float fine = sliderDrag(*slider, 50, true);
        const float zoom = std::max(float(std::atof(c.zoom)), 1.f);
        EXPECT_GT(plain, 0.3f);
        EXPECT_NEAR(fine, atPress + (plain - atPress) / zoom, 1e-5) << c.zoom;
        EXPECT_EQ(valueOf("CSlider", slider, "zoom-factor"), number(std::atof(c.zoom)));
    }
}

TEST_F(KnobCreators, ZeroAndNegativeCountsDrawAndTrackSafely)
{
    const char* const names[] = {"CAnimKnob",    "CVerticalSwitch", "CHorizontalSwitch", "CRockerSwitch",
                                 "CMovieBitmap", "CMovieButton",    "CKickButton"};
    const Attributes settings[] = {
        {{"height-of-one-image", "0"}, {"sub-pixmaps", "0"}},
        {{"height-of-one-image", "-20"}, {"sub-pixmaps", "-3"}},
        {{"height-of-one-image", "20"}, {"sub-pixmaps", "-3"}},
        {{"height-of-one-image", "-20"}, {"sub-pixmaps", "10"}},
    };
    for (const char* name : names) {
        for (const Attributes& setting : settings) {
            OwnedView view = build(name, setting);
            CControl* const control = dynamic_cast<CControl*>(view.get());
            control->setViewSize(CRect(0, 0, 20, 20));
            control->setBackgroundBitmap(description->getBitmap("strip"));
            UIDescTest::exercise(*control);
            EXPECT_TRUE(std::isfinite(control->getValue())) << name;
        }
    }

    // A meter without LEDs, or with fewer than none, shows its level unquantised.
    for (const char* leds : {"0", "-5"}) {
        OwnedView view = build("CVuMeter", {{"num-led", leds}, {"off-bitmap", "off"}});
        CVuMeter* const meter = dynamic_cast<CVuMeter*>(view.get());
        meter->setViewSize(CRect(0, 0, 10, 100));
        meter->setBackgroundBitmap(description->getBitmap("strip"));
        meter->setValue(0.37f);
        EXPECT_NEAR(meter->quantisedFraction(0.37f), 1 - 0.37f, 1e-6) << leds;
        LatticeTest::RecordingDrawContext context(CRect(0, 0, 10, 100));
        meter->draw(&context);
    }
}

} // namespace
