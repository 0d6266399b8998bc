// One description file: read with expat into its node tree, asked for
// resources by name (and names by value), asked to build the views of a
// template under a controller, and written back with its resource script.
#pragma once

#include "lattice/controls/CControlListener.h"
#include "lattice/core/CBaseObject.h"
#include "lattice/uidescription/IUIDescription.h"
#include "lattice/uidescription/UINodes.h"
#include "lattice/uidescription/Xml.h"

#include <set>
#include <string>
#include <vector>

namespace Lattice {

class CView;
class IPlatformBitmap;
class IViewFactory;

// Sent to the dependents before a save, so they can bring the tree up to date.
extern IdStringPtr const kMessageBeforeSave;

// Gives a platform bitmap for a bitmap node's attributes (one reference for the caller), or null.
class IBitmapCreator
{
public:
    virtual ~IBitmapCreator() = default;
    virtual IPlatformBitmap* createBitmap(const UIAttributes& attributes) = 0;
};

class UIDescription : public CBaseObject, public IUIDescription, public Xml::IHandler, public IDependency
{
public:
    // Deeper element nesting stops the reader: building, copying, writing
    // and destroying the tree recurse.
    static constexpr size_t kMaxNestingDepth = 256;

    // The resource's name is not copied; without a factory the shared one is used.
    explicit UIDescription(const ResourceDescription& resource, IViewFactory* factory = nullptr);
    ~UIDescription() override;

    LATTICE_CLASS_NAME(UIDescription, CBaseObject)

    // Reads once: true at once when a root exists. False for a missing file,
    // malformed XML (junk after the root element aside) or a refused element;
    // what was read before an error stays.
    virtual bool parse();
    // Declaration and tree without the built-ins; with the script, beside it
    // under the same name with the extension "rc". False when the file cannot
    // be opened, written or closed.
    virtual bool save(UTF8StringPtr path, bool withResourceScript = false);
    // One line per bitmap with a path; false and no file for no bitmaps.
    virtual bool writeResourceScript(UTF8StringPtr path);

    CBitmap* getBitmap(UTF8StringPtr name) override;
    CFontDesc* getFont(UTF8StringPtr name) override;
    bool getColor(UTF8StringPtr name, CColor& color) override;
    int32 getTagForName(UTF8StringPtr name) override;
    CControlListener* getControlListener(UTF8StringPtr name) override;
    IController* getController() const override { return controller; }
    UTF8StringPtr lookupColorName(const CColor& color) override;
    UTF8StringPtr lookupFontName(const CFontDesc* font) override;
    UTF8StringPtr lookupBitmapName(const CBitmap* bitmap) override;
    UTF8StringPtr lookupControlTagName(int32 tag) override;

    void startElement(Xml::Parser* parser, const char* name, const char** attributes) override;
    void endElement(Xml::Parser* parser, const char* name) override;
    void characterData(Xml::Parser*, const char*, int32) override {}
    void comment(Xml::Parser*, const char*) override {}

    // The first section of that name, appended empty when missing; null without a root.
    UINode* getOrCreateTopLevelNode(const std::string& name);
    // Appends every section a lookup would append, so that no lookup changes
    // the tree afterwards: a description that other threads read while one
    // builds views from it is completed before it is shared.
    void addLookupSections();
    // The attributes of the named template, or null.
    UIAttributes* getTemplateAttributes(const std::string& name) const;
    // The view tree of a template, one reference for the caller; null for an
    // unknown template or one that is already being built.
    CView* createView(const std::string& templateName, IController* controller);
    CView* createViewFromNode(UINode* node);

    UINode* getRootNode() const { return root; }
    IViewFactory* getViewFactory() const { return viewFactory; }
    void setXmlContentProvider(Xml::IContentProvider* provider) { xmlContentProvider = provider; }
    void setBitmapCreator(IBitmapCreator* creator) { bitmapCreator = creator; }

private:
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;

    void addBuiltIns();
    UINode* findTemplate(const std::string& name) const;
    void applyAttributeChild(CView* view, const UIAttributes& attributes);

    ResourceDescription resourceDescription;   // the name belongs to the caller
    UINode* root = nullptr;                    // one reference held
    IController* controller = nullptr;         // not owned; set only while building
    IViewFactory* viewFactory = nullptr;       // not owned
    Xml::IContentProvider* xmlContentProvider = nullptr;
    IBitmapCreator* bitmapCreator = nullptr;
    std::vector<IController*> controllerStack;
    std::vector<UINode*> nodeStack;
    // One entry per element being read: whether its start pushed a node.
    std::vector<bool> elementPushed;
    bool viewListMode = false;
    std::set<std::string> templatesInBuild;   // ends self-reference through "template"
};

} // namespace Lattice
