// The creators of the plain view and the containers: what each attribute
// sets, what is written back, the list words and round trips.
#include "lattice/core/CBitmap.h"
#include "lattice/core/CRowColumnView.h"
#include "lattice/core/CScrollView.h"
#include "lattice/core/CScrollbar.h"
#include "lattice/core/CShadowViewContainer.h"
#include "lattice/core/CSplitView.h"
#include "tests/lattice-uidescription/CreatorTestSupport.h"

#include <gtest/gtest.h>

using namespace Lattice;
using UIDescTest::attributeText;

namespace {

using Creators = UIDescTest::CreatorTest;

// Compares the four edges one at a time. The tests wrap it in EXPECT_TRUE, so a mismatch reports
// only false and not the two rectangles.
bool sameRect(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each creator must be found by its name and report that same name and its base. It must accept an
// empty attribute set on a freshly built view, and afterwards the view's reference count must
// still be one.
TEST_F(Creators, RegisteredUnderTheirNamesWithTheirBases)
{
    // Pairs of a view name and its expected base name. A null base marks the root of the chain,
    // and only CView has one.
    const std::pair<const char*, const char*> table[] = {
        {"CView", nullptr},
        {"CViewContainer", "CView"},
        {"CRowColumnView", "CViewContainer"},
        {"CScrollView", "CViewContainer"},
        {"CControl", "CView"},
        {"COnOffButton", "CControl"},
        {"CCheckBox", "CControl"},
        {"CParamDisplay", "CControl"},
        {"COptionMenu", "CParamDisplay"},
        {"CTextLabel", "CParamDisplay"},
        {"CTextEdit", "CTextLabel"},
        {"CTextButton", "CControl"},
        {"CSplitView", "CViewContainer"},
        {"CShadowViewContainer", "CViewContainer"},
    };
    for (const auto& [name, base] : table) {
        const IViewCreator* const creator = UIViewFactory::creatorFor(name);
        ASSERT_NE(creator, nullptr) << name;
        EXPECT_STREQ(creator->getViewName(), name);
        // A null base in the table means the creator must report no base name at all.
        if (base)
            EXPECT_STREQ(creator->getBaseViewName(), base) << name;
        else
            EXPECT_EQ(creator->getBaseViewName(), nullptr);
        CView* const view = build(name);
        ASSERT_NE(view, nullptr) << name;
        // Applying nothing must still succeed. The count check below shows that apply keeps no
        // extra reference to the view.
        EXPECT_TRUE(creator->apply(view, UIAttributes(), desc())) << name;
        EXPECT_EQ(view->referenceCount(), 1) << name;
    }
}

// Origin and size are parsed as whole numbers and applied in order. The origin moves the view,
// then the size sets width and height measured from that origin.
TEST_F(Creators, ViewPlacement)
{
    struct Case
    {
        const char* origin;
        const char* size;
        CRect expected;
    };
    // In "12.9,7" the fraction is dropped, giving an empty rect at (12,7). For "5,6,99" with "1.9,
    // 2.9", the origin is (5,6) and the size is 1 by 2, so right is 6 and bottom is 8. For "-4,x",
    // the width is -4 and the unreadable height becomes 0.
    const Case cases[] = {
        {"12.9,7", nullptr, CRect(12, 7, 12, 7)},
        {"12", nullptr, CRect(0, 0, 0, 0)},                // no comma: ignored
        {"10, 10", "200,50", CRect(10, 10, 210, 60)},      // the size is applied after the origin
        {"5,6,99", "1.9, 2.9", CRect(5, 6, 6, 8)},         // integers only, a second comma ignored
        {nullptr, "-4,x", CRect(0, 0, -4, 0)},
    };
    for (const Case& c : cases) {
        UIAttributes attributes;
        if (c.origin)
            attributes.setAttribute("origin", c.origin);
        if (c.size)
            attributes.setAttribute("size", c.size);
        // Made directly through the factory, so each pass releases it itself.
        CView* const view = factory.createViewByName("CView", attributes, desc());
        EXPECT_TRUE(sameRect(view->viewSize(), c.expected)) << (c.origin ? c.origin : "-");
        // The mouse area must follow the view size in every case.
        EXPECT_TRUE(sameRect(view->mouseArea(), c.expected));
        view->release();
    }
    // The written form puts a space after the comma, so "10,10" comes back as "10, 10".
    CView* const view = build("CView", {{"origin", "10,10"}, {"size", "200,50"}});
    EXPECT_EQ(written(view, "CView", "origin"), "10, 10");
    EXPECT_EQ(written(view, "CView", "size"), "200, 50");
}

TEST_F(Creators, ViewFlagsBitmapAndAutosize)
{
    // "TRUE" in capitals checks that the boolean parse is case-sensitive.
    CView* const view = build("CView", {{"transparent", "true"}, {"mouse-enabled", "TRUE"}, {"bitmap", "back"},
                                        {"autosize", "left right bottom"}});
    EXPECT_TRUE(view->isTransparent());
    EXPECT_FALSE(view->isMouseEnabled());   // only "true" exactly
    ASSERT_NE(view->backgroundBitmap(), nullptr);
    EXPECT_EQ(view->backgroundBitmap(), desc()->getBitmap("back"));
    // The three words must combine into exactly 13.
    EXPECT_EQ(view->autosizeFlags(), 13);
    // Each written word is followed by a space, including the last.
    EXPECT_EQ(written(view, "CView", "autosize"), "left right bottom ");
    EXPECT_EQ(written(view, "CView", "bitmap"), "back");

    // Words found anywhere, with any separators; written in a fixed order.
    apply(view, {{"autosize", "column|rowtop"}});
    // "rowtop" holds both "row" and "top", so words are matched as substrings with no separator
    // needed.
    EXPECT_EQ(view->autosizeFlags(), CView::kAutosizeColumn | CView::kAutosizeRow | CView::kAutosizeTop);
    EXPECT_EQ(written(view, "CView", "autosize"), "top row column ");
    // None of the known words occurs in "none at all", so every bit is cleared.
    apply(view, {{"autosize", "none at all"}});
    EXPECT_EQ(view->autosizeFlags(), 0);
    // With no flag set, the getter still reports success but leaves the out string as it was.
    std::string unchanged = "kept";
    EXPECT_TRUE(UIViewFactory::creatorFor("CView")->getAttributeValue(view, "autosize", unchanged, desc()));
    EXPECT_EQ(unchanged, "kept");

    // An unknown bitmap takes the background away.
    apply(view, {{"bitmap", "no-such-bitmap"}});
    EXPECT_EQ(view->backgroundBitmap(), nullptr);
    EXPECT_EQ(written(view, "CView", "bitmap"), "");
}

TEST_F(Creators, ViewTextAttributes)
{
    CView* const view = build("CView", {{"tooltip", "Cutoff"}, {"custom-view-name", ""}, {"sub-controller", "Env"}});
    // Stored text keeps its terminating zero byte, so the expected strings carry it with an
    // explicit length.
    EXPECT_EQ(attributeText(view, kCViewTooltipAttribute), std::string("Cutoff\0", 7));
    EXPECT_EQ(attributeText(view, kCViewCustomViewAttribute), std::string("\0", 1));
    EXPECT_EQ(written(view, "CView", "tooltip"), "Cutoff");
    EXPECT_EQ(written(view, "CView", "custom-view-name"), "");
    EXPECT_EQ(written(view, "CView", "sub-controller"), "Env");

    apply(view, {{"tooltip", ""}});
    EXPECT_EQ(attributeText(view, kCViewTooltipAttribute), "<none>");
    EXPECT_EQ(written(view, "CView", "tooltip"), "<none>");
    CView* const plain = build("CView");
    EXPECT_EQ(written(plain, "CView", "custom-view-name"), "<none>");
    EXPECT_EQ(written(plain, "CView", "sub-controller"), "<none>");
}

TEST_F(Creators, ContainerBackgroundColour)
{
    CViewContainer* const container = build<CViewContainer>("CViewContainer", {{"background-color", "red"}});
    ASSERT_NE(container, nullptr);
    // With no origin or size given, a container starts at 100 by 100.
    EXPECT_TRUE(sameRect(container->viewSize(), CRect(0, 0, 100, 100)));
    EXPECT_EQ(container->backgroundColor(), CColor(255, 0, 0, 255));
    EXPECT_EQ(written(container, "CViewContainer", "background-color"), "red");

    // An unknown colour name leaves the previous colour in place.
    apply(container, {{"background-color", "no-such-colour"}});
    EXPECT_EQ(container->backgroundColor(), CColor(255, 0, 0, 255));
    apply(container, {{"background-color", "#10203040"}});
    // A colour given in hex is written back in the same hex form.
    EXPECT_EQ(written(container, "CViewContainer", "background-color"), "#10203040");

    // A plain CView refuses the container's attributes, and the chain stops there.
    CView* const view = build("CView");
    EXPECT_FALSE(UIViewFactory::creatorFor("CViewContainer")
                     ->apply(view, UIDescTest::makeAttributes({{"background-color", "red"}}), desc()));
    std::string value;
    EXPECT_FALSE(UIViewFactory::creatorFor("CViewContainer")->getAttributeValue(view, "background-color", value, desc()));
}

TEST_F(Creators, ANodeWithoutAClassIsAContainer)
{
    // Without a class name, createView builds a CViewContainer. Origin and size still apply: (4,5)
    // plus 20 by 10 gives (4,5,24,15).
    CView* const view = factory.createView(
        UIDescTest::makeAttributes({{"background-color", "red"}, {"origin", "4,5"}, {"size", "20,10"}}), desc());
    auto* const container = dynamic_cast<CViewContainer*>(view);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->backgroundColor(), CColor(255, 0, 0, 255));
    EXPECT_TRUE(sameRect(container->viewSize(), CRect(4, 5, 24, 15)));
    // creatorOf reports the container creator for this view.
    EXPECT_EQ(UIViewFactory::creatorOf(view), UIViewFactory::creatorFor("CViewContainer"));
    view->release();
}

TEST_F(Creators, RowColumnLayout)
{
    auto* const view = build<CRowColumnView>("CRowColumnView");
    ASSERT_NE(view, nullptr);
    // Defaults: row style, no resize animation, and 200 as the animation time.
    EXPECT_EQ(view->getStyle(), CRowColumnView::kRowStyle);
    EXPECT_FALSE(view->isAnimateViewResizing());
    EXPECT_EQ(view->getViewResizeAnimationTime(), 200u);

    apply(view, {{"row-style", "false"}, {"spacing", "2.7"}, {"margin", "1.5,2,3,4"},
                 {"equal-size-layout", "middle"}, {"animate-view-resizing", "true"},
                 {"view-resize-animation-time", "350"}});
    EXPECT_EQ(view->getStyle(), CRowColumnView::kColumnStyle);
    // The view keeps 2.7, but the written spacing below is truncated to "2".
    EXPECT_DOUBLE_EQ(view->getSpacing(), 2.7);
    // The margin keeps 1.5 in the view, but it is written back as "1".
    EXPECT_TRUE(sameRect(view->getMargin(), CRect(1.5, 2, 3, 4)));
    // "middle" is not a layout word, so the layout becomes kLeftTop.
    EXPECT_EQ(view->getEqualSizeLayout(), CRowColumnView::kLeftTop);
    EXPECT_TRUE(view->isAnimateViewResizing());
    EXPECT_EQ(view->getViewResizeAnimationTime(), 350u);
    EXPECT_EQ(written(view, "CRowColumnView", "spacing"), "2");
    EXPECT_EQ(written(view, "CRowColumnView", "margin"), "1,2,3,4");
    EXPECT_EQ(written(view, "CRowColumnView", "row-style"), "false");

    // A margin with three numbers is rejected, and the previous margin stays.
    apply(view, {{"margin", "9,9,9"}});   // three numbers: ignored
    EXPECT_TRUE(sameRect(view->getMargin(), CRect(1.5, 2, 3, 4)));
    // Words match case-sensitively, so "Stretch" falls back to 0 just as "middle" did.
    const std::pair<const char*, int32> layouts[] = {
        {"stretch", 3}, {"center", 1}, {"right-bottom", 2}, {"left-top", 0}, {"Stretch", 0}};
    for (const auto& [word, layout] : layouts) {
        apply(view, {{"equal-size-layout", word}});
        EXPECT_EQ(view->getEqualSizeLayout(), layout) << word;
    }
    // The offered words come in this fixed order, which is not value order: left-top 0, stretch 3,
    // center 1, right-bottom 2.
    EXPECT_EQ(listWords("CRowColumnView", "equal-size-layout"),
              (std::vector<std::string>{"left-top", "stretch", "center", "right-bottom"}));
    // row-style is a boolean and offers no words.
    EXPECT_TRUE(listWords("CRowColumnView", "row-style").empty());
}

TEST_F(Creators, ScrollViewStyleAndScrollbars)
{
    struct Case
    {
        UIDescTest::AttributeList attributes;
        int32 style;
    };
    // With no attributes the style is 3. "bordered true" only clears the no-frame bit, so it adds
    // nothing. "bordered false" adds kDontDrawFrame. Turning off the horizontal scrollbar lowers 3
    // to 2.
    const Case cases[] = {
        {{}, 3},
        {{{"bordered", "true"}}, 3},   // clears the no-border bit, sets nothing else
        {{{"bordered", "false"}}, 3 | CScrollView::kDontDrawFrame},
        {{{"horizontal-scrollbar", "false"}, {"auto-hide-scrollbars", "true"}}, 2 | CScrollView::kAutoHideScrollbars},
        {{{"auto-drag-scrolling", "true"}, {"overlay-scrollbars", "true"}, {"follow-focus-view", "true"}},
         3 | CScrollView::kAutoDragScrolling | CScrollView::kOverlayScrollbars | CScrollView::kFollowFocusView},
    };
    for (const Case& c : cases) {
        auto* const view = build<CScrollView>("CScrollView", c.attributes);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getStyle(), c.style);
    }

