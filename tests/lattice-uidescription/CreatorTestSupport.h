// Shared pieces of the creator tests: the real creators registered once, a
// parsed description with named bitmaps, fonts, colours and control tags on
// the fake platform, views built from attribute lists, and the write-back of
// a whole creator chain for round trips.
#pragma once

#include "lattice/uidescription/ViewCreators.h"
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"
#include "tests/support/FakePlatform.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace UIDescTest {

// Names the tests can use: bitmaps "back" (40 x 20) and "strip" (20 x 60),
// font "label", colours "red" and "half-blue", control tags "gain" 5 and
// "cutoff" 1001.
inline const char* creatorResources()
{
    return "<bitmaps><bitmap name=\"back\" path=\"back.png\"/><bitmap name=\"strip\" path=\"strip.png\"/></bitmaps>"
           "<fonts><font name=\"label\" font-name=\"Arial\" size=\"10\"/></fonts>"
           "<colors><color name=\"red\" rgb=\"#ff0000ff\"/><color name=\"half-blue\" rgb=\"#0000ff80\"/></colors>"
           "<control-tags><control-tag name=\"gain\" tag=\"5\"/><control-tag name=\"cutoff\" tag=\"1001\"/>"
           "</control-tags>";
}

using AttributeList = std::initializer_list<std::pair<const char*, const char*>>;

inline UIAttributes makeAttributes(AttributeList pairs)
{
    UIAttributes attributes;
    for (const auto& pair : pairs)
        attributes.setAttribute(pair.first, pair.second);
    return attributes;
}

// Every attribute of the chain that starts at `viewName` that the view can write back.
inline std::map<std::string, std::string> writeBack(CView* view, const std::string& viewName,
                                                    IUIDescription* description)
{
    std::map<std::string, std::string> values;
    for (const IViewCreator* creator = UIViewFactory::creatorFor(viewName.c_str()); creator;
         creator = UIViewFactory::creatorFor(creator->getBaseViewName())) {
        std::list<std::string> names;
        creator->getAttributeNames(names);
        for (const std::string& name : names) {
            std::string value;
            if (creator->getAttributeValue(view, name, value, description))
                values.emplace(name, value);
        }
    }
    return values;
}

class CreatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerViewCreators(); }
    void SetUp() override
    {
        LatticeTest::FakePlatformScope::addResource("back.png", 40, 20);
        LatticeTest::FakePlatformScope::addResource("strip.png", 20, 60);
        ASSERT_TRUE(description.parse());
    }
    void TearDown() override
    {
        for (CView* view : built)
            view->release();
    }

    IUIDescription* desc() const { return description.description; }

    // Built by the factory from the class name and the attributes; released after the test.
    template <class View = CView>
    View* build(const std::string& className, AttributeList pairs = {})
    {
        UIAttributes attributes = makeAttributes(pairs);
        CView* const view = factory.createViewByName(className, attributes, desc());
        if (view)
            built.push_back(view);
        return dynamic_cast<View*>(view);
    }
    void apply(CView* view, AttributeList pairs)
    {
        factory.applyAttributeValues(view, makeAttributes(pairs), desc());
    }
    // The write-back of one attribute by the creator that owns it in the view's chain.
    std::string written(CView* view, const std::string& viewName, const std::string& name)
    {
        const auto values = writeBack(view, viewName, desc());
        const auto found = values.find(name);
        return found == values.end() ? "<none>" : found->second;
    }
    // Written back, applied to a fresh view and written back again, twice:
    // the second and third trips must agree. Answers the second trip.
    std::map<std::string, std::string> roundTrip(CView* view, const std::string& viewName)
    {
        std::map<std::string, std::string> trips[3];
        trips[0] = writeBack(view, viewName, desc());
        for (int trip = 1; trip < 3; ++trip) {
            UIAttributes attributes;
            for (const auto& entry : trips[trip - 1])
                attributes.setAttribute(entry.first, entry.second);
            CView* const fresh = factory.createViewByName(viewName, attributes, desc());
            if (!fresh)
                return {};
            trips[trip] = writeBack(fresh, viewName, desc());
            fresh->release();
        }
        EXPECT_EQ(trips[1], trips[2]) << viewName;
        return trips[1];
    }
    struct RoundTripCase
    {
        const char* className;
        AttributeList attributes;
    };
    // Each view built from its attributes survives a round trip, with every one of them written back.
    template <size_t N>
    void expectRoundTrips(const RoundTripCase (&cases)[N])
    {
        for (const RoundTripCase& c : cases) {
            CView* const view = build(c.className, c.attributes);
            ASSERT_NE(view, nullptr) << c.className;
            const auto trip = roundTrip(view, c.className);
            for (const auto& pair : c.attributes)
                EXPECT_EQ(trip.count(pair.first), 1u) << c.className << " " << pair.first;
        }
    }
    static std::vector<std::string> listWords(const std::string& viewName, const std::string& name)
    {
        std::list<const std::string*> words;
        std::vector<std::string> result;
        if (const IViewCreator* const creator = UIViewFactory::creatorFor(viewName.c_str()))
            if (creator->getPossibleListValues(name, words))
                for (const std::string* word : words)
                    result.push_back(*word);
        return result;
    }
    static std::vector<std::string> attributeNames(const std::string& viewName)
    {
        std::list<std::string> names;
        if (const IViewCreator* const creator = UIViewFactory::creatorFor(viewName.c_str()))
            creator->getAttributeNames(names);
        return {names.begin(), names.end()};
    }

    LatticeTest::FakePlatformScope platform;
    TextDescription description{wrap(creatorResources())};
    UIViewFactory factory;
    std::vector<CView*> built;
};

} // namespace UIDescTest
