// Bold and italic faces of Core Text fonts. The program runs with a font
// configuration (fonts-without-serif-bold.conf) in which DejaVu Serif has its
// regular and italic faces but no bold one.
#include "lattice/core/CFontDesc.h"
#include "lattice/platform/mac/CoreTextFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Lattice;

namespace {

// Before main, so before the first font is looked up.
const bool configured = setenv("FONTCONFIG_FILE", FONT_FACES_CONFIG, 1) == 0;

struct Face
{
    bool made = false;
    std::string family;
    bool bold = false;
    bool italic = false;
};

Face faceOf(const char* name, int32 style)
{
    CoreTextFont* const font = new CoreTextFont(name, 12, style);
    Face face;
    if (CTFontRef const ref = font->getFontRef()) {
        face.made = true;
        CFStringRef const family = CTFontCopyFamilyName(ref);
        char text[256] = {};
        CFStringGetCString(family, text, sizeof(text), kCFStringEncodingUTF8);
        CFRelease(family);
        face.family = text;
        const CTFontSymbolicTraits traits = CTFontGetSymbolicTraits(ref);
        face.bold = (traits & kCTFontBoldTrait) != 0;
        face.italic = (traits & kCTFontItalicTrait) != 0;
    }
    font->release();
    return face;
}

TEST(FontFaces, AFamilyWithoutBoldKeepsItsRegularFaceAndStillGetsItalic)
{
    const int32 bold = CFontDesc::kBoldFace;
    const int32 italic = CFontDesc::kItalicFace;
    const struct
    {
        const char* name;
        int32 style;
        bool bold, italic;
    } cases[] = {
        {"DejaVu Serif", bold, false, false},
        {"DejaVu Serif", bold | italic, false, true},
        {"DejaVu Serif", italic, false, true},
        {"DejaVu Sans", bold | italic, true, true},   // a family with both
    };
    ASSERT_TRUE(configured);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " style " + std::to_string(c.style));
        const Face face = faceOf(c.name, c.style);
        ASSERT_TRUE(face.made);
        EXPECT_EQ(face.family, c.name);
        EXPECT_EQ(face.bold, c.bold);
        EXPECT_EQ(face.italic, c.italic);
    }
}

} // namespace
