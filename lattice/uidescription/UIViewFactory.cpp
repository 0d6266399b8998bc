/*
 * Keeps a process-wide registry from view name to creator, builds views through it and runs
 * creator chains over them. A view made or set up here gets its creator's name stored in the
 * 'cvcr' attribute, so applyAttributeValues can find the same chain again later. A chain runs from
 * the named creator through each base name in turn. It stops at the first apply that fails or at a
 * base name that is not registered.
 */
#include "lattice/uidescription/UIViewFactory.h"

#include "lattice/core/CView.h"
#include "lattice/uidescription/UIAttributes.h"

#include <map>
#include <vector>

namespace Lattice {

namespace {
using Registry = std::map<std::string, const IViewCreator*>;   // std::string compares bytewise

Registry& creatorRegistry()
{
    // A function-local static is built on first call, so creators registered during static
    // initialisation find the registry ready.
    static Registry registry;
    return registry;
}

// 'cvcr' holds the creator's view name with its zero byte, so the chain is
// found again by name and no pointer is ever read back from a view.
void recordCreator(CView* view, const IViewCreator& creator)
{
    const std::string name = creator.getViewName();
    // The size counts the terminating zero, so "CKnob" is stored as 6 bytes.
    view->setAttribute(kCViewCreatorAttribute, int32(name.size() + 1), name.c_str());
}
} // namespace

void UIViewFactory::registerViewCreator(const IViewCreator& creator)
{
    // A creator without a name is never registered.
    if (IdStringPtr const name = creator.getViewName())
        creatorRegistry().emplace(name, &creator);   // emplace keeps the first
}

const IViewCreator* UIViewFactory::creatorFor(IdStringPtr viewName)
{
    if (!viewName)
        return nullptr;
    const Registry& registry = creatorRegistry();
    const auto found = registry.find(viewName);
    return found == registry.end() ? nullptr : found->second;
}

const IViewCreator* UIViewFactory::creatorOf(const CView* view)
{
    int32 size = 0;
    if (!view || !view->getAttributeSize(kCViewCreatorAttribute, size) || size <= 0)
        return nullptr;
    // One byte larger than the stored size and zero-filled, so the name stays terminated even if
    // the stored bytes lack their zero.
    std::vector<char> name(size_t(size) + 1, 0);
    if (!view->getAttribute(kCViewCreatorAttribute, size, name.data(), size))
        return nullptr;
    return creatorFor(name.data());
}

UIViewFactory* UIViewFactory::shared()
{
    static UIViewFactory factory;
    return &factory;
}

bool UIViewFactory::runChain(const IViewCreator* creator, CView* view, const UIAttributes& attributes,
                             IUIDescription* description)
{
    // A null first creator, as from a view with no recorded creator, leaves the result false.
    bool result = false;
    while (creator) {
        result = creator->apply(view, attributes, description);
        if (!result)
            break;
        // A base name that is not registered ends the loop with the last apply's true result.
        creator = creatorFor(creator->getBaseViewName());
    }
    return result;
}

CView* UIViewFactory::createView(const UIAttributes& attributes, IUIDescription* description)
{
    const std::string* const className = attributes.getAttributeValue("class");
    return createViewByName(className ? *className : std::string("CViewContainer"), attributes, description);
}

CView* UIViewFactory::createViewByName(const std::string& viewName, const UIAttributes& attributes,
                                       IUIDescription* description)
{
    const IViewCreator* const creator = creatorFor(viewName.c_str());
    if (!creator)
        return nullptr;
    CView* const view = creator->create(attributes, description);
    if (!view)
        return nullptr;
    recordCreator(view, *creator);
    // The chain's result is ignored: the view is returned even when an apply fails.
    runChain(creator, view, attributes, description);
    return view;
}

bool UIViewFactory::applyAttributesForViewName(CView* view, const std::string& viewName,
                                               const UIAttributes& attributes, IUIDescription* description)
{
    const IViewCreator* const creator = creatorFor(viewName.c_str());
    if (!creator || !view)
        return false;
    // The name is recorded before the chain runs, so it stays on the view even when an apply
    // answers false.
    recordCreator(view, *creator);
    return runChain(creator, view, attributes, description);
}

bool UIViewFactory::applyAttributeValues(CView* view, const UIAttributes& attributes, IUIDescription* description)
{
    return runChain(creatorOf(view), view, attributes, description);
}

} // namespace Lattice
