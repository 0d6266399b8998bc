// Writes the image files the image-source tests decode.
#pragma once

#include <string>

bool writePNG(const std::string& path, int width, int height, int components, const void* pixels);
bool writeBMP(const std::string& path, int width, int height, int components, const void* pixels);
bool writeJPEG(const std::string& path, int width, int height, const void* rgbPixels, int quality);
