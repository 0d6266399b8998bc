/*
 * Default hooks for listeners and controllers, each leaving things as they are. No click is
 * consumed, and edit and tag notices do nothing. The registered tag and the given view are kept,
 * no view or sub-controller is made, and the controller serves as its own listener.
 */
#include "lattice/controls/CControlListener.h"

Lattice::int32 CControlListener::modifierClicked(Lattice::CControl*, Lattice::CButtonState)
{
    return 0;
}

void CControlListener::beginEdit(Lattice::CControl*) {}
void CControlListener::endEdit(Lattice::CControl*) {}
void CControlListener::tagWillChange(Lattice::CControl*) {}
void CControlListener::tagDidChange(Lattice::CControl*) {}

namespace Lattice {

int32 IController::getTagForName(UTF8StringPtr, int32 registeredTag) const
{
    return registeredTag;
}

CControlListener* IController::getControlListener(UTF8StringPtr)
{
    return this;
}

CView* IController::createView(const UIAttributes&, IUIDescription*)
{
    return nullptr;
}

CView* IController::verifyView(CView* view, const UIAttributes&, IUIDescription*)
{
    return view;
}

IController* IController::createSubController(UTF8StringPtr, IUIDescription*)
{
    return nullptr;
}

} // namespace Lattice
