// The creators of knobs, sliders, meters and bitmap controls: node
// attributes to the built control's getters, the chain of the animated knob,
// the write-back forms and list words, and values from a file that once
// could divide by zero.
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
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Lattice;

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string number(double value)
{
    return numberToString(value);
}

// Builds a name="value" list for failure messages.
std::string describe(const Attributes& attributes)
{
    std::string text;
    for (const auto& [name, value] : attributes)
        text += name + "=\"" + value + "\" ";
    return text;
}

std::string rgba(const CColor& color)
{
    return std::to_string(color.red) + "," + std::to_string(color.green) + "," + std::to_string(color.blue) + "," +
           std::to_string(color.alpha);
}

std::string point(const CPoint& p)
{
    return number(p.x) + "," + number(p.y);
}

std::string rect(const CRect& r)
{
    return number(r.left) + "," + number(r.top) + "," + number(r.right) + "," + number(r.bottom);
}

// Draws, clicks, drags, turns the wheel and presses the arrow keys: a
// control fed odd settings must take all of it.
void exercise(CControl& control)
{
    // The context is one pixel wider and taller than the view's right and bottom, so drawing at
    // the view's far edges stays inside it.
    const CRect size = control.viewSize();
    LatticeTest::RecordingDrawContext context(CRect(0, 0, size.right + 1, size.bottom + 1));
    control.draw(&context);
    // Two presses, near the top-left and near the bottom-right. Each is dragged to 7 pixels below
    // the view's bottom, moved again with fine adjustment, released and redrawn.
    for (const CPoint& start : {CPoint(size.left + 2, size.top + 2), CPoint(size.right - 2, size.bottom - 2)}) {
        CPoint where = start;
        control.onMouseDown(where, kLButton);
        where = CPoint(size.left + size.getWidth() / 2, size.bottom + 7);
        control.onMouseMoved(where, kLButton);
        control.onMouseMoved(where, kLButton | kFineAdjustModifier);
        control.onMouseUp(where, kLButton);
        control.draw(&context);
    }
    // Each of the five key codes is sent as a press and a release.
    for (uint8_t key : {uint8_t(12), uint8_t(14), uint8_t(11), uint8_t(13), uint8_t(4)}) {
        AxoKeyCode code = {0, key, 0, {0, 0}};
        control.onKeyDown(code);
        control.onKeyUp(code);
    }
    // One wheel step at the top-left corner, then a final draw.
    control.onWheel(CPoint(size.left + 1, size.top + 1), 1.f, 0);
    control.draw(&context);
}

