// The view factory's registry and creator chains, with stub creators.
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"

#include <gtest/gtest.h>

using namespace Lattice;
using UIDescTest::attributeText;
using UIDescTest::creatorLog;

namespace {

struct Factory : ::testing::Test
{
    // The stub creators are registered again in each test. Because a second registration under a
    // name keeps the first, the repeats change nothing. The log is then cleared so each test sees
    // only its own calls.
    void SetUp() override
    {
        UIDescTest::registerStubCreators();
        creatorLog().clear();
        // "mark" lets each creator's log entry show the attributes it received.
        attributes.setAttribute("mark", "m");
    }
    UIViewFactory factory;
    UIAttributes attributes;
};

TEST_F(Factory, ChainsRunMostDerivedFirstAndRecordTheCreator)
{
    CView* const view = factory.createViewByName("TestPanel", attributes, nullptr);
    ASSERT_NE(dynamic_cast<CViewContainer*>(view), nullptr);
    // The most derived creator runs first, then its base.
    EXPECT_EQ(creatorLog(), (std::vector<std::string>{"TestPanel:mark=m", "TestPanelBase:mark=m"}));
    // The recorded creator name is stored with its trailing NUL: nine characters, ten bytes.
    EXPECT_EQ(attributeText(view, kCViewCreatorAttribute), std::string("TestPanel\0", 10));
    EXPECT_EQ(UIViewFactory::creatorOf(view), UIViewFactory::creatorFor("TestPanel"));
    view->release();

    // An apply that refuses the view ends the chain; the view is still answered.
    creatorLog().clear();
    // Here the apply refuses the view, so the log stays empty even though the view is still
    // returned.
    CView* const refused = factory.createViewByName("TestContainerOnly", attributes, nullptr);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(creatorLog().empty());
    refused->release();

    EXPECT_EQ(factory.createViewByName("NoSuchView", attributes, nullptr), nullptr);
    EXPECT_EQ(UIViewFactory::creatorFor(nullptr), nullptr);
}

TEST_F(Factory, ASecondRegistrationUnderANameKeepsTheFirst)
{
    // The registration is static because the registry keeps a reference to it beyond this test.
    static const UIDescTest::StubCreator intruder("TestPanel", nullptr, false);
    UIViewFactory::registerViewCreator(intruder);
    EXPECT_NE(UIViewFactory::creatorFor("TestPanel"), &intruder);
    CView* const view = factory.createViewByName("TestPanel", attributes, nullptr);
    EXPECT_NE(dynamic_cast<CViewContainer*>(view), nullptr);
    view->release();
}

TEST_F(Factory, ApplyingNeedsARecordedCreator)
{
    CView* const view = new CView(CRect(1, 2, 3, 4));
    // A plain CView has no creator recorded, so the apply fails and calls no creator.
    EXPECT_FALSE(factory.applyAttributeValues(view, attributes, nullptr));
    EXPECT_FALSE(factory.applyAttributesForViewName(view, "NoSuchView", attributes, nullptr));
    EXPECT_TRUE(creatorLog().empty());
    EXPECT_EQ(attributeText(view, kCViewCreatorAttribute), "<none>");

    // Applying by name records the creator on the view. After that, applyAttributeValues finds it
    // and runs the whole chain.
    EXPECT_TRUE(factory.applyAttributesForViewName(view, "TestLeaf", attributes, nullptr));
    EXPECT_EQ(attributeText(view, kCViewCreatorAttribute), std::string("TestLeaf\0", 9));
    creatorLog().clear();
    EXPECT_TRUE(factory.applyAttributeValues(view, attributes, nullptr));
    EXPECT_EQ(creatorLog(), (std::vector<std::string>{"TestLeaf:mark=m", "TestLeafBase:mark=m"}));

    // A name recorded by hand that no creator has finds nothing.
    view->setAttribute(kCViewCreatorAttribute, 4, "abc");
    // A name is recorded as four bytes, "abc" with its NUL.
    EXPECT_FALSE(factory.applyAttributeValues(view, attributes, nullptr));
    view->release();
}

TEST_F(Factory, CreateViewTakesTheClassOrAContainer)
{
    attributes.setAttribute("class", "TestLeaf");
    CView* const leaf = factory.createView(attributes, nullptr);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(dynamic_cast<CViewContainer*>(leaf), nullptr);
    leaf->release();
    // An empty class name yields no view.
    attributes.setAttribute("class", "");
    EXPECT_EQ(factory.createView(attributes, nullptr), nullptr);
}

} // namespace
