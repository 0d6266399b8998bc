/*
 * Shows one page at a time in a container, building each page on demand from a description
 * template picked by a switch control's value. The container holds one reference to its
 * controller. On setCurrentViewIndex it swaps its single child, either by a fading exchange
 * animation or directly, and it drops its children whenever it is attached or removed. The
 * controller registers itself with its container when constructed. On attach it finds the control
 * with its tag and follows it as a dependent, holding one reference. It maps the control's
 * normalized value to a template index and hands that back to the container.
 */
#include "lattice/uidescription/UIViewSwitchContainer.h"

#include "lattice/controls/CControl.h"
#include "lattice/core/Animation.h"
#include "lattice/core/CFrame.h"
#include "lattice/uidescription/UIDescription.h"
#include "lattice/uidescription/creators/CreatorSupport.h"

#include <cmath>

namespace Lattice {

// ===========================================================================
// UIViewSwitchContainer
// ===========================================================================
UIViewSwitchContainer::UIViewSwitchContainer(const CRect& size) : CViewContainer(size, nullptr, nullptr) {}

UIViewSwitchContainer::UIViewSwitchContainer(const UIViewSwitchContainer& other)
: CViewContainer(other), currentViewIndex(other.currentViewIndex)
{
    // Sharing the original's controller would leave it serving one container
    // and released by two.
    if (const auto* const source = dynamic_cast<const UIDescriptionViewSwitchController*>(other.switchController)) {
        // The new controller installs itself on this copy through setController in its
        // constructor. The copy therefore holds its only reference. Names and tag are carried
        // over, but not the followed control, which is found again on attach.
        auto* const copy =
            new UIDescriptionViewSwitchController(this, source->getDescription(), source->getControllerInCharge());
        const std::string names = source->getTemplateNamesText();
        // Joined text splits back into the same list ("a","b" → "a,b" → "a","b"). An empty list
        // passes null, because an empty string would split into one empty name.
        copy->setTemplateNames(source->getTemplateNames().empty() ? nullptr : names.c_str());
        copy->setSwitchControlTag(source->getSwitchControlTag());
    }
}

UIViewSwitchContainer::~UIViewSwitchContainer()
{
    releaseController();
}

void UIViewSwitchContainer::releaseController()
{
    // Only a controller that is also a CBaseObject is released; any other kind is just forgotten.
    if (CBaseObject* const object = dynamic_cast<CBaseObject*>(switchController))
        object->release();
    switchController = nullptr;
}

void UIViewSwitchContainer::setController(IViewSwitchController* controller)
{
    // Setting the current controller again must not release the very object being kept.
    if (controller == switchController)
        return;
    releaseController();
    switchController = controller;
}

bool UIViewSwitchContainer::attached(CView* parent)
{
    const bool result = CViewContainer::attached(parent);
    // Pages are dropped on every attach, so the container starts empty and the controller's first
    // notify supplies the page.
    removeAll(true);
    if (result && switchController)
        switchController->switchContainerAttached();
    return result;
}

bool UIViewSwitchContainer::removed(CView* parent)
{
    // A container that is not attached answers false without calling the base class.
    if (!isAttached())
        return false;
    const bool result = CViewContainer::removed(parent);
    // The controller stops following its control before the pages are dropped.
    if (result && switchController)
        switchController->switchContainerRemoved();
    removeAll(true);
    return result;
}

void UIViewSwitchContainer::setCurrentViewIndex(int32 index)
{
    if (!switchController)
        return;
    CView* const view = switchController->createViewForIndex(index);
    if (!view)
        return;
    // A page that autosizes on all sides is fitted to the container at its origin, e.g. a 200×100
    // container gives the page 0,0,200,100.
    if (view->autosizeFlags() & kAutosizeAll) {
        const CRect rect(0, 0, size.getWidth(), size.getHeight());
        view->setViewSize(rect);
        view->setMouseArea(rect);
    }
    CFrame* const window = frame();
    // Any exchange still registered for this container is removed before a new one starts, so two
    // never run on it at once.
    if (window)
        window->animator()->removeAnimation(this, kAnimationName);
    CView* const shown = childAt(0);
    // Animation needs a window's animator and a page to fade from. Otherwise the old page is
    // replaced at once.
    if (isAttached() && window && shown) {
        // The exchange adds the new view (taking over its reference) and removes the old one at the end.
        window->animator()->addAnimation(this, kAnimationName,
                                         new Animation::ExchangeViewAnimation(shown, view,
                                                                              Animation::ExchangeViewAnimation::kAlphaValueFade),
                                         new Animation::LinearTimingFunction(kExchangeTime));
    } else {
        removeAll(true);
        addView(view);
    }
    currentViewIndex = index;
    invalidate();
}

// ===========================================================================
// UIDescriptionViewSwitchController
// ===========================================================================
namespace {
// The first control with the tag among the children (and, when deep, in
// child containers); without `deep`, falls back to a deep search from the
// container's own parent.
CControl* findControlByTag(CViewContainer* container, int32 tag, bool deep)
{
    if (!container)
        return nullptr;
    // A control with another tag is not searched inside. A child that is not a control is searched
    // only when `deep`.
    for (CView* const child : container->getChildren()) {
        if (CControl* const control = dynamic_cast<CControl*>(child)) {
            if (control->getTag() == tag)
                return control;
        } else if (deep) {
            if (CControl* const found = findControlByTag(dynamic_cast<CViewContainer*>(child), tag, true))
                return found;
        }
    }
    // The shallow search climbs one level and searches the parent deeply, which includes this
    // container again.
    if (!deep)
        return findControlByTag(dynamic_cast<CViewContainer*>(container->parentView()), tag, true);
    return nullptr;
}
} // namespace

UIDescriptionViewSwitchController::UIDescriptionViewSwitchController(UIViewSwitchContainer* container,
                                                                     UIDescription* description,
                                                                     IController* controller)
: switchContainer(container), description(description), controller(controller)
{
    if (switchContainer)
        switchContainer->setController(this);
}

UIDescriptionViewSwitchController::~UIDescriptionViewSwitchController()
{
    stopFollowing();
}

void UIDescriptionViewSwitchController::stopFollowing()
{
    if (!switchControl)
        return;
    CControl* const control = switchControl;
    switchControl = nullptr;
    control->removeDependent(this);
    control->release();
}

void UIDescriptionViewSwitchController::setTemplateNames(UTF8StringPtr names)
{
    templateNames.clear();
    if (!names)
        return;
    // Empty pieces are kept: "a,,b" gives "a", "", "b", and "a," gives "a", "".
    const std::string text = names;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        templateNames.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

std::string UIDescriptionViewSwitchController::getTemplateNamesText() const
{
    std::string text;
    for (size_t i = 0; i < templateNames.size(); ++i)
        text += (i ? "," : "") + templateNames[i];
    return text;
}

// A page that holds a switch container showing that page again would, once
// attached, build pages without end: a template already shown above the
// container is not built again.
bool UIDescriptionViewSwitchController::isShownAbove(const std::string& templateName) const
{
    std::string shown;
    // Climbs from the container's parent to the root, reading each ancestor's template attribute.
    for (const CView* view = switchContainer ? switchContainer->parentView() : nullptr; view;
         view = view->parentView())
        if (UIViewCreator::readTextAttribute(view, kCViewTemplateAttribute, shown) && shown == templateName)
            return true;
    return false;
}

CView* UIDescriptionViewSwitchController::createViewForIndex(int32 index)
{
    // For an index outside the list this returns null, and setCurrentViewIndex then keeps the page
    // already shown.
    if (!description || index < 0 || index >= int32(templateNames.size()))
        return nullptr;
    const std::string& templateName = templateNames[size_t(index)];
    if (isShownAbove(templateName))
        return nullptr;
    return description->createView(templateName, controller);
}

void UIDescriptionViewSwitchController::switchContainerAttached()
{
    // A tag of -1 means no switch control is followed.
    if (switchControlTag == -1 || !switchContainer)
        return;
    stopFollowing();   // attached twice without being removed: follow afresh
    // The first search covers the container's parent, then the grandparent deeply. The whole frame
    // is searched only when neither holds the control.
    CControl* control = findControlByTag(dynamic_cast<CViewContainer*>(switchContainer->parentView()),
                                         switchControlTag, false);
    if (!control)
        control = findControlByTag(switchContainer->frame(), switchControlTag, true);
    if (!control)
        return;
    control->addDependent(this);
    control->retain();
    switchControl = control;
    // Shows the page for the control's current value right away.
    notify(control, kMessageValueChanged);
}

void UIDescriptionViewSwitchController::switchContainerRemoved()
{
    if (!switchControl)
        return;
    stopFollowing();
    // Reset so the next attach shows a page again even when the value has not changed, since the
    // pages were dropped.
    currentIndex = -1;
}

CMessageResult UIDescriptionViewSwitchController::notify(CBaseObject* sender, IdStringPtr message)
{
    if (!switchControl || sender != switchControl || message != kMessageValueChanged)
        return kMessageUnknown;
    const int32 count = int32(templateNames.size());
    // In single precision, so that a value one rounding below a page boundary
    // (0.8333333 of six pages) shows that page, not the one before.
    const float scaled = float(count) * switchControl->getValueNormalized();
    // A value that is no number picks no page.
    if (std::isnan(scaled))
        return kMessageUnknown;
    // Truncated as an integer conversion would, kept inside the int range.
    const double truncated = std::trunc(double(scaled));
    // Clamped to -1 … count-1: with 3 pages, a value of 1.0 gives 3, clamped to 2; 0.5 gives 1.5,
    // truncated to 1. With no pages, every value gives -1.
    const int32 index = truncated >= double(count - 1) ? count - 1 : truncated < -1 ? -1 : int32(truncated);
    // The container is told only of a change. An index of -1 reaches createViewForIndex, which
    // yields no page, so the old one stays.
    if (index != currentIndex) {
        switchContainer->setCurrentViewIndex(index);
        currentIndex = index;
    }
    // Every path answers kMessageUnknown, even after handling the change.
    return kMessageUnknown;
}

} // namespace Lattice