// The creator fixture with attribute lists kept in tables, and one
// creator's own apply and write-back.
class KnobCreators : public UIDescTest::CreatorTest
{
protected:
    CView* buildFrom(const char* viewName, const Attributes& pairs)
    {
        // Each view built is pushed onto the fixture's built list.
        CView* const view = factory.createViewByName(viewName, toAttributes(pairs), desc());
        if (view)
            built.push_back(view);
        return view;
    }
    template <class View>
    View* buildAs(const char* viewName, const Attributes& pairs)
    {
        // A view of another class gives null here, which checkGetters asserts against.
        return dynamic_cast<View*>(buildFrom(viewName, pairs));
    }
    bool applyOwn(const char* viewName, CView* view, const Attributes& pairs)
    {
        // Runs only this one creator's apply, not the chain of its bases.
        return creator(viewName)->apply(view, toAttributes(pairs), desc());
    }
    // "<false>" for a refusal, "<unanswered>" when the output was left alone.
    std::string valueOf(const char* viewName, CView* view, const std::string& name)
    {
        // The sentinel tells "answered but wrote nothing" apart from a refusal, which returns
        // "<false>".
        std::string value = "<unanswered>";
        if (!creator(viewName)->getAttributeValue(view, name, value, desc()))
            return "<false>";
        return value;
    }
    static const IViewCreator* creator(const char* viewName)
    {
        const IViewCreator* const found = UIViewFactory::creatorFor(viewName);
        // Records a failure that names the view, then returns whatever was found.
        EXPECT_NE(found, nullptr) << viewName;
        return found;
    }
    static UIAttributes toAttributes(const Attributes& pairs)
    {
        UIAttributes made;
        for (const auto& [name, value] : pairs)
            made.setAttribute(name, value);
        return made;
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
    void checkGetters(const char* viewName, const std::vector<GetterCase<Control>>& cases)
    {
        // Each case builds its own control, so one case's attributes never reach another's getter.
        for (const GetterCase<Control>& c : cases) {
            Control* const control = buildAs<Control>(viewName, c.attributes);
            ASSERT_NE(control, nullptr) << viewName;
            EXPECT_EQ(c.getter(control), c.expected) << viewName << " " << describe(c.attributes);
        }
    }
};


TEST_F(KnobCreators, KnobAttributesReachTheKnob)
{
    // Angles are given in degrees and stored in radians: 135 * pi / 180 = 2.35619 and 270 gives
    // 4.71239. "-90.5deg" is read as -90.5 degrees, giving -1.57952. An unknown colour name leaves
    // a fresh knob's default. The "back" bitmap is expected to be 40 pixels wide.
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
        {{{"corona-color", "red"}}, [](CKnob* k) { return rgba(k->getCoronaColor()); }, "255,0,0,255"},
        {{{"handle-color", "#00ff0080"}}, [](CKnob* k) { return rgba(k->getHandleColor()); },
         "0,255,0,128"},
        {{{"handle-shadow-color", "nosuch"}},
         [](CKnob* k) { return rgba(k->getHandleShadowColor()); },
         rgba(CKnob(CRect()).getHandleShadowColor())},
        {{{"handle-bitmap", "back"}},
         [](CKnob* k) { return number(k->getHandleBitmap() ? k->getHandleBitmap()->getWidth() : -1); }, "40"},
        {{{"handle-bitmap", "nosuch"}}, [](CKnob* k) { return std::to_string(k->getHandleBitmap() != nullptr); },
         "0"},
    };
    checkGetters("CKnob", cases);

    // An unknown or empty handle bitmap keeps the one the knob has.
    CView* const knob = buildFrom("CKnob", {{"handle-bitmap", "back"}, {"circle-drawing", "true"}});
    // The knob first gets the "back" handle bitmap and circle drawing. Each apply then switches
    // circle drawing off and names an unknown or empty bitmap, and the handle bitmap stays the
    // same.
    for (const char* name : {"nosuch", ""}) {
        applyOwn("CKnob", knob, {{"handle-bitmap", name}, {"circle-drawing", "false"}});
        EXPECT_EQ(dynamic_cast<CKnob*>(knob)->getHandleBitmap(), desc()->getBitmap("back"));
    }
    // With circle drawing turned off, the style is back to 0.
    EXPECT_EQ(dynamic_cast<CKnob*>(knob)->getDrawStyle(), 0);
    EXPECT_EQ(valueOf("CKnob", knob, "handle-bitmap"), "back");
    CView* const plain = buildFrom("CKnob", {});
    std::string untouched = "x";
    // A knob without a handle bitmap refuses the read and does not answer. The slider below
    // answers in the same case.
    EXPECT_FALSE(creator("CKnob")->getAttributeValue(plain, "handle-bitmap", untouched, desc()));
    // The start angle is written back in degrees, 135, although this knob was never given one.
    EXPECT_EQ(valueOf("CKnob", knob, "angle-start"), "135");   // the knob's default minimum
}

