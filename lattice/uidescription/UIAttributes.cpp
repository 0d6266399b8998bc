/*
 * Keeps a view's attributes as name-to-string pairs and converts between those strings and typed
 * values. Points and rectangles are comma lists, and string arrays are split on commas. Numbers
 * are read with a hand-checked grammar that stops at the first character outside it. Colours are
 * "#RRGGBB" or "#RRGGBBAA". Bitmaps and colours are written by name when a description knows one.
 */
#include "lattice/uidescription/UIAttributes.h"

#include "lattice/core/CBitmap.h"
#include "lattice/uidescription/IUIDescription.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace Lattice {

// ---------------------------------------------------------------------------
// UIAttributes
// ---------------------------------------------------------------------------
UIAttributes::UIAttributes(const char* const* pairs)
{
    if (!pairs)
        return;
    // The array holds name, value, name, value and ends at the first null in either slot: {"a",
    // "1", "b", nullptr} keeps only a.
    for (; pairs[0] && pairs[1]; pairs += 2)
        values.emplace(pairs[0], pairs[1]);   // emplace keeps the first value of a name
}

UIAttributes::UIAttributes(const UIAttributes& other) : CBaseObject(other), values(other.values) {}

const std::string* UIAttributes::getAttributeValue(const std::string& name) const
{
    const auto found = values.find(name);
    // The pointer leads into the map and lasts until that name is removed or the attributes are
    // destroyed.
    return found == values.end() ? nullptr : &found->second;
}

void UIAttributes::setAttribute(const std::string& name, const std::string& value)
{
    // Replaces an existing value, unlike the constructor, which keeps a name's first value.
    values[name] = value;
}

void UIAttributes::removeAttribute(const std::string& name)
{
    values.erase(name);
}

