// Umbrella of the drawing frameworks.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreText/CoreText.h>
#if __has_include(<ImageIO/ImageIO.h>)
#include <ImageIO/ImageIO.h>
#endif