    auto* const view = build<CScrollView>(
        "CScrollView", {{"container-size", "300,400"}, {"scrollbar-frame-color", "red"},
                        {"scrollbar-scroller-color", "no-such-colour"}, {"scrollbar-width", "12.5"}});
    // The container size becomes a rect placed at the origin.
    EXPECT_TRUE(sameRect(view->getContainerSize(), CRect(0, 0, 300, 400)));
    // A frame colour reaches both scrollbars.
    EXPECT_EQ(view->getHorizontalScrollbar()->getFrameColor(), CColor(255, 0, 0, 255));
    EXPECT_EQ(view->getVerticalScrollbar()->getFrameColor(), CColor(255, 0, 0, 255));
    // The scrollbar width keeps its fraction, both in the view and when written as "12.5".
    EXPECT_DOUBLE_EQ(view->getScrollbarWidth(), 12.5);
    EXPECT_EQ(written(view, "CScrollView", "container-size"), "300, 400");
    EXPECT_EQ(written(view, "CScrollView", "scrollbar-frame-color"), "red");
    EXPECT_EQ(written(view, "CScrollView", "scrollbar-width"), "12.5");
    // No no-frame bit is set here, so bordered is written as "true".
    EXPECT_EQ(written(view, "CScrollView", "bordered"), "true");

