// The creators of the generic control and the text controls: "CControl" (in
// the chain of every control, after the control's own creator and before
// "CView"), "COnOffButton", "CCheckBox", "CParamDisplay", "COptionMenu",
// "CTextLabel", "CTextEdit" and "CTextButton".
#pragma once

#include "lattice/controls/CControl.h"
#include "lattice/uidescription/creators/CreatorSupport.h"

namespace Lattice {
namespace UIViewCreator {

class CControlCreator : public CreatorBase
{
public:
    // `CControl` itself cannot be made (its drawing and copying are abstract):
    // this one draws only its background bitmap.
    class DummyControl : public CControl
    {
    public:
        DummyControl() : CControl(CRect(0, 0, 0, 0), nullptr, 0, nullptr) {}
        DummyControl(const DummyControl& other) = default;
        bool matchesClassName(IdStringPtr name) const override
        {
            return isClassName(name, "DummyControl") || CControl::matchesClassName(name);
        }
        CBaseObject* clone() const override { return new DummyControl(*this); }
        void draw(CDrawContext* context) override { CView::draw(context); }
    };

    CControlCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

// No attributes of its own: "CControl" and "CView" configure it.
class COnOffButtonCreator : public CreatorBase
{
public:
    COnOffButtonCreator();
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView*, const UIAttributes&, IUIDescription*) const override { return true; }
    bool getAttributeValue(CView*, const std::string&, std::string&, IUIDescription*) const override
    {
        return false;
    }
};

class CCheckBoxCreator : public CreatorBase
{
public:
    CCheckBoxCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class CParamDisplayCreator : public CreatorBase
{
public:
    CParamDisplayCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class COptionMenuCreator : public CreatorBase
{
public:
    COptionMenuCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class CTextLabelCreator : public CreatorBase
{
public:
    CTextLabelCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;

private:
    ListWords truncateWords;
};

class CTextEditCreator : public CreatorBase
{
public:
    CTextEditCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

class CTextButtonCreator : public CreatorBase
{
public:
    CTextButtonCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

} // namespace UIViewCreator
} // namespace Lattice
