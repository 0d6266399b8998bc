// Reading description files into the node tree.
#include "lattice/core/CFontDesc.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"

#include <gtest/gtest.h>

using namespace Lattice;
using UIDescTest::summary;
using UIDescTest::TextDescription;
using UIDescTest::wrap;

namespace {

// Builds a template holding `depth` nested empty view elements and passes it through wrap; for
// example, nested(2) gives `<template name="deep"><view><view></view></view></template>` before
// wrapping.
std::string nested(int depth)
{
    std::string text = "<template name=\"deep\">";
    for (int i = 0; i < depth; ++i)
        text += "<view>";
    for (int i = 0; i < depth; ++i)
        text += "</view>";
    return wrap(text + "</template>");
}

TEST(Reader, FixtureTexts)
{
    // One fixture: `what` labels a failure, `text` is the input, `parses` is the expected result
    // of parse(), and `tree` is the expected summary of the root node, where an empty string skips
    // that comparison.
    struct Case
    {
        const char* what;
        std::string text;
        bool parses;
        std::string tree;
    };
    // In these summaries "+8" and "+10" stand for the built-in fonts and colours. They follow the
    // file's own children, and a missing fonts or colors node is created for them. Every failing
    // case stops the tree where reading stopped and adds no built-ins. The two nesting cases mark
    // the boundary between 254 and 255 nested views.
    const Case cases[] = {
        {"a valid file, built-ins after its own fonts",
         wrap("<bitmaps><bitmap name=\"a\" path=\"a.png\"/><bitmap name=\"b\" path=\"b.png\"/></bitmaps>"
              "<fonts><font name=\"f\" font-name=\"Arial\"/></fonts><template name=\"t\"><view/></template>"),
         true, "lattice-ui-description[bitmaps[bitmap bitmap] fonts[font +8] template[view] colors[+10]]"},
        {"junk after the root", wrap("<colors/>") + "<other/>", true,
         "lattice-ui-description[colors[+10] fonts[+8]]"},
        {"a font inside colors",
         wrap("<colors><color name=\"c\" rgb=\"#010203\"/><font name=\"x\"/><color name=\"d\"/></colors>"), false,
         "lattice-ui-description[colors[color]]"},
        {"a refused empty element", wrap("<colors/><nonsense/><fonts/>"), false,
         "lattice-ui-description[colors]"},
        {"a wrapper root with a sibling after the real root",
         "<wrapper><lattice-ui-description><colors/></lattice-ui-description><template name=\"x\"><view/>"
         "</template></wrapper>",
         true, "lattice-ui-description[colors[+10] fonts[+8]]"},
        {"nothing of a root name", "<wrapper><other/></wrapper>", true, "-"},
        {"invalid UTF-8", wrap("<template name=\"\xff\xfe\"/>"), false, "lattice-ui-description"},
        {"a duplicate attribute", wrap("<template name=\"a\" name=\"b\"/>"), false, "lattice-ui-description"},
        {"nesting at the limit", nested(254), true, ""},
        {"nesting past the limit", nested(255), false, ""},
        {"an empty file", "", false, "-"},
        {"a view-list document",
         "<lattice-ui-description-view-list><view class=\"a\"><view/></view><custom><view/></custom>"
         "</lattice-ui-description-view-list>",
         true, "lattice-ui-description-view-list[view[view] custom[view] fonts[+8] colors[+10]]"},
        {"a view list refuses other elements, keeping their node",
         "<lattice-ui-description-view-list><view><bitmaps/></view></lattice-ui-description-view-list>", false,
         "lattice-ui-description-view-list[view[bitmaps]]"},
        {"custom keeps any shape",
         wrap("<custom a=\"1\"><p><q/><bitmaps><font/></bitmaps></p></custom>"), true,
         "lattice-ui-description[custom[p[q bitmaps[font]]] fonts[+8] colors[+10]]"},
        {"text and comments are dropped", wrap("text<!-- note --><colors>more</colors>"), true,
         "lattice-ui-description[colors[+10] fonts[+8]]"},
    };
    for (const Case& c : cases) {
        TextDescription description(c.text);
        EXPECT_EQ(description.parse(), c.parses) << c.what;
        // The nesting cases leave `tree` empty, so only their parse result is checked.
        if (!c.tree.empty()) {
            EXPECT_EQ(summary(description->getRootNode()), c.tree) << c.what;
        }
    }
}

TEST(Reader, ASecondParseReadsNothingAndAddsNoBuiltIns)
{
    TextDescription description(wrap("<colors/>"));
    ASSERT_TRUE(description.parse());
    const std::string before = summary(description->getRootNode());
    // A second parse on a read description answers true without reading again. The unchanged
    // summary shows that no built-ins were appended a second time.
    EXPECT_TRUE(description.parse());
    EXPECT_EQ(summary(description->getRootNode()), before);

    // A partial read keeps its tree, and a later parse answers true.
    TextDescription partial(wrap("<colors/><nonsense/>"));
    EXPECT_FALSE(partial.parse());
    // A failed partial read is not retried: the later call answers true and the tree stays as the
    // first read left it.
    EXPECT_TRUE(partial.parse());
    EXPECT_EQ(summary(partial->getRootNode()), "lattice-ui-description[colors]");
}

TEST(Reader, BuiltInsAreNamedAndCarryTheirValues)
{
    // The file defines a colour under a built-in name, so the lookup must show which definition
    // wins.
    TextDescription description(wrap("<colors><color name=\"~ RedCColor\" rgb=\"#123456\"/></colors>"));
    ASSERT_TRUE(description.parse());
    CColor color;
    ASSERT_TRUE(description->getColor("~ RedCColor", color));
    // The file's rgb value is returned with full alpha, so its own entry is found before the
    // built-in one of the same name.
    EXPECT_EQ(color, CColor(0x12, 0x34, 0x56, 255));   // the file's own comes first
    ASSERT_TRUE(description->getColor("~ TransparentCColor", color));
    // The transparent built-in is white with zero alpha.
    EXPECT_EQ(color, CColor(255, 255, 255, 0));
    CFontDesc* const font = description->getFont("~ NormalFontBig");
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->getName(), "Arial");
    EXPECT_EQ(font->getSize(), 14);
    // lookupFontName maps the font object back to the name it was registered under.
    EXPECT_STREQ(description->lookupFontName(font), "~ NormalFontBig");
}