    // Scrollbars once made stay; one made without any has no colour to give.
    apply(view, {{"horizontal-scrollbar", "false"}});
    EXPECT_NE(view->getHorizontalScrollbar(), nullptr);
    auto* const bare = new CScrollView(CRect(0, 0, 50, 50), CRect(0, 0, 80, 80), 0);
    built.push_back(bare);
    EXPECT_TRUE(factory.applyAttributesForViewName(bare, "CScrollView",
                                                   UIDescTest::makeAttributes({{"scrollbar-frame-color", "red"}}), desc()));
    EXPECT_EQ(bare->getHorizontalScrollbar(), nullptr);
    EXPECT_EQ(written(bare, "CScrollView", "scrollbar-frame-color"), "<none>");
}

TEST_F(Creators, SplitViewSettings)
{
    auto* const view = build<CSplitView>("CSplitView");
    ASSERT_NE(view, nullptr);
    // Defaults: horizontal orientation, a separator width of 10, and kResizeLastView.
    EXPECT_EQ(view->getOrientation(), CSplitView::kHorizontal);
    EXPECT_DOUBLE_EQ(view->getSeparatorWidth(), 10);
    EXPECT_EQ(view->getResizeMethod(), CSplitView::kResizeLastView);

    // Each attribute falls back differently. An unknown resize word keeps the old method, any
    // orientation word other than "horizontal" gives vertical, and a width of 4.9 is truncated to
    // 4.
    apply(view, {{"resize-method", "none"}, {"orientation", "diagonal"}, {"separator-width", "4.9"}});
    EXPECT_EQ(view->getResizeMethod(), CSplitView::kResizeLastView);   // unknown word: kept
    EXPECT_EQ(view->getOrientation(), CSplitView::kVertical);          // any other word
    EXPECT_DOUBLE_EQ(view->getSeparatorWidth(), 4);
    // first is 0, second 1, last 2, all 3, and each is written back as its own word.
    const std::pair<const char*, int32> methods[] = {{"first", 0}, {"second", 1}, {"all", 3}, {"last", 2}};
    for (const auto& [word, method] : methods) {
        apply(view, {{"resize-method", word}});
        EXPECT_EQ(view->getResizeMethod(), method) << word;
        EXPECT_EQ(written(view, "CSplitView", "resize-method"), word);
    }
    view->setResizeMethod(7);
    EXPECT_EQ(written(view, "CSplitView", "resize-method"), "<none>");
    // Unlike equal-size-layout, resize-method offers its words in value order.
    EXPECT_EQ(listWords("CSplitView", "orientation"), (std::vector<std::string>{"horizontal", "vertical"}));
    EXPECT_EQ(listWords("CSplitView", "resize-method"),
              (std::vector<std::string>{"first", "second", "last", "all"}));
}

