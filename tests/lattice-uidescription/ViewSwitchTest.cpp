// Template switching: pages built from templates follow a switch control in
// a frame on the recording platform frame, exchanged under the virtual clock.
#include "lattice/controls/CButton.h"
#include "lattice/core/Animation.h"
#include "lattice/core/CFrame.h"
#include "lattice/uidescription/UIViewSwitchContainer.h"
#include "tests/lattice-uidescription/CreatorTestSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingPlatformFrame.h"

#include <gtest/gtest.h>

using namespace Lattice;
using UIDescTest::attributeText;
using UIDescTest::TextDescription;
using UIDescTest::wrap;

namespace {

// Counts the page roots it is asked to verify, by their custom view name.
struct PageController : CBaseObject, IController
{
    // Value changes are ignored, and only verifyView records anything.
    void valueChanged(CControl*) override {}
    // Returns the view unchanged, so counting does not alter what gets built.
    CView* verifyView(CView* view, const UIAttributes& attributes, IUIDescription*) override
    {
        if (const std::string* const name = attributes.getAttributeValue("custom-view-name"))
            built.push_back(*name);
        return view;
    }
    // Custom names in build order. Duplicates are kept, so a page built again appears again.
    std::vector<std::string> built;
};

// Three pages (the middle one keeps its own size), a panel with the switch
// beside the container, and a panel whose container must find the switch
// through the frame.
const char* const kPages =
    "<control-tags><control-tag name=\"page\" tag=\"7\"/></control-tags>"
    "<template name=\"p0\" class=\"CViewContainer\" custom-view-name=\"p0\" size=\"10,10\" autosize=\"left top right bottom\"/>"
    "<template name=\"p1\" class=\"CViewContainer\" custom-view-name=\"p1\" origin=\"5,6\" size=\"30,20\"/>"
    "<template name=\"p2\" class=\"CViewContainer\" custom-view-name=\"p2\" autosize=\"right\"/>"
    "<template name=\"panel\" class=\"CViewContainer\" size=\"300,200\">"
    "<view class=\"COnOffButton\" control-tag=\"page\" size=\"20,20\" max-value=\"1\"/>"
    "<view class=\"UIViewSwitchContainer\" origin=\"50,0\" size=\"200,100\" template-names=\"p0,p1,p2\""
    " template-switch-control=\"page\"/>"
    "</template>"
    "<template name=\"nested\" class=\"CViewContainer\" size=\"300,200\"><view class=\"CViewContainer\" size=\"250,150\">"
    "<view class=\"UIViewSwitchContainer\" size=\"200,100\" template-names=\"p0,p1,p2\" template-switch-control=\"page\"/>"
    "</view></template>"
    "<template name=\"remote\" class=\"CViewContainer\" size=\"100,50\"><view class=\"CViewContainer\" size=\"60,40\">"
    "<view class=\"CControl\" control-tag=\"page\"/></view></template>"
    "<template name=\"loop\" class=\"CViewContainer\" size=\"100,100\">"
    "<view class=\"COnOffButton\" control-tag=\"page\"/>"
    "<view class=\"UIViewSwitchContainer\" template-names=\"loop,p0\" template-switch-control=\"page\"/>"
    "</template>"
    "<template name=\"outer\" class=\"CViewContainer\" size=\"100,100\">"
    "<view class=\"COnOffButton\" control-tag=\"page\"/>"
    "<view class=\"UIViewSwitchContainer\" template-names=\"loop\" template-switch-control=\"page\"/>"
    "</template>";

// Each test parses the description afresh and gets a 400 by 300 frame on the recording platform
// frame. Animations run only when the virtual clock advances.
class ViewSwitch : public ::testing::Test
{
protected:
    // Creators are registered once for the suite, before any test.
    static void SetUpTestSuite() { registerViewCreators(); }
    void SetUp() override
    {
        ASSERT_TRUE(description.parse());
        // The parent handle is the address of a static int, which stays valid for the whole run.
        frame = new CFrame(CRect(0, 0, 400, 300), parentView(), nullptr);
    }
    void TearDown() override
    {
        // If the parse assertion in SetUp failed, SetUp returned before the frame was made, so
        // frame is still null.
        if (frame)
            frame->close();
    }
    static void* parentView()
    {
        static int nativeParent = 1;
        return &nativeParent;
    }
    CViewContainer* buildPanel(const char* name)
    {
        // The result is null when the template is missing or is not a container, and callers check
        // for that.
        return dynamic_cast<CViewContainer*>(description->createView(name, &controller));
    }
    static std::string pageName(const CView* page)
    {
        // Stored names end in a zero byte, so exactly one trailing zero is cut off. A null page
        // shows as "-".
        const std::string text = page ? attributeText(page, kCViewCustomViewAttribute) : "-";
        return text.empty() || text.back() != '\0' ? text : text.substr(0, text.size() - 1);
    }
    // The pages shown, in child order.
    static std::vector<std::string> pages(const CViewContainer* container)
    {
        std::vector<std::string> names;
        for (const CView* child : container->getChildren())
            names.push_back(pageName(child));
        return names;
    }
    // 500 ms is far beyond the 120 ms exchange, so any running fade finishes.
    void settle() { clock.advance(500); }

