// The six pictures of RQ-7's editor as the bundle carries them, read from
// their file headers (the formats a loaded bitmap does not show), and the
// generator's runs. Their sizes against the layout are checked where the
// compact toolkit loads them (tests/extension-controls).
#include "tests/axoutils/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kResources = std::string(AXO_BUNDLE_DIR) + "/RQ-7.bundle/Contents/Resources/";
const char* const kArtworkFiles[] = {"bmp00229.bmp", "bmp00230.png", "bmp00231.png",
                                     "bmp00233.bmp", "bmp00236.png", "bmp00237.bmp"};

uint32_t little(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + size_t(i)];
    return v;
}

uint32_t big32(const std::vector<unsigned char>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

struct ImageHeader
{
    bool valid = false;
    int64_t width = 0, height = 0;
    bool alpha = false;
    int bitsPerPixel = 0;
    bool bottomUp = false;
    bool compressed = false;
};

ImageHeader headerOf(const std::string& name)
{
    const std::vector<unsigned char> b = readBytes(kResources + name);
    ImageHeader h;
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() > 33 && std::equal(kPngSignature, kPngSignature + 8, b.begin()) &&
        std::string(b.begin() + 12, b.begin() + 16) == "IHDR") {
        constexpr int kRGBAlpha = 6;
        h.valid = true;
        h.width = big32(b, 16);
        h.height = big32(b, 20);
        h.alpha = b[25] == kRGBAlpha;
        h.bitsPerPixel = b[24] * (h.alpha ? 4 : 3);
    } else if (b.size() > 54 && b[0] == 'B' && b[1] == 'M') {
        h.valid = little(b, 2, 4) == b.size();
        h.width = int32_t(little(b, 18, 4));
        const int32_t rows = int32_t(little(b, 22, 4));
        h.bottomUp = rows > 0;
        h.height = rows < 0 ? -rows : rows;
        h.bitsPerPixel = int(little(b, 28, 2));
        h.compressed = little(b, 30, 4) != 0;
    }
    return h;
}

ImageHeader checkedHeader(const std::string& name)
{
    const ImageHeader h = headerOf(name);
    EXPECT_TRUE(h.valid) << name;
    return h;
}

} // namespace

// The PNGs composite by their alpha (RGBA), the BMPs draw opaque (24-bit,
// the classic uncompressed bottom-up form every reader takes).
TEST(BassArtwork, FormatsAreRGBAPngsAndOpaqueBmps)
{
    for (const char* name : kArtworkFiles) {
        const ImageHeader h = checkedHeader(name);
        const bool png = std::string(name).find(".png") != std::string::npos;
        if (png) {
            EXPECT_TRUE(h.alpha) << name;
            EXPECT_EQ(h.bitsPerPixel, 32) << name;
        } else {
            EXPECT_EQ(h.bitsPerPixel, 24) << name;
            EXPECT_TRUE(h.bottomUp) << name;
            EXPECT_FALSE(h.compressed) << name;
        }
    }
}

// The generator is the source: two runs give the bytes the bundle carries.
TEST(BassArtwork, TwoRunsWriteIdenticalFiles)
{
    TempFolder first, second;
    ASSERT_FALSE(first.root.empty());
    ASSERT_FALSE(second.root.empty());
    for (const TempFolder* folder : {&first, &second}) {
        const std::string command = std::string(BASSART_PATH) + " " + folder->root;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const char* name : kArtworkFiles) {
        const std::vector<unsigned char> a = first.read(name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, second.read(name)) << name;
        EXPECT_EQ(a, readBytes(kResources + name)) << name;
    }
}

TEST(BassArtwork, GeneratorRefusesAMissingFolder)
{
    TempFolder scratch;
    const std::string usage = std::string(BASSART_PATH) + " 2>/dev/null";
    EXPECT_NE(std::system(usage.c_str()), 0);
    const std::string missing = std::string(BASSART_PATH) + " " + scratch.file("absent/deeper") + " 2>/dev/null";
    EXPECT_NE(std::system(missing.c_str()), 0);
}
