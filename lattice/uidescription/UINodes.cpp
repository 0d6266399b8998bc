/*
 * Builds the reference-counted node tree of a description. Each UINode owns its attribute set and
 * a UIDescList of children, and each list holds one reference to each node it contains. Typed
 * nodes turn their attributes into values: a font, a bitmap and a tag are made on first request
 * and cached, while a colour is made at construction. setFont goes the other way and rewrites the
 * attributes from a font. Copying a node deep-copies its attributes and cloned subtree; a cached
 * font or bitmap is shared with an extra reference.
 */
#include "lattice/uidescription/UINodes.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/platform/mac/CoreTextFont.h"

#include <algorithm>

namespace Lattice {

// ---------------------------------------------------------------------------
// UIDescList
// ---------------------------------------------------------------------------
UIDescList::UIDescList(const UIDescList& other) : CBaseObject(other)
{
    // Each child is copied through its own clone(), so typed nodes keep their type; the copy holds
    // one reference per clone.
    nodes.reserve(other.nodes.size());
    for (UINode* node : other.nodes)
        nodes.push_back(static_cast<UINode*>(node->clone()));
}

UIDescList::~UIDescList()
{
    // Each distinct node once, however often the list holds it.
    std::vector<UINode*> distinct(nodes);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    nodes.clear();
    for (UINode* node : distinct)
        node->release();
}

// Null is ignored, and the list takes the caller's reference. A node added twice is listed twice
// but released only once on destruction.
void UIDescList::add(UINode* node)
{
    if (node)
        nodes.push_back(node);
}

// ---------------------------------------------------------------------------
// UINode
// ---------------------------------------------------------------------------
UINode::UINode(const std::string& nodeName, UIAttributes* nodeAttributes)
: name(nodeName), attributes(nodeAttributes ? nodeAttributes : new UIAttributes()), children(new UIDescList())
{
}

// Flags are copied too, so a copy of a built-in node is still skipped on save.
UINode::UINode(const UINode& other)
: CBaseObject(other),
  name(other.name),
  attributes(new UIAttributes(*other.attributes)),
  children(new UIDescList(*other.children)),
  flags(other.flags)
{
}

UINode::~UINode()
{
    children->release();
    attributes->release();
}

// Matches the element name, whereas childWithName matches the "name" attribute; each returns the
// first match in list order.
UINode* UINode::childNamed(const std::string& elementName) const
{
    for (UINode* child : *children)
        if (child->getName() == elementName)
            return child;
    return nullptr;
}

UINode* UINode::childWithName(const std::string& wanted) const
{
    for (UINode* child : *children) {
        const std::string* const childName = child->getAttributes()->getAttributeValue("name");
        if (childName && *childName == wanted)
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// UIFontNode
// ---------------------------------------------------------------------------
namespace {
// Parallel arrays: word i sets bit i, and both font methods walk exactly four entries.
const char* const kStyleWords[] = {"bold", "italic", "underline", "strike-through"};
const int32 kStyleBits[] = {CFontDesc::kBoldFace, CFontDesc::kItalicFace, CFontDesc::kUnderlineFace,
                            CFontDesc::kStrikethroughFace};
} // namespace

UIFontNode::UIFontNode(const std::string& nodeName, UIAttributes* nodeAttributes) : UINode(nodeName, nodeAttributes) {}

UIFontNode::UIFontNode(const UIFontNode& other) : UINode(other), font(other.font)
{
    if (font)
        font->retain();
}

UIFontNode::~UIFontNode()
{
    if (font)
        font->release();
}

// Returns the cached font without an extra reference. Without "font-name", nothing is cached and
// every call tries again. "size" defaults to 12 and is read as a leading integer ("14.5" gives
// 14). A style applies only for the exact value "true".
CFontDesc* UIFontNode::getFont()
{
    if (font)
        return font;
    const UIAttributes& attrs = *getAttributes();
    const std::string* const fontName = attrs.getAttributeValue("font-name");
    if (!fontName)
        return nullptr;
    const std::string* const sizeText = attrs.getAttributeValue("size");
    const int32 size = sizeText ? readLeadingInteger(sizeText->c_str()) : 12;
    int32 style = 0;
    for (size_t i = 0; i < 4; ++i)
        if (isTrueString(attrs.getAttributeValue(kStyleWords[i])))
            style |= kStyleBits[i];

    std::string name = *fontName;
    // The installed families are fetched only when alternatives are given. They are consulted only
    // when that list is available and lacks the primary name; the first installed alternative then
    // wins, otherwise the primary name stays.
    if (attrs.hasAttribute("alternative-font-names")) {
        std::list<std::string> installed;
        if (platformFontFamilyNames(installed) &&
            std::find(installed.begin(), installed.end(), name) == installed.end()) {
            std::list<std::string> alternatives;
            attrs.getStringArrayAttribute("alternative-font-names", alternatives);
            for (const std::string& alternative : alternatives) {
                if (std::find(installed.begin(), installed.end(), alternative) != installed.end()) {
                    name = alternative;
                    break;
                }
            }
        }
    }
    font = new CFontDesc(name.c_str(), size, style);
    return font;
}

// Retaining before releasing keeps the node valid when it is given its own font again.
void UIFontNode::setFont(CFontDesc* newFont)
{
    if (newFont)
        newFont->retain();
    if (font)
        font->release();
    font = newFont;

    UIAttributes& attrs = *getAttributes();
    const std::string* const keptName = attrs.getAttributeValue("name");
    const std::string* const keptAlternatives = attrs.getAttributeValue("alternative-font-names");
    const std::string name = keptName ? *keptName : std::string();
    const std::string alternatives = keptAlternatives ? *keptAlternatives : std::string();
    // Removal invalidates the iterator, so each pass restarts from begin().
    for (auto it = attrs.begin(); it != attrs.end(); it = attrs.begin())
        attrs.removeAttribute(it->first);
    // For example, a node with name "big", size "20", bold and an extra attribute, given a
    // 14-point italic font, keeps name and alternatives and ends with font-name, size "14" and
    // italic "true". A null font leaves only "name".
    attrs.setAttribute("name", name);
    if (!font)
        return;
    attrs.setAttribute("font-name", font->getName() ? font->getName() : "");
    attrs.setAttribute("size", numberToString(font->getSize()));
    for (size_t i = 0; i < 4; ++i)
        if (font->getStyle() & kStyleBits[i])
            attrs.setAttribute(kStyleWords[i], "true");
    if (!alternatives.empty())
        attrs.setAttribute("alternative-font-names", alternatives);
}

// ---------------------------------------------------------------------------
// UIBitmapNode
// ---------------------------------------------------------------------------
UIBitmapNode::UIBitmapNode(const std::string& nodeName, UIAttributes* nodeAttributes)
: UINode(nodeName, nodeAttributes)
{
}

UIBitmapNode::UIBitmapNode(const UIBitmapNode& other) : UINode(other), bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->retain();
}

UIBitmapNode::~UIBitmapNode()
{
    if (bitmap)
        bitmap->release();
}

// Made once from "path"; without "path", the result is null and nothing is cached.
// "nineparttiled-offsets" must hold exactly four numbers, read as left, top, right, bottom ("4, 4,
// 4, 4" gives 4 for each part); otherwise a plain bitmap is made.
CBitmap* UIBitmapNode::getBitmap()
{
    if (bitmap)
        return bitmap;
    const std::string* const path = getAttributes()->getAttributeValue("path");
    if (!path)
        return nullptr;
    // The bitmap copies the name, so it may outlive this node.
    const ResourceDescription resource(path->c_str());
    CRect offsets;
    if (getAttributes()->getRectAttribute("nineparttiled-offsets", offsets)) {
        CNinePartTiledBitmap::PartOffsets parts;
        parts.left = offsets.left;
        parts.top = offsets.top;
        parts.right = offsets.right;
        parts.bottom = offsets.bottom;
        bitmap = new CNinePartTiledBitmap(resource, parts);
    } else {
        bitmap = new CBitmap(resource);
    }
    return bitmap;
}

// ---------------------------------------------------------------------------
// UIColorNode
// ---------------------------------------------------------------------------
UIColorNode::UIColorNode(const std::string& nodeName, UIAttributes* nodeAttributes)
: UINode(nodeName, nodeAttributes), color(255, 255, 255, 255)
{
    // Starts from opaque white. Separate components keep only the low 8 bits of their integer
    // ("300" gives 44). "rgb" and then "rgba" are applied after them, so "rgba" is applied last.
    const UIAttributes& attrs = *getAttributes();
    uint8_t* const components[] = {&color.red, &color.green, &color.blue, &color.alpha};
    const char* const names[] = {"red", "green", "blue", "alpha"};
    for (size_t i = 0; i < 4; ++i)
        if (const std::string* const value = attrs.getAttributeValue(names[i]))
            *components[i] = uint8_t(readLeadingInteger(value->c_str()) & 0xff);
    for (const char* name : {"rgb", "rgba"})
        if (const std::string* const value = attrs.getAttributeValue(name))
            parseColorString(*value, color);
}

// ---------------------------------------------------------------------------
// UIControlTagNode
// ---------------------------------------------------------------------------
UIControlTagNode::UIControlTagNode(const std::string& nodeName, UIAttributes* nodeAttributes)
: UINode(nodeName, nodeAttributes)
{
}

int32 UIControlTagNode::getTag()
{
    // -1 marks "not read yet", so a node without "tag", or one whose tag parses to -1, is read
    // again on every call. The value may be a quoted four-character code or a decimal integer.
    if (tag != -1)
        return tag;
    const std::string* const value = getAttributes()->getAttributeValue("tag");
    if (!value)
        return -1;
    tag = parseControlTagString(*value);
    return tag;
}

} // namespace Lattice