    // Members are built in declaration order and destroyed in reverse, so the clock and platform
    // scopes outlive the description, the controller and the frame closed in TearDown.
    AxoTest::ManualClock clock;
    LatticeTest::FakePlatformScope platform;
    LatticeTest::RecordingPlatformFrameScope frameSeam;
    TextDescription description{wrap(kPages)};
    // Passed to createView, so it sees and counts each page root built.
    PageController controller;
    CFrame* frame = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ViewSwitch, PagesFollowTheSwitchValue)
{
    CViewContainer* const panel = buildPanel("panel");
    ASSERT_NE(panel, nullptr);
    auto* const button = dynamic_cast<COnOffButton*>(panel->childAt(0));
    auto* const container = dynamic_cast<UIViewSwitchContainer*>(panel->childAt(1));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(container, nullptr);
    // Outside a window the container shows nothing and builds no page.
    EXPECT_FALSE(container->hasChildren());   // nothing shown outside a window
    EXPECT_TRUE(controller.built.empty());

    // Attaching builds page 0 and makes the container the button's only dependent.
    frame->addView(panel);
    EXPECT_EQ(pages(container), Strings{"p0"});
    EXPECT_EQ(button->dependentCount(), 1u);

    struct Step
    {
        float value;
        const char* page;
        size_t builds;   // pages built so far
    };
    // The page is the value times 3, truncated, with 1.0 clamped to the last page. 0.5 gives 1.5,
    // so p1. 0.6 gives 1.8, still p1, with no new build. 0.9999 gives p2. 1.0 stays on p2. 0
    // builds p0 again, the fourth build.
    const Step steps[] = {{0.5f, "p1", 2}, {0.6f, "p1", 2}, {0.9999f, "p2", 3}, {1.f, "p2", 3}, {0.f, "p0", 4}};
    for (const Step& step : steps) {
        button->setValue(step.value);
        settle();
        EXPECT_EQ(pages(container), Strings{step.page}) << step.value;
        EXPECT_EQ(controller.built.size(), step.builds) << step.value;
        // Page names end in their index digit, so the index is read from the second character.
        EXPECT_EQ(container->getCurrentViewIndex(), step.page[1] - '0');
    }
    EXPECT_EQ(controller.built, (Strings{"p0", "p1", "p2", "p0"}));
}

// The page is the single-precision product of the page count and the value:
// a value one rounding below a boundary lands on the boundary's page.
TEST_F(ViewSwitch, PageBoundariesFollowTheSinglePrecisionProduct)
{
    struct Row
    {
        int pages;
        float value;
        int32 page;
    };
    // With 6 pages, 0.8333333f times 6 rounds to exactly 5 in single precision, giving page 5. The
    // next lower float, 0.8333332f, stays under 5 and gives page 4.
    const Row rows[] = {
        {6, 0.8333333f, 5}, {10, 0.7f, 7}, {12, 0.41666666f, 5}, {3, 0.6666666f, 1}, {6, 0.8333332f, 4},
    };
    for (const Row& row : rows) {
        CViewContainer* const panel = buildPanel("panel");
        ASSERT_NE(panel, nullptr);
        auto* const button = dynamic_cast<COnOffButton*>(panel->childAt(0));
        auto* const container = dynamic_cast<UIViewSwitchContainer*>(panel->childAt(1));
        auto* const switcher = dynamic_cast<UIDescriptionViewSwitchController*>(container->getController());
        ASSERT_NE(switcher, nullptr);
        std::string names = "p0";
        // A list of row.pages copies of "p0", so only the number of names changes from row to row.
        for (int i = 1; i < row.pages; ++i)
            names += ",p0";
        // Set before attaching, so the first page is built for the new count.
        switcher->setTemplateNames(names.c_str());
        frame->addView(panel);
        button->setValue(row.value);
        settle();
        EXPECT_EQ(container->getCurrentViewIndex(), row.page) << row.pages << " pages at " << row.value;
        // Taken off the frame so the next row's panel is the only one searched.
        frame->removeView(panel);
    }
}

TEST_F(ViewSwitch, PagesTakeTheContainerSizeOnlyWithAutosizing)
{
    CViewContainer* const panel = buildPanel("panel");
    auto* const button = dynamic_cast<CControl*>(panel->childAt(0));
    auto* const container = dynamic_cast<UIViewSwitchContainer*>(panel->childAt(1));
    frame->addView(panel);
    // p0 has all four autosize bits and fills the 200 by 100 container from its origin. p1 has
    // none and keeps (5,6) with 30 by 20, giving (5,6,35,26). p2 has only "right" and still fills.
    const std::pair<float, CRect> cases[] = {
        {0.f, CRect(0, 0, 200, 100)},    // all four bits
        {0.5f, CRect(5, 6, 35, 26)},     // no bits: its own size
        {1.f, CRect(0, 0, 200, 100)},    // any one bit is enough
    };
    for (const auto& [value, expected] : cases) {
        button->setValue(value);
        settle();
        ASSERT_EQ(container->childCount(), 1);
        EXPECT_EQ(container->childAt(0)->viewSize(), expected) << value;
        EXPECT_EQ(container->childAt(0)->mouseArea(), expected) << value;
    }
}

TEST_F(ViewSwitch, TheExchangeFadesOverOneHundredTwentyMilliseconds)
{
    CViewContainer* const panel = buildPanel("panel");
    auto* const button = dynamic_cast<CControl*>(panel->childAt(0));
    auto* const container = dynamic_cast<UIViewSwitchContainer*>(panel->childAt(1));
    frame->addView(panel);
    CView* const first = container->childAt(0);

    // With no settle, the exchange starts at once. The new page is added after the old one at
    // alpha 0.
    button->setValue(0.5f);
    EXPECT_EQ(pages(container), (Strings{"p0", "p1"}));
    EXPECT_FLOAT_EQ(container->childAt(1)->alphaValue(), 0.f);
    // At 64 ms of 120 the new page is partly shown, and the two alphas sum to one throughout.
    clock.advance(64);
    ASSERT_EQ(container->childCount(), 2);
    EXPECT_GT(container->childAt(1)->alphaValue(), 0.2f);
    EXPECT_LT(container->childAt(1)->alphaValue(), 0.8f);
    EXPECT_NEAR(first->alphaValue() + container->childAt(1)->alphaValue(), 1.f, 1e-5);
    // 144 ms in total is past 120, so the old page is gone and the new one is fully opaque.
    clock.advance(80);
    EXPECT_EQ(pages(container), Strings{"p1"});
    EXPECT_FLOAT_EQ(container->childAt(0)->alphaValue(), 1.f);

    // A change in the middle of an exchange ends the running one first.
    button->setValue(1.f);
    clock.advance(32);
    button->setValue(0.f);
    EXPECT_EQ(pages(container), (Strings{"p2", "p0"}));
    settle();
    EXPECT_EQ(pages(container), Strings{"p0"});
    // Once settled, no animation is left on the frame's animator.
    EXPECT_EQ(frame->animator()->animationCount(), 0u);
}

TEST_F(ViewSwitch, TheSwitchIsFoundBesideAboveOrThroughTheFrame)
{
    // Not beside the container but in the panel above: found by the deep search from there.
    CViewContainer* const nested = buildPanel("nested");
    auto* const inner = dynamic_cast<CViewContainer*>(nested->childAt(0));
    auto* const container = dynamic_cast<UIViewSwitchContainer*>(inner->childAt(0));
    ASSERT_NE(container, nullptr);
    CViewContainer* const remote = buildPanel("remote");
    auto* const control = dynamic_cast<CControl*>(dynamic_cast<CViewContainer*>(remote->childAt(0))->childAt(0));
    ASSERT_NE(control, nullptr);
    // 0.7 times 3 is 2.1, so page 2. The value is set before anything is attached.
    control->setValue(0.7f);

    // Attached before its switch exists anywhere: no page.
    frame->addView(nested);
    EXPECT_FALSE(container->hasChildren());
    // Detached so it can be attached again after the remote panel.
    frame->removeView(nested, false);

    // With the remote panel attached first, the search through the frame finds its control, and
    // the page follows its 0.7.
    frame->addView(remote);
    frame->addView(nested);
    EXPECT_EQ(pages(container), Strings{"p2"});
    control->setValue(0.f);
    settle();
    EXPECT_EQ(pages(container), Strings{"p0"});
}

TEST_F(ViewSwitch, APageThatShowsItselfIsNotNestedWithoutEnd)
{
    // "loop" as the page of its own switch container: refused, the container stays empty.
    CViewContainer* const loop = buildPanel("loop");
    frame->addView(loop);
    auto* const container = dynamic_cast<UIViewSwitchContainer*>(loop->childAt(1));
    EXPECT_FALSE(container->hasChildren());
    // With two names, 1.0 clamps to index 1, which is p0.
    dynamic_cast<CControl*>(loop->childAt(0))->setValue(1.f);
    EXPECT_EQ(pages(container), Strings{"p0"});

    // Shown one level down, "loop" is built once; its own container refuses it again.
    CViewContainer* const outer = buildPanel("outer");
    frame->addView(outer);
    auto* const outerContainer = dynamic_cast<UIViewSwitchContainer*>(outer->childAt(1));
    ASSERT_EQ(outerContainer->childCount(), 1);
    auto* const page = dynamic_cast<CViewContainer*>(outerContainer->childAt(0));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(dynamic_cast<CViewContainer*>(page->childAt(1))->hasChildren());
}

TEST_F(ViewSwitch, DetachingEmptiesAndStopsFollowing)
{
    CViewContainer* const panel = buildPanel("panel");
    auto* const button = dynamic_cast<CControl*>(panel->childAt(0));
    auto* const container = dynamic_cast<UIViewSwitchContainer*>(panel->childAt(1));
    auto* const switcher = dynamic_cast<UIDescriptionViewSwitchController*>(container->getController());
    ASSERT_NE(switcher, nullptr);
    frame->addView(panel);
    // The fade is still running when the panel is detached.
    button->setValue(0.5f);   // detached in the middle of the exchange
    // The count while the controller follows the button.
    const int32 followedCount = button->referenceCount();

    // Detaching drops the pages, removes the dependent, clears the switch control and gives back
    // the single reference the controller held.
    frame->removeView(panel, false);
    EXPECT_FALSE(container->hasChildren());
    EXPECT_EQ(button->dependentCount(), 0u);
    EXPECT_EQ(switcher->getSwitchControl(), nullptr);
    EXPECT_EQ(button->referenceCount(), followedCount - 1);
    const size_t builds = controller.built.size();
    // Once detached, value changes build nothing.
    button->setValue(1.f);
    EXPECT_EQ(controller.built.size(), builds);
    // Already detached, so removed reports false.
    EXPECT_FALSE(container->removed(panel));   // not attached any more

    // Attached again: the page of the current value, built afresh.
    frame->addView(panel);
    EXPECT_EQ(pages(container), Strings{"p2"});
}

TEST_F(ViewSwitch, ADestroyedContainerLeavesNoDependentBehind)
{
    // A hierarchy built by hand with no frame, so attached is called directly below.
    CViewContainer* const holder = new CViewContainer(CRect(0, 0, 100, 100));
    CControl* const control = new COnOffButton(CRect(0, 0, 10, 10), nullptr, 7);
    holder->addView(control);
    const int32 heldCount = control->referenceCount();

    auto* const container = new UIViewSwitchContainer(CRect(0, 0, 50, 50));
    auto* const switcher = new UIDescriptionViewSwitchController(container, description.description, nullptr);
    switcher->setTemplateNames("p0,p1");
    // 7 matches the tag the button was constructed with.
    switcher->setSwitchControlTag(7);
    ASSERT_TRUE(container->attached(holder));   // as a parent would, and never detached
    EXPECT_EQ(pages(container), Strings{"p0"});
    EXPECT_EQ(control->dependentCount(), 1u);
    // Following the control takes one reference and one dependent, and releasing the container
    // must undo both.
    EXPECT_EQ(control->referenceCount(), heldCount + 1);

    container->release();
    EXPECT_EQ(control->dependentCount(), 0u);
    EXPECT_EQ(control->referenceCount(), heldCount);
    control->setValue(1.f);   // would reach a freed controller
    holder->release();
}

TEST_F(ViewSwitch, TemplateNamesAndControllerOwnership)
{
    auto* const container = new UIViewSwitchContainer(CRect(0, 0, 50, 50));
    auto* const first = new UIDescriptionViewSwitchController(container, description.description, &controller);
    EXPECT_EQ(container->getController(), first);
    // Names are split on commas only. Nothing is trimmed and empty pieces are kept, so "a," gives
    // a trailing empty name and "" gives one empty name.
    const std::pair<const char*, Strings> cases[] = {
        {"a", {"a"}},           {"a,", {"a", ""}},        {"a,,b", {"a", "", "b"}},
        {" a , b", {" a ", " b"}}, {"", {""}},
    };
    for (const auto& [text, names] : cases) {
        first->setTemplateNames(text);
        EXPECT_EQ(first->getTemplateNames(), names) << text;
    }
    // Null gives no names at all, so even index 0 builds nothing.
    first->setTemplateNames(nullptr);
    EXPECT_TRUE(first->getTemplateNames().empty());
    EXPECT_EQ(first->createViewForIndex(0), nullptr);

    // Index 1 is an empty name and index 2 an unknown template. Both give null, just as the
    // out-of-range -1 and 3 do.
    first->setTemplateNames("p0,,nowhere");
    for (int32 index : {-1, 1, 2, 3})
        EXPECT_EQ(first->createViewForIndex(index), nullptr) << index;
    CView* const page = first->createViewForIndex(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(controller.built, Strings{"p0"});   // built under the controller in charge
    page->release();

    // Without a controller or a view for the index, the page stays.
    container->setCurrentViewIndex(0);
    EXPECT_EQ(pages(container), Strings{"p0"});
    // Index 2 ("nowhere") yields no view, so p0 stays and the index stays 0.
    container->setCurrentViewIndex(2);
    EXPECT_EQ(pages(container), Strings{"p0"});
    EXPECT_EQ(container->getCurrentViewIndex(), 0);

    // A copy gets a controller of its own with the same settings.
    first->setSwitchControlTag(7);
    auto* const copy = static_cast<UIViewSwitchContainer*>(container->clone());
    auto* const copied = dynamic_cast<UIDescriptionViewSwitchController*>(copy->getController());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, first);
    EXPECT_EQ(copied->getTemplateNames(), first->getTemplateNames());
    EXPECT_EQ(copied->getSwitchControlTag(), 7);
    EXPECT_EQ(copied->getDescription(), description.description);
    EXPECT_EQ(copied->getControllerInCharge(), &controller);
    copy->release();

    // A new controller replaces (and releases) the old one.
    first->retain();
    auto* const second = new UIDescriptionViewSwitchController(container, description.description, nullptr);
    EXPECT_EQ(container->getController(), second);
    EXPECT_EQ(first->referenceCount(), 1);
    first->release();
    container->release();
}

TEST_F(ViewSwitch, TheCreatorSetsNamesAndSwitchTag)
{
    UIViewFactory factory;
    const IViewCreator* const creator = UIViewFactory::creatorFor("UIViewSwitchContainer");
    ASSERT_NE(creator, nullptr);
    UIAttributes attributes = UIDescTest::makeAttributes(
        {{"template-names", "p0,p1"}, {"template-switch-control", "page"}, {"size", "80,40"}});
    CView* const view = factory.createViewByName("UIViewSwitchContainer", attributes, description.description);
    auto* const switcher =
        dynamic_cast<UIDescriptionViewSwitchController*>(static_cast<UIViewSwitchContainer*>(view)->getController());
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->getTemplateNames(), (Strings{"p0", "p1"}));
    // "page" becomes 7 through the description's control-tags section.
    EXPECT_EQ(switcher->getSwitchControlTag(), 7);
    EXPECT_EQ(view->viewSize(), CRect(0, 0, 80, 40));
    const auto written = UIDescTest::writeBack(view, "UIViewSwitchContainer", description.description);
    EXPECT_EQ(written.at("template-names"), "p0,p1");
    EXPECT_EQ(written.at("template-switch-control"), "page");

