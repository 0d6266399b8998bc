// Value strings and the resource nodes made from attributes.
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/uidescription/UINodes.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lattice;

namespace {

// Builds a heap UIAttributes from name/value pairs. The caller hands it to a node constructor, and
// the tests never free it themselves.
UIAttributes* attributesOf(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    UIAttributes* const attributes = new UIAttributes();
    for (const auto& pair : pairs)
        attributes->setAttribute(pair.first, pair.second);
    return attributes;
}

// Shows the colour rules. A string parses only when it is "#" followed by exactly six or eight
// characters. Each two-character group is read as hex from its leading digits only, and a group
// with no leading digit gives 0. For example, "#f-ffff" reads "f-" as 15, and "#0x1122" reads "0x"
// as 0, "11" as 17 and "22" as 34. Length alone decides success, so "#zzzzzz" parses to black.
TEST(ValueStrings, ColourStrings)
{
    struct Case
    {
        const char* text;
        bool parses;
        CColor color;
    };
    const Case cases[] = {
        {"#ff000080", true, CColor(255, 0, 0, 128)},
        {"#FF0000", true, CColor(255, 0, 0, 255)},
        {"#0a141E", true, CColor(10, 20, 30, 255)},
        {"ff0000", false, {}},
        {"#ff00", false, {}},
        {"#ff0000801", false, {}},
        {"", false, {}},
        {"#zzzzzz", true, CColor(0, 0, 0, 255)},
        {"#f-ffff", true, CColor(15, 255, 255, 255)},   // the group's leading hexadecimal digit
        {"#-1ffff", true, CColor(0, 255, 255, 255)},    // no sign inside a group
        {"# 1ffff", true, CColor(0, 255, 255, 255)},    // no blank either
        {"#0x1122", true, CColor(0, 17, 34, 255)},      // nor a "0x"
    };
    for (const Case& c : cases) {
        // The colour starts at a sentinel so that the test can show a failed parse leaves the
        // output untouched.
        CColor color(1, 2, 3, 4);
        EXPECT_EQ(parseColorString(c.text, color), c.parses) << c.text;
        EXPECT_EQ(color, c.parses ? c.color : CColor(1, 2, 3, 4)) << c.text;
    }
    std::string written;
    // The output is lower-case hex, two digits per channel. Here 16 is written as "10" and alpha
    // 128 as "80".
    colorToString(CColor(255, 0, 16, 128), written, nullptr);
    EXPECT_EQ(written, "#ff001080");
}

// A point needs exactly two comma-separated parts and a rectangle exactly four. Each part is read
// leniently. Leading blanks are skipped and junk such as "x" gives 0. NaN and infinity give 0, so
// no coordinate is ever non-finite. "1e999" clamps to the largest double. "0x10" gives 0, because
// reading stops at the "x". "," holds two empty parts, both 0.
TEST(ValueStrings, PointsAndRectangles)
{
    struct Case
    {
        const char* text;
        bool point;
        CPoint p;
        bool rect;
        CRect r;
    };
    const Case cases[] = {
        {"10,20", true, {10, 20}, false, {}},
        {" 10, 20.5", true, {10, 20.5}, false, {}},
        {"10", false, {}, false, {}},
        {"1,2,3", false, {}, false, {}},
        {"1,2,3,4", false, {}, true, {1, 2, 3, 4}},
        {"1.5e1,-2,x,4", false, {}, true, {15, -2, 0, 4}},
        {"nan,1", true, {0, 1}, false, {}},     // no NaN from a file
        {"inf,2", true, {0, 2}, false, {}},
        {"1e999,2", true, {1.7976931348623157e308, 2}, false, {}},
        {"0x10,1", true, {0, 1}, false, {}},    // no hexadecimal floats
        {",", true, {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        UIAttributes attributes;
        attributes.setAttribute("v", c.text);
        // Each text is tried both as a point and as a rectangle. The -7 sentinels show that the
        // shape that does not match writes nothing.
        CPoint point(-7, -7);
        CRect rect(-7, -7, -7, -7);
        EXPECT_EQ(attributes.getPointAttribute("v", point), c.point) << c.text;
        EXPECT_EQ(point, c.point ? c.p : CPoint(-7, -7)) << c.text;
        EXPECT_EQ(attributes.getRectAttribute("v", rect), c.rect) << c.text;
        EXPECT_EQ(rect, c.rect ? c.r : CRect(-7, -7, -7, -7)) << c.text;
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << c.text;
    }
    CPoint untouched(3, 4);
    // A missing attribute returns false.
    EXPECT_FALSE(UIAttributes().getPointAttribute("missing", untouched));

    std::string text;
    // The two coordinates are joined by ", " in a short general number format. That is why 1200000
    // becomes "1.2e+06".
    pointToString(CPoint(100, 0.5), text);
    EXPECT_EQ(text, "100, 0.5");
    pointToString(CPoint(1200000, -3), text);
    EXPECT_EQ(text, "1.2e+06, -3");
}

// readLeadingInteger skips leading blanks and accepts one sign only when digits follow at once ("-
// 3" gives 0). It stops at the first non-digit ("12.5" gives 12) and clamps to the int32 range.
// readLeadingDecimal also takes a fraction and an exponent. An unfinished exponent is ignored
// ("3e" gives 3), infinity text gives 0, and "-1e400" clamps to the lowest finite double.
TEST(ValueStrings, Numbers)
{
    EXPECT_EQ(readLeadingInteger("  -42abc"), -42);
    EXPECT_EQ(readLeadingInteger("+7"), 7);
    EXPECT_EQ(readLeadingInteger("12.5"), 12);
    EXPECT_EQ(readLeadingInteger("abc"), 0);
    EXPECT_EQ(readLeadingInteger("- 3"), 0);
    EXPECT_EQ(readLeadingInteger("99999999999"), 2147483647);
    EXPECT_EQ(readLeadingInteger("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(readLeadingInteger("-99999999999999999999"), -2147483647 - 1);
    EXPECT_EQ(readLeadingDecimal(" .5x"), 0.5);
    EXPECT_EQ(readLeadingDecimal("-2.5e2"), -250);
    EXPECT_EQ(readLeadingDecimal("3e"), 3);
    EXPECT_EQ(readLeadingDecimal("."), 0);
    EXPECT_EQ(readLeadingDecimal("-inf"), 0);
    EXPECT_EQ(readLeadingDecimal("-1e400"), -1.7976931348623157e308);
    EXPECT_EQ(numberToString(10000000), "1e+07");
}

// Items are appended after whatever the list already holds. Text is split at commas without
// trimming, so "a, b" keeps " b". The empty piece after a final comma is dropped: "Helvetica,"
// gives one item, and "," gives a single empty item. Empty text adds nothing but still returns
// true.
TEST(ValueStrings, StringListsAppendUntrimmedItems)
{
    struct Case
    {
        const char* text;
        std::list<std::string> items;
    };
    const Case cases[] = {
        {"Helvetica,Arial", {"Helvetica", "Arial"}},
        {"Helvetica,", {"Helvetica"}},
        {"a,,b", {"a", "", "b"}},
        {"a, b", {"a", " b"}},
        {"", {}},
        {",", {""}},
    };
    for (const Case& c : cases) {
        UIAttributes attributes;
        attributes.setAttribute("v", c.text);
        std::list<std::string> items{"kept"};
        EXPECT_TRUE(attributes.getStringArrayAttribute("v", items)) << c.text;
        std::list<std::string> expected = c.items;
        expected.push_front("kept");
        EXPECT_EQ(items, expected) << c.text;
    }
    std::list<std::string> none;
    // Only a missing attribute returns false.
    EXPECT_FALSE(UIAttributes().getStringArrayAttribute("v", none));
}

TEST(ValueStrings, AttributePairsKeepTheFirstOfARepeatedName)
{
    // The pairs array is read until a null name or a null value. "c" has a null value, so reading
    // stops there and "d" is never seen. The repeated "b" keeps its first value, "1", which leaves
    // two entries.
    const char* pairs[] = {"b", "1", "a", "2", "b", "3", "c", nullptr, "d", "4", nullptr};
    UIAttributes attributes(pairs);
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(*attributes.getAttributeValue("b"), "1");
    EXPECT_EQ(attributes.begin()->first, "a");   // ordered bytewise
    EXPECT_EQ(attributes.getAttributeValue("d"), nullptr);   // after the first null value
}

// A tag in single quotes with four characters becomes fourCharCode of those characters. Any other
// text is read as a leading integer clamped to int32. This is why "abc" and the three-character
// "'abc'" both give 0, and "99999999999" gives INT32_MAX.
TEST(Nodes, ControlTags)
{
    struct Case
    {
        const char* text;
        int32 tag;
    };
    const Case cases[] = {
        {"'abcd'", int32(fourCharCode("abcd"))},
        {"42", 42},
        {"abc", 0},
        {"'abc'", 0},
        {"99999999999", 2147483647},
        {"-1", -1},
    };
    for (const Case& c : cases) {
        UIControlTagNode* const node = new UIControlTagNode("control-tag", attributesOf({{"tag", c.text}}));
        EXPECT_EQ(node->getTag(), c.tag) << c.text;
        node->release();
    }
    // A node with no tag attribute reports -1. Because -1 is not kept, the next getTag reads the
    // attribute again and finds the 5 set afterwards.
    UIControlTagNode* const missing = new UIControlTagNode("control-tag");
    EXPECT_EQ(missing->getTag(), -1);
    missing->getAttributes()->setAttribute("tag", "5");
    EXPECT_EQ(missing->getTag(), 5);   // -1 is read again
    missing->release();
}

// A colour starts as opaque white, and each channel is read as an integer wrapped to a byte: "300"
// gives 300 - 256 = 44, "-1" gives 255 and "x" gives 0. rgb is applied after the channels and
// alpha, and it sets alpha to 255, so alpha 7 is lost. rgba is applied after rgb. An rgb value
// that fails to parse leaves the channel values as they are.
TEST(Nodes, Colours)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        CColor color;
    };
    const Case cases[] = {
        {{}, CColor(255, 255, 255, 255)},
        {{{"red", "300"}}, CColor(44, 255, 255, 255)},
        {{{"red", "-1"}, {"green", "x"}}, CColor(255, 0, 255, 255)},
        {{{"rgb", "#0a141e"}, {"alpha", "7"}}, CColor(10, 20, 30, 255)},   // rgb comes after alpha
        {{{"rgb", "#0a141e"}, {"rgba", "#01020304"}}, CColor(1, 2, 3, 4)},
        {{{"blue", "9"}, {"rgb", "nonsense"}}, CColor(255, 255, 9, 255)},
    };
    for (const Case& c : cases) {
        UIColorNode* const node = new UIColorNode("color", attributesOf(c.attributes));
        EXPECT_EQ(node->getColor(), c.color);
        node->getAttributes()->setAttribute("red", "0");
        // The colour is computed on the first getColor and kept. Later attribute edits do not
        // change it, and the clone copies the kept colour, not the edited attribute.
        EXPECT_EQ(node->getColor(), c.color);   // read once
        UIColorNode* const copy = static_cast<UIColorNode*>(node->clone());
        EXPECT_EQ(copy->getColor(), c.color);
        EXPECT_TRUE(copy->matchesClassName("UIColorNode") && copy->matchesClassName("UINode"));
        copy->release();
        node->release();
    }
}

// The size defaults to 12 when absent and is read as a leading integer: " 12.5" gives 12 and "x"
// gives 0. A style flag counts only when its value is exactly "true", so "yes" adds nothing. Each
// of the four true flags adds its own bit.
TEST(Nodes, Fonts)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        const char* name;
        CCoord size;
        int32 style;
    };
    const Case cases[] = {
        {{{"font-name", "Lucida Grande"}}, "Lucida Grande", 12, 0},
        {{{"font-name", "Arial"}, {"size", " 12.5"}, {"bold", "yes"}}, "Arial", 12, 0},
        {{{"font-name", "Arial"}, {"size", "x"}, {"bold", "true"}, {"italic", "true"}, {"underline", "true"},
          {"strike-through", "true"}},
         "Arial", 0, 2 | 4 | 8 | 16},
    };
    for (const Case& c : cases) {
        UIFontNode* const node = new UIFontNode("font", attributesOf(c.attributes));
        CFontDesc* const font = node->getFont();
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->getName(), c.name);
        EXPECT_EQ(font->getSize(), c.size);
        EXPECT_EQ(font->getStyle(), c.style);
        // The font object is made once and then returned again. A clone shares it, which raises
        // its reference count to 2.
        EXPECT_EQ(node->getFont(), font);
        UIFontNode* const copy = static_cast<UIFontNode*>(node->clone());
        EXPECT_EQ(copy->getFont(), font);   // shared
        EXPECT_EQ(font->referenceCount(), 2);
        copy->release();
        node->release();
    }
    // Without a font-name attribute no font is made.
    UIFontNode* const nameless = new UIFontNode("font", attributesOf({{"size", "9"}}));
    EXPECT_EQ(nameless->getFont(), nullptr);
    nameless->release();
}

