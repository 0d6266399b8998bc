/*
 * Builds a fresh bundle folder with Contents/Resources under the temporary directory for each
 * fixture and points Lattice::pluginBundle at a CFBundle made from it; the destructor releases
 * that bundle, clears the pointer and deletes the folder. addImage and addFile write into the
 * Resources folder, and solidImage makes the RGBA pixels for such images.
 */
#include "tests/compact-support/TestBundle.h"

#include "lattice-compact/CBitmap.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace CompactTest {

namespace {

// Counts fixtures in this process; together with the process id it keeps every folder name new,
// e.g. the third fixture of process 812 gets compact-bundle-812-3.bundle.
int fixtureNumber = 0;

} // namespace

TestBundle::TestBundle()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
        ("compact-bundle-" + std::to_string(getpid()) + "-" + std::to_string(++fixtureNumber) + ".bundle");
    // Clears anything left under the same name before the directories are made.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "Contents" / "Resources");
    path = base.string();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           CFIndex(path.size()), true);
    Lattice::pluginBundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
}

TestBundle::~TestBundle()
{
    if (Lattice::pluginBundle)
        CFRelease(Lattice::pluginBundle);
    Lattice::pluginBundle = nullptr;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

bool TestBundle::addImage(const std::string& name, const LatticeTest::RGBAImage& image)
{
    return LatticeTest::writeImageFile(path + "/Contents/Resources/" + name, image);
}

bool TestBundle::addFile(const std::string& name, const std::string& bytes)
{
    std::ofstream out(path + "/Contents/Resources/" + name, std::ios::binary);
    out << bytes;
    return bool(out);
}

LatticeTest::RGBAImage solidImage(int width, int height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    LatticeTest::RGBAImage image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel, red, green, blue, alpha; the size_t casts do the multiplication
    // outside int, e.g. 2 by 3 gives 24 bytes.
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = red;
        image.pixels[i + 1] = green;
        image.pixels[i + 2] = blue;
        image.pixels[i + 3] = alpha;
    }
    return image;
}

} // namespace CompactTest
