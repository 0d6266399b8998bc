/*
 * Checks font descriptions and strings against a fake platform. A font description makes its
 * platform font on first request and keeps it only while setName is given the same name; a size or
 * style set, even to the same value, or a new name drops it. Clones and assignment copy name, size
 * and style but never the platform font, and equality compares those three, with two null names
 * counting as equal. CString is checked to point at the caller's text and keep its platform string
 * in step, and CUtf8Iterator to step one encoded character per next() without passing the end.
 */
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CString.h"
#include "lattice/core/IPlatformFont.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

using namespace Lattice;
using LatticeTest::FakePlatformScope;

TEST(FontDesc, PlatformFontIsKeptForTheSameNameAndDroppedByAnyOtherChange)
{
    // The scope installs the fake platform for this test; the final liveFonts check expects zero,
    // so dropping a platform font must release it, not just forget it.
    FakePlatformScope platform;
    CFontDesc font("Arial", 12, 0);
    IPlatformFont* const first = font.platformFont();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font.platformFont(), first);   // made once

    // setName with the identical name is the one setter that keeps the cached font;
    // existingPlatformFont reads the cache without creating one, unlike platformFont.
    font.setName("Arial");
    EXPECT_EQ(font.existingPlatformFont(), first);
    font.setSize(12);                          // unchanged value still drops it
    EXPECT_EQ(font.existingPlatformFont(), nullptr);
    // platformFont rebuilds the font here so the following setStyle has something to drop.
    ASSERT_NE(font.platformFont(), nullptr);
    font.setStyle(CFontDesc::kBoldFace);
    EXPECT_EQ(font.existingPlatformFont(), nullptr);
    ASSERT_NE(font.platformFont(), nullptr);
    // A different name drops the font rebuilt just above, and with that drop no fake font is left
    // alive.
    font.setName("Helvetica");
    EXPECT_EQ(font.existingPlatformFont(), nullptr);
    EXPECT_EQ(FakePlatformScope::liveFonts(), 0);
}

TEST(FontDesc, CloneIsADistinctDescriptionWithoutPlatformFont)
{
    FakePlatformScope platform;
    CFontDesc font("Arial", 12, CFontDesc::kBoldFace);
    font.platformFont();
    // clone answers the base type, hence the cast; the copy starts with one reference, which the
    // test gives up with release at the end.
    CFontDesc* const copy = static_cast<CFontDesc*>(font.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &font);
    EXPECT_NE(copy->getName(), font.getName());   // its own copy of the name
    EXPECT_STREQ(copy->getName(), "Arial");
    EXPECT_EQ(copy->getSize(), 12);
    EXPECT_EQ(copy->getStyle(), CFontDesc::kBoldFace);
    EXPECT_EQ(copy->referenceCount(), 1);
    EXPECT_EQ(copy->existingPlatformFont(), nullptr);
    // equals compares the description alone, so the copy matches although only the original holds
    // a platform font.
    EXPECT_TRUE(copy->equals(font));
    copy->release();
}

TEST(FontDesc, EqualityAndAssignment)
{
    struct Case
    {
        const char* name;
        CCoord size;
        int32 style;
        bool equal;
    };
    // Each case changes one of name, size and style from the reference, except the first, which
    // matches it in all three.
    const Case cases[] = {
        {"Arial", 12, 0, true},
        {"Arial", 12, CFontDesc::kItalicFace, false},
        {"Arial", 13, 0, false},
        {"Arial Black", 12, 0, false},
    };
    const CFontDesc reference("Arial", 12, 0);
    for (const Case& c : cases) {
        const CFontDesc other(c.name, c.size, c.style);
        // Streaming name, size and style into the failure message shows which case failed.
        EXPECT_EQ(reference.equals(other), c.equal) << c.name << " " << c.size << " " << c.style;
    }
    CFontDesc target("Symbol", 9, 4);
    // assign must overwrite a target that differed from the reference in every field.
    target.assign(reference);
    EXPECT_TRUE(target.equals(reference));
    // Two null names compare equal, but a null name never equals a real one.
    EXPECT_TRUE(CFontDesc(nullptr, 12, 0).equals(CFontDesc(nullptr, 12, 0)));
    EXPECT_FALSE(CFontDesc(nullptr, 12, 0).equals(reference));
    EXPECT_TRUE(target.matchesClassName("CFontDesc"));
}

TEST(FontDesc, NamelessOrUnmakeableFontHasNoPainterAndIsRetried)
{
    FakePlatformScope platform;
    CFontDesc nameless(nullptr, 12, 0);
    // Without a name no platform font is made, and so there is no painter either.
    EXPECT_EQ(nameless.platformFont(), nullptr);
    EXPECT_EQ(nameless.fontPainter(), nullptr);

    // failFonts makes the fake refuse to create fonts; the failure is not remembered, so clearing
    // the flag lets a later call succeed.
    FakePlatformScope::settings().failFonts = true;
    CFontDesc font("Arial", 12, 0);
    EXPECT_EQ(font.fontPainter(), nullptr);
    FakePlatformScope::settings().failFonts = false;
    EXPECT_NE(font.fontPainter(), nullptr);   // the next call tries again
}

TEST(String, RefersToTheCallersTextAndKeepsThePlatformStringInStep)
{
    FakePlatformScope platform;
    const char text[] = "hello";
    // CString keeps the caller's pointer rather than a copy, so the text array must outlive the
    // string.
    CString string(text);
    EXPECT_EQ(string.getText(), text);
    // The dynamic_cast confirms the platform string came from the fake before its recorded value
    // is read.
    auto* const platformString = dynamic_cast<LatticeTest::FakePlatformString*>(string.getPlatformString());
    ASSERT_NE(platformString, nullptr);
    EXPECT_EQ(platformString->value, "hello");
    // Setting null text reaches the same platform string, which the fake then marks as holding no
    // text.
    string.setText(nullptr);
    EXPECT_FALSE(platformString->hasText);
    // CString answers to its base class name but not to its own.
    EXPECT_TRUE(string.matchesClassName("CBaseObject"));
    EXPECT_FALSE(string.matchesClassName("CString"));
}

TEST(Utf8Iterator, StepsByCharacterAndNeverPassesTheEnd)
{
    struct Case
    {
        std::string bytes;
        std::vector<size_t> positions;   // after each next()
    };
    // Offsets expected after successive next() calls; at the end further calls stay put. In the
    // first case the calls move 0 to 1, then two bytes on from 1 to 3, then to 4, and the fourth
    // call stays at 4.
    const Case cases[] = {
        {"\x61\xC3\xA9\x62", {1, 3, 4, 4}},
        {"\xE2\x82\xAC", {3, 3}},                 // three-byte character
        {"\xF0\x9F\x8E\xB9!", {4, 5}},            // four-byte character
        {"a\xE2", {1, 2, 2}},                     // lead byte cut off by the end
        {"\x80zz", {3}},                          // continuation byte: jump to the end
        {"\xFFzz", {3}},
        {"\xF8\x88\x80\x80\x80x", {5, 6}},        // five-byte lead
        {"", {0, 0}},
    };
    for (const Case& c : cases) {
        Lattice::CUtf8Iterator iterator(c.bytes);
        for (size_t expected : c.positions) {
            const uint8_t* const position = iterator.next();
            // next never answers null in these cases, even once the end is reached.
            ASSERT_NE(position, nullptr);
            EXPECT_EQ(size_t(position - iterator.begin()), expected);
        }
    }
}