TEST_F(KnobCreators, MultiBitmapControlsTakeHeightAndCountThroughTheCrossCast)
{
    for (const char* name : {"CAnimKnob", "CVerticalSwitch", "CHorizontalSwitch", "CRockerSwitch", "CMovieBitmap",
                             "CMovieButton", "CKickButton"}) {
        // 20.7 is taken as 20 for the height. Both the height and the count are written back as
        // integers.
        CView* const view = buildFrom(name, {{"height-of-one-image", "20.7"}, {"sub-pixmaps", "5"}});
        IMultiBitmapControl* const control = dynamic_cast<IMultiBitmapControl*>(view);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->getHeightOfOneImage(), 20) << name;
        EXPECT_EQ(control->getNumSubPixmaps(), 5) << name;
        EXPECT_EQ(valueOf(name, view, "height-of-one-image"), "20");
        EXPECT_EQ(valueOf(name, view, "sub-pixmaps"), "5");
        EXPECT_STREQ(creator(name)->getViewName(), name);
    }
    // A view without the face is refused and left alone.
    CView* const slider = buildFrom("CSlider", {});
    const IViewCreator* const multi = creator("CVerticalSwitch");
    // A slider does not have the multi-bitmap face, so this creator refuses to apply to it and
    // refuses to read from it.
    EXPECT_FALSE(multi->apply(slider, toAttributes({{"sub-pixmaps", "3"}}), desc()));
    std::string value;
    EXPECT_FALSE(multi->getAttributeValue(slider, "sub-pixmaps", value, desc()));
    // The animated knob's chain continues with the knob's creator. The kick button's continues
    // with the control's.
    EXPECT_STREQ(creator("CAnimKnob")->getBaseViewName(), "CKnob");
    EXPECT_STREQ(creator("CKickButton")->getBaseViewName(), "CControl");
}

TEST_F(KnobCreators, SliderStylesAndOffsets)
{
    auto style = [](CSlider* s) { return std::to_string(s->getStyle()); };
    // Giving reverse-orientation explicitly as false still changes the vertical style, to 74
    // rather than 10. Under the default orientation it does not: the style stays 9. An unknown
    // orientation with reverse set gives 17.
    const std::vector<GetterCase<CSlider>> cases = {
        {{}, style, "9"},
        {{{"orientation", "vertical"}}, style, "10"},
        {{{"orientation", "vertical"}, {"reverse-orientation", "true"}}, style, "42"},
        {{{"orientation", "vertical"}, {"reverse-orientation", "false"}}, style, "74"},
        {{{"orientation", "sideways"}, {"reverse-orientation", "true"}}, style, "17"},
        {{{"reverse-orientation", "false"}}, style, "9"},
        {{{"draw-frame", "true"}, {"draw-value", "true"}, {"draw-value-inverted", "true"}},
         [](CSlider* s) { return std::to_string(s->getDrawStyle()); }, "21"},
        {{{"bitmap-offset", "3,4"}}, [](CSlider* s) { return point(s->getBitmapOffset()); }, "3,4"},
        {{{"bitmap-offset", "3"}}, [](CSlider* s) { return point(s->getBitmapOffset()); }, "0,0"},
        {{{"handle-offset", "2.9, 5"}}, [](CSlider* s) { return point(s->getHandleOffset()); },
         "2,5"},
        {{{"transparent-handle", "false"}, {"free-click", "false"}},
         [](CSlider* s) { return std::to_string(s->getTransparentHandle()) + std::to_string(s->getFreeClick()); },
         "00"},
        {{{"zoom-factor", "-2"}}, [](CSlider* s) { return number(s->getZoomFactor()); }, "-2"},
        {{{"handle-bitmap", "back"}},
         [](CSlider* s) { return std::to_string(s->getHandleBitmap() == nullptr); }, "0"},
        {{{"draw-value-color", "red"}, {"draw-back-color", "nosuch"}},
         [](CSlider* s) { return rgba(s->getValueColor()) + " " + rgba(s->getBackColor()); },
         "255,0,0,255 255,255,255,255"},
    };
    checkGetters("CSlider", cases);

    // The slider's own bitmap offset is written back, whatever the control's is.
    CView* const slider = buildFrom("CSlider", {{"bitmap-offset", "3,4"}, {"orientation", "vertical"}});
    // The control's background offset is changed after building. The slider's own offset "3, 4" is
    // still what is written back, with a comma and a space.
    dynamic_cast<CControl*>(slider)->setBackgroundOffset(CPoint(7, 8));
    EXPECT_EQ(valueOf("CSlider", slider, "bitmap-offset"), "3, 4");
    EXPECT_EQ(valueOf("CSlider", slider, "orientation"), "vertical");
    EXPECT_EQ(valueOf("CSlider", slider, "reverse-orientation"), "false");
    // No handle bitmap: answered, the output left as it was.
    std::string untouched = "x";
    // A slider without a handle bitmap answers true but writes nothing.
    EXPECT_TRUE(creator("CSlider")->getAttributeValue(slider, "handle-bitmap", untouched, desc()));
    EXPECT_EQ(untouched, "x");
    // An unknown handle bitmap keeps the one the slider has.
    CView* const handled = buildFrom("CSlider", {{"handle-bitmap", "back"}});
    applyOwn("CSlider", handled, {{"handle-bitmap", "nosuch"}});
    EXPECT_EQ(valueOf("CSlider", handled, "handle-bitmap"), "back");
}

