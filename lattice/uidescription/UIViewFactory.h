// The view factory: creators registered by view name build a view with
// their defaults, then the creator chain (the most derived class first, its
// bases after) sets it from a node's attributes; creators also write a view's
// state back as attribute strings.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <list>
#include <string>

namespace Lattice {

class CView;
class IUIDescription;
class UIAttributes;

class IViewCreator
{
public:
    // The kind of value an attribute takes; the numbers are fixed.
    enum AttributeKind : int32
    {
        kUnknownType = 0,
        kBooleanType = 1,
        kIntegerType = 2,
        kFloatType = 3,
        kStringType = 4,
        kColorType = 5,
        kFontType = 6,
        kBitmapType = 7,
        kPointType = 8,
        kRectType = 9,
        kTagType = 10,
        kListType = 11,
    };

    virtual ~IViewCreator() = default;

    // The key of the registry, e.g. "CKnob".
    virtual IdStringPtr getViewName() const = 0;
    // The creator to run after this one; null ends the chain.
    virtual IdStringPtr getBaseViewName() const = 0;
    // A new view with the creator's defaults, owned by the caller.
    virtual CView* create(const UIAttributes& attributes, IUIDescription* description) const = 0;
    // False, and nothing changed, when the view is not of the creator's class.
    virtual bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const = 0;
    // Appends the creator's own attribute names in its fixed order.
    virtual bool getAttributeNames(std::list<std::string>& names) const = 0;
    virtual AttributeKind getAttributeType(const std::string& name) const = 0;
    // False when the view is not of the class, the name is not the creator's
    // or the value has no string form.
    virtual bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                                   IUIDescription* description) const = 0;
    // The words a list attribute accepts, in order.
    virtual bool getPossibleListValues(const std::string&, std::list<const std::string*>&) const { return false; }
};

using AttributeKind = IViewCreator::AttributeKind;

class IViewFactory
{
public:
    virtual ~IViewFactory() = default;
    // The view named by "class" ("CViewContainer" without it), or null.
    virtual CView* createView(const UIAttributes& attributes, IUIDescription* description) = 0;
    // Runs the chain of the creator recorded on the view; false without one.
    virtual bool applyAttributeValues(CView* view, const UIAttributes& attributes, IUIDescription* description) = 0;
};

class UIViewFactory : public CBaseObject, public IViewFactory
{
public:
    UIViewFactory() = default;

    LATTICE_CLASS_NAME(UIViewFactory, CBaseObject)

    CView* createView(const UIAttributes& attributes, IUIDescription* description) override;
    bool applyAttributeValues(CView* view, const UIAttributes& attributes, IUIDescription* description) override;

    CView* createViewByName(const std::string& viewName, const UIAttributes& attributes,
                            IUIDescription* description);
    // Records the name on the view and runs its chain; false, and the view
    // untouched, for a name that is not registered.
    bool applyAttributesForViewName(CView* view, const std::string& viewName, const UIAttributes& attributes,
                                    IUIDescription* description);

    // A name already registered keeps its first creator. Not owned.
    static void registerViewCreator(const IViewCreator& creator);
    // Null for an unknown name or no name.
    static const IViewCreator* creatorFor(IdStringPtr viewName);
    // The creator recorded on the view ('cvcr'), null when none.
    static const IViewCreator* creatorOf(const CView* view);
    // The shared factory of descriptions made without one; lives until exit.
    static UIViewFactory* shared();

private:
    bool runChain(const IViewCreator* creator, CView* view, const UIAttributes& attributes,
                  IUIDescription* description);
};

} // namespace Lattice
