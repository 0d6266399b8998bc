// Glyph indices, as Core Text hands them out.
#pragma once

#include <CoreGraphics/CGBase.h>

typedef unsigned short CGGlyph;
