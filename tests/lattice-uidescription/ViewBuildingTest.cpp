// Lookups and building views from templates under a recording controller.
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

using namespace Lattice;
using UIDescTest::attributeText;
using UIDescTest::creatorLog;
using UIDescTest::summary;
using UIDescTest::TextDescription;
using UIDescTest::wrap;

namespace {

// Views marked "drop" are given up.
CView* dropMarked(CView* view, const UIAttributes& attributes)
{
    // Gives up views whose mark is "drop": it releases the view and returns null so that the
    // building code leaves it out. Any other view is passed through unchanged.
    const std::string* const mark = attributes.getAttributeValue("mark");
    if (mark && *mark == "drop") {
        view->release();
        return nullptr;
    }
    return view;
}

// Counts its own destruction through a shared int. This lets the test see when the description
// disposes of a sub-controller.
struct CountedController : CBaseObject, IController
{
    explicit CountedController(int* destroyed) : destroyed(destroyed) {}
    ~CountedController() override { ++*destroyed; }
    void valueChanged(CControl*) override {}
    // A sub-controller in charge verifies its own node.
    CView* verifyView(CView* view, const UIAttributes& attributes, IUIDescription*) override
    {
        return dropMarked(view, attributes);
    }
    int* destroyed;
};

// Makes a view itself for "made-by"="controller", drops views marked "drop",
// answers tags from a table and hands out counted sub-controllers.
struct RecordingController : CBaseObject, IController
{
    void valueChanged(CControl*) override {}
    // Records each query as "name/registeredTag". It answers 77 when the name has no registered
    // tag (-1) and otherwise returns the registered tag. The method is const, which is why
    // tagQueries is mutable.
    int32 getTagForName(UTF8StringPtr name, int32 registeredTag) const override
    {
        tagQueries.push_back(std::string(name) + "/" + std::to_string(registeredTag));
        return registeredTag == -1 ? 77 : registeredTag;
    }
    CView* createView(const UIAttributes& attributes, IUIDescription* description) override
    {
        // An "ask-tag" attribute makes the controller ask the description during building. The
        // description then consults the controller in charge, so a query goes through
        // getTagForName above.
        if (const std::string* const tagName = attributes.getAttributeValue("ask-tag"))
            answeredTags.push_back(description->getTagForName(tagName->c_str()));
        // Records whether the description's current controller is a different one while this
        // controller is building.
        if (description->getController() != this)
            foreignControllerSeen = true;
        const std::string* const madeBy = attributes.getAttributeValue("made-by");
        // Makes a 3x3 view only for made-by="controller". Returning null otherwise leaves the
        // creators to build the view.
        return madeBy && *madeBy == "controller" ? new CView(CRect(0, 0, 3, 3)) : nullptr;
    }
    CView* verifyView(CView* view, const UIAttributes& attributes, IUIDescription*) override
    {
        return dropMarked(view, attributes);
    }
    // Counts each sub-controller handed out. Its destruction is counted in subControllersDestroyed
    // through the pointer.
    IController* createSubController(UTF8StringPtr, IUIDescription*) override
    {
        ++subControllersMade;
        return new CountedController(&subControllersDestroyed);
    }

    mutable std::vector<std::string> tagQueries;
    std::vector<int32> answeredTags;
    bool foreignControllerSeen = false;
    int subControllersMade = 0;
    int subControllersDestroyed = 0;
};

struct Building : ::testing::Test
{
    // The creator log is shared by the whole program, so it is cleared here to leave each test
    // with only its own applies.
    void SetUp() override
    {
        UIDescTest::registerStubCreators();
        creatorLog().clear();
    }
    RecordingController controller;
};

CViewContainer* asContainer(CView* view)
{
    return dynamic_cast<CViewContainer*>(view);
}

// A view node with template="panel" builds the panel template's own view and its leaf. The node's
// attributes, here origin, are applied through the creator chain, TestPanel and then
// TestPanelBase. The node's own two children are not built. The template attribute is stored with
// a trailing zero byte, so "main" takes 5 bytes.
TEST_F(Building, ATemplateReferenceAppliesTheNodesAttributesToTheTemplatesView)
{
    TextDescription description(wrap(
        "<template name=\"panel\" class=\"TestPanel\"><view class=\"TestLeaf\"/></template>"
        "<template name=\"main\" class=\"TestPanel\">"
        "<view template=\"panel\" origin=\"5, 6\"><view class=\"TestLeaf\"/><view/></view></template>"));
    ASSERT_TRUE(description.parse());
    CView* const view = description->createView("main", &controller);
    ASSERT_NE(asContainer(view), nullptr);
    EXPECT_EQ(attributeText(view, kCViewTemplateAttribute), std::string("main\0", 5));
    ASSERT_EQ(asContainer(view)->childCount(), 1);
    CView* const panel = asContainer(view)->childAt(0);
    EXPECT_EQ(attributeText(panel, kCViewTemplateAttribute), std::string("panel\0", 6));
    ASSERT_NE(asContainer(panel), nullptr);
    EXPECT_EQ(asContainer(panel)->childCount(), 1);   // the node's own children are not built
    const std::vector<std::string>& log = creatorLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "TestPanel:origin=5, 6"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "TestPanelBase:origin=5, 6"), log.end());
    // The description holds a controller only during createView, so afterwards it reports none.
    EXPECT_EQ(description->getController(), nullptr);   // only while building
    EXPECT_FALSE(controller.foreignControllerSeen);
    view->release();

    // An unknown template name gives no view. getTemplateAttributes returns a template's
    // attributes, or null for an unknown name.
    EXPECT_EQ(description->createView("unknown", &controller), nullptr);
    ASSERT_NE(description->getTemplateAttributes("panel"), nullptr);
    EXPECT_EQ(*description->getTemplateAttributes("panel")->getAttributeValue("class"), "TestPanel");
    EXPECT_EQ(description->getTemplateAttributes("unknown"), nullptr);
}

