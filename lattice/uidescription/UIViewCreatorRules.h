// The rules every view creator follows when it reads a node's attributes and
// writes a view's state back: booleans, leading numbers, the creators' own
// integer point, colours preset to white, fonts and bitmaps by name.
#pragma once

#include "lattice/uidescription/UIAttributes.h"

namespace Lattice {

class CFontDesc;

namespace UIViewCreator {

// The creators' point: the text must hold a comma; x is the leading integer
// of the text, y the leading integer after the first comma.
bool parseIntegerPoint(const std::string* value, CPoint& point);

// Each reads the named attribute and answers false, with the output
// untouched, when the node lacks it or the description does not know it.
bool readBoolean(const UIAttributes& attributes, const std::string& name, bool& value);
bool readInteger(const UIAttributes& attributes, const std::string& name, int32& value);
bool readFloat(const UIAttributes& attributes, const std::string& name, double& value);
bool readPoint(const UIAttributes& attributes, const std::string& name, CPoint& point);
bool readColor(const UIAttributes& attributes, const std::string& name, IUIDescription* description, CColor& color);
CFontDesc* readFont(const UIAttributes& attributes, const std::string& name, IUIDescription* description);
// `present` tells whether the node has the attribute at all (a missing
// bitmap clears some settings and keeps others).
CBitmap* readBitmap(const UIAttributes& attributes, const std::string& name, IUIDescription* description,
                    bool& present);

// Write-back forms.
std::string booleanToString(bool value);
// The description's name of the font; false without one.
bool fontToString(const CFontDesc* font, std::string& string, IUIDescription* description);

} // namespace UIViewCreator
} // namespace Lattice
