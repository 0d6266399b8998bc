// Template switching: a container that shows one of several templates at a
// time, chosen by the value of a control elsewhere in the window, and
// exchanges pages with a short fade while it is in a window.
#pragma once

#include "lattice/core/CViewContainer.h"

#include <string>
#include <vector>

namespace Lattice {

class CControl;
class IController;
class UIDescription;

class IViewSwitchController
{
public:
    virtual ~IViewSwitchController() = default;
    // A new view (one reference for the caller), or null.
    virtual CView* createViewForIndex(int32 index) = 0;
    virtual void switchContainerAttached() {}
    virtual void switchContainerRemoved() {}
};

class UIViewSwitchContainer : public CViewContainer
{
public:
    explicit UIViewSwitchContainer(const CRect& size);
    // A detached copy; a description's controller is copied as a new one of
    // its own (same description, controller in charge, names and tag).
    UIViewSwitchContainer(const UIViewSwitchContainer& other);
    ~UIViewSwitchContainer() override;

    LATTICE_CLASS_NAME(UIViewSwitchContainer, CViewContainer)
    CBaseObject* clone() const override { return new UIViewSwitchContainer(*this); }
    // Attaching empties the container, then shows the page of the switch control.
    bool attached(CView* parent) override;
    // Detaching stops following the switch control and empties the container.
    bool removed(CView* parent) override;

    // Owned: one that is a CBaseObject is released when replaced or at destruction.
    virtual void setController(IViewSwitchController* controller);
    IViewSwitchController* getController() const { return switchController; }
    // Shows the view of the index; a missing view leaves the old page.
    virtual void setCurrentViewIndex(int32 index);
    int32 getCurrentViewIndex() const { return currentViewIndex; }

    static constexpr IdStringPtr kAnimationName = "UIViewSwitchContainer::setCurrentViewIndex";
    static constexpr uint32 kExchangeTime = 120;   // ms

private:
    void releaseController();

    IViewSwitchController* switchController = nullptr;
    int32 currentViewIndex = 0;
};

// Builds the pages from templates of a description and follows the switch
// control, whose normalised value picks the page.
class UIDescriptionViewSwitchController : public CBaseObject, public IViewSwitchController
{
public:
    // Becomes the container's controller. Nothing passed in is owned.
    UIDescriptionViewSwitchController(UIViewSwitchContainer* container, UIDescription* description,
                                      IController* controller);
    // Stops following the switch control, so no dangling dependent is left on it.
    ~UIDescriptionViewSwitchController() override;

    LATTICE_CLASS_NAME(UIDescriptionViewSwitchController, CBaseObject)
    // Always 0: a value change of the switch control shows its page.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    // Null outside the list, for an unknown template and for one that a
    // container above already shows (it would nest itself without end).
    CView* createViewForIndex(int32 index) override;
    void switchContainerAttached() override;
    void switchContainerRemoved() override;

    // Cut at every ",", untrimmed; null empties the list.
    void setTemplateNames(UTF8StringPtr names);
    const std::vector<std::string>& getTemplateNames() const { return templateNames; }
    // Joined by "," without blanks; empty for no names.
    std::string getTemplateNamesText() const;
    void setSwitchControlTag(int32 tag) { switchControlTag = tag; }
    int32 getSwitchControlTag() const { return switchControlTag; }

    UIDescription* getDescription() const { return description; }
    IController* getControllerInCharge() const { return controller; }
    CControl* getSwitchControl() const { return switchControl; }

private:
    void stopFollowing();
    bool isShownAbove(const std::string& templateName) const;

    UIViewSwitchContainer* switchContainer;   // not owned
    UIDescription* description;               // not owned
    IController* controller;                  // not owned
    int32 switchControlTag = -1;              // -1: none
    int32 currentIndex = -1;                  // -1: none chosen yet
    CControl* switchControl = nullptr;        // retained while followed
    std::vector<std::string> templateNames;
};

} // namespace Lattice
