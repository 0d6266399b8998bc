/*
 * Reads one named attribute of a node into a typed value, and turns booleans and fonts back into
 * attribute text. Each reader looks the name up first. A missing attribute makes it answer false
 * or null with the value output untouched. For colours, fonts and bitmaps, a missing description
 * does the same. Named resources are resolved through the description.
 */
#include "lattice/uidescription/UIViewCreatorRules.h"

#include "lattice/core/CFontDesc.h"
#include "lattice/uidescription/IUIDescription.h"

namespace Lattice {
namespace UIViewCreator {

bool parseIntegerPoint(const std::string* value, CPoint& point)
{
    if (!value)
        return false;
    const size_t comma = value->find(',');
    // Without a comma there is no point at all, and `point` keeps both old coordinates; "3,4"
    // gives x 3 and y 4.
    if (comma == std::string::npos)
        return false;
    point.x = readLeadingInteger(value->c_str());
    point.y = readLeadingInteger(value->c_str() + comma + 1);
    return true;
}

bool readBoolean(const UIAttributes& attributes, const std::string& name, bool& value)
{
    const std::string* const text = attributes.getAttributeValue(name);
    if (!text)
        return false;
    // Any text counts as present, so an attribute that is not a true word still sets `value` to
    // false and answers true.
    value = isTrueString(text);
    return true;
}

bool readInteger(const UIAttributes& attributes, const std::string& name, int32& value)
{
    const std::string* const text = attributes.getAttributeValue(name);
    if (!text)
        return false;
    value = readLeadingInteger(text->c_str());
    return true;
}

bool readFloat(const UIAttributes& attributes, const std::string& name, double& value)
{
    const std::string* const text = attributes.getAttributeValue(name);
    if (!text)
        return false;
    value = readLeadingDecimal(text->c_str());
    return true;
}

bool readPoint(const UIAttributes& attributes, const std::string& name, CPoint& point)
{
    return parseIntegerPoint(attributes.getAttributeValue(name), point);
}

bool readColor(const UIAttributes& attributes, const std::string& name, IUIDescription* description, CColor& color)
{
    const std::string* const text = attributes.getAttributeValue(name);
    if (!text || !description)
        return false;
    // The colour is read into a white local first, so a name the description does not know leaves
    // the caller's colour as it was.
    CColor found(255, 255, 255, 255);
    if (!description->getColor(text->c_str(), found))
        return false;
    color = found;
    return true;
}

CFontDesc* readFont(const UIAttributes& attributes, const std::string& name, IUIDescription* description)
{
    const std::string* const text = attributes.getAttributeValue(name);
    return text && description ? description->getFont(text->c_str()) : nullptr;
}

CBitmap* readBitmap(const UIAttributes& attributes, const std::string& name, IUIDescription* description,
                    bool& present)
{
    const std::string* const text = attributes.getAttributeValue(name);
    // Set before the description check, so a node naming a bitmap reports it present even when no
    // description can resolve it.
    present = text != nullptr;
    return text && description ? description->getBitmap(text->c_str()) : nullptr;
}

std::string booleanToString(bool value)
{
    return value ? "true" : "false";
}

bool fontToString(const CFontDesc* font, std::string& string, IUIDescription* description)
{
    if (!font || !description)
        return false;
    UTF8StringPtr const name = description->lookupFontName(font);
    if (!name)
        return false;
    string = name;
    return true;
}

} // namespace UIViewCreator
} // namespace Lattice
