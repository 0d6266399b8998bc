// Shared pieces of the description tests: descriptions read from text, a
// summary of a node tree, a scratch folder, a recording controller, and stub
// creators registered under names of their own (never a toolkit class name,
// so the real creators can sit beside them in one program).
#pragma once

#include "lattice/core/CView.h"
#include "lattice/core/CViewContainer.h"
#include "lattice/uidescription/UIDescription.h"
#include "lattice/uidescription/UIViewFactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

namespace UIDescTest {

using namespace Lattice;

// Hands a string to the XML parser in blocks.
class TextProvider : public Xml::IContentProvider
{
public:
    explicit TextProvider(std::string content) : text(std::move(content)) {}
    int32 readRawData(char* buffer, int32 size) override
    {
        const size_t count = std::min(size_t(size), text.size() - position);
        std::copy(text.begin() + long(position), text.begin() + long(position + count), buffer);
        position += count;
        return int32(count);
    }
    void rewind() override { position = 0; }

private:
    std::string text;
    size_t position = 0;
};

// A description read from text, with the provider it keeps alive.
struct TextDescription
{
    explicit TextDescription(const std::string& text) : provider(text), description(new UIDescription("unused"))
    {
        description->setXmlContentProvider(&provider);
    }
    ~TextDescription() { description->release(); }
    bool parse() { return description->parse(); }
    UIDescription* operator->() const { return description; }

    TextProvider provider;
    UIDescription* description;
};

// Element names nested in brackets; built-in children shown as "+n".
inline std::string summary(const UINode* node)
{
    if (!node)
        return "-";
    std::string text = node->getName();
    if (node->getChildren().empty())
        return text;
    std::vector<std::string> parts;
    int builtIns = 0;
    for (UINode* child : node->getChildren()) {
        if (child->getFlags() & UINode::kBuiltIn)
            ++builtIns;
        else
            parts.push_back(summary(child));
    }
    if (builtIns)
        parts.push_back("+" + std::to_string(builtIns));
    text += "[";
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? " " : "") + parts[i];
    return text + "]";
}

inline std::string wrap(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lattice-ui-description>" + body +
           "</lattice-ui-description>\n";
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A fresh folder under /tmp, removed with its contents.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/uidesc-XXXXXX";
        const char* const made = mkdtemp(pattern);
        root = made ? made : "";
    }
    ~ScratchFolder()
    {
        if (!root.empty())
            nftw(root.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
                 16, FTW_DEPTH | FTW_PHYS);
    }
    std::string path(const std::string& name) const { return root + "/" + name; }

private:
    std::string root;
};

inline std::string attributeText(const CView* view, ViewAttributeTag tag)
{
    int32 size = 0;
    if (!view->getAttributeSize(tag, size))
        return "<none>";
    std::vector<char> bytes(static_cast<size_t>(size));
    view->getAttribute(tag, size, bytes.data(), size);
    return std::string(bytes.begin(), bytes.end());
}

// --- stub creators ---------------------------------------------------------
// Every apply is written into this log as "<view name>:<attribute>=<value>"
// for the attributes the stub is told to watch.
std::vector<std::string>& creatorLog();

class StubCreator : public IViewCreator
{
public:
    // `makesContainer`: create gives a CViewContainer, else a plain CView.
    StubCreator(const char* name, const char* baseName, bool makesContainer, bool appliesToAnything = true)
    : name(name), baseName(baseName), makesContainer(makesContainer), appliesToAnything(appliesToAnything)
    {
    }
    IdStringPtr getViewName() const override { return name; }
    IdStringPtr getBaseViewName() const override { return baseName; }
    CView* create(const UIAttributes&, IUIDescription*) const override
    {
        if (makesContainer)
            return new CViewContainer(CRect(0, 0, 50, 50), nullptr, nullptr);
        return new CView(CRect(0, 0, 10, 10));
    }
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription*) const override
    {
        if (!appliesToAnything && !dynamic_cast<CViewContainer*>(view))
            return false;
        std::string entry = name;
        for (const char* watched : {"origin", "mark"})
            if (const std::string* const value = attributes.getAttributeValue(watched))
                entry += std::string(":") + watched + "=" + *value;
        creatorLog().push_back(entry);
        return true;
    }
    bool getAttributeNames(std::list<std::string>& names) const override
    {
        names.push_back("mark");
        return true;
    }
    AttributeKind getAttributeType(const std::string& attribute) const override
    {
        return attribute == "mark" ? IViewCreator::kStringType : IViewCreator::kUnknownType;
    }
    bool getAttributeValue(CView*, const std::string&, std::string&, IUIDescription*) const override { return false; }

private:
    const char* name;
    const char* baseName;
    bool makesContainer;
    bool appliesToAnything;
};

// Registers the stubs once per program: "TestPanel" (container) -> "TestPanelBase";
// "TestLeaf" (view) -> "TestLeafBase"; "TestContainerOnly" (refuses views
// that are no container) -> "TestPanelBase".
void registerStubCreators();

} // namespace UIDescTest