// Nodes with an unknown class or no class become containers. A view made by the controller is kept
// as it is, 3 wide and not a container. It still gets its class's creator attribute, and
// TestLeaf's apply logs "mark=c".
TEST_F(Building, NodesWithoutAKnownClassBecomeContainers)
{
    TextDescription description(wrap("<template name=\"t\"><view class=\"NoSuchClass\"/><view/>"
                                     "<view made-by=\"controller\" class=\"TestLeaf\" mark=\"c\"/></template>"));
    ASSERT_TRUE(description.parse());
    CView* const view = description->createView("t", &controller);
    ASSERT_NE(asContainer(view), nullptr);
    ASSERT_EQ(asContainer(view)->childCount(), 3);
    EXPECT_NE(asContainer(asContainer(view)->childAt(0)), nullptr);
    EXPECT_NE(asContainer(asContainer(view)->childAt(1)), nullptr);
    // The controller's own view gets its class's chain.
    CView* const made = asContainer(view)->childAt(2);
    EXPECT_EQ(asContainer(made), nullptr);
    EXPECT_EQ(made->viewSize().getWidth(), 3);
    EXPECT_EQ(attributeText(made, kCViewCreatorAttribute), std::string("TestLeaf\0", 9));
    const std::vector<std::string>& log = creatorLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "TestLeaf:mark=c"), log.end());
    view->release();
}

// An attribute child's id is either four characters or a decimal number, and the number is used as
// the tag itself. The value is stored with a trailing zero byte. Id 0, or a child with no value,
// stores nothing. The controller attribute stays unset and the creator attribute keeps the
// creator's name, so none of the later children reach those two.
TEST_F(Building, AttributeChildrenAreStoredButNeverTheToolkitsOwn)
{
    TextDescription description(wrap(
        "<template name=\"t\" class=\"TestLeaf\">"
        "<attribute id=\"abcd\" value=\"xy\"/><attribute id=\"1717986918\" value=\"n\"/>"
        "<attribute id=\"0\" value=\"zero\"/><attribute id=\"none\"/>"
        "<attribute id=\"ictr\" value=\"1234567\"/><attribute id=\"1768125554\" value=\"1234567\"/>"
        "<attribute id=\"cvcr\" value=\"TestPanel\"/><attribute id=\"1668703090\" value=\"TestPanel\"/>"
        "</template>"));
    ASSERT_TRUE(description.parse());
    CView* const view = description->createView("t", &controller);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(attributeText(view, fourCharCode("abcd")), std::string("xy\0", 3));
    EXPECT_EQ(attributeText(view, 1717986918u), std::string("n\0", 2));
    EXPECT_EQ(attributeText(view, 0), "<none>");
    EXPECT_EQ(attributeText(view, fourCharCode("none")), "<none>");
    EXPECT_EQ(attributeText(view, kCViewControllerAttribute), "<none>");
    EXPECT_EQ(attributeText(view, kCViewCreatorAttribute), std::string("TestLeaf\0", 9));
    view->release();
}