TEST(Reader, BuiltInColoursFollowTheFilesOwnInTheirFixedOrder)
{
    TextDescription description(wrap("<colors><color name=\"mine\" rgb=\"#123456\"/></colors>"));
    ASSERT_TRUE(description.parse());
    const UINode* const colors = description->getRootNode()->childNamed("colors");
    ASSERT_NE(colors, nullptr);
    std::vector<std::string> listed;
    for (const UINode* child : colors->getChildren()) {
        const std::string* const name = child->getAttributes()->getAttributeValue("name");
        // The file's own colour was given as rgb, so it has no rgba attribute and lists as "-".
        // The built-ins carry rgba strings.
        const std::string* const rgba = child->getAttributes()->getAttributeValue("rgba");
        listed.push_back((name ? *name : "?") + " " + (rgba ? *rgba : "-"));
    }
    const std::vector<std::string> expected = {
        "mine -",
        "~ BlackCColor #000000ff",
        "~ WhiteCColor #ffffffff",
        "~ GreyCColor #7f7f7fff",
        "~ RedCColor #ff0000ff",
        "~ GreenCColor #00ff00ff",
        "~ BlueCColor #0000ffff",
        "~ YellowCColor #ffff00ff",
        "~ CyanCColor #00ffffff",
        "~ MagentaCColor #ff00ffff",
        "~ TransparentCColor #ffffff00",
    };
    EXPECT_EQ(listed, expected);
}

TEST(Reader, FilesComeFromTheBundleOrAnAbsolutePath)
{
    UIDescTest::ScratchFolder folder;
    const std::string path = folder.path("panel.uidesc");
    UIDescTest::writeFile(path, wrap("<control-tags><control-tag name=\"gain\" tag=\"7\"/></control-tags>"));
    // An absolute path to a file outside any bundle is read directly. The description is created
    // with new and given up with release() rather than delete.
    UIDescription* const description = new UIDescription(ResourceDescription(path.c_str()));
    ASSERT_TRUE(description->parse());
    EXPECT_EQ(description->getTagForName("gain"), 7);
    description->release();

    UIDescription* const missing = new UIDescription(ResourceDescription("not-there.uidesc"));
    EXPECT_FALSE(missing->parse());
    // A name that cannot be found makes parse fail and leaves no root node.
    EXPECT_EQ(missing->getRootNode(), nullptr);
    missing->release();
}

} // namespace