TEST_F(KnobCreators, VuMeterAndSplashScreen)
{
    // Defaults are style 2 with 100 LEDs. The unknown "diagonal" gives the same style as
    // "horizontal", and the meter's default tag is 0, where the splash screen's is -1.
    const std::vector<GetterCase<CVuMeter>> meters = {
        {{}, [](CVuMeter* m) { return std::to_string(m->getStyle()) + "/" + std::to_string(m->getNumLed()); },
         "2/100"},
        {{{"orientation", "horizontal"}}, [](CVuMeter* m) { return std::to_string(m->getStyle()); }, "1"},
        {{{"orientation", "diagonal"}}, [](CVuMeter* m) { return std::to_string(m->getStyle()); }, "1"},
        {{{"num-led", "12"}}, [](CVuMeter* m) { return std::to_string(m->getNumLed()); }, "12"},
        {{{"decrease-step-value", "0.25"}}, [](CVuMeter* m) { return number(m->getDecreaseStepValue()); }, "0.25"},
        {{{"off-bitmap", "back"}}, [](CVuMeter* m) { return std::to_string(m->getOffBitmap() != nullptr); }, "1"},
        {{}, [](CVuMeter* m) { return std::to_string(m->getTag()); }, "0"},
    };
    checkGetters("CVuMeter", meters);

    // An unknown off bitmap removes it; an empty name leaves it.
    CView* const meter = buildFrom("CVuMeter", {{"off-bitmap", "back"}});
    // An empty name keeps the off bitmap. An unknown name removes it, after which the read answers
    // true without writing.
    applyOwn("CVuMeter", meter, {{"off-bitmap", ""}});
    EXPECT_EQ(valueOf("CVuMeter", meter, "off-bitmap"), "back");
    applyOwn("CVuMeter", meter, {{"off-bitmap", "nosuch"}});
    std::string untouched = "x";
    EXPECT_TRUE(creator("CVuMeter")->getAttributeValue(meter, "off-bitmap", untouched, desc()));
    EXPECT_EQ(untouched, "x");

    auto splashRect = [](CAnimationSplashScreen* s) { return rect(s->getSplashRect()); };
    // The rectangle is the origin plus the size, whichever attribute comes first: (20, 30) plus
    // 100 by 50 gives 20,30,120,80. A single number for the origin is not taken, leaving 0,0.
    // "250ms" is read as 250.
    const std::vector<GetterCase<CAnimationSplashScreen>> splashes = {
        {{{"splash-size", "100,50"}, {"splash-origin", "20,30"}}, splashRect, "20,30,120,80"},
        {{{"splash-origin", "20,30"}, {"splash-size", "100,50"}}, splashRect, "20,30,120,80"},
        {{{"splash-origin", "20"}, {"splash-size", "5,6"}}, splashRect, "0,0,5,6"},
        {{{"animation-index", "1"}, {"animation-time", "250ms"}},
         [](CAnimationSplashScreen* s) {
             return std::to_string(s->getAnimationIndex()) + "/" + std::to_string(s->getAnimationTime());
         },
         "1/250"},
        {{}, [](CAnimationSplashScreen* s) { return std::to_string(s->getTag()); }, "-1"},
    };
    checkGetters("CAnimationSplashScreen", splashes);

    CView* const splash = buildFrom("CAnimationSplashScreen", {{"splash-bitmap", "strip"}, {"splash-size", "100,50"}});
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash, "splash-bitmap"), "strip");
    // An unknown splash bitmap clears the bitmap, which is then written back as "".
    applyOwn("CAnimationSplashScreen", splash, {{"splash-origin", "20,30"}, {"splash-bitmap", "nosuch"}});
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash, "splash-bitmap"), "");
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash, "splash-origin"), "20, 30");
    EXPECT_EQ(valueOf("CAnimationSplashScreen", splash, "splash-size"), "100, 50");
    // A plain splash screen is not the animated one.
    CSplashScreen plainSplash(CRect(), nullptr, -1, nullptr, CRect());
    // A plain splash screen is not the animated kind, so the animated creator refuses it.
    EXPECT_FALSE(creator("CAnimationSplashScreen")->apply(&plainSplash, toAttributes({}), desc()));
}

