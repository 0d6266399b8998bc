// What every view creator shares: its names, its attribute table (names in
// the fixed order with their kinds), list words kept for the life of the
// program, and the registration of the creator groups.
#pragma once

#include "lattice/core/CView.h"
#include "lattice/uidescription/UIViewCreatorRules.h"
#include "lattice/uidescription/UIViewFactory.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Lattice {
namespace UIViewCreator {

struct AttributeEntry
{
    const char* name;
    AttributeKind kind;
};

// Answers the naming and the attribute table; a subclass adds create, apply
// and the write-back of its own attributes.
class CreatorBase : public IViewCreator
{
public:
    CreatorBase(IdStringPtr viewName, IdStringPtr baseViewName, std::initializer_list<AttributeEntry> attributes)
    : viewName(viewName), baseViewName(baseViewName), attributes(attributes)
    {
    }

    IdStringPtr getViewName() const override { return viewName; }
    IdStringPtr getBaseViewName() const override { return baseViewName; }
    bool getAttributeNames(std::list<std::string>& names) const override;
    AttributeKind getAttributeType(const std::string& name) const override;

private:
    IdStringPtr viewName;
    IdStringPtr baseViewName;   // null ends the chain
    std::vector<AttributeEntry> attributes;
};

// The operations each creator class supplies itself, declared in its class.
#define LATTICE_VIEW_CREATOR_OPERATIONS                                                                        \
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;                 \
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;        \
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,                           \
                           IUIDescription* description) const override;

// The accepted words of one list attribute; the strings live as long as the
// creator, so the references handed out stay valid.
class ListWords
{
public:
    ListWords(std::initializer_list<const char*> words) : words(words.begin(), words.end()) {}
    bool append(std::list<const std::string*>& values) const
    {
        for (const std::string& word : words)
            values.push_back(&word);
        return true;
    }

private:
    std::vector<std::string> words;
};

// A colour attribute and the view's setter and read-back for it.
template <class View, class Getter = const CColor& (View::*)() const>
struct ColorAccess
{
    const char* name;
    void (View::*set)(const CColor&);
    Getter get;
};

// Sets every colour of the table the description knows, in table order.
template <class View, class Getter, size_t N>
void applyColors(View* view, const ColorAccess<View, Getter> (&table)[N], const UIAttributes& attributes,
                 IUIDescription* description)
{
    for (const ColorAccess<View, Getter>& entry : table) {
        CColor color(255, 255, 255, 255);
        if (readColor(attributes, entry.name, description, color))
            (view->*entry.set)(color);
    }
}

// True, with the colour written, when the name is one of the table's.
template <class View, class Getter, size_t N>
bool writeColor(const View* view, const ColorAccess<View, Getter> (&table)[N], const std::string& name,
                std::string& value, IUIDescription* description)
{
    for (const ColorAccess<View, Getter>& entry : table)
        if (name == entry.name) {
            colorToString((view->*entry.get)(), value, description);
            return true;
        }
    return false;
}

// A boolean attribute that sets or clears one bit of a style.
struct StyleBit
{
    const char* name;
    int32 bit;
};

// True, with "true" or "false" written, when the name is one of the table's.
template <size_t N>
bool writeStyleBit(int32 style, const StyleBit (&table)[N], const std::string& name, std::string& value)
{
    for (const StyleBit& entry : table)
        if (name == entry.name) {
            value = booleanToString((style & entry.bit) != 0);
            return true;
        }
    return false;
}

// --- small shared readers and writers ---------------------------------------------
// A style bit set for "true" and cleared for any other text; untouched when absent.
void applyStyleBit(const UIAttributes& attributes, const std::string& name, int32 bit, int32& style);
// The text of a view attribute stored with its zero byte; false when absent.
bool readTextAttribute(const CView* view, ViewAttributeTag tag, std::string& text);
void storeTextAttribute(CView* view, ViewAttributeTag tag, const std::string& text);
std::string integerToString(int64_t value);

// --- registration ------------------------------------------------------------------
// The groups in table order: plain views and containers (1 to 4), controls and
// text controls (5 to 12), knobs, switches, bitmap controls, sliders, meters and
// splash (13 to 23), then switch container, split view and shadow container (24 to 26).
void registerViewAndContainerCreators();
void registerControlCreators();
void registerKnobAndBitmapCreators();
void registerLateContainerCreators();

} // namespace UIViewCreator
} // namespace Lattice
