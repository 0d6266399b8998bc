// UIDescription
//   reading      parse, startElement, endElement, addBuiltIns
//   lookups      getOrCreateTopLevelNode, getBitmap ... lookupControlTagName
//   views        createView, createViewFromNode, applyAttributeChild
//   writing      save, writeResourceScript
#include "lattice/uidescription/UIDescription.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CViewContainer.h"
#include "lattice/core/LatticeGlobals.h"
#include "lattice/uidescription/CStreams.h"
#include "lattice/uidescription/UIViewFactory.h"

#include <cstdio>
#include <cstring>

namespace Lattice {

// Sent through changed() once the output file has opened and before anything is written, so
// dependents can bring the tree up to date before it is serialised.
IdStringPtr const kMessageBeforeSave = "kMessageBeforeSave";

namespace {
// The two names accepted for the document's root element; the second switches the reader into
// view-list mode, where only "view" and "custom" elements are allowed below the root.
const char* const kRootName = "lattice-ui-description";
const char* const kViewListRootName = "lattice-ui-description-view-list";

// The built-in colours in the order a description lists them, which is not
// the toolkit's own order of its standard colours.
const char* const kBuiltInColorNames[] = {
    "~ BlackCColor", "~ WhiteCColor", "~ GreyCColor",    "~ RedCColor",     "~ GreenCColor",
    "~ BlueCColor",  "~ YellowCColor", "~ CyanCColor", "~ MagentaCColor", "~ TransparentCColor",
};

// Exact bytewise comparison against each candidate in turn; an empty list yields false.
bool isOneOf(const char* name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (std::strcmp(name, candidate) == 0)
            return true;
    return false;
}

// Components are 8-bit, so each prints as exactly two lowercase hex digits: nine characters plus
// the terminator fill the ten-byte buffer. For example, opaque red gives "#ff0000ff".
std::string colorText(const CColor& color)
{
    char text[10];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", color.red, color.green, color.blue, color.alpha);
    return text;
}
} // namespace

// A null factory falls back to the shared UIViewFactory, which this object does not own.
UIDescription::UIDescription(const ResourceDescription& resource, IViewFactory* factory)
: resourceDescription(resource), viewFactory(factory ? factory : UIViewFactory::shared())
{
}

// Releasing the root's single reference takes the whole tree with it, through each node's child
// list.
UIDescription::~UIDescription()
{
    if (root)
        root->release();
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------
bool UIDescription::parse()
{
    // Once a root exists, later calls return true without reading again, so the tree is never
    // rebuilt or merged.
    if (root)
        return true;
    Xml::Parser parser;
    if (!parser.isValid())
        return false;
    bool parsed = false;
    // A provider set through setXmlContentProvider takes precedence over the resource file;
    // otherwise a resource that cannot be opened returns false with no tree.
    if (xmlContentProvider) {
        parsed = parser.parse(xmlContentProvider, this);
    } else {
        CResourceInputStream stream;
        if (!stream.open(resourceDescription))
            return false;
        Xml::InputStreamContentProvider provider(stream);
        parsed = parser.parse(&provider, this);
        stream.close();
    }
    // A stop or an error can leave elements open.
    nodeStack.clear();
    // Reset alongside nodeStack, so that a later parse (possible when no root element was found)
    // starts outside any element and outside view-list mode.
    elementPushed.clear();
    viewListMode = false;
    // Built-ins are appended only after a successful read with a root, so they follow every entry
    // read from the file. That order lets the name lookups prefer the file's own names, and the
    // kBuiltIn flag keeps them out of save.
    if (parsed && root)
        addBuiltIns();
    return parsed;
}

void UIDescription::startElement(Xml::Parser* parser, const char* name, const char** attributes)
{
    // Every start leaves one entry, so every end pops only what its start pushed.
    if (elementPushed.size() >= kMaxNestingDepth) {
        // Depth counts every open element, kept or not. The reader is stopped, but a false entry
        // is still recorded so that the matching end pops only this entry.
        parser->stop();
        elementPushed.push_back(false);
        return;
    }
    // Elements before the root element are ignored. The first element named kRootName or
    // kViewListRootName becomes the root, whose one reference is held in root.
    if (!root) {
        const bool viewList = std::strcmp(name, kViewListRootName) == 0;
        if (viewList || std::strcmp(name, kRootName) == 0) {
            root = new UINode(name, new UIAttributes(attributes));
            nodeStack.push_back(root);
            viewListMode = viewList;
            elementPushed.push_back(true);
        } else {
            elementPushed.push_back(false);
        }
        return;
    }
    // After the root has closed, nodeStack is empty, so every later element is recorded as not
    // pushed and dropped.
    if (nodeStack.empty()) {
        // A sibling of the root that has already closed, inside a wrapper element.
        elementPushed.push_back(false);
        return;
    }
    UINode* const top = nodeStack.back();
    UINode* node = nullptr;
    const std::string& topName = top->getName();
    // In view-list mode every element becomes a node, but one other than "view" or "custom" also
    // stops the reader after it is added.
    if (viewListMode) {
        if (!isOneOf(name, {"view", "custom"}))
            parser->stop();
        node = new UINode(name, new UIAttributes(attributes));
    } else if (top == root) {
        if (isOneOf(name, {"bitmaps", "fonts", "colors", "template", "control-tags", "custom"}))
            node = new UINode(name, new UIAttributes(attributes));
        else
            parser->stop();
    } else if (nodeStack.size() == 2 && (topName == "bitmaps" || topName == "fonts" || topName == "colors" ||
                                         topName == "control-tags")) {
        // Only the sections themselves: inside "custom" or a template every element is kept.
        if (topName == "bitmaps" && std::strcmp(name, "bitmap") == 0)
            node = new UIBitmapNode(name, new UIAttributes(attributes));
        else if (topName == "fonts" && std::strcmp(name, "font") == 0)
            node = new UIFontNode(name, new UIAttributes(attributes));
        else if (topName == "colors" && std::strcmp(name, "color") == 0)
            node = new UIColorNode(name, new UIAttributes(attributes));
        else if (topName == "control-tags" && std::strcmp(name, "control-tag") == 0)
            node = new UIControlTagNode(name, new UIAttributes(attributes));
        else
            parser->stop();
    } else {
        // Every element below a template, a "custom" section or a typed entry becomes a generic
        // node.
        node = new UINode(name, new UIAttributes(attributes));
    }
    // The parent's list takes the new node's one reference; nodeStack only borrows it while the
    // element is open.
    if (node) {
        top->getChildren().add(node);
        nodeStack.push_back(node);
    }
    elementPushed.push_back(node != nullptr);
}

// Pops one elementPushed entry per end and pops nodeStack only if that element's start pushed a
// node. Closing the root leaves nodeStack empty and ends view-list mode.
void UIDescription::endElement(Xml::Parser*, const char*)
{
    // Guards against an end arriving with no recorded start.
    if (elementPushed.empty())
        return;
    const bool pushed = elementPushed.back();
    elementPushed.pop_back();
    if (!pushed || nodeStack.empty())
        return;
    if (nodeStack.back() == root)
        viewListMode = false;
    nodeStack.pop_back();
}

// Appends eight standard fonts and ten colours, each flagged kBuiltIn. Each colour's "rgba" text
// comes from colorText, and the UIColorNode constructor parses it back into its colour value.
void UIDescription::addBuiltIns()
{
    UINode* const fonts = getOrCreateTopLevelNode("fonts");
    // Uses the first eight entries of kStandardFontNames.
    for (size_t i = 0; i < 8; ++i) {
        UIAttributes* const attributes = new UIAttributes();
        attributes->setAttribute("name", kStandardFontNames[i]);
        UIFontNode* const node = new UIFontNode("font", attributes);
        node->setFlags(UINode::kBuiltIn);
        // setFont takes the node's own reference and rewrites its attributes from the font,
        // keeping "name".
        node->setFont(standardFontByName(kStandardFontNames[i]));
        fonts->getChildren().add(node);
    }
    UINode* const colors = getOrCreateTopLevelNode("colors");
    for (const char* const name : kBuiltInColorNames) {
        CColor color;
        standardColorByName(name, color);
        UIAttributes* const attributes = new UIAttributes();
        attributes->setAttribute("name", name);
        attributes->setAttribute("rgba", colorText(color));
        UIColorNode* const node = new UIColorNode("color", attributes);
        node->setFlags(UINode::kBuiltIn);
        colors->getChildren().add(node);
    }
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------
UINode* UIDescription::getOrCreateTopLevelNode(const std::string& name)
{
    // Lookups call this method, so asking for a resource can append an empty section to the tree.
    if (!root)
        return nullptr;
    // The match is by element name, not the "name" attribute. A missing section is appended at the
    // end of the root's children, and the root's list holds its reference.
    if (UINode* const found = root->childNamed(name))
        return found;
    UINode* const section = new UINode(name);
    root->getChildren().add(section);
    return section;
}

void UIDescription::addLookupSections()
{
    for (const char* const name : {"bitmaps", "fonts", "colors", "control-tags"})
        getOrCreateTopLevelNode(name);
}

// A null name or a name naming no bitmap node gives null. The node creates its CBitmap lazily from
// "path". When a bitmap creator is set and that bitmap has no platform bitmap yet, the creator is
// given the node's attributes. The creator's reference is released after it is handed to the
// bitmap. The returned bitmap carries no extra reference for the caller.
CBitmap* UIDescription::getBitmap(UTF8StringPtr name)
{
    UINode* const section = getOrCreateTopLevelNode("bitmaps");
    UIBitmapNode* const node = name && section ? dynamic_cast<UIBitmapNode*>(section->childWithName(name)) : nullptr;
    CBitmap* const bitmap = node ? node->getBitmap() : nullptr;
    if (bitmap && bitmapCreator && !bitmap->getPlatformBitmap()) {
        if (IPlatformBitmap* const platformBitmap = bitmapCreator->createBitmap(*node->getAttributes())) {
            bitmap->setPlatformBitmap(platformBitmap);
            platformBitmap->release();
        }
    }
    return bitmap;
}

CFontDesc* UIDescription::getFont(UTF8StringPtr name)
{
    UINode* const section = getOrCreateTopLevelNode("fonts");
    UIFontNode* const node = name && section ? dynamic_cast<UIFontNode*>(section->childWithName(name)) : nullptr;
    return node ? node->getFont() : nullptr;
}

// A name naming no colour node is parsed as a colour string itself, so "#ff000080" yields a colour
// without any colours entry.
bool UIDescription::getColor(UTF8StringPtr name, CColor& color)
{
    if (!name)
        return false;
    UINode* const section = getOrCreateTopLevelNode("colors");
    if (UIColorNode* const node = section ? dynamic_cast<UIColorNode*>(section->childWithName(name)) : nullptr) {
        color = node->getColor();
        return true;
    }
    return parseColorString(name, color);
}

// The result is -1 for a null name, an unknown name or a non-tag node. A controller, if set,
// receives the name and that tag, and its answer replaces the result.
int32 UIDescription::getTagForName(UTF8StringPtr name)
{
    int32 tag = -1;
    UINode* const section = getOrCreateTopLevelNode("control-tags");
    if (UINode* const match = name && section ? section->childWithName(name) : nullptr)
        if (UIControlTagNode* const node = dynamic_cast<UIControlTagNode*>(match))
            tag = node->getTag();
    return controller ? controller->getTagForName(name, tag) : tag;
}

CControlListener* UIDescription::getControlListener(UTF8StringPtr name)
{
    return controller ? controller->getControlListener(name) : nullptr;
}

namespace {
// The pointer points into the node's attribute storage and stays valid only until that "name"
// attribute is set or removed.
UTF8StringPtr nameOf(const UINode* node)
{
    const std::string* const name = node->getAttributes()->getAttributeValue("name");
    return name ? name->c_str() : nullptr;
}
} // namespace

// Returns the first colour node in section order whose value is equal. Because built-ins follow
// the file's entries, a file colour with a built-in's value is named by the file.
UTF8StringPtr UIDescription::lookupColorName(const CColor& color)
{
    UINode* const section = getOrCreateTopLevelNode("colors");
    if (!section)
        return nullptr;
    for (UINode* child : section->getChildren())
        if (UIColorNode* const node = dynamic_cast<UIColorNode*>(child))
            if (node->getColor() == color)
                return nameOf(node);
    return nullptr;
}

// Each node's getFont is called in turn, so a lookup builds and caches fonts for every font node
// it passes before a match.
UTF8StringPtr UIDescription::lookupFontName(const CFontDesc* font)
{
    UINode* const section = getOrCreateTopLevelNode("fonts");
    if (!section || !font)
        return nullptr;
    for (UINode* child : section->getChildren())
        if (UIFontNode* const node = dynamic_cast<UIFontNode*>(child))
            if (CFontDesc* const nodeFont = node->getFont())
                if (nodeFont->equals(*font))
                    return nameOf(node);
    return nullptr;
}

// Compares pointers rather than pixels, so only a bitmap obtained from this description's own
// nodes is found.
UTF8StringPtr UIDescription::lookupBitmapName(const CBitmap* bitmap)
{
    UINode* const section = getOrCreateTopLevelNode("bitmaps");
    if (!section || !bitmap)
        return nullptr;
    for (UINode* child : section->getChildren())
        if (UIBitmapNode* const node = dynamic_cast<UIBitmapNode*>(child))
            if (node->getBitmap() == bitmap)
                return nameOf(node);
    return nullptr;
}

// A node without a "tag" attribute reports -1, so asking for -1 returns the first such node's
// name.
UTF8StringPtr UIDescription::lookupControlTagName(int32 tag)
{
    UINode* const section = getOrCreateTopLevelNode("control-tags");
    if (!section)
        return nullptr;
    for (UINode* child : section->getChildren())
        if (UIControlTagNode* const node = dynamic_cast<UIControlTagNode*>(child))
            if (node->getTag() == tag)
                return nameOf(node);
    return nullptr;
}

// Only direct children of the root named "template" are searched; the first whose "name" attribute
// equals the argument wins.
UINode* UIDescription::findTemplate(const std::string& name) const
{
    if (!root)
        return nullptr;
    for (UINode* child : root->getChildren()) {
        if (child->getName() != "template")
            continue;
        const std::string* const templateName = child->getAttributes()->getAttributeValue("name");
        if (templateName && *templateName == name)
            return child;
    }
    return nullptr;
}

UIAttributes* UIDescription::getTemplateAttributes(const std::string& name) const
{
    UINode* const node = findTemplate(name);
    return node ? node->getAttributes() : nullptr;
}

// ---------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------
CView* UIDescription::createView(const std::string& templateName, IController* newController)
{
    // The controller is swapped for the build and restored afterwards on every path.
    // templatesInBuild refuses a template already under construction, so a template reaching
    // itself through "template" attributes gets null at the inner level instead of recursing.
    IController* const previous = controller;
    controller = newController;
    CView* view = nullptr;
    UINode* const node = findTemplate(templateName);
    if (node && templatesInBuild.insert(templateName).second) {
        view = createViewFromNode(node);
        templatesInBuild.erase(templateName);
        if (view)
            view->setAttribute(kCViewTemplateAttribute, int32(templateName.size() + 1), templateName.c_str());
    }
    controller = previous;
    return view;
}

void UIDescription::applyAttributeChild(CView* view, const UIAttributes& attributes)
{
    const std::string* const id = attributes.getAttributeValue("id");
    const std::string* const value = attributes.getAttributeValue("value");
    if (!id || !value)
        return;
    // An id of exactly four characters is packed big-endian ("abcd" gives 0x61626364); any other
    // id is read as a leading decimal integer ("42x" gives 42, "x" gives 0, which is then
    // dropped).
    const ViewAttributeTag tag =
        id->size() == 4 ? (uint32(uint8_t((*id)[0])) << 24) | (uint32(uint8_t((*id)[1])) << 16) |
                              (uint32(uint8_t((*id)[2])) << 8) | uint32(uint8_t((*id)[3]))
                        : ViewAttributeTag(readLeadingInteger(id->c_str()));
    // The toolkit's own: a forged creator name or controller pointer must never reach the view.
    if (tag == 0 || tag == kCViewCreatorAttribute || tag == kCViewControllerAttribute)
        return;
    // The value is stored with its terminator, size()+1 bytes.
    view->setAttribute(tag, int32(value->size() + 1), value->c_str());
}

CView* UIDescription::createViewFromNode(UINode* node)
{
    if (!node)
        return nullptr;
    const UIAttributes& attributes = *node->getAttributes();
    // Null when the factory is not a UIViewFactory; only that type can apply attributes for a
    // named view class.
    UIViewFactory* const factory = dynamic_cast<UIViewFactory*>(viewFactory);

    // A "template" node builds that template under the current controller, then applies this
    // node's own attributes on top through the view factory.
    if (const std::string* const templateName = attributes.getAttributeValue("template")) {
        CView* const view = createView(*templateName, controller);
        if (view && viewFactory)
            viewFactory->applyAttributeValues(view, attributes, this);
        return view;
    }

    CView* view = nullptr;
    IController* subController = nullptr;
    if (controller) {
        // A sub-controller is only asked for when a controller exists. When one is created, it
        // becomes the current controller for this node and its whole subtree, and the previous
        // controller is pushed.
        if (const std::string* const subName = attributes.getAttributeValue("sub-controller")) {
            subController = controller->createSubController(subName->c_str(), this);
            if (subController) {
                controllerStack.push_back(controller);
                controller = subController;
            }
        }
        view = controller->createView(attributes, this);
        if (view && factory)
            if (const std::string* const className = attributes.getAttributeValue("class"))
                factory->applyAttributesForViewName(view, *className, attributes, this);
    }
    // When neither the controller nor the factory makes a view, an empty container with a zero
    // rectangle stands in, so the node's children still get built.
    if (!view && viewFactory) {
        view = viewFactory->createView(attributes, this);
        if (!view) {
            view = new CViewContainer(CRect(), nullptr, nullptr);
            if (factory)
                factory->applyAttributesForViewName(view, "CViewContainer", attributes, this);
        }
    }
    if (view) {
        CViewContainer* const container = dynamic_cast<CViewContainer*>(view);
        // Children are handled in document order. A non-container view skips its "view" children
        // but still takes its "attribute" children; other element names are ignored.
        for (UINode* child : node->getChildren()) {
            if (child->getName() == "view") {
                if (!container)
                    continue;
                if (CView* const childView = createViewFromNode(child))
                    if (!container->addView(childView))
                        childView->release();
            } else if (child->getName() == "attribute") {
                applyAttributeChild(view, *child->getAttributes());
            }
        }
        // verifyView runs while the sub-controller is still current and may return a different
        // view.
        if (controller)
            view = controller->verifyView(view, attributes, this);
    }
    if (subController) {
        if (view) {
            // The view receives the pointer value itself, pointer-sized bytes copied from the
            // local variable.
            view->setAttribute(kCViewControllerAttribute, int32(sizeof(subController)), &subController);
        } else if (CBaseObject* const object = dynamic_cast<CBaseObject*>(subController)) {
            object->release();
        } else {
            delete subController;
        }
        // Restores the controller that was current before this node pushed its sub-controller.
        controller = controllerStack.back();
        controllerStack.pop_back();
    }
    return view;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------
namespace {
// Replaces the five XML special characters; every other byte, including control characters and
// UTF-8 sequences, passes unchanged. For example, a<"b" becomes a&lt;&quot;b&quot;.
std::string escaped(const std::string& value)
{
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '\'': text += "&apos;"; break;
        case '"': text += "&quot;"; break;
        default: text += c; break;
        }
    }
    return text;
}

// A built-in node is skipped with its whole subtree and counts as written. Each level indents by
// one more tab. Attributes come out in the map's bytewise order, and empty values are omitted, so
// an attribute set to "" does not survive a save and reload.
bool writeNode(OutputStream& stream, const UINode& node, size_t depth)
{
    if (node.getFlags() & UINode::kBuiltIn)
        return true;
    const std::string tabs(depth, '\t');
    std::string line = tabs + "<" + node.getName();
    for (const auto& attribute : *node.getAttributes())
        if (!attribute.second.empty())
            line += " " + attribute.first + "=\"" + escaped(attribute.second) + "\"";
    if (node.getChildren().empty())
        return stream.writeString(line + "/>\n");
    bool written = stream.writeString(line + ">\n");
    for (UINode* child : node.getChildren())
        written = writeNode(stream, *child, depth + 1) && written;
    return stream.writeString(tabs + "</" + node.getName() + ">\n") && written;
}
} // namespace

// The file is opened and truncated before anything else; only then are dependents notified, and
// the root is stamped with version "1".
bool UIDescription::save(UTF8StringPtr path, bool withResourceScript)
{
    CFileStream stream;
    if (!path || !stream.open(path, CFileStream::kWriteMode | CFileStream::kTruncateMode))
        return false;
    changed(kMessageBeforeSave);
    bool written = stream.writeString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    if (root) {
        root->getAttributes()->setAttribute("version", "1");
        written = writeNode(stream, *root, 0) && written;
    }
    if (withResourceScript) {
        // The file name's extension, not a dot of a folder name.
        const std::string file(path);
        const size_t slash = file.rfind('/');
        const size_t dot = file.rfind('.');
        // Only '/' is taken as a folder separator. For example, "ui/main.uidesc" gives
        // "ui/main.rc", while "ui.v2/main" has no extension and gets no script.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            // Having no bitmaps is no failure; a script that could not be written is.
            UINode* const bitmaps = getOrCreateTopLevelNode("bitmaps");
            const bool wanted = bitmaps && !bitmaps->getChildren().empty();
            if (wanted && !writeResourceScript((file.substr(0, dot + 1) + "rc").c_str()))
                written = false;
        }
    }
    // close() is evaluated first, so the stream is closed even when a write failed.
    return stream.close() && written;
}

// Writes one line per bitmap node with a non-empty path, shaped as path, a tab, " PNG ", then the
// quoted path, ended by a carriage return only. Non-bitmap children are skipped.
bool UIDescription::writeResourceScript(UTF8StringPtr path)
{
    UINode* const bitmaps = getOrCreateTopLevelNode("bitmaps");
    // These checks return before opening, so no file is created or truncated in these cases.
    if (!bitmaps || bitmaps->getChildren().empty() || !path)
        return false;
    CFileStream stream;
    if (!stream.open(path, CFileStream::kWriteMode | CFileStream::kTruncateMode))
        return false;
    bool written = true;
    for (UINode* child : bitmaps->getChildren()) {
        if (!dynamic_cast<UIBitmapNode*>(child))
            continue;
        const std::string* const bitmapPath = child->getAttributes()->getAttributeValue("path");
        if (bitmapPath && !bitmapPath->empty())
            written = stream.writeString(*bitmapPath + "\t PNG \"" + *bitmapPath + "\"\r") && written;
    }
    return stream.close() && written;
}

} // namespace Lattice