TEST_F(KnobCreators, NamesKindsAndListWords)
{
    using Kinds = std::vector<std::pair<std::string, AttributeKind>>;
    struct Case
    {
        const char* viewName;
        Kinds kinds;
    };
    // The names must come in this order, each with its kind. Only the creator's own attributes are
    // listed, so "origin" is unknown to every one of them.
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
        CView* const view = build(c.viewName, {});
        // Each creator refuses a name it does not list, on a view of its own class.
        EXPECT_FALSE(made->getAttributeValue(view, "no-such-attribute", value, desc()));
    }

    const std::vector<std::string> orientation = {"horizontal", "vertical"};
    // Slider and meter offer the same two orientation words.
    EXPECT_EQ(listWords("CSlider", "orientation"), orientation);
    EXPECT_EQ(listWords("CVuMeter", "orientation"), orientation);
    for (const char* viewName : {"CKnob", "CAnimKnob", "CAnimationSplashScreen"}) {
        std::list<const std::string*> words;
        // Without a list attribute the answer is false, and the output list stays empty.
        EXPECT_FALSE(creator(viewName)->getPossibleListValues("orientation", words));
        EXPECT_TRUE(words.empty());
    }
    std::list<const std::string*> words;
    // A boolean attribute has no list words either.
    EXPECT_FALSE(creator("CSlider")->getPossibleListValues("free-click", words));
}

