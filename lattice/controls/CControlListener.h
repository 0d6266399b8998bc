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
    virtual Lattice::int32 modifierClicked(Lattice::CControl* control, Lattice::CButtonState buttons);
    virtual void beginEdit(Lattice::CControl* control);
    virtual void endEdit(Lattice::CControl* control);
    virtual void tagWillChange(Lattice::CControl* control);
    virtual void tagDidChange(Lattice::CControl* control);
};

namespace Lattice {

class IController : public CControlListener
{
public:
    // The tag to use for a named control tag of the description.
    virtual int32 getTagForName(UTF8StringPtr name, int32 registeredTag) const;
    virtual CControlListener* getControlListener(UTF8StringPtr controlTagName);
    // A new view, or null to let the view factory build it.
    virtual CView* createView(const UIAttributes& attributes, IUIDescription* description);
    // The view to use in place of `view`.
    virtual CView* verifyView(CView* view, const UIAttributes& attributes, IUIDescription* description);
    // A new controller or null.
    virtual IController* createSubController(UTF8StringPtr name, IUIDescription* description);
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