TEST_F(Creators, ShadowSettings)
{
    auto* const view = build<CShadowViewContainer>(
        "CShadowViewContainer", {{"shadow-intensity", "0.25"}, {"shadow-blur-size", "6"}, {"shadow-offset", "3, -4"}});
    ASSERT_NE(view, nullptr);
    // With no size given, a shadow container is 200 by 200.
    EXPECT_TRUE(sameRect(view->viewSize(), CRect(0, 0, 200, 200)));
    EXPECT_FLOAT_EQ(view->getShadowIntensity(), 0.25f);
    EXPECT_EQ(view->getShadowBlurSize(), 6);
    // The offset may be negative, and it is written back with a space after the comma.
    EXPECT_EQ(view->getShadowOffset(), CPoint(3, -4));
    EXPECT_EQ(written(view, "CShadowViewContainer", "shadow-offset"), "3, -4");
    // A single number is not a point, so the offset stays.
    apply(view, {{"shadow-offset", "7"}});   // not two numbers: ignored
    EXPECT_EQ(view->getShadowOffset(), CPoint(3, -4));
}

TEST_F(Creators, AttributeNamesAndKinds)
{
    // Each creator lists only its own names, in a fixed order. Inherited ones are left out, which
    // is why CScrollView's list has no origin.
    EXPECT_EQ(attributeNames("CView"),
              (std::vector<std::string>{"origin", "size", "transparent", "mouse-enabled", "bitmap", "autosize",
                                        "tooltip", "custom-view-name", "sub-controller"}));
    EXPECT_EQ(attributeNames("CScrollView"),
              (std::vector<std::string>{"container-size", "scrollbar-background-color", "scrollbar-frame-color",
                                        "scrollbar-scroller-color", "horizontal-scrollbar", "vertical-scrollbar",
                                        "auto-hide-scrollbars", "auto-drag-scrolling", "overlay-scrollbars",
                                        "scrollbar-width", "bordered", "follow-focus-view"}));
    // A name the creator does not own reports kUnknownType, even when another creator owns it
    // (background-color on CView). spacing reports an integer type even though the view keeps 2.7.
    const std::tuple<const char*, const char*, AttributeKind> kinds[] = {
        {"CView", "origin", IViewCreator::kPointType},       {"CView", "bitmap", IViewCreator::kBitmapType},
        {"CView", "autosize", IViewCreator::kStringType},     {"CView", "background-color", IViewCreator::kUnknownType},
        {"CRowColumnView", "margin", IViewCreator::kRectType}, {"CRowColumnView", "spacing", IViewCreator::kIntegerType},
        {"CRowColumnView", "equal-size-layout", IViewCreator::kListType},
        {"CSplitView", "orientation", IViewCreator::kListType},
        {"CShadowViewContainer", "shadow-intensity", IViewCreator::kFloatType},
    };
    for (const auto& [view, name, kind] : kinds)
        EXPECT_EQ(UIViewFactory::creatorFor(view)->getAttributeType(name), kind) << view << " " << name;
}

