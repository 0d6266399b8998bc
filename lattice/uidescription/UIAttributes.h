// The attributes of one description node, and the value strings that the
// reader, the lookups, the writer and the view creators share: numbers,
// colours, points, rectangles, string lists, control tags.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <list>
#include <map>
#include <string>

namespace Lattice {

class CBitmap;
class IUIDescription;

class UIAttributes : public CBaseObject
{
public:
    UIAttributes() = default;
    // Name/value pairs as the XML parser hands them over, ended by a null
    // name; taken up to the first null name or value; a repeated name keeps
    // its first value.
    explicit UIAttributes(const char* const* pairs);
    UIAttributes(const UIAttributes& other);

    LATTICE_CLASS_NAME(UIAttributes, CBaseObject)
    CBaseObject* clone() const override { return new UIAttributes(*this); }

    // Null when absent; valid until that attribute is set or removed.
    const std::string* getAttributeValue(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);
    void removeAttribute(const std::string& name);
    bool hasAttribute(const std::string& name) const { return values.count(name) != 0; }

    // Exactly two (four) comma-separated numbers; otherwise false and the
    // output is left untouched.
    bool getPointAttribute(const std::string& name, CPoint& point) const;
    bool getRectAttribute(const std::string& name, CRect& rect) const;
    // Appends the untrimmed items (an empty value none, no empty last item);
    // true when the attribute exists.
    bool getStringArrayAttribute(const std::string& name, std::list<std::string>& items) const;

    using Map = std::map<std::string, std::string>;  // ordered bytewise
    Map::const_iterator begin() const { return values.begin(); }
    Map::const_iterator end() const { return values.end(); }
    size_t size() const { return values.size(); }

private:
    Map values;
};

// --- numbers --------------------------------------------------------------
// Leading blanks, an optional sign and decimal digits; reading stops at the
// first other character. No digits read as 0; beyond 32 bits saturates.
int32 readLeadingInteger(const char* text, const char** end = nullptr);
// As above with an optional fraction and exponent. Never NaN or infinite:
// "nan", "inf" and hexadecimal forms are no numbers (0), and a magnitude
// beyond the double range saturates.
double readLeadingDecimal(const char* text, const char** end = nullptr);
// General notation, six significant digits, no trailing zeros (100, 0.5, 1.2e+06).
std::string numberToString(double value);

// --- value strings ----------------------------------------------------------
// A boolean: on for "true" exactly.
bool isTrueString(const std::string* value);
// "#rrggbb" or "#rrggbbaa"; a group that is not hexadecimal yields the value
// of its leading hexadecimal digits, or 0.
bool parseColorString(const std::string& text, CColor& color);
// Without a name of the description for the colour: "#%02x%02x%02x%02x".
void colorToString(const CColor& color, std::string& string, IUIDescription* description);
// "x, y".
void pointToString(const CPoint& point, std::string& string);
// The bitmap's name in the description, else its resource name, else its
// resource number; false without a bitmap.
bool bitmapToString(CBitmap* bitmap, std::string& string, IUIDescription* description);
// A quoted four-character code ('abcd') or a decimal integer.
int32 parseControlTagString(const std::string& text);

} // namespace Lattice
