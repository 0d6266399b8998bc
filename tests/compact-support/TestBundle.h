// A bundle folder of the test's own, with resource files, that pluginBundle
// points at for the fixture's life. The stand-in keeps one bundle per folder
// for the process, so every fixture writes a fresh folder.
#pragma once

#include "tests/support/GoldenImage.h"

#include <string>

namespace CompactTest {

class TestBundle
{
public:
    TestBundle();
    ~TestBundle();
    TestBundle(const TestBundle&) = delete;
    TestBundle& operator=(const TestBundle&) = delete;

    // Writes Contents/Resources/<name> (png, bmp or jpg by its extension).
    bool addImage(const std::string& name, const LatticeTest::RGBAImage& image);
    bool addFile(const std::string& name, const std::string& bytes);
    const std::string& folder() const { return path; }

private:
    std::string path;
};

// A solid image for resources.
LatticeTest::RGBAImage solidImage(int width, int height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);

} // namespace CompactTest