TEST_F(Creators, ViewsAndContainersSurviveARoundTrip)
{
    // Whole numbers are used for spacing, width and separator width, since their written forms
    // drop fractions.
    const RoundTripCase cases[] = {
        {"CView", {{"origin", "3,4"}, {"size", "30,40"}, {"bitmap", "back"}, {"autosize", "left top"},
                   {"tooltip", "tip"}, {"custom-view-name", "mine"}, {"transparent", "true"}}},
        {"CViewContainer", {{"background-color", "half-blue"}, {"mouse-enabled", "false"}}},
        {"CRowColumnView", {{"row-style", "false"}, {"margin", "1.5,2,3,4"}, {"equal-size-layout", "stretch"},
                            {"spacing", "3"}, {"view-resize-animation-time", "90"}}},
        {"CScrollView", {{"container-size", "300,500"}, {"bordered", "false"}, {"scrollbar-background-color", "red"},
                         {"vertical-scrollbar", "false"}, {"scrollbar-width", "9"}}},
        {"CSplitView", {{"orientation", "vertical"}, {"resize-method", "second"}, {"separator-width", "5"}}},
        {"CShadowViewContainer", {{"shadow-intensity", "0.5"}, {"shadow-offset", "2,3"}, {"shadow-blur-size", "4"}}},
    };
    expectRoundTrips(cases);
    // A margin with fractions settles on whole numbers after one trip.
    EXPECT_EQ(roundTrip(build("CRowColumnView", {{"margin", "1.5,2,3,4"}}), "CRowColumnView").at("margin"), "1,2,3,4");
}

} // namespace
