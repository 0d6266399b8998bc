/*
 * Converts toolkit pixels to straight RGBA, reads and writes image files through the stb decoder
 * and encoders, and compares a rendered image with a golden PNG. When AXO_UPDATE_GOLDEN is exactly
 * "1", matchesGolden rewrites the golden. Otherwise it reads the golden, checks the size, and then
 * scans every pixel. Every failure goes through one helper, which can save the actual image in the
 * working directory.
 */
#include "tests/support/GoldenImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

// The decoder and encoder are third-party code; their warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace LatticeTest {

RGBAImage imageFromPremultipliedARGB(const uint8_t* data, int width, int height, int bytesPerRow)
{
    RGBAImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(bytesPerRow);
        for (int x = 0; x < width; ++x) {
            const uint8_t* const p = row + size_t(x) * 4;
            uint8_t* const out = &image.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // The source bytes are A,R,G,B, and colour is un-premultiplied with rounding: alpha
            // 128 with a stored red of 64 gives (64·255+64)/128 = 128. Results are clamped to 255,
            // and a fully transparent pixel becomes 0,0,0,0.
            const int alpha = p[0];
            for (int c = 0; c < 3; ++c)
                out[c] = alpha == 0 ? 0 : uint8_t(std::min(255, (p[c + 1] * 255 + alpha / 2) / alpha));
            out[3] = uint8_t(alpha);
        }
    }
    return image;
}

bool readPNG(const std::string& path, RGBAImage& image)
{
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels makes stb expand grey or RGB files to RGBA, so pixels holds width ×
    // height × 4 bytes.
    stbi_uc* const data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data)
        return false;
    image.width = width;
    image.height = height;
    image.pixels.assign(data, data + size_t(width) * size_t(height) * 4);
    stbi_image_free(data);
    return true;
}

std::vector<uint8_t> encodePNG(const RGBAImage& image)
{
    std::vector<uint8_t> png;
    // Each call from the encoder appends its chunk of bytes to the vector passed in as target.
    const auto append = [](void* target, void* data, int size) {
        auto* const bytes = static_cast<uint8_t*>(data);
        auto* const out = static_cast<std::vector<uint8_t>*>(target);
        out->insert(out->end(), bytes, bytes + size);
    };
    // The row stride is width × 4 with no padding. If the encoder fails, the partial output is
    // dropped so that callers see an empty result.
    if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4) == 0)
        png.clear();
    return png;
}

bool writePNG(const std::string& path, const RGBAImage& image)
{
    const std::vector<uint8_t> png = encodePNG(image);
    if (png.empty())
        return false;
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // The file is closed in every case. Success needs every byte written and the close to succeed.
    return std::fclose(file) == 0 && written;
}

bool writeImageFile(const std::string& path, const RGBAImage& image)
{
    // The extension is the text after the last dot, matched case-sensitively. Anything other than
    // exactly "bmp" or "jpg" is written as PNG.
    const std::string extension = path.substr(path.find_last_of('.') + 1);
    if (extension == "bmp")
        return stbi_write_bmp(path.c_str(), image.width, image.height, 4, image.pixels.data()) != 0;
    // The JPEG quality is fixed at 95.
    if (extension == "jpg")
        return stbi_write_jpg(path.c_str(), image.width, image.height, 4, image.pixels.data(), 95) != 0;
    return writePNG(path, image);
}

::testing::AssertionResult matchesGolden(const RGBAImage& actual, const std::string& goldenPath, int tolerance,
                                         bool keepActual)
{
    const char* const update = std::getenv("AXO_UPDATE_GOLDEN");
    // Update mode writes the actual image as the new golden and passes without comparing.
    if (update && std::strcmp(update, "1") == 0) {
        if (!writePNG(goldenPath, actual))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath;
        return ::testing::AssertionSuccess() << "wrote " << goldenPath;
    }
    // The actual picture is written only for a failure, and the message says where.
    const auto failure = [&](const std::string& what) {
        ::testing::AssertionResult result = ::testing::AssertionFailure() << what;
        if (!keepActual)
            return result;
        const std::string name = goldenPath.substr(goldenPath.find_last_of('/') + 1);
        // Drops the last four characters, taking the golden name to end in ".png": "knob.png"
        // becomes "knob.actual.png".
        std::string actualPath = name.substr(0, name.size() - 4) + ".actual.png";
        // getcwd with a null buffer allocates the path, which is freed here. If getcwd fails, the
        // relative name is kept.
        if (char* const folder = getcwd(nullptr, 0)) {
            actualPath = std::string(folder) + "/" + actualPath;
            std::free(folder);
        }
        if (writePNG(actualPath, actual))
            result << "; actual written to " << actualPath;
        else
            result << "; the actual picture could not be written to " << actualPath;
        return result;
    };
    RGBAImage golden;
    if (!readPNG(goldenPath, golden))
        return failure("no golden " + goldenPath + " (AXO_UPDATE_GOLDEN=1 makes it)");
    if (golden.width != actual.width || golden.height != actual.height)
        return failure("size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", golden " +
                       std::to_string(golden.width) + "x" + std::to_string(golden.height));
    int mismatches = 0;
    int firstX = -1, firstY = -1, worst = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint8_t* const a = actual.at(x, y);
            const uint8_t* const g = golden.at(x, y);
            for (int c = 0; c < 4; ++c) {
                const int difference = std::abs(int(a[c]) - int(g[c]));
                // A pixel counts once, at its first channel beyond tolerance. worst is the largest
                // of those first differences, so the later channels of such a pixel are not
                // examined.
                if (difference <= tolerance)
                    continue;
                if (mismatches == 0) {
                    firstX = x;
                    firstY = y;
                }
                worst = std::max(worst, difference);
                ++mismatches;
                break;
            }
        }
    }
    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    return failure(std::to_string(mismatches) + " pixels differ from " + goldenPath + " (first at " +
                   std::to_string(firstX) + "," + std::to_string(firstY) + ", worst channel difference " +
                   std::to_string(worst) + ")");
}

} // namespace LatticeTest