TEST_F(KnobCreators, EveryAttributeSurvivesARoundTrip)
{
    // Odd values are included too, such as negative or zero counts and a zero zoom, so that they
    // also survive being written and read again. The control tag is given by its description name.
    const RoundTripCase cases[] = {
        {"CKnob",
         {{"angle-start", "135"}, {"angle-range", "-100"}, {"value-inset", "2.5"}, {"zoom-factor", "0"},
          {"corona-drawing", "true"}, {"corona-dash-dot", "true"}, {"corona-inset", "1"},
          {"corona-color", "red"}, {"handle-shadow-color", "#01020304"}, {"handle-color", "#ffffff80"},
          {"handle-line-width", "3"}, {"handle-bitmap", "back"}, {"control-tag", "cutoff"}, {"size", "30,30"}}},
        {"CAnimKnob",
         {{"height-of-one-image", "20"}, {"sub-pixmaps", "3"}, {"bitmap", "strip"}, {"angle-range", "200"},
          {"size", "20,20"}}},
        {"CAnimKnob", {{"height-of-one-image", "-20"}, {"sub-pixmaps", "0"}}},
        {"CVerticalSwitch", {{"height-of-one-image", "20"}, {"sub-pixmaps", "3"}, {"bitmap", "strip"}}},
        {"CHorizontalSwitch", {{"height-of-one-image", "0"}, {"sub-pixmaps", "-2"}}},
        {"CRockerSwitch", {{"height-of-one-image", "15"}, {"sub-pixmaps", "3"}, {"min-value", "-1"}}},
        {"CMovieBitmap", {{"height-of-one-image", "20"}, {"sub-pixmaps", "3"}, {"origin", "4,5"}}},
        {"CMovieButton", {{"height-of-one-image", "10"}, {"sub-pixmaps", "2"}}},
        {"CKickButton", {{"height-of-one-image", "10"}, {"sub-pixmaps", "2"}, {"transparent", "true"}}},
        {"CSlider",
         {{"transparent-handle", "false"}, {"free-click", "true"}, {"handle-bitmap", "back"},
          {"handle-offset", "1,2"}, {"bitmap-offset", "-3,4"}, {"zoom-factor", "2.5"}, {"orientation", "vertical"},
          {"reverse-orientation", "true"}, {"draw-back", "true"}, {"draw-value-from-center", "true"},
          {"draw-frame-color", "red"}, {"draw-back-color", "#10203040"}, {"draw-value-color", "#ffffffff"},
          {"size", "20,100"}}},
        {"CSlider", {{"orientation", "horizontal"}, {"reverse-orientation", "true"}}},
        {"CVuMeter",
         {{"off-bitmap", "back"}, {"num-led", "-4"}, {"orientation", "horizontal"}, {"decrease-step-value", "0.05"},
          {"bitmap", "strip"}}},
        {"CAnimationSplashScreen",
         {{"splash-bitmap", "strip"}, {"splash-origin", "20,30"}, {"splash-size", "100,50"},
          {"animation-index", "2"}, {"animation-time", "120"}}},
    };
    expectRoundTrips(cases);
}

// A knob dragged linearly with the fine-adjust modifier, 20 pixels to the right.
float fineDrag(CKnob& knob)
{
    // The same buttons are held for the press, the move and the release.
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
    // Each drag starts from 0, so the three drags in a case compare from the same start.
    slider.setValue(0);
    CPoint where(0, 5);
    slider.onMouseDown(where, kLButton);
    where = CPoint(to, 5);
    // The fine-adjust modifier is held only during the move, not at the press.
    slider.onMouseMoved(where, fine ? CButtonState(kLButton | kFineAdjustModifier) : CButtonState(kLButton));
    slider.onMouseUp(where, kLButton);
    return slider.getValue();
}

TEST_F(KnobCreators, ZoomFactorsNotAboveZeroFineAdjustAsOne)
{
    struct Case
    {
        const char* zoom;
        float actsAs;
    };
    // A zoom of 0 or -2 acts as 1, and 2 acts as 2.
    const Case cases[] = {{"0", 1.f}, {"-2", 1.f}, {"2", 2.f}};
    for (const Case& c : cases) {
        CKnob* const knob = buildAs<CKnob>("CKnob", {{"zoom-factor", c.zoom}, {"size", "40,40"}});
        // A 20-pixel drag over a range of 200 * zoom pixels: zoom 2 gives 20 / 400 = 0.05, and
        // zoom 0 or -2 gives 20 / 200 = 0.1.
        EXPECT_NEAR(fineDrag(*knob), 20 / (200 * c.actsAs), 1e-4) << c.zoom;   // 200 x zoom pixels: the range

        // The fine drag covers the plain one's distance from the press, divided by the zoom.
        CSlider* const slider = buildAs<CSlider>("CSlider", {{"zoom-factor", c.zoom}, {"size", "101,10"}});
        // atPress is the value a press and release at x 0 leave, the point the other drags are
        // measured from.
        const float atPress = sliderDrag(*slider, 0, false);
        const float plain = sliderDrag(*slider, 50, false);
        const float fine = sliderDrag(*slider, 50, true);
        EXPECT_GT(plain, 0.3f);
        // With zoom 2, a plain drag that moves the value by d from atPress becomes d / 2 under
        // fine adjustment.
        EXPECT_NEAR(fine, atPress + (plain - atPress) / c.actsAs, 1e-5) << c.zoom;
        // The stored zoom is written back as given, even when it acts as 1: "-2" stays "-2".
        EXPECT_EQ(valueOf("CSlider", slider, "zoom-factor"), number(std::atof(c.zoom)));
    }
}

