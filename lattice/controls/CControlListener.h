// Header only: the view core gives up controllers without linking the controls.
// How a control reports to its owner, what a description asks of its
// controller, and how a container asks a control for its focus shape.
#pragma once

#include "lattice/core/LatticeTypes.h"

namespace Lattice {
class CControl;
class CGraphicsPath;
class CView;
class IUIDescription;
class UIAttributes;
} // namespace Lattice

class CControlListener
{
public:
    virtual ~CControlListener() = default;

    virtual void valueChanged(Lattice::CControl* control) = 0;
    // Nonzero when the listener consumed the click.
    virtual Lattice::int32 modifierClicked(Lattice::CControl*, Lattice::CButtonState) { return 0; }
    virtual void beginEdit(Lattice::CControl*) {}
    virtual void endEdit(Lattice::CControl*) {}
    virtual void tagWillChange(Lattice::CControl*) {}
    virtual void tagDidChange(Lattice::CControl*) {}
};

namespace Lattice {

class IController : public CControlListener
{
public:
    // The tag to use for a named control tag of the description.
    virtual int32 getTagForName(UTF8StringPtr, int32 registeredTag) const { return registeredTag; }
    virtual CControlListener* getControlListener(UTF8StringPtr) { return this; }
    // A new view, or null to let the view factory build it.
    virtual CView* createView(const UIAttributes&, IUIDescription*) { return nullptr; }
    // The view to use in place of `view`.
    virtual CView* verifyView(CView* view, const UIAttributes&, IUIDescription*) { return view; }
    // A new controller or null.
    virtual IController* createSubController(UTF8StringPtr, IUIDescription*) { return nullptr; }
};

class IFocusDrawing
{
public:
    virtual ~IFocusDrawing() = default;
    virtual bool isFocusDrawnOnTop() = 0;
    // Adds the focus shape (filled even-odd by the container) and answers whether it did.
    virtual bool makeFocusPath(CGraphicsPath& focusPath) = 0;
};

} // namespace Lattice