// The first leaf is dropped by the controller's verifyView. The panel gets a sub-controller, which
// verifies its inner leaf and keeps it. The last leaf gets a second sub-controller, but that
// controller drops its node, so it is destroyed at once. The kept sub-controller goes when the
// view tree is released.
TEST_F(Building, VerifyAndSubControllers)
{
    TextDescription description(wrap(
        "<template name=\"t\" class=\"TestPanel\">"
        "<view class=\"TestLeaf\" mark=\"drop\"/>"
        "<view class=\"TestPanel\" sub-controller=\"inner\"><view class=\"TestLeaf\"/></view>"
        "<view class=\"TestLeaf\" sub-controller=\"dropped\" mark=\"drop\"/>"
        "</template>"));
    ASSERT_TRUE(description.parse());
    CView* const view = description->createView("t", &controller);
    ASSERT_NE(asContainer(view), nullptr);
    ASSERT_EQ(asContainer(view)->childCount(), 1);
    EXPECT_EQ(controller.subControllersMade, 2);
    EXPECT_EQ(controller.subControllersDestroyed, 1);   // the one whose node yielded no view
    CView* const owner = asContainer(view)->childAt(0);
    EXPECT_NE(owner->controllerOf(false), nullptr);
    view->release();
    EXPECT_EQ(controller.subControllersDestroyed, 2);
}

