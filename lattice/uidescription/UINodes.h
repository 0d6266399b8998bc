// The node tree of a description: one node per XML element with its name,
// attributes and children; four kinds make a resource from their attributes.
#pragma once

#include "lattice/uidescription/UIAttributes.h"

#include <vector>

namespace Lattice {

class CBitmap;
class CFontDesc;
class UINode;

// Owns its nodes: `add` takes over the caller's reference.
class UIDescList : public CBaseObject
{
public:
    UIDescList() = default;
    // A clone of each node, in order.
    UIDescList(const UIDescList& other);
    // A node held more than once is released once.
    ~UIDescList() override;

    LATTICE_CLASS_NAME(UIDescList, CBaseObject)
    CBaseObject* clone() const override { return new UIDescList(*this); }

    void add(UINode* node);
    size_t size() const { return nodes.size(); }
    bool empty() const { return nodes.empty(); }
    UINode* at(size_t index) const { return index < nodes.size() ? nodes[index] : nullptr; }
    std::vector<UINode*>::const_iterator begin() const { return nodes.begin(); }
    std::vector<UINode*>::const_iterator end() const { return nodes.end(); }

private:
    std::vector<UINode*> nodes;
};

class UINode : public CBaseObject
{
public:
    enum Flags : int32
    {
        kBuiltIn = 1 << 0,   // left out by the writer
    };

    // Takes over `attributes`; an empty set without.
    UINode(const std::string& name, UIAttributes* attributes = nullptr);
    UINode(const UINode& other);
    ~UINode() override;

    LATTICE_CLASS_NAME(UINode, CBaseObject)
    CBaseObject* clone() const override { return new UINode(*this); }

    const std::string& getName() const { return name; }
    UIAttributes* getAttributes() const { return attributes; }
    UIDescList& getChildren() const { return *children; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 newFlags) { flags = newFlags; }
    // The first child of that element name, or null.
    UINode* childNamed(const std::string& elementName) const;
    // The first child whose "name" is `name` (children without one passed over), or null.
    UINode* childWithName(const std::string& name) const;

private:
    std::string name;
    UIAttributes* attributes;   // one reference held
    UIDescList* children;       // one reference held
    int32 flags = 0;
};

class UIFontNode : public UINode
{
public:
    UIFontNode(const std::string& name, UIAttributes* attributes = nullptr);
    UIFontNode(const UIFontNode& other);
    ~UIFontNode() override;

    LATTICE_CLASS_NAME(UIFontNode, UINode)
    CBaseObject* clone() const override { return new UIFontNode(*this); }

    // Made on first use from "font-name", "size", the style words and
    // "alternative-font-names"; null without "font-name".
    CFontDesc* getFont();
    // Keeps the font and rewrites the attributes from it ("name" and the
    // alternatives stay).
    void setFont(CFontDesc* newFont);

private:
    CFontDesc* font = nullptr;   // one reference held
};

class UIBitmapNode : public UINode
{
public:
    UIBitmapNode(const std::string& name, UIAttributes* attributes = nullptr);
    UIBitmapNode(const UIBitmapNode& other);
    ~UIBitmapNode() override;

    LATTICE_CLASS_NAME(UIBitmapNode, UINode)
    CBaseObject* clone() const override { return new UIBitmapNode(*this); }

    // Made on first use from "path" (nine-part tiled with a rectangle of
    // "nineparttiled-offsets"); null without "path".
    CBitmap* getBitmap();
    // The bitmap if it has been made, without making it.
    CBitmap* existingBitmap() const { return bitmap; }

private:
    CBitmap* bitmap = nullptr;   // one reference held
};

class UIColorNode : public UINode
{
public:
    // The colour is read here, once.
    UIColorNode(const std::string& name, UIAttributes* attributes = nullptr);
    UIColorNode(const UIColorNode& other) = default;

    LATTICE_CLASS_NAME(UIColorNode, UINode)
    CBaseObject* clone() const override { return new UIColorNode(*this); }

    const CColor& getColor() const { return color; }

private:
    CColor color;
};

class UIControlTagNode : public UINode
{
public:
    UIControlTagNode(const std::string& name, UIAttributes* attributes = nullptr);
    UIControlTagNode(const UIControlTagNode& other) = default;

    LATTICE_CLASS_NAME(UIControlTagNode, UINode)
    CBaseObject* clone() const override { return new UIControlTagNode(*this); }

    // Read on first use from "tag"; -1 without it (and read again next time).
    int32 getTag();

private:
    int32 tag = -1;
};

} // namespace Lattice