// setFont drops the size and style attributes the node had, including italic, which the new font
// lacks. It writes font-name, size, bold and underline from the font and keeps unrelated
// attributes such as name and alternative-font-names. The expected string follows the attributes'
// bytewise order.
TEST(Nodes, SetFontRewritesTheAttributes)
{
    UIFontNode* const node = new UIFontNode(
        "font", attributesOf({{"name", "title"}, {"size", "99"}, {"italic", "true"}, {"alternative-font-names", "A,B"}}));
    CFontDesc* const font = new CFontDesc("Arial", 10.5, CFontDesc::kBoldFace | CFontDesc::kUnderlineFace);
    node->setFont(font);
    // The test drops its own reference right away. getFont still returning the font shows the node
    // holds a reference of its own.
    font->release();
    std::string all;
    for (const auto& pair : *node->getAttributes())
        all += pair.first + "=" + pair.second + ";";
    EXPECT_EQ(all, "alternative-font-names=A,B;bold=true;font-name=Arial;name=title;size=10.5;underline=true;");
    EXPECT_EQ(node->getFont(), font);
    node->release();
}

// The fake platform supplies a 20x40 resource for "knob.png". Four nine-part offsets make a
// CNinePartTiledBitmap. Three offsets, or none, give a plain bitmap.
TEST(Nodes, Bitmaps)
{
    LatticeTest::FakePlatformScope platform;
    LatticeTest::FakePlatformScope::addResource("knob.png", 20, 40);
    struct Case
    {
        const char* offsets;
        bool ninePart;
    };
    const Case cases[] = {{nullptr, false}, {"1,2,3,4", true}, {"1,2,3", false}};
    for (const Case& c : cases) {
        UIBitmapNode* const node = new UIBitmapNode("bitmap", attributesOf({{"path", "knob.png"}}));
        if (c.offsets)
            node->getAttributes()->setAttribute("nineparttiled-offsets", c.offsets);
        CBitmap* const bitmap = node->getBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->getHeight(), 40);
        CNinePartTiledBitmap* const tiled = dynamic_cast<CNinePartTiledBitmap*>(bitmap);
        EXPECT_EQ(tiled != nullptr, c.ninePart);
        if (tiled) {
            EXPECT_EQ(tiled->getPartOffsets().left, 1);
            EXPECT_EQ(tiled->getPartOffsets().bottom, 4);
        }
        // The bitmap keeps its own copy of the name beyond the node's life.
        bitmap->retain();
        // Releasing the node first shows that bitmapToString does not depend on the node's
        // attributes.
        node->release();
        std::string written;
        EXPECT_TRUE(bitmapToString(bitmap, written, nullptr));
        EXPECT_EQ(written, "knob.png");
        bitmap->release();
    }
    // A node with no path attribute gives no bitmap.
    UIBitmapNode* const pathless = new UIBitmapNode("bitmap");
    EXPECT_EQ(pathless->getBitmap(), nullptr);
    pathless->release();
    std::string numbered;
    // A bitmap made from a numbered resource is written as that number in decimal.
    CBitmap* const byNumber = new CBitmap(ResourceDescription(128));
    EXPECT_TRUE(bitmapToString(byNumber, numbered, nullptr));
    EXPECT_EQ(numbered, "128");
    byNumber->release();
}

// Adding one node twice to a list takes one reference in total. Trace: the child starts at 1 and
// the retain makes 2. Releasing the parent drops it once, to 1, so the list released that child
// only once. clone copies the children deeply, so the copy's first child is a new node that has
// its own attribute child.
TEST(Nodes, ListsReleaseEachNodeOnceAndCopiesClone)
{
    UINode* const parent = new UINode("template");
    UINode* const child = new UINode("view");
    child->getChildren().add(new UINode("attribute"));
    parent->getChildren().add(child);
    parent->getChildren().add(child);   // twice in one list, one reference
    UINode* const copy = static_cast<UINode*>(parent->clone());
    ASSERT_EQ(copy->getChildren().size(), 2u);
    EXPECT_NE(copy->getChildren().at(0), child);
    EXPECT_EQ(copy->getChildren().at(0)->getChildren().size(), 1u);
    child->retain();
    parent->release();
    EXPECT_EQ(child->referenceCount(), 1);
    child->release();
    copy->release();
}

} // namespace
