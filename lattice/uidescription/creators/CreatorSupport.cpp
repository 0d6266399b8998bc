/*
 * Shared groundwork for the view creators: the base class lists and looks up attribute names and
 * kinds in its table, and helpers set one style bit from a boolean, copy zero-terminated text into
 * and out of a view attribute, and print integers.
 */
#include "lattice/uidescription/creators/CreatorSupport.h"

#include "lattice/core/CView.h"

#include <cstring>

namespace Lattice {
namespace UIViewCreator {

bool CreatorBase::getAttributeNames(std::list<std::string>& names) const
{
    for (const AttributeEntry& entry : attributes)
        names.emplace_back(entry.name);
    return true;
}

AttributeKind CreatorBase::getAttributeType(const std::string& name) const
{
    for (const AttributeEntry& entry : attributes)
        if (name == entry.name)
            return entry.kind;
    return kUnknownType;
}

void applyStyleBit(const UIAttributes& attributes, const std::string& name, int32 bit, int32& style)
{
    bool on = false;
    if (!readBoolean(attributes, name, on))
        return;
    // For example style 5 with bit 4 and "false" gives 1; with "true" it stays 5.
    style = on ? (style | bit) : (style & ~bit);
}

bool readTextAttribute(const CView* view, ViewAttributeTag tag, std::string& text)
{
    int32 size = 0;
    if (!view->getAttributeSize(tag, size) || size <= 0)
        return false;
    std::vector<char> bytes(size_t(size), 0);
    if (!view->getAttribute(tag, size, bytes.data(), size))
        return false;
    // Up to the first zero byte, should a stored text carry one inside.
    text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
    return true;
}

void storeTextAttribute(CView* view, ViewAttributeTag tag, const std::string& text)
{
    // The stored size counts the terminating zero, so "abc" takes 4 bytes and even empty text
    // stores a positive size that readTextAttribute accepts.
    view->setAttribute(tag, int32(text.size() + 1), text.c_str());
}

std::string integerToString(int64_t value)
{
    return std::to_string(value);
}

} // namespace UIViewCreator
} // namespace Lattice
