// Core Text stand-in over fontconfig and FreeType, drawn with cairo.
#pragma once

#include <CoreText/CTFont.h>
#include <CoreText/CTFontDescriptor.h>
#include <CoreText/CTLine.h>
#include <CoreText/CTStringAttributes.h>