// A template that refers to itself gives no view. For the cycle a -> b -> a, the inner reference
// to "a" yields nothing while "a" is being built, so "b" keeps only its leaf. The marks are
// cleared after the build, so building "a" again succeeds.
TEST_F(Building, TemplatesThatReferToThemselvesYieldNoView)
{
    TextDescription description(wrap(
        "<template name=\"self\" template=\"self\"/>"
        "<template name=\"a\" class=\"TestPanel\"><view template=\"b\"/></template>"
        "<template name=\"b\" class=\"TestPanel\"><view template=\"a\"/><view class=\"TestLeaf\"/></template>"));
    ASSERT_TRUE(description.parse());
    EXPECT_EQ(description->createView("self", &controller), nullptr);
    CView* const a = description->createView("a", &controller);
    ASSERT_NE(asContainer(a), nullptr);
    ASSERT_EQ(asContainer(a)->childCount(), 1);
    CViewContainer* const b = asContainer(asContainer(a)->childAt(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->childCount(), 1);   // only the leaf: "a" is being built
    a->release();
    CView* const again = description->createView("a", &controller);   // nothing stays marked
    EXPECT_NE(again, nullptr);
    again->release();
}

// Outside a build the description answers from its control-tags itself. A quoted tag becomes
// fourCharCode, and an unknown name gives -1. Reverse lookup of 9 finds an equal node that has no
// name, so it returns null.
TEST_F(Building, TagsAskTheControllerInCharge)
{
    TextDescription description(wrap(
        "<control-tags><control-tag name=\"gain\" tag=\"5\"/><control-tag name=\"quoted\" tag=\"'abcd'\"/>"
        "<control-tag tag=\"9\"/></control-tags>"
        "<template name=\"t\" ask-tag=\"gain\"><view ask-tag=\"unknown\"/></template>"));
    ASSERT_TRUE(description.parse());
    EXPECT_EQ(description->getTagForName("gain"), 5);   // no controller outside building
    EXPECT_EQ(description->getTagForName("quoted"), int32(fourCharCode("abcd")));
    EXPECT_EQ(description->getTagForName("unknown"), -1);
    EXPECT_STREQ(description->lookupControlTagName(5), "gain");
    EXPECT_EQ(description->lookupControlTagName(9), nullptr);   // the equal node has no name
    EXPECT_EQ(description->lookupControlTagName(6), nullptr);
    CView* const view = description->createView("t", &controller);
    // During the build the controller is asked with each registered tag. "gain" keeps 5, and
    // "unknown" arrives as -1 and is answered as 77.
    EXPECT_EQ(controller.tagQueries, (std::vector<std::string>{"gain/5", "unknown/-1"}));
    EXPECT_EQ(controller.answeredTags, (std::vector<int32>{5, 77}));
    view->release();
    EXPECT_EQ(description->getControlListener("x"), nullptr);
}

TEST_F(Building, LookupsAddTheSectionsTheyMiss)
{
    // A read that stopped early has no built-ins and no colours section.
    TextDescription description(wrap("<template name=\"t\"/><nonsense/>"));
    EXPECT_FALSE(description.parse());
    CColor color;
    EXPECT_TRUE(description->getColor("#00ff00", color));
    EXPECT_EQ(color, CColor(0, 255, 0, 255));
    EXPECT_EQ(summary(description->getRootNode()), "lattice-ui-description[template colors]");
    CColor untouched(1, 2, 3, 4);
    EXPECT_FALSE(description->getColor("nocolour", untouched));
    EXPECT_EQ(untouched, CColor(1, 2, 3, 4));
    EXPECT_EQ(description->getBitmap("none"), nullptr);
    EXPECT_EQ(description->getFont("none"), nullptr);
    EXPECT_EQ(description->lookupColorName(color), nullptr);
    EXPECT_EQ(summary(description->getRootNode()), "lattice-ui-description[template colors bitmaps fonts]");

    // A description that was never read has no root node. Nothing can be added to it and no view
    // is built, but a "#" colour string still parses.
    UIDescription* const empty = new UIDescription("never-read");
    EXPECT_EQ(empty->getOrCreateTopLevelNode("colors"), nullptr);
    EXPECT_EQ(empty->createView("t", &controller), nullptr);
    EXPECT_TRUE(empty->getColor("#000000", color));
    empty->release();
}

// What a description shared between threads is given before it is shared.
TEST_F(Building, WithItsLookupSectionsAddedNoLookupOrBuildChangesTheTopLevel)
{
    TextDescription description(wrap("<template name=\"t\"><view ask-tag=\"gain\"/></template><nonsense/>"));
    EXPECT_FALSE(description.parse());
    // Appends bitmaps, fonts, colors and control-tags after what was read. After that, none of the
    // lookups below and no build adds a section, and a second call adds no duplicates. On a
    // description that was never read, the root stays null.
    description->addLookupSections();
    const std::string complete = "lattice-ui-description[template[view] bitmaps fonts colors control-tags]";
    EXPECT_EQ(summary(description->getRootNode()), complete);
    CColor color;
    description->getColor("none", color);
    description->getBitmap("none");
    description->getFont("none");
    description->getTagForName("none");
    description->lookupColorName(color);
    description->lookupControlTagName(1);
    CView* const view = description->createView("t", &controller);
    ASSERT_NE(view, nullptr);
    view->release();
    // No control-tag named "gain" exists, so the controller answers -1 with 77.
    EXPECT_EQ(controller.answeredTags, std::vector<int32>{77});   // asked while building
    description->addLookupSections();
    EXPECT_EQ(summary(description->getRootNode()), complete);

    UIDescription* const empty = new UIDescription("never-read");
    empty->addLookupSections();
    EXPECT_EQ(empty->getRootNode(), nullptr);
    empty->release();
}

TEST_F(Building, ReverseLookups)
{
    LatticeTest::FakePlatformScope platform;
    TextDescription description(wrap(
        "<bitmaps><bitmap name=\"knob\" path=\"knob.png\"/><bitmap path=\"anon.png\"/></bitmaps>"
        "<colors><color name=\"first\" rgb=\"#102030\"/><color name=\"second\" rgb=\"#102030\"/>"
        "<color rgb=\"#405060\"/><font name=\"wrong kind\"/></colors>"
        "<fonts><font name=\"nameless\"/><font name=\"label\" font-name=\"Arial\" size=\"10\" bold=\"true\"/></fonts>"));
    // Reading stops at the font inside colors, so the bitmaps and colors before it are usable but
    // the fonts section is never read.
    EXPECT_FALSE(description.parse());   // the font among the colours stops it
    CColor color;
    // Of two equal colours the first name is returned. An equal colour with no name gives null.
    EXPECT_STREQ(description->lookupColorName(CColor(16, 32, 48, 255)), "first");
    EXPECT_EQ(description->lookupColorName(CColor(64, 80, 96, 255)), nullptr);
    CBitmap* const knob = description->getBitmap("knob");
    ASSERT_NE(knob, nullptr);
    // getBitmap makes the bitmap once and then returns the same object.
    EXPECT_EQ(description->getBitmap("knob"), knob);
    EXPECT_STREQ(description->lookupBitmapName(knob), "knob");
    CBitmap* const other = new CBitmap(ResourceDescription("knob.png"));
    // lookupBitmapName matches by object, not by path. A separate bitmap for the same file has no
    // name, and bitmapToString then writes its path.
    EXPECT_EQ(description->lookupBitmapName(other), nullptr);
    std::string written;
    EXPECT_TRUE(bitmapToString(other, written, description.description));
    EXPECT_EQ(written, "knob.png");
    other->release();
    EXPECT_EQ(description->getFont("label"), nullptr);   // "fonts" was never read
}

// lookupFontName matches a font by value: name, size and style. Arial 10 bold is "label". Without
// the bold style it matches one of the built-in fonts instead, and at size 13 it matches nothing.
TEST_F(Building, FontLookupsByValue)
{
    TextDescription description(wrap(
        "<fonts><font name=\"nameless\"/><font name=\"label\" font-name=\"Arial\" size=\"10\" bold=\"true\"/>"
        "</fonts>"));
    ASSERT_TRUE(description.parse());
    CFontDesc* const label = description->getFont("label");
    ASSERT_NE(label, nullptr);
    CFontDesc* const same = new CFontDesc("Arial", 10, CFontDesc::kBoldFace);
    EXPECT_STREQ(description->lookupFontName(same), "label");
    same->setStyle(0);
    EXPECT_STREQ(description->lookupFontName(same), "~ NormalFontSmaller");   // a built-in
    same->setSize(13);
    EXPECT_EQ(description->lookupFontName(same), nullptr);
    same->release();
}

} // namespace