TEST_F(KnobCreators, ZeroAndNegativeCountsDrawAndTrackSafely)
{
    const char* const names[] = {"CAnimKnob",    "CVerticalSwitch", "CHorizontalSwitch", "CRockerSwitch",
                                 "CMovieBitmap", "CMovieButton",    "CKickButton"};
    // Five combinations of zero, negative and mismatched heights and counts, each tried on every
    // class above.
    const Attributes settings[] = {
        {{"height-of-one-image", "0"}, {"sub-pixmaps", "0"}},
        {{"height-of-one-image", "-20"}, {"sub-pixmaps", "-3"}},
        {{"height-of-one-image", "20"}, {"sub-pixmaps", "-3"}},
        {{"height-of-one-image", "-20"}, {"sub-pixmaps", "10"}},
        {{"height-of-one-image", "0"}, {"sub-pixmaps", "5"}},
    };
    for (const char* name : names) {
        for (Attributes setting : settings) {
            // setting is a copy, so appending size, bitmap and max value leaves the table
            // unchanged for the next class.
            setting.insert(setting.end(), {{"size", "20,20"}, {"bitmap", "strip"}, {"max-value", "2"}});
            CControl* const control = buildAs<CControl>(name, setting);
            ASSERT_NE(control, nullptr) << name;
            exercise(*control);
            // After all the input, the value must still be a finite number.
            EXPECT_TRUE(std::isfinite(control->getValue())) << name << " " << describe(setting);
        }
    }

    // A meter without LEDs, or with fewer than none, shows its level unquantised.
    for (const char* leds : {"0", "-5"}) {
        // With 0 or -5 LEDs, the fraction is 1 - 0.37 = 0.63 exactly, with no rounding to LED
        // steps, and drawing must still complete.
        CVuMeter* const meter = buildAs<CVuMeter>(
            "CVuMeter", {{"num-led", leds}, {"off-bitmap", "back"}, {"size", "10,100"}, {"bitmap", "strip"}});
        meter->setValue(0.37f);
        EXPECT_NEAR(meter->quantisedFraction(0.37f), 1 - 0.37f, 1e-6) << leds;
        LatticeTest::RecordingDrawContext context(CRect(0, 0, 10, 100));
        meter->draw(&context);
    }
}

TEST_F(KnobCreators, AFactoryBuiltVuMeterDrawsAtTheSizeItIsGiven)
{
    CVuMeter* const meter = buildAs<CVuMeter>(
        "CVuMeter", {{"origin", "5,7"}, {"size", "20,60"}, {"bitmap", "strip"}, {"off-bitmap", "back"},
                     {"num-led", "4"}});
    meter->setValue(0.5f);
    LatticeTest::RecordingDrawContext context(CRect(0, 0, 40, 80));
    meter->draw(&context);
    const auto bitmaps = context.callsOf(LatticeTest::DrawCall::kDrawBitmap);
    // Two bitmap draws are expected: the off part and the on part. At 0.5 the 60-pixel height
    // splits at 7 + 30 = 37, both parts spanning x 5 to 25.
    ASSERT_EQ(bitmaps.size(), 2u);
    // Unlit above, lit below, meeting half-way down the meter.
    EXPECT_EQ(rect(bitmaps[0].rect) + " " + rect(bitmaps[1].rect), "5,7,25,37 5,37,25,67");
}

