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
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class CViewContainerCreator : public CreatorBase
{
public:
    CViewContainerCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class CRowColumnViewCreator : public CreatorBase
{
public:
    CRowColumnViewCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;

private:
    ListWords layoutWords;
};

class CScrollViewCreator : public CreatorBase
{
public:
    CScrollViewCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class UIViewSwitchContainerCreator : public CreatorBase
{
public:
    UIViewSwitchContainerCreator();
    // Without a `UIDescription` behind the description: a container with no switch controller.
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class CSplitViewCreator : public CreatorBase
{
public:
    CSplitViewCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;

private:
    ListWords orientationWords;
    ListWords resizeMethodWords;
};

class CShadowViewContainerCreator : public CreatorBase
{
public:
    CShadowViewContainerCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

} // namespace UIViewCreator
} // namespace Lattice