    // No decimal fallback: an unknown name is no tag; and no name is written for none.
    factory.applyAttributeValues(view, UIDescTest::makeAttributes({{"template-switch-control", "7"},
                                                                   {"template-names", ""}}),
                                 description.description);
    EXPECT_EQ(switcher->getSwitchControlTag(), -1);
    std::string value = "kept";
    EXPECT_TRUE(creator->getAttributeValue(view, "template-switch-control", value, description.description));
    EXPECT_EQ(value, "kept");
    // With no names left, the getter writes an empty string.
    switcher->setTemplateNames(nullptr);
    EXPECT_TRUE(creator->getAttributeValue(view, "template-names", value, description.description));
    EXPECT_EQ(value, "");
    view->release();

    // Without a description behind it: a container with no switch controller, whose
    // attributes are ignored and not written.
    LatticeTest::FakePlatformScope fake;
    // Without a description no switch controller is made. Template attributes are dropped and the
    // getter returns false, but the size is still applied.
    CView* const bare = factory.createViewByName("UIViewSwitchContainer", attributes, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(static_cast<UIViewSwitchContainer*>(bare)->getController(), nullptr);
    EXPECT_FALSE(creator->getAttributeValue(bare, "template-names", value, nullptr));
    EXPECT_EQ(bare->viewSize(), CRect(0, 0, 80, 40));
    bare->release();
}

} // namespace