// Notes the setters of each creator in the animated knob's chain as they are called.
struct RecordingAnimKnob : CAnimKnob
{
    // Starts from an empty rectangle, so only the applied attributes give it a size.
    RecordingAnimKnob() : CAnimKnob(CRect(0, 0, 0, 0)) {}
    // Each override logs its call and then forwards it, so the values still take effect.
    void setHeightOfOneImage(const CCoord& height) override
    {
        calls.push_back("height-of-one-image");
        CAnimKnob::setHeightOfOneImage(height);
    }
    void setNumSubPixmaps(const int32& count) override
    {
        calls.push_back("sub-pixmaps " + std::to_string(count));
        CAnimKnob::setNumSubPixmaps(count);
    }
    void setStartAngle(float radians) override
    {
        calls.push_back("angle-start");
        CAnimKnob::setStartAngle(radians);
    }
    void setTag(int32 tag) override
    {
        calls.push_back("control-tag");
        CAnimKnob::setTag(tag);
    }
    void setBackgroundBitmap(CBitmap* bitmap) override
    {
        calls.push_back("bitmap");
        CAnimKnob::setBackgroundBitmap(bitmap);
    }
    std::vector<std::string> calls;
};

TEST_F(KnobCreators, TheAnimatedKnobsChainAndItsRecountedSubImages)
{
    // Pushed onto built like the views the factory makes.
    auto* const knob = new RecordingAnimKnob();
    built.push_back(knob);
    // Applying under the name "CAnimKnob" runs the whole chain on this knob. The tag name "gain"
    // resolves to 5 through the description.
    EXPECT_TRUE(factory.applyAttributesForViewName(
        knob, "CAnimKnob",
        toAttributes({{"bitmap", "strip"}, {"control-tag", "gain"}, {"angle-start", "90"}, {"sub-pixmaps", "7"},
                      {"height-of-one-image", "20"}, {"size", "20,20"}}),
        desc()));
    // Its own two first, then the knob's, the control's and the view's; the
    // bitmap recounts the sub-images from its 60 pixels.
    EXPECT_EQ(knob->calls, (std::vector<std::string>{"height-of-one-image", "sub-pixmaps 7", "angle-start",
                                                     "control-tag", "bitmap", "sub-pixmaps 3"}));
    // The log shows the animated knob's own height and count first, then the knob's start angle,
    // the control's tag and the view's bitmap. Setting the bitmap recounts the sub-images: 60 / 20
    // = 3.
    EXPECT_EQ(knob->getTag(), 5);

    struct Case
    {
        Attributes attributes;
        std::string heightAndCount;
    };
    // Height 20 with the 60-pixel strip gives 3. Without a height, the size's 15 is used, giving
    // 60 / 15 = 4. Without a bitmap nothing is recounted, so the count stays 7 and the height 0.
    const Case cases[] = {
        {{{"sub-pixmaps", "7"}, {"height-of-one-image", "20"}, {"bitmap", "strip"}}, "20/3"},
        // Without a height the created rectangle's 0 is taken, so the bitmap takes the size's.
        {{{"sub-pixmaps", "7"}, {"size", "20,15"}, {"bitmap", "strip"}}, "15/4"},
        {{{"sub-pixmaps", "7"}, {"size", "20,15"}}, "0/7"},
    };
    for (const Case& c : cases) {
        CAnimKnob* const made = buildAs<CAnimKnob>("CAnimKnob", c.attributes);
        EXPECT_EQ(number(made->getHeightOfOneImage()) + "/" + std::to_string(made->getNumSubPixmaps()),
                  c.heightAndCount)
            << describe(c.attributes);
    }
    // A switch made without a height keeps 0, whatever size it is given.
    CVerticalSwitch* const lever = buildAs<CVerticalSwitch>("CVerticalSwitch", {{"size", "14,28"}, {"sub-pixmaps", "3"}});
    // A switch built without a height keeps 0 even though its size is 28 tall.
    EXPECT_EQ(lever->getHeightOfOneImage(), 0);
    EXPECT_EQ(lever->viewSize().getHeight(), 28);
    // "CVerticalSwitch" is 15 characters, recorded with its NUL as 16 bytes.
    EXPECT_EQ(UIDescTest::attributeText(lever, kCViewCreatorAttribute), std::string("CVerticalSwitch\0", 16));
}

} // namespace
