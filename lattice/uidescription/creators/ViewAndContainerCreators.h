// The creators of the plain view and the containers: "CView" (the end of
// every chain), "CViewContainer", "CRowColumnView", "CScrollView",
// "UIViewSwitchContainer", "CSplitView" and "CShadowViewContainer".
#pragma once

#include "lattice/uidescription/creators/CreatorSupport.h"

namespace Lattice {
namespace UIViewCreator {

class CViewCreator : public CreatorBase
{
public:
    CViewCreator();
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

class CViewContainerCreator : public CreatorBase
{
public:
    CViewContainerCreator();
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

class CRowColumnViewCreator : public CreatorBase
{
public:
    CRowColumnViewCreator();
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;

private:
    ListWords layoutWords;
};

class CScrollViewCreator : public CreatorBase
{
public:
    CScrollViewCreator();
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

class UIViewSwitchContainerCreator : public CreatorBase
{
public:
    UIViewSwitchContainerCreator();
    // Without a `UIDescription` behind the description: a container with no switch controller.
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

class CSplitViewCreator : public CreatorBase
{
public:
    CSplitViewCreator();
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;

private:
    ListWords orientationWords;
    ListWords resizeMethodWords;
};

class CShadowViewContainerCreator : public CreatorBase
{
public:
    CShadowViewContainerCreator();
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

} // namespace UIViewCreator
} // namespace Lattice