namespace {
// Splits at every comma, keeping empty items (the point and rectangle readers).
std::vector<std::string> splitAll(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // "1,,2" gives "1", "" and "2", and "3," gives "3" and "", so the item count always equals
        // the number of commas plus one.
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

bool readNumbers(const std::string* value, size_t count, double* numbers)
{
    // At least one comma is required, so a lone number never reads as a point or rectangle.
    if (!value || value->find(',') == std::string::npos)
        return false;
    const std::vector<std::string> items = splitAll(*value);
    // The count must match exactly: "1,2,3" is not a point.
    if (items.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        numbers[i] = readLeadingDecimal(items[i].c_str());
    return true;
}
} // namespace

bool UIAttributes::getPointAttribute(const std::string& name, CPoint& point) const
{
    double numbers[2];
    if (!readNumbers(getAttributeValue(name), 2, numbers))
        return false;
    point = CPoint(numbers[0], numbers[1]);
    return true;
}

bool UIAttributes::getRectAttribute(const std::string& name, CRect& rect) const
{
    double numbers[4];
    if (!readNumbers(getAttributeValue(name), 4, numbers))
        return false;
    rect = CRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

bool UIAttributes::getStringArrayAttribute(const std::string& name, std::list<std::string>& items) const
{
    const std::string* const value = getAttributeValue(name);
    if (!value)
        return false;
    size_t start = 0;
    // Appends to `items` without clearing it. An empty value adds nothing yet answers true, and a
    // trailing comma adds no empty last item: "a,b," gives a and b, while "a,,b" gives a, "" and
    // b.
    while (start < value->size()) {
        const size_t comma = value->find(',', start);
        if (comma == std::string::npos) {
            items.push_back(value->substr(start));
            break;
        }
        items.push_back(value->substr(start, comma - start));
        start = comma + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------
namespace {
bool isBlank(char c)
{
    // The same six characters isspace accepts in the C locale, without depending on the current
    // locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// Past leading blanks and an optional sign; whether the sign was a minus.
const char* skipBlanksAndSign(const char* p, bool& negative)
{
    while (isBlank(*p))
        ++p;
    negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    return p;
}
} // namespace

int32 readLeadingInteger(const char* text, const char** end)
{
    // On failure `end` stays at `text`, so a caller can tell that nothing was read.
    if (end)
        *end = text;
    if (!text)
        return 0;
    bool negative = false;
    const char* p = skipBlanksAndSign(text, negative);
    if (!isDigit(*p))
        return 0;
    // Accumulated towards the sign's limit so that INT32_MIN itself reads.
    const int64_t limit = negative ? -int64_t(std::numeric_limits<int32>::min())
                                   : int64_t(std::numeric_limits<int32>::max());
    int64_t magnitude = 0;
    for (; isDigit(*p); ++p) {
        // Once the limit is reached the value saturates, but the digits are still consumed:
        // "99999999999" gives 2147483647 with `end` past every digit, and "-99999999999" gives
        // INT32_MIN.
        if (magnitude < limit)
            magnitude = std::min(limit, magnitude * 10 + (*p - '0'));
    }
    if (end)
        *end = p;
    return int32(negative ? -magnitude : magnitude);
}

double readLeadingDecimal(const char* text, const char** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0;
    const char* start = text;
    while (isBlank(*start))
        ++start;
    bool negative = false;
    // `start` already sits past the blanks, so this only takes the sign; the sign stays part of
    // the text handed to strtod.
    const char* p = skipBlanksAndSign(start, negative);
    const char* const mantissa = p;
    while (isDigit(*p))
        ++p;
    bool digits = p != mantissa;
    if (*p == '.') {
        const char* const fraction = ++p;
        while (isDigit(*p))
            ++p;
        // Digits are needed on one side of the point: ".5" and "5." read, while "." and "-" give 0
        // with `end` left at `text`.
        digits = digits || p != fraction;
    }
    if (!digits)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '-' || *q == '+')
            ++q;
        // An exponent counts only when digits follow it: "1e" gives 1 with `end` at the "e", and
        // "2e3" gives 2000.
        if (isDigit(*q)) {
            while (isDigit(*q))
                ++q;
            p = q;
        }
    }
    // Only the checked characters reach the C library, so none of its extra forms can.
    const std::string number(start, p);
    double value = std::strtod(number.c_str(), nullptr);
    // An overflowing exponent such as "1e999" makes strtod return infinity, which is clamped to
    // the largest finite value.
    if (value > DBL_MAX)
        value = DBL_MAX;
    else if (value < -DBL_MAX)
        value = -DBL_MAX;
    if (end)
        *end = p;
    return value;
}

std::string numberToString(double value)
{
    char text[32];
    // %g keeps six significant digits: 0.5 gives "0.5", but 1234567 gives "1.23457e+06", so values
    // written this way may not read back exactly.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// ---------------------------------------------------------------------------
// Value strings
// ---------------------------------------------------------------------------
bool isTrueString(const std::string* value)
{
    // An exact, case-sensitive match; a missing value counts as false.
    return value && *value == "true";
}

bool parseColorString(const std::string& text, CColor& color)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    uint8_t components[4] = {0, 0, 0, 255};
    // A string of 7 characters gives 3 groups with alpha left at 255; one of 9 characters also
    // sets alpha.
    const size_t groups = (text.size() - 1) / 2;
    for (size_t i = 0; i < groups; ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        // Bad digits are tolerated rather than refused: an invalid first digit gives 0, and a
        // valid first digit followed by an invalid one gives that digit's value alone, so "#1z..."
        // gives a red component of 1.
        if (high < 0)
            components[i] = 0;
        else if (low < 0)
            components[i] = uint8_t(high);
        else
            components[i] = uint8_t(high * 16 + low);
    }
    color = CColor(components[0], components[1], components[2], components[3]);
    return true;
}

void colorToString(const CColor& color, std::string& string, IUIDescription* description)
{
    if (description) {
        if (UTF8StringPtr const name = description->lookupColorName(color)) {
            string = name;
            return;
        }
    }
    // Room for "#", eight hex digits and the terminator; alpha is always written, so orange gives
    // "#ff8000ff".
    char text[10];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", color.red, color.green, color.blue, color.alpha);
    string = text;
}

void pointToString(const CPoint& point, std::string& string)
{
    // The comma is followed by a space, which readNumbers accepts because leading blanks are
    // skipped.
    string = numberToString(point.x) + ", " + numberToString(point.y);
}

bool bitmapToString(CBitmap* bitmap, std::string& string, IUIDescription* description)
{
    if (!bitmap)
        return false;
    if (description) {
        if (UTF8StringPtr const name = description->lookupBitmapName(bitmap)) {
            string = name;
            return true;
        }
    }
    // Without a description name, the resource's own name is used, or its integer id in decimal,
    // or "0" for any other resource type.
    const ResourceDescription& resource = bitmap->getResourceDescription();
    if (resource.type == ResourceDescription::kStringType) {
        string = resource.u.name ? resource.u.name : "";
        return true;
    }
    string = std::to_string(resource.type == ResourceDescription::kIntegerType ? resource.u.id : 0);
    return true;
}

int32 parseControlTagString(const std::string& text)
{
    // A quoted four-character code packs its characters with the first in the highest byte:
    // "'abcd'" gives 0x61626364.
    if (text.size() == 6 && text.front() == '\'' && text.back() == '\'')
        return int32((uint32(uint8_t(text[1])) << 24) | (uint32(uint8_t(text[2])) << 16) |
                     (uint32(uint8_t(text[3])) << 8) | uint32(uint8_t(text[4])));
    // Any other text reads as a leading integer: "42x" gives 42 and a plain name gives 0.
    return readLeadingInteger(text.c_str());
}

} // namespace Lattice
