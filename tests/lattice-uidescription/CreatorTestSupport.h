// Building controls through the factory from a small description with
// known bitmaps and colours, reading their attributes back, and the round
// trip every attribute of a creator must survive.
#pragma once

#include "lattice/controls/CControl.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/uidescription/creators/KnobCreators.h"
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UIDescTest {

using Attributes = std::vector<std::pair<std::string, std::string>>;

struct ViewReleaser
{
    void operator()(CView* view) const
    {
        if (view)
            view->release();
    }
};
using OwnedView = std::unique_ptr<CView, ViewReleaser>;

inline std::string describe(const Attributes& attributes)
{
    std::string text;
    for (const auto& [name, value] : attributes)
        text += name + "=\"" + value + "\" ";
    return text;
}

inline std::string rgba(const CColor& color)
{
    return std::to_string(color.red) + "," + std::to_string(color.green) + "," + std::to_string(color.blue) + "," +
           std::to_string(color.alpha);
}

inline std::string point(const CPoint& p)
{
    return numberToString(p.x) + "," + numberToString(p.y);
}

inline std::string rect(const CRect& r)
{
    return numberToString(r.left) + "," + numberToString(r.top) + "," + numberToString(r.right) + "," +
           numberToString(r.bottom);
}

// Draws, clicks, drags, turns the wheel and presses the arrow keys: a
// control fed odd settings must take all of it.
inline void exercise(CControl& control)
{
    const CRect size = control.viewSize();
    LatticeTest::RecordingDrawContext context(CRect(0, 0, size.right + 1, size.bottom + 1));
    control.draw(&context);
    for (const CPoint& start : {CPoint(size.left + 2, size.top + 2), CPoint(size.right - 2, size.bottom - 2)}) {
        CPoint where = start;
        control.onMouseDown(where, kLButton);
        where = CPoint(size.left + size.getWidth() / 2, size.bottom + 7);
        control.onMouseMoved(where, kLButton);
        control.onMouseMoved(where, kLButton | kFineAdjustModifier);
        control.onMouseUp(where, kLButton);
        control.draw(&context);
    }
    for (uint8_t key : {uint8_t(12), uint8_t(14), uint8_t(11), uint8_t(13), uint8_t(4)}) {
        AxoKeyCode code = {0, key, 0, {0, 0}};
        control.onKeyDown(code);
        control.onKeyUp(code);
    }
    control.onWheel(CPoint(size.left + 1, size.top + 1), 1.f, 0);
    control.draw(&context);
}

// Bitmaps "strip" (20 x 200), "handle" (8 x 6) and "off" (10 x 100) and a
// colour "red", over the fake platform; every real creator registered.
class CreatorFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        LatticeTest::FakePlatformScope::addResource("strip.png", 20, 200);
        LatticeTest::FakePlatformScope::addResource("handle.png", 8, 6);
        LatticeTest::FakePlatformScope::addResource("off.png", 10, 100);
        Lattice::UIViewCreator::registerKnobAndBitmapControlCreators();
        text = std::make_unique<TextDescription>(wrap(
            "<bitmaps><bitmap name=\"strip\" path=\"strip.png\"/><bitmap name=\"handle\" path=\"handle.png\"/>"
            "<bitmap name=\"off\" path=\"off.png\"/></bitmaps>"
            "<colors><color name=\"red\" rgb=\"#ff0000\"/></colors>"));
        ASSERT_TRUE(text->parse());
        description = text->description;
    }
    void TearDown() override { text.reset(); }

    static UIAttributes attributes(const Attributes& pairs)
    {
        UIAttributes made;
        for (const auto& [name, value] : pairs)
            made.setAttribute(name, value);
        return made;
    }
    static const IViewCreator* creator(const char* viewName)
    {
        const IViewCreator* const found = UIViewFactory::creatorFor(viewName);
        EXPECT_NE(found, nullptr) << viewName;
        return found;
    }

    // Through the factory: the whole chain of the view name.
    OwnedView build(const char* viewName, const Attributes& pairs)
    {
        return OwnedView(factory.createViewByName(viewName, attributes(pairs), description));
    }
    // One creator's apply alone.
    bool apply(const char* viewName, CView* view, const Attributes& pairs)
    {
        return creator(viewName)->apply(view, attributes(pairs), description);
    }
    std::string valueOf(const char* viewName, CView* view, const std::string& name)
    {
        std::string value = "<unanswered>";
        if (!creator(viewName)->getAttributeValue(view, name, value, description))
            return "<false>";
        return value;
    }
    std::vector<std::string> listWords(const char* viewName, const std::string& name)
    {
        std::list<const std::string*> words;
        std::vector<std::string> result;
        if (!creator(viewName)->getPossibleListValues(name, words))
            return result;
        for (const std::string* word : words)
            result.push_back(*word);
        return result;
    }
    // Each attribute the built view writes back, applied alone to a fresh
    // view, reads back the same string. An answer that leaves the output
    // alone has nothing to carry.
    void expectRoundTrip(const char* viewName, const Attributes& pairs)
    {
        OwnedView source = build(viewName, pairs);
        ASSERT_NE(source, nullptr) << viewName;
        std::list<std::string> names;
        creator(viewName)->getAttributeNames(names);
        for (const std::string& name : names) {
            const std::string unanswered = "<unanswered>";
            std::string written = unanswered;
            if (!creator(viewName)->getAttributeValue(source.get(), name, written, description) ||
                written == unanswered)
                continue;
            OwnedView fresh = build(viewName, {{name, written}});
            EXPECT_EQ(valueOf(viewName, fresh.get(), name), written) << viewName << " " << name;
        }
    }

    LatticeTest::FakePlatformScope platform;
    std::unique_ptr<TextDescription> text;
    UIDescription* description = nullptr;
    UIViewFactory factory;
};

} // namespace UIDescTest
