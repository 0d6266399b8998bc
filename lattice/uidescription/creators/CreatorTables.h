// What the creators of this folder share: an attribute table answering the
// names and kinds, and the draw-style flags set or cleared by booleans.
#pragma once

#include "lattice/uidescription/UIViewCreatorRules.h"
#include "lattice/uidescription/UIViewFactory.h"

#include <cstddef>
#include <list>
#include <string>

namespace Lattice {
namespace UIViewCreator {

struct AttributeEntry
{
    const char* name;
    AttributeKind kind;
};

template <size_t N>
bool appendAttributeNames(const AttributeEntry (&table)[N], std::list<std::string>& names)
{
    for (const AttributeEntry& entry : table)
        names.emplace_back(entry.name);
    return true;
}

template <size_t N>
AttributeKind attributeKind(const AttributeEntry (&table)[N], const std::string& name)
{
    for (const AttributeEntry& entry : table)
        if (name == entry.name)
            return entry.kind;
    return IViewCreator::kUnknownType;
}

struct StyleFlag
{
    const char* name;
    int32 bit;
};

// Each flag the node carries sets ("true") or clears its bit.
template <size_t N>
int32 applyStyleFlags(const StyleFlag (&flags)[N], const UIAttributes& attributes, int32 style)
{
    for (const StyleFlag& flag : flags) {
        bool on = false;
        if (readBoolean(attributes, flag.name, on))
            style = on ? (style | flag.bit) : (style & ~flag.bit);
    }
    return style;
}

// True, with "true" or "false", when the name is one of the flags.
template <size_t N>
bool styleFlagToString(const StyleFlag (&flags)[N], const std::string& name, int32 style, std::string& value)
{
    for (const StyleFlag& flag : flags)
        if (name == flag.name) {
            value = booleanToString((style & flag.bit) != 0);
            return true;
        }
    return false;
}

} // namespace UIViewCreator
} // namespace Lattice
