// The writer library is built without the undefined-behaviour checks: its
// JPEG encoder shifts negative values, which is its own affair, not the
// decoder's under test.
#include "FixtureWriter.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

bool writePNG(const std::string& path, int width, int height, int components, const void* pixels) {
  return stbi_write_png(path.c_str(), width, height, components, pixels, width * components) != 0;
}

bool writeBMP(const std::string& path, int width, int height, int components, const void* pixels) {
  return stbi_write_bmp(path.c_str(), width, height, components, pixels) != 0;
}

bool writeJPEG(const std::string& path, int width, int height, const void* rgbPixels, int quality) {
  return stbi_write_jpg(path.c_str(), width, height, 3, rgbPixels, quality) != 0;
}
